#pragma once
// The settings sheet "設定" with its one page, without an Apply button.
#include "platform/afxgui/CPropertySheet.h"
#include "shell/CDlgSysConfig.h"

class CPastiqDoc;

class CSysProSeet : public CPropertySheet {
    DECLARE_DYNAMIC(CSysProSeet)
public:
    CSysProSeet(const char* pszCaption, CWidgetWnd* pParentWnd, UINT iSelectPage, CPastiqDoc* doc);
    ~CSysProSeet() override;

    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnInitDialog() override;

    CPastiqDoc* m_doc;
    CDlgSysConfig m_configPage;

    DECLARE_MESSAGE_MAP()
};
