/*
 * Draws the program's pictures with QPainter instead of loading them: toolbar strips, two 32 x 32
 * icons and the about box's banner. A strip is one row of equal cells. For each cell, DrawStrip
 * asks FitCaption for a caption that fits, gives the emblem whatever height the caption leaves,
 * and has DrawEmblem paint it. The public functions only choose each strip's pictures, cell size,
 * background and starting sizes. Some of them then paint extras over the result or convert its
 * pixel format.
 */
#include "resources/ResourcePictures.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>
#include <QStringList>

#include <algorithm>
#include <vector>

namespace {

// None makes the emblem a rounded tile; each other value picks the side a triangle's tip points
// to.
enum class Arrow { None, Up, Down, Left, Right };

// One cell of a strip: its UTF-8 caption, which may hold "\n" to set its own lines, the emblem's
// fill colour and its arrow.
struct Picture {
    const char* caption;
    QColor colour;
    Arrow arrow = Arrow::None;
};

QFont CaptionFont(int pixelSize)
{
    // Every caption and the banner title use this one family. The size is set in pixels, so text
    // is measured on the picture's own pixel grid.
    QFont font(QStringLiteral("IPAGothic"));
    font.setPixelSize(pixelSize);
    return font;
}

// A small coloured emblem over the caption: a tile, or an arrow for the moves.
void DrawEmblem(QPainter& p, const QRect& area, const Picture& picture)
{
    // The outline is the fill colour darkened by a factor of 1.6, so each emblem gets an edge in
    // its own hue.
    p.setPen(QPen(picture.colour.darker(160), 1));
    p.setBrush(picture.colour);
    const QPoint c = area.center();
    // r is half the shorter side less one, so a shape spanning 2r fits inside `area`; for an area
    // of 44 x 12, r is 5.
    const int r = std::min(area.width(), area.height()) / 2 - 1;
    QPolygon arrow;
    switch (picture.arrow) {
    case Arrow::Up:
        // Each triangle has its tip r from the centre toward the arrow's side, and a base 2r wide
        // r from the centre on the other side.
        arrow << QPoint(c.x(), c.y() - r) << QPoint(c.x() + r, c.y() + r) << QPoint(c.x() - r, c.y() + r);
        break;
    case Arrow::Down:
        arrow << QPoint(c.x(), c.y() + r) << QPoint(c.x() + r, c.y() - r) << QPoint(c.x() - r, c.y() - r);
        break;
    case Arrow::Left:
        arrow << QPoint(c.x() - r, c.y()) << QPoint(c.x() + r, c.y() - r) << QPoint(c.x() + r, c.y() + r);
        break;
    case Arrow::Right:
        arrow << QPoint(c.x() + r, c.y()) << QPoint(c.x() - r, c.y() - r) << QPoint(c.x() - r, c.y() + r);
        break;
    case Arrow::None:
        // The tile is 6 pixels wider than tall: with r = 5 it is 16 x 10. The early return skips
        // drawing the empty polygon.
        p.drawRoundedRect(QRect(c.x() - r - 3, c.y() - r, 2 * r + 6, 2 * r), 2, 2);
        return;
    }
    p.drawPolygon(arrow);
}

// A caption laid out to fit a picture: its lines and the pixel size that makes every line fit.
struct Caption {
    // With a forced break, `lines` holds exactly two lines; otherwise it holds one line per "\n"
    // part of the text.
    QStringList lines;
    QFont font;
    int lineHeight = 0;
    int height() const { return lineHeight * static_cast<int>(lines.size()); }
};

// Lines are the caption's own ("\n"); a single line too wide for the picture is broken in two
// (at its blank, or in the middle), and the size shrinks from `pixelSize` until every line fits
// `width` and all lines fit `height`.
Caption FitCaption(const QString& text, int width, int height, int pixelSize)
{
    // Gives the largest pixel advance of any line under `fm`, or 0 for no lines.
    auto widest = [](const QStringList& lines, const QFontMetrics& fm) {
        int w = 0;
        for (const QString& line : lines)
            w = std::max(w, fm.horizontalAdvance(line));
        return w;
    };
    Caption caption;
    caption.lines = text.split('\n');
    // Only a one-line caption is broken, and only when it is too wide at the starting size;
    // captions with "\n" keep their lines and can only shrink.
    if (caption.lines.size() == 1 && widest(caption.lines, QFontMetrics(CaptionFont(pixelSize))) > width) {
        const qsizetype blank = text.indexOf(' ');
        // A blank at index 0 does not count. With no blank, the split falls at the middle rounded
        // up: five characters give three and two. "調整 上" splits into "調整" and "上" once the blank
        // is trimmed.
        const qsizetype at = blank > 0 ? blank : (text.size() + 1) / 2;
        caption.lines = {text.left(at), text.mid(at).trimmed()};
    }
    // The size drops one pixel at a time down to 6. If no size fits, the caption keeps the 6-pixel
    // font and metrics from the last pass.
    for (int size = pixelSize; size >= 6; --size) {
        caption.font = CaptionFont(size);
        const QFontMetrics fm(caption.font);
        caption.lineHeight = fm.height();
        // Both tests must pass, so the loop keeps the largest size at which the widest line and
        // the whole stack fit.
        if (widest(caption.lines, fm) <= width && caption.height() <= height)
            break;
    }
    return caption;
}

// Each picture: the emblem at the top, as tall as the caption below it leaves room for, and the
// caption centred in the picture, one pixel clear of its sides.
QImage DrawStrip(const std::vector<Picture>& pictures, int cx, int cy, QColor background, int emblemHeight,
                 int fontSize)
{
    // One row of cells, each cx wide: twenty 48-pixel cells give a 960 x 30 image.
    QImage strip(cx * static_cast<int>(pictures.size()), cy, QImage::Format_RGB32);
    strip.fill(background);
    QPainter p(&strip);
    // Shapes are drawn without blending into the background, so their edges keep exact colours.
    p.setRenderHint(QPainter::Antialiasing, false);
    for (size_t i = 0; i < pictures.size(); ++i) {
        const QRect cell(static_cast<int>(i) * cx, 0, cx, cy);
        // The caption may use the cell's width less one pixel on each side, and its height less 4.
        const Caption caption = FitCaption(QString::fromUtf8(pictures[i].caption), cx - 2, cy - 4, fontSize);
        // The emblem gets at most emblemHeight pixels, and less when the caption is tall. With cy
        // = 30 and two 12-pixel lines it would get 2, which is below 8, so no emblem is drawn.
        const int emblem = std::min(emblemHeight, cy - caption.height() - 4);
        if (emblem >= 8)
            DrawEmblem(p, QRect(cell.left() + 2, cell.top() + 2, cx - 4, emblem), pictures[i]);
        p.setPen(Qt::black);
        p.setFont(caption.font);
        // The stack of lines is placed so that its last line ends one pixel above the cell's
        // bottom.
        int y = cell.top() + cy - 1 - caption.height();
        for (const QString& line : caption.lines) {
            p.drawText(QRect(cell.left() + 1, y, cx - 2, caption.lineHeight), Qt::AlignHCenter | Qt::AlignTop,
                       line);
            y += caption.lineHeight;
        }
    }
    return strip;
}

} // namespace

