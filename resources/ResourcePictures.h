#pragma once
// The program's pictures, drawn by our own code: toolbar strips with their captions, the
// application icon, the maker's emblem and the about box's title banner.
#include <QImage>

// Bitmap 128: five 25 x 32 pictures of the standard toolbar.
QImage DrawStandardToolBarStrip();
// Bitmap 144: twenty 48 x 30 pictures of the large toolbar on the mask colour RGB(192, 192, 192).
QImage DrawLargeToolBarStrip();
// Icon 128: the application icon, 32 x 32.
QImage DrawApplicationIcon();
// Icon 132: the maker's emblem, 32 x 32.
QImage DrawMakerIcon();
// Bitmap 143: the title banner, 432 x 115, 8 bits per pixel.
QImage DrawTitleBanner();
