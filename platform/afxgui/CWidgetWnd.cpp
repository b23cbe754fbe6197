/*
 * Ties a CWidgetWnd to one QWidget. AttachWidget stores the widget, tags it with a pointer back to
 * the window and installs an EventFilter that turns resize, close and mouse events into the
 * virtual handlers; DetachWidget undoes all three. FromWidget reads the tag, and GetParent,
 * GetDlgItem and NotifyParent use it to go from widgets to windows. Windows that paint use a
 * PaintingWidget, which keeps an off-screen surface, calls OnPaint only when it is invalid and
 * then copies the surface to the screen. Commands arrive through WindowProc and OnCommand, which
 * consult a command's update rule first and drop control notifications raised during UpdateData.
 */
#include "platform/afxgui/CWidgetWnd.h"

#include <QApplication>
#include <QCloseEvent>
#include <QImage>
#include <QPainter>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QWidget>

#include "platform/afxgui/CCmdUI.h"
#include "platform/afxgui/CDataExchange.h"

namespace {

const char kWndProperty[] = "afxWnd";

// The window of the mouse event being handled; handlers run on the user-interface thread.
CWidgetWnd* g_mouseWindow = nullptr;

// Marks the window of a mouse event for the time its handlers run.
class MouseScope {
public:
    // The previous window is kept and restored on destruction, so a mouse event handled inside
    // another's handler gives the outer window back afterwards.
    explicit MouseScope(CWidgetWnd* wnd) : m_previous(g_mouseWindow) { g_mouseWindow = wnd; }
    ~MouseScope() { g_mouseWindow = m_previous; }
    MouseScope(const MouseScope&) = delete;
    MouseScope& operator=(const MouseScope&) = delete;

private:
    CWidgetWnd* m_previous;
};

UINT mouseFlags(const QMouseEvent* e)
{
    UINT flags = 0;
    const Qt::MouseButtons b = e->buttons();
    // Buttons held during the event and the Shift and Control modifiers map to MK flags; other
    // modifiers are dropped.
    if (b & Qt::LeftButton)
        flags |= MK_LBUTTON;
    if (b & Qt::RightButton)
        flags |= MK_RBUTTON;
    if (b & Qt::MiddleButton)
        flags |= MK_MBUTTON;
    if (e->modifiers() & Qt::ShiftModifier)
        flags |= MK_SHIFT;
    if (e->modifiers() & Qt::ControlModifier)
        flags |= MK_CONTROL;
    return flags;
}

CPoint clientPoint(const QMouseEvent* e)
{
    // Widget coordinates, rounded to whole pixels.
    const QPoint p = e->position().toPoint();
    return CPoint(p.x(), p.y());
}

// A widget that shows its window's surface and paints it through the window's OnPaint.
class PaintingWidget : public QWidget {
public:
    PaintingWidget(CWidgetWnd* wnd, QWidget* parent) : QWidget(parent), m_wnd(wnd)
    {
        // paintEvent covers the whole widget with the surface, so Qt does not need to clear the
        // background first.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }
    // After detaching, paints only copy the surface and no longer call into the window.
    void Detach() { m_wnd = nullptr; }
    void Invalidate(bool erase)
    {
        m_invalid = true;
        // Erase requests pile up until the next paint: one request to erase is enough, even if
        // later calls do not ask for it.
        m_erase = m_erase || erase;
        update();
    }
    QImage* Surface()
    {
        // Each size change makes a new surface, at least 1x1 so a zero-size widget still has an
        // image. The surface is filled with the background colour and marked invalid so that
        // OnPaint redraws it.
        if (m_surface.size() != size()) {
            m_surface = QImage(size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
            m_surface.fill(palette().color(QPalette::Window));
            m_invalid = true;
        }
        return &m_surface;
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        Surface();
        // Other paints, such as the widget being uncovered, only copy the stored image. The flag
        // is cleared before OnPaint, so an Invalidate made during OnPaint asks for another pass.
        if (m_invalid && m_wnd) {
            m_invalid = false;
            if (m_erase)
                m_surface.fill(palette().color(QPalette::Window));
            m_erase = false;
            m_wnd->OnPaint();
        }
        QPainter painter(this);
        painter.drawImage(0, 0, m_surface);
    }

private:
    CWidgetWnd* m_wnd;
    QImage m_surface;
    // Starts invalid so the first paint calls OnPaint.
    bool m_invalid = true;
    bool m_erase = false;
};

} // namespace

// Delivers the widget's events to the window's virtual handlers.
class CWidgetWnd::EventFilter : public QObject {
public:
    explicit EventFilter(CWidgetWnd* wnd) : m_wnd(wnd) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Ignores every object except the widget currently attached.
        if (watched != m_wnd->m_widget.data())
            return false;
        switch (event->type()) {
        case QEvent::Resize: {
            const QSize s = static_cast<QResizeEvent*>(event)->size();
            const Qt::WindowStates st = m_wnd->m_widget->windowState();
            // The size type comes from the window state, e.g. a maximized window gives
            // SIZE_MAXIMIZED.
            const UINT type = (st & Qt::WindowMinimized)   ? SIZE_MINIMIZED
                              : (st & Qt::WindowMaximized) ? SIZE_MAXIMIZED
                                                           : SIZE_RESTORED;
            m_wnd->OnSize(type, s.width(), s.height());
            // The widget still handles the resize itself.
            return false;
        }
        case QEvent::Close:
            // The close is ignored so Qt does not close the widget itself. OnClose decides, and
            // the base OnClose destroys the window; returning true consumes the event.
            event->ignore();
            m_wnd->OnClose();
            return true;
        case QEvent::MouseButtonPress: {
            const MouseScope scope(m_wnd);
            auto* e = static_cast<QMouseEvent*>(event);
            // Every press activates the window first with hit test 1. A middle press gets only
            // this activation, with WM_LBUTTONDOWN.
            m_wnd->OnMouseActivate(nullptr, 1, e->button() == Qt::RightButton ? WM_RBUTTONDOWN : WM_LBUTTONDOWN);
            if (e->button() == Qt::LeftButton)
                m_wnd->OnLButtonDown(mouseFlags(e), clientPoint(e));
            else if (e->button() == Qt::RightButton)
                m_wnd->OnRButtonDown(mouseFlags(e), clientPoint(e));
            return false;
        }
        case QEvent::MouseButtonRelease: {
            const MouseScope scope(m_wnd);
            auto* e = static_cast<QMouseEvent*>(event);
            // Only a left-button release reaches a handler.
            if (e->button() == Qt::LeftButton)
                m_wnd->OnLButtonUp(mouseFlags(e), clientPoint(e));
            return false;
        }
        case QEvent::MouseMove: {
            const MouseScope scope(m_wnd);
            auto* e = static_cast<QMouseEvent*>(event);
            // OnSetCursor runs before every move; the base resets the cursor.
            m_wnd->OnSetCursor(m_wnd, 1, WM_MOUSEMOVE);
            m_wnd->OnMouseMove(mouseFlags(e), clientPoint(e));
            return false;
        }
        default:
            return false;
        }
    }

private:
    CWidgetWnd* m_wnd;
};

IMPLEMENT_DYNAMIC(CWidgetWnd, CCmdTarget)

BEGIN_MESSAGE_MAP(CWidgetWnd, CCmdTarget)
END_MESSAGE_MAP()

CWidgetWnd::CWidgetWnd() = default;

CWidgetWnd::~CWidgetWnd()
{
    // Deletes the widget the window still holds; after DestroyWindow it holds none.
    delete DetachWidget();
}

CWidgetWnd* CWidgetWnd::FromWidget(const QWidget* widget)
{
    if (!widget)
        return nullptr;
    // An untagged widget gives null.
    return static_cast<CWidgetWnd*>(widget->property(kWndProperty).value<void*>());
}

void CWidgetWnd::AttachWidget(QWidget* widget)
{
    RecreateWindow();
    m_widget = widget;
    widget->setProperty(kWndProperty, QVariant::fromValue(static_cast<void*>(this)));
    auto* filter = new EventFilter(this);
    // Parenting the filter to the widget deletes the filter together with the widget.
    filter->setParent(widget);
    widget->installEventFilter(filter);
}

QWidget* CWidgetWnd::DetachWidget()
{
    QWidget* w = m_widget.data();
    if (!w)
        return nullptr;
    w->setProperty(kWndProperty, QVariant());
    // The painting widget no longer calls OnPaint on this window.
    if (auto* painting = dynamic_cast<PaintingWidget*>(w))
        painting->Detach();
    const QList<QObject*> children = w->children();
    for (QObject* child : children) {
        if (auto* filter = dynamic_cast<EventFilter*>(child)) {
            w->removeEventFilter(filter);
            filter->deleteLater(); // it may be running the handler that detaches the widget
        }
    }
    m_widget.clear();
    return w;
}

// wParam packs the control's id in the low word and the code in the high word; a nonzero lParam
// marks the message as a notification for OnCommand. Nothing is sent for an untagged control or
// for one without a parent window.
void CWidgetWnd::NotifyParent(QWidget* control, int nCode)
{
    CWidgetWnd* wnd = FromWidget(control);
    CWidgetWnd* parent = wnd ? wnd->GetParent() : nullptr;
    if (parent)
        parent->SendMessage(WM_COMMAND, MAKEWPARAM(wnd->GetDlgCtrlID(), static_cast<UINT>(nCode)),
                            reinterpret_cast<LPARAM>(wnd));
}

BOOL CWidgetWnd::CreateControl(QWidget* widget, DWORD dwStyle, const RECT& rect, CWidgetWnd* parent, UINT nID)
{
    // On failure the widget is deleted, so the caller hands it over in every case.
    if (GetWidget() || !parent || !parent->GetWidget()) {
        delete widget;
        return FALSE;
    }
    widget->setParent(parent->GetWidget());
    // Corners become position and size: e.g. {5, 5, 105, 25} gives 100 by 20 at (5, 5).
    widget->setGeometry(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    widget->setEnabled((dwStyle & WS_DISABLED) == 0);
    widget->setFocusPolicy((dwStyle & WS_TABSTOP) ? Qt::StrongFocus : Qt::ClickFocus);
    AttachWidget(widget);
    SetDlgCtrlID(nID);
    widget->setVisible((dwStyle & WS_VISIBLE) != 0);
    return TRUE;
}

BOOL CWidgetWnd::SubclassDlgItem(UINT nID, CWidgetWnd* pParent)
{
    CWidgetWnd* control = pParent ? pParent->GetDlgItem(static_cast<int>(nID)) : nullptr;
    // Gives TRUE when the item already is this window, and FALSE when it is missing or this window
    // already has a widget.
    if (!control || control == this || GetWidget())
        return control == this ? TRUE : FALSE;
    // The widget moves from the old item window to this one, and the old window is left without a
    // widget.
    AttachWidget(control->DetachWidget());
    SetDlgCtrlID(nID);
    return TRUE;
}

QWidget* CWidgetWnd::NewPaintingWidget(QWidget* parent)
{
    return new PaintingWidget(this, parent);
}

CWidgetWnd* CWidgetWnd::GetParent() const
{
    // Untagged widgets in between are skipped, so the nearest tagged ancestor is the parent.
    for (QWidget* p = m_widget ? m_widget->parentWidget() : nullptr; p; p = p->parentWidget())
        if (CWidgetWnd* wnd = FromWidget(p))
            return wnd;
    return nullptr;
}

namespace {

// The first window with the id below root: root's own children first, then depth first.
CWidgetWnd* findById(const QWidget* root, UINT id, bool deeperFirst)
{
    const QList<QWidget*> children = root->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* child : children) {
        CWidgetWnd* wnd = CWidgetWnd::FromWidget(child);
        if (wnd && wnd->GetDlgCtrlID() == id) {
            // With deeperFirst, a match whose subtree holds another window with the same id gives
            // way to that deeper window.
            if (deeperFirst)
                if (CWidgetWnd* deeper = findById(child, id, true))
                    return deeper;
            return wnd;
        }
    }
    // Only when no direct child matches does the search go into each child in turn.
    for (QWidget* child : children)
        if (CWidgetWnd* found = findById(child, id, deeperFirst))
            return found;
    return nullptr;
}

} // namespace

CWidgetWnd* CWidgetWnd::GetDlgItem(int nID) const
{
    // Returns the first match in findById's order, shallow children first.
    return m_widget ? findById(m_widget.data(), static_cast<UINT>(nID), false) : nullptr;
}

CWidgetWnd* CWidgetWnd::GetDescendantWindow(int nID) const
{
    return m_widget ? findById(m_widget.data(), static_cast<UINT>(nID), true) : nullptr;
}

BOOL CWidgetWnd::ShowWindow(int nCmdShow)
{
    QWidget* w = m_widget.data();
    if (!w)
        return FALSE;
    // The result is the earlier visibility, not whether the call succeeded.
    const BOOL wasVisible = w->isVisible() ? TRUE : FALSE;
    switch (nCmdShow) {
    case SW_HIDE:
        w->hide();
        break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
        w->showMinimized();
        break;
    case SW_SHOWMAXIMIZED:
        w->showMaximized();
        break;
    case SW_SHOWNORMAL:
    case SW_RESTORE:
        w->showNormal();
        break;
    default:
        w->show();
        break;
    }
    return wasVisible;
}

void CWidgetWnd::UpdateWindow()
{
    // repaint paints at once; a painting widget calls OnPaint only if it was invalidated.
    if (m_widget)
        m_widget->repaint();
}

BOOL CWidgetWnd::EnableWindow(BOOL bEnable)
{
    if (!m_widget)
        return FALSE;
    // Returns whether the window was disabled before the call.
    const BOOL wasDisabled = m_widget->isEnabled() ? FALSE : TRUE;
    m_widget->setEnabled(bEnable != FALSE);
    return wasDisabled;
}

BOOL CWidgetWnd::IsWindowEnabled() const
{
    return m_widget && m_widget->isEnabled() ? TRUE : FALSE;
}

BOOL CWidgetWnd::IsWindowVisible() const
{
    return m_widget && m_widget->isVisible() ? TRUE : FALSE;
}

void CWidgetWnd::SetWindowText(const char* text)
{
    if (m_widget)
        m_widget->setWindowTitle(QString::fromUtf8(text ? text : ""));
}

CString CWidgetWnd::GetWindowText() const
{
    return m_widget ? CString(m_widget->windowTitle().toStdString()) : CString();
}

void CWidgetWnd::GetClientRect(RECT* rect) const
{
    *rect = RECT{};
    if (m_widget) {
        rect->right = m_widget->width();
        rect->bottom = m_widget->height();
    }
}

void CWidgetWnd::GetWindowRect(RECT* rect) const
{
    *rect = RECT{};
    if (m_widget) {
        // In screen coordinates, from the widget's top-left corner mapped to global.
        const QPoint topLeft = m_widget->mapToGlobal(QPoint(0, 0));
        rect->left = topLeft.x();
        rect->top = topLeft.y();
        rect->right = topLeft.x() + m_widget->width();
        rect->bottom = topLeft.y() + m_widget->height();
    }
}

void CWidgetWnd::MoveWindow(int x, int y, int width, int height, BOOL bRepaint)
{
    if (!m_widget)
        return;
    m_widget->setGeometry(x, y, width, height);
    if (bRepaint)
        m_widget->update();
}

void CWidgetWnd::Invalidate(BOOL bErase)
{
    // A painting widget is marked invalid so OnPaint runs on the next paint; any other widget only
    // schedules a repaint.
    if (auto* painting = dynamic_cast<PaintingWidget*>(m_widget.data()))
        painting->Invalidate(bErase != FALSE);
    else if (m_widget)
        m_widget->update();
}

QImage* CWidgetWnd::GetSurface()
{
    auto* painting = dynamic_cast<PaintingWidget*>(m_widget.data());
    // Null for widgets that are not painting widgets.
    return painting ? painting->Surface() : nullptr;
}

void CWidgetWnd::ShowSurface()
{
    // Repaints without invalidating, so the drawn surface shows without another OnPaint.
    if (m_widget)
        m_widget->update();
}

CWidgetWnd* CWidgetWnd::SetFocus()
{
    // Null when the focused widget has no window.
    CWidgetWnd* previous = FromWidget(QApplication::focusWidget());
    if (m_widget)
        m_widget->setFocus(Qt::OtherFocusReason);
    return previous;
}

BOOL CWidgetWnd::DestroyWindow()
{
    QWidget* w = m_widget.data();
    if (w) {
        // OnDestroy runs while the widget is still attached and visible.
        OnDestroy();
        // The widget may be running the handler that destroys it: it goes once its events are done.
        w->hide();
        DetachWidget();
        w->deleteLater();
    }
    CWnd::DestroyWindow();
    // TRUE only when there was a widget to destroy.
    return w != nullptr ? TRUE : FALSE;
}

LRESULT CWidgetWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // WM_COMMAND bypasses the message map and goes to OnCommand.
    if (message == WM_COMMAND)
        return OnCommand(wParam, lParam) ? 1 : 0;
    LRESULT result = 0;
    if (AfxDispatchMessage(this, message, wParam, lParam, &result))
        return result;
    return DefWindowProc(message, wParam, lParam);
}

