#pragma once
// The one line operation every line of the program goes through.
#include "platform/win/WinTypes.h"

class CDC;

// Draws the line from `from` to `to` (the end point itself not, as the device context's own line
// call does) with a solid pen of the width and colour created for the call. The device context's
// pen is as before afterwards; its raster mode and every other setting are left as they were.
// Nothing is drawn when the context is null or the pen cannot be selected.
void DrawSolidPenLine(CDC* dc, POINT from, POINT to, COLORREF colour, int width);
