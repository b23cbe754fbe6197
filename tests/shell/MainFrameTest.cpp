// The main window at start-up: title, bars, splitters, the post-filter bar, the about box and
// help; the placement and splitter sizes kept in the profile.
#include "ShellTestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QTest>
#include <QWidget>

#include "platform/afxgui/CCmdUI.h"
#include "platform/afxgui/FrameworkIds.h"
#include "platform/afxgui/MessageMap.h"
#include "resources/Resource.h"
#include "resources/ResourcePictures.h"
#include "shell/CAboutDlg.h"

namespace {

TEST_F(ShellTest, StartWithoutArgumentsShowsANewWorkStateWithItsBarsAndPanes)
{
    ASSERT_TRUE(Start());
    CMainFrame* frame = Frame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetWindowText(), "新規ﾌｧｲﾙ - Ostrel合成");
    EXPECT_TRUE(frame->GetWidget()->isVisible());
    EXPECT_NE(Doc(), nullptr);

    // The post-filter bar starts disabled, the rebar holds the toolbar and the bar.
    EXPECT_FALSE(frame->m_dialogBar.IsWindowEnabled());
    EXPECT_EQ(frame->m_reBar.GetBandCount(), 2);
    EXPECT_EQ(frame->m_toolBar.GetCount(), 7);
    EXPECT_EQ(frame->m_largeToolBar.GetCount(), 26);
    EXPECT_EQ(frame->m_largeToolBar.GetItemID(0), ID_OPEN_IMAGES);
    EXPECT_EQ(frame->m_largeToolBar.GetItemID(25), ID_HELP);
    EXPECT_EQ(frame->m_largeToolBar.GetWindowText(), "画像合成");
    EXPECT_EQ(frame->m_largeToolBar.GetBarStyle(), 0x1034u);

    ASSERT_EQ(frame->m_statusBar.GetCount(), 5);
    struct Pane {
        UINT style;
        int width;
    };
    const Pane panes[] = {{SBPS_POPOUT, 500}, {SBPS_POPOUT, 100}, {SBPS_POPOUT, 100}, {SBPS_STRETCH, 10}};
    for (int i = 0; i < 4; ++i) {
        UINT id = 1, style = 0;
        int width = 0;
        frame->m_statusBar.GetPaneInfo(i, id, style, width);
        EXPECT_EQ(id, 0u) << i;
        EXPECT_EQ(style, panes[i].style) << i;
        EXPECT_EQ(width, panes[i].width) << i;
    }

    // Splitters: the composite view above the two panels; default sizes without a profile.
    EXPECT_EQ(frame->m_splitter.GetRowCount(), 2);
    EXPECT_EQ(frame->m_subSplitter.GetColumnCount(), 2);
    int cur = 0, min = 0;
    frame->m_splitter.GetRowInfo(0, cur, min);
    EXPECT_EQ(cur, 400);
    frame->m_subSplitter.GetColumnInfo(0, cur, min);
    EXPECT_EQ(cur, 568);

    // Help lives next to the executable, with the extension chm.
    EXPECT_STREQ(m_app->m_pszHelpFilePath, "/opt/ostrel/Ostrelmix.chm");
    EXPECT_EQ(m_app->m_eHelpType, afxHTMLHelp);
}

TEST_F(ShellTest, HelpPathReplacesTheLastThreeCharacters)
{
    EXPECT_EQ(CPastiqApp::HelpPathFrom("/opt/tools/x.HLP"), "/opt/tools/x.chm");
    EXPECT_EQ(CPastiqApp::HelpPathFrom("/opt/tools/Ostrelmix.HLP"), "/opt/tools/Ostrelmix.chm");
}

TEST_F(ShellTest, PostFilterButtonsSendTheirCodesThroughTheDocument)
{
    ASSERT_TRUE(Start());
    CodeRecorder recorder;
    Doc()->AddView(&recorder);
    for (const PostFilterButton& c : kPostFilterButtons) {
        recorder.codes.clear();
        Frame()->OnCmdMsg(c.id, BN_CLICKED, nullptr);
        EXPECT_EQ(recorder.codes, std::vector<int>{c.code}) << c.id;
    }
    Doc()->RemoveView(&recorder);
}

