// The help window over the CHM file built with the program, and the message of a missing file.
#include "ShellTestSupport.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QTabBar>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTest>
#include <QTextBrowser>

#include <functional>
#include <string>

#include "common/UserInput.h"
#include "platform/afxgui/FrameworkIds.h"
#include "platform/afxgui/MessageMap.h"
#include "resources/Resource.h"
#include "shell/HelpViewer.h"

namespace {

// The help file is looked for beside the executable's parent folder and made absolute. Each test
// that needs it skips when it is missing, so the suite still passes without a help build.
std::string BuiltHelpFile()
{
    return QFileInfo(QCoreApplication::applicationDirPath() + "/../Ostrelmix.chm")
        .absoluteFilePath()
        .toStdString();
}

TEST_F(ShellTest, HelpCommandsWithoutAHelpFileSayTheHelpCannotStart)
{
    ASSERT_TRUE(Start()); // the help path names a file that does not exist
    // Both commands go straight through OnCmdMsg rather than the menu, and each reports the
    // failure on its own, which is why the expected list holds the message twice.
    Frame()->OnCmdMsg(ID_HELP, CN_COMMAND, nullptr);
    Frame()->OnCmdMsg(ID_HELP_SEARCH, CN_COMMAND, nullptr);
    EXPECT_EQ(messages,
              (std::vector<std::string>{"ヘルプの起動に失敗しました。", "ヘルプの起動に失敗しました。"}));
}

TEST_F(ShellTest, HelpWindowShowsTheContentsAndFindsPagesByWord)
{
    const std::string path = BuiltHelpFile();
    if (!std::filesystem::exists(path))
        GTEST_SKIP() << "no help file was built: " << path;
    ASSERT_TRUE(ShowHelpFile(path.c_str(), HelpPage::Contents));
    QWidget* window = HelpWindow();
    ASSERT_NE(window, nullptr);
    auto* browser = window->findChild<QTextBrowser*>();
    ASSERT_NE(browser, nullptr);
    EXPECT_TRUE(browser->toPlainText().contains(QString::fromUtf8("左右 2 枚の画像")));
    EXPECT_TRUE(messages.empty());

    // Showing the search page finds the same window again. findChild returns the first QLineEdit,
    // which is the search field.
    ASSERT_TRUE(ShowHelpFile(path.c_str(), HelpPage::Search));
    window = HelpWindow();
    auto* query = window->findChild<QLineEdit*>();
    ASSERT_NE(query, nullptr);
    query->setText(QString::fromUtf8("ﾄﾘﾑ"));
    // Return runs the search. Only then does the results list fill.
    QTest::keyClick(query, Qt::Key_Return);
    QListWidget* results = nullptr;
    // The results list is recognised as the QListWidget that shares the query's parent. The
    // contents list is also a QListWidget, so findChild alone could return it instead. When
    // several lists match, the last one found wins.
    for (auto* list : window->findChildren<QListWidget*>())
        if (list->parentWidget() == query->parentWidget())
            results = list;
    ASSERT_NE(results, nullptr);
    ASSERT_EQ(results->count(), 1);
    EXPECT_EQ(results->item(0)->text(), QString::fromUtf8("位置と大きさを合わせる"));
    window->close();
}

// Where the browser shows the text of the link to `href`, in its viewport's coordinates.
QPoint LinkPoint(QTextBrowser& browser, const QString& href)
{
    // Every block and fragment is walked, and the first anchor fragment whose href equals `href`
    // is used. Cursor rectangles at its start and end give a box whose centre lies midway along
    // the link text. For example, a start at (10,20) and an end bottom at (70,36) give the point
    // (40,28).
    for (QTextBlock block = browser.document()->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment text = it.fragment();
            if (!text.charFormat().isAnchor() || text.charFormat().anchorHref() != href)
                continue;
            QTextCursor cursor(browser.document());
            cursor.setPosition(text.position());
            const QRect first = browser.cursorRect(cursor);
            cursor.setPosition(text.position() + text.length());
            return QRect(first.topLeft(), browser.cursorRect(cursor).bottomLeft()).center();
        }
    }
    // A null point means no matching link was found; callers assert on isNull.
    return {};
}

// The parts of the help window a user works with.
struct HelpParts {
    // A QPointer lets Complete() and later uses see that the window has been deleted.
    QPointer<QWidget> window;
    QTextBrowser* browser = nullptr;
    QTabWidget* tabs = nullptr;
    QListWidget* contents = nullptr;
    QLineEdit* query = nullptr;
    QListWidget* results = nullptr;

