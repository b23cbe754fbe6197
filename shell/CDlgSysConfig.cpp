/*
 * Holds the four program settings on a property page. Its layout is registered the first time a
 * page is built. DoDataExchange moves each edit into its member and checks the value against a
 * range. The constructor's defaults are a step of 1, noise 0, width 0 and loader -1. The loader
 * radios are laid out disabled and enabled once the page is set up.
 */
#include "shell/CDlgSysConfig.h"

#include "platform/afxgui/CDataExchange.h"
#include "platform/afxgui/DialogTemplates.h"

IMPLEMENT_DYNCREATE(CDlgSysConfig, CPropertyPage)

BEGIN_MESSAGE_MAP(CDlgSysConfig, CPropertyPage)
END_MESSAGE_MAP()

CDlgSysConfig::CDlgSysConfig()
    : CPropertyPage(IDD_SYS_CONFIG), m_sysStep(1), m_sysGosa(0), m_sysHaba(0), m_sysLoad(-1)
{
    // Registering in the constructor puts the template in place before the sheet creates the page.
    RegisterTemplate();
}

CDlgSysConfig::~CDlgSysConfig() = default;

void CDlgSysConfig::RegisterTemplate()
{
    if (AfxFindDialogTemplate(IDD_SYS_CONFIG))
        return;
    using I = AfxDialogItem;
    // One style for all three edit fields.
    constexpr DWORD edit = WS_BORDER | ES_AUTOHSCROLL | WS_TABSTOP;
    AfxDialogTemplate t;
    t.caption = "ｿﾌﾄｳｪｱ設定";
    t.cx = 255;
    t.cy = 235;
    t.items = {
        {I::Static, IDC_STATIC, 7, 10, 127, 8, "詳細合成後の画像処理　1回あたりのｽﾃｯﾌﾟ", 0, 0},
        {I::Edit, IDC_SYS_STEP, 143, 7, 40, 14, {}, edit, 0},
        {I::Static, IDC_STATIC, 7, 41, 165, 8, "明るさｺﾝﾄﾗｽﾄを合わせる時に参考にする情報の[初期値]", 0, 0},
        {I::Edit, IDC_SYS_HABA, 133, 55, 40, 14, {}, edit, 0},
        {I::Static, IDC_STATIC, 14, 59, 53, 8, "検出に使う画像幅", 0, 0},
        {I::Static, IDC_STATIC, 14, 77, 115, 8, "左右の画像に違いがある場合のﾉｲｽﾞ量", 0, 0},
        {I::Edit, IDC_SYS_GOSA, 133, 73, 40, 14, {}, edit, 0},
        {I::Static, IDC_STATIC, 181, 59, 46, 8, "※通常は5～15", 0, 0},
        {I::Static, IDC_STATIC, 181, 76, 32, 8, "※通常は0", 0, 0},
        {I::GroupBox, IDC_STATIC, 7, 103, 167, 34, "画像表示ﾌﾟﾗｸﾞｲﾝ(再起動後に反映)", 0, 0},
        {I::RadioButton, IDC_LOAD_STANDARD, 14, 118, 106, 10, "標準(JPEG,PNG,BMP,TIFF、他)",
         WS_GROUP | WS_DISABLED, 0},
        {I::RadioButton, IDC_LOAD_SUSIE, 124, 118, 32, 10, "Susie", WS_DISABLED, 0},
    };
    AfxRegisterDialogTemplate(IDD_SYS_CONFIG, t);
}

void CDlgSysConfig::DoDataExchange(CDataExchange* pDX)
{
    CPropertyPage::DoDataExchange(pDX);
    // Each range check follows its field's read, so it tests the value just entered. Step takes 1
    // to 999, noise 0 to 200 and width 1 to 100, so a width of 0 fails.
    DDX_Text(pDX, IDC_SYS_STEP, m_sysStep);
    DDV_MinMaxInt(pDX, m_sysStep, 1, 999);
    DDX_Text(pDX, IDC_SYS_GOSA, m_sysGosa);
    DDV_MinMaxInt(pDX, m_sysGosa, 0, 200);
    DDX_Text(pDX, IDC_SYS_HABA, m_sysHaba);
    DDV_MinMaxInt(pDX, m_sysHaba, 1, 100);
    // m_sysLoad is the index of the checked button in the group that starts at IDC_LOAD_STANDARD:
    // 0 for standard, 1 for Susie.
    DDX_Radio(pDX, IDC_LOAD_STANDARD, m_sysLoad);
}

BOOL CDlgSysConfig::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    // The controls exist only after the base class has set up the page, so both radios are enabled
    // here. Each lookup is checked for null.
    if (CWidgetWnd* standard = GetDlgItem(IDC_LOAD_STANDARD))
        standard->EnableWindow(TRUE);
    if (CWidgetWnd* susie = GetDlgItem(IDC_LOAD_SUSIE))
        susie->EnableWindow(TRUE);
    return TRUE;
}
