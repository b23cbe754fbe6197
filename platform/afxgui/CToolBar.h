#pragma once
// A toolbar: buttons of command ids with pictures cut from a bitmap strip, separators between
// them. A button sends its command to the frame; the frame's update rules enable, disable or
// press the buttons at idle time. With CBRS_TOOLTIPS a button shows its command's tooltip, with
// CBRS_FLYBY the frame's status pane 0 shows its prompt while the pointer is on it.
#include <memory>

#include "platform/afxgui/CControlBar.h"

class QImage;
class QToolBar;

constexpr DWORD TBSTYLE_FLAT = 0x0800;
constexpr COLORREF CLR_NONE = 0xFFFFFFFF; // no mask colour

class CToolBar : public CControlBar {
    DECLARE_DYNAMIC(CToolBar)
public:
    CToolBar();
    ~CToolBar() override;

    BOOL Create(CWidgetWnd* pParentWnd, DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_TOP,
                UINT nID = AFX_IDW_TOOLBAR);
    BOOL CreateEx(CWidgetWnd* pParentWnd, DWORD dwCtrlStyle = TBSTYLE_FLAT,
                  DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP, RECT rcBorders = RECT{},
                  UINT nID = AFX_IDW_TOOLBAR);
    // The buttons of toolbar resource nIDResource with the pictures of the bitmap of that id; their
    // button-face grey (192, 192, 192) shows the bar's own colour.
    BOOL LoadToolBar(UINT nIDResource);
    // Replaces the pictures: picture n (cx x cy, from the left of the strip) goes to button n;
    // pixels of maskColor become transparent.
    BOOL SetButtonPictures(const QImage& strip, int cx, int cy, COLORREF maskColor);
    void SetBarStyle(DWORD dwStyle) override;
    void SetWindowText(const char* text) override;
    void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) override;

    int GetCount() const;             // buttons and separators
    UINT GetItemID(int nIndex) const; // 0 for a separator

private:
    QToolBar* Bar() const;
    void ApplyTips();

    // Lives exactly as long as this part of the object: the buttons' prompt filters hold it weakly,
    // since the buttons still get events while the window base tears them down after it.
    std::shared_ptr<CToolBar*> m_self = std::make_shared<CToolBar*>(this);

    DECLARE_MESSAGE_MAP()
};
