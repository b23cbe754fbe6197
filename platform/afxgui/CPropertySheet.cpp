/*
 * Runs the sheet as a modal QDialog built afresh by each DoModal: a tab widget with one tab per
 * page, then a button box whose buttons, like Esc and the close box, all go through PressButton.
 * Tab switches are intercepted so the active page can refuse to be left. End records the result
 * and closes the dialog; DoModal then destroys the pages and detaches the dialog, leaving it to be
 * deleted later. A process-wide runner, when set, takes the place of exec so a test can drive the
 * shown sheet.
 */
#include "platform/afxgui/CPropertySheet.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

#include "platform/afxgui/CPropertyPage.h"
#include "platform/afxgui/CWinApp.h"

namespace {

// Function-local static shared by every sheet; empty until SetModalRunner installs one.
CPropertySheet::ModalRunner& runner()
{
    static CPropertySheet::ModalRunner r;
    return r;
}

} // namespace

// Esc and the close box press Cancel.
class CPropertySheet::SheetWidget : public QDialog {
public:
    SheetWidget(CPropertySheet* sheet, QWidget* parent) : QDialog(parent), m_sheet(sheet) {}
    void Detach() { m_sheet = nullptr; }
    // While attached, Esc and the close box take the sheet's Cancel path, which ends the dialog
    // itself; once detached, plain QDialog rejection applies.
    void reject() override
    {
        if (m_sheet)
            m_sheet->PressButton(PSBTN_CANCEL);
        else
            QDialog::reject();
    }

private:
    CPropertySheet* m_sheet;
};

IMPLEMENT_DYNAMIC(CPropertySheet, CWidgetWnd)

BEGIN_MESSAGE_MAP(CPropertySheet, CWidgetWnd)
END_MESSAGE_MAP()

CPropertySheet::CPropertySheet(const char* pszCaption, CWidgetWnd* pParentWnd, UINT iSelectPage)
    : m_strCaption(pszCaption ? pszCaption : ""), m_pParentWnd(pParentWnd), m_nStartPage(iSelectPage)
{}

CPropertySheet::~CPropertySheet()
{
    // The dialog can outlive the sheet (its deletion is deferred); detaching stops it from calling
    // into a destroyed sheet.
    if (auto* w = dynamic_cast<SheetWidget*>(GetWidget()))
        w->Detach();
}

CPropertySheet::ModalRunner CPropertySheet::SetModalRunner(ModalRunner r)
{
    // The previous runner is returned so the caller can put it back afterwards.
    ModalRunner previous = std::move(runner());
    runner() = std::move(r);
    return previous;
}

void CPropertySheet::AddPage(CPropertyPage* pPage)
{
    if (pPage)
        m_pages.push_back(pPage);
}

CPropertyPage* CPropertySheet::GetPage(int nPage) const
{
    // Null for any index outside 0..count-1.
    return nPage >= 0 && nPage < GetPageCount() ? m_pages[static_cast<size_t>(nPage)] : nullptr;
}

CPropertyPage* CPropertySheet::GetActivePage() const
{
    return GetPage(m_nActive);
}

int CPropertySheet::GetActiveIndex() const
{
    return m_nActive;
}

BOOL CPropertySheet::SetActivePage(int nPage)
{
    if (nPage < 0 || nPage >= GetPageCount())
        return FALSE;
    if (nPage == m_nActive)
        return TRUE;
    // Only while the sheet shows (m_tabs set) is the active page asked to be left; otherwise only
    // the index changes.
    if (m_tabs && GetActivePage() && !GetActivePage()->OnKillActive())
        return FALSE;
    m_nActive = nPage;
    if (m_tabs) {
        // Blocks currentChanged so moving the tab here does not re-enter the handler that DoModal
        // connects.
        const QSignalBlocker quiet(m_tabs);
        m_tabs->setCurrentIndex(nPage);
        GetActivePage()->OnSetActive();
    }
    return TRUE;
}

BOOL CPropertySheet::OnInitDialog()
{
    return TRUE;
}

BOOL CPropertySheet::OnCommand(WPARAM wParam, LPARAM lParam)
{
    return CWidgetWnd::OnCommand(wParam, lParam);
}

void CPropertySheet::End(int nResult)
{
    m_nModalResult = nResult;
    // When the dialog is not shown, only the result is recorded; DoModal reads it after its loop
    // returns.
    if (auto* dialog = qobject_cast<QDialog*>(GetWidget()); dialog && dialog->isVisible())
        dialog->done(nResult);
}

