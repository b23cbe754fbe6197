/*
 * Builds template dialogs on Qt widgets. CreateFromTemplate makes a DialogWidget and the
 * template's controls, which m_controls owns. DoModal runs OnInitDialog and focuses a first
 * control, then waits in the installed runner or in QDialog::exec until EndDialog records
 * m_nModalResult. After that the controls are destroyed and the widget is detached, hidden and
 * deleted later. Esc and the close box reach OnCancel only through CancelAllowed, and the runner
 * is one function-local static shared by every dialog.
 */
#include "platform/afxgui/CDialog.h"

#include <QApplication>
#include <QDialog>

#include "platform/afxgui/CWinApp.h"
#include "platform/afxgui/DialogTemplates.h"

namespace {

// A function-local static is built at its first use, so SetModalRunner works whatever the order of
// static initialisation.
CDialog::ModalRunner& runner()
{
    static CDialog::ModalRunner r;
    return r;
}

} // namespace

// Esc and the close box cancel through the dialog's OnCancel.
class CDialog::DialogWidget : public QDialog {
public:
    DialogWidget(CDialog* dlg, QWidget* parent) : QDialog(parent), m_dlg(dlg) {}
    // Clears the back pointer, so a widget that outlives its CDialog never calls into it.
    void Detach() { m_dlg = nullptr; }
    // Esc and the close box land here. Once detached, the widget closes as a plain QDialog.
    // Otherwise the cancel goes as an IDCANCEL command through the dialog's routing, and does
    // nothing while CancelAllowed is false, so the window stays open.
    void reject() override
    {
        if (!m_dlg)
            QDialog::reject();
        else if (m_dlg->CancelAllowed())
            m_dlg->SendMessage(WM_COMMAND, IDCANCEL, 0);
    }

private:
    CDialog* m_dlg;
};

IMPLEMENT_DYNAMIC(CDialog, CWidgetWnd)

BEGIN_MESSAGE_MAP(CDialog, CWidgetWnd)
    ON_WM_CLOSE()
END_MESSAGE_MAP()

CDialog::CDialog() = default;

CDialog::CDialog(UINT nIDTemplate, CWidgetWnd* pParentWnd)
    : m_lpszTemplateName(nIDTemplate), m_pParentWnd(pParentWnd)
{}

CDialog::~CDialog()
{
    // The widget may still exist after the CDialog is gone, so its reject must stop reaching this
    // object.
    if (auto* w = dynamic_cast<DialogWidget*>(GetWidget()))
        w->Detach();
    m_controls.clear();
}

// Moves the old runner out before installing the new one, so a caller can restore it later, for
// example a test putting back the empty runner.
CDialog::ModalRunner CDialog::SetModalRunner(ModalRunner r)
{
    ModalRunner previous = std::move(runner());
    runner() = std::move(r);
    return previous;
}

QWidget* CDialog::CreateDialogWidget(QWidget* parentWidget)
{
    return new DialogWidget(this, parentWidget);
}

BOOL CDialog::CreateFromTemplate(QWidget* parentWidget, bool modal)
{
    const AfxDialogTemplate* t = AfxFindDialogTemplate(m_lpszTemplateName);
    // FALSE also when a widget already exists, so a second create on a live dialog makes nothing.
    if (!t || GetWidget())
        return FALSE;
    QWidget* w = CreateDialogWidget(parentWidget);
    // This cast fails when a subclass's CreateDialogWidget returns a plain widget, and then the
    // title, flags and fixed size are skipped.
    if (auto* dialog = qobject_cast<QDialog*>(w)) {
        dialog->setWindowTitle(QString::fromUtf8(t->caption.c_str()));
        dialog->setModal(modal);
        Qt::WindowFlags flags = dialog->windowFlags() & ~Qt::WindowContextHelpButtonHint;
        if (t->style & WS_MINIMIZEBOX)
            flags |= Qt::WindowMinimizeButtonHint;
        if (t->style & DS_SYSMODAL)
            flags |= Qt::WindowStaysOnTopHint;
        dialog->setWindowFlags(flags);
    }
    AttachWidget(w);
    AfxCreateDialogControls(this, *t, m_controls);
    // The size is read only after the controls are made, so the dialog is fixed at whatever size
    // they leave it.
    if (auto* dialog = qobject_cast<QDialog*>(w))
        dialog->setFixedSize(dialog->size());
    return TRUE;
}

