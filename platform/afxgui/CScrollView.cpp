/*
 * Puts the view's own horizontal and vertical QScrollBar children over the view widget and sizes
 * them from SetScrollSizes; UpdateBars recomputes them on every resize. Positions change when the
 * user drags a bar, through OnScroll for the scroll codes, or through SetScrollPos, and each path
 * calls OnScrollPositionChanged. Positions count pixels and are added to client points to give
 * logical ones.
 */
#include "platform/afxgui/CScrollView.h"

#include <QScrollBar>
#include <QStyle>
#include <QWidget>

#include <algorithm>

#include "platform/afxgui/ScrollCodes.h"

IMPLEMENT_DYNAMIC(CScrollView, CView)

BEGIN_MESSAGE_MAP(CScrollView, CView)
    ON_WM_SIZE()
    ON_WM_HSCROLL()
    ON_WM_VSCROLL()
END_MESSAGE_MAP()

const SIZE CScrollView::sizeDefault{0, 0};

CScrollView::CScrollView() = default;
CScrollView::~CScrollView() = default;

QWidget* CScrollView::CreateViewWidget(QWidget* parent)
{
    QWidget* w = CView::CreateViewWidget(parent);
    m_horz = new QScrollBar(Qt::Horizontal, w);
    m_vert = new QScrollBar(Qt::Vertical, w);
    // Hidden with an empty range until UpdateBars finds the content larger than the view.
    m_horz->hide();
    m_vert->hide();
    for (QScrollBar* bar : {m_horz, m_vert}) {
        bar->setRange(0, 0);
        AfxReportScrollActions(bar, bar == m_horz ? WM_HSCROLL : WM_VSCROLL);
        // Fires for the user's moves only; SetScrollPos blocks this signal and calls
        // OnScrollPositionChanged itself.
        QObject::connect(bar, &QScrollBar::valueChanged, w, [this] {
            OnScrollPositionChanged();
            Invalidate(TRUE);
        });
    }
    return w;
}

QScrollBar* CScrollView::Bar(int nBar) const
{
    // Any other bar code gives null, which every caller treats as no bar.
    return nBar == SB_HORZ ? m_horz : nBar == SB_VERT ? m_vert : nullptr;
}

void CScrollView::SetScrollSizes(int nMapMode, SIZE sizeTotal, const SIZE& sizePage, const SIZE& sizeLine)
{
    m_nMapMode = nMapMode;
    m_totalLog = sizeTotal;
    m_pageDev = sizePage;
    if (m_pageDev.cx == 0)
        m_pageDev.cx = m_totalLog.cx / 10;
    if (m_pageDev.cy == 0)
        m_pageDev.cy = m_totalLog.cy / 10;
    m_lineDev = sizeLine;
    if (m_lineDev.cx == 0)
        m_lineDev.cx = m_pageDev.cx / 10;
    if (m_lineDev.cy == 0)
        m_lineDev.cy = m_pageDev.cy / 10;
    UpdateBars();
    Invalidate(TRUE);
}

void CScrollView::UpdateBars()
{
    QWidget* w = GetWidget();
    if (!w || !m_horz || !m_vert)
        return;
    const int extent = w->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, w);
    // A bar takes room from the other direction, so one bar can make the other necessary.
    bool needH = m_totalLog.cx > w->width();
    bool needV = m_totalLog.cy > w->height();
    needH = needH || (needV && m_totalLog.cx > w->width() - extent);
    needV = needV || (needH && m_totalLog.cy > w->height() - extent);
    // Clamped to 0 so a view smaller than a bar gives no negative size.
    const int clientW = std::max(0, w->width() - (needV ? extent : 0));
    const int clientH = std::max(0, w->height() - (needH ? extent : 0));

    m_horz->setGeometry(0, clientH, clientW, extent);
    m_vert->setGeometry(clientW, 0, extent, clientH);
    // A bar that is not needed gets range 0..0, which also brings its position back to 0.
    m_horz->setRange(0, needH ? m_totalLog.cx - clientW : 0);
    m_vert->setRange(0, needV ? m_totalLog.cy - clientH : 0);
    // Steps are at least 1 so a small total still scrolls.
    m_horz->setPageStep(std::max(1, static_cast<int>(m_pageDev.cx)));
    m_vert->setPageStep(std::max(1, static_cast<int>(m_pageDev.cy)));
    m_horz->setSingleStep(std::max(1, static_cast<int>(m_lineDev.cx)));
    m_vert->setSingleStep(std::max(1, static_cast<int>(m_lineDev.cy)));
    m_horz->setVisible(needH);
    m_vert->setVisible(needV);
    // The bars lie outside the client area: no child window (a form's control) covers them.
    m_horz->raise();
    m_vert->raise();
}

