#pragma once
// A view holding the controls of a dialog template, scrollable when its pane is smaller than the
// template. Its controls' commands go through the view's routing (its table, then the document's).
#include <memory>
#include <vector>

#include "platform/afxgui/CScrollView.h"

class CFormView : public CScrollView {
    DECLARE_DYNAMIC(CFormView)
public:
    explicit CFormView(UINT nIDTemplate);
    ~CFormView() override;

    // The form view's own initial update: the fields to the controls.
    void OnInitialUpdate() override;
    void OnDraw(CDC* pDC) override;

protected:
    int OnCreate(LPCREATESTRUCT lpCreateStruct) override;
    QWidget* CreateViewWidget(QWidget* parent) override;
    // The controls move with the scroll position.
    void OnScrollPositionChanged() override;

    UINT m_nIDTemplate;

private:
    std::vector<std::unique_ptr<CWidgetWnd>> m_controls;
    // The controls' widgets (also those a field's control object took over) and their places at
    // scroll position 0.
    std::vector<std::pair<QPointer<QWidget>, QPoint>> m_origins;

    DECLARE_MESSAGE_MAP()
};
