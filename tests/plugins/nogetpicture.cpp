// Takes every file but has no GetPicture entry point.
#include "PluginCommon.h"

SPI_EXPORT int GetPluginInfo(int infono, char* buf, int buflen)
{
    return infono == 0 ? plugin::CopyText("00IN", buf, buflen) : 0;
}

SPI_EXPORT int IsSupported(const char*, void*)
{
    return 1;
}
