#pragma once
// A static splitter: panes in one row or one column, each a view or a nested splitter, with a
// draggable bar between them. A pane's id is AFX_IDW_PANE_FIRST + 16 * row + column. A row's (or
// column's) ideal size is applied by RecalcLayout, the last pane taking what is left; its current
// size is what the pane has on the screen, or the ideal size while the splitter is not shown.
// Dragging a bar makes the sizes it leaves the ideal ones.
#include <memory>
#include <vector>

#include "platform/afxgui/CView.h"

class QSplitter;
struct CCreateContext;

class CSplitterWnd : public CWidgetWnd {
    DECLARE_DYNAMIC(CSplitterWnd)
public:
    CSplitterWnd();
    ~CSplitterWnd() override;

    // nRows x nCols panes, one of them 1. Inside another splitter, nID names its pane.
    BOOL CreateStatic(CWidgetWnd* pParentWnd, int nRows, int nCols, DWORD dwStyle = WS_CHILD | WS_VISIBLE,
                      UINT nID = AFX_IDW_PANE_FIRST);
    // A view of the class in the pane; the splitter owns it.
    BOOL CreateView(int row, int col, CRuntimeClass* pViewClass, SIZE sizeInit, CCreateContext* pContext);
    UINT IdFromRowCol(int row, int col) const;
    CWidgetWnd* GetPane(int row, int col) const;
    int GetRowCount() const { return m_nRows; }
    int GetColumnCount() const { return m_nCols; }

    void SetRowInfo(int row, int cyIdeal, int cyMin);
    void GetRowInfo(int row, int& cyCur, int& cyMin) const;
    void SetColumnInfo(int col, int cxIdeal, int cxMin);
    void GetColumnInfo(int col, int& cxCur, int& cxMin) const;
    virtual void RecalcLayout();
    // A new size lays the panes out again from their ideal sizes.
    void OnSize(UINT nType, int cx, int cy) override;

private:
    struct Info {
        int ideal = 0;
        int min = 0;
    };
    QSplitter* Splitter() const;
    // Puts a child's widget at its pane.
    void PlacePane(int index, QWidget* widget);
    int PaneIndex(int row, int col) const;
    void GetInfo(int index, int& cur, int& min) const;

    int m_nRows = 0;
    int m_nCols = 0;
    std::vector<Info> m_info; // per row or per column
    std::vector<std::unique_ptr<CWidgetWnd>> m_views;

    DECLARE_MESSAGE_MAP()
};
