/*
 * Implements the frame on a QMainWindow. LoadFrame builds the window, the menu bar from the menu
 * resource, the accelerator table, an application-wide key filter and a placement watcher, then
 * creates the client view and starts a 100 ms idle timer. Menu actions carry their command id as a
 * property, and triggering one sends WM_COMMAND. OnCmdMsg routes that command to the active view,
 * then the frame's table, then the application. Placement keeps a normal rectangle in frame
 * coordinates. After it is set or the window is restored, a short timer re-applies it until the
 * window manager shows it.
 */
#include "platform/afxgui/CFrameWnd.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QTimer>
#include <QToolBar>
#include <QWindow>

#include <algorithm>

#include "platform/afx/CDocument.h"
#include "platform/afxgui/AfxMenuBar.h"
#include "platform/afxgui/CCmdUI.h"
#include "platform/afxgui/CControlBar.h"
#include "platform/afxgui/CCreateContext.h"
#include "platform/afxgui/CStatusBar.h"
#include "platform/afxgui/CWinApp.h"
#include "platform/afxgui/Resources.h"

namespace {

// This is the name of the dynamic property holding a command action's id. commandOf reads it back,
// and gives 0 where it is absent.
const char kCommandId[] = "afxCommandId";

// The virtual key of a Qt key, 0 for keys no accelerator names.
WORD virtualKey(int key)
{
    // Qt's codes for A–Z and 0–9 equal the ASCII characters, which are also their virtual keys, so
    // they pass unchanged: Qt::Key_S is 0x53, the same as 'S'.
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9))
        return static_cast<WORD>(key);
    switch (key) {
    case Qt::Key_Left:
        return VK_LEFT;
    case Qt::Key_Up:
        return VK_UP;
    case Qt::Key_Right:
        return VK_RIGHT;
    case Qt::Key_Down:
        return VK_DOWN;
    default:
        return 0;
    }
}

BYTE modifierFlags(Qt::KeyboardModifiers m)
{
    // FVIRTKEY is always set, as TranslateAccelerator ORs it into each table entry before
    // comparing. Ctrl+Shift gives FVIRTKEY|FSHIFT|FCONTROL.
    BYTE flags = FVIRTKEY;
    if (m & Qt::ShiftModifier)
        flags |= FSHIFT;
    if (m & Qt::ControlModifier)
        flags |= FCONTROL;
    if (m & Qt::AltModifier)
        flags |= FALT;
    return flags;
}

// A bar counts as shown unless it was hidden itself, whether or not the frame is on the screen.
bool shown(const CControlBar* bar)
{
    return bar->GetWidget() && !bar->GetWidget()->isHidden();
}

UINT commandOf(const QAction* action)
{
    const QVariant v = action->property(kCommandId);
    // Separators and submenu actions have no such property and give 0, which UpdateMenu skips.
    return v.isValid() ? v.toUInt() : 0;
}

} // namespace

// Sees every key press of the application before its receiver and translates the frame's
// accelerators for keys aimed at the frame's window or any of its children. An open menu takes
// the keyboard until it closes, and so does a modal dialog: meanwhile no accelerator applies.
class CFrameWnd::KeyFilter : public QObject {
public:
    explicit KeyFilter(CFrameWnd* frame) : m_frame(frame) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        QWidget* frameWidget = m_frame->GetWidget();
        // window() is the top-level ancestor, so keys aimed at another top-level window, such as a
        // separate dialog, are left alone.
        if (!widget || !frameWidget || widget->window() != frameWidget)
            return false;
        // A popup menu hands the arrows it does not use itself to the menu bar, which moves to
        // the neighbouring menu; the menu bar also has the keys while the user walks it.
        if (QApplication::activePopupWidget() || QApplication::activeModalWidget() ||
            qobject_cast<QMenuBar*>(widget))
            return false;
        auto* e = static_cast<QKeyEvent*>(event);
        const WORD key = virtualKey(e->key());
        // Returning true consumes the key, so the focused child never sees it. A key with no
        // virtual key, or one matching no entry, passes on.
        return key != 0 && m_frame->TranslateAccelerator(key, modifierFlags(e->modifiers()));
    }

private:
    CFrameWnd* m_frame;
};

