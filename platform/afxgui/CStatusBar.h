#pragma once
// The status bar: panes from left to right; the frame shows its messages (the idle text and the
// prompts of commands) in pane 0.
#include <vector>

#include "platform/afxgui/CControlBar.h"

class QLabel;
class QWidget;

// Pane styles.
constexpr UINT SBPS_NORMAL = 0x0000;
constexpr UINT SBPS_NOBORDERS = 0x0100;
constexpr UINT SBPS_POPOUT = 0x0200;
constexpr UINT SBPS_DISABLED = 0x04000000;
constexpr UINT SBPS_STRETCH = 0x08000000;

class CStatusBar : public CControlBar {
    DECLARE_DYNAMIC(CStatusBar)
public:
    CStatusBar();
    ~CStatusBar() override;

    // The bar at the bottom of the frame `parent`.
    BOOL Create(CWidgetWnd* parent, DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_BOTTOM,
                UINT nID = AFX_IDW_STATUS_BAR);
    // One pane per id; panes start normal, a quarter of the screen wide.
    BOOL SetIndicators(const UINT* lpIDArray, int nIDCount);
    void SetPaneInfo(int nIndex, UINT nID, UINT nStyle, int cxWidth);
    void GetPaneInfo(int nIndex, UINT& nID, UINT& nStyle, int& cxWidth) const;
    BOOL SetPaneText(int nIndex, const char* text, BOOL bUpdate = TRUE);
    CString GetPaneText(int nIndex) const;
    int GetCount() const { return static_cast<int>(m_panes.size()); }

private:
    struct Pane {
        UINT id = 0;
        UINT style = SBPS_NORMAL;
        int width = 0;
        QLabel* label = nullptr;
    };
    void ApplyPane(Pane& pane);

    std::vector<Pane> m_panes;
    QWidget* m_panesBox = nullptr; // holds the panes, inside a box that clips them

    DECLARE_MESSAGE_MAP()
};
