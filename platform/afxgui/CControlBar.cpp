#include "platform/afxgui/CControlBar.h"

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

void CControlBar::OnUpdateCmdUI(CFrameWnd*, BOOL) {}

void CControlBar::SetBarStyle(DWORD dwStyle)
{
    m_dwStyle = dwStyle;
}

void CControlBar::AttachToFrame(CWidgetWnd* parent)
{
    for (CWidgetWnd* w = parent; w; w = w->GetParent()) {
        if (auto* frame = dynamic_cast<CFrameWnd*>(w)) {
            m_pDockSite = frame;
            frame->AddControlBar(this);
            return;
        }
    }
}
