/*
 * Draws onto a caller-owned 32-bit QImage with device-context semantics. Pens, brushes and fonts
 * are selected by copying their descriptions into the context, and drawing reads only those copies
 * plus the colour and mode settings. One-pixel lines are rasterised by hand through Plot so their
 * pixels are exact. Wider lines and text go through QPainter, and rectangles are filled row by row
 * by FillPixels. The Qt font is built lazily from the selected LOGFONT and dropped when another
 * font is selected. Nothing draws until an image is attached, and text also needs a GUI
 * application.
 */
#include "platform/win/CDC.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cstdlib>

#include "platform/win/FontSubstitution.h"

namespace {

QRgb ToQRgb(COLORREF color)
{
    // The COLORREF high byte is ignored and qRgb sets alpha to 255, so every pixel written is
    // opaque.
    return qRgb(GetRValue(color), GetGValue(color), GetBValue(color));
}

QColor ToQColor(COLORREF color)
{
    return QColor(GetRValue(color), GetGValue(color), GetBValue(color));
}

// Only formats with one 32-bit QRgb per pixel, because Plot and FillPixels write QRgb values
// straight into scan lines.
bool SupportedFormat(const QImage& image)
{
    switch (image.format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
        return true;
    default:
        return false;
    }
}

// Text needs the font database, which exists only with a GUI application object.
bool FontsAvailable()
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

} // namespace

CDC::CDC()
{
    // The defaults are created before they are selected because Select rejects empty objects.
    // Selecting them fills m_logPen, m_logBrush and m_logFont, which drawing reads, and leaves the
    // current-object pointers non-null.
    m_defaultPen.CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
    m_defaultBrush.CreateSolidBrush(RGB(255, 255, 255));
    const LOGFONT defaultFont{};
    m_defaultFont.CreateFontIndirect(&defaultFont);
    SelectObject(&m_defaultPen);
    SelectObject(&m_defaultBrush);
    SelectObject(&m_defaultFont);
}

// Delegating first makes the defaults exist even when AttachImage refuses the image.
CDC::CDC(QImage* image) : CDC()
{
    AttachImage(image);
}

CDC::~CDC() = default;

BOOL CDC::AttachImage(QImage* image)
{
    // A null image is accepted and detaches the surface; a refused image leaves m_image unchanged.
    if (image != nullptr && !SupportedFormat(*image)) {
        return FALSE;
    }
    m_image = image;
    return TRUE;
}

namespace {

// Makes `object` the selected one and copies its description; the previous object, or null (and
// nothing changed) for a null or empty object.
template <class Object, class Record>
Object* Select(Object* object, Object*& selected, Record& description, int (Object::*describe)(Record*) const)
{
    // Described into a local first, so a failed description leaves the context's copy untouched.
    Record record;
    if (object == nullptr || (object->*describe)(&record) == 0) {
        return nullptr;
    }
    description = record;
    // Returns the old pointer; on the first selection of each kind this is the context's own
    // default object.
    return std::exchange(selected, object);
}

} // namespace

CPen* CDC::SelectObject(CPen* pen)
{
    return Select(pen, m_pen, m_logPen, &CPen::GetLogPen);
}

CBrush* CDC::SelectObject(CBrush* brush)
{
    return Select(brush, m_brush, m_logBrush, &CBrush::GetLogBrush);
}

CFont* CDC::SelectObject(CFont* font)
{
    CFont* previous = Select(font, m_font, m_logFont, &CFont::GetLogFont);
    // Only a successful selection drops the cached QFont; CurrentQFont rebuilds it from the new
    // m_logFont on next use.
    if (previous != nullptr) {
        m_qfont.reset();
    }
    return previous;
}

int CDC::SetROP2(int drawMode)
{
    // Stored without validation; no drawing path here reads m_rop2.
    return std::exchange(m_rop2, drawMode);
}

COLORREF CDC::SetTextColor(COLORREF color)
{
    return std::exchange(m_textColor, color);
}

int CDC::SetBkMode(int bkMode)
{
    if (bkMode != TRANSPARENT && bkMode != OPAQUE) {
        return 0;
    }
    return std::exchange(m_bkMode, bkMode);
}

COLORREF CDC::SetBkColor(COLORREF color)
{
    return std::exchange(m_bkColor, color);
}

CPoint CDC::MoveTo(int x, int y)
{
    return std::exchange(m_position, CPoint(x, y));
}

BOOL CDC::LineTo(int x, int y)
{
    const POINT from = m_position;
    const POINT to{x, y};
    // The position moves even when there is no surface and FALSE is returned.
    m_position = CPoint(x, y);
    if (m_image == nullptr) {
        return FALSE;
    }
    // Widths 0, 1 and below take the exact rasteriser. m_logPen is the copy taken at selection, so
    // emptying the pen afterwards does not change drawing.
    if (m_logPen.lopnWidth.x <= 1) {
        DrawThinLine(from, to, m_logPen.lopnColor);
    } else {
        DrawWideLine(from, to, m_logPen.lopnWidth.x, m_logPen.lopnColor);
    }
    return TRUE;
}