TEST_F(ShellTest, ClosingWhileAFillRunsStopsTheFillAndWaitsForItsEnd)
{
    ASSERT_TRUE(Start());
    CWinThread running;
    Doc()->m_gapFillThread = &running;
    Frame()->OnClose();
    EXPECT_EQ(Doc()->m_gapFillParam.m_cancel.load(), 1);
    ASSERT_NE(Frame()->GetWidget(), nullptr); // still open
    Doc()->m_gapFillThread = nullptr;
    Close();
    // The close retry and the idle timer of the destroyed frame come to nothing once the frame
    // object is gone, though its window still waits for its deferred deletion.
    m_app.reset();
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 150)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

TEST_F(ShellTest, AboutBoxShowsTitleVersionAndOk)
{
    ASSERT_TRUE(Start());
    int runs = 0;
    CDialog::SetModalRunner([&](CDialog& dialog) {
        ++runs;
        EXPECT_EQ(dialog.GetWindowText(), "ﾊﾞｰｼﾞｮﾝ情報");
        ASSERT_NE(dialog.GetDlgItem(IDOK), nullptr);
        EXPECT_EQ(dialog.GetDlgItem(IDOK)->GetWindowText(), "OK");
        dialog.EndDialog(IDOK);
    });
    m_app->OnCmdMsg(ID_APP_ABOUT, CN_COMMAND, nullptr);
    m_app->OnCmdMsg(ID_APP_ABOUT, CN_COMMAND, nullptr);
    EXPECT_EQ(runs, 2);
}