INT_PTR CDialog::DoModal()
{
    CWidgetWnd* owner = m_pParentWnd ? m_pParentWnd : AfxGetMainWnd();
    if (!CreateFromTemplate(owner ? owner->GetWidget() : nullptr, true))
        return -1;
    // m_bModal is set and the result reset to -1 before OnInitDialog. An EndDialog called there
    // records its result while the widget is still hidden, and the check below then skips the
    // wait.
    m_bModal = true;
    m_nModalResult = -1;
    if (OnInitDialog() && !m_controls.empty()) {
        for (const auto& control : m_controls) {
            QWidget* cw = control->GetWidget();
            // Picks the first control in template order that is enabled and takes both Tab and
            // click focus.
            if (cw && cw->isEnabled() && cw->focusPolicy() == Qt::StrongFocus) {
                cw->setFocus();
                break;
            }
        }
    }
    if (m_nModalResult == -1) {
        if (runner()) {
            // Shown and modal as the dialog's own loop would show it, so that the runner's
            // input meets the window a user would see.
            if (QWidget* w = GetWidget())
                w->show();
            runner()(*this);
        } else if (auto* dialog = qobject_cast<QDialog*>(GetWidget())) {
            dialog->exec();
        }
    }
    // -1 means nothing ended the dialog, for example a runner that returns without EndDialog, so
    // the result is IDCANCEL. EndDialog(-1) also yields IDCANCEL.
    const INT_PTR result = m_nModalResult == -1 ? IDCANCEL : m_nModalResult;
    m_bModal = false;
    m_controls.clear();
    // The widget is detached and its back pointer cleared before the deferred delete, so no late
    // reject reaches this object.
    if (QWidget* w = DetachWidget()) {
        if (auto* dialog = dynamic_cast<DialogWidget*>(w))
            dialog->Detach();
        w->hide();
        w->deleteLater();
    }
    return result;
}

BOOL CDialog::Create(UINT nIDTemplate, CWidgetWnd* pParentWnd)
{
    // Zero arguments keep the template and parent given to the constructor.
    if (nIDTemplate)
        m_lpszTemplateName = nIDTemplate;
    if (pParentWnd)
        m_pParentWnd = pParentWnd;
    // A modeless dialog is a window of its own (no owner).
    if (!CreateFromTemplate(nullptr, false))
        return FALSE;
    OnInitDialog();
    const AfxDialogTemplate* t = AfxFindDialogTemplate(m_lpszTemplateName);
    if (t && (t->style & WS_VISIBLE))
        GetWidget()->show();
    return TRUE;
}

void CDialog::EndDialog(int nResult)
{
    m_nModalResult = nResult;
    // Modal and showing: done ends exec, or simply hides the widget under a runner. Modal but not
    // yet shown, as during OnInitDialog: the result is only recorded. Modeless: the window is only
    // hidden.
    if (auto* dialog = qobject_cast<QDialog*>(GetWidget()); dialog && m_bModal && dialog->isVisible())
        dialog->done(nResult);
    else if (!m_bModal && GetWidget())
        GetWidget()->hide();
}

BOOL CDialog::OnInitDialog()
{
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK()
{
    // A failed exchange or validation leaves the dialog open.
    if (!UpdateData(TRUE))
        return;
    EndDialog(IDOK);
}

void CDialog::OnCancel()
{
    EndDialog(IDCANCEL);
}

void CDialog::OnClose()
{
    // The close message obeys the same rule as Esc.
    if (CancelAllowed())
        OnCancel();
}

BOOL CDialog::CancelAllowed() const
{
    const CWidgetWnd* cancel = GetDlgItem(IDCANCEL);
    return cancel == nullptr || cancel->IsWindowEnabled();
}

BOOL CDialog::OnCmdMsg(UINT nID, int nCode, void* pExtra)
{
    // Message-map handlers come first, so a subclass's own IDOK or IDCANCEL handler replaces the
    // defaults below.
    if (CWidgetWnd::OnCmdMsg(nID, nCode, pExtra))
        return TRUE;
    if (nCode != CN_COMMAND || (nID != IDOK && nID != IDCANCEL))
        return FALSE;
    // With pExtra set, the call only asks whether the command is handled: it answers TRUE and runs
    // nothing.
    if (pExtra == nullptr) {
        if (nID == IDOK)
            OnOK();
        else
            OnCancel();
    }
    return TRUE;
}
