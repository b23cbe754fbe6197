/*
 * Draws on a window's surface and shows it on destruction; a null window gives no surface.
 */
#include "platform/afxgui/CClientDC.h"

#include "platform/afxgui/CWidgetWnd.h"

CClientDC::CClientDC(CWidgetWnd* wnd) : CDC(wnd ? wnd->GetSurface() : nullptr), m_wnd(wnd)
{}

CClientDC::~CClientDC()
{
    if (m_wnd)
        m_wnd->ShowSurface();
}