// Tells the frame when its window moves, is resized or changes state.
class CFrameWnd::PlacementWatcher : public QObject {
public:
    explicit PlacementWatcher(CFrameWnd* frame) : m_frame(frame) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::WindowStateChange:
            m_frame->OnPlacementChanged();
            break;
        default:
            break;
        }
        // The watcher only observes, so the window still handles every event it reports.
        return false;
    }

private:
    CFrameWnd* m_frame;
};

IMPLEMENT_DYNCREATE(CFrameWnd, CWidgetWnd)

BEGIN_MESSAGE_MAP(CFrameWnd, CWidgetWnd)
    ON_WM_CLOSE()
    ON_UPDATE_COMMAND_UI(ID_VIEW_TOOLBAR, &CFrameWnd::OnUpdateControlBarMenu)
    ON_UPDATE_COMMAND_UI(ID_VIEW_STATUS_BAR, &CFrameWnd::OnUpdateControlBarMenu)
    ON_COMMAND(ID_VIEW_TOOLBAR, &CFrameWnd::OnViewToolBar)
    ON_COMMAND(ID_VIEW_STATUS_BAR, &CFrameWnd::OnViewStatusBar)
END_MESSAGE_MAP()

CFrameWnd::CFrameWnd() = default;

CFrameWnd::~CFrameWnd()
{
    // The filter was installed on the application, so it is taken off before the unique_ptr
    // deletes it. qApp may already be gone at exit.
    if (m_keyFilter && qApp)
        qApp->removeEventFilter(m_keyFilter.get());
    // Views go before the frame's widget; bars unregister themselves.
    m_pActiveView = nullptr;
    // Clearing the owned views destroys them. The active-view pointer, which may point at one of
    // them, is already null by then.
    m_ownedViews.clear();
}

BOOL CFrameWnd::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWidgetWnd* pParentWnd, CCreateContext* pContext)
{
    // A frame loads once. A second call, with a widget already attached, fails and changes
    // nothing.
    if (GetWidget())
        return FALSE;
    m_nIDResource = nIDResource;
    CREATESTRUCT cs;
    cs.style = dwDefaultStyle;
    cs.lpCreateParams = pContext;
    // PreCreateWindow may adjust the style or refuse creation. The style it settles is kept for
    // OnUpdateFrameTitle.
    if (!PreCreateWindow(cs))
        return FALSE;
    m_dwStyle = cs.style;

    // With Qt::Window the main window stays a separate top-level window even when given the parent
    // frame's widget as parent.
    auto* window = new QMainWindow(pParentWnd ? pParentWnd->GetWidget() : nullptr, Qt::Window);
    AttachWidget(window);
    const QImage icon = AfxFindIcon(nIDResource);
    if (!icon.isNull())
        window->setWindowIcon(QIcon(QPixmap::fromImage(icon)));
    if (const auto* menu = AfxFindMenu(nIDResource))
        BuildMenu(*menu);
    if (const auto* table = AfxFindAccelerators(nIDResource))
        m_accelerators = *table;
    m_keyFilter = std::make_unique<KeyFilter>(this);
    // Installed on qApp, the filter sees the key presses of every widget, and it then keeps only
    // those aimed at this frame.
    qApp->installEventFilter(m_keyFilter.get());
    m_placementWatcher = std::make_unique<PlacementWatcher>(this);
    // The watcher is installed on this window alone, so only its own move, resize, show and state
    // events reach OnPlacementChanged.
    window->installEventFilter(m_placementWatcher.get());

    // When OnCreate reports -1, the window built so far is destroyed before LoadFrame returns
    // FALSE.
    if (OnCreate(&cs) == -1) {
        DestroyWindow();
        return FALSE;
    }
    // Layout runs after OnCreate so the pane it created becomes the central widget. The idle text
    // then goes to a status bar, if OnCreate made one.
    RecalcLayout();
    SetMessageText(AFX_IDS_IDLEMESSAGE);
    m_idleTimer = new QTimer(window);
    // Through the widget, which outlives a destroyed frame until its events are done.
    QObject::connect(m_idleTimer, &QTimer::timeout, window, [window] {
        // The cast gives null unless the widget still maps to a CFrameWnd, so a late tick does
        // nothing.
        if (auto* frame = dynamic_cast<CFrameWnd*>(FromWidget(window)))
            frame->OnIdleUpdateCmdUI();
    });
    m_idleTimer->start(100);
    // The caption is set even before any document is attached, falling back to the resource or
    // application name.
    OnUpdateFrameTitle(TRUE);
    return TRUE;
}

