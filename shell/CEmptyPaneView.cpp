/*
 * Registers the view for dynamic creation; it draws nothing in its pane.
 */
#include "shell/CEmptyPaneView.h"

IMPLEMENT_DYNCREATE(CEmptyPaneView, CView)

void CEmptyPaneView::OnDraw(CDC*) {}
