#pragma once
// A brush: only solid brushes of one colour exist here.
#include "platform/win/CGdiObject.h"

constexpr UINT BS_SOLID = 0;

struct LOGBRUSH {
    UINT lbStyle = BS_SOLID;
    COLORREF lbColor = 0;
    std::uintptr_t lbHatch = 0;
};

class CBrush : public CGdiObject {
public:
    CBrush() = default;
    // Creates a solid brush at once, as CreateSolidBrush does.
    explicit CBrush(COLORREF color);

    // FALSE when the brush already holds one.
    BOOL CreateSolidBrush(COLORREF color);
    // Copies the description out; 0 when the brush is empty, else the size of the record.
    int GetLogBrush(LOGBRUSH* logBrush) const;

private:
    LOGBRUSH m_logBrush;
};
