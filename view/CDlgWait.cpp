#include "view/CDlgWait.h"

#include "fill/CGapFillParam.h"
#include "platform/afxgui/CDataExchange.h"
#include "platform/afxgui/DialogTemplates.h"
#include "view/CPastiqView.h"

IMPLEMENT_DYNAMIC(CDlgWait, CDialog)

BEGIN_MESSAGE_MAP(CDlgWait, CDialog)
END_MESSAGE_MAP()

namespace {

// The window's layout, registered once unless the program registered its own.
void RegisterWaitTemplate()
{
    if (AfxFindDialogTemplate(IDD_WAIT) != nullptr)
        return;
    AfxDialogTemplate t;
    t.caption = "画像の接続情報を計算しています・・・";
    t.cx = 235;
    t.cy = 106;
    t.style = WS_VISIBLE | DS_SYSMODAL | WS_MINIMIZEBOX;
    using Item = AfxDialogItem;
    t.items = {
        {Item::PushButton, IDCANCEL, 179, 85, 50, 14, "中止", WS_DISABLED | WS_TABSTOP, 0},
        {Item::Progress, IDC_WAIT_PROGRESS, 7, 71, 222, 10, "", WS_BORDER, 0},
        {Item::Icon, IDC_STATIC, 7, 7, 20, 20, "", 0, 128},
        {Item::Edit, IDC_WAIT_MESSAGE, 30, 12, 195, 12, "", ES_READONLY | ES_AUTOHSCROLL, 0},
        {Item::Edit, IDC_WAIT_PERCENT, 70, 54, 94, 12, "", ES_READONLY | ES_AUTOHSCROLL, 0},
        {Item::Static, IDC_STATIC, 7, 91, 115, 8, "Ostrel合成 for Windows", 0, 0},
        {Item::Icon, IDC_STATIC, 199, 36, 20, 20, "", 0, 132},
        {Item::Static, IDC_STATIC, 186, 58, 43, 8, "Kobelt", 0, 0},
    };
    AfxRegisterDialogTemplate(IDD_WAIT, std::move(t));
}

} // namespace

CDlgWait::CDlgWait(CPastiqView* view) : CDialog(IDD_WAIT, view), m_view(view)
{
    RegisterWaitTemplate();
}

CDlgWait::~CDlgWait() = default;

BOOL CDlgWait::Create()
{
    // Created before the dialog has a window of its own to name as parent: no owner.
    return CDialog::Create(IDD_WAIT, nullptr);
}

void CDlgWait::EnableCancel(int enable)
{
    if (CWidgetWnd* button = GetDlgItem(IDCANCEL))
        button->EnableWindow(enable == 1 ? TRUE : FALSE);
}

void CDlgWait::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_WAIT_PROGRESS, m_progress);
    DDX_Text(pDX, IDC_WAIT_PERCENT, m_percentText);
    DDX_Text(pDX, IDC_WAIT_MESSAGE, m_messageText);
}

BOOL CDlgWait::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_progress.SendMessage(PBM_SETRANGE, 0, MAKELPARAM(0, 100));
    m_progress.SendMessage(PBM_SETSTEP, 1, 0);
    m_percentText = "0％　終了しました...";
    UpdateData(FALSE);
    return TRUE;
}

void CDlgWait::OnOK()
{
    CDialog::OnOK();
}

void CDlgWait::OnCancel()
{
    // Esc and the close box cancel the dialog as the button does; once the button is disabled
    // (past 80 %) the fill can no longer be stopped, so none of them asks.
    if (GetDlgItem(IDCANCEL) == nullptr || !CancelAllowed())
        return;
    int zero = 0;
    ::SendMessage(m_view, WM_GAPFILL_CANCEL, reinterpret_cast<WPARAM>(&zero), reinterpret_cast<LPARAM>(&zero));
}
