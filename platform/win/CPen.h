#pragma once
// A pen: style, width in pixels and colour. Only solid pens exist here.
#include "platform/win/CGdiObject.h"

constexpr int PS_SOLID = 0;

struct LOGPEN {
    UINT lopnStyle = PS_SOLID;
    POINT lopnWidth{}; // x is the width; y is unused
    COLORREF lopnColor = 0;
};

class CPen : public CGdiObject {
public:
    CPen() = default;
    // Creates the pen at once, as CreatePen does.
    CPen(int penStyle, int width, COLORREF color);

    // A pen of the style, width (0 and 1 both mean one pixel) and colour; FALSE for a style other
    // than PS_SOLID or when the pen already holds one.
    BOOL CreatePen(int penStyle, int width, COLORREF color);
    // Copies the description out; 0 when the pen is empty, else the size of the record.
    int GetLogPen(LOGPEN* logPen) const;

private:
    LOGPEN m_logPen;
};
