// A shared object named *.spi that is no plug-in: it lacks GetPluginInfo.
#include "PluginCommon.h"

SPI_EXPORT int IsSupported(const char*, void*)
{
    return 1;
}
