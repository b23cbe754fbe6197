// Start-up through the document template: document, frame and view; the command line; the
// framework's open, save and recent-file list.
#include "AfxGuiTestSupport.h"

#include <QMessageBox>
#include <QTimer>

#include <fstream>

#include "platform/afxgui/CCommandLineInfo.h"
#include "platform/afxgui/CRecentFileList.h"
#include "platform/afxgui/CSingleDocTemplate.h"
#include "platform/afxgui/FrameworkIds.h"
#include "platform/afx/WaitCursor.h"

namespace {

// Fixture that starts the test application the way a program's start-up does, then reaches the
// single template's document, the main frame and the frame's active view through unchecked casts.
class DocTemplateTest : public AfxGuiTest {
protected:
    // Sets the arguments before parsing so the parser sees them, and loads the profile with a
    // recent-file list of four entries before running the shell command, so a file opened from the
    // command line can join that list. Returns the shell command's result, which is FALSE when
    // opening a file fails.
    BOOL Start(std::vector<CString> arguments)
    {
        m_app.m_arguments = std::move(arguments);
        m_app.LoadStdProfileSettings(4);
        CCommandLineInfo info;
        m_app.ParseCommandLine(info);
        return m_app.ProcessShellCommand(info);
    }
    // front() needs at least one registered template; a single-document template holds at most one
    // document and one frame.
    CSingleDocTemplate& Template() { return *m_app.GetDocTemplates().front(); }
    CTestDoc* Doc() { return static_cast<CTestDoc*>(Template().GetDocument()); }
    // Null after a failed start, as the missing-file test checks; View() dereferences it, so call
    // View() only after a successful start.
    CTestFrame* Frame() { return static_cast<CTestFrame*>(m_app.m_pMainWnd); }
    CTestView* View() { return static_cast<CTestView*>(Frame()->GetActiveView()); }

    // Writes one line and a newline under the test directory and returns the full path; the test
    // document reads that line back into m_text.
    std::string WriteDocFile(const std::string& name, const std::string& line)
    {
        const std::string path = PathOf(name);
        std::ofstream(path) << line << "\n";
        return path;
    }

