#pragma once
// The device context of a window's paint handler: it draws on the window's surface, which the
// window shows when the paint handler returns.
#include "platform/win/CDC.h"

class CWidgetWnd;

class CPaintDC : public CDC {
public:
    explicit CPaintDC(CWidgetWnd* wnd);
};
