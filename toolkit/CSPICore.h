#pragma once
// One loaded image plug-in: its module, file name, type code and entry points.
#include "platform/afx/CString.h"
#include "platform/susie/SusieTypes.h"
#include "platform/win/WinTypes.h"

class CSPICore {
public:
    CSPICore();
    virtual ~CSPICore();
    // A record owns its module: moving passes the module on (the source is left empty) without
    // unloading it, so the host's list can move its records when it grows.
    CSPICore(CSPICore&& other) noexcept;
    CSPICore& operator=(CSPICore&& other) noexcept;
    CSPICore(const CSPICore&) = delete;
    CSPICore& operator=(const CSPICore&) = delete;

    int Load(const char* path); // 1 loaded, 0 not (the record is then empty)
    void Unload();

    int GetPluginInfo(int infono, char* buffer, int length);
    int GetFormat(int k, char* description, char* pattern, int length);
    int IsSupported(const char* path, void* head);
    int GetPictureInfo(const char* path, PictureInfo* info);
    int GetPicture(const char* path, HLOCAL* info, HLOCAL* bits, SPI_PROGRESS callback, LONG data);
    BYTE GetPluginType();

    int m_enabled;
    HMODULE m_hModule;
    CString m_fileName;
    BYTE m_type;
    SPI_GetPluginInfo m_pfnGetPluginInfo;
    SPI_IsSupported m_pfnIsSupported;
    SPI_GetPictureInfo m_pfnGetPictureInfo;
    SPI_GetPicture m_pfnGetPicture;
    SPI_GetPreview m_pfnGetPreview;
    SPI_Generic m_pfnGetArchiveInfo;
    SPI_Generic m_pfnGetFileInfo;
    SPI_Generic m_pfnGetFile;
    SPI_Generic m_pfnConfigurationDlg;

private:
    void TakeFrom(CSPICore& other) noexcept;
};
