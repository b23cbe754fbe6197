#pragma once
// Types and entry points of the image plug-in interface. A plug-in here is a shared object named
// *.spi exporting these functions with C linkage; texts are UTF-8; handles come from LocalAlloc.
#include "platform/win/WinTypes.h"

#pragma pack(push, 1)
struct PictureInfo {
    LONG left;
    LONG top;
    LONG width;
    LONG height;
    WORD x_density;
    WORD y_density;
    short colorDepth;
    HLOCAL hInfo; // text information, or null
};
#pragma pack(pop)
static_assert(sizeof(PictureInfo) == 30, "PictureInfo is 30 bytes packed");

using SPI_PROGRESS = int (*)(int nNum, int nDenom, LONG lData);

extern "C" {
using SPI_GetPluginInfo = int (*)(int infono, char* buf, int buflen);
using SPI_IsSupported = int (*)(const char* filename, void* dw);
using SPI_GetPictureInfo = int (*)(const char* buf, LONG len, unsigned int flag, PictureInfo* lpInfo);
using SPI_GetPicture = int (*)(const char* buf, LONG len, unsigned int flag, HLOCAL* pHBInfo, HLOCAL* pHBm,
                               SPI_PROGRESS lpPrgressCallback, LONG lData);
using SPI_GetPreview = SPI_GetPicture;
using SPI_Generic = int (*)();
}
