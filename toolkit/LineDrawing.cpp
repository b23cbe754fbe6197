/*
 * Draws one segment with a temporary solid pen, then puts the context's previous pen back and
 * deletes the temporary one.
 */
#include "toolkit/LineDrawing.h"

#include "platform/win/CDC.h"
#include "platform/win/CPen.h"

void DrawSolidPenLine(CDC* dc, POINT from, POINT to, COLORREF colour, int width)
{
    if (dc == nullptr) {
        return;
    }
    CPen pen(PS_SOLID, width, colour);
    CPen* previous = dc->SelectObject(&pen);
    if (previous == nullptr) {
        return;
    }
    dc->MoveTo(from);
    dc->LineTo(to);
    dc->SelectObject(previous);
    pen.DeleteObject();
}
