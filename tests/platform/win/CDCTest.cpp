/*
 * Checks the device context that draws GDI-style onto a QImage: its default pen, brush, font and
 * modes, pixel-exact one-pixel lines, clipping, wide pens, object selection, rectangles and single
 * pixels. Every drawing test starts from a white RGB32 image and reads the result back through the
 * context's own GetPixel, so a pixel counts as drawn exactly when it is no longer white. One-pixel
 * lines are compared with hand-written pixel sets, then with an independent Bresenham walk to and
 * from every pixel around a centre, and clipped lines with the same lines drawn whole on a larger,
 * shifted image.
 */
#include "platform/win/CDC.h"

#include <QImage>

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <set>
#include <utility>
#include <vector>

namespace {

using Pixel = std::pair<int, int>; // (x, y)
using Pixels = std::set<Pixel>;

constexpr COLORREF kWhite = RGB(255, 255, 255);
// Differs from both white and the default black, so a pixel of this colour can only come from a
// pen or brush the test selected.
constexpr COLORREF kInk = RGB(200, 30, 90);

QImage WhiteImage(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

// The result is an ordered set, so two results compare by content alone, whatever order the pixels
// were drawn in.
Pixels NonWhite(const CDC& dc)
{
    Pixels found;
    for (int y = 0; y < dc.GetImage()->height(); ++y) {
        for (int x = 0; x < dc.GetImage()->width(); ++x) {
            if (dc.GetPixel(x, y) != kWhite) {
                found.insert({x, y});
            }
        }
    }
    return found;
}

// Each call draws on a fresh w by h white image with the default one-pixel black pen, so results
// never depend on earlier calls.
Pixels DrawLine(POINT from, POINT to, int w = 24, int h = 24)
{
    QImage image = WhiteImage(w, h);
    CDC dc(&image);
    dc.MoveTo(from);
    dc.LineTo(to);
    return NonWhite(dc);
}

// Classic Bresenham, written independently of the device context: one pixel per step of the
// major axis, end point left out; when the ideal line passes exactly between two pixels the
// upper one (the left one for steep lines) is taken.
Pixels ReferenceLine(POINT a, POINT b)
{
    const int dx = std::abs(b.x - a.x);
    const int dy = std::abs(b.y - a.y);
    const int sx = b.x > a.x ? 1 : -1;
    const int sy = b.y > a.y ? 1 : -1;
    // When dx equals dy the y axis is major; on a diagonal both axes step every time, so the
    // choice gives the same pixels.
    const bool xMajor = dx > dy;
    const int dM = xMajor ? dx : dy;
    const int dm = xMajor ? dy : dx;
    const int minorStep = xMajor ? sy : sx;
    const int bias = minorStep < 0 ? 1 : 0; // a tie steps only towards the smaller coordinate
    int x = a.x;
    int y = a.y;
    // err is the decision value doubled so it stays an integer; it is zero exactly where the ideal
    // line passes midway between two pixels. For (0,0) to (4,2): dM 4, dm 2, err starts at 0.
    int err = 2 * dm - dM;
    Pixels out;
    // dM steps give dM pixels, so the end point is left out and two equal points give an empty
    // set.
    for (int i = 0; i < dM; ++i) {
        out.insert({x, y});
        // For (0,0) to (4,2) the minor step is +1 and bias 0, so the tie at err 0 keeps y at 0;
        // from (4,2) to (0,0) it is -1 and bias 1, so y already moves to 1, giving
        // (4,2),(3,1),(2,1),(1,0).
        if (err + bias > 0) {
            (xMajor ? y : x) += minorStep;
            err -= 2 * dM;
        }
        err += 2 * dm;
        (xMajor ? x : y) += xMajor ? sx : sy;
    }
    return out;
}

} // namespace

TEST(CDC, NewContextDefaults)
{
    QImage image = WhiteImage(4, 4);
    CDC dc(&image);
    LOGPEN pen;
    ASSERT_NE(dc.GetCurrentPen()->GetLogPen(&pen), 0);
    EXPECT_EQ(pen.lopnStyle, static_cast<UINT>(PS_SOLID));
    EXPECT_EQ(pen.lopnWidth.x, 1);
    EXPECT_EQ(pen.lopnColor, RGB(0, 0, 0));
    LOGBRUSH brush;
    ASSERT_NE(dc.GetCurrentBrush()->GetLogBrush(&brush), 0);
    EXPECT_EQ(brush.lbColor, kWhite);
    LOGFONT font;
    ASSERT_NE(dc.GetCurrentFont()->GetLogFont(&font), 0);
    EXPECT_EQ(font.lfHeight, 0);
    EXPECT_EQ(dc.GetTextColor(), RGB(0, 0, 0));
    EXPECT_EQ(dc.GetBkColor(), kWhite);
    EXPECT_EQ(dc.GetBkMode(), OPAQUE);
    EXPECT_EQ(dc.GetROP2(), R2_COPYPEN);
}

TEST(CDC, OnePixelLinesArePixelExact)
{
    struct Case {
        const char* name;
        POINT from, to;
        Pixels expected;
    };
    // Ties go to the smaller coordinate whatever the direction, so a reversed line differs from
    // its forward one only in which end point is left out; compare shallow tie with its reverse.
    const std::vector<Case> cases = {
        {"horizontal", {2, 3}, {6, 3}, {{2, 3}, {3, 3}, {4, 3}, {5, 3}}},
        {"horizontal leftwards", {6, 3}, {2, 3}, {{6, 3}, {5, 3}, {4, 3}, {3, 3}}},
        {"vertical", {4, 1}, {4, 5}, {{4, 1}, {4, 2}, {4, 3}, {4, 4}}},
        {"vertical upwards", {4, 5}, {4, 1}, {{4, 5}, {4, 4}, {4, 3}, {4, 2}}},
        {"diagonal down-right", {1, 1}, {4, 4}, {{1, 1}, {2, 2}, {3, 3}}},
        {"diagonal up-left", {4, 4}, {1, 1}, {{4, 4}, {3, 3}, {2, 2}}},
        {"diagonal up-right", {1, 5}, {4, 2}, {{1, 5}, {2, 4}, {3, 3}}},
        {"shallow", {0, 0}, {5, 2}, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}}},
        // Ties: the ideal line passes exactly between two pixels at the odd steps.
        {"shallow tie", {0, 0}, {4, 2}, {{0, 0}, {1, 0}, {2, 1}, {3, 1}}},
        {"shallow tie reversed", {4, 2}, {0, 0}, {{4, 2}, {3, 1}, {2, 1}, {1, 0}}},
        {"shallow tie rising", {0, 2}, {4, 0}, {{0, 2}, {1, 1}, {2, 1}, {3, 0}}},
        {"steep tie", {0, 0}, {2, 4}, {{0, 0}, {0, 1}, {1, 2}, {1, 3}}},
        {"steep tie reversed", {2, 4}, {0, 0}, {{2, 4}, {1, 3}, {1, 2}, {0, 1}}},
        {"single point", {3, 3}, {3, 3}, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DrawLine(c.from, c.to), c.expected) << c.name;
    }
}

