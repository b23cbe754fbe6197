/*
 * Buffers text between a CFile and the caller. When storing, text fills m_buffer, and the buffer
 * goes to CFile::Write when it is full or on Flush and Close. When loading, FillBuffer refills the
 * buffer through CFile::Read and hands bytes one at a time to the line reader. An archive made
 * from a path bypasses any file and collects its text in m_held until Close replaces the file at
 * once. After the line reader looks one byte past a full line, m_unread gives that byte back.
 */
#include "platform/afx/CArchive.h"

#include <algorithm>
#include <cstring>

#include "platform/afx/CFile.h"
#include "platform/afx/CFileException.h"
#include "platform/win/FileReplace.h"

CArchive::CArchive(CFile* file, UINT mode, int bufferSize)
    : m_file(file), m_mode(mode), m_buffer(static_cast<size_t>(std::max(bufferSize, 16)))
{}

CArchive::CArchive(const char* path)
    : m_file(nullptr), m_mode(store), m_replacing(true), m_replacedPath(path ? path : "")
{}

CArchive::~CArchive()
{
    if (m_file && m_mode == store) {
        try {
            Flush();
        } catch (const CFileException&) {
        }
    }
}

void CArchive::WriteString(const char* text)
{
    if (text && m_replacing) {
        m_held += text;
        return;
    }
    if (!text || !m_file)
        return;
    size_t length = std::strlen(text);
    while (length > 0) {
        // A full buffer is written out before more is copied, so text longer than the buffer goes
        // out in buffer-sized pieces.
        if (m_pos == m_buffer.size())
            Flush();
        const size_t n = std::min(length, m_buffer.size() - m_pos);
        std::memcpy(m_buffer.data() + m_pos, text, n);
        m_pos += n;
        text += n;
        length -= n;
    }
}

void CArchive::Flush()
{
    if (m_mode != store || !m_file || m_pos == 0)
        return;
    const size_t n = m_pos;
    m_pos = 0; // what failed to be written is not written again
    m_file->Write(m_buffer.data(), static_cast<UINT>(n));
}

void CArchive::Close()
{
    // The flag is cleared before the replace, so a second Close after a failure neither retries
    // nor throws again.
    if (m_replacing) {
        m_replacing = false;
        if (!ReplaceFileWhole(m_replacedPath.c_str(), m_held.data(), m_held.size()))
            throw CFileException(CFileException::generic, 0, m_replacedPath);
        return;
    }
    if (!m_file)
        return;
    Flush();
    m_file = nullptr;
}

bool CArchive::FillBuffer()
{
    if (m_pos < m_end)
        return true;
    if (!m_file || m_mode != load)
        return false;
    m_pos = 0;
    m_end = m_file->Read(m_buffer.data(), static_cast<UINT>(m_buffer.size()));
    return m_end > 0;
}

int CArchive::PeekByte()
{
    if (m_unread >= 0)
        return m_unread;
    return FillBuffer() ? static_cast<unsigned char>(m_buffer[m_pos]) : -1;
}

int CArchive::GetByte()
{
    if (m_unread >= 0) {
        const int c = m_unread;
        m_unread = -1;
        return c;
    }
    return FillBuffer() ? static_cast<unsigned char>(m_buffer[m_pos++]) : -1;
}

BOOL CArchive::ReadString(CString& line)
{
    line.resize(kMaxLine + 1);
    const long n = ReadLinePart(line.data(), kMaxLine + 1);
    line.resize(n < 0 ? 0 : static_cast<size_t>(n));
    return n < 0 ? FALSE : TRUE;
}

char* CArchive::ReadString(char* buffer, UINT maxChars)
{
    if (!buffer)
        return nullptr;
    const long n = ReadLinePart(buffer, maxChars);
    buffer[n < 0 ? 0 : n] = '\0';
    return n < 0 ? nullptr : buffer;
}

long CArchive::ReadLinePart(char* buffer, UINT maxChars)
{
    // This check comes before anything is read, so a blank line returns 0 and only the end of the
    // file returns -1.
    if (PeekByte() < 0)
        return -1;
    UINT n = 0;
    bool lineEnded = false;
    while (n < maxChars) {
        const int c = GetByte();
        if (c < 0)
            break;
        if (c == '\n') {
            lineEnded = true;
            break;
        }
        buffer[n++] = static_cast<char>(c);
    }
    if (!lineEnded && n == maxChars) {
        // The line end may follow right after the last byte kept: LF, or CR LF.
        const int c = PeekByte();
        if (c == '\n') {
            GetByte();
            lineEnded = true;
        } else if (c == '\r') {
            GetByte();
            if (PeekByte() == '\n') {
                GetByte();
                lineEnded = true;
            } else {
                m_unread = '\r'; // a lone CR inside the line stays for the next read
            }
        }
    }
    // With maxChars 3 and the input "ab\r\n", the loop keeps a, b and CR, then consumes the LF
    // after them; the CR is dropped here, and the call returns 2.
    if (lineEnded && n > 0 && buffer[n - 1] == '\r')
        n--;
    return static_cast<long>(n);
}
