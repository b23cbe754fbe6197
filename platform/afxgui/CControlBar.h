#pragma once
// A bar of a frame: toolbar, dialog bar, rebar or status bar. The frame keeps a list of its bars
// and asks them at idle time to update their controls' command states.
#include "platform/afxgui/CWidgetWnd.h"

class CFrameWnd;

// Ids of the frame's bars and of their show/hide commands.
constexpr UINT AFX_IDW_TOOLBAR = 0xE800;
constexpr UINT AFX_IDW_STATUS_BAR = 0xE801;
constexpr UINT AFX_IDW_REBAR = 0xE804;
constexpr UINT AFX_IDW_DIALOGBAR = 0xE805;
constexpr UINT ID_VIEW_TOOLBAR = 0xE800;
constexpr UINT ID_VIEW_STATUS_BAR = 0xE801;
constexpr UINT ID_SEPARATOR = 0;

// Bar styles.
constexpr DWORD CBRS_ALIGN_LEFT = 0x1000;
constexpr DWORD CBRS_ALIGN_TOP = 0x2000;
constexpr DWORD CBRS_ALIGN_RIGHT = 0x4000;
constexpr DWORD CBRS_ALIGN_BOTTOM = 0x8000;
constexpr DWORD CBRS_ALIGN_ANY = 0xF000;
constexpr DWORD CBRS_TOOLTIPS = 0x0010;
constexpr DWORD CBRS_FLYBY = 0x0020;
constexpr DWORD CBRS_SIZE_DYNAMIC = 0x0004;
constexpr DWORD CBRS_TOP = CBRS_ALIGN_TOP;
constexpr DWORD CBRS_BOTTOM = CBRS_ALIGN_BOTTOM;

class CControlBar : public CWidgetWnd {
    DECLARE_DYNAMIC(CControlBar)
public:
    CControlBar();
    ~CControlBar() override;

    // Updates the command states of the bar's controls through the frame's routing.
    virtual void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler);

    DWORD GetBarStyle() const { return m_dwStyle; }
    // Replaces the whole bar style.
    virtual void SetBarStyle(DWORD dwStyle);
    // A bar that may dock on the sides given (CBRS_ALIGN_...) can be dragged off and floats in a
    // small frame captioned with its window text.
    void EnableDocking(DWORD dwDockStyle);
    DWORD GetDockStyle() const { return m_dwDockStyle; }
    CFrameWnd* GetDockingFrame() const { return m_pDockSite; }
    // The side of the frame a bar of the style docks on.
    static Qt::ToolBarArea DockAreaOf(DWORD dwStyle);

protected:
    // Registers the bar with the frame that `parent` is or lies in.
    void AttachToFrame(CWidgetWnd* parent);

    DWORD m_dwStyle = 0;
    DWORD m_dwDockStyle = 0;
    CFrameWnd* m_pDockSite = nullptr;

    DECLARE_MESSAGE_MAP()
};
