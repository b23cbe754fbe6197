/*
 * Keeps a solid brush's colour in a LOGBRUSH, set once; GetLogBrush copies it out through the base
 * class's empty check.
 */
#include "platform/win/CBrush.h"

CBrush::CBrush(COLORREF color)
{
    CreateSolidBrush(color);
}

BOOL CBrush::CreateSolidBrush(COLORREF color)
{
    if (IsCreated()) {
        return FALSE;
    }
    m_logBrush.lbStyle = BS_SOLID;
    m_logBrush.lbColor = color;
    return MarkCreated();
}

int CBrush::GetLogBrush(LOGBRUSH* logBrush) const
{
    return CopyOut(m_logBrush, logBrush);
}