TEST_F(ShellTest, AboutBoxShowsTheBannerTheIconAndTheVersionText)
{
    ASSERT_TRUE(Start());
    QImage banner;
    QImage icon;
    QStringList texts;
    CDialog::SetModalRunner([&](CDialog& dialog) {
        for (const QLabel* label : dialog.GetWidget()->findChildren<QLabel*>()) {
            const QPixmap picture = label->pixmap();
            if (picture.isNull())
                texts << label->text();
            else if (picture.width() > 100)
                banner = picture.toImage();
            else
                icon = picture.toImage();
        }
        dialog.EndDialog(IDOK);
    });
    m_app->OnCmdMsg(ID_APP_ABOUT, CN_COMMAND, nullptr);
    EXPECT_EQ(texts.join('|').toStdString(), "Ostrel合成 for Windows v1.0");
    // The banner at its own size; the application icon, as large as the control shows it. Both
    // go through a pixmap as the labels' pictures do.
    const auto argb = [](const QImage& image) {
        return QPixmap::fromImage(image).toImage().convertToFormat(QImage::Format_ARGB32);
    };
    EXPECT_EQ(banner.width(), 432);
    EXPECT_EQ(banner.height(), 115);
    EXPECT_TRUE(argb(banner) == argb(DrawTitleBanner()));
    ASSERT_FALSE(icon.isNull());
    EXPECT_TRUE(argb(icon) ==
                argb(DrawApplicationIcon().scaled(icon.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

TEST_F(ShellTest, WindowPlacementIsRestoredAndWrittenBack)
{
    WriteProfileString("Window size", "Rect", "0100 0050 1500 1050");
    ASSERT_TRUE(Start());
    // The rectangle is the whole window, frame and title bar included.
    EXPECT_EQ(Frame()->GetWidget()->frameGeometry(), QRect(100, 50, 1400, 1000));
    Close();
    EXPECT_EQ(GetProfileString("Window size", "Rect", ""), "0100 0050 1500 1050");
    EXPECT_EQ(GetProfileInt("Window size", "icon", -1), 0);
    EXPECT_EQ(GetProfileInt("Window size", "max", -1), 0);
}

TEST_F(ShellTest, NarrowWindowKeepsItsRectangleAndClipsItsBars)
{
    // Far narrower than the toolbar, the post-filter bar and the status panes side by side.
    WriteProfileString("Window size", "Rect", "0040 0030 0440 0530");
    ASSERT_TRUE(Start());
    QWidget* window = Frame()->GetWidget();
    EXPECT_EQ(window->frameGeometry(), QRect(40, 30, 400, 500));
    // The bars keep their own sizes and are cut off at the window's edge.
    QWidget* bar = Frame()->m_dialogBar.GetWidget();
    EXPECT_GT(bar->mapTo(window, QPoint(bar->width(), 0)).x(), window->width());
    EXPECT_FALSE(bar->visibleRegion().isEmpty());
    UINT id = 0, style = 0;
    int width = 0;
    Frame()->m_statusBar.GetPaneInfo(0, id, style, width);
    auto* pane0 = Frame()->m_statusBar.GetWidget()->findChildren<QLabel*>().front();
    EXPECT_EQ(pane0->width(), width);
    Close();
    EXPECT_EQ(GetProfileString("Window size", "Rect", ""), "0040 0030 0440 0530");
}

TEST_F(ShellTest, MaximisedWindowStaysMaximisedWithItsNormalRectangle)
{
    WriteProfileString("Window size", "Rect", "0010 0020 1410 1020");
    WriteProfileInt("Window size", "max", 1);
    ASSERT_TRUE(Start());
    EXPECT_TRUE(Frame()->GetWidget()->windowState() & Qt::WindowMaximized);
    Close();
    EXPECT_EQ(GetProfileInt("Window size", "max", -1), 1);
    EXPECT_EQ(GetProfileInt("Window size", "icon", -1), 0);
    EXPECT_EQ(GetProfileString("Window size", "Rect", ""), "0010 0020 1410 1020");
}

// Each state the window can end a run in: what the run stores, how the next run shows the
// window, and that restoring it gives back the stored rectangle, which the run after stores again.
TEST_F(ShellTest, WindowStateAtExitComesBackNextRunAndTheNormalRectangleRoundTrips)
{
    struct Case {
        const char* name;
        Qt::WindowStates atExit; // reached from the normal state in this order: maximised, minimised
        int icon;
        int max;
    };
    const Case cases[] = {
        {"normal", Qt::WindowNoState, 0, 0},
        {"maximised", Qt::WindowMaximized, 0, 1},
        {"minimised", Qt::WindowMinimized, 1, 0},
        {"minimised after maximised", Qt::WindowMinimized | Qt::WindowMaximized, 1, 1},
    };
    const QRect normal(100, 50, 1024, 740);
    const auto storedRect = [] { return std::string(GetProfileString("Window size", "Rect", "")); };
    // Waits for the window to show a state, as the window manager reports it.
    const auto reach = [](QWidget* window, Qt::WindowStates state) {
        static_cast<void>(QTest::qWaitFor([&] { return window->windowState() == state; }, 3000));
        QTest::qWait(20); // what follows the state: its geometry, the frame putting it back
        return window->windowState();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteProfileString("Window size", "Rect", "0100 0050 1124 0790");
        WriteProfileInt("Window size", "icon", 0);
        WriteProfileInt("Window size", "max", 0);
        ASSERT_TRUE(Start());
        QWidget* window = Frame()->GetWidget();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        if (c.atExit & Qt::WindowMaximized) {
            window->setWindowState(Qt::WindowMaximized);
            reach(window, Qt::WindowMaximized);
        }
        if (c.atExit & Qt::WindowMinimized)
            window->setWindowState(window->windowState() | Qt::WindowMinimized);
        EXPECT_EQ(reach(window, c.atExit), c.atExit);
        Close();
        EXPECT_EQ(GetProfileInt("Window size", "icon", -1), c.icon);
        EXPECT_EQ(GetProfileInt("Window size", "max", -1), c.max);
        EXPECT_EQ(storedRect(), "0100 0050 1124 0790");

        // The next run shows the state stored; restoring leaves the minimised state first, to the
        // maximised one where the window was minimised from there, then the maximised state.
        ASSERT_TRUE(Start());
        window = Frame()->GetWidget();
        EXPECT_EQ(reach(window, c.atExit), c.atExit);
        if (c.atExit & Qt::WindowMinimized) {
            const Qt::WindowStates restored = c.atExit & ~Qt::WindowMinimized;
            window->setWindowState(restored);
            EXPECT_EQ(reach(window, restored), restored);
        }
        window->setWindowState(Qt::WindowNoState);
        reach(window, Qt::WindowNoState);
        static_cast<void>(QTest::qWaitFor([&] { return window->frameGeometry() == normal; }, 3000));
        EXPECT_EQ(window->frameGeometry(), normal);
        Close();
        EXPECT_EQ(storedRect(), "0100 0050 1124 0790");
        EXPECT_EQ(GetProfileInt("Window size", "icon", -1), 0);
        EXPECT_EQ(GetProfileInt("Window size", "max", -1), 0);
        m_app.reset();
    }
}

TEST_F(ShellTest, StoredRectangleTextReadsAtFixedOffsets)
{
    struct Case {
        const char* text;
        RECT rect;
    };
    const Case cases[] = {
        {"", {0, 0, 1024, 740}},
        {"-008 -008 1288 1008", {-8, -8, 1288, 1008}},
        {"10000 0020 1044 0760", {10000, 20, 1044, 760}},
        {"-1280 0000 -1000 0740", {-1280, 0, -1000, 0}},
        {"abcd 0020", {0, 20, 0, 0}}, // no digits, and offsets past the end read as 0
        // Beyond the display's coordinates: the default, never a width that overflows.
        {"32768 0000 1000 0740", {0, 0, 1024, 740}},
        {"0000 0000 99999999999999 0740", {0, 0, 1024, 740}},
        {"-99999999999 0000 99999999999", {0, 0, 1024, 740}},
    };
    for (const Case& c : cases) {
        const RECT r = CPersistentFrame::ParseRect(c.text);
        EXPECT_EQ(r.left, c.rect.left) << c.text;
        EXPECT_EQ(r.top, c.rect.top) << c.text;
        EXPECT_EQ(r.right, c.rect.right) << c.text;
        EXPECT_EQ(r.bottom, c.rect.bottom) << c.text;
    }
    EXPECT_EQ(CPersistentFrame::FormatRect(RECT{-8, -8, 1288, 1008}), "-008 -008 1288 1008");
    EXPECT_EQ(CPersistentFrame::FormatRect(RECT{8, 0, 10000, 5}), "0008 0000 10000 0005");
}

TEST_F(ShellTest, SplitterSizesOutsideTheRangeGiveThreeHundred)
{
    struct Case {
        int stored;
        int used;
    };
    const Case cases[] = {{1, 1}, {3000, 3000}, {0, 300}, {-5, 300}, {3001, 300}, {250, 250}};
    for (const Case& c : cases)
        EXPECT_EQ(CMainFrame::CheckedPaneSize(c.stored), c.used) << c.stored;

    WriteProfileInt("Settings", "col_row_info1", 250);
    WriteProfileInt("Settings", "col_row_info2", 3001);
    ASSERT_TRUE(Start());
    int cur = 0, min = 0;
    Frame()->m_splitter.GetRowInfo(0, cur, min);
    EXPECT_EQ(cur, 250);
    Frame()->m_subSplitter.GetColumnInfo(0, cur, min);
    EXPECT_EQ(cur, 300);
    Close();
    EXPECT_EQ(GetProfileInt("Settings", "col_row_info1", 0), 250);
    EXPECT_EQ(GetProfileInt("Settings", "col_row_info2", 0), 300);
}

TEST_F(ShellTest, StartWithAFileThatCannotBeOpenedEndsWithoutAWindow)
{
    EXPECT_FALSE(Start({CString(PathOf("missing.psq"))}));
    EXPECT_EQ(m_app->m_pMainWnd, nullptr);
    EXPECT_FALSE(messages.empty());
}

} // namespace
