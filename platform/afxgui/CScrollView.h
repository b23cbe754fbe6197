#pragma once
// A view larger than its window: a total size in logical units (MM_TEXT: one unit a pixel),
// scrolled with a horizontal and a vertical scroll bar at the window's right and bottom edges,
// shown only while the total size exceeds the client area. The client area excludes the shown
// bars. A logical point is the client point plus the scroll position.
//
// The device context of a paint is not moved by the scroll position here (the device context
// keeps its origin); OnDraw draws at minus the scroll position itself.
#include "platform/afxgui/CView.h"

class QScrollBar;

constexpr int MM_TEXT = 1;
constexpr int SB_HORZ = 0;
constexpr int SB_VERT = 1;

class CScrollView : public CView {
    DECLARE_DYNAMIC(CScrollView)
public:
    CScrollView();
    ~CScrollView() override;

    static const SIZE sizeDefault;
    // A default page is a tenth of the total size, a default line a tenth of the page.
    void SetScrollSizes(int nMapMode, SIZE sizeTotal, const SIZE& sizePage = sizeDefault,
                        const SIZE& sizeLine = sizeDefault);
    SIZE GetTotalSize() const { return m_totalLog; }
    int GetMapMode() const { return m_nMapMode; }

    CPoint GetScrollPosition() const;
    CPoint GetDeviceScrollPosition() const { return GetScrollPosition(); }
    // Scrolls to the logical point, clamped to the scroll ranges.
    void ScrollToPosition(POINT pt);
    // One bar's position (SB_HORZ or SB_VERT), clamped to its range; returns the previous one.
    int SetScrollPos(int nBar, int nPos, BOOL bRedraw = TRUE);
    int GetScrollPos(int nBar) const;
    // The logical point of a client point.
    CPoint ClientToLogical(POINT client) const;

    void GetClientRect(RECT* rect) const override;
    afx_msg void OnSize(UINT nType, int cx, int cy) override;
    // The view's own bars: each notification moves the position by a line or a page, to an end
    // or to the thumb. Notifications of the view's controls (pScrollBar set) move nothing.
    afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) override;
    afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) override;

protected:
    QWidget* CreateViewWidget(QWidget* parent) override;
    // Shows the bars the total size needs and sets their ranges and steps.
    void UpdateBars();
    // The scroll position changed (by the user or the program).
    virtual void OnScrollPositionChanged();

private:
    QScrollBar* Bar(int nBar) const;
    void OnScroll(int nBar, UINT nSBCode);

    int m_nMapMode = 0;
    SIZE m_totalLog{};
    SIZE m_pageDev{};
    SIZE m_lineDev{};
    QScrollBar* m_horz = nullptr;
    QScrollBar* m_vert = nullptr;

    DECLARE_MESSAGE_MAP()
};
