#include "shell/CSysProSeet.h"

#include <QWidget>

IMPLEMENT_DYNAMIC(CSysProSeet, CPropertySheet)

BEGIN_MESSAGE_MAP(CSysProSeet, CPropertySheet)
END_MESSAGE_MAP()

CSysProSeet::CSysProSeet(const char* pszCaption, CWidgetWnd* pParentWnd, UINT iSelectPage, CPastiqDoc* doc)
    : CPropertySheet(pszCaption, pParentWnd, iSelectPage), m_doc(doc)
{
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
    const BOOL result = CPropertySheet::OnInitDialog();
    // The page's tab holds the page at the size of its template, so the sheet opens large enough
    // to show every field.
    if (QWidget* page = m_configPage.GetWidget())
        if (QWidget* holder = page->parentWidget())
            holder->setMinimumSize(page->size());
    return result;
}
