/*
 * Checks how the composite and a source image's histogram leave the document as files. Composite
 * builds the composite by hand, so no loading or stitching is involved. FindContentBounds or
 * WriteCompositeFile is then called and the output is read back through OpenCV. The histogram
 * tests load a picture and run the analysis first, because the text's counts come from the
 * source's m_hist. Message boxes and the wait-cursor handler are recorded to check what each
 * failure shows and that every begun wait ends.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "DocTestSupport.h"
#include "common/FileSizeLimit.h"
#include "platform/afx/WaitCursor.h"

namespace {

// Writes one pixel of a four-channel image in blue, green, red, alpha order. Rows lie widthStep
// bytes apart, so any padding at a row's end is skipped. Nothing is bounds-checked: x and y must
// lie inside the image.
void SetPixel(IplImage* image, int x, int y, int b, int g, int r, int a = 255)
{
    auto* p = reinterpret_cast<unsigned char*>(image->imageData) + y * image->widthStep + x * 4;
    p[0] = static_cast<unsigned char>(b);
    p[1] = static_cast<unsigned char>(g);
    p[2] = static_cast<unsigned char>(r);
    p[3] = static_cast<unsigned char>(a);
}

// Splits at each newline. getline yields no empty last line after a final newline, so a text
// ending in "EOF\n" has EOF as its last line.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

struct Pixel {
    int x, y, b, g, r, a;
};

class ExportTest : public DocTest {
protected:
    // A white composite of w x h holding the given pixels.
    IplImage* Composite(int w, int h, const std::vector<Pixel>& pixels)
    {
        // Reuses the test's current document when there is one, so several composites can be
        // written from the same document.
        CPastiqDoc& d = doc ? *doc : NewDoc();
        d.m_imageFunc.CreateRgbaImage(&d.m_composite, w, h);
        for (const Pixel& p : pixels)
            SetPixel(d.m_composite, p.x, p.y, p.b, p.g, p.r, p.a);
        return d.m_composite;
    }
};

} // namespace

// Content is any pixel whose blue, green or red is below 255; alpha is not looked at. With no
// content the bounds are the whole canvas: 0, h - 1 and w - 1. In the last case the bounds are the
// extremes over all three pixels: rows 2 to 6, rightmost x 3.
TEST_F(ExportTest, ContentBoundsLookAtBlueGreenAndRed)
{
    const struct {
        std::vector<Pixel> pixels;
        int top, bottom, right;
    } cases[] = {
        {{}, 0, 7, 9},                     // all white: the whole canvas
        {{{9, 7, 0, 0, 0, 255}}, 7, 7, 9}, // the last column and row
        {{{4, 3, 10, 10, 10, 255}}, 3, 3, 4},
        {{{2, 1, 255, 0, 0, 255}, {6, 5, 255, 255, 254, 255}}, 1, 5, 6}, // blue 255 is content too
        {{{5, 5, 255, 255, 255, 0}}, 0, 7, 9},                           // alpha is no content
        {{{0, 2, 0, 255, 255, 255}, {3, 6, 255, 0, 255, 255}, {1, 4, 1, 1, 1, 255}}, 2, 6, 3},
    };
    for (const auto& c : cases) {
        NewDoc();
        IplImage* image = Composite(10, 8, c.pixels);
        // -9 lies outside every range, so a bound the call left unset would show.
        int top = -9, bottom = -9, right = -9;
        CPastiqDoc::FindContentBounds(image, &top, &bottom, &right);
        EXPECT_EQ(top, c.top);
        EXPECT_EQ(bottom, c.bottom);
        EXPECT_EQ(right, c.right);
    }
}

TEST_F(ExportTest, TheCompositeIsSavedCroppedToItsContent)
{
    NewDoc();
    // Content rows 2 to 6 and rightmost column 7 give 8 x 5 pixels starting at column 0. Pixel (3,
    // 2) lands at row 0, column 3, and (7, 6) at row 4, column 7. The file has three channels
    // because alpha is dropped. The ".png" name wins over the JPEG type.
    Composite(12, 10, {{3, 2, 10, 20, 30, 255}, {7, 6, 255, 0, 0, 255}, {0, 4, 1, 2, 3, 255}});
    const std::string path = Path("out.png");
    ASSERT_EQ(doc->WriteCompositeFile(path, SAVE_TYPE_JPEG), 1);
    const cv::Mat saved = cv::imread(path, cv::IMREAD_UNCHANGED);
    ASSERT_EQ(saved.cols, 8);
    ASSERT_EQ(saved.rows, 5);
    ASSERT_EQ(saved.channels(), 3);
    EXPECT_EQ(saved.at<cv::Vec3b>(0, 3), cv::Vec3b(10, 20, 30));
    EXPECT_EQ(saved.at<cv::Vec3b>(4, 7), cv::Vec3b(255, 0, 0));
    EXPECT_EQ(saved.at<cv::Vec3b>(2, 0), cv::Vec3b(1, 2, 3));
    // File pixel (1, 1) is composite pixel (1, 3), which holds no content, so it stays white.
    EXPECT_EQ(saved.at<cv::Vec3b>(1, 1), cv::Vec3b(255, 255, 255));

    // A single content pixel at (x, y): x + 1 columns, one row.
    NewDoc();
    Composite(12, 10, {{5, 8, 0, 0, 0, 255}});
    ASSERT_EQ(doc->WriteCompositeFile(Path("one.bmp"), SAVE_TYPE_JPEG), 1);
    const cv::Mat one = cv::imread(Path("one.bmp"));
    EXPECT_EQ(one.cols, 6);
    EXPECT_EQ(one.rows, 1);
    EXPECT_TRUE(messages.empty());
}

TEST_F(ExportTest, ANameWithoutAKnownExtensionGetsTheSelectedTypes)
{
    // A folder whose name has a dot: for "dir.x/f", only the file name's own dot may count as an
    // extension.
    std::filesystem::create_directories(Path("dir.x"));
    const struct {
        std::string name;
        int type;
        std::string written;
    } cases[] = {
        {"a.png", SAVE_TYPE_JPEG, "a.png"},    {"b", SAVE_TYPE_BMP, "b.bmp"},
        {"c.txt", SAVE_TYPE_PNG, "c.txt.png"}, {"D.TIF", SAVE_TYPE_JPEG, "D.TIF"},
        {"e.jpeg", SAVE_TYPE_PNG, "e.jpeg"},   {"dir.x/f", SAVE_TYPE_TIFF, "dir.x/f.tif"},
        {"g", SAVE_TYPE_JPEG, "g.jpg"},        {"h", 9, "h.jpg"},
    };
    NewDoc();
    Composite(6, 4, {{1, 1, 0, 0, 0, 255}});
    for (const auto& c : cases) {
        // Known extensions are kept whatever the type, in any letter case ("D.TIF"). Any other
        // name gets the type's extension appended, so "c.txt" becomes "c.txt.png". The unknown
        // type 9 falls back to ".jpg".
        EXPECT_EQ(doc->WriteCompositeFile(Path(c.name), c.type), 1) << c.name;
        EXPECT_FALSE(cv::imread(Path(c.written)).empty()) << c.written;
    }
    // The extension is appended, so nothing is written under the name as given.
    EXPECT_FALSE(std::filesystem::exists(Path("c.txt")));
}

TEST_F(ExportTest, AFailedWriteSaysSo)
{
    NewDoc();
    // With no composite the write fails quietly: no message box.
    EXPECT_EQ(doc->WriteCompositeFile(Path("x.png"), SAVE_TYPE_PNG), 0) << "no composite yet";
    EXPECT_TRUE(messages.empty());
    Composite(6, 4, {});
    // The message names the path actually tried, including the ".png" the type added.
    EXPECT_EQ(doc->WriteCompositeFile(Path("no/such/x"), SAVE_TYPE_PNG), 0);
    EXPECT_EQ(messages, std::vector<std::string>{"画像ﾌｧｲﾙを保存できません：" + Path("no/such/x.png")});
}

TEST_F(ExportTest, TheHistogramTextHasItsTagsMeansAndCounts)
{
    // Red levels 10, 20, 30, 40 on a picture of 2 x 2.
    const std::string picture = WriteImage(
        "p.png", 2, 2, [](int x, int y) { return cv::Vec3b(7, 200, static_cast<uchar>(10 + 10 * (x + 2 * y))); });
    CPastiqDoc& d = NewDoc();
    ASSERT_EQ(d.LoadLeftImage(picture), 1);
    int low = 0, high = 0;
    // Fills m_hist, which the [L] block is checked against below.
    d.SetAnalysisRegion(d.m_source1, 0);
    d.UpdateImageAnalysis(d.m_source1, &low, &high);

    std::string waits;
    // Records each begin as B and each end as E. The previous handler is put back afterwards, so
    // later tests are not affected.
    const WaitCursorHandler previous = SetWaitCursorHandler([&](bool begin) { waits += begin ? 'B' : 'E'; });
    const std::string path = Path("left.csv");
    ASSERT_EQ(d.WriteHistogramFile(d.m_source1, path), 1);
    SetWaitCursorHandler(previous);
    EXPECT_EQ(waits, "BE");

    const std::string text = ReadFile(path);
    EXPECT_EQ(text.find('\r'), std::string::npos);
    ASSERT_EQ(text.back(), '\n');
    const std::vector<std::string> lines = Lines(text);
    ASSERT_EQ(lines.size(), 1037u);
    const std::pair<int, const char*> tags[] = {{1, "[AVERAGE_L]"}, {3, "[AVERAGE_R]"}, {5, "[AVERAGE_G]"},
                                                {7, "[AVERAGE_B]"}, {9, "[L]"},         {266, "[R]"},
                                                {523, "[G]"},       {780, "[B]"},       {1037, "EOF"}};
    for (const auto& [line, tag] : tags)
        EXPECT_EQ(lines[static_cast<size_t>(line - 1)], tag) << "line " << line;
    // Means have five decimals; red is (10 + 20 + 30 + 40) / 4 = 25.
    EXPECT_EQ(lines[3], "25.00000");
    EXPECT_EQ(lines[5], "200.00000");
    EXPECT_EQ(lines[7], "7.00000");
    for (int k = 0; k < 256; k++) {
        ASSERT_EQ(lines[static_cast<size_t>(9 + k)], std::to_string(d.m_source1.m_hist[0][k]));
        // Red levels 10, 20, 30 and 40 each count once, and every other red bin is 0.
        ASSERT_EQ(lines[static_cast<size_t>(266 + k)], k % 10 == 0 && k >= 10 && k <= 40 ? "1" : "0");
        ASSERT_EQ(lines[static_cast<size_t>(523 + k)], k == 200 ? "4" : "0");
        ASSERT_EQ(lines[static_cast<size_t>(780 + k)], k == 7 ? "4" : "0");
    }

    // The means of a seam strip are the strip's own: red 30 and 40 in the lower row.
    iplSetROI(d.m_source1.m_roi, 0, 0, 1, 2, 1);
    // The region is coi 0, x 0, y 1, width 2, height 1, and the mean follows it: (30 + 40) / 2 =
    // 35.
    ASSERT_EQ(d.WriteHistogramFile(d.m_source1, Path("strip.csv")), 1);
    EXPECT_EQ(Lines(ReadFile(Path("strip.csv")))[3], "35.00000");
}

TEST_F(ExportTest, HistogramFailuresEndTheCommandAndTheWaitCursor)
{
    CPastiqDoc& d = NewDoc();
    std::string waits;
    const WaitCursorHandler previous = SetWaitCursorHandler([&](bool begin) { waits += begin ? 'B' : 'E'; });

    // Image 2 was never loaded, so the write fails before the wait cursor begins or any file is
    // made.
    EXPECT_EQ(d.WriteHistogramFile(d.m_source2, Path("none.csv")), 0) << "no working image";
    EXPECT_FALSE(std::filesystem::exists(Path("none.csv")));
    EXPECT_EQ(waits, "");

    ASSERT_EQ(d.LoadLeftImage(WriteFlat("a.png", 4, 4)), 1);
    // Every failure names the file.
    EXPECT_EQ(d.WriteHistogramFile(d.m_source1, Path("no/such/dir.csv")), 0);
    EXPECT_EQ(waits, "BE");
    {
        // The text does not fit on the disk.
        const FileSizeLimit full(64);
        // With the 64-byte limit in scope, the text of more than a thousand lines cannot be
        // written.
        EXPECT_EQ(d.WriteHistogramFile(d.m_source1, Path("full.csv")), 0);
    }
    // A failed write leaves no partial file behind.
    EXPECT_FALSE(std::filesystem::exists(Path("full.csv")));
    EXPECT_EQ(messages,
              (std::vector<std::string>{"ﾌｧｲﾙの読み書き中にｴﾗｰが発生しました：" + Path("no/such/dir.csv"),
                                        "ﾌｧｲﾙの読み書き中にｴﾗｰが発生しました：" + Path("full.csv")}));
    // Each failure that began the wait cursor also ended it: two begins and two ends.
    EXPECT_EQ(waits, "BEBE");
    SetWaitCursorHandler(previous);
}