TEST(CDC, OnePixelLinesMatchBresenhamInEveryDirection)
{
    // Every pixel of the 24 by 24 image, the centre included, is used as the far end in both
    // directions, covering all octants, the axes, the diagonals and the zero-length line.
    const POINT centre{12, 12};
    for (int y = 0; y < 24; ++y) {
        for (int x = 0; x < 24; ++x) {
            const POINT p{x, y};
            EXPECT_EQ(DrawLine(centre, p), ReferenceLine(centre, p)) << "to " << x << "," << y;
            EXPECT_EQ(DrawLine(p, centre), ReferenceLine(p, centre)) << "from " << x << "," << y;
        }
    }
}

TEST(CDC, LinesLeavingTheImageAreClippedNotShifted)
{
    // The same lines on a small image and, shifted, on one large enough to hold them whole.
    const std::vector<std::pair<POINT, POINT>> lines = {
        {{-50, -20}, {70, 30}}, {{70, 30}, {-50, -20}}, {{5, -40}, {9, 60}}, {{30, 3}, {-7, 9}}};
    // Adding 100 puts each line wholly on the 300 by 300 image; its 16 by 16 window at (100,100)
    // must then match the small image pixel for pixel, so clipping may drop pixels but never move
    // them.
    for (const auto& [from, to] : lines) {
        const Pixels clipped = DrawLine(from, to, 16, 16);
        const Pixels whole = DrawLine({from.x + 100, from.y + 100}, {to.x + 100, to.y + 100}, 300, 300);
        Pixels expected;
        for (const auto& [x, y] : whole) {
            if (x >= 100 && x < 116 && y >= 100 && y < 116) {
                expected.insert({x - 100, y - 100});
            }
        }
        EXPECT_EQ(clipped, expected) << from.x << "," << from.y << " -> " << to.x << "," << to.y;
    }
    // Extreme coordinates: only the part on the image is walked.
    QImage image = WhiteImage(8, 8);
    CDC dc(&image);
    dc.MoveTo(INT_MIN, 5);
    dc.LineTo(INT_MAX, 5);
    dc.MoveTo(3, INT_MAX);
    dc.LineTo(3, INT_MIN);
    Pixels expected;
    for (int i = 0; i < 8; ++i) {
        expected.insert({i, 5});
        expected.insert({3, i});
    }
    EXPECT_EQ(NonWhite(dc), expected);
    // LineTo leaves the current position at its end point even when that lies far off the image.
    EXPECT_EQ(dc.GetCurrentPosition(), CPoint(3, INT_MIN));
}

