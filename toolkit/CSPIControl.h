#pragma once
// The image plug-in host: loads the *.spi plug-ins of a folder, builds the open dialog's filter
// from the formats they announce and decodes a file through the first plug-in that takes it.
#include <functional>
#include <vector>

#include "platform/afx/CObject.h"
#include "platform/afx/CString.h"
#include "platform/susie/SusieTypes.h"
#include "toolkit/CSPICore.h"

class CSPIControl : public CObject {
public:
    CSPIControl();
    ~CSPIControl() override;
    CSPIControl(const CSPIControl&) = delete;
    CSPIControl& operator=(const CSPIControl&) = delete;

    // Called for every plug-in retained, with its file name, an empty text and the number of
    // records now held; the base does nothing and returns TRUE (the result is not used).
    virtual BOOL OnPluginAdded(const char* fileName, const char* text, int count);

    // DecodePicture's and GetPictureInfo's results, the plug-in interface's codes.
    static constexpr int kDecoded = 0;
    static constexpr int kNotDecoded = 2;     // no plug-in decoded the file
    static constexpr int kFileUnreadable = 6; // the file could not be opened, read or buffered
    static constexpr int kNullArgument = 8;   // the path or a handle's address is null

    int LoadPlugins(const char* folder); // the number of plug-ins retained by this call
    int DecodePicture(const char* path, HLOCAL* info, HLOCAL* bits, PictureInfo* pictureInfo);
    // The picture information (size included) that the first plug-in taking the file gives from
    // it without decoding it: the records are tried as DecodePicture tries them, and the first
    // whose GetPictureInfo gives 0 answers. The codes are DecodePicture's; the caller frees the
    // handle the record may carry.
    int GetPictureInfo(const char* path, PictureInfo* pictureInfo);
    int CountFormats();
    CString GetFilterString();

    // The records held, in loading order.
    int GetSize() const { return static_cast<int>(m_cores.size()); }
    CSPICore& operator[](int index) { return m_cores[static_cast<size_t>(index)]; }

    SPI_PROGRESS m_progressCallback;
    LONG m_lData;
    CString m_filter;
    BYTE m_typeMask;

private:
    // Reads the file's head and tries the records in order: the first whose IsSupported gives 1
    // and that `take` accepts ends the search with 0; 2 when none does, 6 when the file cannot be
    // read.
    int FirstTaking(const char* path, const std::function<bool(CSPICore&)>& take);

    std::vector<CSPICore> m_cores;
};
