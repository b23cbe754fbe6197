/*
 * Keeps the first argument that is not an option as the file to open; options and any later file
 * names are ignored.
 */
#include "platform/afxgui/CCommandLineInfo.h"

void CCommandLineInfo::ParseParam(const char* pszParam, BOOL bFlag, BOOL)
{
    if (bFlag || !m_strFileName.empty())
        return;
    m_strFileName = pszParam ? pszParam : "";
    m_nShellCommand = FileOpen;
}
