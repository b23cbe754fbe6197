#pragma once
// A one-line edit control. Text the user changes sends EN_CHANGE to the window holding it; text
// set by the program sends nothing.
#include "platform/afxgui/CWidgetWnd.h"

class CEdit : public CWidgetWnd {
    DECLARE_DYNAMIC(CEdit)
public:
    CEdit();
    ~CEdit() override;

    // ES_READONLY, WS_BORDER (a frame) and ES_AUTOHSCROLL (always: the text scrolls) apply.
    BOOL Create(DWORD dwStyle, const RECT& rect, CWidgetWnd* pParentWnd, UINT nID);
    void SetWindowText(const char* text) override;
    CString GetWindowText() const override;

    DECLARE_MESSAGE_MAP()
};