CPoint CScrollView::GetScrollPosition() const
{
    return CPoint(GetScrollPos(SB_HORZ), GetScrollPos(SB_VERT));
}

void CScrollView::ScrollToPosition(POINT pt)
{
    SetScrollPos(SB_HORZ, pt.x, FALSE);
    // Only the second call redraws, once for both bars.
    SetScrollPos(SB_VERT, pt.y, TRUE);
}

int CScrollView::SetScrollPos(int nBar, int nPos, BOOL bRedraw)
{
    QScrollBar* bar = Bar(nBar);
    if (!bar)
        return 0;
    const int previous = bar->value();
    const QSignalBlocker quiet(bar);
    // The new position is clamped to the bar's range; the value before is returned.
    bar->setValue(std::clamp(nPos, bar->minimum(), bar->maximum()));
    OnScrollPositionChanged();
    if (bRedraw)
        Invalidate(TRUE);
    return previous;
}

int CScrollView::GetScrollPos(int nBar) const
{
    QScrollBar* bar = Bar(nBar);
    return bar ? bar->value() : 0;
}

CPoint CScrollView::ClientToLogical(POINT client) const
{
    // Example: client (10,5) at scroll position (30,40) is logical (40,45).
    return CPoint(client.x + GetScrollPos(SB_HORZ), client.y + GetScrollPos(SB_VERT));
}

void CScrollView::GetClientRect(RECT* rect) const
{
    CView::GetClientRect(rect);
    // isVisibleTo tests against the view widget, so the answer holds before the view itself is
    // shown.
    if (m_vert && m_vert->isVisibleTo(GetWidget()))
        rect->right -= m_vert->width();
    if (m_horz && m_horz->isVisibleTo(GetWidget()))
        rect->bottom -= m_horz->height();
}

void CScrollView::OnScrollPositionChanged()
{}

void CScrollView::OnHScroll(UINT nSBCode, UINT, CScrollBar* pScrollBar)
{
    // Only codes without a control, from the view's own bars, scroll the view.
    if (!pScrollBar)
        OnScroll(SB_HORZ, nSBCode);
}

void CScrollView::OnVScroll(UINT nSBCode, UINT, CScrollBar* pScrollBar)
{
    if (!pScrollBar)
        OnScroll(SB_VERT, nSBCode);
}

void CScrollView::OnScroll(int nBar, UINT nSBCode)
{
    QScrollBar* bar = Bar(nBar);
    if (!bar)
        return;
    const int pos = bar->value();
    int next = pos;
    switch (nSBCode) {
    case SB_TOP:
        next = bar->minimum();
        break;
    case SB_BOTTOM:
        next = bar->maximum();
        break;
    case SB_LINEUP:
        next = pos - bar->singleStep();
        break;
    case SB_LINEDOWN:
        next = pos + bar->singleStep();
        break;
    case SB_PAGEUP:
        next = pos - bar->pageStep();
        break;
    case SB_PAGEDOWN:
        next = pos + bar->pageStep();
        break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
        // Track codes take the position that AfxGetScrollTrackPos reports for the bar.
        next = AfxGetScrollTrackPos(bar);
        break;
    default:
        // Other codes leave the position as it is.
        return;
    }
    next = std::clamp(next, bar->minimum(), bar->maximum());
    // An unchanged position, e.g. line up at the top, calls nothing and repaints nothing.
    if (next != pos)
        SetScrollPos(nBar, next);
}

void CScrollView::OnSize(UINT nType, int cx, int cy)
{
    CView::OnSize(nType, cx, cy);
    // A new size can add or drop a bar and changes both ranges.
    UpdateBars();
}