BOOL CFrameWnd::PreCreateWindow(CREATESTRUCT& cs)
{
    // For example, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE gains FWS_PREFIXTITLE. A style without
    // FWS_ADDTOTITLE passes unchanged.
    if (cs.style & FWS_ADDTOTITLE)
        cs.style |= FWS_PREFIXTITLE;
    return TRUE;
}

int CFrameWnd::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    auto* context = static_cast<CCreateContext*>(lpCreateStruct->lpCreateParams);
    // lpCreateParams carries the CCreateContext that LoadFrame stored. A null context makes
    // OnCreateClient succeed without a view.
    return OnCreateClient(lpCreateStruct, context) ? 0 : -1;
}

BOOL CFrameWnd::OnCreateClient(LPCREATESTRUCT, CCreateContext* pContext)
{
    // A context without a view class has nothing to create, and that is not a failure.
    if (pContext && pContext->m_pNewViewClass)
        return CreateView(pContext, AFX_IDW_PANE_FIRST) != nullptr;
    return TRUE;
}

CWidgetWnd* CFrameWnd::CreateView(CCreateContext* pContext, UINT nID)
{
    if (!pContext || !pContext->m_pNewViewClass)
        return nullptr;
    // The object is held by unique_ptr, so it is freed when it turns out not to be a CView.
    std::unique_ptr<CObject> object(pContext->m_pNewViewClass->CreateObject());
    auto* view = dynamic_cast<CView*>(object.get());
    if (!view)
        return nullptr;
    // Ownership moves from the CObject holder to a CView holder. Releasing first keeps the object
    // from being deleted twice.
    object.release();
    std::unique_ptr<CView> owned(view);
    // If Create fails, owned deletes the view on return and the caller gets null.
    if (!view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, RECT{}, this, nID, pContext))
        return nullptr;
    // The view is kept for the frame's lifetime and freed in the destructor.
    m_ownedViews.push_back(std::move(owned));
    return view;
}

void CFrameWnd::SetActiveView(CView* pView)
{
    m_pActiveView = pView;
}

CDocument* CFrameWnd::GetActiveDocument() const
{
    return m_pActiveView ? m_pActiveView->GetDocument() : nullptr;
}

void CFrameWnd::ActivateFrame(int nCmdShow)
{
    QWidget* w = GetWidget();
    if (!w)
        return;
    if (nCmdShow == -1)
        nCmdShow = (w->windowState() & Qt::WindowMinimized) ? SW_RESTORE : SW_SHOW;
    // A first show of a hidden window in no special state becomes SW_SHOWNORMAL.
    if (nCmdShow == SW_SHOW && !w->isVisible() && w->windowState() == Qt::WindowNoState)
        nCmdShow = SW_SHOWNORMAL;
    ShowWindow(nCmdShow);
    // Raising and activation are skipped when hiding or when minimising without activation.
    if (nCmdShow != SW_SHOWMINNOACTIVE && nCmdShow != SW_HIDE) {
        if (QGuiApplication::platformName() != QLatin1String("offscreen"))
            w->raise(); // the test platform cannot and says so
        w->activateWindow();
    }
}

void CFrameWnd::InitialUpdateFrame(CDocument* pDoc, BOOL bMakeVisible)
{
    if (!m_pActiveView) // the first pane's view, inside splitters too
        SetActiveView(dynamic_cast<CView*>(GetDescendantWindow(AFX_IDW_PANE_FIRST)));
    if (bMakeVisible) {
        // Every view of the frame, in the document's order, then the frame is shown.
        if (pDoc) {
            POSITION pos = pDoc->GetFirstViewPosition();
            while (pos) {
                // This walks all of the document's views, not only this frame's, and skips entries
                // that are not CViews.
                if (auto* view = dynamic_cast<CView*>(pDoc->GetNextView(pos)))
                    view->OnInitialUpdate();
            }
        }
        ActivateFrame();
    }
    // The title is updated even when the frame stays hidden.
    OnUpdateFrameTitle(TRUE);
}

