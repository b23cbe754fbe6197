#pragma once
// The gap-fill worker's parameter block, held by value in the document.
#include <atomic>

#include "fill/CDrawFunc.h"
#include "platform/afx/CObList.h"
#include "platform/ipl/Ipl.h"
#include "platform/win/CWnd.h"

constexpr UINT WM_GAPFILL_DONE = WM_APP + 4;
constexpr UINT WM_GAPFILL_PROGRESS = WM_APP + 5;
constexpr UINT WM_GAPFILL_CANCEL = WM_APP + 6;
constexpr int GAPFILL_FINISHED = 200;
constexpr int GAPFILL_CANCELLED = 201;

struct CGapFillParam {
    HWND m_hWnd = nullptr;
    std::atomic<int> m_cancel{0};
    int m_status = 0;
    int m_percent = 0;
    CDrawFunc m_drawFunc;
    IplImage* m_dst = nullptr;
    IplImage* m_src = nullptr;
    // The columns of m_src that hold the matching source's columns m and o; -1 when m_src is as
    // wide as the composite and holds them at m and o.
    int m_srcLeft = -1;
    int m_srcRight = -1;
    CObList m_borders{10};
    int m_gapLeft = 0;  // m
    int m_gapRight = 0; // o
    int m_gapWidth = 0; // band
    int m_height1 = 0;  // h1
    int m_top = 0;      // the margin
    int m_moveY = 0;    // right ends of boundaries are counted from the margin plus this
};

// The worker procedure: fills every gap pixel, then sends WM_GAPFILL_DONE. 1 finished, 0 cancelled.
unsigned int GapFillThreadProc(void* param);