TEST(CDC, PenColourAndWideRoundCappedLines)
{
    QImage image = WhiteImage(20, 12);
    CDC dc(&image);
    // Width 3 on the row-5 line covers rows 4 to 6 and, unlike the one-pixel pen, also the end
    // column 12.
    CPen pen(PS_SOLID, 3, kInk);
    dc.SelectObject(&pen);
    dc.MoveTo(5, 5);
    dc.LineTo(12, 5);
    for (int x = 5; x <= 12; ++x) {
        for (int y = 4; y <= 6; ++y) {
            EXPECT_EQ(dc.GetPixel(x, y), kInk) << x << "," << y;
        }
        EXPECT_EQ(dc.GetPixel(x, 3), kWhite);
        EXPECT_EQ(dc.GetPixel(x, 7), kWhite);
    }
    // The round caps reach one pixel beyond both ends, the end point included.
    EXPECT_EQ(dc.GetPixel(4, 5), kInk);
    EXPECT_EQ(dc.GetPixel(13, 5), kInk);
    EXPECT_EQ(dc.GetPixel(3, 5), kWhite);
    EXPECT_EQ(dc.GetPixel(14, 5), kWhite);
}

TEST(CDC, SelectObjectReturnsPreviousAndRestores)
{
    QImage image = WhiteImage(10, 10);
    CDC dc(&image);
    // These defaults belong to the context; their pointers are kept to check what SelectObject
    // returns and to reselect them later.
    CPen* defaultPen = dc.GetCurrentPen();
    CBrush* defaultBrush = dc.GetCurrentBrush();
    CFont* defaultFont = dc.GetCurrentFont();

    CPen pen;
    ASSERT_TRUE(pen.CreatePen(PS_SOLID, 1, kInk));
    CBrush brush;
    ASSERT_TRUE(brush.CreateSolidBrush(kInk));
    CFont font;
    LOGFONT lf{};
    lf.lfHeight = -20;
    ASSERT_TRUE(font.CreateFontIndirect(&lf));

    // Each SelectObject returns the object it replaces of the same kind: pen for pen, brush for
    // brush, font for font.
    EXPECT_EQ(dc.SelectObject(&pen), defaultPen);
    EXPECT_EQ(dc.SelectObject(&brush), defaultBrush);
    EXPECT_EQ(dc.SelectObject(&font), defaultFont);
    dc.MoveTo(0, 0);
    dc.LineTo(3, 0);
    EXPECT_EQ(dc.GetPixel(0, 0), kInk);

    // Empty or null objects are refused and change nothing.
    CPen empty;
    EXPECT_EQ(dc.SelectObject(&empty), nullptr);
    EXPECT_EQ(dc.SelectObject(static_cast<CPen*>(nullptr)), nullptr);
    EXPECT_EQ(dc.GetCurrentPen(), &pen);

    EXPECT_EQ(dc.SelectObject(defaultPen), &pen);
    EXPECT_EQ(dc.SelectObject(defaultBrush), &brush);
    EXPECT_EQ(dc.SelectObject(defaultFont), &font);
    // The pen is deleted only once the default is back in; a second DeleteObject on the same pen
    // returns false.
    EXPECT_TRUE(pen.DeleteObject());
    EXPECT_FALSE(pen.DeleteObject());
    dc.MoveTo(0, 1);
    dc.LineTo(3, 1);
    EXPECT_EQ(dc.GetPixel(0, 1), RGB(0, 0, 0));

    // Settings return their previous values.
    EXPECT_EQ(dc.SetROP2(7), R2_COPYPEN);
    // SetROP2 keeps even a value like 7 as given and hands it back on the next call.
    EXPECT_EQ(dc.SetROP2(R2_COPYPEN), 7);
    EXPECT_EQ(dc.SetTextColor(kInk), RGB(0, 0, 0));
    EXPECT_EQ(dc.SetBkMode(TRANSPARENT), OPAQUE);
    // An unknown background mode such as 5 is refused: the result is 0 and the mode stays
    // TRANSPARENT.
    EXPECT_EQ(dc.SetBkMode(5), 0);
    EXPECT_EQ(dc.GetBkMode(), TRANSPARENT);
    EXPECT_EQ(dc.SetBkColor(kInk), kWhite);
    // LineTo(3, 1) left the current position at its end point, which MoveTo returns.
    EXPECT_EQ(dc.MoveTo(7, 8), CPoint(3, 1));
}

