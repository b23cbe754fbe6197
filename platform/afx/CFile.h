#pragma once
// A file opened by path for unbuffered reading or writing. Read and Write throw CFileException
// when the system refuses them.
#include <cstdint>

#include "platform/afx/CString.h"
#include "platform/win/WinTypes.h"

class CFile {
public:
    enum OpenFlags : UINT {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        modeCreate = 0x1000, // create the file, or empty it when it exists
    };

    CFile() = default;
    ~CFile(); // closes the file when it is open
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;

    // FALSE when the file cannot be opened with these flags; nothing throws.
    BOOL Open(const char* path, UINT flags);
    void Close();
    bool IsOpen() const { return m_fd >= 0; }

    // The number of bytes read, 0 at the end of the file.
    UINT Read(void* buffer, UINT count);
    void Write(const void* buffer, UINT count);
    std::uint64_t GetLength() const;
    const CString& GetFilePath() const { return m_path; }

private:
    [[noreturn]] void Throw(int cause, int error) const;

    int m_fd = -1;
    CString m_path;
};
