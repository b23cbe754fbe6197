#pragma once
// The pictures of teaching, drawn by the program itself: the four size-mark icons (32 x 32, the
// arrow on rows 7 and 8 pointing at the gap edge) and the eight teaching cursors with their hot
// spots.
#include <QImage>

#include "platform/win/WinTypes.h"

// The icon with the id (139 to 142), a null image for another id.
QImage TeachIconPicture(UINT id);
// The cursor with the id (141, 142, 172, 175 to 179), a null image for another id.
QImage TeachCursorPicture(UINT id);
// Registers the icons as pictures and the cursors with their hot spots; later calls do nothing.
void RegisterTeachPictures();