// Five cells of 25 x 32, each with a tile emblem of at most 14 pixels and a caption starting at 8
// pixels.
QImage DrawStandardToolBarStrip()
{
    const std::vector<Picture> pictures{
        {"新規", QColor(255, 255, 255)},  {"開く", QColor(255, 215, 0)},     {"保存", QColor(0, 90, 200)},
        {"合成保存", QColor(0, 160, 80)}, {"教育表示", QColor(220, 60, 60)},
    };
    return DrawStrip(pictures, 25, 32, QColor(192, 192, 192), 14, 8);
}

QImage DrawLargeToolBarStrip()
{
    // Buttons of one group share one emblem colour, so related commands look alike.
    const QColor open(255, 200, 60), trim(120, 170, 230), fit(130, 200, 130), move(240, 150, 60);
    const QColor teach(220, 80, 80), fill(150, 100, 220), misc(90, 160, 200);
    const std::vector<Picture> pictures{
        {"読込", open},
        {"左ﾄﾘﾑ", trim},
        {"右ﾄﾘﾑ", trim},
        {"調整 上", fit},
        {"調整 下", fit},
        {"更新", fit},
        {"移動", move, Arrow::Up},
        {"移動", move, Arrow::Down},
        {"移動", move, Arrow::Left},
        {"移動", move, Arrow::Right},
        {"追加", teach},
        {"編集", teach},
        {"削除", teach},
        {"ﾃｽﾄ合成", fill},
        {"詳細合成", fill},
        {"ｸﾘｱ", fill},
        {"設定", misc},
        {"Web", misc},
        {"Ostrel合成\nﾊﾞｰｼﾞｮﾝ", misc},
        {"ﾍﾙﾌﾟ", misc},
    };
    // Twenty cells of 48 x 30; captions start at 11 pixels.
    QImage strip = DrawStrip(pictures, 48, 30, QColor(192, 192, 192), 14, 11);
    // The first picture shows two photographs.
    QPainter p(&strip);
    // These two rectangles lie in the first cell (x 0 to 47) and are painted over its tile emblem.
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(QColor(140, 190, 240));
    p.drawRect(QRect(8, 3, 14, 11));
    p.setBrush(QColor(120, 200, 120));
    p.drawRect(QRect(26, 3, 14, 11));
    // The strip is converted to 24 bits per pixel, dropping RGB32's unused fourth byte.
    return strip.convertToFormat(QImage::Format_RGB888);
}

