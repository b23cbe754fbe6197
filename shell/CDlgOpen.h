#pragma once
// The dialog "左右画像を開く": the paths of image 1 (left) and image 2 (right), typed or chosen
// in an open-file dialog whose types come from the document's plug-in host.
#include "platform/afx/CString.h"
#include "platform/afxgui/CDialog.h"

class CPastiqDoc;

constexpr UINT IDD_OPEN_IMAGES = 138;
constexpr int IDC_FILE1 = 1029;
constexpr int IDC_SELECT_FILE1 = 1031;
constexpr int IDC_FILE2 = 1033;
constexpr int IDC_SELECT_FILE2 = 1035;

class CDlgOpen : public CDialog {
public:
    CDlgOpen(CWidgetWnd* parent, CPastiqDoc* doc);
    ~CDlgOpen() override;

    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    // Ends with IDOK when both paths are given; otherwise says so and stays open.
    void OnOK() override;
    void OnCancel() override;
    afx_msg void OnSelectFile1();
    afx_msg void OnSelectFile2();

    // Registers dialog template 138.
    static void RegisterTemplate();

    CPastiqDoc* m_doc;
    CString m_file1;
    CString m_file2;

private:
    // Chooses one path in an open-file dialog titled `title`; TRUE when one was chosen.
    BOOL SelectFile(const char* title, CString& path);

    DECLARE_MESSAGE_MAP()
};