TEST(CDC, FrameRectOutlinesInsideTheRectangle)
{
    QImage image = WhiteImage(20, 20);
    CDC dc(&image);
    CBrush brush(kInk);
    // Right and bottom are exclusive, so the frame lies on columns and rows 7 and 13, one pixel
    // wide: four sides of 7 pixels sharing 4 corners, 24 pixels.
    const RECT r{7, 7, 14, 14};
    EXPECT_NE(dc.FrameRect(&r, &brush), 0);
    Pixels expected;
    for (int i = 7; i <= 13; ++i) {
        expected.insert({i, 7});
        expected.insert({i, 13});
        expected.insert({7, i});
        expected.insert({13, i});
    }
    EXPECT_EQ(NonWhite(dc), expected);

    // Empty rectangles draw nothing; a rectangle off the image is clipped.
    const RECT empty{3, 3, 3, 9};
    dc.FrameRect(&empty, &brush);
    EXPECT_EQ(NonWhite(dc), expected);
    // The right edge falls on column 1 and the bottom on row 1, so (1,0) and (0,1) are framed
    // while (0,0), inside, stays white.
    const RECT edge{-2, -2, 2, 2};
    dc.FrameRect(&edge, &brush);
    EXPECT_EQ(dc.GetPixel(1, 0), kInk);
    EXPECT_EQ(dc.GetPixel(0, 1), kInk);
    EXPECT_EQ(dc.GetPixel(0, 0), kWhite);
}

TEST(CDC, FillRectAndPixels)
{
    QImage image = WhiteImage(8, 8);
    CDC dc(&image);
    CBrush brush(kInk);
    // Covers x 2 to 4 on row 3 only, the right and bottom edges excluded.
    const RECT r{2, 3, 5, 4};
    dc.FillRect(&r, &brush);
    EXPECT_EQ(NonWhite(dc), (Pixels{{2, 3}, {3, 3}, {4, 3}}));

    EXPECT_EQ(dc.SetPixel(6, 6, RGB(1, 2, 3)), RGB(1, 2, 3));
    EXPECT_EQ(image.pixel(6, 6), qRgb(1, 2, 3));
    EXPECT_EQ(dc.GetPixel(6, 6), RGB(1, 2, 3));
    // Column 8 is one past the last of the 8 columns; out-of-range points give CLR_INVALID for
    // writes and reads alike.
    EXPECT_EQ(dc.SetPixel(8, 0, kInk), CLR_INVALID);
    EXPECT_EQ(dc.GetPixel(-1, 0), CLR_INVALID);

    // Without a surface nothing is drawn; an unsupported image format is refused.
    CDC none;
    EXPECT_EQ(none.GetPixel(0, 0), CLR_INVALID);
    EXPECT_FALSE(none.LineTo(3, 3));
    QImage gray(4, 4, QImage::Format_Grayscale8);
    EXPECT_FALSE(none.AttachImage(&gray));
    EXPECT_EQ(none.GetImage(), nullptr);
}
