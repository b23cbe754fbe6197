// The help window over the CHM file built with the program, and the message of a missing file.
#include "ShellTestSupport.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QTest>
#include <QTextBrowser>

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
