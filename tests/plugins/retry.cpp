// Takes every file; its picture starts 128 bytes into the file, so the calls at offset 0 fail
// (2) and those at offset 128 succeed with a one-pixel picture (blue 10, green 20, red 30).
// TestOffsets lists the offsets of the GetPicture calls so far.
#include "PluginCommon.h"

namespace {
LONG g_offsets[16];
int g_calls = 0;
}

SPI_EXPORT int TestOffsets(LONG* out, int max)
{
    for (int i = 0; i < g_calls && i < max; ++i) {
        out[i] = g_offsets[i];
    }
    return g_calls;
}

SPI_EXPORT int GetPluginInfo(int infono, char* buf, int buflen)
{
    static const char* const texts[] = {"00IN", "offset picture", "*.off", "OFF"};
    return plugin::InfoText(texts, infono, buf, buflen);
}

SPI_EXPORT int IsSupported(const char*, void*)
{
    return 1;
}

SPI_EXPORT int GetPictureInfo(const char*, LONG len, unsigned int, PictureInfo* info)
{
    if (len != 128) {
        return 2;
    }
    info->width = 1;
    info->height = 1;
    info->colorDepth = 24;
    info->hInfo = plugin::MakeText("offset picture");
    return 0;
}

SPI_EXPORT int GetPicture(const char*, LONG len, unsigned int, HLOCAL* info, HLOCAL* bits, SPI_PROGRESS, LONG)
{
    if (g_calls < 16) {
        g_offsets[g_calls] = len;
    }
    ++g_calls;
    if (len != 128) {
        return 2;
    }
    plugin::MakeSolidRow(1, 10, 20, 30, info, bits);
    return 0;
}
