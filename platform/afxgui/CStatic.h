#pragma once
// A static control: a text, wrapped within the control's rectangle, or a picture. An icon fills
// the control's rectangle from its template (scaled down or up, keeping its proportions); a
// bitmap is shown at its own size.
#include <QImage>

#include "platform/afxgui/CWidgetWnd.h"

constexpr DWORD SS_ICON = 0x03;
constexpr DWORD SS_BITMAP = 0x0E;

class CStatic : public CWidgetWnd {
    DECLARE_DYNAMIC(CStatic)
public:
    CStatic();
    ~CStatic() override;

    BOOL Create(const char* lpszText, DWORD dwStyle, const RECT& rect, CWidgetWnd* pParentWnd, UINT nID = 0xFFFF);
    void SetIcon(const QImage& icon);
    void SetBitmap(const QImage& bitmap);
    void SetWindowText(const char* text) override;
    CString GetWindowText() const override;

private:
    class TextLabel;

    DECLARE_MESSAGE_MAP()
};
