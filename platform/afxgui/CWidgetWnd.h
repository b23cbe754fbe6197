#pragma once
// A window on the screen: a message target (CWnd) and a command target (CCmdTarget) with a Qt
// widget. Every window class of the framework derives from it. The object owns its widget: the
// widget goes with the object, and an object whose widget was deleted with its parent's has no
// widget any more (every operation then does nothing and reports 0).
//
// Numbered messages go to the class's ON_MESSAGE entries; WM_COMMAND goes to OnCommand, which
// routes the command through OnCmdMsg. The widget's events reach the virtual handlers: OnSize,
// OnPaint, OnLButtonDown, OnLButtonUp, OnRButtonDown, OnMouseMove (after OnSetCursor), OnClose.
#include <QPointer>
#include <QWidget>

#include "platform/afx/CCmdTarget.h"
#include "platform/afx/CPoint.h"
#include "platform/afx/CString.h"
#include "platform/afxgui/CRuntimeClass.h"
#include "platform/afxgui/MessageMap.h"
#include "platform/win/CWnd.h"
#include "platform/win/WinTypes.h"

class QWidget;
class QImage;

using INT_PTR = std::intptr_t;

// Show commands.
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOWMINIMIZED = 2;
constexpr int SW_SHOWMAXIMIZED = 3;
constexpr int SW_SHOW = 5;
constexpr int SW_MINIMIZE = 6;
constexpr int SW_SHOWMINNOACTIVE = 7;
constexpr int SW_RESTORE = 9;

// OnSize types.
constexpr UINT SIZE_RESTORED = 0;
constexpr UINT SIZE_MINIMIZED = 1;
constexpr UINT SIZE_MAXIMIZED = 2;

// Mouse flags: buttons held and modifier keys.
constexpr UINT MK_LBUTTON = 0x0001;
constexpr UINT MK_RBUTTON = 0x0002;
constexpr UINT MK_SHIFT = 0x0004;
constexpr UINT MK_CONTROL = 0x0008;
constexpr UINT MK_MBUTTON = 0x0010;

// Window styles the framework reads.
constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_DISABLED = 0x08000000;
constexpr DWORD WS_BORDER = 0x00800000;
constexpr DWORD WS_GROUP = 0x00020000;
constexpr DWORD WS_TABSTOP = 0x00010000;
constexpr DWORD WS_OVERLAPPEDWINDOW = 0x00CF0000;
constexpr DWORD WS_CLIPSIBLINGS = 0x04000000;
constexpr DWORD WS_CLIPCHILDREN = 0x02000000;

// What the creation of a window is given and may change before it happens.
struct CREATESTRUCT {
    DWORD style = 0;
    DWORD dwExStyle = 0;
    int x = 0;
    int y = 0;
    int cx = 0;
    int cy = 0;
    const char* lpszName = nullptr;
    void* lpCreateParams = nullptr; // the creation context of frames and views
};
using LPCREATESTRUCT = CREATESTRUCT*;

class CScrollBar;
class CDataExchange;

class CWidgetWnd : public CWnd, public CCmdTarget {
    DECLARE_DYNAMIC(CWidgetWnd)
public:
    CWidgetWnd();
    ~CWidgetWnd() override;

    QWidget* GetWidget() const { return m_widget.data(); }
    // The object of a widget made by the framework; null for any other widget.
    static CWidgetWnd* FromWidget(const QWidget* widget);

    UINT GetDlgCtrlID() const { return m_nID; }
    void SetDlgCtrlID(UINT id) { m_nID = id; }
    // The window of the parent widget (null for a top-level window).
    CWidgetWnd* GetParent() const;
    // The child window with the id: direct children first, then their descendants.
    CWidgetWnd* GetDlgItem(int nID) const;
    // The same, except that a child with the id that holds a descendant with the same id gives
    // way to it (a splitter and its first pane share the id of the frame's first pane).
    CWidgetWnd* GetDescendantWindow(int nID) const;

