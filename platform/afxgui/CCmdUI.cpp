/*
 * Applies an update rule's choices to the action and bar control being updated, and records them
 * for the framework to read.
 */
#include "platform/afxgui/CCmdUI.h"

#include <QAbstractButton>
#include <QAction>
#include <QWidget>

#include "platform/afxgui/CWidgetWnd.h"
#include "platform/afxgui/MessageMap.h"

void CCmdUI::Enable(BOOL bOn)
{
    m_bEnableChanged = TRUE;
    m_bEnabled = bOn ? TRUE : FALSE;
    // QPointer becomes null once the action or widget is deleted, so an element already gone is
    // skipped.
    if (m_pAction)
        m_pAction->setEnabled(m_bEnabled);
    if (m_pOther)
        m_pOther->setEnabled(m_bEnabled);
}

void CCmdUI::SetCheck(int nCheck)
{
    m_nCheck = nCheck ? 1 : 0;
    if (m_pAction) {
        // setCheckable comes first, because an action or button that is not checkable ignores
        // setChecked.
        m_pAction->setCheckable(true);
        m_pAction->setChecked(m_nCheck == 1);
    }
    if (auto* button = qobject_cast<QAbstractButton*>(m_pOther.data())) {
        button->setCheckable(true);
        button->setChecked(m_nCheck == 1);
    }
}

void CCmdUI::SetText(const char* text)
{
    const QString t = QString::fromUtf8(text ? text : "");
    if (m_pAction)
        m_pAction->setText(t);
    if (auto* button = qobject_cast<QAbstractButton*>(m_pOther.data()))
        button->setText(t);
}

BOOL CCmdUI::DoUpdate(CWidgetWnd* target, BOOL bDisableIfNoHndler)
{
    if (!target)
        return FALSE;
    // Reset before the rule runs, so an Enable call by the rule can be detected and the fallback
    // does not override it.
    m_bEnableChanged = FALSE;
    const BOOL ran = target->OnCmdMsg(m_nID, CN_UPDATE_COMMAND_UI, this);
    // Example: with no rule and the flag set, the probe returns TRUE when a handler exists and the
    // command is enabled; with no handler it is disabled.
    if (!ran && bDisableIfNoHndler && !m_bEnableChanged) {
        int probe = 0; // a non-null extra asks whether a handler exists without running it
        Enable(target->OnCmdMsg(m_nID, CN_COMMAND, &probe));
    }
    return ran;
}
