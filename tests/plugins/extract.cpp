// An archive-extractor plug-in (type "00XN"): the host loads it, sees its type and drops it.
#include "PluginCommon.h"

SPI_EXPORT int GetPluginInfo(int infono, char* buf, int buflen)
{
    static const char* const texts[] = {"00XN", "extractor", "*.lzh", "LZH"};
    return plugin::InfoText(texts, infono, buf, buflen);
}

SPI_EXPORT int IsSupported(const char*, void*)
{
    return 1;
}

SPI_EXPORT int GetPicture(const char*, LONG, unsigned int, HLOCAL* info, HLOCAL* bits, SPI_PROGRESS, LONG)
{
    plugin::MakeSolidRow(1, 0, 0, 0, info, bits);
    return 0;
}
