/*
 * Tests the work-state file: text that starts with the line -psq1.0-, followed by tagged sections
 * such as [FILE1], [MOVEX] or [BORDER], each with its value lines, and ends at an EOF line. State,
 * Capture and Apply move every stored field, plus the selected boundary, between a document and a
 * comparable value. Each test sets up a document from a State, saves, reads or opens, and compares
 * Captures. Covered are the exact text written, how the reader tolerates and clamps input,
 * malformed files that change nothing, opening the named images at the marks' scale, and memory
 * running out in the middle of an open.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "DocTestSupport.h"
#include "common/AllocationPeak.h"
#include "fill/CTeachEdge.h"

namespace {

const char kBadFormat[] = "ﾌｧｲﾙ形式が無効です。作業状態は読み込まれません";

// Everything the work-state file stores, plus the selected boundary (its index, -1 for none).
struct State {
    // file1 and file2 are the images' paths; r1 and r2 hold m_resize1 and m_resize2.
    std::string file1, file2;
    int moveX = 0, moveY = 0, trim1 = 0, trim2 = 0;
    std::array<int, 2> r1{}, r2{};
    std::array<int, 3> con1{}, con2{}, bri1{}, bri2{};
    std::vector<std::array<int, 5>> borders; // count, y0, strength0, y1, strength1
    int selected = -1;
    // The defaulted comparison covers every member, so a Capture that differs in any field fails
    // EXPECT_EQ.
    bool operator==(const State&) const = default;
};

// Prints every field, so gtest can show both States when a comparison fails.
std::ostream& operator<<(std::ostream& os, const State& s)
{
    os << "files '" << s.file1 << "' '" << s.file2 << "' move " << s.moveX << "," << s.moveY << " trim " << s.trim1
       << "," << s.trim2 << " marks " << s.r1[0] << "," << s.r1[1] << "," << s.r2[0] << "," << s.r2[1] << " con "
       << s.con1[0] << "," << s.con1[1] << "," << s.con1[2] << "/" << s.con2[0] << "," << s.con2[1] << ","
       << s.con2[2] << " bri " << s.bri1[0] << "," << s.bri1[1] << "," << s.bri1[2] << "/" << s.bri2[0] << ","
       << s.bri2[1] << "," << s.bri2[2] << " borders";
    for (const auto& b : s.borders)
        os << " [" << b[0] << " " << b[1] << " " << b[2] << " " << b[3] << " " << b[4] << "]";
    return os << " selected " << s.selected;
}

State Capture(const CPastiqDoc& d)
{
    State s;
    s.file1 = d.m_source1.m_file;
    s.file2 = d.m_source2.m_file;
    s.moveX = d.m_moveX;
    s.moveY = d.m_moveY;
    s.trim1 = d.m_trim1;
    s.trim2 = d.m_trim2;
    s.r1 = {d.m_resize1[0], d.m_resize1[1]};
    s.r2 = {d.m_resize2[0], d.m_resize2[1]};
    for (int c = 0; c < 3; c++) {
        s.con1[c] = d.m_source1.m_contrast[c];
        s.con2[c] = d.m_source2.m_contrast[c];
        s.bri1[c] = d.m_source1.m_bright[c];
        s.bri2[c] = d.m_source2.m_bright[c];
    }
    int index = 0;
    const CObList& list = d.m_gapFillParam.m_borders;
    // pos is compared before GetNext advances it, so selected becomes the index of the element at
    // m_currentBorder. It stays -1 when m_currentBorder matches no element, as with nullptr.
    for (POSITION pos = list.GetHeadPosition(); pos; index++) {
        if (pos == d.m_currentBorder)
            s.selected = index;
        const auto* e = static_cast<const CTeachEdge*>(list.GetNext(pos));
        // Only the count and the two ends are captured, which is all a work-state file stores of a
        // boundary.
        s.borders.push_back({e->m_count, e->m_y[0], e->m_strength[0], e->m_y[1], e->m_strength[1]});
    }
    return s;
}

void Apply(CPastiqDoc& d, const State& s)
{
    d.m_source1.m_file = s.file1;
    d.m_source2.m_file = s.file2;
    d.m_moveX = s.moveX;
    d.m_moveY = s.moveY;
    d.m_trim1 = s.trim1;
    d.m_trim2 = s.trim2;
    for (int i = 0; i < 2; i++) {
        d.m_resize1[i] = s.r1[i];
        d.m_resize2[i] = s.r2[i];
    }
    for (int c = 0; c < 3; c++) {
        d.m_source1.m_contrast[c] = s.con1[c];
        d.m_source2.m_contrast[c] = s.con2[c];
        d.m_source1.m_bright[c] = s.bri1[c];
        d.m_source2.m_bright[c] = s.bri2[c];
    }
    // The list is emptied first, so applying twice does not double the boundaries. The selection
    // is then found again by index, because POSITIONs into the old list no longer hold.
    d.m_drawFunc.DeleteAllEdges(d.m_gapFillParam.m_borders);
    for (const auto& b : s.borders) {
        CTeachEdge e{};
        e.m_count = b[0];
        e.m_y[0] = b[1];
        e.m_strength[0] = b[2];
        e.m_y[1] = b[3];
        e.m_strength[1] = b[4];
        d.m_drawFunc.AddEdge(d.m_gapFillParam.m_borders, e);
    }
    d.m_currentBorder = s.selected < 0 ? nullptr : d.m_gapFillParam.m_borders.FindIndex(s.selected);
}

// The state of the example of the file format.
State Example()
{
    State s;
    s.file1 = "D:\\scan\\a.jpg";
    s.file2 = "D:\\scan\\b.jpg";
    s.moveX = 12;
    s.moveY = -3;
    s.trim1 = 2;
    s.r1 = {10, 14};
    s.r2 = {480, 500};
    s.con1 = {5, 0, 0};
    s.bri1 = {0, -8, 0};
    s.borders = {{2, 35, 50, 40, 50}};
    s.selected = 0;
    return s;
}

// The layout of a saved file: sections in a fixed order, zeros written for unset values, and one
// BORDER section per boundary holding its count and then the row and strength of each end.
const char kExampleFile[] = "-psq1.0-\n[FILE1]\nD:\\scan\\a.jpg\n[FILE2]\nD:\\scan\\b.jpg\n"
                            "[MOVEX]\n12\n[MOVEY]\n-3\n[TRIM1]\n2\n[TRIM2]\n0\n"
                            "[RESIZE1]\n10\n14\n[RESIZE2]\n480\n500\n"
                            "[CONTRAST1]\n5\n0\n0\n[CONTRAST2]\n0\n0\n0\n"
                            "[BRIGHT1]\n0\n-8\n0\n[BRIGHT2]\n0\n0\n0\n"
                            "[BORDER]\n2\n35\n50\n40\n50\nEOF\n";

std::string WithCrLf(const std::string& text)
{
    std::string out;
    for (char c : text) {
        // Inserts a CR before every LF, turning the file into CRLF lines.
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

std::string Replace(std::string text, const std::string& from, const std::string& to)
{
    // The search resumes after the inserted text, so a replacement that contains its own pattern
    // is not scanned again.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// A state that differs from the defaults everywhere, with two boundaries, the second selected.
State Baseline()
{
    // Every field differs from its default, so a field that a read wrongly sets or fails to keep
    // shows up in the comparison.
    State s;
    s.file1 = "p1";
    s.file2 = "p2";
    s.moveX = 1;
    s.moveY = 2;
    s.trim1 = 3;
    s.trim2 = 4;
    s.r1 = {5, 6};
    s.r2 = {7, 8};
    s.con1 = {9, 10, 11};
    s.con2 = {12, 13, 14};
    s.bri1 = {15, 16, 17};
    s.bri2 = {18, 19, 20};
    s.borders = {{2, 1, 50, 2, 50}, {2, 3, 50, 4, 50}};
    s.selected = 1;
    return s;
}

class WorkStateTest : public DocTest {
protected:
    // Reads the file into a document holding the baseline, through the framework's read step
    // alone (no image is loaded). Returns the step's result.
    BOOL ReadOnly(const std::string& bytes)
    {
        CPastiqDoc& d = NewDoc();
        Apply(d, Baseline());
        const std::string path = WriteFile("in.psq", bytes);
        // Calls the base class's open directly, bypassing CPastiqDoc's override, so only the file
        // is parsed and no image is loaded.
        return d.CDocument::OnOpenDocument(path.c_str());
    }
};

} // namespace

TEST_F(WorkStateTest, TheExampleIsWrittenLineForLine)
{
    CPastiqDoc& d = NewDoc();
    Apply(d, Example());
    const std::string path = Path("example.psq");
    ASSERT_TRUE(d.DoSave(path.c_str()));
    EXPECT_EQ(ReadFile(path), kExampleFile);
    // Saving must not alter the document it writes from.
    EXPECT_EQ(Capture(d), Example()) << "saving changes no field";

    // Without images and boundaries: two empty path lines, and EOF right after the brightness.
    CPastiqDoc& fresh = NewDoc();
    // A fresh document writes -1 for each mark and no BORDER section.
    ASSERT_TRUE(fresh.DoSave(path.c_str()));
    EXPECT_EQ(ReadFile(path), "-psq1.0-\n[FILE1]\n\n[FILE2]\n\n[MOVEX]\n0\n[MOVEY]\n0\n[TRIM1]\n0\n"
                              "[TRIM2]\n0\n[RESIZE1]\n-1\n-1\n[RESIZE2]\n-1\n-1\n"
                              "[CONTRAST1]\n0\n0\n0\n[CONTRAST2]\n0\n0\n0\n"
                              "[BRIGHT1]\n0\n0\n0\n[BRIGHT2]\n0\n0\n0\nEOF\n");
}

TEST_F(WorkStateTest, TheExampleReadsTheSameWithCrLfAndInAnyOrder)
{
    const std::string reversed =
        "-psq1.0-\n[BORDER]\n2\n35\n50\n40\n50\n[BRIGHT2]\n0\n0\n0\n[BRIGHT1]\n0\n-8\n0\n"
        "[CONTRAST2]\n0\n0\n0\n[CONTRAST1]\n5\n0\n0\n[RESIZE2]\n480\n500\n[RESIZE1]\n10\n14\n"
        "[TRIM2]\n0\n[TRIM1]\n2\n[MOVEY]\n-3\n[MOVEX]\n12\n[FILE2]\nD:\\scan\\b.jpg\n"
        "[FILE1]\nD:\\scan\\a.jpg\nEOF\n";
    const State expected = Example();
    // Plain LF, CRLF, and sections in reverse order must all read back as the same state.
    for (const std::string& file : {std::string(kExampleFile), WithCrLf(kExampleFile), reversed}) {
        ASSERT_TRUE(ReadOnly(file));
        EXPECT_EQ(Capture(*doc), expected);
    }
    EXPECT_TRUE(messages.empty());
}

TEST_F(WorkStateTest, ReadingFollowsTheTagsLineByLine)
{
    using Change = std::function<void(State&)>;
    const std::string p300(300, 'q');
    const std::string p4095 = "/" + std::string(4094, 'r');
    // As the cases show, values read like atoi: leading spaces and a sign are taken, digits stop
    // at the first other character, and no digits gives 0. Tags match only whole lines in exact
    // case, with no surrounding spaces. Unmatched and blank lines are skipped, and a repeated tag
    // keeps its last value.
    const struct {
        std::string body; // after the magic line
        Change change;    // from the baseline, beyond the boundaries being replaced
    } cases[] = {
        {"", [](State&) {}},
        {"[MOVEX]\nabc\n", [](State& s) { s.moveX = 0; }},
        {"[MOVEX]\n 12a\n", [](State& s) { s.moveX = 12; }},
        {"[MOVEX]\n+7\n", [](State& s) { s.moveX = 7; }},
        {"[movex]\n9\n [MOVEY]\n9\n[MOVEY] \n9\n\nstray\n", [](State&) {}},
        {"[TRIM1]\nEOF\n[TRIM2]\n6\n",
         [](State& s) {
             s.trim1 = 0;
             // An EOF on a value line reads as the number 0, and reading goes on. Only an EOF
             // where a tag is expected ends the file, as the MOVEY case shows by leaving MOVEX at
             // its baseline 1.
             s.trim2 = 6;
         }},
        {"[FILE1]\nx.png\n[FILE1]\ny.png\n", [](State& s) { s.file1 = "y.png"; }},
        {"[FILE2]\n\n", [](State& s) { s.file2 = ""; }},
        // A path is read whole, up to the longest path the system allows.
        {"[FILE1]\n" + p300 + "\n[TRIM1]\n5\n",
         [&](State& s) {
             s.file1 = p300;
             // The 300-byte path is kept whole, although value lines are cut at 255 bytes.
             s.trim1 = 5;
         }},
        {"[FILE2]\n" + p4095 + "\r\n", [&](State& s) { s.file2 = p4095; }},
        {"[MOVEY]\n-9\nEOF\n[MOVEX]\n5\n", [](State& s) { s.moveY = -9; }},
        // A value line is read up to 255 bytes; the rest of a longer one is a line of its own.
        {"[MOVEX]\n" + std::string(253, '0') + "42\n[TRIM1]\n5\n",
         [](State& s) {
             // 253 zeros plus "42" is 255 bytes, so it is read whole. With 254 zeros the line is
             // 256 bytes, so the first 255 end in "4", and the leftover "2" is a line of its own
             // that is not a tag and is skipped.
             s.moveX = 42;
             s.trim1 = 5;
         }},
        {"[MOVEX]\n" + std::string(254, '0') + "42\n[TRIM1]\n5\n",
         [](State& s) {
             s.moveX = 4;
             s.trim1 = 5;
         }},
        {"[RESIZE2]\n100\n", [](State& s) { s.r2[0] = 100; }}, // the file ends: the rest stays
        {"[MOVEX]", [](State&) {}},
        // Values from a file are held within what the program can use.
        {"[MOVEX]\n99999999999\n[MOVEY]\n-99999999999\n",
         [](State& s) {
             // Moves are held to plus or minus 1 << 20, even for numbers beyond the int range.
             s.moveX = 1 << 20;
             s.moveY = -(1 << 20);
         }},
        {"[TRIM1]\n-5\n[TRIM2]\n50\n",
         [](State& s) {
             s.trim1 = 0;
             // Trims are held between 0 and 20.
             s.trim2 = 20;
         }},
        {"[CONTRAST1]\n1000\n-1000\n-2147483649\n[BRIGHT2]\n256\n255\n-256\n",
         [](State& s) {
             // Contrast and brightness are held to plus or minus 255; -2147483649, below the int
             // range, still gives -255.
             s.con1 = {255, -255, -255};
             s.bri2 = {255, 255, -255};
         }},
        {"[RESIZE1]\n2147483647\n-2147483648\n",
         [](State& s) {
             // Marks are held to plus or minus 1 << 20, like moves.
             s.r1 = {1 << 20, -(1 << 20)};
         }},
        // Boundaries: one per section, in file order, the first selected; two ends each.
        {"[BORDER]\n2\n1\n50\n2\n51\n[BORDER]\n2\n3\n52\n4\n53\n[BORDER]\n2\n5\n54\n6\n55\n",
         [](State& s) {
             // Each [BORDER] section makes one boundary, in file order, replacing every boundary
             // the document held before.
             s.borders = {{2, 1, 50, 2, 51}, {2, 3, 52, 4, 53}, {2, 5, 54, 6, 55}};
         }},
        {"[BORDER]\n0\n[MOVEX]\n8\n",
         [](State& s) {
             // A count of 0 or below still makes a boundary, with count 2 and zero ends, and
             // reading continues at the next tag.
             s.borders = {{2, 0, 0, 0, 0}};
             s.moveX = 8;
         }},
        {"[BORDER]\n-4\n[MOVEX]\n8\n",
         [](State& s) {
             s.borders = {{2, 0, 0, 0, 0}};
             s.moveX = 8;
         }},
        {"[BORDER]\n1\n9\n50\n",
         [](State& s) {
             // A count of 1 reads only the first end; the second stays zero, and the stored count
             // is still 2.
             s.borders = {{2, 9, 50, 0, 0}};
         }},
        {"[BORDER]\n3\n1\n50\n2\n50\n3\n50\n[MOVEX]\n8\n",
         [](State& s) {
             // With a count of 3, all three pairs are consumed and only the first two kept, so the
             // reader resumes at [MOVEX].
             s.borders = {{2, 1, 50, 2, 50}};
             s.moveX = 8;
         }},
        {"[BORDER]\n1000\n7\n50\n8\n50\n9\n50\n",
         [](State& s) {
             s.borders = {{2, 7, 50, 8, 50}};
         }},
        {"[BORDER]\n2\n5000000\n50\n-5000000\n50\n",
         [](State& s) {
             // The ends' rows are clamped like the moves; strength 50 passes unchanged.
             s.borders = {{2, 1 << 20, 50, -(1 << 20), 50}};
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        ASSERT_TRUE(ReadOnly("-psq1.0-\n" + c.body));
        State expected = Baseline();
        expected.borders.clear();
        expected.selected = -1;
        c.change(expected);
        // Whenever a read produced any boundary, the first one is selected.
        if (!expected.borders.empty())
            expected.selected = 0;
        EXPECT_EQ(Capture(*doc), expected);
    }
    EXPECT_TRUE(messages.empty());
}

TEST_F(WorkStateTest, AMalformedFileChangesNothingAndFailsTheOpen)
{
    // A foreign first line, or a path line no path can be (longer than the system allows, or
    // holding a zero byte), also after values and boundaries were read, or a line longer than any
    // line of a work-state file.
    const std::string values = "-psq1.0-\n[MOVEX]\n9\n[BORDER]\n2\n1\n50\n2\n50\n[FILE2]\nb.png\n[FILE1]\n";
    // In order: a first line with a trailing space, in upper case, foreign, empty, or preceded by
    // a UTF-8 byte order mark; a path line of 4096 bytes; a 9001-byte path with no line end; a
    // path holding a zero byte; a 4097-byte line; and a 9000-byte first line.
    const std::string files[] = {
        "-psq1.0- \n[MOVEX]\n9\nEOF\n",
        "-PSQ1.0-\n[MOVEX]\n9\nEOF\n",
        "psq\n[MOVEX]\n9\nEOF\n",
        "\n[MOVEX]\n9\nEOF\n",
        "\xef\xbb\xbf-psq1.0-\n[MOVEX]\n9\nEOF\n",
        values + "/" + std::string(4095, 'r') + "\nEOF\n",
        values + "/" + std::string(9000, 'r'),
        values + std::string("a\0b.png\nEOF\n", 12),
        // A line no work-state file holds: longer than any line the reader takes whole.
        "-psq1.0-\n[MOVEX]\n9\n" + std::string(4097, 'T') + "\nEOF\n",
        std::string(9000, '-') + "\n[MOVEX]\n9\nEOF\n",
    };
    for (const std::string& file : files) {
        SCOPED_TRACE(file.substr(0, 80));
        messages.clear();
        EXPECT_FALSE(ReadOnly(file));
        EXPECT_EQ(messages, std::vector<std::string>{kBadFormat});
        // The whole file is checked before any field is applied, so the baseline survives intact.
        EXPECT_EQ(Capture(*doc), Baseline());
    }
}

TEST_F(WorkStateTest, SavingAndReadingAgainReproducesEveryStoredField)
{
    State s = Baseline();
    s.file1 = "/photos/左 1.jpg";
    s.moveY = -7;
    s.r1 = {-1, -1};
    s.con2 = {-255, 0, 255};
    s.bri1 = {-1, 2, -3};
    // Negative marks, contrast at both limits, and boundaries with negative and crossed rows must
    // all survive the round trip.
    s.borders = {{2, -35, 50, 400, 50}, {2, 0, 50, 0, 50}, {2, 12, 50, -12, 50}};
    s.selected = 2;
    CPastiqDoc& d = NewDoc();
    Apply(d, s);
    const std::string path = Path("trip.psq");
    ASSERT_TRUE(d.DoSave(path.c_str()));

    CPastiqDoc& other = NewDoc();
    ASSERT_TRUE(other.CDocument::OnOpenDocument(path.c_str()));
    // Reading always selects the first boundary, so the saved selection of 2 comes back as 0.
    s.selected = 0; // reading selects the first boundary
    EXPECT_EQ(Capture(other), s);
}

// ---------------------------------------------------------------------------------------------
// Opening a work-state file: read it, then load the two images it names.

namespace {

struct OpenCase {
    const char* name;
    std::string file; // {A}, {B}: image paths; {T}: a text file; {X}: a missing file
    bool opened;
    std::vector<std::string> messages;
    // Extra assertions for a case; null when there are none.
    std::function<void(const CPastiqDoc&)> check;
};

} // namespace

TEST_F(WorkStateTest, OpeningLoadsTheNamedImagesAtTheScaleOfTheMarks)
{
    const std::string a = WriteFlat("a.png", 80, 60);
    const std::string b = WriteFlat("b.png", 30, 40);
    const std::string work = WriteFile("w.psq",
                                       "-psq1.0-\n[FILE1]\n" + a + "\n[FILE2]\n" + b +
                                           "\n[MOVEX]\n12\n[MOVEY]\n-3\n[RESIZE1]\n0\n0\n[RESIZE2]\n60\n40\n"
                                           "[BORDER]\n2\n35\n50\n40\n50\n[BORDER]\n2\n5\n50\n6\n50\nEOF\n");
    CPastiqDoc& d = NewDoc();
    AttachRecorders();
    // OpenDocumentFile runs the whole open: it reads the file and then loads both images.
    ASSERT_TRUE(d.OpenDocumentFile(work.c_str()));
    EXPECT_EQ(d.GetPathName(), work);
    // The scale comes from the marks, (60 - 0) / (40 - 0) = 1.5, so image 2's 30 x 40 becomes 45 x
    // 60. MOVEY keeps the file's -3 rather than being computed from the marks.
    EXPECT_EQ(d.m_source2.m_scale, 1.5);
    EXPECT_EQ(d.m_source2.m_working->width, 45);
    EXPECT_EQ(d.m_source2.m_working->height, 60);
    EXPECT_EQ(d.m_moveY, -3);
    EXPECT_EQ(d.m_moveX, 12);
    EXPECT_EQ(d.m_quietRowCount, 4) << "rows 0, 10, 20, 30 of 60 on flat pictures";
    EXPECT_EQ(d.m_currentBorder, d.m_gapFillParam.m_borders.GetHeadPosition());
    const UINT V = WM_VIEW_COMMAND, L = WM_LEFTPANE_COMMAND, R = WM_RIGHTPANE_COMMAND;
    // The open sends the same code sequence as loading the two images directly.
    EXPECT_EQ(CodesSeenByFirstView(), (Codes{{V, VC_RELEASE_DC},
                                             {V, VC_RESIZE_CANVAS},
                                             {L, PC_RESET},
                                             {R, PC_RESET},
                                             {V, VC_ADJUST_LEFT},
                                             {V, VC_ADJUST_RIGHT},
                                             {V, VC_REBUILD}}));
    EXPECT_TRUE(messages.empty());
}

TEST_F(WorkStateTest, BadFilesGiveTheirMessageAndLeaveTheDocumentConsistent)
{
    const std::string a = WriteFlat("a.png", 40, 30);
    const std::string b = WriteFlat("b.png", 30, 20);
    std::vector<uchar> png;
    cv::imencode(".png", cv::Mat(30, 30, CV_8UC3, cv::Scalar(9, 9, 9)), png);
    // Keeps only the first third of a valid 30 x 30 PNG.
    const std::string truncated = WriteFile("cut.png", std::string(png.begin(), png.begin() + png.size() / 3));
    const std::string text = WriteFile("text.png", "plain text\n");
    const std::string missing = Path("missing.png");
    const std::string longPath = Path(std::string(300, 'z'));
    // {A} and {B} name images that load, so each case varies only what follows the header.
    const std::string header = "-psq1.0-\n[FILE1]\n{A}\n[FILE2]\n{B}\n";

    const OpenCase cases[] = {
        {"a picture no decoder takes",
         "-psq1.0-\n[FILE1]\n{A}\n[FILE2]\n{T}\nEOF\n",
         false,
         {"画像ﾌｧｲﾙ2が開けません：{T}"},
         [](const CPastiqDoc& d) {
             EXPECT_EQ(d.m_source1.m_working, nullptr) << "image 1 is not prepared either";
             EXPECT_EQ(d.m_quietRowCount, 0) << "the quiet rows are not searched";
         }},
        {"a truncated picture",
         "-psq1.0-\n[FILE1]\n" + truncated + "\n[FILE2]\n{B}\nEOF\n",
         false,
         {"画像ﾌｧｲﾙ1が開けません：" + truncated},
         nullptr},
        {"an image path that does not exist",
         "-psq1.0-\n[FILE1]\n{X}\n[FILE2]\n{B}\n",
         false,
         {"画像ﾌｧｲﾙ1が開けません：{X}"},
         nullptr},
        {"an image path of 300 bytes",
         "-psq1.0-\n[FILE1]\n" + longPath + "\n[FILE2]\n{B}\n",
         false,
         {"画像ﾌｧｲﾙ1が開けません：" + longPath},
         nullptr},
        {"no path of image 2", "-psq1.0-\n[FILE1]\n{A}\n[FILE2]\n\nEOF\n", false, {}, nullptr},
        {"a foreign first line", "PSQ\n[FILE1]\n{X}\n", false, {kBadFormat}, nullptr},
        {"missing tags",
         header + "EOF\n",
         true,
         {},
         [](const CPastiqDoc& d) {
             EXPECT_EQ(d.m_source2.m_scale, 1.0) << "no usable marks";
             EXPECT_EQ(d.m_gapFillParam.m_borders.GetCount(), 0);
         }},
        {"huge and negative numbers",
         header + "[MOVEX]\n-99999999999\n[MOVEY]\n99999999999\n[TRIM1]\n-1\n[TRIM2]\n2147483647\n"
                  "[RESIZE1]\n-2147483648\n0\n[RESIZE2]\n2147483647\n0\n[CONTRAST2]\n-9999\n0\n9999\n",
         true,
         {},
         [](const CPastiqDoc& d) {
             EXPECT_EQ(d.m_moveX, 0);
             EXPECT_EQ(d.m_moveY, 30) << "held within the margin the canvas will get (h1)";
             EXPECT_EQ(d.m_trim1, 0);
             EXPECT_EQ(d.m_trim2, 20);
             EXPECT_EQ(d.m_source2.m_scale, 1.0);
             EXPECT_EQ(d.m_source2.m_contrast[0], -255);
             EXPECT_EQ(d.m_source2.m_contrast[2], 255);
         }},
        {"a boundary section with 0 ends",
         header + "[BORDER]\n0\nEOF\n",
         true,
         {},
         [](const CPastiqDoc& d) { EXPECT_EQ(d.m_gapFillParam.m_borders.GetCount(), 1); }},
        {"a boundary section of 1000 ends",
         header + "[BORDER]\n1000\n1\n50\n2\n50\nEOF\n",
         true,
         {},
         [](const CPastiqDoc& d) {
             ASSERT_EQ(d.m_gapFillParam.m_borders.GetCount(), 1);
             const auto* e = static_cast<const CTeachEdge*>(
                 d.m_gapFillParam.m_borders.GetAt(d.m_gapFillParam.m_borders.GetHeadPosition()));
             EXPECT_EQ(e->m_count, 2);
         }},
    };

    for (const OpenCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts the real paths into both the file text and the expected messages.
        auto fill = [&](std::string s) {
            s = Replace(s, "{A}", a);
            s = Replace(s, "{B}", b);
            s = Replace(s, "{T}", text);
            return Replace(s, "{X}", missing);
        };
        CPastiqDoc& d = NewDoc();
        // A prior path shows whether a failed open keeps the document's name.
        d.SetPathName("/previous.psq");
        messages.clear();
        const std::string path = WriteFile("case.psq", fill(c.file));
        EXPECT_EQ(d.OpenDocumentFile(path.c_str()), c.opened ? TRUE : FALSE);
        std::vector<std::string> expected;
        for (const std::string& m : c.messages)
            expected.push_back(fill(m));
        EXPECT_EQ(messages, expected);
        EXPECT_EQ(d.GetPathName(), c.opened ? path : std::string("/previous.psq"));
        // What every reader of the document relies on.
        EXPECT_TRUE(std::isfinite(d.m_source2.m_scale) && d.m_source2.m_scale >= 0.4 &&
                    d.m_source2.m_scale <= 2.5);
        EXPECT_TRUE(d.m_trim1 >= 0 && d.m_trim1 <= 20 && d.m_trim2 >= 0 && d.m_trim2 <= 20);
        EXPECT_TRUE(d.m_currentBorder == nullptr ||
                    d.m_currentBorder == d.m_gapFillParam.m_borders.GetHeadPosition());
        if (d.m_source1.m_working && d.m_source2.m_working) {
            const int h1 = d.m_source1.m_working->height;
            EXPECT_TRUE(d.m_moveX >= 0 && d.m_moveX <= 2 * h1);
            // h1 is image 1's working height; MOVEX may reach 2 * h1 and MOVEY plus or minus h1.
            EXPECT_TRUE(d.m_moveY >= -h1 && d.m_moveY <= h1);
        }
        if (c.check)
            c.check(d);
    }
}

TEST_F(WorkStateTest, PicturesDeepInJapaneseFoldersSaveAndOpenAgain)
{
    // Paths of more than 330 bytes, in names of three-byte characters.
    std::string folder;
    // Repeats the folder name until the full path is at least 330 bytes, longer than the 255 bytes
    // of a value line.
    while (Path(folder).size() < 330)
        folder += "写真の長いフォルダ名/";
    std::filesystem::create_directories(Path(folder));
    State s = Baseline();
    s.file1 = WriteFlat(folder + "左の画像.png", 40, 30);
    s.file2 = WriteFlat(folder + "右の画像.png", 30, 20);
    ASSERT_GT(s.file1.size(), 330u);
    CPastiqDoc& d = NewDoc();
    Apply(d, s);
    const std::string work = Path(folder + "作業.psq");
    ASSERT_TRUE(d.DoSave(work.c_str()));

    CPastiqDoc& other = NewDoc();
    ASSERT_TRUE(other.OpenDocumentFile(work.c_str()));
    // Both paths must read back byte for byte.
    EXPECT_EQ(other.m_source1.m_file, s.file1);
    EXPECT_EQ(other.m_source2.m_file, s.file2);
    EXPECT_NE(other.m_source2.m_working, nullptr);
    EXPECT_TRUE(messages.empty());
}

TEST_F(WorkStateTest, AnEmptyFileIsNoWorkStateFile)
{
    // Over the current images and values, and on a fresh document: the message, and nothing
    // changes.
    const std::string empty = WriteFile("empty.psq", "");
    // Runs once over loaded images and a named path, and once on a fresh document.
    for (bool withImages : {true, false}) {
        SCOPED_TRACE(withImages ? "over images" : "on a fresh document");
        CPastiqDoc& d = NewDoc();
        if (withImages) {
            State s = Baseline();
            s.file1 = WriteFlat("a.png", 40, 30);
            s.file2 = WriteFlat("b.png", 30, 20);
            Apply(d, s);
            ASSERT_EQ(d.LoadLeftImage(s.file1), 1);
            ASSERT_EQ(d.LoadRightImage(s.file2, 1), 1);
            d.SetPathName(Path("work.psq").c_str());
        }
        const State before = Capture(d);
        const std::string path = d.GetPathName();
        // The pointer is compared, so the very same working picture must remain, not a reloaded
        // copy.
        const IplImage* working = d.m_source2.m_working;
        messages.clear();
        EXPECT_FALSE(d.OpenDocumentFile(empty.c_str()));
        EXPECT_EQ(messages, std::vector<std::string>{kBadFormat});
        EXPECT_EQ(Capture(d), before);
        EXPECT_EQ(d.GetPathName(), path);
        EXPECT_EQ(d.m_source2.m_working, working);
    }
}

namespace {

// `count` boundary sections without ends.
std::string EmptySections(int count)
{
    std::string text;
    // Each section is 11 bytes, so the text is built with a single allocation.
    text.reserve(static_cast<size_t>(count) * 11);
    for (int i = 0; i < count; i++)
        text += "[BORDER]\n0\n";
    return text;
}

} // namespace

TEST_F(WorkStateTest, MoreBoundariesThanAWorkStateHoldsAreAFormatErrorReadInLittleMemory)
{
    // The header names images that load, so an accepted file goes on to open them.
    const std::string header = "-psq1.0-\n[FILE1]\n" + WriteFlat("a.png", 40, 30) + "\n[FILE2]\n" +
                               WriteFlat("b.png", 30, 20) + "\n[MOVEX]\n7\n";
    // 10000 boundaries is the most a file may hold; one more refuses the whole file with the
    // format message. The last case reads 3, 50, 4, 51 as the two ends, then takes every following
    // line as a value of that same section until the file ends, giving one boundary.
    const struct {
        const char* name;
        std::string body;
        int boundaries; // -1: refused
    } cases[] = {
        {"3000 sections", EmptySections(3000), 3000},
        {"10000 sections", EmptySections(10000), 10000},
        {"10001 sections", EmptySections(10001), -1},
        {"a million sections (11 MB)", EmptySections(1000000), -1},
        // The pairs of a section run to the end of the file; the sections among them are values.
        {"a count of 2147483647 over a million sections",
         "[BORDER]\n2147483647\n3\n50\n4\n51\n" + EmptySections(1000000),
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CPastiqDoc& d = NewDoc();
        Apply(d, Baseline());
        d.SetPathName("/previous.psq");
        const std::string path = WriteFile("many.psq", header + c.body);
        messages.clear();
        // The peak is measured over the open alone.
        const AllocationPeak heap;
        const BOOL opened = d.OpenDocumentFile(path.c_str());
        const long long peak = heap.Bytes();
        // Memory is measured only when allocations are counted; otherwise the bound is not
        // checked.
        if (AllocationPeak::Counted()) {
            // What the document keeps: a record of about 2 KB per boundary, and two small pictures.
            EXPECT_LT(peak, 48LL << 20) << "bytes at the peak";
        }
        if (c.boundaries < 0) {
            EXPECT_FALSE(opened);
            EXPECT_EQ(messages, std::vector<std::string>{kBadFormat});
            EXPECT_EQ(Capture(d), Baseline());
            EXPECT_EQ(d.GetPathName(), "/previous.psq");
            continue;
        }
        EXPECT_TRUE(opened);
        EXPECT_TRUE(messages.empty());
        EXPECT_EQ(d.m_moveX, 7);
        const CObList& list = d.m_gapFillParam.m_borders;
        ASSERT_EQ(list.GetCount(), c.boundaries);
        const auto* first = static_cast<const CTeachEdge*>(list.GetAt(list.GetHeadPosition()));
        const std::array<int, 5> ends = {first->m_count, first->m_y[0], first->m_strength[0], first->m_y[1],
                                         first->m_strength[1]};
        // A boundary from a section without ends has count 2 and zero ends.
        EXPECT_EQ(ends, (c.boundaries == 1 ? std::array{2, 3, 50, 4, 51} : std::array{2, 0, 0, 0, 0}));
    }
}

namespace {

// A view of the document that makes a canvas of nine times image 1's working area, four bytes a
// pixel, whenever the document shows new pictures, as the composite view makes its composite.
class CanvasView : public CWnd {
public:
    explicit CanvasView(const CPastiqDoc& doc) : m_doc(doc) {}
    LRESULT WindowProc(UINT message, WPARAM, LPARAM lParam) override
    {
        const IplImage* working = m_doc.m_source1.m_working;
        // Only the canvas code allocates, and only once the document has an image 1 working
        // picture.
        if (message == WM_VIEW_COMMAND && CommandCode(lParam) == VC_RESIZE_CANVAS && working != nullptr) {
            resized++;
            // 36 is nine times the area at four bytes a pixel; a 240 x 180 working image asks for
            // 1,555,200 bytes.
            m_canvas.assign(static_cast<size_t>(36) * working->width * working->height, 0);
        }
        return 0;
    }
    // Counting these shows whether a failed open had already shown its new pictures.
    int resized = 0; // canvases asked for

private:
    const CPastiqDoc& m_doc;
    std::vector<unsigned char> m_canvas;
};

} // namespace

// Running out of memory anywhere in an open of PNG or JPEG pictures, a view among them needing
// memory for the new pictures: an open either ends as it does with memory enough, or fails with
// one message and leaves the document as it was, its selected boundary (not the first) included.
TEST_F(WorkStateTest, RunningOutOfMemoryWhileOpeningChangesNothing)
{
    if (!AllocationPeak::Counted())
        GTEST_SKIP() << "the sanitizer's allocator is not wrapped";
    // Pictures with edges, so that their keypoints are records too.
    const auto squares = [](int x, int y) {
        // A 6-pixel checkerboard in the first channel, its complement in the second, and a
        // diagonal ramp in the third.
        const uchar v = ((x / 6 + y / 6) % 2) != 0 ? 230 : 20;
        return cv::Vec3b(v, static_cast<uchar>(255 - v), static_cast<uchar>((x * 3 + y * 5) & 255));
    };
    const std::string a = WriteFlat("a.png", 40, 30);
    const std::string b = WriteFlat("b.png", 30, 20);
    // The starting state has two boundaries and a contrast value, so a failure that resets
    // anything shows.
    const std::string user = WriteFile("user.psq",
                                       "-psq1.0-\n[FILE1]\n" + a + "\n[FILE2]\n" + b +
                                           "\n[MOVEX]\n3\n[CONTRAST1]\n-31\n0\n0\n"
                                           "[BORDER]\n2\n10\n50\n12\n50\n[BORDER]\n2\n20\n50\n25\n50\n");
    // What an open may change: the values a save writes, the boundaries and the selection, the
    // pictures and all that is prepared from them, the quiet rows, the path.
    const auto snapshot = [this](CPastiqDoc& d) {
        const std::string saved = Path("snapshot.psq");
        // Saves through the base class, so only the stored values are written. Path, title,
        // selection, scale, quiet rows and every picture pointer are appended, so "as it was"
        // means the same objects, not equal copies.
        EXPECT_TRUE(d.CDocument::OnSaveDocument(saved.c_str()));
        std::ostringstream s;
        s << ReadFile(saved) << d.GetPathName() << " " << d.GetTitle() << " " << d.m_currentBorder << " "
          << d.m_source2.m_scale << " rows";
        for (int i = 0; i < d.m_quietRowCount; i++)
            s << " " << d.m_quietRows[i];
        for (const CSourceImage* r : {&d.m_source1, &d.m_source2}) {
            s << " | " << r->m_loaded << " " << r->m_working << " " << r->m_adjusted << " " << r->m_gray << " "
              << r->m_keypoints.GetCount();
            for (int i = 0; i < 3; i++)
                s << " " << r->m_planes[i] << " " << r->m_adjustedPlanes[i] << " " << r->m_tempPlanes[i];
        }
        return s.str();
    };
    for (const char* extension : {".png", ".jpg"}) {
        SCOPED_TRACE(extension);
        const std::string c = WriteImage(std::string("c") + extension, 240, 180, squares);
        const std::string e = WriteImage(std::string("e") + extension, 200, 150, squares);
        // Its marks give 69 / 50 = 1.38, and its 3000 sections make many boundary records during
        // the open.
        const std::string other = WriteFile(std::string("other") + extension + ".psq",
                                            "-psq1.0-\n[FILE1]\n" + c + "\n[FILE2]\n" + e +
                                                "\n[MOVEX]\n9\n[TRIM2]\n4\n[BRIGHT2]\n1\n2\n3\n" +
                                                "[RESIZE1]\n0\n0\n[RESIZE2]\n69\n50\n" + EmptySections(3000));
        const struct {
            const char* name;
            std::function<bool(CPastiqDoc&)> open;
            std::vector<std::string> failures; // the messages a failed open may give
        } opens[] = {
            {"a work state",
             [&](CPastiqDoc& d) { return d.OpenDocumentFile(other.c_str()) != FALSE; },
             {"ﾌｧｲﾙを開けません：" + other, "画像ﾌｧｲﾙ1が開けません：" + c, "画像ﾌｧｲﾙ2が開けません：" + e}},
            {"two pictures",
             [&](CPastiqDoc& d) {
                 // OpenImages gives no result, so success is judged by image 1's path having
                 // become c.
                 d.OpenImages(c, e);
                 return d.m_source1.m_file == c;
             },
             {"画像ﾌｧｲﾙ1が開けません：" + c, "画像ﾌｧｲﾙ2が開けません：" + e}},
        };
        for (const auto& o : opens) {
            SCOPED_TRACE(o.name);
            // The memory the open takes when it has all it needs, and what it gives.
            CanvasView view(NewDoc());
            // The view is attached while measuring, so its canvas counts toward need.
            doc->AddView(&view);
            ASSERT_TRUE(doc->OpenDocumentFile(user.c_str()));
            long long need = 0;
            {
                const AllocationPeak heap;
                ASSERT_TRUE(o.open(*doc));
                need = heap.Bytes();
            }
            doc->RemoveView(&view);
            // The state a successful open gives, against which every success below is compared.
            const State opened = Capture(*doc);
            int failed = 0;
            int failedShowing = 0; // after the document took the new values
            int succeeded = 0;
            // From a little room up (the message of a failed open needs some memory of its own) to
            // where the open succeeds.
            for (const long long limit : AllocationPeak::Limits(4096, need, 97)) {
                SCOPED_TRACE("failing above " + std::to_string(limit) + " of " + std::to_string(need) + " bytes");
                CPastiqDoc& d = NewDoc();
                CanvasView shown(d);
                d.AddView(&shown);
                ASSERT_TRUE(d.OpenDocumentFile(user.c_str()));
                // The tail boundary is selected, so a failure that reset the selection to the head
                // would show.
                d.m_currentBorder = d.m_gapFillParam.m_borders.GetTailPosition();
                const std::string before = snapshot(d);
                const int resized = shown.resized;
                messages.clear();
                bool done = false;
                {
                    AllocationPeak heap;
                    // Allocations beyond limit fail while heap lives.
                    heap.FailAbove(limit);
                    done = o.open(d);
                }
                d.RemoveView(&shown);
                if (done) {
                    succeeded++;
                    EXPECT_TRUE(messages.empty());
                    EXPECT_EQ(Capture(d), opened);
                    continue;
                }
                failed++;
                // Counts failures that came after the view had already resized: the document must
                // undo new pictures it had already shown.
                failedShowing += shown.resized != resized ? 1 : 0;
                EXPECT_EQ(snapshot(d), before);
                ASSERT_EQ(messages.size(), 1u);
                // The single message must be one of those the open may give.
                EXPECT_NE(std::find(o.failures.begin(), o.failures.end(), messages[0]), o.failures.end())
                    << messages[0];
            }
            // Enough failures, at least one after the views were told, and at least one success,
            // so the limits span the whole open.
            EXPECT_GT(failed, 50);
            EXPECT_GT(failedShowing, 0);
            EXPECT_GT(succeeded, 0);
        }
    }
}

// Running out of memory in a load of a PNG or JPEG picture of its own: a picture is loaded and
// prepared, or not loaded at all.
TEST_F(WorkStateTest, RunningOutOfMemoryInADirectLoadIsAFailedLoad)
{
    if (!AllocationPeak::Counted())
        GTEST_SKIP() << "the sanitizer's allocator is not wrapped";
    for (const char* extension : {".png", ".jpg"}) {
        const std::string a = WriteFlat(std::string("a") + extension, 40, 30);
        const std::string b = WriteFlat(std::string("b") + extension, 30, 20);
        for (int side = 0; side < 2; side++) {
            SCOPED_TRACE(std::string(extension) + (side == 0 ? ", image 1" : ", image 2"));
            // The path is handed over made, so that only the load itself allocates.
            const auto load = [&](CPastiqDoc& d, CString path) {
                return side == 0 ? d.LoadLeftImage(std::move(path)) : d.LoadRightImage(std::move(path), 0);
            };
            const std::string& path = side == 0 ? a : b;
            long long need = 0;
            {
                CPastiqDoc& d = NewDoc();
                // Image 1 is loaded first in every run, so image 2 always has a partner and side 0
                // always replaces a loaded picture.
                ASSERT_EQ(d.LoadLeftImage(a), 1);
                const AllocationPeak heap;
                ASSERT_EQ(load(d, path), 1);
                need = heap.Bytes();
            }
            int failed = 0;
            // Limits a tenth apart: the decoders' small records at the start of a load are
            // stepped through as finely as the large buffers after them.
            for (long long limit = 0; limit <= need; limit = limit < 512 ? limit + 64 : limit * 11 / 10) {
                SCOPED_TRACE("failing above " + std::to_string(limit) + " bytes");
                CPastiqDoc& d = NewDoc();
                ASSERT_EQ(d.LoadLeftImage(a), 1);
                int loaded = 0;
                CString made(path);
                {
                    AllocationPeak heap;
                    heap.FailAbove(limit);
                    loaded = load(d, std::move(made));
                }
                const CSourceImage& record = side == 0 ? d.m_source1 : d.m_source2;
                // For side 0, a failed reload must leave m_loaded or m_working empty, even though
                // image 1 was loaded before.
                EXPECT_EQ(record.m_loaded != nullptr && record.m_working != nullptr, loaded == 1)
                    << "decoded and prepared exactly when loaded";
                failed += loaded == 0 ? 1 : 0;
            }
            // At least one limit must make the load fail, or the check above would prove nothing.
            EXPECT_GT(failed, 0);
        }
    }
}