    CTestApp m_app;
};

TEST_F(DocTemplateTest, StartWithoutArgumentsCreatesDocumentFrameAndViewThenUpdatesAndShows)
{
    ASSERT_TRUE(Start({}));
    ASSERT_NE(Frame(), nullptr);
    ASSERT_NE(View(), nullptr);
    EXPECT_EQ(View()->GetDocument(), Doc());
    // The document holds exactly one view: GetNextView returns it and advances pos to null.
    POSITION pos = Doc()->GetFirstViewPosition();
    EXPECT_EQ(Doc()->GetNextView(pos), static_cast<CWnd*>(View()));
    EXPECT_EQ(pos, nullptr);
    // The document's new step runs with the view in place, then the view's initial update.
    EXPECT_EQ(CallLog(), (std::vector<std::string>{"doc:new", "view:initial"}));
    // The title is the template's untitled name, a separator, then the application title.
    EXPECT_EQ(Frame()->GetWindowText(), "新規ﾌｧｲﾙ - Ostrel合成");
    EXPECT_TRUE(Frame()->GetWidget()->isVisible());

    // The document reaches its view by message, as the program's broadcasts do.
    int code = 42;
    // The code travels as a pointer in lParam, and the view's handler logs the value it points to.
    SendMessage(View(), WM_TEST_MESSAGE, 0, reinterpret_cast<LPARAM>(&code));
    EXPECT_EQ(CallLog().back(), "view:message 42");
}

TEST_F(DocTemplateTest, StartWithAPathOpensItAndTitlesTheFrameWithItsName)
{
    const std::string path = WriteDocFile("work.psq", "stored");
    ASSERT_TRUE(Start({CString(path)}));
    EXPECT_EQ(Doc()->m_text, "stored");
    EXPECT_EQ(Doc()->GetPathName(), path);
    // The title shows only the file name, not its directory.
    EXPECT_EQ(Frame()->GetWindowText(), "work.psq - Ostrel合成");
    // Opening from the command line runs the initial update once, like the new-file path.
    EXPECT_EQ(View()->m_initialUpdates, 1);
}

TEST_F(DocTemplateTest, StartWithAPathThatCannotBeOpenedEndsWithoutWindowOrDocument)
{
    const std::string path = PathOf("missing.psq");
    // A path that cannot be opened makes the shell command fail, and the template drops the
    // document and frame it built, so no main window is left and one message names the path.
    EXPECT_FALSE(Start({CString(path)}));
    EXPECT_EQ(m_app.m_pMainWnd, nullptr);
    EXPECT_EQ(Template().GetDocument(), nullptr);
    EXPECT_EQ(Template().GetFrame(), nullptr);
    EXPECT_EQ(messages, (std::vector<std::string>{"ﾌｧｲﾙを開けません：" + path}));
}

TEST_F(DocTemplateTest, NewAndOpenReuseTheOneDocumentAndRunTheInitialUpdateEachTime)
{
    ASSERT_TRUE(Start({}));
    CTestFrame* frame = Frame();
    const std::string path = WriteDocFile("a.psq", "from file");
    // The answerer replaces the user: it checks that this is an open dialog with the expected
    // title and picks the prepared file.
    CFileDialog::SetAnswerer([&](CFileDialog& dlg) {
        EXPECT_TRUE(dlg.IsOpenDialog());
        EXPECT_STREQ(dlg.m_ofn.lpstrTitle, "開く");
        return CFileDialog::Answer{TRUE, 0, CString(path)};
    });
    // The command goes to the frame, and the one frame and document are reused rather than
    // rebuilt.
    frame->SendMessage(WM_COMMAND, ID_FILE_OPEN);
    EXPECT_EQ(Frame(), frame);
    EXPECT_EQ(Doc()->m_text, "from file");
    // Two initial updates: one at start and one at open.
    EXPECT_EQ(View()->m_initialUpdates, 2);

    // New resets the same document to its default text and untitled title, giving a third initial
    // update.
    frame->SendMessage(WM_COMMAND, ID_FILE_NEW);
    EXPECT_EQ(Doc()->m_text, "text");
    EXPECT_EQ(Doc()->GetTitle(), "新規ﾌｧｲﾙ");
    EXPECT_EQ(View()->m_initialUpdates, 3);
}

TEST_F(DocTemplateTest, SaveAsAsksForAPathAddingTheDocumentExtensionAndSaveThenReusesIt)
{
    ASSERT_TRUE(Start({}));
    Doc()->m_text = "saved";
    CFileDialog::SetAnswerer([&](CFileDialog& dlg) {
        EXPECT_FALSE(dlg.IsOpenDialog());
        EXPECT_STREQ(dlg.m_ofn.lpstrTitle, "名前を付けて保存");
        // The chosen name has no extension; the framework appends the document's extension, giving
        // out.psq.
        return CFileDialog::Answer{TRUE, 0, CString(PathOf("out"))};
    });
    // Save without a path is Save As.
    Frame()->SendMessage(WM_COMMAND, ID_FILE_SAVE);
    const std::string saved = PathOf("out.psq");
    EXPECT_EQ(Doc()->GetPathName(), saved);
    std::ifstream in(saved);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "saved");

    // Now that the document has a path, Save writes straight to it; this answerer fails the test
    // if any dialog appears.
    CFileDialog::SetAnswerer([](CFileDialog&) -> CFileDialog::Answer {
        ADD_FAILURE() << "Save with a path asks nothing";
        return {};
    });
    Doc()->m_text = "again";
    Frame()->SendMessage(WM_COMMAND, ID_FILE_SAVE);
    std::ifstream again(saved);
    std::getline(again, line);
    EXPECT_EQ(line, "again");
}

