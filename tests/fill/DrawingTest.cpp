// The boundary overlays' drawing operations on a device context over an image.
#include <gtest/gtest.h>

#include <QImage>

#include <cstring>

#include "fill/CDrawFunc.h"
#include "platform/win/CDC.h"
#include "platform/win/CFont.h"

namespace {

// Tests that CDrawFunc draws a marker, a solid line and centred text with the expected pixels on a
// CDC that wraps a white QImage, and that each call puts back the context's brush, ROP, text
// colour, background mode and font. PixelAt turns a QImage pixel into a COLORREF so that results
// can be compared with RGB values. Centred text is checked in two ways. First, its ink must lie
// inside the cell placed half its extent up and left of the centre, and none may be background.
// Second, its image must match plain TextOut at that origin.
COLORREF PixelAt(const QImage& img, int x, int y)
{
    const QRgb c = img.pixel(x, y);
    return RGB(qRed(c), qGreen(c), qBlue(c));
}

} // namespace

TEST(CDrawFunc, MarkerIsASevenPixelSquareOutline)
{
    QImage img(20, 20, QImage::Format_RGB32);
    img.fill(Qt::white);
    CDC dc(&img);
    CBrush* before = dc.GetCurrentBrush();
    CDrawFunc f;
    const COLORREF red = RGB(255, 0, 0);
    f.DrawMarker(&dc, {10, 10}, red);
    for (int y = 0; y < 20; y++) {
        for (int x = 0; x < 20; x++) {
            // A marker at (10,10) spans 7..13, the centre plus or minus 3. Only that seven-pixel
            // ring turns red, and the inside stays white.
            const bool inSquare = x >= 7 && x <= 13 && y >= 7 && y <= 13;
            const bool edge = inSquare && (x == 7 || x == 13 || y == 7 || y == 13);
            EXPECT_EQ(PixelAt(img, x, y), edge ? red : RGB(255, 255, 255)) << x << "," << y;
        }
    }
    // Drawing the marker must leave the brush that was selected before it.
    EXPECT_EQ(dc.GetCurrentBrush(), before);

    // A solid line leaves its end point out, as every one-pixel line of the program does.
    f.DrawSolidLine(&dc, {1, 2}, {5, 2}, red, 1);
    EXPECT_EQ(PixelAt(img, 1, 2), red);
    EXPECT_EQ(PixelAt(img, 4, 2), red);
    EXPECT_EQ(PixelAt(img, 5, 2), RGB(255, 255, 255));
}

TEST(CDrawFunc, CenteredTextIsCentredTransparentAndRestoresTheContext)
{
    QImage img(240, 120, QImage::Format_RGB32);
    img.fill(Qt::white);
    CDC dc(&img);
    const COLORREF blue = RGB(0, 0, 255);
    const COLORREF green = RGB(0, 255, 0);
    // A non-default ROP, colours and opaque mode are set first, so the checks below can show that
    // DrawCenteredText restores them.
    dc.SetROP2(7);
    dc.SetTextColor(blue);
    dc.SetBkColor(green);
    dc.SetBkMode(OPAQUE);
    CFont* fontBefore = dc.GetCurrentFont();

    CDrawFunc f;
    f.DrawCenteredText(&dc, {120, 60}, "Ostrel 合成", 10, 0, RGB(255, 0, 0), 2.5);

    EXPECT_EQ(dc.GetROP2(), 7);
    EXPECT_EQ(dc.GetTextColor(), blue);
    EXPECT_EQ(dc.GetBkMode(), OPAQUE);
    EXPECT_EQ(dc.GetCurrentFont(), fontBefore);

    // The text cell of the same font (height 25 = 10 x 2.5), centred with truncating halves.
    LOGFONT lf{};
    lf.lfHeight = 25;
    lf.lfCharSet = SHIFTJIS_CHARSET;
    std::strcpy(lf.lfFaceName, "ＭＳ 明朝");
    CFont font;
    font.CreateFontIndirect(&lf);
    dc.SelectObject(&font);
    const SIZE ext = dc.GetTextExtent("Ostrel 合成");
    dc.SelectObject(fontBefore);
    ASSERT_GT(ext.cx, 20);
    // The halves truncate, so an extent of 101 gives 50 and a left edge of 70.
    const int left = 120 - ext.cx / 2;
    const int top = 60 - ext.cy / 2;

    int inked = 0;
    for (int y = 0; y < img.height(); y++) {
        for (int x = 0; x < img.width(); x++) {
            const COLORREF c = PixelAt(img, x, y);
            if (c == RGB(255, 255, 255))
                continue;
            ++inked;
            // Green pixels would mean the opaque background was used even though the text should
            // be transparent.
            EXPECT_NE(c, green) << "background painted at " << x << "," << y;
            // Red blended with white keeps red at least equal to blue. Text drawn in the context's
            // blue colour would fail this check.
            EXPECT_GE(GetRValue(c), GetBValue(c)) << x << "," << y;
            EXPECT_TRUE(x >= left && x < left + ext.cx && y >= top && y < top + ext.cy)
                << "ink outside the centred cell at " << x << "," << y;
        }
    }
    // The test needs real ink, so that the cell check cannot pass on a blank image.
    EXPECT_GT(inked, 50);
}

TEST(CDrawFunc, CenteredTextStartsHalfItsExtentLeftOfAndAboveTheCentre)
{
    // Each text drawn centred must match the same text written at (x - w / 2, y - h / 2), the
    // halves truncated: odd extents lose their odd pixel on the right and at the bottom.
    const struct {
        const char* text;
        int size;
        double scale;
    } cases[] = {{"1", 10, 1.0}, {"7", 11, 1.0}, {"9", 13, 1.0}, {"Ostrel 合成", 10, 2.5}};
    bool oddWidth = false;
    bool oddHeight = false;
    for (const auto& c : cases) {
        const POINT centre{100, 40};
        QImage centred(200, 80, QImage::Format_RGB32);
        centred.fill(Qt::white);
        CDC dc(&centred);
        CDrawFunc().DrawCenteredText(&dc, centre, c.text, c.size, 0, RGB(255, 0, 0), c.scale);

        QImage expected(200, 80, QImage::Format_RGB32);
        expected.fill(Qt::white);
        CDC plain(&expected);
        LOGFONT lf{};
        // The height is size times scale truncated to an integer, so 10 x 2.5 gives 25.
        lf.lfHeight = static_cast<LONG>(c.size * c.scale);
        lf.lfCharSet = SHIFTJIS_CHARSET;
        std::strcpy(lf.lfFaceName, "ＭＳ 明朝");
        CFont font;
        font.CreateFontIndirect(&lf);
        plain.SelectObject(&font);
        plain.SetTextColor(RGB(255, 0, 0));
        plain.SetBkMode(TRANSPARENT);
        const SIZE ext = plain.GetTextExtent(c.text);
        plain.TextOut(centre.x - ext.cx / 2, centre.y - ext.cy / 2, c.text);
        QImage blank(expected.size(), expected.format());
        blank.fill(Qt::white);
        // Comparing against a blank image keeps an empty render from matching an empty one.
        ASSERT_TRUE(expected != blank) << c.text << ": no ink";
        oddWidth |= ext.cx % 2 != 0;
        oddHeight |= ext.cy % 2 != 0;
        EXPECT_TRUE(centred == expected) << c.text << " " << c.size << ": extent " << ext.cx << " x " << ext.cy;
    }
    EXPECT_TRUE(oddWidth);
    EXPECT_TRUE(oddHeight);
}
