/*
 * Asks for one number, the columns to trim, in an edit with OK and Cancel. The layout is
 * registered the first time a dialog is built. m_trim starts at 0 and is moved to and from the
 * edit by DoDataExchange, with a range check.
 */
#include "shell/CDlgTrim.h"

#include "platform/afx/MessageBox.h"
#include "platform/afxgui/CDataExchange.h"
#include "platform/afxgui/DialogTemplates.h"

BEGIN_MESSAGE_MAP(CDlgTrim, CDialog)
END_MESSAGE_MAP()

CDlgTrim::CDlgTrim(CWidgetWnd* parent) : CDialog(IDD_TRIM, parent), m_trim(0)
{
    // Registers the layout before the dialog can be shown; later instances skip it.
    RegisterTemplate();
}

CDlgTrim::~CDlgTrim() = default;

void CDlgTrim::RegisterTemplate()
{
    if (AfxFindDialogTemplate(IDD_TRIM))
        return;
    using I = AfxDialogItem;
    AfxDialogTemplate t;
    t.caption = "ﾄﾘﾑ";
    t.cx = 187;
    t.cy = 96;
    t.items = {
        {I::Edit, IDC_TRIM, 42, 36, 68, 14, {}, WS_BORDER | ES_AUTOHSCROLL | WS_TABSTOP, 0},
        {I::DefPushButton, IDOK, 130, 58, 50, 14, "OK", WS_TABSTOP, 0},
        {I::PushButton, IDCANCEL, 130, 75, 50, 14, "ｷｬﾝｾﾙ", WS_TABSTOP, 0},
        {I::Static, IDC_STATIC, 7, 7, 52, 8, "余白を削除します", 0, 0},
    };
    AfxRegisterDialogTemplate(IDD_TRIM, t);
}

void CDlgTrim::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_TRIM, m_trim);
    // The check follows the read, so a value such as 21 typed into the edit fails it.
    DDV_MinMaxInt(pDX, m_trim, 0, 20);
}
