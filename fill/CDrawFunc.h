#pragma once
// Geometry of boundaries (distance, angle, sides, hit test, list operations) and three small
// drawing operations. Right-end rows are read as m_y[1] + rightOffset, the offset being MOVEY.
#include <string>

#include "fill/CTeachEdge.h"
#include "platform/afx/CObList.h"
#include "platform/afx/CObject.h"
#include "platform/win/WinTypes.h"

class CDC;

class CDrawFunc : public CObject {
public:
    // A line through two points, prepared once so that many points can be tested against it with
    // exactly the arithmetic of SideOfLine and HitTestEdge. A steep line (one whose direction lies
    // more than 45 degrees from the horizontal) is solved for the column, X = t + v * y; any other
    // line for the row, Y = t + v * x.
    struct Line {
        POINT p1;
        POINT p2;
        bool steep = false;
        bool xMinusP = false; // steep lines: the side value is X - p.x (else p.x - X)
        double v = 0.0;
        double t = 0.0;

        // The line's column in row u (steep) or its row in column u (otherwise).
        double At(int u) const { return t + v * u; }
    };

    CDrawFunc();
    ~CDrawFunc() override;

    double Distance(POINT p1, POINT p2);
    void SwapXY(POINT p1, POINT p2, POINT& q1, POINT& q2);
    double GetAngle(POINT p1, POINT p2);
    int SideOfLine(POINT p1, POINT p2, POINT p);
    void GetSides(CObList& list, int xL, int xR, POINT p, int sides[], int rightOffset = 0);
    int HitTestEdge(CObList& list, POINT p, int xL, int xR, int tolerance, CTeachEdge& edge, POSITION& position,
                    int rightOffset = 0);
    void CopyEdge(const CTeachEdge& source, CTeachEdge& target);
    void SetEdgeY(CObList& list, POSITION position, int index, int y);
    void AddEdge(CObList& list, const CTeachEdge& templ);
    void DeleteAllEdges(CObList& list);

    // The pieces SideOfLine and HitTestEdge are made of, for callers that test many points
    // against the same boundaries.
    Line PrepareLine(POINT p1, POINT p2);
    // +20 when p lies on or above the line (towards smaller y), -20 otherwise.
    static int SideOf(const Line& line, POINT p);
    // True when the line separates a corner pair of the square of half-width `tolerance` around p
    // and p lies strictly between the line's ends (in y for a steep line, in x otherwise).
    static bool PassesSquare(const Line& line, POINT p, int tolerance);

    void DrawCenteredText(CDC* dc, POINT centre, std::string text, int size, int escapement, COLORREF colour,
                          double scale);
    void DrawMarker(CDC* dc, POINT p, COLORREF colour);
    void DrawSolidLine(CDC* dc, POINT from, POINT to, COLORREF colour, int width);

    double m_pi;
};
