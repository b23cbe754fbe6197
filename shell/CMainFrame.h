#pragma once
// The program's only frame: the composite view above the two side panels (two static
// splitters), a rebar with the standard toolbar and the post-filter bar, the large toolbar at the
// left edge and a status bar of five panes. It keeps the splitter sizes in the profile, handles
// the help commands and turns each post-filter button into a view command code.
#include <QImage>

#include "platform/afxgui/CDialogBar.h"
#include "platform/afxgui/CReBar.h"
#include "platform/afxgui/CSplitterWnd.h"
#include "platform/afxgui/CStatusBar.h"
#include "platform/afxgui/CToolBar.h"
#include "shell/CPersistentFrame.h"

class CMainFrame : public CPersistentFrame {
    DECLARE_DYNCREATE(CMainFrame)
public:
    CMainFrame();
    ~CMainFrame() override;

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    int OnCreate(LPCREATESTRUCT lpCreateStruct) override;
    BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext) override;
    afx_msg void OnDestroy() override;
    // Closing while a detailed fill runs stops the fill first and closes once it has ended, so
    // the worker never outlives the images it reads.
    afx_msg void OnClose() override;

    // Enables or disables the post-filter bar's window as a whole.
    void EnableDialogBar(BOOL bEnable);

    // A splitter size read from the profile: values outside 1..3000 give 300.
    static int CheckedPaneSize(int value);

    afx_msg void OnHelp();
    afx_msg void OnHelpSearch();

    afx_msg void OnRevertFilters();
    afx_msg void OnSharpenRgb();
    afx_msg void OnSharpenRed();
    afx_msg void OnSharpenGreen();
    afx_msg void OnSharpenBlue();
    afx_msg void OnNoiseRgb();
    afx_msg void OnNoiseRed();
    afx_msg void OnNoiseGreen();
    afx_msg void OnNoiseBlue();
    afx_msg void OnMedianRgb();
    afx_msg void OnMedianRed();
    afx_msg void OnMedianGreen();
    afx_msg void OnMedianBlue();
    afx_msg void OnBlurRgb();
    afx_msg void OnBlurRed();
    afx_msg void OnBlurGreen();
    afx_msg void OnBlurBlue();
    afx_msg void OnDilateRgb();
    afx_msg void OnDilateRed();
    afx_msg void OnDilateGreen();
    afx_msg void OnDilateBlue();
    afx_msg void OnErodeRgb();
    afx_msg void OnErodeRed();
    afx_msg void OnErodeGreen();
    afx_msg void OnErodeBlue();

    CStatusBar m_statusBar;
    CToolBar m_toolBar;
    CToolBar m_largeToolBar;
    QImage m_largeToolBarBitmap;
    CReBar m_reBar;
    CDialogBar m_dialogBar;
    CSplitterWnd m_splitter;
    CSplitterWnd m_subSplitter;

private:
    // Broadcasts a view command code through the active document.
    void SendCode(int code);

    DECLARE_MESSAGE_MAP()
};
