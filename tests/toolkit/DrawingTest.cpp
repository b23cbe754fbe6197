/*
 * Tests that CImageFunc::DrawSolidLine and CVexadraw::DrawString paint into a CDC wrapping a
 * QImage and leave the caller's selected pen or font, raster mode and text settings as they were.
 * Each test first selects the caller's objects into the context, then draws, then checks the
 * pixels and the context state. A last call with a null context ends each test, with nothing
 * checked after it.
 */
#include <gtest/gtest.h>

#include <QImage>

#include <cstring>

#include "platform/win/CDC.h"
#include "platform/win/CFont.h"
#include "platform/win/CPen.h"
#include "toolkit/CImageFunc.h"
#include "toolkit/CVexadraw.h"

namespace {

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr int kOtherRasterMode = 7;

// Reads every pixel through the context, not the image, and counts exact matches; the image only
// supplies the bounds.
int CountPixels(const CDC& dc, const QImage& image, COLORREF colour)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            n += dc.GetPixel(x, y) == colour;
        }
    }
    return n;
}

} // namespace

TEST(Drawing, SolidLineRestoresThePen)
{
    QImage image(10, 4, QImage::Format_RGB32);
    image.fill(Qt::white);
    CDC dc(&image);
    CPen callersPen(PS_SOLID, 3, kGreen);
    dc.SelectObject(&callersPen);
    // Set before drawing so the later check shows the draw put the caller's mode back.
    dc.SetROP2(kOtherRasterMode);

    CImageFunc func;
    func.DrawSolidLine(&dc, POINT{1, 1}, POINT{6, 1}, kRed, 1);
    for (int x = 0; x < 10; ++x) {
        EXPECT_EQ(dc.GetPixel(x, 1), x >= 1 && x < 6 ? kRed : kWhite) << x; // the end point not drawn
    }
    // Exactly five: columns 1 to 5 of row 1, and nothing elsewhere.
    EXPECT_EQ(CountPixels(dc, image, kRed), 5);
    EXPECT_EQ(dc.GetCurrentPen(), &callersPen);
    EXPECT_EQ(dc.GetROP2(), kOtherRasterMode);

    // A wider pen, in the caller's device context that keeps its pen afterwards.
    func.DrawSolidLine(&dc, POINT{2, 3}, POINT{8, 3}, kRed, 3);
    // A width-3 pen centred on row 3 also covers row 2.
    EXPECT_EQ(dc.GetPixel(5, 2), kRed);
    EXPECT_EQ(dc.GetCurrentPen(), &callersPen);
    func.DrawSolidLine(nullptr, POINT{0, 0}, POINT{1, 1}, kRed, 1);
}

TEST(Drawing, DrawStringRestoresTheContext)
{
    QImage image(120, 30, QImage::Format_RGB32);
    image.fill(Qt::white);
    CDC dc(&image);
    LOGFONT callersDescription{};
    callersDescription.lfHeight = 10;
    CFont callersFont;
    callersFont.CreateFontIndirect(&callersDescription);
    dc.SelectObject(&callersFont);
    dc.SetROP2(kOtherRasterMode);
    dc.SetTextColor(RGB(1, 2, 3));
    dc.SetBkMode(OPAQUE);
    dc.SetBkColor(kGreen);

    LOGFONT font{};
    font.lfHeight = 14;
    font.lfWeight = FW_NORMAL;
    font.lfCharSet = SHIFTJIS_CHARSET;
    font.lfPitchAndFamily = 0x20;
    std::strcpy(font.lfFaceName, "ＭＳ ゴシック");
    CVexadraw vexadraw;
    vexadraw.DrawString(&dc, POINT{2, 4}, "画像ﾌｧｲﾙ 1.png", font, kRed);

    // Drawn in the colour on a transparent background: every changed pixel is red blended into
    // the white page (smoothed glyph edges), none takes the background colour.
    int changed = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const COLORREF c = dc.GetPixel(x, y);
            if (c != kWhite) {
                ++changed;
                // Red blended over white keeps red at 255 and lowers green and blue equally; any
                // green background pixel would fail here.
                EXPECT_EQ(GetRValue(c), 255);
                EXPECT_EQ(GetGValue(c), GetBValue(c));
            }
        }
    }
    // More than 40 changed pixels shows the string was drawn at all.
    EXPECT_GT(changed, 40);
    EXPECT_GT(CountPixels(dc, image, kRed), 0);
    EXPECT_EQ(dc.GetCurrentFont(), &callersFont);
    EXPECT_EQ(dc.GetTextColor(), RGB(1, 2, 3));
    EXPECT_EQ(dc.GetBkMode(), OPAQUE);
    EXPECT_EQ(dc.GetROP2(), kOtherRasterMode);
    vexadraw.DrawString(nullptr, POINT{0, 0}, "x", font, kRed);
}
