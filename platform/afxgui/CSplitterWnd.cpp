/*
 * Lays out a single row or a single column of panes in a QSplitter. CreateStatic builds the
 * splitter and, inside another splitter, puts it at the pane its id names. CreateView creates
 * views that the splitter owns and places them by pane index. m_info holds one ideal and minimum
 * size per row or column: SetRowInfo and SetColumnInfo set it, a bar drag stores the new sizes,
 * and RecalcLayout, run on each resize, applies it. Panes are found again by their control id.
 */
#include "platform/afxgui/CSplitterWnd.h"

#include <QSplitter>

#include <algorithm>

#include "platform/afxgui/CCreateContext.h"

IMPLEMENT_DYNAMIC(CSplitterWnd, CWidgetWnd)

BEGIN_MESSAGE_MAP(CSplitterWnd, CWidgetWnd)
END_MESSAGE_MAP()

CSplitterWnd::CSplitterWnd() = default;

CSplitterWnd::~CSplitterWnd()
{
    // The owned views are freed in the body, before the base class destructor runs.
    m_views.clear();
}

QSplitter* CSplitterWnd::Splitter() const
{
    return qobject_cast<QSplitter*>(GetWidget());
}

BOOL CSplitterWnd::CreateStatic(CWidgetWnd* pParentWnd, int nRows, int nCols, DWORD dwStyle, UINT nID)
{
    // Rejects a second creation, a parent without a widget, and any shape but 1xN or Nx1 of at
    // most 16 panes, as ids step rows by 16.
    if (GetWidget() || !pParentWnd || !pParentWnd->GetWidget() || nRows < 1 || nCols < 1 ||
        (nRows > 1 && nCols > 1) || nRows > 16 || nCols > 16)
        return FALSE;
    auto* splitter = new QSplitter(nRows > 1 ? Qt::Vertical : Qt::Horizontal, pParentWnd->GetWidget());
    // Panes cannot be dragged down to zero size.
    splitter->setChildrenCollapsible(false);
    if (dwStyle & WS_BORDER)
        splitter->setFrameShape(QFrame::Box);
    AttachWidget(splitter);
    SetDlgCtrlID(nID);
    m_nRows = nRows;
    m_nCols = nCols;
    // One entry per pane along the splitting direction: three rows give three entries.
    m_info.assign(static_cast<size_t>(std::max(nRows, nCols)), Info{});
    if (auto* parentSplitter = dynamic_cast<CSplitterWnd*>(pParentWnd)) {
        // Offset 32 from AFX_IDW_PANE_FIRST is row 2 of a parent split into rows; offset 3 is
        // column 3 of a parent split into columns.
        const int index = static_cast<int>(nID) - static_cast<int>(AFX_IDW_PANE_FIRST);
        parentSplitter->PlacePane(parentSplitter->m_nRows > 1 ? index / 16 : index % 16, splitter);
    }
    splitter->setVisible((dwStyle & WS_VISIBLE) != 0);
    // After a drag the on-screen sizes become the ideal ones, so the next RecalcLayout keeps them.
    QObject::connect(splitter, &QSplitter::splitterMoved, splitter, [this] {
        const QList<int> sizes = Splitter()->sizes();
        for (qsizetype i = 0; i < sizes.size() && i < static_cast<qsizetype>(m_info.size()); ++i)
            m_info[static_cast<size_t>(i)].ideal = sizes[i];
    });
    return TRUE;
}

void CSplitterWnd::OnSize(UINT, int, int)
{
    RecalcLayout();
}

int CSplitterWnd::PaneIndex(int row, int col) const
{
    if (row < 0 || col < 0 || row >= m_nRows || col >= m_nCols)
        return -1;
    // After the bounds check only one of row and col can exceed 0, so the index is the row when
    // there are several rows, else the column.
    return m_nRows > 1 ? row : col;
}

UINT CSplitterWnd::IdFromRowCol(int row, int col) const
{
    return AFX_IDW_PANE_FIRST + static_cast<UINT>(row * 16 + col);
}

void CSplitterWnd::PlacePane(int index, QWidget* widget)
{
    QSplitter* splitter = Splitter();
    if (!splitter || index < 0)
        return;
    // Panes are created in any order: each goes before the first pane of a later index.
    int at = 0;
    // Panes created as 2, 0, 1 end up ordered 0, 1, 2: pane 0 stops at pane 2, pane 1 passes 0 and
    // stops at 2.
    for (; at < splitter->count(); ++at) {
        CWidgetWnd* wnd = FromWidget(splitter->widget(at));
        const int other = wnd ? static_cast<int>(wnd->GetDlgCtrlID() - AFX_IDW_PANE_FIRST) : 0;
        if ((m_nRows > 1 ? other / 16 : other % 16) > index)
            break;
    }
    splitter->insertWidget(at, widget);
}