void CPropertySheet::PressButton(int nButton)
{
    CPropertyPage* active = GetActivePage();
    switch (nButton) {
    case PSBTN_OK:
        if (active && !active->OnKillActive())
            return;
        // Only pages whose widget exists, that is, pages created by DoModal, are told; Apply and
        // Cancel do the same.
        for (CPropertyPage* page : m_pages)
            if (page->GetWidget())
                page->OnOK();
        End(IDOK);
        break;
    // Apply checks and tells the pages like OK but leaves the sheet open.
    case PSBTN_APPLYNOW:
        if (active && !active->OnKillActive())
            return;
        for (CPropertyPage* page : m_pages)
            if (page->GetWidget())
                page->OnApply();
        break;
    // Cancel asks no page whether it may be left: it always ends the sheet.
    case PSBTN_CANCEL:
        for (CPropertyPage* page : m_pages)
            if (page->GetWidget())
                page->OnCancel();
        End(IDCANCEL);
        break;
    default:
        break;
    }
}

INT_PTR CPropertySheet::DoModal()
{
    // -1 with no pages, or while this sheet already has a dialog attached.
    if (m_pages.empty() || GetWidget())
        return -1;
    CWidgetWnd* owner = m_pParentWnd ? m_pParentWnd : AfxGetMainWnd();
    auto* dialog = new SheetWidget(this, owner ? owner->GetWidget() : nullptr);
    dialog->setWindowTitle(QString::fromUtf8(m_strCaption.c_str()));
    dialog->setWindowFlags(dialog->windowFlags() & ~Qt::WindowContextHelpButtonHint);
    AttachWidget(dialog);
    auto* layout = new QVBoxLayout(dialog);
    m_tabs = new QTabWidget(dialog);
    layout->addWidget(m_tabs);
    auto* buttons = new QDialogButtonBox(dialog);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)->setDefault(true);
    // Connects the button just added, which is the last in the box; the two following connections
    // do the same.
    QObject::connect(buttons->buttons().back(), &QPushButton::clicked, dialog, [this] { PressButton(PSBTN_OK); });
    buttons->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole);
    QObject::connect(buttons->buttons().back(), &QPushButton::clicked, dialog,
                     [this] { PressButton(PSBTN_CANCEL); });
    if (!(m_psh.dwFlags & PSH_NOAPPLYNOW)) {
        buttons->addButton(QStringLiteral("適用(&A)"), QDialogButtonBox::ApplyRole);
        QObject::connect(buttons->buttons().back(), &QPushButton::clicked, dialog,
                         [this] { PressButton(PSBTN_APPLYNOW); });
    }
    layout->addWidget(buttons);

    // A start page beyond the last one falls back to the first.
    m_nActive = m_nStartPage < m_pages.size() ? static_cast<int>(m_nStartPage) : 0;
    for (CPropertyPage* page : m_pages) {
        // Each page lives in its own holder widget, and the holder becomes the tab.
        auto* holder = new QWidget;
        page->CreatePage(holder);
        // The tab holds the page at its template's size: the sheet opens large enough for it.
        if (QWidget* pageWidget = page->GetWidget())
            holder->setMinimumSize(pageWidget->size());
        m_tabs->addTab(holder, QString::fromUtf8(page->GetCaption().c_str()));
    }
    m_tabs->setCurrentIndex(m_nActive);
    // Qt has already switched the tab; the handler snaps it back to the active page, then
    // SetActivePage moves to the wanted one only if the active page's OnKillActive agrees.
    QObject::connect(m_tabs, &QTabWidget::currentChanged, dialog, [this](int index) {
        const int wanted = index;
        const QSignalBlocker quiet(m_tabs);
        m_tabs->setCurrentIndex(m_nActive);
        SetActivePage(wanted);
    });
    OnInitDialog();
    GetActivePage()->OnSetActive();

    // Reset so that a loop ending without OK or Cancel, such as a runner that presses nothing,
    // yields IDCANCEL.
    m_nModalResult = -1;
    if (runner()) {
        // Shown and modal as the sheet's own loop would show it (see CDialog).
        dialog->setModal(true);
        dialog->show();
        runner()(*this);
    } else {
        dialog->exec();
    }
    const INT_PTR result = m_nModalResult == -1 ? IDCANCEL : m_nModalResult;

    for (CPropertyPage* page : m_pages)
        page->DestroyPage();
    // Cleared first so SetActivePage no longer touches the tabs or asks pages to be left.
    m_tabs = nullptr;
    // After detaching, a late reject falls back to QDialog's own; the dialog is deleted once
    // control returns to the event loop.
    dialog->Detach();
    DetachWidget();
    dialog->hide();
    dialog->deleteLater();
    return result;
}
