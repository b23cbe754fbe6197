#pragma once
// A bar made from a dialog template: its buttons send their commands to the frame, through the
// frame's routing, and their command states are updated at idle time. Disabling the bar's window
// keeps the controls' look and state but lets no click or key reach them, and none takes the
// focus.
#include <memory>
#include <vector>

#include <Qt>

#include "platform/afxgui/CControlBar.h"

class CDialogBar : public CControlBar {
    DECLARE_DYNAMIC(CDialogBar)
public:
    CDialogBar();
    ~CDialogBar() override;

    // FALSE when the template is not registered or the bar exists.
    BOOL Create(CWidgetWnd* pParentWnd, UINT nIDTemplate, UINT nStyle, UINT nID);

    BOOL EnableWindow(BOOL bEnable = TRUE) override;
    BOOL IsWindowEnabled() const override;
    void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) override;
    // Controls' commands go to the frame.
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    class InputBlocker;
    std::vector<std::unique_ptr<CWidgetWnd>> m_controls;
    std::unique_ptr<InputBlocker> m_blocker;
    std::vector<Qt::FocusPolicy> m_focusPolicies; // each control's own, from its style
    BOOL m_bEnabled = TRUE;

    DECLARE_MESSAGE_MAP()
};
