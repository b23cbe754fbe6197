/*
 * Line geometry for the teaching boundaries, and small drawing helpers on a device context. Each
 * boundary record becomes the line from (xL, m_y[0]) to (xR, m_y[1] + rightOffset). PrepareLine
 * turns two points into a Line, and SideOf and PassesSquare query that Line. GetSides and
 * HitTestEdge apply those queries to every record of a list, in list order. A count read from a
 * record is held inside its arrays by PointsInUse before any entry is touched, and the drawing
 * helpers put back the device-context settings they change.
 */
#include "fill/CDrawFunc.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "platform/win/CBrush.h"
#include "platform/win/CDC.h"
#include "platform/win/CFont.h"
#include "toolkit/LineDrawing.h"

namespace {

// The capacity of a record's arrays, taken from m_y; PointsInUse keeps each count within it.
constexpr int kMaxPoints = sizeof(CTeachEdge::m_y) / sizeof(CTeachEdge::m_y[0]);

// The number of entries of a record that may be touched: m_count kept inside the arrays, so that
// a count read from a file can never reach past them.
int PointsInUse(const CTeachEdge& edge)
{
    return std::clamp(edge.m_count, 0, kMaxPoints);
}

// Takes degrees as GetAngle returns them; steep means nearer vertical than horizontal, and 45,
// 135, 225 and 315 exactly are not steep.
bool IsSteep(double angle)
{
    return (45 < angle && angle < 135) || (225 < angle && angle < 315);
}

CTeachEdge* EdgeAt(CObList& list, POSITION position)
{
    return static_cast<CTeachEdge*>(list.GetAt(position));
}

} // namespace

CDrawFunc::CDrawFunc() : m_pi(4 * std::atan2(1.0, 1.0))
{}

CDrawFunc::~CDrawFunc() = default;

// Computed in double, so the difference of two large coordinates cannot overflow an int.
double CDrawFunc::Distance(POINT p1, POINT p2)
{
    const double dx = static_cast<double>(p1.x) - p2.x;
    const double dy = static_cast<double>(p1.y) - p2.y;
    return std::sqrt(dx * dx + dy * dy);
}

void CDrawFunc::SwapXY(POINT p1, POINT p2, POINT& q1, POINT& q2)
{
    q1 = POINT{p1.y, p1.x};
    q2 = POINT{p2.y, p2.x};
}

// Gives degrees in [0, 360), turning counterclockwise on screen where y grows downward: from (0,0)
// to (0,10), atan2 gives 90, negated -90, so 270. Integer points closer than 0.05 are the same
// point, which gives 0.
double CDrawFunc::GetAngle(POINT p1, POINT p2)
{
    if (Distance(p1, p2) < 0.05)
        return 0.0;
    const double a = -std::atan2(static_cast<double>(p2.y) - p1.y, static_cast<double>(p2.x) - p1.x) * 180 / m_pi;
    return a < 0 ? a + 360 : a;
}

CDrawFunc::Line CDrawFunc::PrepareLine(POINT p1, POINT p2)
{
    Line line;
    line.p1 = p1;
    line.p2 = p2;
    const double a = GetAngle(p1, p2);
    const double x1 = p1.x, y1 = p1.y, x2 = p2.x, y2 = p2.y;
    line.steep = IsSteep(a);
    // A steep line is held as x = v * y + t and a flat one as y = v * x + t, so v stays bounded;
    // both forms pass through p1 and p2. xMinusP, set for angles in (45, 90] and (225, 270],
    // decides which way SideOf measures across a steep line.
    if (line.steep) {
        line.xMinusP = (45 < a && a <= 90) || (225 < a && a <= 270);
        line.v = (x2 - x1) / (y2 - y1);
        line.t = (y2 * x1 - y1 * x2) / (y2 - y1);
    } else {
        line.v = (y2 - y1) / (x2 - x1);
        line.t = (x2 * y1 - x1 * y2) / (x2 - x1);
    }
    return line;
}

// Returns +20 when the value is zero or more, so a point on the line counts as positive, and -20
// otherwise.
int CDrawFunc::SideOf(const Line& line, POINT p)
{
    double value;
    if (line.steep) {
        const double X = line.At(p.y);
        value = line.xMinusP ? X - p.x : p.x - X;
    } else {
        value = line.At(p.x) - p.y;
    }
    // A degenerate line gives NaN, which counts as below.
    return value >= 0 ? 20 : -20;
}

// Tests the line's values at two opposite edges of the square of half-side tolerance around p
// against the other two edges. p must also lie strictly between the endpoints along the main axis,
// so a point at or beyond an end never hits.
bool CDrawFunc::PassesSquare(const Line& line, POINT p, int tolerance)
{
    const int xm = p.x - tolerance;
    const int xp = p.x + tolerance;
    const int ym = p.y - tolerance;
    const int yp = p.y + tolerance;
    if (line.steep) {
        const double Xm = line.At(ym);
        const double Xp = line.At(yp);
        const bool crosses = (Xm - xp) * (Xp - xm) < 0 || (Xm - xm) * (Xp - xp) < 0;
        const bool between = (line.p1.y < p.y && p.y < line.p2.y) || (line.p2.y < p.y && p.y < line.p1.y);
        return crosses && between;
    }
    const double Yp = line.At(xp);
    const double Ym = line.At(xm);
    const bool crosses = (Yp - ym) * (Ym - yp) < 0 || (Ym - ym) * (Yp - yp) < 0;
    const bool between = (line.p1.x < p.x && p.x < line.p2.x) || (line.p2.x < p.x && p.x < line.p1.x);
    return crosses && between;
}

