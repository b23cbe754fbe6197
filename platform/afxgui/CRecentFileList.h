#pragma once
// The recent-file list: the paths of the last opened or saved documents, newest first, kept in a
// profile section as values named by a format ("File%d", counted from 1), shown in the menu in
// place of its first command with names shortened to a display length.
#include <vector>

#include "platform/afx/CString.h"
#include "platform/win/WinTypes.h"

class CCmdUI;

class CRecentFileList {
public:
    CRecentFileList(UINT nStart, const char* lpszSection, const char* lpszEntryFormat, int nSize,
                    int nMaxDispLen = 30);

    // Puts the path first; an equal path already listed moves up, the oldest beyond the size goes.
    void Add(const char* lpszPathName);
    void Remove(int nIndex);
    int GetSize() const { return m_nSize; }
    int GetCount() const { return static_cast<int>(m_arrNames.size()); }
    const CString& operator[](int nIndex) const { return m_arrNames[static_cast<size_t>(nIndex)]; }

    // Reads the values 1..size (empty and missing values list nothing); writes every slot, an
    // unused one as an empty text.
    void ReadList();
    void WriteList() const;

    // The menu text of entry nIndex: "&n " and the path, shortened to the display length.
    CString GetDisplayName(int nIndex) const;
    // The menu in place of the item of pCmdUI: the entries, or the greyed item when empty.
    void UpdateMenu(CCmdUI* pCmdUI) const;

    UINT m_nStart;

private:
    CString m_strSectionName;
    CString m_strEntryFormat;
    int m_nSize;
    int m_nMaxDisplayLength;
    std::vector<CString> m_arrNames;
};

// The path shortened to at most nMaxLength characters: the root, "...", and as many trailing
// folders as fit with the file name; the file name alone when even that is too long.
CString AfxAbbreviateName(const CString& path, int nMaxLength);