void CFrameWnd::OnUpdateFrameTitle(BOOL bAddToTitle)
{
    const CString docString = AfxLoadString(m_nIDResource);
    // The part of the resource string before the first newline is the frame title, so
    // "Notes\nNote" gives "Notes". Without a newline, find gives npos and substr takes the whole
    // string.
    CString title = docString.substr(0, docString.find('\n'));
    // An empty or missing resource string falls back to the application name.
    if (title.empty())
        title = AfxGetAppName();
    CDocument* doc = GetActiveDocument();
    if (bAddToTitle && (m_dwStyle & FWS_ADDTOTITLE) && doc)
        title = doc->GetTitle() + " - " + title;
    // The text is set only when it changes, so the 100 ms idle refresh leaves an unchanged caption
    // alone.
    if (GetWindowText() != title)
        SetWindowText(title.c_str());
}

void CFrameWnd::RecalcLayout(BOOL)
{
    auto* window = qobject_cast<QMainWindow*>(GetWidget());
    if (!window)
        return;
    // Scans the window's direct children for a window with id AFX_IDW_PANE_FIRST. It stops at the
    // first such child that is not already central and makes it the central widget.
    for (QObject* child : window->children()) {
        auto* w = qobject_cast<QWidget*>(child);
        CWidgetWnd* wnd = FromWidget(w);
        if (wnd && wnd->GetDlgCtrlID() == AFX_IDW_PANE_FIRST && window->centralWidget() != w) {
            window->setCentralWidget(w);
            break;
        }
    }
}

CStatusBar* CFrameWnd::GetMessageBar() const
{
    // The message bar is the registered bar with id AFX_IDW_STATUS_BAR, if it is a CStatusBar.
    // Without one, SetMessageText does nothing.
    return dynamic_cast<CStatusBar*>(FindBar(AFX_IDW_STATUS_BAR));
}

void CFrameWnd::SetMessageText(const char* text)
{
    if (CStatusBar* bar = GetMessageBar())
        bar->SetPaneText(0, text);
}

void CFrameWnd::SetMessageText(UINT nID)
{
    // The idle id is loaded as a plain string, and every other id goes through AfxCommandPrompt.
    SetMessageText(nID == AFX_IDS_IDLEMESSAGE ? AfxLoadString(nID).c_str() : AfxCommandPrompt(nID).c_str());
}

void CFrameWnd::EnableDocking(DWORD dwDockStyle)
{
    m_dwDockStyle = dwDockStyle;
    // Only nested docking is switched on here; the sides are merely recorded.
    if (auto* window = qobject_cast<QMainWindow*>(GetWidget()))
        window->setDockOptions(window->dockOptions() | QMainWindow::AllowNestedDocks);
}

void CFrameWnd::DockControlBar(CControlBar* pBar, UINT, const RECT*)
{
    auto* window = qobject_cast<QMainWindow*>(GetWidget());
    auto* bar = pBar ? qobject_cast<QToolBar*>(pBar->GetWidget()) : nullptr;
    if (!window || !bar)
        return;
    // Docking re-parents the bar, so its hidden state is read before and put back after: a hidden
    // bar stays hidden and a shown one stays shown.
    const bool hidden = bar->isHidden();
    // The area comes from the bar's own style; nDockBarID and lpRect play no part.
    window->addToolBar(CControlBar::DockAreaOf(pBar->GetBarStyle()), bar);
    bar->setHidden(hidden);
}

void CFrameWnd::AddControlBar(CControlBar* bar)
{
    // A bar registered twice is listed once.
    if (std::find(m_listControlBars.begin(), m_listControlBars.end(), bar) == m_listControlBars.end())
        m_listControlBars.push_back(bar);
}

void CFrameWnd::RemoveControlBar(CControlBar* bar)
{
    // A bar not in the list leaves it unchanged.
    std::erase(m_listControlBars, bar);
}

CControlBar* CFrameWnd::FindBar(UINT nID) const
{
    // The first bar with a matching id wins, and the result is null when none matches.
    for (CControlBar* bar : m_listControlBars)
        if (bar->GetDlgCtrlID() == nID)
            return bar;
    return nullptr;
}

void CFrameWnd::OnIdleUpdateCmdUI()
{
    // A copy is iterated, so the loop is unaffected if an update handler adds or removes bars.
    const std::vector<CControlBar*> bars = m_listControlBars;
    for (CControlBar* bar : bars)
        if (shown(bar))
            bar->OnUpdateCmdUI(this, TRUE);
    OnUpdateFrameTitle(TRUE);
}