LRESULT CWidgetWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Fallback handling for messages the map did not take; a scroll message's wParam holds the
    // code in the low word and the position in the high word.
    if (message == WM_CLOSE)
        OnClose();
    else if (message == WM_HSCROLL)
        OnHScroll(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<CScrollBar*>(lParam));
    else if (message == WM_VSCROLL)
        OnVScroll(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<CScrollBar*>(lParam));
    return 0;
}

void CWidgetWnd::DoDataExchange(CDataExchange*)
{}

BOOL CWidgetWnd::UpdateData(BOOL bSaveAndValidate)
{
    CDataExchange dx(this, bSaveAndValidate);
    // The earlier lock is saved and put back, so a nested UpdateData leaves the outer exchange
    // still locked.
    const bool wasLocked = m_bLockNotify;
    m_bLockNotify = true;
    BOOL ok = TRUE;
    try {
        DoDataExchange(&dx);
    } catch (const CUserException&) {
        ok = FALSE;
    }
    m_bLockNotify = wasLocked;
    return ok;
}

BOOL CWidgetWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (lParam != 0 && m_bLockNotify)
        return TRUE; // a control's notification during a data exchange
    const UINT nID = LOWORD(wParam);
    const int nCode = static_cast<int>(HIWORD(wParam));
    if (lParam == 0 && nCode == CN_COMMAND) {
        // A menu item, toolbar button or accelerator: a command its rule disables does not run.
        CCmdUI state;
        state.m_nID = nID;
        // The rule is asked through the same virtual OnCmdMsg as the command, so a view's routing
        // to its document applies to it too.
        OnCmdMsg(nID, CN_UPDATE_COMMAND_UI, &state);
        // A disabled command still counts as handled.
        if (!state.m_bEnabled)
            return TRUE;
    }
    return OnCmdMsg(nID, nCode, nullptr);
}

