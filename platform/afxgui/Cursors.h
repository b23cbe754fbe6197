#pragma once
// Cursors: the program's cursor pictures with their hot spots, registered by id, and the cursor
// shown over a window. A cursor set while a mouse event is handled stays until the mouse moves
// again, when the window's own cursor comes back (unless the window's handler sets one again).
#include <QImage>

#include "platform/win/WinTypes.h"

class QCursor;
using HCURSOR = const QCursor*;

void AfxRegisterCursor(UINT id, const QImage& picture, int hotX, int hotY);
// The registered cursor, null for an unknown id. The handle stays valid for the program's run.
HCURSOR AfxFindCursor(UINT id);
// Shows the cursor over the window whose mouse event is being handled; returns null (the previous
// cursor is not tracked). Nothing happens outside a mouse handler or for a null cursor.
HCURSOR SetCursor(HCURSOR hCursor);
