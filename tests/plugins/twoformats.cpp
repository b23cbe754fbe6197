// A plug-in announcing two formats (PNG, GIF) that declines every file. Its version text can be
// changed by the tests (TestSetVersion) to check how the host types plug-ins.
#include "PluginCommon.h"

namespace {
char g_version[64] = "00IN";
}

SPI_EXPORT void TestSetVersion(const char* text)
{
    plugin::CopyText(text, g_version, sizeof g_version);
}

SPI_EXPORT int GetPluginInfo(int infono, char* buf, int buflen)
{
    static const char* const texts[] = {g_version, "two formats", "*.png", "PNG", "*.gif", "GIF"};
    return plugin::InfoText(texts, infono, buf, buflen);
}

SPI_EXPORT int IsSupported(const char*, void*)
{
    return 0;
}

SPI_EXPORT int GetPicture(const char*, LONG, unsigned int, HLOCAL*, HLOCAL*, SPI_PROGRESS, LONG)
{
    return 2;
}
