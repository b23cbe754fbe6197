#pragma once
// A font described by a LOGFONT; the device context turns the description into a Qt font when it
// draws or measures text (see FontSubstitution.h).
#include "platform/win/CGdiObject.h"

constexpr int LF_FACESIZE = 32;

constexpr LONG FW_DONTCARE = 0;
constexpr LONG FW_NORMAL = 400;
constexpr LONG FW_BOLD = 700;

constexpr BYTE ANSI_CHARSET = 0;
constexpr BYTE DEFAULT_CHARSET = 1;
constexpr BYTE SHIFTJIS_CHARSET = 128;

// lfHeight: negative = character height in pixels, positive = cell height (character height plus
// internal leading), 0 = a default size. lfEscapement: the text's angle in tenths of a degree,
// counter-clockwise. lfFaceName: UTF-8, zero-terminated within its 32 bytes.
struct LOGFONT {
    LONG lfHeight = 0;
    LONG lfWidth = 0;
    LONG lfEscapement = 0;
    LONG lfOrientation = 0;
    LONG lfWeight = 0;
    BYTE lfItalic = 0;
    BYTE lfUnderline = 0;
    BYTE lfStrikeOut = 0;
    BYTE lfCharSet = 0;
    BYTE lfOutPrecision = 0;
    BYTE lfClipPrecision = 0;
    BYTE lfQuality = 0;
    BYTE lfPitchAndFamily = 0;
    char lfFaceName[LF_FACESIZE] = {};
};

class CFont : public CGdiObject {
public:
    CFont() = default;

    // FALSE for a null description or when the font already holds one.
    BOOL CreateFontIndirect(const LOGFONT* logFont);
    // Copies the description out; 0 when the font is empty, else the size of the record.
    int GetLogFont(LOGFONT* logFont) const;

private:
    LOGFONT m_logFont;
};
