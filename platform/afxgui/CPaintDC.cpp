/*
 * Draws on the given window's surface; without a window, the surface is null.
 */
#include "platform/afxgui/CPaintDC.h"

#include "platform/afxgui/CWidgetWnd.h"

CPaintDC::CPaintDC(CWidgetWnd* wnd) : CDC(wnd ? wnd->GetSurface() : nullptr)
{}
