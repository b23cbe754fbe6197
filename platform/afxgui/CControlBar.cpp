/*
 * Holds a bar's style and docking sides and ties the bar to its frame. AttachToFrame registers the
 * bar with the nearest CFrameWnd up the parent chain. The destructor unregisters it, so the
 * frame's list drops the bar when the bar goes.
 */
#include "platform/afxgui/CControlBar.h"

#include <QToolBar>

#include "platform/afxgui/CFrameWnd.h"

IMPLEMENT_DYNAMIC(CControlBar, CWidgetWnd)

BEGIN_MESSAGE_MAP(CControlBar, CWidgetWnd)
END_MESSAGE_MAP()

CControlBar::CControlBar() = default;

CControlBar::~CControlBar()
{
    if (m_pDockSite)
        m_pDockSite->RemoveControlBar(this);
}

void CControlBar::OnUpdateCmdUI(CFrameWnd*, BOOL)
{}

void CControlBar::SetBarStyle(DWORD dwStyle)
{
    m_dwStyle = dwStyle;
}

void CControlBar::EnableDocking(DWORD dwDockStyle)
{
    m_dwDockStyle = dwDockStyle;
    // Only a QToolBar widget is changed; for other bars, the docking style is just stored.
    auto* bar = qobject_cast<QToolBar*>(GetWidget());
    if (!bar)
        return;
    Qt::ToolBarAreas areas;
    if (dwDockStyle & CBRS_ALIGN_LEFT)
        areas |= Qt::LeftToolBarArea;
    if (dwDockStyle & CBRS_ALIGN_TOP)
        areas |= Qt::TopToolBarArea;
    if (dwDockStyle & CBRS_ALIGN_RIGHT)
        areas |= Qt::RightToolBarArea;
    if (dwDockStyle & CBRS_ALIGN_BOTTOM)
        areas |= Qt::BottomToolBarArea;
    bar->setAllowedAreas(areas);
    // A zero docking style gives no allowed areas and a bar that can neither move nor float.
    bar->setMovable(dwDockStyle != 0);
    bar->setFloatable(dwDockStyle != 0);
}

// Sides are tested left, right, bottom. CBRS_ALIGN_ANY therefore gives the left area, and a style
// with no align bits gives the top.
Qt::ToolBarArea CControlBar::DockAreaOf(DWORD dwStyle)
{
    if (dwStyle & CBRS_ALIGN_LEFT)
        return Qt::LeftToolBarArea;
    if (dwStyle & CBRS_ALIGN_RIGHT)
        return Qt::RightToolBarArea;
    if (dwStyle & CBRS_ALIGN_BOTTOM)
        return Qt::BottomToolBarArea;
    return Qt::TopToolBarArea;
}

void CControlBar::AttachToFrame(CWidgetWnd* parent)
{
    // The walk starts at parent itself, so a frame passed directly is used. When no frame is
    // found, the bar stays unregistered and m_pDockSite stays null.
    for (CWidgetWnd* w = parent; w; w = w->GetParent()) {
        if (auto* frame = dynamic_cast<CFrameWnd*>(w)) {
            m_pDockSite = frame;
            frame->AddControlBar(this);
            return;
        }
    }
}
