#pragma once
// A drop-down list of strings with one selected (-1: none).
#include "platform/afxgui/CWidgetWnd.h"

constexpr int CB_ERR = -1;

class CComboBox : public CWidgetWnd {
    DECLARE_DYNAMIC(CComboBox)
public:
    CComboBox();
    ~CComboBox() override;

    BOOL Create(DWORD dwStyle, const RECT& rect, CWidgetWnd* pParentWnd, UINT nID);
    int AddString(const char* text);   // the new item's index
    void ResetContent();
    int GetCount() const;
    int GetCurSel() const;
    int SetCurSel(int nSelect);   // CB_ERR for an index outside the list (the selection is cleared)
    CString GetLBText(int nIndex) const;

    DECLARE_MESSAGE_MAP()
};
