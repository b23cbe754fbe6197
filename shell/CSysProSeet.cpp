/*
 * Builds the settings sheet around its single configuration page and turns off the Apply button,
 * so changes take effect only through OK; the command and dialog-initialization handlers just pass
 * on to the base sheet.
 */
#include "shell/CSysProSeet.h"

IMPLEMENT_DYNAMIC(CSysProSeet, CPropertySheet)

BEGIN_MESSAGE_MAP(CSysProSeet, CPropertySheet)
END_MESSAGE_MAP()

CSysProSeet::CSysProSeet(const char* pszCaption, CWidgetWnd* pParentWnd, UINT iSelectPage, CPastiqDoc* doc)
    : CPropertySheet(pszCaption, pParentWnd, iSelectPage), m_doc(doc)
{
    // The page has to be added before the sheet is shown, so the constructor does it while the
    // sheet is built.
    AddPage(&m_configPage);
    m_psh.dwFlags |= PSH_NOAPPLYNOW;
}

CSysProSeet::~CSysProSeet() = default;

BOOL CSysProSeet::OnCommand(WPARAM wParam, LPARAM lParam)
{
    return CPropertySheet::OnCommand(wParam, lParam);
}

BOOL CSysProSeet::OnInitDialog()
{
    return CPropertySheet::OnInitDialog();
}
