#pragma once
// The save dialog of the exports: a file dialog whose default extension is always the extension
// of the selected file type, so a name typed without one gets the chosen type's extension.
#include "platform/afxgui/CFileDialog.h"

class CFileDialogEx : public CFileDialog {
public:
    using CFileDialog::CFileDialog;
    ~CFileDialogEx() override;

    void OnInitDone() override;
    void OnTypeChange() override;

    // The extension of the pattern of type `index` (from 1) in a NUL-separated filter: the
    // pattern without a leading "*" and then without a leading "."; empty outside the filter.
    static CString ExtensionOfType(const char* filter, DWORD index);
};
