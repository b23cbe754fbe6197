#pragma once
// The file dialogs: open (an existing file) and save (with overwrite confirmation). The filter is
// "description|pattern|description|pattern|...|" (patterns separated by ";"); m_ofn holds it with
// every "|" as a NUL, the selected type counted from 1, the title and the default extension,
// which a save dialog appends to a name typed without one. OnInitDone runs when the dialog is
// about to show, OnTypeChange whenever the selected type changes.
//
// A dialog opens in the folder of its initial name when that names one, else in the folder where
// this program last chose a file through any of its file dialogs (kept in the profile, so a later
// run opens there too), else in the working folder.
//
// The dialog is Qt's own (not the desktop's), so that the type change is seen while it shows. A
// test installs an answerer that plays the user instead of showing the dialog.
#include <functional>
#include <string>

#include "platform/afx/MessageBox.h"
#include "platform/afxgui/CWidgetWnd.h"

constexpr DWORD OFN_READONLY = 0x00000001;
constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;

struct OPENFILENAME {
    DWORD Flags = 0;
    const char* lpstrFilter = nullptr; // NUL-separated, ends with two NULs
    DWORD nFilterIndex = 1;            // the selected type, from 1
    const char* lpstrTitle = nullptr;
    const char* lpstrDefExt = nullptr;
};

class CFileDialog : public CWidgetWnd {
    DECLARE_DYNAMIC(CFileDialog)
public:
    CFileDialog(BOOL bOpenFileDialog, const char* lpszDefExt = nullptr, const char* lpszFileName = nullptr,
                DWORD dwFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, const char* lpszFilter = nullptr,
                CWidgetWnd* pParentWnd = nullptr, DWORD dwSize = 0, BOOL bVistaStyle = TRUE);
    ~CFileDialog() override;

    // IDOK with a chosen path, or IDCANCEL.
    virtual INT_PTR DoModal();
    CString GetPathName() const { return m_strPathName; }
    // The folder the dialog opens in.
    CString GetStartFolder() const;
    CString GetFileName() const;
    CString GetFileExt() const;
    // The extension a save dialog appends (without the dot); empty for none.
    void SetDefExt(const char* lpsz);
    BOOL IsOpenDialog() const { return m_bOpenFileDialog; }

    virtual void OnInitDone();
    virtual void OnTypeChange();

    OPENFILENAME m_ofn;

    // What the user does in a dialog that a test answers: the type chosen (from 1; 0 keeps the
    // preset one), the name typed and whether the dialog is confirmed.
    struct Answer {
        BOOL confirm = FALSE;
        DWORD filterIndex = 0;
        CString fileName;
    };
    using Answerer = std::function<Answer(CFileDialog& dialog)>;
    // Installs an answerer and returns the one it replaces; an empty one shows real dialogs.
    static Answerer SetAnswerer(Answerer answerer);

private:
    INT_PTR Answered(const Answer& answer);
    INT_PTR Shown();
    CString WithDefaultExtension(const CString& name) const;

    BOOL m_bOpenFileDialog;
    std::string m_strFilter;
    CString m_strDefExt;
    CString m_strInitialName;
    CString m_strPathName;
    CWidgetWnd* m_pParentWnd;
};