int CDrawFunc::SideOfLine(POINT p1, POINT p2, POINT p)
{
    return SideOf(PrepareLine(p1, p2), p);
}

// sides needs one entry per record; entry k is 1 when p lies on the positive side of record k's
// line, -1 otherwise.
void CDrawFunc::GetSides(CObList& list, int xL, int xR, POINT p, int sides[], int rightOffset)
{
    int k = 0;
    for (POSITION pos = list.GetHeadPosition(); pos; ++k) {
        const auto* b = static_cast<const CTeachEdge*>(list.GetNext(pos));
        const int s = SideOfLine(POINT{xL, b->m_y[0]}, POINT{xR, b->m_y[1] + rightOffset}, p);
        sides[k] = s > 0 ? 1 : -1;
    }
}

// Copies the first record in list order whose line passes the square into edge, leaves position at
// it and returns 1. A miss returns 0, with position at the last record tried, or untouched for an
// empty list.
int CDrawFunc::HitTestEdge(CObList& list, POINT p, int xL, int xR, int tolerance, CTeachEdge& edge,
                           POSITION& position, int rightOffset)
{
    for (POSITION pos = list.GetHeadPosition(); pos;) {
        position = pos;
        const auto* b = static_cast<const CTeachEdge*>(list.GetNext(pos));
        const Line line = PrepareLine(POINT{xL, b->m_y[0]}, POINT{xR, b->m_y[1] + rightOffset});
        if (PassesSquare(line, p, tolerance)) {
            CopyEdge(*b, edge);
            return 1;
        }
    }
    return 0;
}

// m_count is copied as stored, but only the entries PointsInUse allows; target's later entries
// keep their values.
void CDrawFunc::CopyEdge(const CTeachEdge& source, CTeachEdge& target)
{
    target.m_count = source.m_count;
    const int n = PointsInUse(source);
    std::copy_n(source.m_y, n, target.m_y);
    std::copy_n(source.m_strength, n, target.m_strength);
}

// Does nothing for a null position or an index outside the record's clamped count.
void CDrawFunc::SetEdgeY(CObList& list, POSITION position, int index, int y)
{
    if (position == nullptr)
        return;
    CTeachEdge* edge = EdgeAt(list, position);
    if (edge == nullptr || index < 0 || index >= PointsInUse(*edge))
        return;
    edge->m_y[index] = y;
}

void CDrawFunc::AddEdge(CObList& list, const CTeachEdge& templ)
{
    // Entries beyond the first two start at 0, whatever the template's count says.
    // The list owns the record once it holds it; a list that cannot grow leaves no record behind.
    auto edge = std::make_unique<CTeachEdge>();
    edge->m_y[0] = templ.m_y[0];
    edge->m_y[1] = templ.m_y[1];
    edge->m_strength[0] = templ.m_strength[0];
    edge->m_strength[1] = templ.m_strength[1];
    edge->m_count = templ.m_count;
    list.AddTail(edge.get());
    edge.release();
}

// Deletes each record through the list, then empties it, so the list must own everything it holds.
void CDrawFunc::DeleteAllEdges(CObList& list)
{
    for (POSITION pos = list.GetHeadPosition(); pos;)
        delete list.GetNext(pos);
    list.RemoveAll();
}

// The font height is size * scale truncated, so 12 at 1.5 gives 18. The text is centred on half
// its extent, and ROP, font, colour and background mode are put back before the font is deleted.
void CDrawFunc::DrawCenteredText(CDC* dc, POINT centre, std::string text, int size, int escapement,
                                 COLORREF colour, double scale)
{
    if (dc == nullptr)
        return;
    const int oldRop = dc->SetROP2(R2_COPYPEN);

    LOGFONT lf{}; // every field zero
    lf.lfHeight = static_cast<LONG>(size * scale);
    lf.lfEscapement = escapement;
    lf.lfCharSet = SHIFTJIS_CHARSET;
    const char face[] = "ＭＳ 明朝";
    static_assert(sizeof face <= sizeof lf.lfFaceName);
    std::memcpy(lf.lfFaceName, face, sizeof face);
    CFont font;
    font.CreateFontIndirect(&lf);

    CFont* oldFont = dc->SelectObject(&font);
    const COLORREF oldColour = dc->SetTextColor(colour);
    const int oldMode = dc->SetBkMode(TRANSPARENT);

    const SIZE extent = dc->GetTextExtent(text);
    dc->TextOut(centre.x - extent.cx / 2, centre.y - extent.cy / 2, text);

    if (oldFont != nullptr)
        dc->SelectObject(oldFont);
    dc->SetTextColor(oldColour);
    dc->SetBkMode(oldMode);
    dc->SetROP2(oldRop);
    font.DeleteObject();
}

void CDrawFunc::DrawMarker(CDC* dc, POINT p, COLORREF colour)
{
    if (dc == nullptr)
        return;
    CBrush brush(colour);
    CBrush* oldBrush = dc->SelectObject(&brush);
    // GDI leaves out the right and bottom edges, so the frame covers 7 by 7 pixels centred on p.
    const RECT square{p.x - 3, p.y - 3, p.x + 4, p.y + 4};
    dc->FrameRect(&square, &brush);
    if (oldBrush != nullptr)
        dc->SelectObject(oldBrush);
    brush.DeleteObject();
}

// Passes its arguments straight to the toolkit's DrawSolidPenLine.
void CDrawFunc::DrawSolidLine(CDC* dc, POINT from, POINT to, COLORREF colour, int width)
{
    DrawSolidPenLine(dc, from, to, colour, width);
}
