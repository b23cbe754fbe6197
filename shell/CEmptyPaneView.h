#pragma once
// A view that shows nothing: it holds a splitter pane whose own view is not part of the build.
#include "platform/afxgui/CView.h"

class CEmptyPaneView : public CView {
    DECLARE_DYNCREATE(CEmptyPaneView)
public:
    void OnDraw(CDC* pDC) override;
};
