// The frame's client of nested static splitters, its toolbars, rebar, dialog bar and status bar,
// and the window placement.
#include "AfxGuiTestSupport.h"

#include <QAbstractButton>
#include <QMainWindow>
#include <QTest>
#include <QToolBar>

#include "common/UserInput.h"
#include "platform/afxgui/CCmdUI.h"
#include "platform/afxgui/CCommandLineInfo.h"
#include "platform/afxgui/CCreateContext.h"
#include "platform/afxgui/CDialogBar.h"
#include "platform/afxgui/CReBar.h"
#include "platform/afxgui/CSingleDocTemplate.h"
#include "platform/afxgui/CSplitterWnd.h"
#include "platform/afxgui/CToolBar.h"
#include "platform/afxgui/DialogTemplates.h"
#include "platform/afxgui/FrameworkIds.h"
#include "platform/afxgui/Resources.h"

namespace {

// Resource IDs used only here: the frame's string and first toolbar, the left toolbar, the dialog
// bar template and its push button.
constexpr UINT IDR_BARS = 310;
constexpr UINT IDR_LARGE = 311;
constexpr UINT IDD_BAR = 312;
constexpr UINT ID_BAR_BUTTON = 1062;

// A frame laid out like the program's: a view above two views side by side, a rebar with a
// toolbar and a dialog bar, a second toolbar docked left, a status bar.
class CBarsFrame : public CFrameWnd {
    DECLARE_DYNCREATE(CBarsFrame)
public:
    // Each step short-circuits, so the first failure returns FALSE and frame creation fails. The
    // outer splitter has two rows with a view on top. The inner splitter is created with the
    // control ID of pane (1, 0), which makes it the lower pane, and holds two views. Views are
    // made top, left, right, which is the order the document lists them. The final comma
    // expression replaces the sizes given to CreateView with a row 0 height of 400 and a column 0
    // width of 568, then yields true.
    BOOL OnCreateClient(LPCREATESTRUCT, CCreateContext* pContext) override
    {
        return m_splitter.CreateStatic(this, 2, 1) &&
               m_splitter.CreateView(0, 0, RUNTIME_CLASS(CTestView), SIZE{300, 300}, pContext) &&
               m_subSplitter.CreateStatic(&m_splitter, 1, 2, WS_CHILD | WS_VISIBLE | WS_BORDER,
                                          m_splitter.IdFromRowCol(1, 0)) &&
               m_subSplitter.CreateView(0, 0, RUNTIME_CLASS(CTestView), SIZE{460, 100}, pContext) &&
               m_subSplitter.CreateView(0, 1, RUNTIME_CLASS(CTestView), SIZE{300, 100}, pContext) &&
               (m_splitter.SetRowInfo(0, 400, 10), m_subSplitter.SetColumnInfo(0, 568, 10), true);
    }
    // The base OnCreate runs first. The rebar takes the flat toolbar and the dialog bar, the
    // second toolbar is docked separately, and the status bar gets two panes. Any failure returns
    // -1, which aborts frame creation.
    int OnCreate(LPCREATESTRUCT lpCreateStruct) override
    {
        static const UINT panes[] = {ID_SEPARATOR, ID_SEPARATOR};
        if (CFrameWnd::OnCreate(lpCreateStruct) == -1 ||
            !m_toolBar.CreateEx(this, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP) ||
            !m_toolBar.LoadToolBar(IDR_BARS) ||
            !m_dialogBar.Create(this, IDD_BAR, CBRS_ALIGN_TOP, AFX_IDW_DIALOGBAR) || !m_reBar.Create(this) ||
            !m_reBar.AddBar(&m_toolBar) || !m_reBar.AddBar(&m_dialogBar) || !m_largeToolBar.Create(this) ||
            !m_largeToolBar.LoadToolBar(IDR_LARGE) || !m_statusBar.Create(this) ||
            !m_statusBar.SetIndicators(panes, 2))
            return -1;
        // The dialog bar starts disabled; a later test checks how its button behaves while it is
        // disabled.
        m_dialogBar.EnableWindow(FALSE);
        // Only this bar gets CBRS_TOOLTIPS and CBRS_FLYBY, which the tooltip and prompt checks
        // depend on.
        m_largeToolBar.SetBarStyle(CBRS_ALIGN_LEFT | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_DYNAMIC);
        m_largeToolBar.EnableDocking(CBRS_ALIGN_ANY);
        // The frame must allow docking before DockControlBar, and the bar's left alignment puts it
        // in the left toolbar area.
        EnableDocking(CBRS_ALIGN_ANY);
        DockControlBar(&m_largeToolBar);
        m_largeToolBar.SetWindowText("画像合成");
        return 0;
    }
    afx_msg void OnBarButton() { CallLog().push_back("frame:bar button"); }
    afx_msg void OnFrameCommand() { CallLog().push_back("frame:frame"); }

