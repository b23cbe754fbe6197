#include "shell/CFileDialogEx.h"

#include <cstring>

CFileDialogEx::~CFileDialogEx() = default;

CString CFileDialogEx::ExtensionOfType(const char* filter, DWORD index)
{
    if (!filter || index < 1)
        return {};
    // Skip 2n - 1 strings: the descriptions and patterns before, and this type's description.
    const char* p = filter;
    for (DWORD skip = 0; skip < 2 * index - 1; ++skip) {
        if (*p == '\0')
            return {}; // the filter ends before type n
        p += std::strlen(p) + 1;
    }
    CString pattern = p;
    if (!pattern.empty() && pattern[0] == '*')
        pattern.erase(0, 1);
    if (!pattern.empty() && pattern[0] == '.')
        pattern.erase(0, 1);
    return pattern;
}

void CFileDialogEx::OnInitDone()
{
    CFileDialogEx::OnTypeChange();
    CFileDialog::OnInitDone();
}

void CFileDialogEx::OnTypeChange()
{
    SetDefExt(ExtensionOfType(m_ofn.lpstrFilter, m_ofn.nFilterIndex).c_str());
    CFileDialog::OnTypeChange();
}
