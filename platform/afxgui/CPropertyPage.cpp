/*
 * Builds a page as a plain widget inside the sheet's tab rather than as a window of its own, fills
 * it from its template and runs OnInitDialog; the sheet creates and destroys the pages around each
 * DoModal.
 */
#include "platform/afxgui/CPropertyPage.h"

#include <QWidget>

#include "platform/afxgui/DialogTemplates.h"

IMPLEMENT_DYNAMIC(CPropertyPage, CDialog)

BEGIN_MESSAGE_MAP(CPropertyPage, CDialog)
END_MESSAGE_MAP()

CPropertyPage::CPropertyPage(UINT nIDTemplate) : CDialog(nIDTemplate)
{}
CPropertyPage::~CPropertyPage() = default;

QWidget* CPropertyPage::CreateDialogWidget(QWidget* parentWidget)
{
    // A plain child widget, not a QDialog, so the page sits inside its tab holder.
    return new QWidget(parentWidget);
}

BOOL CPropertyPage::CreatePage(QWidget* parentWidget)
{
    if (!CreateFromTemplate(parentWidget, false))
        return FALSE;
    // Runs only once the template's controls exist; a failed template skips it.
    OnInitDialog();
    return TRUE;
}

void CPropertyPage::DestroyPage()
{
    // The controls are dropped before the widget they live in is deleted.
    m_controls.clear();
    delete DetachWidget();
}

BOOL CPropertyPage::OnKillActive()
{
    return UpdateData(TRUE);
}

BOOL CPropertyPage::OnSetActive()
{
    return TRUE;
}

BOOL CPropertyPage::OnApply()
{
    OnOK();
    return TRUE;
}

void CPropertyPage::OnOK()
{}
void CPropertyPage::OnCancel()
{}

CString CPropertyPage::GetCaption() const
{
    const AfxDialogTemplate* t = AfxFindDialogTemplate(m_lpszTemplateName);
    // An empty caption when no template matches, leaving the tab untitled.
    return t ? t->caption : CString();
}