QImage DrawApplicationIcon()
{
    // Starts fully transparent, so only the two rectangles and the line are opaque.
    QImage icon(32, 32, QImage::Format_ARGB32);
    icon.fill(Qt::transparent);
    QPainter p(&icon);
    p.setPen(QPen(QColor(40, 40, 40), 1));
    p.setBrush(QColor(90, 150, 220));
    // Two rectangles side by side, with a 2-pixel red line down the gap between them.
    p.drawRect(QRect(2, 6, 13, 20));
    p.setBrush(QColor(110, 190, 110));
    p.drawRect(QRect(17, 6, 13, 20));
    p.setPen(QPen(QColor(230, 60, 60), 2));
    p.drawLine(QPoint(16, 4), QPoint(16, 28));
    return icon;
}

QImage DrawMakerIcon()
{
    // A "K" of three strokes on a round badge.
    QImage icon(32, 32, QImage::Format_ARGB32);
    icon.fill(Qt::transparent);
    QPainter p(&icon);
    // Antialiasing is on here, unlike in the strips, because the strokes use fractional
    // coordinates and round caps.
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(QColor(20, 50, 110), 1.5));
    p.setBrush(QColor(40, 90, 180));
    // The circle is inset by 1.5 so its 1.5-wide outline stays inside the 32 x 32 image.
    p.drawEllipse(QRectF(1.5, 1.5, 29, 29));
    p.setPen(QPen(Qt::white, 3.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(11, 8), QPointF(11, 24));
    p.drawLine(QPointF(12, 17), QPointF(21, 8));
    p.drawLine(QPointF(14, 15), QPointF(22, 24));
    return icon;
}

QImage DrawTitleBanner()
{
    QImage banner(432, 115, QImage::Format_RGB32);
    QPainter p(&banner);
    // The gradient runs straight down from y 0 to the banner's full height of 115.
    QLinearGradient sky(0, 0, 0, 115);
    sky.setColorAt(0, QColor(40, 80, 160));
    sky.setColorAt(1, QColor(150, 200, 240));
    p.fillRect(banner.rect(), sky);
    // Two pictures meeting at a seam.
    p.fillRect(QRect(24, 20, 150, 75), QColor(90, 150, 90));
    p.fillRect(QRect(180, 20, 150, 75), QColor(110, 170, 100));
    p.setPen(QPen(QColor(250, 240, 120), 2, Qt::DashLine));
    // The dashed seam sits at x = 177, in the 6-pixel gap between the fields ending at x 174 and
    // starting at x 180.
    p.drawLine(QPoint(177, 16), QPoint(177, 99));
    p.setPen(Qt::white);
    p.setFont(CaptionFont(30));
    // The title is right-aligned inside x 200 to 420 and centred vertically in y 30 to 80.
    p.drawText(QRect(200, 30, 220, 50), Qt::AlignRight | Qt::AlignVCenter, QString::fromUtf8("Ostrel合成"));
    // Painting is finished before the conversion reads the image's pixels.
    p.end();
    // Conversion to a colour table of at most 256 entries, so the gradient's colours may be
    // approximated.
    return banner.convertToFormat(QImage::Format_Indexed8);
}
