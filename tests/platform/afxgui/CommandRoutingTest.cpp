// Command routing (view, document, frame, application), update rules in menus and before a
// command runs, accelerators ahead of the focused control, and status-bar prompts.
#include "AfxGuiTestSupport.h"

#include <QLineEdit>
#include <QMenu>
#include <QTest>

#include "platform/afxgui/CCommandLineInfo.h"
#include "platform/afxgui/CSingleDocTemplate.h"
#include "platform/afxgui/FrameworkIds.h"

namespace {

class CommandRoutingTest : public AfxGuiTest {
protected:
    void SetUp() override
    {
        AfxGuiTest::SetUp();
        CCommandLineInfo info;
        // A default command line makes the template create the document, frame and view. Their log
        // entries are cleared so each test starts from an empty log.
        ASSERT_TRUE(m_app.ProcessShellCommand(info));
        CallLog().clear();
    }
    // The main window is the frame that the template created.
    CTestFrame* Frame() { return static_cast<CTestFrame*>(m_app.m_pMainWnd); }
    CTestDoc* Doc() { return static_cast<CTestDoc*>(Frame()->GetActiveDocument()); }
    QAction* MenuItem(int popup, int item) { return Frame()->GetMenuPopup(popup)->actions().at(item); }
    // Sent to the frame, which routes the command to view, document, frame and application in
    // turn.
    void Command(UINT id) { Frame()->SendMessage(WM_COMMAND, id); }