    explicit HelpParts(QWidget* help) : window(help)
    {
        // A null window leaves every part null, so Complete() is false.
        if (!help)
            return;
        browser = help->findChild<QTextBrowser*>();
        tabs = help->findChild<QTabWidget*>();
        query = help->findChild<QLineEdit*>();
        // The contents list is taken as the first tab's widget. It stays null if that widget is
        // not a QListWidget.
        if (tabs)
            contents = qobject_cast<QListWidget*>(tabs->widget(0));
        // Results are matched by the same rule as in the search test: the list that shares the
        // query's parent.
        for (auto* list : help->findChildren<QListWidget*>())
            if (query && list->parentWidget() == query->parentWidget())
                results = list;
    }
    bool Complete() const { return window && browser && tabs && contents && query && results; }

    // The page shown, and the contents entry that is current and the only one highlighted.
    std::string Shown() const
    {
        // The result is the source's path, a space, then the current entry's text. " (highlighted:
        // n)" is appended when the selection is not exactly the current item; for example, two
        // selected entries give "fill.html <entry> (highlighted: 2)". Only path() is used, so any
        // scheme or fragment of the source drops out.
        QString entry = contents->currentItem() ? contents->currentItem()->text() : QString();
        const QList<QListWidgetItem*> selected = contents->selectedItems();
        if (selected.size() != 1 || selected.front() != contents->currentItem())
            entry += QStringLiteral(" (highlighted: %1)").arg(selected.size());
        return (browser->source().path() + ' ' + entry).toStdString();
    }
    // A click on the page where it shows no link.
    ::testing::AssertionResult ClickPage() const
    {
        // The click lands 5 pixels in from the viewport's top-right corner, a spot with no link on
        // these pages.
        return UserClick(browser->viewport(), Qt::LeftButton, QPoint(browser->viewport()->width() - 5, 5));
    }
    ::testing::AssertionResult ClickEntry(QListWidget* list, int row) const
    {
        // The click goes to the centre of the row's rectangle. The row must exist.
        return UserClick(list->viewport(), Qt::LeftButton, list->visualItemRect(list->item(row)).center());
    }
    // The search page, with the topics that hold `words` listed.
    ::testing::AssertionResult SearchFor(const QString& words) const
    {
        QTabBar* tabBar = tabs->tabBar();
        // The second tab is taken as the search page. The first step that fails ends the search,
        // and its result is returned.
        if (auto clicked = UserClick(tabBar, Qt::LeftButton, tabBar->tabRect(1).center()); !clicked)
            return clicked;
        if (auto typed = UserType(query, words); !typed)
            return typed;
        UserKey(query, Qt::Key_Return);
        return ::testing::AssertionSuccess();
    }
};

TEST_F(ShellTest, HelpContentsFollowThePageShownByLinkHistoryAndSearch)
{
    const std::string path = BuiltHelpFile();
    if (!std::filesystem::exists(path))
        GTEST_SKIP() << "no help file was built: " << path;
    ASSERT_TRUE(ShowHelpFile(path.c_str(), HelpPage::Contents));
    const HelpParts help(HelpWindow());
    ASSERT_TRUE(help.Complete());
    QTextBrowser* browser = help.browser;
    QListWidget* contents = help.contents;
    QListWidget* results = help.results;
    // Back (Alt+Left) and forward (Alt+Right), typed into the page after a click on it.
    const auto history = [&](Qt::Key key) {
        EXPECT_TRUE(help.ClickPage());
        UserKey(browser, key, Qt::AltModifier);
    };
    EXPECT_EQ(help.Shown(), "index.html Ostrel合成 のヘルプ");

    // An entry of the contents shows its page, and back comes to the first one.
    EXPECT_TRUE(help.ClickEntry(contents, 4));
    EXPECT_EQ(help.Shown(), "fill.html 合成する");
    history(Qt::Key_Left);
    EXPECT_EQ(help.Shown(), "index.html Ostrel合成 のヘルプ");

    // A link of the page, then back and forward.
    const QPoint link = LinkPoint(*browser, QStringLiteral("place.html"));
    // A null point would mean the index page has no link to place.html.
    ASSERT_FALSE(link.isNull());
    EXPECT_TRUE(UserClick(browser->viewport(), Qt::LeftButton, link));
    EXPECT_EQ(help.Shown(), "place.html 位置と大きさを合わせる");
    history(Qt::Key_Left);
    EXPECT_EQ(help.Shown(), "index.html Ostrel合成 のヘルプ");
    history(Qt::Key_Right);
    EXPECT_EQ(help.Shown(), "place.html 位置と大きさを合わせる");

    // A page opened from the search results, then back.
    EXPECT_TRUE(help.SearchFor(QStringLiteral("JPEG")));
    ASSERT_EQ(results->count(), 1);
    // A click only selects the result; the Return that follows opens the page. Back then returns
    // to place.html, the page before the search.
    EXPECT_TRUE(help.ClickEntry(results, 0));
    UserKey(results, Qt::Key_Return);
    EXPECT_EQ(help.Shown(), "save.html 保存する");
    history(Qt::Key_Left);
    EXPECT_EQ(help.Shown(), "place.html 位置と大きさを合わせる");
    help.window->close();
}

