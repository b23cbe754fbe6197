#pragma once
#include "platform/win/WinTypes.h"

// A point of two ints, convertible to and from POINT.
class CPoint : public POINT {
public:
    constexpr CPoint() : POINT{0, 0} {}
    constexpr CPoint(int px, int py) : POINT{px, py} {}
    constexpr CPoint(const POINT& p) : POINT{p} {}
    constexpr bool operator==(const CPoint& o) const { return x == o.x && y == o.y; }
};
