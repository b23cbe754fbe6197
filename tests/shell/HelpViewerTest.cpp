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

#include "common/UserInput.h"
#include "platform/afxgui/FrameworkIds.h"
#include "platform/afxgui/MessageMap.h"
#include "resources/Resource.h"
#include "shell/HelpViewer.h"

namespace {

std::string BuiltHelpFile()
{
    return QFileInfo(QCoreApplication::applicationDirPath() + "/../Ostrelmix.chm")
        .absoluteFilePath()
        .toStdString();
}

TEST_F(ShellTest, HelpCommandsWithoutAHelpFileSayTheHelpCannotStart)
{
    ASSERT_TRUE(Start()); // the help path names a file that does not exist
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

    ASSERT_TRUE(ShowHelpFile(path.c_str(), HelpPage::Search));
    window = HelpWindow();
    auto* query = window->findChild<QLineEdit*>();
    ASSERT_NE(query, nullptr);
    query->setText(QString::fromUtf8("ﾄﾘﾑ"));
    QTest::keyClick(query, Qt::Key_Return);
    QListWidget* results = nullptr;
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
    return {};
}

TEST_F(ShellTest, HelpContentsFollowThePageShownByLinkHistoryAndSearch)
{
    const std::string path = BuiltHelpFile();
    if (!std::filesystem::exists(path))
        GTEST_SKIP() << "no help file was built: " << path;
    ASSERT_TRUE(ShowHelpFile(path.c_str(), HelpPage::Contents));
    QPointer<QWidget> window = HelpWindow();
    ASSERT_NE(window, nullptr);
    auto* browser = window->findChild<QTextBrowser*>();
    auto* tabs = window->findChild<QTabWidget*>();
    auto* query = window->findChild<QLineEdit*>();
    ASSERT_TRUE(browser && tabs && query);
    auto* contents = qobject_cast<QListWidget*>(tabs->widget(0));
    ASSERT_NE(contents, nullptr);
    QListWidget* results = nullptr;
    for (auto* list : window->findChildren<QListWidget*>())
        if (list->parentWidget() == query->parentWidget())
            results = list;
    ASSERT_NE(results, nullptr);

    // The page shown, and the contents entry that is current and the only one highlighted.
    const auto shown = [&] {
        QString entry = contents->currentItem() ? contents->currentItem()->text() : QString();
        const QList<QListWidgetItem*> selected = contents->selectedItems();
        if (selected.size() != 1 || selected.front() != contents->currentItem())
            entry += QStringLiteral(" (highlighted: %1)").arg(selected.size());
        return (browser->source().path() + ' ' + entry).toStdString();
    };
    // Back (Alt+Left) and forward (Alt+Right), typed into the page after a click on it.
    const auto history = [&](Qt::Key key) {
        EXPECT_TRUE(UserClick(browser->viewport(), Qt::LeftButton, QPoint(browser->viewport()->width() - 5, 5)));
        UserKey(browser, key, Qt::AltModifier);
    };
    EXPECT_EQ(shown(), "index.html Ostrel合成 のヘルプ");

    // An entry of the contents shows its page, and back comes to the first one.
    QListWidgetItem* fill = contents->item(4);
    EXPECT_TRUE(UserClick(contents->viewport(), Qt::LeftButton, contents->visualItemRect(fill).center()));
    EXPECT_EQ(shown(), "fill.html 合成する");
    history(Qt::Key_Left);
    EXPECT_EQ(shown(), "index.html Ostrel合成 のヘルプ");

    // A link of the page, then back and forward.
    const QPoint link = LinkPoint(*browser, QStringLiteral("place.html"));
    ASSERT_FALSE(link.isNull());
    EXPECT_TRUE(UserClick(browser->viewport(), Qt::LeftButton, link));
    EXPECT_EQ(shown(), "place.html 位置と大きさを合わせる");
    history(Qt::Key_Left);
    EXPECT_EQ(shown(), "index.html Ostrel合成 のヘルプ");
    history(Qt::Key_Right);
    EXPECT_EQ(shown(), "place.html 位置と大きさを合わせる");

    // A page opened from the search results, then back.
    QTabBar* tabBar = tabs->tabBar();
    EXPECT_TRUE(UserClick(tabBar, Qt::LeftButton, tabBar->tabRect(1).center()));
    EXPECT_TRUE(UserType(query, QStringLiteral("JPEG")));
    UserKey(query, Qt::Key_Return);
    ASSERT_EQ(results->count(), 1);
    EXPECT_TRUE(
        UserClick(results->viewport(), Qt::LeftButton, results->visualItemRect(results->item(0)).center()));
    UserKey(results, Qt::Key_Return);
    EXPECT_EQ(shown(), "save.html 保存する");
    history(Qt::Key_Left);
    EXPECT_EQ(shown(), "place.html 位置と大きさを合わせる");
    window->close();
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
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        // The contents list has the focus first, the search field on the search page.
        if (page == HelpPage::Contents)
            window->findChild<QListWidget*>()->setFocus();
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        ASSERT_EQ(focused->window(), window.data());
        QTest::keyClick(focused, Qt::Key_Escape);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(window.isNull()) << static_cast<int>(page);
        if (window)
            window->close();
    }
}

} // namespace
