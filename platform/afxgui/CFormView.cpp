/*
 * Builds a scrollable view from a dialog template. OnCreate creates the template's controls,
 * records each control widget's position at scroll 0, and takes the widget's size after creation
 * as the scroll extent. Scrolling then moves every recorded widget back by the scroll offset.
 */
#include "platform/afxgui/CFormView.h"

#include <QWidget>

#include "platform/afxgui/DialogTemplates.h"

IMPLEMENT_DYNAMIC(CFormView, CScrollView)

BEGIN_MESSAGE_MAP(CFormView, CScrollView)
END_MESSAGE_MAP()

CFormView::CFormView(UINT nIDTemplate) : m_nIDTemplate(nIDTemplate)
{}

CFormView::~CFormView()
{
    m_controls.clear();
}

QWidget* CFormView::CreateViewWidget(QWidget* parent)
{
    QWidget* w = CScrollView::CreateViewWidget(parent);
    w->setPalette(QPalette()); // the dialog colour of the platform's forms, not a view's white
    return w;
}

int CFormView::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CScrollView::OnCreate(lpCreateStruct) == -1)
        return -1;
    const AfxDialogTemplate* t = AfxFindDialogTemplate(m_nIDTemplate);
    if (!t)
        return -1;
    QWidget* w = GetWidget();
    // Read before the controls are made, because the size after creation is taken as the form's
    // extent.
    const QSize size = w->size();
    AfxCreateDialogControls(this, *t, m_controls);
    for (const auto& control : m_controls)
        if (QWidget* cw = control->GetWidget())
            m_origins.emplace_back(cw, cw->pos());
    const QSize form = w->size();
    if (size.isValid() && !size.isEmpty())
        w->resize(size); // the pane keeps the size it was created with
    SetScrollSizes(MM_TEXT, SIZE{form.width(), form.height()});
    return 0;
}

void CFormView::OnScrollPositionChanged()
{
    // Example: a control at origin (10, 200) with scroll (0, 150) moves to (10, 50).
    const QPoint scroll(GetScrollPos(SB_HORZ), GetScrollPos(SB_VERT));
    for (const auto& [widget, origin] : m_origins)
        if (widget)
            widget->move(origin - scroll);
}

void CFormView::OnInitialUpdate()
{
    // The fields go into the controls before the base's initial update runs.
    UpdateData(FALSE);
    CScrollView::OnInitialUpdate();
}

void CFormView::OnDraw(CDC*)
{}
