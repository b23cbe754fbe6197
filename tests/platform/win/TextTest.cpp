/*
 * Checks how LOGFONT descriptions become Qt fonts and how the device context draws text with them.
 * Windows Japanese face names must map to installed IPA families, the sign of lfHeight picks
 * character or cell height, and weight and italic carry over. Text drawing is checked on a green
 * paper image, unlike both the default black text and white background, by the bounding box of
 * changed pixels measured against GetTextExtent, for transparent, opaque and turned text.
 */
#include "platform/win/CDC.h"
#include "platform/win/FontSubstitution.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>

namespace {

constexpr COLORREF kPaper = RGB(10, 200, 30);
constexpr COLORREF kInk = RGB(250, 0, 120);

// Sets only height, escapement, a Shift-JIS charset and the face; snprintf cuts a long face to fit
// lfFaceName with its terminator, and all else stays zero, so lfWeight is 0 and italic off.
LOGFONT Describe(const char* face, LONG height, LONG escapement = 0)
{
    LOGFONT lf{};
    lf.lfHeight = height;
    lf.lfEscapement = escapement;
    lf.lfCharSet = SHIFTJIS_CHARSET;
    std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%s", face);
    return lf;
}

QImage Paper(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(QColor(GetRValue(kPaper), GetGValue(kPaper), GetBValue(kPaper)));
    return image;
}

// The bounding box of the pixels that are no longer paper, as left, top, right, bottom (exclusive).
RECT ChangedBox(const CDC& dc)
{
    // Starts inverted so that with no changed pixel left exceeds right, an empty box; right and
    // bottom take x + 1 and y + 1 to stay exclusive.
    RECT box{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    for (int y = 0; y < dc.GetImage()->height(); ++y) {
        for (int x = 0; x < dc.GetImage()->width(); ++x) {
            if (dc.GetPixel(x, y) != kPaper) {
                box.left = std::min<LONG>(box.left, x);
                box.top = std::min<LONG>(box.top, y);
                box.right = std::max<LONG>(box.right, x + 1);
                box.bottom = std::max<LONG>(box.bottom, y + 1);
            }
        }
    }
    return box;
}

} // namespace

TEST(FontSubstitution, WindowsFacesResolveToInstalledIpaFonts)
{
    const struct {
        const char* face;
        const char* family;
    } cases[] = {
        {"ＭＳ ゴシック", "IPAGothic"},
        {"ＭＳ Ｐゴシック", "IPAPGothic"},
        {"ＭＳ 明朝", "IPAMincho"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SubstituteFontFace(c.face), QString::fromLatin1(c.family));
        // QFontInfo reports the family Qt actually matched, so this also fails when the IPA font
        // is not installed.
        EXPECT_EQ(QFontInfo(FontFromLogFont(Describe(c.face, -12))).family(), QString::fromLatin1(c.family))
            << c.face;
    }
    EXPECT_EQ(SubstituteFontFace("DejaVu Sans"), QStringLiteral("DejaVu Sans"));
    // Only whole names are substituted: an unknown face and one cut short of a known name come
    // back as given.
    EXPECT_EQ(SubstituteFontFace("ＭＳ ゴシ"), QStringLiteral("ＭＳ ゴシ"));
}

TEST(FontSubstitution, HeightSignSelectsCharacterOrCellHeight)
{
    for (LONG height : {10, 14, 24}) {
        const QFont character = FontFromLogFont(Describe("ＭＳ ゴシック", -height));
        // A negative height is the character height, so -10 gives pixel size 10; a positive one is
        // the cell height, matched against the metrics' full line height.
        EXPECT_EQ(character.pixelSize(), height);
        const QFont cell = FontFromLogFont(Describe("ＭＳ 明朝", height));
        EXPECT_EQ(QFontMetrics(cell).height(), height) << "cell height " << height;
    }
    LOGFONT bold = Describe("ＭＳ ゴシック", -12);
    bold.lfWeight = FW_BOLD;
    bold.lfItalic = 1;
    const QFont font = FontFromLogFont(bold);
    EXPECT_EQ(font.weight(), QFont::Bold);
    EXPECT_TRUE(font.italic());
    // lfWeight 0 from an empty description gives normal weight.
    EXPECT_EQ(FontFromLogFont(Describe("", 0)).weight(), QFont::Normal);
}

TEST(CDCText, TransparentTextTouchesOnlyGlyphPixelsInsideItsCell)
{
    QImage image = Paper(120, 60);
    CDC dc(&image);
    CFont font;
    const LOGFONT lf = Describe("ＭＳ ゴシック", 14);
    ASSERT_TRUE(font.CreateFontIndirect(&lf));
    dc.SelectObject(&font);
    dc.SetTextColor(kInk);
    dc.SetBkMode(TRANSPARENT);
    const char* text = "合成 Ab";
    const SIZE extent = dc.GetTextExtent(text);
    // The positive height 14 is the cell height, so the measured extent is 14 pixels high; without
    // a count the whole string is measured.
    EXPECT_EQ(extent.cy, 14);
    EXPECT_GT(extent.cx, 0);
    ASSERT_TRUE(dc.TextOut(20, 30, text));

    const RECT box = ChangedBox(dc);
    EXPECT_GE(box.left, 20);
    EXPECT_GE(box.top, 30);
    EXPECT_LE(box.right, 20 + extent.cx);
    EXPECT_LE(box.bottom, 30 + extent.cy);
    // Inside the cell, the gaps between the glyphs keep the paper.
    int paper = 0;
    int ink = 0;
    for (int y = 30; y < 30 + extent.cy; ++y) {
        for (int x = 20; x < 20 + extent.cx; ++x) {
            paper += dc.GetPixel(x, y) == kPaper;
            ink += dc.GetPixel(x, y) == kInk;
        }
    }
    // More than a quarter of the cell must still be paper, so transparent mode filled no
    // background, and some pixels must carry exactly the text colour.
    EXPECT_GT(paper, extent.cx * extent.cy / 4);
    EXPECT_GT(ink, 0);
}

TEST(CDCText, OpaqueTextFillsItsCellWithTheBackgroundColour)
{
    QImage image = Paper(120, 60);
    CDC dc(&image);
    dc.SetBkColor(RGB(255, 255, 255));
    // No font is selected, so the default font is used, and the mode is the new context's OPAQUE.
    const SIZE extent = dc.GetTextExtent("Ab", 2);
    ASSERT_TRUE(dc.TextOut(5, 6, "Ab", 2));
    const RECT box = ChangedBox(dc);
    // The opaque background covers exactly the measured cell from (5,6), no more and no less.
    EXPECT_EQ(box.left, 5);
    EXPECT_EQ(box.top, 6);
    EXPECT_EQ(box.right, 5 + extent.cx);
    EXPECT_EQ(box.bottom, 6 + extent.cy);
}

TEST(CDCText, CountIsInBytesAndEscapementTurnsCounterClockwise)
{
    QImage partial = Paper(80, 40);
    QImage single = Paper(80, 40);
    CDC a(&partial);
    CDC b(&single);
    // With a count of 1 only the first byte of AB is drawn, leaving the same image as A alone.
    a.TextOut(4, 4, "AB", 1);
    b.TextOut(4, 4, "A", 1);
    EXPECT_EQ(partial, single);

    // Turned by 90 degrees the text runs upwards from the point, its cell to the right of it.
    QImage image = Paper(80, 120);
    CDC dc(&image);
    CFont font;
    // Escapement is in tenths of a degree, so 900 turns the text by 90 degrees.
    const LOGFONT lf = Describe("ＭＳ ゴシック", -16, 900);
    ASSERT_TRUE(font.CreateFontIndirect(&lf));
    dc.SelectObject(&font);
    const SIZE extent = dc.GetTextExtent("WWWW");
    ASSERT_TRUE(dc.TextOut(30, 100, "WWWW"));
    const RECT box = ChangedBox(dc);
    // The extent is measured unturned, so the text spans extent.cx upwards from y 100 and
    // extent.cy right of x 30; a top above the half length shows it really was turned.
    EXPECT_GE(box.left, 30);
    EXPECT_LE(box.right, 30 + extent.cy);
    EXPECT_GE(box.top, 100 - extent.cx);
    EXPECT_LE(box.bottom, 100);
    EXPECT_LT(box.top, 100 - extent.cx / 2);
}
