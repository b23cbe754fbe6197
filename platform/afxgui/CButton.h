#pragma once
// A button control: push button, check box, radio button or group box, by its style. A click
// sends BN_CLICKED to the window holding it; an automatic check box or radio button changes its
// state first. A group box lies beneath its siblings and lets every click through.
#include "platform/afxgui/CWidgetWnd.h"

constexpr DWORD BS_PUSHBUTTON = 0x0;
constexpr DWORD BS_DEFPUSHBUTTON = 0x1;
constexpr DWORD BS_CHECKBOX = 0x2;
constexpr DWORD BS_AUTOCHECKBOX = 0x3;
constexpr DWORD BS_RADIOBUTTON = 0x4;
constexpr DWORD BS_GROUPBOX = 0x7;
constexpr DWORD BS_AUTORADIOBUTTON = 0x9;
constexpr DWORD BS_TYPEMASK = 0xF;

constexpr int BST_UNCHECKED = 0;
constexpr int BST_CHECKED = 1;

class CButton : public CWidgetWnd {
    DECLARE_DYNAMIC(CButton)
public:
    CButton();
    ~CButton() override;

    // A radio button with WS_GROUP starts a new group in its parent; one without joins the
    // parent's current group.
    BOOL Create(const char* lpszCaption, DWORD dwStyle, const RECT& rect, CWidgetWnd* pParentWnd, UINT nID);
    int GetCheck() const;
    // Unchecking the checked radio button of a group leaves the group with none checked.
    void SetCheck(int nCheck);
    void SetWindowText(const char* text) override;
    CString GetWindowText() const override;

    DECLARE_MESSAGE_MAP()
};

// Ends the parent's current radio group (a control with WS_GROUP that is no radio button).
void AfxEndRadioGroup(CWidgetWnd* parent);
