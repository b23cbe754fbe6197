#pragma once
// The dialog "ﾄﾘﾑ": how many columns, 0 to 20, to cut from a facing edge of an image.
#include "platform/afxgui/CDialog.h"

constexpr UINT IDD_TRIM = 131;
constexpr int IDC_TRIM = 1002;

class CDlgTrim : public CDialog {
public:
    explicit CDlgTrim(CWidgetWnd* parent);
    ~CDlgTrim() override;

    void DoDataExchange(CDataExchange* pDX) override;

    // Registers dialog template 131.
    static void RegisterTemplate();

    int m_trim;

    DECLARE_MESSAGE_MAP()
};
