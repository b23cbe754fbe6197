#pragma once
// A rebar across the top of the frame: its bands hold other bars (a toolbar, a dialog bar) side by
// side, each keeping its own window, which can be shown and hidden on its own.
#include "platform/afxgui/CControlBar.h"

class CBitmap;

constexpr DWORD RBS_BANDBORDERS = 0x0400;
constexpr DWORD RBBS_FIXEDBMP = 0x00000020;
constexpr DWORD RBBS_GRIPPERALWAYS = 0x00000080;

class CReBar : public CControlBar {
    DECLARE_DYNAMIC(CReBar)
public:
    CReBar();
    ~CReBar() override;

    BOOL Create(CWidgetWnd* pParentWnd, DWORD dwCtrlStyle = RBS_BANDBORDERS,
                DWORD dwStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | CBRS_TOP,
                UINT nID = AFX_IDW_REBAR);
    // Moves the bar's window into a new band at the right end.
    BOOL AddBar(CWidgetWnd* pBar, const char* pszText = nullptr, CBitmap* pbmp = nullptr,
                DWORD dwStyle = RBBS_GRIPPERALWAYS | RBBS_FIXEDBMP);
    int GetBandCount() const { return m_nBands; }

private:
    int m_nBands = 0;

    DECLARE_MESSAGE_MAP()
};
