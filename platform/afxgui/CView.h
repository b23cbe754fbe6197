#pragma once
// A view: a child window that shows a document. It draws through OnDraw on a device context,
// is added to its document's views when it is created with a creation context and removed when
// it goes, and routes commands to its document after its own table.
#include "platform/afxgui/CWidgetWnd.h"

class CDC;
class CDocument;
class CFrameWnd;
struct CCreateContext;

// Pane and bar ids of frames.
constexpr UINT AFX_IDW_PANE_FIRST = 0xE900;
constexpr UINT AFX_IDW_PANE_LAST = 0xE9FF;

class CView : public CWidgetWnd {
    DECLARE_DYNAMIC(CView)
public:
    CView();
    ~CView() override;

    // Creates the view's widget as a child of `parent` with the id; a context adds the view to
    // the context's document. Calls PreCreateWindow and OnCreate; FALSE when either fails.
    virtual BOOL Create(const char* className, const char* windowName, DWORD style, const RECT& rect,
                        CWidgetWnd* parent, UINT nID, CCreateContext* pContext = nullptr);
    virtual BOOL PreCreateWindow(CREATESTRUCT& cs);
    afx_msg virtual int OnCreate(LPCREATESTRUCT lpCreateStruct);

    CDocument* GetDocument() const { return m_pDocument; }

    // The framework's first update after a new or opened document: calls OnUpdate.
    virtual void OnInitialUpdate();
    // Repaints the whole view.
    virtual void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint);
    // Prepares the device context of a paint (the scroll view moves its origin).
    virtual void OnPrepareDC(CDC* pDC);
    virtual void OnDraw(CDC* pDC) = 0;

    // Own table, then the document's.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra) override;
    afx_msg void OnPaint() override;
    // A click makes the view its frame's active view.
    afx_msg int OnMouseActivate(CWidgetWnd* pDesktopWnd, UINT nHitTest, UINT message) override;
    // The frame the view lies in.
    CFrameWnd* GetParentFrame() const;

protected:
    // Makes the view's widget; the base makes a painting widget on a white background.
    virtual QWidget* CreateViewWidget(QWidget* parent);

    CDocument* m_pDocument = nullptr;

    DECLARE_MESSAGE_MAP()
};
