#pragma once
// The side panel of image 2, below the composite on the right.
#include "shell/CSidePanel.h"

class CRightView : public CSidePanel {
    DECLARE_DYNCREATE(CRightView)
public:
    CRightView();
    ~CRightView() override;

    void DoDataExchange(CDataExchange* pDX) override;

protected:
    afx_msg LRESULT OnRightPaneCommand(WPARAM wParam, LPARAM lParam);

    DECLARE_MESSAGE_MAP()
};
