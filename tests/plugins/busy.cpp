// Takes every file and ends every GetPicture with 1 (stopped by its progress routine).
// TestCounts reports how often IsSupported and GetPicture were called.
#include "PluginCommon.h"

namespace {
int g_isSupported = 0;
int g_getPicture = 0;
}

SPI_EXPORT void TestCounts(int* isSupported, int* getPicture)
{
    *isSupported = g_isSupported;
    *getPicture = g_getPicture;
}

SPI_EXPORT int GetPluginInfo(int infono, char* buf, int buflen)
{
    static const char* const texts[] = {"00IM", "always busy"};
    return plugin::InfoText(texts, infono, buf, buflen);
}

SPI_EXPORT int IsSupported(const char*, void*)
{
    ++g_isSupported;
    return 1;
}

SPI_EXPORT int GetPicture(const char*, LONG, unsigned int, HLOCAL*, HLOCAL*, SPI_PROGRESS, LONG)
{
    ++g_getPicture;
    return 1;
}
