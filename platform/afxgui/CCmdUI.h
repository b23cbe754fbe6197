#pragma once
// The command-state object an update rule receives: it enables or disables a command, checks it
// or sets its text, on the user-interface element being updated (a menu item, a toolbar button or
// a bar's control) and in the state it records, which the framework reads afterwards.
#include <QAction>
#include <QPointer>
#include <QWidget>

#include "platform/win/WinTypes.h"

class CWidgetWnd;
class QAction;
class QWidget;

class CCmdUI {
public:
    CCmdUI() = default;
    virtual ~CCmdUI() = default;

    virtual void Enable(BOOL bOn = TRUE);
    // 0 unchecked, 1 checked.
    virtual void SetCheck(int nCheck = 1);
    virtual void SetText(const char* text);

    // Runs the update rule of m_nID through `target`'s command routing. Without a rule the
    // command stays as it is, or, when bDisableIfNoHndler, is disabled when no handler of the
    // command exists either. TRUE when a rule ran.
    BOOL DoUpdate(CWidgetWnd* target, BOOL bDisableIfNoHndler);

    UINT m_nID = 0;
    QPointer<QAction> m_pAction; // the menu item or toolbar button, if any
    QPointer<QWidget> m_pOther;  // a control of a bar, if any

    // What the rule did: whether it called Enable, and the state set.
    BOOL m_bEnableChanged = FALSE;
    BOOL m_bEnabled = TRUE;
    int m_nCheck = -1; // -1: not set
};
