#pragma once
// A device context on a window's client area outside its paint handler: it draws on the window's
// surface and shows the surface when it goes, without running the window's OnPaint.
#include "platform/win/CDC.h"

class CWidgetWnd;

class CClientDC : public CDC {
public:
    explicit CClientDC(CWidgetWnd* wnd);
    ~CClientDC() override;

private:
    CWidgetWnd* m_wnd;
};
