/*
 * Tests the document class through a small document whose content is its lines. LinesDoc's
 * Serialize writes each line on storing and, on loading, reads every line before deciding whether
 * to keep them, so a refused file leaves the old content. The tests check five things: the order
 * of views; save and open, which set the path and title only on success; an empty file passed to
 * the reader; save failures reported as framework messages; and a new document, which clears the
 * path. `messages` holds the message-box texts the fixture records.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/FileSizeLimit.h"
#include "common/IsolatedTest.h"
#include "platform/afx/CArchive.h"
#include "platform/afx/CDocument.h"
#include "platform/afx/MessageBox.h"
#include "platform/win/CWnd.h"

namespace {

// A document whose content is its lines; a first line "bad" is refused as a foreign format.
class LinesDoc : public CDocument {
public:
    // Storing ends each line with LF. Loading uses ReadString(CString), which yields lines without
    // their ends, until it returns false at the end of the file.
    void Serialize(CArchive& ar) override
    {
        // Counted so that a test can tell whether the reader ran at all, for example on an empty
        // file.
        serializeCalls++;
        if (ar.IsStoring()) {
            for (const auto& l : lines)
                ar.WriteString((l + "\n").c_str());
            return;
        }
        std::vector<std::string> read;
        CString line;
        while (ar.ReadString(line))
            read.push_back(line);
        if (!read.empty() && read[0] == "bad") {
            ar.SetFormatRejected();
            return;
        }
        lines = read;
    }

    // The document's content: one string per line, without line ends.
    std::vector<std::string> lines;
    int serializeCalls = 0;
};

class CDocumentTest : public IsolatedTest {};

} // namespace

TEST_F(CDocumentTest, ViewsKeepTheirOrder)
{
    CWnd a, b, c;
    CDocument doc;
    EXPECT_EQ(doc.GetFirstViewPosition(), nullptr);
    doc.AddView(&a);
    doc.AddView(&b);
    doc.AddView(&c);
    // Adding a view that is already listed adds no second entry: the walk below yields b only
    // once.
    doc.AddView(&b);
    doc.RemoveView(&a);
    std::vector<CWnd*> seen;
    // GetNextView returns the view at pos and moves pos on; pos becomes null after the last view,
    // which ends the loop.
    for (POSITION pos = doc.GetFirstViewPosition(); pos;)
        seen.push_back(doc.GetNextView(pos));
    EXPECT_EQ(seen, (std::vector<CWnd*>{&b, &c}));
}

TEST_F(CDocumentTest, SaveThenOpenSetsThePathOnlyWhenTheWholeStepSucceeded)
{
    LinesDoc doc;
    doc.lines = {"-psq1.0-", "行"};
    const std::string saved = PathOf("work.psq");
    // DoSave writes through Serialize, then sets the path to the saved file and the title to its
    // file name part.
    ASSERT_TRUE(doc.DoSave(saved.c_str()));
    EXPECT_EQ(ReadFile(saved), "-psq1.0-\n行\n");
    EXPECT_EQ(doc.GetPathName(), saved);
    EXPECT_EQ(doc.GetTitle(), "work.psq");

    LinesDoc other;
    ASSERT_TRUE(other.OpenDocumentFile(saved.c_str()));
    EXPECT_EQ(other.lines, doc.lines);
    EXPECT_EQ(other.GetPathName(), saved);

    // A refused format, a missing file: FALSE, the path stays.
    const std::string bad = WriteFile("bad.psq", "bad\nx\n");
    EXPECT_FALSE(other.OpenDocumentFile(bad.c_str()));
    EXPECT_TRUE(messages.empty()) << "a refused format has no framework message";
    const std::string missing = PathOf("missing.psq");
    // A file that cannot be opened gives a message made of a fixed prefix and the path, and also
    // leaves the path and lines as they were.
    EXPECT_FALSE(other.OpenDocumentFile(missing.c_str()));
    EXPECT_EQ(messages, (std::vector<std::string>{"ﾌｧｲﾙを開けません：" + missing}));
    EXPECT_EQ(other.GetPathName(), saved);
    EXPECT_EQ(other.lines, doc.lines);
}

TEST_F(CDocumentTest, AnEmptyFileIsReadLikeAnyOther)
{
    LinesDoc doc;
    doc.lines = {"kept"};
    const std::string empty = WriteFile("empty.psq", "");
    // An empty file still opens: Serialize runs once, reads no lines and replaces "kept" with an
    // empty list.
    EXPECT_TRUE(doc.OpenDocumentFile(empty.c_str()));
    EXPECT_EQ(doc.serializeCalls, 1) << "the document's reader judges it";
    EXPECT_EQ(doc.lines, std::vector<std::string>{});
    EXPECT_EQ(doc.GetPathName(), empty);
}

TEST_F(CDocumentTest, SaveFailuresAreReportedAndKeepThePath)
{
    LinesDoc doc;
    doc.lines.assign(2000, "0123456789");
    doc.SetPathName("/old/path.psq");
    // The folder does not exist, so the open fails before anything is written.
    EXPECT_FALSE(doc.DoSave(PathOf("no/such/folder/x.psq").c_str()));
    {
        // The document (22000 bytes) does not fit on the disk.
        const FileSizeLimit full(1024);
        EXPECT_FALSE(doc.DoSave(PathOf("full.psq").c_str()));
    }
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0], "ﾌｧｲﾙを保存できません：" + PathOf("no/such/folder/x.psq"));
    EXPECT_EQ(messages[1], "ﾌｧｲﾙを保存できません：" + PathOf("full.psq"));
    EXPECT_FALSE(std::filesystem::exists(PathOf("full.psq")));
    EXPECT_EQ(doc.GetPathName(), "/old/path.psq");
}

TEST_F(CDocumentTest, NewDocumentEmptiesThePath)
{
    LinesDoc doc;
    doc.SetPathName("/a/b.psq");
    // A new document has no path, even if one was set before.
    EXPECT_TRUE(doc.OnNewDocument());
    EXPECT_EQ(doc.GetPathName(), "");
}