bool CDC::Inside(int x, int y) const
{
    return m_image != nullptr && x >= 0 && y >= 0 && x < m_image->width() && y < m_image->height();
}

void CDC::Plot(int x, int y, COLORREF color)
{
    // Precondition: (x, y) lies on the surface; SetPixel checks with Inside and DrawThinLine clips
    // before calling.
    reinterpret_cast<QRgb*>(m_image->scanLine(y))[x] = ToQRgb(color);
}

void CDC::FillPixels(int left, int top, int right, int bottom, COLORREF color)
{
    if (m_image == nullptr) {
        return;
    }
    const int x0 = std::max(left, 0);
    const int y0 = std::max(top, 0);
    const int x1 = std::min(right, m_image->width());
    const int y1 = std::min(bottom, m_image->height());
    const QRgb rgb = ToQRgb(color);
    for (int y = y0; y < y1; ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(m_image->scanLine(y));
        // Clipping can leave x1 below x0, for example left 50 on a 40-wide image. std::max then
        // keeps the fill range empty, and inverted or off-surface rows are skipped by the loop
        // bounds.
        std::fill(row + x0, row + std::max(x0, x1), rgb);
    }
}

// One pixel per step along the major axis (x when |dx| > |dy|, else y), for the steps 0 to
// |major delta| - 1, so the end point is left out. At step i the ideal minor coordinate is
// minor0 + i * dm / dM; the pixel taken is the nearest one, a tie going to the smaller coordinate:
// minor0 + ceil((2 * i * dm - dM) / (2 * dM)). The quotient is carried incrementally as q with
// remainder r = q * D - N (0 <= r < D), so the loop needs no division. The pixels drawn do not
// depend on the direction in which the line is drawn, apart from its two ends.
void CDC::DrawThinLine(POINT from, POINT to, COLORREF color)
{
    // 64-bit differences so coordinates near the int limits cannot overflow.
    const long long dx = static_cast<long long>(to.x) - from.x;
    const long long dy = static_cast<long long>(to.y) - from.y;
    const bool xMajor = std::llabs(dx) > std::llabs(dy);
    const long long majorDelta = xMajor ? dx : dy;
    const long long dM = std::llabs(majorDelta);
    const long long dm = xMajor ? dy : dx;
    // A zero-length line draws nothing, since its only pixel is the excluded end point.
    if (dM == 0) {
        return;
    }
    const long long step = majorDelta > 0 ? 1 : -1;
    const long long major0 = xMajor ? from.x : from.y;
    const long long minor0 = xMajor ? from.y : from.x;
    const long long majorExtent = xMajor ? m_image->width() : m_image->height();
    const long long minorExtent = xMajor ? m_image->height() : m_image->width();

    // Only the steps whose major coordinate lies on the surface.
    long long first = 0;
    long long last = dM; // exclusive
    // Keeps i where the major coordinate lies in [0, extent). Example: major0 -3, extent 10, dM
    // 20, step 1 gives steps 3 to 12. For step -1, major0 - i is in range when i lies in [major0 -
    // extent + 1, major0 + 1).
    if (step > 0) {
        first = std::max(first, -major0);
        last = std::min(last, majorExtent - major0);
    } else {
        first = std::max(first, major0 - majorExtent + 1);
        last = std::min(last, major0 + 1);
    }
    if (first >= last) {
        return;
    }

    const long long D = 2 * dM;
    const long long S = 2 * dm;
    // 128 bits because 2 * first * dm can exceed 64 bits when both are near 2^32.
    const __int128 N = static_cast<__int128>(2) * first * dm - dM;
    __int128 q = N / D;
    // Division truncates toward zero, so for a non-integer quotient it is raised by one to get the
    // ceiling, including for negative N. Example: dM 4, dm 1, first 0 gives N -4, D 8, q 0,
    // remainder 4.
    if (q * D < N) {
        ++q;
    }
    long long quotient = static_cast<long long>(q);
    long long remainder = static_cast<long long>(q * D - N);

    for (long long i = first; i < last; ++i) {
        const long long major = major0 + i * step;
        const long long minor = minor0 + quotient;
        if (minor >= 0 && minor < minorExtent) {
            if (xMajor) {
                Plot(static_cast<int>(major), static_cast<int>(minor), color);
            } else {
                Plot(static_cast<int>(minor), static_cast<int>(major), color);
            }
        }
        // Moving to step i+1 raises N by S, so r falls by S. Since |dm| <= dM, |S| <= D and one
        // adjustment restores 0 <= r < D. Continuing the example, steps 0 to 3 plot minor offsets
        // 0, 0, 0, 1.
        remainder -= S;
        if (remainder < 0) {
            ++quotient;
            remainder += D;
        } else if (remainder >= D) {
            --quotient;
            remainder -= D;
        }
    }
}

