/*
 * Implements a view window. Create fills a CREATESTRUCT from its arguments, lets PreCreateWindow
 * refuse or change it, makes the widget through CreateViewWidget and then calls OnCreate, which
 * adds the view to the document of the creation context. Painting goes from OnPaint through
 * OnPrepareDC to OnDraw on a CPaintDC, and OnUpdate only invalidates, so document changes redraw
 * through the same path. Commands go to the view's own table first, then to its document.
 */
#include "platform/afxgui/CView.h"

#include <QWidget>

#include "platform/afx/CDocument.h"
#include "platform/afxgui/CCreateContext.h"
#include "platform/afxgui/CFrameWnd.h"
#include "platform/afxgui/CPaintDC.h"

IMPLEMENT_DYNAMIC(CView, CWidgetWnd)

BEGIN_MESSAGE_MAP(CView, CWidgetWnd)
    ON_WM_PAINT()
END_MESSAGE_MAP()

CView::CView() = default;

CView::~CView()
{
    // Only a view that joined a document in OnCreate has one to leave.
    if (m_pDocument)
        m_pDocument->RemoveView(this);
}

BOOL CView::Create(const char*, const char* windowName, DWORD style, const RECT& rect, CWidgetWnd* parent,
                   UINT nID, CCreateContext* pContext)
{
    CREATESTRUCT cs;
    cs.style = style;
    cs.x = rect.left;
    cs.y = rect.top;
    // Width and height come from the corners: e.g. {10, 20, 110, 70} gives 100 by 50 at (10, 20).
    cs.cx = rect.right - rect.left;
    cs.cy = rect.bottom - rect.top;
    cs.lpszName = windowName;
    cs.lpCreateParams = pContext;
    if (!PreCreateWindow(cs))
        return FALSE;
    QWidget* w = CreateViewWidget(parent ? parent->GetWidget() : nullptr);
    AttachWidget(w);
    SetDlgCtrlID(nID);
    // An empty or inverted rectangle leaves the widget at its default geometry.
    if (cs.cx > 0 && cs.cy > 0)
        w->setGeometry(cs.x, cs.y, cs.cx, cs.cy);
    // An OnCreate that returns -1 destroys the new widget, and the creation fails.
    if (OnCreate(&cs) == -1) {
        DestroyWindow();
        return FALSE;
    }
    // A view with a parent is shown even without WS_VISIBLE; only a view without a parent depends
    // on the style.
    w->setVisible((cs.style & WS_VISIBLE) != 0 || parent != nullptr);
    return TRUE;
}

QWidget* CView::CreateViewWidget(QWidget* parent)
{
    QWidget* w = NewPaintingWidget(parent);
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, Qt::white);
    w->setPalette(pal);
    // Mouse tracking lets moves without a pressed button reach OnMouseMove.
    w->setMouseTracking(true);
    return w;
}

BOOL CView::PreCreateWindow(CREATESTRUCT&)
{
    return TRUE;
}

int CView::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    // The context passed to Create arrives here, and it may be null.
    auto* context = static_cast<CCreateContext*>(lpCreateStruct->lpCreateParams);
    if (context && context->m_pCurrentDoc) {
        m_pDocument = context->m_pCurrentDoc;
        m_pDocument->AddView(this);
    }
    return 0;
}

void CView::OnInitialUpdate()
{
    OnUpdate(nullptr, 0, nullptr);
}

void CView::OnUpdate(CView*, LPARAM, CObject*)
{
    // TRUE also erases, so OnDraw starts on a clean background.
    Invalidate(TRUE);
}

void CView::OnPrepareDC(CDC*)
{}

BOOL CView::OnCmdMsg(UINT nID, int nCode, void* pExtra)
{
    if (CWidgetWnd::OnCmdMsg(nID, nCode, pExtra))
        return TRUE;
    // The document sees the command only when the view's own table did not handle it.
    return m_pDocument ? AfxDispatchCmdMsg(m_pDocument, nID, nCode, pExtra) : FALSE;
}

CFrameWnd* CView::GetParentFrame() const
{
    // Skips any window in between that is not a frame and returns the nearest frame above the
    // view.
    for (CWidgetWnd* w = GetParent(); w; w = w->GetParent())
        if (auto* frame = dynamic_cast<CFrameWnd*>(w))
            return frame;
    return nullptr;
}

int CView::OnMouseActivate(CWidgetWnd* pDesktopWnd, UINT nHitTest, UINT message)
{
    if (CFrameWnd* frame = GetParentFrame())
        frame->SetActiveView(this);
    return CWidgetWnd::OnMouseActivate(pDesktopWnd, nHitTest, message);
}

void CView::OnPaint()
{
    CPaintDC dc(this);
    OnPrepareDC(&dc);
    OnDraw(&dc);
}