    BOOL ShowWindow(int nCmdShow);
    void UpdateWindow();
    // Returns TRUE when the window was disabled before the call.
    virtual BOOL EnableWindow(BOOL bEnable = TRUE);
    virtual BOOL IsWindowEnabled() const;
    BOOL IsWindowVisible() const;
    // A top-level window's caption, a control's text.
    virtual void SetWindowText(const char* text);
    virtual CString GetWindowText() const;
    virtual void GetClientRect(RECT* rect) const;
    void GetWindowRect(RECT* rect) const;
    void MoveWindow(int x, int y, int width, int height, BOOL bRepaint = TRUE);
    // Marks the window for painting: its next paint runs OnPaint (after filling the surface with
    // the window's background colour when bErase).
    void Invalidate(BOOL bErase = TRUE);
    // Gives the window the keyboard focus; returns the window that had it (null if none known).
    CWidgetWnd* SetFocus();

    // Data exchange between the window's controls and its fields: to the fields (and checked)
    // with TRUE, to the controls with FALSE. FALSE when a field failed (after its message, with
    // the focus on its control); the fields after it keep their values. Notifications of the
    // controls that arise meanwhile are dropped.
    BOOL UpdateData(BOOL bSaveAndValidate = TRUE);
    virtual void DoDataExchange(CDataExchange* pDX);

    // WM_DESTROY (OnDestroy) on the window, then the widget goes and the window takes no more
    // messages (threads blocked sending to it are released). FALSE without a widget.
    BOOL DestroyWindow() override;
    // Takes over the widget of pParent's control nID (whose object is left without one).
    BOOL SubclassDlgItem(UINT nID, CWidgetWnd* pParent);

    // Messages: ON_MESSAGE entries, WM_COMMAND through OnCommand, the rest to DefWindowProc.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // A command (id and notification code in wParam): runs its update rule first and does not
    // run a command that the rule disables; then routes it through OnCmdMsg.
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    // Routing of a command or a state query (nCode CN_UPDATE_COMMAND_UI): this window's table.
    virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra);

    afx_msg virtual void OnDestroy();
    afx_msg virtual void OnClose();
    afx_msg virtual void OnSize(UINT nType, int cx, int cy);
    afx_msg virtual void OnPaint();
    afx_msg virtual void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg virtual void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg virtual void OnRButtonDown(UINT nFlags, CPoint point);
    afx_msg virtual void OnMouseMove(UINT nFlags, CPoint point);
    // Before each mouse move: the default puts back the widget's own cursor, so that a cursor
    // set with SetCursor lasts until the mouse moves again. TRUE when the handler set one.
    afx_msg virtual BOOL OnSetCursor(CWidgetWnd* pWnd, UINT nHitTest, UINT message);
    // A mouse button is pressed on the window, before its button handler runs.
    afx_msg virtual int OnMouseActivate(CWidgetWnd* pDesktopWnd, UINT nHitTest, UINT message);
    // A horizontal slider of the window reports a scroll action (TB_ codes) and its position.
    // pScrollBar is null for the window's own scroll bar.
    afx_msg virtual void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    afx_msg virtual void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);

protected:
    // Makes `widget` this window's widget (owned) and delivers its events here.
    void AttachWidget(QWidget* widget);
    // Gives up the widget without deleting it.
    QWidget* DetachWidget();
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);

    // Sends a control's notification to the window holding it: WM_COMMAND with the control's id
    // and nCode, the control as lParam. Nothing for a widget without its object.
    static void NotifyParent(QWidget* control, int nCode);
    // Gives the new widget of a control its place in `parent`, id, style (WS_VISIBLE, WS_DISABLED,
    // WS_TABSTOP) and object.
    BOOL CreateControl(QWidget* widget, DWORD dwStyle, const RECT& rect, CWidgetWnd* parent, UINT nID);

    // A widget for windows that draw themselves. It shows the window's surface, an image of its
    // client size that device contexts draw into; a paint event after Invalidate (or a resize,
    // or the first showing) runs OnPaint first. Drawing on a client device context therefore
    // stays on the screen until the window is painted again, as on the platform.
    QWidget* NewPaintingWidget(QWidget* parent);

public:
    // The surface of a painting widget (a null image for other widgets).
    QImage* GetSurface();
    // Shows the surface again without running OnPaint.
    void ShowSurface();

private:
    class EventFilter;
    friend class EventFilter;
    friend CWidgetWnd* AfxGetMouseWindow();

    QPointer<QWidget> m_widget;
    UINT m_nID = 0;
    bool m_bLockNotify = false; // a data exchange runs

    DECLARE_MESSAGE_MAP()
};

// The window whose mouse event is being handled (null outside such a handler).
CWidgetWnd* AfxGetMouseWindow();
