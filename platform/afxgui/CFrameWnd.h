#pragma once
// A frame: the top-level window holding the views, the menu bar made from the frame's menu
// resource, its bars and its accelerators.
//
// Commands are routed active view (then its document) -> frame -> application. Update rules run
// for a popup's items when it opens, for the bars' buttons at idle time (every 100 ms) and before
// a command of a menu item, a toolbar button or an accelerator runs; a command that its rule
// disables does not run, and a menu item without rule is disabled when no handler exists.
// Accelerators are translated before any child window of the frame sees the key. Status pane 0
// shows the prompt of the highlighted menu item and the idle text otherwise.
#include <memory>
#include <vector>

#include "platform/afxgui/CView.h"

class CControlBar;
class CDocument;
class CStatusBar;
class QAction;
class QMenu;
class QTimer;
struct CCreateContext;
struct ACCEL;
struct AfxMenuItem;

// Frame styles: the document's title goes into the caption, in front of the application's.
constexpr DWORD FWS_ADDTOTITLE = 0x00008000;
constexpr DWORD FWS_PREFIXTITLE = 0x00040000;

// Strings of the framework: the application's name and the idle text of the status bar.
constexpr UINT AFX_IDS_APP_TITLE = 0xE000;
constexpr UINT AFX_IDS_IDLEMESSAGE = 0xE001;

// Window placement.
constexpr UINT WPF_SETMINPOSITION = 0x0001;
constexpr UINT WPF_RESTORETOMAXIMIZED = 0x0002;
struct WINDOWPLACEMENT {
    UINT length = sizeof(WINDOWPLACEMENT);
    UINT flags = 0;
    UINT showCmd = 0;
    POINT ptMinPosition;
    POINT ptMaxPosition;
    RECT rcNormalPosition;
};

class CFrameWnd : public CWidgetWnd {
    DECLARE_DYNCREATE(CFrameWnd)
public:
    CFrameWnd();
    ~CFrameWnd() override;

    // Creates the window with the menu, accelerators and icon of nIDResource: PreCreateWindow,
    // then OnCreate (which makes the client through OnCreateClient). FALSE when either fails.
    virtual BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                           CWidgetWnd* pParentWnd = nullptr, CCreateContext* pContext = nullptr);
    virtual BOOL PreCreateWindow(CREATESTRUCT& cs);
    afx_msg virtual int OnCreate(LPCREATESTRUCT lpCreateStruct);
    // Creates the context's view as the pane AFX_IDW_PANE_FIRST.
    virtual BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext);
    // A view of the context's class as a child of this frame with the id; the frame owns it.
    CWidgetWnd* CreateView(CCreateContext* pContext, UINT nID = AFX_IDW_PANE_FIRST);

    CView* GetActiveView() const { return m_pActiveView; }
    void SetActiveView(CView* pView);
    CDocument* GetActiveDocument() const;

    // Shows the frame: nCmdShow -1 shows it normally, or restores it when minimised.
    virtual void ActivateFrame(int nCmdShow = -1);
    // After a new or opened document: picks the active view, runs every view's initial update,
    // shows the frame when bMakeVisible and sets the title.
    void InitialUpdateFrame(CDocument* pDoc, BOOL bMakeVisible);
    // The caption: "document title - application title" with FWS_ADDTOTITLE.
    virtual void OnUpdateFrameTitle(BOOL bAddToTitle);

    // Puts the pane AFX_IDW_PANE_FIRST in the client area.
    virtual void RecalcLayout(BOOL bNotify = TRUE);

    // Pane 0 of the status bar.
    void SetMessageText(const char* text);
    void SetMessageText(UINT nID);
    CStatusBar* GetMessageBar() const;

    // Docking of bars: the frame accepts bars on the sides given; a docked bar goes to the side
    // its alignment names.
    void EnableDocking(DWORD dwDockStyle);
    void DockControlBar(CControlBar* pBar, UINT nDockBarID = 0, const RECT* lpRect = nullptr);

    // Bars, kept by the bars themselves.
    void AddControlBar(CControlBar* bar);
    void RemoveControlBar(CControlBar* bar);
    const std::vector<CControlBar*>& GetControlBars() const { return m_listControlBars; }
    // Updates every visible bar's command states (also run by the idle timer).
    void OnIdleUpdateCmdUI();
    // Runs the update rules of a popup's items (what opening it does).
    void UpdateMenu(QMenu* menu);
    QMenu* GetMenuPopup(int index) const;

    // Placement: normal rectangle and state, in the manner of the platform's placement record.
    // The normal rectangle is the whole window, its frame and title bar included, in screen
    // coordinates: a rectangle set is read back unchanged.
    BOOL GetWindowPlacement(WINDOWPLACEMENT* wp) const;
    BOOL SetWindowPlacement(const WINDOWPLACEMENT* wp);

    // Translates a key by the accelerator table: TRUE when it was one of the table's (the
    // command was then sent). key is a virtual key, fVirt the modifiers held (FSHIFT, ...).
    BOOL TranslateAccelerator(WORD key, BYTE fVirt);

    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra) override;
    afx_msg void OnClose() override;

    // The framework's bar toggles (ID_VIEW_TOOLBAR, ID_VIEW_STATUS_BAR).
    afx_msg void OnUpdateControlBarMenu(CCmdUI* pCmdUI);
    afx_msg BOOL OnBarCheck(UINT nID);

    DWORD m_dwStyle = 0; // the style PreCreateWindow settled
    BOOL m_bAutoMenuEnable = TRUE;
    DWORD m_dwDockStyle = 0;

protected:
    afx_msg void OnViewToolBar();
    afx_msg void OnViewStatusBar();

    UINT m_nIDResource = 0;

private:
    class KeyFilter;
    class PlacementWatcher;
    // Puts the window's frame on m_rcNormal with the frame widths known now.
    void ApplyNormalRect();
    // The window moved, was resized or changed state.
    void OnPlacementChanged();
    // Brings the window onto its normal rectangle while that is pending: after an event, or at a
    // tick of the placement timer.
    void SettlePlacement(bool tick);
    void BuildMenu(const std::vector<AfxMenuItem>& popups);
    void AddMenuItems(QMenu* menu, const std::vector<AfxMenuItem>& items);
    CControlBar* FindBar(UINT nID) const;

    CView* m_pActiveView = nullptr;
    std::vector<std::unique_ptr<CWidgetWnd>> m_ownedViews;
    std::vector<CControlBar*> m_listControlBars;
    std::vector<ACCEL> m_accelerators;
    std::unique_ptr<KeyFilter> m_keyFilter;
    std::unique_ptr<PlacementWatcher> m_placementWatcher;
    QTimer* m_idleTimer = nullptr;
    // The whole window's rectangle last set, or seen while it was neither minimised nor maximised.
    RECT m_rcNormal{};
    bool m_bNormalKnown = false;
    // The normal rectangle has yet to show as the window's frame: after it was set, and while the
    // window is maximised or minimised. Until then what the window shows does not replace it.
    bool m_bPlacementPending = false;
    static constexpr int kPlacementTries = 4;
    static constexpr int kPlacementInterval = 50; // milliseconds
    int m_nPlacementTries = 0;                    // times the rectangle was put back since
    int m_nPlacementShown = 0;                    // ticks in a row the window has shown it
    QTimer* m_placementTimer = nullptr;
    bool m_bPlacing = false; // SetWindowPlacement moves the window

    DECLARE_MESSAGE_MAP()
};