    CStatusBar m_statusBar;
    CToolBar m_toolBar;
    CToolBar m_largeToolBar;
    CReBar m_reBar;
    CDialogBar m_dialogBar;
    CSplitterWnd m_splitter;
    CSplitterWnd m_subSplitter;
    DECLARE_MESSAGE_MAP()
};

IMPLEMENT_DYNCREATE(CBarsFrame, CFrameWnd)

BEGIN_MESSAGE_MAP(CBarsFrame, CFrameWnd)
    ON_BN_CLICKED(ID_BAR_BUTTON, &CBarsFrame::OnBarButton)
    ON_COMMAND(ID_TEST_FRAME, &CBarsFrame::OnFrameCommand)
END_MESSAGE_MAP()

class CBarsApp : public CWinApp {
public:
    // Resources are registered before the template so the frame's creation can load its string,
    // its toolbars and the dialog template. A zero entry in a toolbar list is a separator.
    CBarsApp()
    {
        RegisterTestResources();
        AfxRegisterString(IDR_BARS, "Ostrel合成\n新規ﾌｧｲﾙ");
        AfxRegisterToolBar(IDR_BARS, {25, 32, {ID_TEST_DOC, 0, ID_TEST_FRAME}});
        AfxRegisterToolBar(IDR_LARGE, {48, 30, {ID_TEST_DOC, ID_TEST_UNHANDLED}});
        AfxRegisterDialogTemplate(
            IDD_BAR, {"",
                      100,
                      30,
                      "ＭＳ Ｐゴシック",
                      9,
                      {{AfxDialogItem::Static, IDC_STATIC, 0, 4, 70, 8, "詳細合成後の画像処理"},
                       {AfxDialogItem::PushButton, ID_BAR_BUTTON, 8, 14, 55, 14, "合成直後に戻す", WS_TABSTOP}}});
        AddDocTemplate(new CSingleDocTemplate(IDR_BARS, RUNTIME_CLASS(CTestDoc), RUNTIME_CLASS(CBarsFrame),
                                              RUNTIME_CLASS(CTestView)));
    }
    DECLARE_MESSAGE_MAP()
};

// Only ID_FILE_NEW is mapped; an empty command line goes through it to create the document and
// frame.
BEGIN_MESSAGE_MAP(CBarsApp, CWinApp)
    ON_COMMAND(ID_FILE_NEW, &CWinApp::OnFileNew)
END_MESSAGE_MAP()

class FrameBarsTest : public AfxGuiTest {
protected:
    // Starts with no file, sizes the frame and processes events so the layout is applied, then
    // clears the log so each test sees only its own calls.
    void SetUp() override
    {
        AfxGuiTest::SetUp();
        CCommandLineInfo info;
        ASSERT_TRUE(m_app.ProcessShellCommand(info));
        Frame()->GetWidget()->resize(1024, 740);
        QCoreApplication::processEvents();
        CallLog().clear();
    }
    CBarsFrame* Frame() { return static_cast<CBarsFrame*>(m_app.m_pMainWnd); }
    CTestDoc* Doc() { return static_cast<CTestDoc*>(Frame()->GetActiveDocument()); }
    // The index counts separators, since each is an action of the QToolBar.
    QAction* Button(CToolBar& bar, int index)
    {
        return static_cast<QToolBar*>(bar.GetWidget())->actions().at(index);
    }

