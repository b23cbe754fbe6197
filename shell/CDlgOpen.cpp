/*
 * Collects two image paths and closes with OK only when both are filled in. Each path can be typed
 * into an edit or chosen in a file dialog. The layout goes into the framework's template table the
 * first time a CDlgOpen is built. DoDataExchange moves the edits into m_file1 and m_file2. The
 * browse buttons store the chosen path in a member and write the members back into the edits.
 */
#include "shell/CDlgOpen.h"

#include "document/CPastiqDoc.h"
#include "platform/afx/MessageBox.h"
#include "platform/afxgui/CDataExchange.h"
#include "platform/afxgui/CFileDialog.h"
#include "platform/afxgui/CWinApp.h"
#include "platform/afxgui/DialogTemplates.h"
#include "resources/Resource.h"

BEGIN_MESSAGE_MAP(CDlgOpen, CDialog)
    ON_BN_CLICKED(IDC_SELECT_FILE1, &CDlgOpen::OnSelectFile1)
    ON_BN_CLICKED(IDC_SELECT_FILE2, &CDlgOpen::OnSelectFile2)
END_MESSAGE_MAP()

CDlgOpen::CDlgOpen(CWidgetWnd* parent, CPastiqDoc* doc) : CDialog(IDD_OPEN_IMAGES, parent), m_doc(doc)
{
    // Registering here puts the template in place before the dialog can be shown; later instances
    // find it and skip.
    RegisterTemplate();
}

CDlgOpen::~CDlgOpen() = default;

void CDlgOpen::RegisterTemplate()
{
    // The first registration stays; any later call returns without building a new one.
    if (AfxFindDialogTemplate(IDD_OPEN_IMAGES))
        return;
    using I = AfxDialogItem;
    AfxDialogTemplate t;
    t.caption = "左右画像を開く";
    t.cx = 277;
    t.cy = 109;
    t.items = {
        {I::DefPushButton, IDOK, 165, 88, 50, 14, "OK", WS_TABSTOP, 0},
        {I::PushButton, IDCANCEL, 220, 88, 50, 14, "ｷｬﾝｾﾙ", WS_TABSTOP, 0},
        {I::Edit, IDC_FILE1, 7, 17, 212, 14, {}, WS_BORDER | ES_AUTOHSCROLL | WS_TABSTOP, 0},
        {I::PushButton, IDC_SELECT_FILE1, 220, 17, 50, 14, "画像1", WS_TABSTOP, 0},
        {I::Edit, IDC_FILE2, 7, 51, 212, 14, {}, WS_BORDER | ES_AUTOHSCROLL | WS_TABSTOP, 0},
        {I::PushButton, IDC_SELECT_FILE2, 220, 51, 50, 14, "画像2", WS_TABSTOP, 0},
        {I::Static, IDC_STATIC, 7, 7, 22, 8, "左画像", 0, 0},
        {I::Static, IDC_STATIC, 7, 41, 22, 8, "右画像", 0, 0},
        {I::Icon, IDC_STATIC, 7, 82, 20, 20, {}, 0, IDR_MAINFRAME},
        {I::Static, IDC_STATIC, 29, 89, 71, 8, "Ostrel合成", 0, 0},
    };
    AfxRegisterDialogTemplate(IDD_OPEN_IMAGES, t);
}

void CDlgOpen::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_FILE1, m_file1);
    DDX_Text(pDX, IDC_FILE2, m_file2);
}

BOOL CDlgOpen::OnInitDialog()
{
    CDialog::OnInitDialog();
    return TRUE;
}

void CDlgOpen::OnOK()
{
    // Both edits are read into the members first, so typed paths count as well as browsed ones.
    UpdateData(TRUE);
    if (!m_file1.empty() && !m_file2.empty()) {
        EndDialog(IDOK);
        return;
    }
    // After the message the dialog stays open for another try.
    AfxMessageBox("ﾌｧｲﾙが選択されていません", MB_OK);
}

void CDlgOpen::OnCancel()
{
    CDialog::OnCancel();
}

BOOL CDlgOpen::SelectFile(const char* title, CString& path)
{
    // Without a document the file dialog gets an empty filter.
    const CString filter = m_doc ? m_doc->m_imageFunc.m_spiControl.GetFilterString() : CString();
    CFileDialog dialog(TRUE, nullptr, nullptr, OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY,
                       filter.c_str(), AfxGetMainWnd(), 0, TRUE);
    dialog.m_ofn.lpstrTitle = title;
    dialog.m_ofn.nFilterIndex = 3;
    if (dialog.DoModal() != IDOK)
        return FALSE;
    path = dialog.GetPathName();
    // Writes the members back into the edits, so a chosen path shows in its field.
    UpdateData(FALSE);
    return TRUE;
}

void CDlgOpen::OnSelectFile1()
{
    SelectFile("画像ﾌｧｲﾙ1を選択", m_file1);
}

void CDlgOpen::OnSelectFile2()
{
    SelectFile("画像ﾌｧｲﾙ2を選択", m_file2);
}