BOOL CWidgetWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra)
{
    return AfxDispatchCmdMsg(this, nID, nCode, pExtra);
}

void CWidgetWnd::OnDestroy()
{}

void CWidgetWnd::OnClose()
{
    // An override that does not call this keeps the window open.
    DestroyWindow();
}

void CWidgetWnd::OnSize(UINT, int, int)
{}
void CWidgetWnd::OnPaint()
{}
void CWidgetWnd::OnLButtonDown(UINT, CPoint)
{}
void CWidgetWnd::OnLButtonUp(UINT, CPoint)
{}
void CWidgetWnd::OnRButtonDown(UINT, CPoint)
{}
void CWidgetWnd::OnMouseMove(UINT, CPoint)
{}

void CWidgetWnd::OnHScroll(UINT, UINT, CScrollBar*)
{}
void CWidgetWnd::OnVScroll(UINT, UINT, CScrollBar*)
{}

int CWidgetWnd::OnMouseActivate(CWidgetWnd*, UINT, UINT)
{
    return 1; // activate
}

BOOL CWidgetWnd::OnSetCursor(CWidgetWnd*, UINT, UINT)
{
    // Dropping the widget's own cursor lets it show its parent's cursor.
    if (m_widget)
        m_widget->unsetCursor();
    return FALSE;
}

CWidgetWnd* AfxGetMouseWindow()
{
    // Null outside the handlers of a mouse event.
    return g_mouseWindow;
}
