#pragma once
// Geometry of boundaries (distance, angle, sides, hit test, list operations) and three small
// drawing operations. Right-end rows are read as m_y[1] + rightOffset, the offset being MOVEY.
#include <string>

#include "platform/afx/CObList.h"
#include "platform/afx/CObject.h"
#include "platform/win/WinTypes.h"
#include "view/CTeachEdge.h"

class CDC;

class CDrawFunc : public CObject {
public:
    CDrawFunc();

    double Distance(POINT p1, POINT p2);
    void SwapXY(POINT p1, POINT p2, POINT& q1, POINT& q2);
    double GetAngle(POINT p1, POINT p2);
    int SideOfLine(POINT p1, POINT p2, POINT p);
    void GetSides(CObList& list, int xL, int xR, POINT p, int sides[], int rightOffset = 0);
    int HitTestEdge(CObList& list, POINT p, int xL, int xR, int tolerance, CTeachEdge& edge,
                    POSITION& position, int rightOffset = 0);
    void CopyEdge(const CTeachEdge& source, CTeachEdge& target);
    void SetEdgeY(CObList& list, POSITION position, int index, int y);
    void AddEdge(CObList& list, const CTeachEdge& templ);
    void DeleteAllEdges(CObList& list);

    void DrawCenteredText(CDC* dc, POINT centre, std::string text, int size, int escapement,
                          COLORREF colour, double scale);
    void DrawMarker(CDC* dc, POINT p, COLORREF colour);
    void DrawSolidLine(CDC* dc, POINT from, POINT to, COLORREF colour, int width);

    double m_pi;
};