TEST_F(ShellTest, HelpHistoryKeysGoOneStepWhereverTheFocusLies)
{
    const std::string path = BuiltHelpFile();
    if (!std::filesystem::exists(path))
        GTEST_SKIP() << "no help file was built: " << path;
    // How a user puts the focus into each part without opening another page, and the widget that
    // then holds it.
    struct Place {
        const char* name;
        std::function<QWidget*(const HelpParts&)> focus;
    };
    const Place places[] = {
        {"contents",
         [](const HelpParts& h) -> QWidget* {
             // The current row is the page already shown, so the click moves the focus without
             // navigating.
             EXPECT_TRUE(h.ClickEntry(h.contents, h.contents->currentRow()));
             return h.contents;
         }},
        {"search field",
         [](const HelpParts& h) -> QWidget* {
             EXPECT_TRUE(h.SearchFor(QStringLiteral("JPEG")));
             return h.query;
         }},
        {"results",
         [](const HelpParts& h) -> QWidget* {
             EXPECT_TRUE(h.SearchFor(QStringLiteral("JPEG")));
             EXPECT_TRUE(h.ClickEntry(h.results, 0));
             return h.results;
         }},
        {"page",
         [](const HelpParts& h) -> QWidget* {
             EXPECT_TRUE(h.ClickPage());
             return h.browser;
         }},
    };
    for (const Place& place : places) {
        SCOPED_TRACE(place.name);
        ASSERT_TRUE(ShowHelpFile(path.c_str(), HelpPage::Contents));
        const HelpParts help(HelpWindow());
        ASSERT_TRUE(help.Complete());
        // Three pages in the history, so that going back twice shows.
        ASSERT_TRUE(help.ClickEntry(help.contents, 4));
        ASSERT_TRUE(help.ClickEntry(help.contents, 2));
        ASSERT_EQ(help.Shown(), "place.html 位置と大きさを合わせる");
        QWidget* focused = place.focus(help);
        // If focusing had failed, the keys below would go to another widget and the test would
        // prove nothing.
        ASSERT_EQ(QApplication::focusWidget(), focused);
        ASSERT_EQ(help.Shown(), "place.html 位置と大きさを合わせる");

        UserKey(focused, Qt::Key_Left, Qt::AltModifier);
        EXPECT_EQ(help.Shown(), "fill.html 合成する");
        UserKey(focused, Qt::Key_Right, Qt::AltModifier);
        EXPECT_EQ(help.Shown(), "place.html 位置と大きさを合わせる");
        // The history keys must not move the focus away from the part where they were typed.
        EXPECT_EQ(QApplication::focusWidget(), focused);
        help.window->close();
    }
}

TEST_F(ShellTest, EscClosesTheHelpWindowWhereverItsFocusLies)
{
    const std::string path = BuiltHelpFile();
    if (!std::filesystem::exists(path))
        GTEST_SKIP() << "no help file was built: " << path;
    for (HelpPage page : {HelpPage::Contents, HelpPage::Search}) {
        ASSERT_TRUE(ShowHelpFile(path.c_str(), page));
        QPointer<QWidget> window = HelpWindow();
        ASSERT_NE(window, nullptr);
        // The window is activated and awaited so that QApplication::focusWidget() returns a widget
        // inside it.
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        // The contents list has the focus first, the search field on the search page.
        if (page == HelpPage::Contents)
            window->findChild<QListWidget*>()->setFocus();
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        ASSERT_EQ(focused->window(), window.data());
        QTest::keyClick(focused, Qt::Key_Escape);
        // Deferred deletions are run so that a window removed with deleteLater is destroyed and
        // the QPointer becomes null before the check.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(window.isNull()) << static_cast<int>(page);
        // A window that survived is closed so that the next page starts from a new window.
        if (window)
            window->close();
    }
}

} // namespace
