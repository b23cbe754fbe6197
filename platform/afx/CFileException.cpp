/*
 * Holds the cause, the system error number and the file name of a failed file call, and shows one
 * fixed message naming the file.
 */
#include "platform/afx/CFileException.h"

#include "platform/afx/MessageBox.h"

CFileException::CFileException(int cause, int osError, const CString& fileName)
    : m_cause(cause), m_lOsError(osError), m_strFileName(fileName)
{}

void CFileException::ReportError() const
{
    CString text = CString("ﾌｧｲﾙの読み書き中にｴﾗｰが発生しました：") + m_strFileName;
    AfxMessageBox(text.c_str(), MB_OK | MB_ICONEXCLAMATION);
}