TEST_F(DocTemplateTest, RecentFilesAreReadFromAndWrittenToTheProfileNewestFirst)
{
    // The profile is seeded before start, so the list holds File1 as the newest entry and File2
    // next.
    WriteProfileString("Recent File List", "File1", "/old/one.psq");
    WriteProfileString("Recent File List", "File2", "/old/two.psq");
    ASSERT_TRUE(Start({}));
    ASSERT_EQ(m_app.m_pRecentFileList->GetCount(), 2);

    const std::string a = WriteDocFile("a.psq", "a");
    const std::string b = WriteDocFile("b.psq", "b");
    m_app.OpenDocumentFile(a.c_str());
    m_app.OpenDocumentFile(b.c_str());
    // The path does not exist, so the open fails and the list keeps its order.
    m_app.OpenDocumentFile("/old/two.psq"); // fails: not added
    m_app.OpenDocumentFile(a.c_str());      // moves to the top
    // ExitInstance writes the list back. Trace: after a the list is [a, one, two], after b it is
    // [b, a, one, two], and reopening a moves it up to [a, b, one, two].
    m_app.ExitInstance();
    EXPECT_EQ(GetProfileString("Recent File List", "File1"), a);
    EXPECT_EQ(GetProfileString("Recent File List", "File2"), b);
    EXPECT_EQ(GetProfileString("Recent File List", "File3"), "/old/one.psq");
    EXPECT_EQ(GetProfileString("Recent File List", "File4"), "/old/two.psq");

    // A fifth file pushes the oldest out.
    const std::string c = WriteDocFile("c.psq", "c");
    // c gives [c, a, b, one]: two falls off the end and one moves to File4.
    m_app.OpenDocumentFile(c.c_str());
    m_app.ExitInstance();
    EXPECT_EQ(GetProfileString("Recent File List", "File1"), c);
    EXPECT_EQ(GetProfileString("Recent File List", "File4"), "/old/one.psq");
}

TEST_F(DocTemplateTest, ARecentFileThatNoLongerOpensLeavesTheList)
{
    WriteProfileString("Recent File List", "File1", PathOf("gone.psq").c_str());
    ASSERT_TRUE(Start({}));
    // The first recent-file command opens its entry; the failed open removes the entry and shows
    // one message.
    Frame()->SendMessage(WM_COMMAND, ID_FILE_MRU_FILE1);
    EXPECT_EQ(m_app.m_pRecentFileList->GetCount(), 0);
    EXPECT_EQ(messages.size(), 1u);
}

// Paths within 30 characters stay whole. Longer paths lose leading directories, replaced by
// "/...", keeping those that fit: "/.../2026/summer/pair.psq" is 25 characters, and adding
// "pictures/" would make 34. A file name longer than the limit is shown alone.
TEST(RecentFileNames, AreShortenedToTheDisplayLengthKeepingTheFileName)
{
    const struct {
        const char* path;
        const char* shown;
    } cases[] = {
        {"/home/a/work.psq", "/home/a/work.psq"},
        {"/home/user/pictures/2026/summer/pair.psq", "/.../2026/summer/pair.psq"},
        {"/x/a-file-name-longer-than-thirty-characters.psq", "a-file-name-longer-than-thirty-characters.psq"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AfxAbbreviateName(c.path, 30), c.shown) << c.path;
}

} // namespace

namespace {

TEST_F(AfxGuiTest, TheUserInterfacesMessageBoxIsModalWithTheApplicationsTitleOkAndTheWarningIcon)
{
    AfxInstallUserInterface();
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    // The box is modal, so AfxMessageBox blocks; this zero-delay timer fires inside its event
    // loop, records the box and accepts it, which returns IDOK.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        title = box->windowTitle();
        text = box->text();
        icon = box->icon();
        buttons = box->standardButtons();
        box->accept();
    });
    EXPECT_EQ(AfxMessageBox("ﾌｧｲﾙが選択されていません"), IDOK);
    EXPECT_EQ(title, QString::fromUtf8("Ostrel合成"));
    EXPECT_EQ(text, QString::fromUtf8("ﾌｧｲﾙが選択されていません"));
    EXPECT_EQ(icon, QMessageBox::Warning);
    EXPECT_EQ(buttons, QMessageBox::Ok);

    // The begin call sets a wait override cursor and the end call removes it, leaving no override.
    AfxBeginWaitCursor();
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    AfxEndWaitCursor();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // Resets the wait cursor handler to an empty one before the test ends.
    SetWaitCursorHandler({});
}

} // namespace