BOOL CSplitterWnd::CreateView(int row, int col, CRuntimeClass* pViewClass, SIZE sizeInit, CCreateContext* pContext)
{
    const int index = PaneIndex(row, col);
    // Fails on a pane outside the shape, a null class, or a pane already filled.
    if (index < 0 || !pViewClass || GetPane(row, col))
        return FALSE;
    std::unique_ptr<CObject> object(pViewClass->CreateObject());
    auto* view = dynamic_cast<CView*>(object.get());
    if (!view)
        return FALSE;
    object.release();
    // The view is freed if Create fails; only a created view goes into m_views.
    std::unique_ptr<CView> owned(view);
    const RECT rect{0, 0, sizeInit.cx, sizeInit.cy};
    if (!view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, rect, this, IdFromRowCol(row, col), pContext))
        return FALSE;
    PlacePane(index, view->GetWidget());
    Info& info = m_info[static_cast<size_t>(index)];
    // An ideal size set earlier by SetRowInfo or SetColumnInfo wins; only a zero ideal takes
    // sizeInit's height for rows or width for columns.
    if (info.ideal == 0)
        info.ideal = m_nRows > 1 ? sizeInit.cy : sizeInit.cx;
    m_views.push_back(std::move(owned));
    return TRUE;
}

CWidgetWnd* CSplitterWnd::GetPane(int row, int col) const
{
    QSplitter* splitter = Splitter();
    if (!splitter || PaneIndex(row, col) < 0)
        return nullptr;
    const UINT id = IdFromRowCol(row, col);
    // Found by control id, since a pane's position shifts as earlier panes are inserted before it.
    for (int i = 0; i < splitter->count(); ++i) {
        CWidgetWnd* wnd = FromWidget(splitter->widget(i));
        if (wnd && wnd->GetDlgCtrlID() == id)
            return wnd;
    }
    return nullptr;
}

void CSplitterWnd::SetRowInfo(int row, int cyIdeal, int cyMin)
{
    // Ignored on a one-row splitter, where row sizes are not kept.
    if (m_nRows > 1 && row >= 0 && row < m_nRows)
        m_info[static_cast<size_t>(row)] = Info{cyIdeal, cyMin};
}

void CSplitterWnd::SetColumnInfo(int col, int cxIdeal, int cxMin)
{
    // Applies only when there is a single row; a splitter of rows ignores it.
    if (m_nRows == 1 && col >= 0 && col < m_nCols)
        m_info[static_cast<size_t>(col)] = Info{cxIdeal, cxMin};
}

void CSplitterWnd::GetInfo(int index, int& cur, int& min) const
{
    const Info& info = m_info[static_cast<size_t>(index)];
    min = info.min;
    cur = info.ideal;
    QSplitter* splitter = Splitter();
    // Only a visible splitter reports on-screen sizes; hidden, the ideal size stands.
    if (splitter && splitter->isVisible() && index < splitter->count()) {
        const QList<int> sizes = splitter->sizes();
        cur = sizes.value(index, cur);
    }
}

void CSplitterWnd::GetRowInfo(int row, int& cyCur, int& cyMin) const
{
    cyCur = cyMin = 0;
    if (row < 0 || row >= m_nRows)
        return;
    if (m_nRows > 1)
        GetInfo(row, cyCur, cyMin);
    else if (QSplitter* splitter = Splitter())
        cyCur = splitter->contentsRect().height(); // the one row fills the splitter
}

void CSplitterWnd::GetColumnInfo(int col, int& cxCur, int& cxMin) const
{
    cxCur = cxMin = 0;
    if (col < 0 || col >= m_nCols)
        return;
    if (m_nRows == 1)
        GetInfo(col, cxCur, cxMin);
    else if (QSplitter* splitter = Splitter())
        cxCur = splitter->contentsRect().width(); // the one column fills the splitter
}

void CSplitterWnd::RecalcLayout()
{
    QSplitter* splitter = Splitter();
    if (!splitter)
        return;
    const int panes = splitter->count();
    const int total = (splitter->orientation() == Qt::Vertical ? splitter->contentsRect().height()
                                                               : splitter->contentsRect().width()) -
                      splitter->handleWidth() * std::max(panes - 1, 0);
    QList<int> sizes;
    int used = 0;
    for (int i = 0; i < panes; ++i) {
        // Panes beyond m_info's entries reuse its last entry.
        const Info& info = m_info[static_cast<size_t>(std::min<int>(i, static_cast<int>(m_info.size()) - 1))];
        if (QWidget* w = splitter->widget(i)) {
            if (splitter->orientation() == Qt::Vertical)
                w->setMinimumHeight(info.min);
            else
                w->setMinimumWidth(info.min);
        }
        // Each pane but the last gets its ideal size, at least its minimum; the last gets what is
        // left. With 400 pixels, handle width 5 and two panes of ideal 150: total is 395, the
        // first gets 150, the second 245.
        const int size = i + 1 < panes ? std::max(info.ideal, info.min) : std::max(total - used, info.min);
        sizes << size;
        used += size;
    }
    splitter->setSizes(sizes);
}
