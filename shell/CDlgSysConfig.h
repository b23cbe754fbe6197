#pragma once
// The settings page "ｿﾌﾄｳｪｱ設定": the post-filter step, the matching strip's width and noise
// allowance, and the image loader, each checked against its range when the sheet is confirmed.
#include "platform/afxgui/CPropertyPage.h"

constexpr UINT IDD_SYS_CONFIG = 146;
constexpr int IDC_LOAD_STANDARD = 1008;
constexpr int IDC_LOAD_SUSIE = 1009;
constexpr int IDC_SYS_STEP = 1064;
constexpr int IDC_SYS_HABA = 1066;
constexpr int IDC_SYS_GOSA = 1067;

class CDlgSysConfig : public CPropertyPage {
    DECLARE_DYNCREATE(CDlgSysConfig)
public:
    CDlgSysConfig();
    ~CDlgSysConfig() override;

    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;

    // Registers dialog template 146.
    static void RegisterTemplate();

    int m_sysStep;
    int m_sysGosa;
    int m_sysHaba;
    int m_sysLoad;

    DECLARE_MESSAGE_MAP()
};
