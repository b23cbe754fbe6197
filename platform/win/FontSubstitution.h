#pragma once
// How font descriptions of the program become Qt fonts. The Japanese Windows faces the program
// names are not installed here; the IPA fonts of the same design stand in for them.
#include <QFont>
#include <QString>

#include <string_view>

#include "platform/win/CFont.h"

// The family to ask Qt for: "ＭＳ ゴシック" -> "IPAGothic", "ＭＳ Ｐゴシック" -> "IPAPGothic",
// "ＭＳ 明朝" -> "IPAMincho"; any other face unchanged.
QString SubstituteFontFace(std::string_view face);

// The Qt font for a description: substituted face (Qt's default family for an empty face),
// pixel size from lfHeight, weight, italic, underline and strike-out. The escapement is applied
// when text is drawn. Needs the GUI application object (fonts are measured).
QFont FontFromLogFont(const LOGFONT& logFont);
