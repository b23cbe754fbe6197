/*
 * Places a template's controls in a plain child panel of the frame. The controls' commands go to
 * the docking frame, and OnUpdateCmdUI gives each button a CCmdUI at idle time. The bar keeps its
 * enabled state in m_bEnabled instead of disabling the Qt widgets. InputBlocker reads that flag
 * through a pointer to drop input, and EnableWindow removes each control's focus policy or
 * restores it. m_focusPolicies runs parallel to m_controls, index for index.
 */
#include "platform/afxgui/CDialogBar.h"

#include <QAbstractButton>
#include <QEvent>
#include <QWidget>

#include "platform/afxgui/CButton.h"
#include "platform/afxgui/CCmdUI.h"
#include "platform/afxgui/CFrameWnd.h"
#include "platform/afxgui/DialogTemplates.h"

// Swallows the input of the bar's controls while the bar is disabled.
class CDialogBar::InputBlocker : public QObject {
public:
    // Points at the bar's m_bEnabled, so it sees every EnableWindow without being told.
    explicit InputBlocker(const BOOL* enabled) : m_enabled(enabled) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // Returning true drops the event. Only clicks, keys and focus are dropped, so paint and
        // every other event pass and the controls look as before.
        if (*m_enabled)
            return false;
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::FocusIn:
            return true;
        default:
            return false;
        }
    }

private:
    const BOOL* m_enabled;
};

IMPLEMENT_DYNAMIC(CDialogBar, CControlBar)

BEGIN_MESSAGE_MAP(CDialogBar, CControlBar)
END_MESSAGE_MAP()

CDialogBar::CDialogBar() = default;

CDialogBar::~CDialogBar()
{
    // Destroys the controls, whose widgets carry the blocker's filter, before m_blocker. Member
    // teardown alone would destroy m_blocker first, since it is declared later.
    m_controls.clear();
}

BOOL CDialogBar::Create(CWidgetWnd* pParentWnd, UINT nIDTemplate, UINT nStyle, UINT nID)
{
    const AfxDialogTemplate* t = AfxFindDialogTemplate(nIDTemplate);
    // FALSE also when the parent has no widget to hold the panel.
    if (!t || GetWidget() || !pParentWnd || !pParentWnd->GetWidget())
        return FALSE;
    auto* panel = new QWidget(pParentWnd->GetWidget());
    AttachWidget(panel);
    SetDlgCtrlID(nID);
    m_dwStyle = nStyle;
    AfxCreateDialogControls(this, *t, m_controls);
    // The panel's size after the controls are made becomes its minimum.
    panel->setMinimumSize(panel->size());
    m_blocker = std::make_unique<InputBlocker>(&m_bEnabled);
    for (const auto& control : m_controls) {
        QWidget* widget = control->GetWidget();
        // A control without a widget still gets an entry (NoFocus), so index i of both vectors
        // names the same control.
        m_focusPolicies.push_back(widget ? widget->focusPolicy() : Qt::NoFocus);
        if (widget)
            widget->installEventFilter(m_blocker.get());
    }
    // Applies the current flag, so a bar disabled before Create starts disabled.
    EnableWindow(m_bEnabled);
    AttachToFrame(pParentWnd);
    panel->show();
    return TRUE;
}

BOOL CDialogBar::EnableWindow(BOOL bEnable)
{
    // Returns the previous state: TRUE when the bar was disabled. For example, EnableWindow(FALSE)
    // on an enabled bar returns FALSE.
    const BOOL wasDisabled = m_bEnabled ? FALSE : TRUE;
    m_bEnabled = bEnable ? TRUE : FALSE;
    // A disabled bar's controls take no focus, from a click or from Tab, and give up the one
    // they hold; enabled again, each takes the focus as its style says.
    for (std::size_t i = 0; i < m_controls.size() && i < m_focusPolicies.size(); ++i) {
        QWidget* control = m_controls[i]->GetWidget();
        if (!control)
            continue;
        control->setFocusPolicy(m_bEnabled ? m_focusPolicies[i] : Qt::NoFocus);
        if (!m_bEnabled && control->hasFocus())
            control->clearFocus();
    }
    return wasDisabled;
}

BOOL CDialogBar::IsWindowEnabled() const
{
    return m_bEnabled;
}

void CDialogBar::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler)
{
    for (const auto& control : m_controls) {
        auto* button = qobject_cast<QAbstractButton*>(control->GetWidget());
        const UINT id = control->GetDlgCtrlID();
        // Only buttons with a real id get a command state; static and unnumbered controls are
        // skipped.
        if (!button || id == 0 || id == static_cast<UINT>(IDC_STATIC))
            continue;
        CCmdUI state;
        state.m_nID = id;
        state.m_pOther = button;
        state.DoUpdate(pTarget, bDisableIfNoHndler);
    }
}

BOOL CDialogBar::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // A disabled bar swallows the command and reports it handled.
    if (!m_bEnabled)
        return TRUE;
    CFrameWnd* frame = GetDockingFrame();
    // Goes through the frame's routing when docked, else the base handling.
    return frame ? frame->OnCommand(wParam, lParam) : CControlBar::OnCommand(wParam, lParam);
}
