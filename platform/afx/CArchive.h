#pragma once
// A buffered text archive over an open CFile: either storing (WriteString) or loading
// (ReadString). A line ends at LF; a CR right before the LF belongs to the line end.
// Failures of the file surface as CFileException from the calls that touch it.
#include <vector>

#include "platform/afx/CString.h"
#include "platform/win/WinTypes.h"

class CFile;

class CArchive {
public:
    enum Mode : UINT { store = 0, load = 1 };

    CArchive(CFile* file, UINT mode, int bufferSize = 4096);
    // A storing archive that replaces the file at path whole: what is written is held until
    // Close, which makes it the file's whole content at once (ReplaceFileWhole), or throws
    // CFileException, the old file as it was, when the file cannot be replaced. Without Close
    // nothing is written.
    explicit CArchive(const char* path);
    ~CArchive(); // a storing archive on a file that was not closed writes what it holds, ignoring errors
    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;

    BOOL IsLoading() const { return m_mode == load; }
    BOOL IsStoring() const { return m_mode == store; }
    CFile* GetFile() const { return m_file; }

    // Writes the text unchanged (no line end is added).
    void WriteString(const char* text);

    // The longest line ReadString(CString&) reads, in bytes.
    static constexpr UINT kMaxLine = 4096;
    // Reads a whole line of at most kMaxLine bytes, its line end removed. Of a longer line only
    // kMaxLine + 1 bytes are read, and the rest is left unread: the line's length tells the
    // caller that it was too long, and no line costs more memory than that. FALSE at the end of
    // the file.
    BOOL ReadString(CString& line);
    // Reads at most maxChars bytes of a line into buffer (which holds maxChars + 1) and ends it
    // with a zero. A line end that follows at once is consumed and removed, so a line of exactly
    // maxChars bytes is read whole; the rest of a longer line is left for the next read.
    // Null at the end of the file.
    char* ReadString(char* buffer, UINT maxChars);

    // Writes out what the buffer holds (storing).
    void Flush();
    // Flushes a storing archive and detaches it from the file.
    void Close();

    // A loader marks that the content is not in the expected format: the open that runs it
    // then fails, with no message of the framework's own. A storer marks that the document cannot
    // be written in its format: the save that runs it then writes nothing and fails, likewise.
    void SetFormatRejected() { m_formatRejected = true; }
    bool IsFormatRejected() const { return m_formatRejected; }

private:
    // Reads at most maxChars bytes of a line into buffer, and a line end that follows at once
    // (removed). The number of bytes read, or -1 at the end of the file.
    long ReadLinePart(char* buffer, UINT maxChars);
    int PeekByte(); // -1 at the end of the file
    int GetByte();
    bool FillBuffer();

    CFile* m_file;
    UINT m_mode;
    std::vector<char> m_buffer;
    size_t m_pos = 0;  // loading: next byte of the buffer; storing: bytes held
    size_t m_end = 0;  // loading: bytes in the buffer
    int m_unread = -1; // loading: a byte given back after a look past the buffer's end
    bool m_formatRejected = false;
    bool m_replacing = false; // storing into m_held, for the file at m_replacedPath
    CString m_replacedPath;
    CString m_held;
};
