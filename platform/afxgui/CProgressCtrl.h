#pragma once
// A progress bar: a position within a range, advanced by steps. The PBM_ messages work as the
// member functions do.
#include "platform/afxgui/CSliderCtrl.h"

constexpr UINT PBM_SETRANGE = WM_USER + 1;
constexpr UINT PBM_SETPOS = WM_USER + 2;
constexpr UINT PBM_DELTAPOS = WM_USER + 3;
constexpr UINT PBM_SETSTEP = WM_USER + 4;
constexpr UINT PBM_STEPIT = WM_USER + 5;
constexpr UINT PBM_GETPOS = WM_USER + 8;

class CProgressCtrl : public CWidgetWnd {
    DECLARE_DYNAMIC(CProgressCtrl)
public:
    CProgressCtrl();
    ~CProgressCtrl() override;

    // Range 0..100, step 10.
    BOOL Create(DWORD dwStyle, const RECT& rect, CWidgetWnd* pParentWnd, UINT nID);
    void SetRange(short nLower, short nUpper);
    // Each returns the previous position.
    int SetPos(int nPos);
    int OffsetPos(int nPos);
    int SetStep(int nStep);
    int StepIt();
    int GetPos() const;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    int m_nStep = 10;

    DECLARE_MESSAGE_MAP()
};
