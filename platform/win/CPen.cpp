/*
 * Records a solid pen's LOGPEN once and copies it out through the base class.
 */
#include "platform/win/CPen.h"

CPen::CPen(int penStyle, int width, COLORREF color)
{
    CreatePen(penStyle, width, color);
}

BOOL CPen::CreatePen(int penStyle, int width, COLORREF color)
{
    if (penStyle != PS_SOLID || IsCreated()) {
        return FALSE;
    }
    m_logPen.lopnStyle = static_cast<UINT>(penStyle);
    // The width is kept as given; LineTo treats any width up to 1 as a thin line.
    m_logPen.lopnWidth = POINT{width, 0};
    m_logPen.lopnColor = color;
    return MarkCreated();
}

int CPen::GetLogPen(LOGPEN* logPen) const
{
    return CopyOut(m_logPen, logPen);
}
