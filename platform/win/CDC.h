#pragma once
// A device context: drawing state (selected pen, brush and font, text colour, background mode and
// colour, raster mode, current position) over a surface. The surface here is an image the caller
// owns (a memory device context over a QImage of Format_RGB32, Format_ARGB32 or
// Format_ARGB32_Premultiplied); the drawing itself writes opaque pixels.
//
// Lines of pens one pixel wide are rasterised here pixel by pixel with the rule of the platform's
// one-pixel lines: one pixel per column (per row for steep lines), the pixel nearest the ideal
// line, a tie going to the upper pixel (to the left one for steep lines), the start point drawn and
// the end point not. Wider pens are drawn by QPainter with round caps and joins, without
// antialiasing. Text is drawn by QPainter in the font the selected LOGFONT maps to.
//
// A new context holds a black one-pixel solid pen, a white solid brush, a default font (lfHeight
// 0, Qt's default family), black text on an OPAQUE white background and R2_COPYPEN. Selecting
// an object returns the previously selected one (the context's own defaults included), which
// stays valid while the context lives; the context copies the description of what is selected,
// so it keeps drawing correctly even if a selected object is emptied.
#include <QFont>

#include <optional>
#include <string_view>

#include "platform/afx/CPoint.h"
#include "platform/win/CBrush.h"
#include "platform/win/CFont.h"
#include "platform/win/CPen.h"
#include "platform/win/WinTypes.h"

class QImage;

// Background modes.
constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;

// Raster modes: the mode is kept and returned; drawing always copies the pen's colour.
constexpr int R2_COPYPEN = 13;

constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;

class CDC {
public:
    CDC();
    // A memory device context drawing into the caller's image (not owned).
    explicit CDC(QImage* image);
    virtual ~CDC();
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    // Draws into the caller's image from now on (null: no surface). FALSE for an image of another
    // format; the context then keeps its surface.
    BOOL AttachImage(QImage* image);
    QImage* GetImage() const { return m_image; }

    // Selection; each returns the previous object, or null (and changes nothing) for a null or
    // empty object.
    CPen* SelectObject(CPen* pen);
    CBrush* SelectObject(CBrush* brush);
    CFont* SelectObject(CFont* font);
    CPen* GetCurrentPen() const { return m_pen; }
    CBrush* GetCurrentBrush() const { return m_brush; }
    CFont* GetCurrentFont() const { return m_font; }

    // Settings; each setter returns the previous value.
    int SetROP2(int drawMode);
    int GetROP2() const { return m_rop2; }
    COLORREF SetTextColor(COLORREF color);
    COLORREF GetTextColor() const { return m_textColor; }
    int SetBkMode(int bkMode); // TRANSPARENT or OPAQUE; 0 (and no change) for another value
    int GetBkMode() const { return m_bkMode; }
    COLORREF SetBkColor(COLORREF color);
    COLORREF GetBkColor() const { return m_bkColor; }

    // Lines with the selected pen: MoveTo returns the previous position; LineTo draws from the
    // current position to the point (the point itself not, for one-pixel pens) and makes it current.
    CPoint MoveTo(int x, int y);
    CPoint MoveTo(POINT point) { return MoveTo(point.x, point.y); }
    BOOL LineTo(int x, int y);
    BOOL LineTo(POINT point) { return LineTo(point.x, point.y); }
    CPoint GetCurrentPosition() const { return m_position; }

    // Text of `count` bytes of UTF-8 in the selected font and the text colour; the point is the
    // top-left corner of the text cell. An OPAQUE background fills the cell with the background
    // colour first; TRANSPARENT leaves the pixels around the glyphs as they were. The text turns
    // about the point by the font's escapement.
    BOOL TextOut(int x, int y, const char* text, int count);
    BOOL TextOut(int x, int y, std::string_view text);
    // Width and height of the unrotated text cell in the selected font.
    SIZE GetTextExtent(const char* text, int count) const;
    SIZE GetTextExtent(std::string_view text) const;

    // Rectangles cover columns left..right-1 and rows top..bottom-1; an empty one draws nothing.
    // FrameRect draws the one-pixel outline inside the rectangle with the brush's colour.
    int FrameRect(const RECT* rect, CBrush* brush);
    void FillRect(const RECT* rect, CBrush* brush);

    // SetPixel returns the colour set, GetPixel the pixel's colour; both CLR_INVALID outside the
    // surface.
    COLORREF SetPixel(int x, int y, COLORREF color);
    COLORREF SetPixel(POINT point, COLORREF color) { return SetPixel(point.x, point.y, color); }
    COLORREF GetPixel(int x, int y) const;
    COLORREF GetPixel(POINT point) const { return GetPixel(point.x, point.y); }

private:
    bool Inside(int x, int y) const;
    void Plot(int x, int y, COLORREF color);
    void FillPixels(int left, int top, int right, int bottom, COLORREF color);
    void DrawThinLine(POINT from, POINT to, COLORREF color);
    void DrawWideLine(POINT from, POINT to, int width, COLORREF color);
    const QFont& CurrentQFont() const;

    QImage* m_image = nullptr;

    CPen m_defaultPen;
    CBrush m_defaultBrush;
    CFont m_defaultFont;
    CPen* m_pen = nullptr;
    CBrush* m_brush = nullptr;
    CFont* m_font = nullptr;
    LOGPEN m_logPen;
    LOGBRUSH m_logBrush;
    LOGFONT m_logFont;
    mutable std::optional<QFont> m_qfont; // made from m_logFont when text is first drawn or measured

    COLORREF m_textColor = RGB(0, 0, 0);
    COLORREF m_bkColor = RGB(255, 255, 255);
    int m_bkMode = OPAQUE;
    int m_rop2 = R2_COPYPEN;
    CPoint m_position;
};