void CFrameWnd::BuildMenu(const std::vector<AfxMenuItem>& popups)
{
    // The static_cast holds because LoadFrame calls this right after attaching a QMainWindow.
    auto* window = static_cast<QMainWindow*>(GetWidget());
    auto* bar = new AfxMenuBar(window);
    window->setMenuBar(bar);
    for (const AfxMenuItem& popup : popups) {
        // Only popups become top-level menus; other top-level entries are skipped.
        if (popup.kind != AfxMenuItem::Popup)
            continue;
        QMenu* menu = bar->addMenu(QString::fromUtf8(popup.text.c_str()));
        AddMenuItems(menu, popup.items);
    }
}

void CFrameWnd::AddMenuItems(QMenu* menu, const std::vector<AfxMenuItem>& items)
{
    // Opening a popup runs its items' update rules, and closing it puts the idle text back in pane
    // 0. Submenus get the same through the recursion below.
    QObject::connect(menu, &QMenu::aboutToShow, menu, [this, menu] { UpdateMenu(menu); });
    QObject::connect(menu, &QMenu::aboutToHide, menu, [this] { SetMessageText(AFX_IDS_IDLEMESSAGE); });
    for (const AfxMenuItem& item : items) {
        switch (item.kind) {
        case AfxMenuItem::Separator:
            menu->addSeparator();
            break;
        case AfxMenuItem::Popup:
            AddMenuItems(menu->addMenu(QString::fromUtf8(item.text.c_str())), item.items);
            break;
        case AfxMenuItem::Command: {
            QAction* action = menu->addAction(QString::fromUtf8(item.text.c_str()));
            const UINT id = item.id;
            // The id is stored on the action for UpdateMenu and captured by value for the
            // handlers. Using the menu as the connection context ends the handlers with the menu.
            action->setProperty(kCommandId, id);
            QObject::connect(action, &QAction::triggered, menu,
                             [this, id] { SendMessage(WM_COMMAND, MAKEWPARAM(id, CN_COMMAND), 0); });
            QObject::connect(action, &QAction::hovered, menu, [this, id] { SetMessageText(id); });
            break;
        }
        }
    }
}

void CFrameWnd::UpdateMenu(QMenu* menu)
{
    const QList<QAction*> actions = menu->actions();
    for (QAction* action : actions) {
        const UINT id = commandOf(action);
        // Items without an id, separators, submenu entries and actions flagged afxNoUpdate keep
        // their current state.
        if (id == 0 || action->isSeparator() || action->menu() || action->property("afxNoUpdate").toBool())
            continue;
        // A fresh CCmdUI is bound to each action, so the rule's Enable and SetCheck reach that
        // item.
        CCmdUI state;
        state.m_nID = id;
        state.m_pAction = action;
        state.DoUpdate(this, m_bAutoMenuEnable);
    }
}

QMenu* CFrameWnd::GetMenuPopup(int index) const
{
    auto* window = qobject_cast<QMainWindow*>(GetWidget());
    // menuWidget is checked first because QMainWindow::menuBar() would create a bar where none
    // exists.
    if (!window || !window->menuWidget())
        return nullptr;
    const QList<QAction*> tops = window->menuBar()->actions();
    // An out-of-range index, or a top-level action without a menu, gives null.
    return index >= 0 && index < tops.size() ? tops[index]->menu() : nullptr;
}

BOOL CFrameWnd::TranslateAccelerator(WORD key, BYTE fVirt)
{
    for (const ACCEL& a : m_accelerators) {
        // Modifiers must match exactly, so a Ctrl+S entry does not fire on Ctrl+Shift+S. The first
        // matching entry sends its command and wins.
        if (a.key == key && (a.fVirt | FVIRTKEY) == fVirt) {
            SendMessage(WM_COMMAND, MAKEWPARAM(a.cmd, CN_COMMAND), 0);
            return TRUE;
        }
    }
    return FALSE;
}