void CDC::DrawWideLine(POINT from, POINT to, int width, COLORREF color)
{
    QPainter painter(m_image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    // Round caps extend the stroke half a width past each end, so unlike thin lines the end point
    // is covered.
    painter.setPen(QPen(ToQColor(color), width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // Pixel centres, so the stroke lies symmetrically about the pixels of the end points.
    painter.drawLine(QPointF(from.x + 0.5, from.y + 0.5), QPointF(to.x + 0.5, to.y + 0.5));
}

const QFont& CDC::CurrentQFont() const
{
    if (!m_qfont) {
        // Mutable cache filled by const callers; built once per selected font.
        m_qfont = FontFromLogFont(m_logFont);
    }
    return *m_qfont;
}

BOOL CDC::TextOut(int x, int y, const char* text, int count)
{
    if (m_image == nullptr || count < 0 || (text == nullptr && count > 0) || !FontsAvailable()) {
        return FALSE;
    }
    const QString string = QString::fromUtf8(text, count);
    const QFont& font = CurrentQFont();
    const QFontMetrics metrics(font, m_image);

    QPainter painter(m_image);
    // Translating before rotating turns both the background fill and the text about the text's
    // top-left corner.
    painter.translate(x, y);
    if (m_logFont.lfEscapement != 0) {
        // Counter-clockwise on the screen, where y grows downwards.
        painter.rotate(-m_logFont.lfEscapement / 10.0);
    }
    if (m_bkMode == OPAQUE) {
        // The cell is the advance width by the line height, measured against the image so its
        // resolution applies.
        painter.fillRect(QRect(0, 0, metrics.horizontalAdvance(string), metrics.height()), ToQColor(m_bkColor));
    }
    painter.setFont(font);
    painter.setPen(ToQColor(m_textColor));
    // drawText takes the baseline, so offsetting by the ascent puts the cell's top at (x, y).
    painter.drawText(QPoint(0, metrics.ascent()), string);
    return TRUE;
}

BOOL CDC::TextOut(int x, int y, std::string_view text)
{
    return TextOut(x, y, text.data(), static_cast<int>(text.size()));
}

SIZE CDC::GetTextExtent(const char* text, int count) const
{
    if (count < 0 || (text == nullptr && count > 0) || !FontsAvailable()) {
        return SIZE{};
    }
    const QString string = QString::fromUtf8(text, count);
    // Without an image, the metrics come from Qt's default paint device.
    const QFontMetrics metrics = m_image != nullptr ? QFontMetrics(CurrentQFont(), m_image)
                                                    : QFontMetrics(CurrentQFont());
    return SIZE{metrics.horizontalAdvance(string), metrics.height()};
}

SIZE CDC::GetTextExtent(std::string_view text) const
{
    return GetTextExtent(text.data(), static_cast<int>(text.size()));
}

int CDC::FrameRect(const RECT* rect, CBrush* brush)
{
    LOGBRUSH logBrush;
    if (rect == nullptr || brush == nullptr || brush->GetLogBrush(&logBrush) == 0) {
        return 0;
    }
    const RECT& r = *rect;
    // An empty rectangle still returns 1, with nothing drawn.
    if (r.right <= r.left || r.bottom <= r.top) {
        return 1;
    }
    const COLORREF c = logBrush.lbColor;
    // Four one-pixel strips along the inside edges; corners are written twice in the same colour.
    // RECT{0, 0, 3, 3} draws 8 pixels and leaves (1, 1).
    FillPixels(r.left, r.top, r.right, r.top + 1, c);
    FillPixels(r.left, r.bottom - 1, r.right, r.bottom, c);
    FillPixels(r.left, r.top, r.left + 1, r.bottom, c);
    FillPixels(r.right - 1, r.top, r.right, r.bottom, c);
    return 1;
}

void CDC::FillRect(const RECT* rect, CBrush* brush)
{
    LOGBRUSH logBrush;
    if (rect == nullptr || brush == nullptr || brush->GetLogBrush(&logBrush) == 0) {
        return;
    }
    // Uses the passed brush's colour, not the selected brush; FillPixels clips to the surface.
    FillPixels(rect->left, rect->top, rect->right, rect->bottom, logBrush.lbColor);
}

COLORREF CDC::SetPixel(int x, int y, COLORREF color)
{
    if (!Inside(x, y)) {
        return CLR_INVALID;
    }
    Plot(x, y, color);
    // Returns the colour without its high byte, which is what Plot stores.
    return color & 0x00FFFFFF;
}

COLORREF CDC::GetPixel(int x, int y) const
{
    if (!Inside(x, y)) {
        return CLR_INVALID;
    }
    // std::as_const selects the const scanLine overload, which does not detach the QImage's shared
    // data.
    const QRgb p = reinterpret_cast<const QRgb*>(std::as_const(*m_image).scanLine(y))[x];
    return RGB(qRed(p), qGreen(p), qBlue(p));
}