    CBarsApp m_app;
};

TEST_F(FrameBarsTest, NestedSplittersHoldTheThreeViewsAtTheirIdealSizes)
{
    CBarsFrame* f = Frame();
    CWidgetWnd* top = f->m_splitter.GetPane(0, 0);
    CWidgetWnd* left = f->m_subSplitter.GetPane(0, 0);
    CWidgetWnd* right = f->m_subSplitter.GetPane(0, 1);
    // The inner splitter is the outer one's lower pane, and its control ID matches that pane.
    EXPECT_EQ(f->m_splitter.GetPane(1, 0), &f->m_subSplitter);
    EXPECT_EQ(f->m_subSplitter.GetDlgCtrlID(), f->m_splitter.IdFromRowCol(1, 0));
    // The first view made becomes the active view.
    EXPECT_EQ(f->GetActiveView(), top);
    // The document lists the views in the order they were made.
    std::vector<CWnd*> views;
    for (POSITION pos = Doc()->GetFirstViewPosition(); pos;)
        views.push_back(Doc()->GetNextView(pos));
    EXPECT_EQ(views, (std::vector<CWnd*>{top, left, right}));

    int cur = 0;
    int min = 0;
    f->m_splitter.GetRowInfo(0, cur, min);
    EXPECT_EQ(cur, 400);
    EXPECT_EQ(min, 10);
    f->m_subSplitter.GetColumnInfo(0, cur, min);
    EXPECT_EQ(cur, 568);
    // The first layout applied the ideal sizes: top view 400 high, left view 568 wide.
    EXPECT_EQ(top->GetWidget()->height(), 400);
    EXPECT_EQ(left->GetWidget()->width(), 568);

    // A new ideal size applies at the next layout, and the frame's growth goes to the last pane.
    f->m_splitter.SetRowInfo(0, 250, 10);
    f->m_splitter.RecalcLayout();
    f->m_splitter.GetRowInfo(0, cur, min);
    EXPECT_EQ(cur, 250);
    // Growing the frame keeps row 0 at 250, so the extra height goes to the last row.
    f->GetWidget()->resize(1100, 800);
    QCoreApplication::processEvents();
    f->m_splitter.GetRowInfo(0, cur, min);
    EXPECT_EQ(cur, 250);
}

TEST_F(FrameBarsTest, ToolbarButtonsFollowTheUpdateRulesAtIdleAndSendTheirCommands)
{
    CBarsFrame* f = Frame();
    ASSERT_EQ(f->m_toolBar.GetCount(), 3);
    EXPECT_EQ(f->m_toolBar.GetItemID(1), 0u); // the separator
    // With this flag cleared the document's update handler disables ID_TEST_DOC; the idle update
    // then runs the update rules for every button.
    Doc()->m_enableDocOnly = FALSE;
    f->OnIdleUpdateCmdUI();
    EXPECT_FALSE(Button(f->m_toolBar, 0)->isEnabled());
    EXPECT_TRUE(Button(f->m_toolBar, 2)->isEnabled());
    // A command that no handler takes is disabled.
    EXPECT_FALSE(Button(f->m_largeToolBar, 1)->isEnabled()); // no handler
    Doc()->m_enableDocOnly = TRUE;
    f->OnIdleUpdateCmdUI();
    EXPECT_TRUE(Button(f->m_toolBar, 0)->isEnabled());

    // Triggering sends the button's command: ID_TEST_FRAME reaches the frame, and ID_TEST_DOC is
    // routed on to the document.
    Button(f->m_toolBar, 2)->trigger();
    Button(f->m_largeToolBar, 0)->trigger();
    EXPECT_EQ(CallLog(), (std::vector<std::string>{"frame:frame", "doc:doc"}));

    // Only the bar with CBRS_TOOLTIPS shows tooltips; only the fly-by bar gives prompts.
    EXPECT_EQ(Button(f->m_largeToolBar, 0)->toolTip(), QString::fromUtf8("文書"));
    EXPECT_TRUE(Button(f->m_toolBar, 0)->toolTip().isEmpty());
    QWidget* large =
        static_cast<QToolBar*>(f->m_largeToolBar.GetWidget())->widgetForAction(Button(f->m_largeToolBar, 0));
    // Entering a button of the fly-by bar puts its prompt in pane 0. Leaving it restores the
    // pane's default text, and entering a button on a bar without CBRS_FLYBY leaves that text
    // there.
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(large, &enter);
    EXPECT_EQ(f->m_statusBar.GetPaneText(0), "文書の命令");
    QWidget* standard = static_cast<QToolBar*>(f->m_toolBar.GetWidget())->widgetForAction(Button(f->m_toolBar, 0));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(large, &leave);
    QCoreApplication::sendEvent(standard, &enter);
    EXPECT_EQ(f->m_statusBar.GetPaneText(0), "2つのﾌｧｲﾙを見栄えよく合成します");
}

TEST_F(FrameBarsTest, TheToolbarToggleShowsAndHidesTheFirstToolbarOnly)
{
    CBarsFrame* f = Frame();
    auto* window = static_cast<QMainWindow*>(f->GetWidget());
    EXPECT_EQ(window->toolBarArea(static_cast<QToolBar*>(f->m_largeToolBar.GetWidget())), Qt::LeftToolBarArea);
    // The CCmdUI is built by hand; DoUpdate routes the ID_VIEW_TOOLBAR update through the frame,
    // which checks it while the first toolbar is shown.
    CCmdUI state;
    state.m_nID = ID_VIEW_TOOLBAR;
    state.DoUpdate(f, TRUE);
    EXPECT_EQ(state.m_nCheck, 1);

    // The toggle hides only the first toolbar; the left bar and the dialog bar in the rebar stay
    // visible.
    f->SendMessage(WM_COMMAND, ID_VIEW_TOOLBAR);
    EXPECT_TRUE(f->m_toolBar.GetWidget()->isHidden());
    EXPECT_FALSE(f->m_largeToolBar.GetWidget()->isHidden());
    EXPECT_FALSE(f->m_dialogBar.GetWidget()->isHidden());
    state.DoUpdate(f, TRUE);
    EXPECT_EQ(state.m_nCheck, 0);
    f->SendMessage(WM_COMMAND, ID_VIEW_TOOLBAR);
    EXPECT_FALSE(f->m_toolBar.GetWidget()->isHidden());
}

TEST_F(FrameBarsTest, ADisabledDialogBarKeepsItsButtonsLookButTakesNoClickNorFocus)
{
    CBarsFrame* f = Frame();
    auto* button = qobject_cast<QAbstractButton*>(f->m_dialogBar.GetDlgItem(ID_BAR_BUTTON)->GetWidget());
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), QString::fromUtf8("合成直後に戻す"));
    // The idle update leaves the button looking enabled, yet while the bar is disabled a click
    // logs nothing and the button takes no focus.
    f->OnIdleUpdateCmdUI();
    EXPECT_TRUE(button->isEnabled());
    EXPECT_TRUE(UserClick(button));
    EXPECT_TRUE(CallLog().empty());
    EXPECT_NE(f->GetWidget()->focusWidget(), button);
    UserKey(button, Qt::Key_Tab); // Tab passes it by too
    EXPECT_NE(f->GetWidget()->focusWidget(), button);

    // Once the bar is enabled, the click reaches the frame's clicked handler and the button gets
    // focus.
    f->m_dialogBar.EnableWindow(TRUE);
    EXPECT_TRUE(UserClick(button));
    EXPECT_EQ(CallLog(), std::vector<std::string>{"frame:bar button"});
    EXPECT_EQ(f->GetWidget()->focusWidget(), button);
}