    CTestApp m_app;
};

// Several targets handle these ids, yet each command logs one entry only, from the first target in
// the routing order.
TEST_F(CommandRoutingTest, TheFirstTargetWithAHandlerRunsIt)
{
    const struct {
        UINT id;
        const char* ran;
    } cases[] = {
        {ID_TEST_SHARED, "view:shared"},
        {ID_TEST_DOC, "doc:doc"},
        {ID_TEST_FRAME, "frame:frame"},
        {ID_TEST_APP, "app:app"},
    };
    for (const auto& c : cases) {
        CallLog().clear();
        Command(c.id);
        EXPECT_EQ(CallLog(), std::vector<std::string>{c.ran}) << c.id;
    }
    CallLog().clear();
    // A command no target handles logs nothing and raises no error.
    Command(ID_TEST_UNHANDLED);
    EXPECT_TRUE(CallLog().empty());
}

TEST_F(CommandRoutingTest, ACommandItsRuleDisablesDoesNotRun)
{
    Doc()->m_enableDocOnly = FALSE;
    // The update rule runs before the command; with the command disabled, its handler is skipped.
    Command(ID_TEST_DOC);
    EXPECT_TRUE(CallLog().empty());
    Doc()->m_enableDocOnly = TRUE;
    Command(ID_TEST_DOC);
    EXPECT_EQ(CallLog(), std::vector<std::string>{"doc:doc"});
}

TEST_F(CommandRoutingTest, OpeningAMenuRunsItsItemsRules)
{
    QMenu* menu = Frame()->GetMenuPopup(1);
    QAction* docItem = MenuItem(1, 0);
    QAction* checkedItem = MenuItem(1, 1);
    QAction* unhandledItem = MenuItem(1, 2);

    Doc()->m_enableDocOnly = FALSE;
    Doc()->m_checked = TRUE;
    // Emitting aboutToShow runs each item's update rule, as opening the menu would.
    emit menu->aboutToShow();
    EXPECT_FALSE(docItem->isEnabled());
    EXPECT_TRUE(checkedItem->isChecked());
    EXPECT_TRUE(checkedItem->isEnabled());    // a rule that only checks leaves it enabled
    EXPECT_FALSE(unhandledItem->isEnabled()); // no rule and no handler

    Doc()->m_enableDocOnly = TRUE;
    Doc()->m_checked = FALSE;
    emit menu->aboutToShow();
    EXPECT_TRUE(docItem->isEnabled());
    EXPECT_FALSE(checkedItem->isChecked());

    // A menu item sends its command through the same routing.
    docItem->trigger();
    EXPECT_EQ(CallLog(), std::vector<std::string>{"doc:doc"});
}

TEST_F(CommandRoutingTest, TheRecentFileItemIsGreyedWhileTheListIsEmptyAndReplacedByItsEntries)
{
    // Up to four recent files. While the list is empty, the placeholder item shows greyed.
    m_app.LoadStdProfileSettings(4);
    QMenu* menu = Frame()->GetMenuPopup(0);
    emit menu->aboutToShow();
    QAction* placeholder = MenuItem(0, 2);
    EXPECT_EQ(placeholder->text(), QString::fromUtf8("最近使ったﾌｧｲﾙ"));
    EXPECT_FALSE(placeholder->isEnabled());

    m_app.AddToRecentFileList("/a/one.psq");
    m_app.AddToRecentFileList("/a/two.psq");
    // Entries appear newest first, numbered &1 and &2, and the placeholder is hidden from the
    // visible items.
    emit menu->aboutToShow();
    QStringList visible;
    for (QAction* a : menu->actions())
        if (a->isVisible() && !a->isSeparator())
            visible << a->text();
    EXPECT_EQ(visible, (QStringList{QString::fromUtf8("新規作成(&N)\tCtrl+N"), "&1 /a/two.psq", "&2 /a/one.psq",
                                    QString::fromUtf8("終了(&X)")}));
}

TEST_F(CommandRoutingTest, AcceleratorsAreTranslatedBeforeTheFocusedControlSeesTheKey)
{
    CView* view = Frame()->GetActiveView();
    auto* edit = new QLineEdit(view->GetWidget());
    edit->setText("ab");
    edit->setCursorPosition(1);
    // The window must be active for the key clicks to arrive at the focused edit.
    Frame()->GetWidget()->activateWindow();
    edit->setFocus();

    QTest::keyClick(edit, Qt::Key_X);    // the frame's X: the command, no typing
    QTest::keyClick(edit, Qt::Key_Left); // the document's command, the cursor stays
    EXPECT_EQ(CallLog(), (std::vector<std::string>{"frame:frame", "doc:doc"}));
    EXPECT_EQ(edit->text(), "ab");
    EXPECT_EQ(edit->cursorPosition(), 1);

    // A disabled command's key does nothing, and an unhandled one (Ctrl+C) does nothing either.
    CallLog().clear();
    Doc()->m_enableDocOnly = FALSE;
    QTest::keyClick(edit, Qt::Key_Left);
    // Neither key reaches the edit: the disabled document command and the unhandled copy command
    // both leave the cursor at 1.
    QTest::keyClick(edit, Qt::Key_C, Qt::ControlModifier);
    EXPECT_TRUE(CallLog().empty());
    EXPECT_EQ(edit->cursorPosition(), 1);

    // Keys outside the table reach the control.
    QTest::keyClick(edit, Qt::Key_Z);
    // Z is in no accelerator, so the edit inserts it at cursor position 1, turning "ab" into
    // "azb".
    EXPECT_EQ(edit->text(), "azb");
}

TEST_F(CommandRoutingTest, StatusPaneZeroShowsTheHighlightedItemsPromptThenTheIdleText)
{
    CStatusBar& bar = Frame()->m_statusBar;
    EXPECT_EQ(bar.GetPaneText(0), "2つのﾌｧｲﾙを見栄えよく合成します");
    // Hovering an item shows the first field of its registered string in pane 0.
    emit MenuItem(0, 0)->hovered();
    EXPECT_EQ(bar.GetPaneText(0), "新規にﾌｧｲﾙを作成");
    emit MenuItem(1, 0)->hovered();
    EXPECT_EQ(bar.GetPaneText(0), "文書の命令");
    // Hiding the menu puts the idle text back.
    emit Frame()->GetMenuPopup(1)->aboutToHide();
    EXPECT_EQ(bar.GetPaneText(0), "2つのﾌｧｲﾙを見栄えよく合成します");
}

} // namespace

namespace {

// A class without a table of its own uses its nearest base's.
class CPlainView : public CTestView {};

TEST(MessageMaps, AClassWithoutItsOwnTableUsesItsNearestBasesTable)
{
    CPlainView view;
    int code = 3;
    CallLog().clear();
    // The address of a local int goes as LPARAM; SendMessage returns only after the handler has
    // read it.
    EXPECT_EQ(view.SendMessage(WM_TEST_MESSAGE, 0, reinterpret_cast<LPARAM>(&code)), 0);
    // CPlainView has no table of its own, yet CTestView's entry for ID_TEST_SHARED handles the
    // command.
    EXPECT_TRUE(view.OnCmdMsg(ID_TEST_SHARED, CN_COMMAND, nullptr));
    // Only the view's own tables are searched here, so the application's id is not found and
    // OnCmdMsg returns FALSE.
    EXPECT_FALSE(view.OnCmdMsg(ID_TEST_APP, CN_COMMAND, nullptr));
    EXPECT_EQ(CallLog(), (std::vector<std::string>{"view:message 3", "view:shared"}));
}

} // namespace
