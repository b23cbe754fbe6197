/*
 * Paints the teaching icons and cursors into 32 x 32 transparent images with QPainter and hands
 * them to the platform's icon and cursor registry. TeachIconPicture and TeachCursorPicture map
 * each id to a drawing helper with its glyph, arrow direction and caption. RegisterTeachPictures
 * runs both over their ids once and supplies each cursor's hot spot. The helpers share fixed
 * geometry: arrows on rows 7 and 8, and captions in the band from row 18 or 19 to the bottom.
 */
#include "view/TeachPictures.h"

#include <QFont>
#include <QPainter>
#include <QPolygon>

#include "platform/afxgui/Cursors.h"
#include "platform/afxgui/Resources.h"

namespace {

enum class Arrow { Left, Right };

QImage Blank()
{
    // The image is filled transparent, so every pixel the helpers leave unpainted shows through.
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    return image;
}

QFont GlyphFont(int pixels)
{
    QFont font("IPAGothic");
    font.setPixelSize(pixels);
    // Antialiasing is off, so glyph pixels stay fully opaque or fully transparent at this small
    // size.
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

// A horizontal arrow on rows 7 and 8 from x0 to x1 (both inclusive), its tip at the given end.
void DrawArrow(QPainter& p, int x0, int x1, Arrow tip, const QColor& colour)
{
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    // With no pen the rectangle is fill only, so width x1 - x0 + 1 covers both end columns; for
    // the right cursor, 8 to 31 gives width 24.
    p.drawRect(x0, 7, x1 - x0 + 1, 2);
    const int tipX = tip == Arrow::Right ? x1 : x0;
    // back puts the head's base five columns behind the tip: for a tip at 31 the base sits at
    // column 26, spanning rows 2 to 13.
    const int back = tip == Arrow::Right ? -5 : 5;
    // The head: a triangle whose point lies on rows 7 and 8 at the tip column.
    p.drawPolygon(QPolygon({QPoint(tipX, 7), QPoint(tipX + back, 2), QPoint(tipX + back, 13)}));
    p.drawPolygon(QPolygon({QPoint(tipX, 8), QPoint(tipX + back, 2), QPoint(tipX + back, 13)}));
}

void DrawText(QPainter& p, const QRect& box, const char* text, int pixels, const QColor& colour)
{
    p.setPen(colour);
    p.setFont(GlyphFont(pixels));
    p.drawText(box, Qt::AlignCenter, QString::fromUtf8(text));
}

void DrawFramedLabel(QPainter& p, const char* text)
{
    const QRect box(10, 19, 22, 13);
    p.setPen(Qt::NoPen);
    // The white fill is drawn before the outline and the text, so both land on top of it.
    p.setBrush(Qt::white);
    // adjusted(0, 0, -1, -1) keeps the one-pixel outline inside the image: the 22 x 13 box at (10,
    // 19) is outlined from column 10 to 31 and from row 19 to 31.
    p.drawRect(box.adjusted(0, 0, -1, -1));
    p.setPen(Qt::black);
    p.setBrush(Qt::NoBrush);
    p.drawRect(box.adjusted(0, 0, -1, -1));
    DrawText(p, box, text, 10, Qt::black);
}

// The usual slanted pointer at the top left, hot spot (0, 0).
void DrawPointer(QPainter& p)
{
    const QPolygon outline(
        {QPoint(0, 0), QPoint(0, 15), QPoint(4, 11), QPoint(7, 17), QPoint(9, 16), QPoint(6, 10), QPoint(11, 10)});
    // A white pen around a black body.
    p.setPen(Qt::white);
    p.setBrush(Qt::black);
    p.drawPolygon(outline);
}

QImage MarkIcon(const char* glyph, Arrow tip, const char* caption)
{
    QImage image = Blank();
    QPainter p(&image);
    const QColor blue(0, 0, 128);
    // The glyph sits on the side away from the tip. For a right tip the glyph takes columns 0 to
    // 12 and the arrow 13 to 31; for a left tip the arrow takes 0 to 18 and the glyph 19 to 31.
    if (tip == Arrow::Right) {
        DrawText(p, QRect(0, 1, 13, 14), glyph, 12, blue);
        DrawArrow(p, 13, 31, Arrow::Right, Qt::red);
    } else {
        DrawArrow(p, 0, 18, Arrow::Left, Qt::red);
        DrawText(p, QRect(19, 1, 13, 14), glyph, 12, blue);
    }
    DrawText(p, QRect(0, 18, 32, 13), caption, 10, Qt::black);
    return image;
}

QImage ArrowCursor(Arrow tip, const char* caption, bool framed)
{
    QImage image = Blank();
    QPainter p(&image);
    if (tip == Arrow::Right)
        DrawArrow(p, 8, 31, Arrow::Right, Qt::black);
    else
        DrawArrow(p, 0, 23, Arrow::Left, Qt::black);
    if (framed)
        DrawFramedLabel(p, caption);
    else
        DrawText(p, QRect(0, 18, 32, 13), caption, 10, Qt::black);
    return image;
}

QImage PointerCursor(const char* caption)
{
    QImage image = Blank();
    QPainter p(&image);
    DrawPointer(p);
    DrawFramedLabel(p, caption);
    return image;
}

QImage MoveCursor()
{
    QImage image = Blank();
    QPainter p(&image);
    // Two slanted lines like a boundary, crossing the hot spot's row.
    p.setPen(QPen(Qt::black, 1));
    p.drawLine(2, 9, 29, 3);
    p.drawLine(2, 11, 29, 5);
    DrawFramedLabel(p, "移動");
    return image;
}

} // namespace

QImage TeachIconPicture(UINT id)
{
    switch (id) {
    case 139:
        return MarkIcon("上", Arrow::Right, "左一致");
    case 140:
        return MarkIcon("上", Arrow::Left, "右一致");
    case 141:
        return MarkIcon("下", Arrow::Right, "左一致");
    case 142:
        return MarkIcon("下", Arrow::Left, "右一致");
    default:
        // An unknown id yields a null QImage, which callers can test with isNull().
        return {};
    }
}

QImage TeachCursorPicture(UINT id)
{
    switch (id) {
    case 141:
        return ArrowCursor(Arrow::Right, "左一致", false);
    case 142:
        return ArrowCursor(Arrow::Left, "右一致", false);
    case 172:
        return PointerCursor("検出");
    case 175:
        return PointerCursor("削除");
    case 176:
        return PointerCursor("追加");
    case 177:
        return MoveCursor();
    case 178:
        return ArrowCursor(Arrow::Left, "変更", true);
    case 179:
        return ArrowCursor(Arrow::Right, "変更", true);
    default:
        return {};
    }
}

void RegisterTeachPictures()
{
    // The flag is set before registering, so a second call returns at once and no id is registered
    // twice.
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    // Ids 139 to 142 are exactly the cases TeachIconPicture draws, so none of them gets a null
    // image.
    for (UINT id = 139; id <= 142; id++)
        AfxRegisterIcon(id, TeachIconPicture(id));
    struct HotSpot {
        UINT id;
        int x;
        int y;
    };
    // The hot spots match the drawings: the arrow tip at column 31 or 0 on row 7, the pointer's
    // point at (0, 0), and (15, 6) on the upper slanted move line.
    const HotSpot cursors[] = {{141, 31, 7}, {142, 0, 7},  {172, 0, 0}, {175, 0, 0},
                               {176, 0, 0},  {177, 15, 6}, {178, 0, 7}, {179, 31, 7}};
    for (const HotSpot& c : cursors)
        AfxRegisterCursor(c.id, TeachCursorPicture(c.id), c.x, c.y);
}