TEST_F(FrameBarsTest, WindowPlacementKeepsTheNormalRectangleThroughMaximisedAndMinimisedStates)
{
    CBarsFrame* f = Frame();
    const struct {
        UINT showCmd;
        UINT flags;
    } cases[] = {
        {SW_SHOWNORMAL, 0},
        {SW_SHOWMAXIMIZED, 0},
        {SW_SHOWMINIMIZED, WPF_RESTORETOMAXIMIZED},
        {SW_SHOWMINIMIZED, 0},
    };
    for (const auto& c : cases) {
        WINDOWPLACEMENT wp;
        wp.showCmd = c.showCmd;
        wp.flags = c.flags;
        // Every case sets the same normal rectangle, and reading the placement back must return
        // the show state, the flags and that rectangle unchanged.
        wp.rcNormalPosition = RECT{10, 20, 1034, 760};
        ASSERT_TRUE(f->SetWindowPlacement(&wp));
        WINDOWPLACEMENT read;
        ASSERT_TRUE(f->GetWindowPlacement(&read));
        EXPECT_EQ(read.showCmd, c.showCmd);
        EXPECT_EQ(read.flags, c.flags);
        EXPECT_EQ(read.rcNormalPosition.left, 10);
        EXPECT_EQ(read.rcNormalPosition.top, 20);
        EXPECT_EQ(read.rcNormalPosition.right, 1034);
        EXPECT_EQ(read.rcNormalPosition.bottom, 760);
    }
}

} // namespace