namespace {

// The widths of the window manager's frame around the window; none while it has no frame (yet).
QMargins frameMargins(const QWidget* w)
{
    const QWindow* window = w->windowHandle();
    return window ? window->frameMargins() : QMargins();
}

RECT rectOf(const QRect& r)
{
    // RECT's right and bottom lie one past the last pixel. A QRect 100 wide at x 10 gives left 10
    // and right 110, where QRect::right() would give 109.
    return RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

bool sameRect(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

} // namespace

BOOL CFrameWnd::GetWindowPlacement(WINDOWPLACEMENT* wp) const
{
    QWidget* w = GetWidget();
    if (!w || !wp)
        return FALSE;
    const Qt::WindowStates st = w->windowState();
    wp->flags = 0;
    if (st & Qt::WindowMinimized) {
        wp->showCmd = SW_SHOWMINIMIZED;
        // Minimised from maximised: a restore brings the window back maximised.
        if (st & Qt::WindowMaximized)
            wp->flags = WPF_RESTORETOMAXIMIZED;
    } else if (st & Qt::WindowMaximized) {
        wp->showCmd = SW_SHOWMAXIMIZED;
    } else {
        wp->showCmd = SW_SHOWNORMAL;
    }
    // The tracked rectangle is preferred, so a rectangle that was set reads back unchanged even
    // before the window manager frames it.
    if (m_bNormalKnown) {
        wp->rcNormalPosition = m_rcNormal;
    } else {
        // Otherwise Qt's inside geometry is widened by the frame margins. Inside (100, 100,
        // 800x600) with margins 1, 30, 1, 1 gives left 99, top 70, right 901, bottom 701.
        const QRect normal = w->normalGeometry().isValid() ? w->normalGeometry() : w->geometry();
        wp->rcNormalPosition = rectOf(normal.marginsAdded(frameMargins(w)));
    }
    // Minimised and maximised positions are not tracked and come back as zero.
    wp->ptMinPosition = POINT{};
    wp->ptMaxPosition = POINT{};
    return TRUE;
}

BOOL CFrameWnd::SetWindowPlacement(const WINDOWPLACEMENT* wp)
{
    QWidget* w = GetWidget();
    if (!w || !wp)
        return FALSE;
    // While m_bPlacing is set, OnPlacementChanged ignores the events the moves below cause.
    m_bPlacing = true;
    // The state is cleared first, so the move and resize act on the normal geometry.
    w->setWindowState(Qt::WindowNoState);
    m_rcNormal = wp->rcNormalPosition;
    m_bNormalKnown = true;
    // Pending makes later events settle the window onto m_rcNormal instead of overwriting it. The
    // try count starts again from zero.
    m_bPlacementPending = true;
    m_nPlacementTries = 0;
    ApplyNormalRect();
    m_bPlacing = false;
    Qt::WindowStates st = Qt::WindowNoState;
    switch (wp->showCmd) {
    case SW_SHOWMAXIMIZED:
        st = Qt::WindowMaximized;
        break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
        st = Qt::WindowMinimized;
        if (wp->flags & WPF_RESTORETOMAXIMIZED)
            st |= Qt::WindowMaximized;
        break;
    default:
        break;
    }
    // The state is set last, over the normal rectangle. A minimised record with
    // WPF_RESTORETOMAXIMIZED gets both flags, so a restore maximises.
    w->setWindowState(st);
    return TRUE;
}

void CFrameWnd::ApplyNormalRect()
{
    QWidget* w = GetWidget();
    const QMargins m = frameMargins(w);
    const RECT& r = m_rcNormal;
    // A top-level widget's position is that of its frame; its size is that of its inside.
    w->move(r.left, r.top);
    // The inside size is the rectangle less the margins, never negative. A 802-wide rectangle with
    // side margins 1 and 1 gives width 800; before framing, the margins are zero and the inside
    // takes the whole rectangle.
    w->resize(std::max(0, static_cast<int>(r.right - r.left) - m.left() - m.right()),
              std::max(0, static_cast<int>(r.bottom - r.top) - m.top() - m.bottom()));
}

void CFrameWnd::OnPlacementChanged()
{
    QWidget* w = GetWidget();
    // Events during SetWindowPlacement, or while the window is hidden, leave the record untouched.
    if (!w || m_bPlacing || !w->isVisible())
        return;
    if (w->windowState() != Qt::WindowNoState) {
        // Restored, the window must come back on its normal rectangle, which the window manager
        // may not know: a window first shown maximised or minimised was never framed at it.
        if (m_bNormalKnown && !m_bPlacementPending) {
            m_bPlacementPending = true;
            m_nPlacementTries = 0;
        }
        return;
    }
    // While pending, the window is pushed toward the rectangle rather than having its position
    // recorded.
    if (m_bPlacementPending) {
        SettlePlacement(false);
        return;
    }
    // Otherwise the frame as shown becomes the normal rectangle.
    m_rcNormal = rectOf(w->frameGeometry());
    m_bNormalKnown = true;
}

void CFrameWnd::SettlePlacement(bool tick)
{
    QWidget* w = GetWidget();
    // Until the window manager has framed the window its whole size cannot be told.
    if (frameMargins(w).isNull())
        return;
    // The window manager may answer a move or resize with a geometry of its own, and reports the
    // frame of the state the window left for a while: the rectangle is put back at once, then
    // checked at short intervals until the window has shown it twice in a row, a few times at most.
    if (!m_placementTimer) {
        // The timer is created once and parented to the widget. Each tick finds the frame again
        // through the widget, as the idle timer does.
        m_placementTimer = new QTimer(w);
        m_placementTimer->setInterval(kPlacementInterval);
        QObject::connect(m_placementTimer, &QTimer::timeout, w, [w] {
            auto* frame = dynamic_cast<CFrameWnd*>(FromWidget(w));
            if (!frame)
                return;
            // Settling stops once it is done, once the window is hidden, or once it is maximised
            // or minimised. A later restore marks it pending again through OnPlacementChanged.
            if (!frame->m_bPlacementPending || !w->isVisible() || w->windowState() != Qt::WindowNoState) {
                frame->m_placementTimer->stop();
                return;
            }
            frame->SettlePlacement(true);
        });
    }
    if (!m_placementTimer->isActive()) {
        // A newly started round counts matching ticks from zero.
        m_nPlacementShown = 0;
        m_placementTimer->start();
    }
    const RECT seen = rectOf(w->frameGeometry());
    if (sameRect(seen, m_rcNormal)) {
        // Only ticks count, and an event that matches just returns. Two matching ticks in a row,
        // 50 ms apart, end the pending state.
        if (tick && ++m_nPlacementShown >= 2) {
            m_bPlacementPending = false;
            m_placementTimer->stop();
        }
        return;
    }
    m_nPlacementShown = 0;
    // The first mismatch re-applies at once, even from an event. Later mismatches re-apply only on
    // ticks, up to kPlacementTries in all.
    if (m_nPlacementTries == 0 || (tick && m_nPlacementTries < kPlacementTries)) {
        ++m_nPlacementTries;
        ApplyNormalRect();
        return;
    }
    // Past the tries, a mismatching event does nothing and the next tick decides.
    if (tick) {
        // It keeps a geometry of its own: the window is where it shows.
        m_rcNormal = seen;
        m_bPlacementPending = false;
        m_placementTimer->stop();
    }
}

BOOL CFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra)
{
    // The first handler that returns TRUE ends the search.
    if (m_pActiveView && m_pActiveView->OnCmdMsg(nID, nCode, pExtra))
        return TRUE;
    if (CWidgetWnd::OnCmdMsg(nID, nCode, pExtra))
        return TRUE;
    CWinApp* app = AfxGetApp();
    // With no application object the command goes unhandled.
    return app ? app->OnCmdMsg(nID, nCode, pExtra) : FALSE;
}

void CFrameWnd::OnClose()
{
    // Checked before the window is destroyed. Only the main frame's close ends the event loop.
    const bool mainWindow = AfxGetApp() && AfxGetApp()->m_pMainWnd == this;
    DestroyWindow();
    if (mainWindow)
        QCoreApplication::quit();
}

void CFrameWnd::OnUpdateControlBarMenu(CCmdUI* pCmdUI)
{
    // The command id doubles as the bar id. Without such a bar the item is disabled; otherwise it
    // is checked while the bar is shown.
    CControlBar* bar = FindBar(pCmdUI->m_nID);
    if (!bar) {
        pCmdUI->Enable(FALSE);
        return;
    }
    pCmdUI->SetCheck(shown(bar) ? 1 : 0);
}

BOOL CFrameWnd::OnBarCheck(UINT nID)
{
    CControlBar* bar = FindBar(nID);
    if (!bar)
        return FALSE;
    // Toggles the bar by the same shown test the menu check uses.
    bar->ShowWindow(shown(bar) ? SW_HIDE : SW_SHOW);
    return TRUE;
}

void CFrameWnd::OnViewToolBar()
{
    // The result is dropped, so with no such bar nothing happens.
    OnBarCheck(ID_VIEW_TOOLBAR);
}

void CFrameWnd::OnViewStatusBar()
{
    OnBarCheck(ID_VIEW_STATUS_BAR);
}
