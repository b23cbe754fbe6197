/*
 * Builds the program's main window and keeps it working. OnCreate lays out the bars.
 * OnCreateClient splits the client area into the composite view above the two side panels and
 * sizes the splits from the profile. OnDestroy writes those sizes back under the same keys for the
 * next run. A close request that comes while a fill is running is put off on a timer until the
 * fill has ended. Each post-filter button does nothing but forward one view command code to the
 * active document.
 */
#include "shell/CMainFrame.h"

#include <QTimer>
#include <QWidget>

#include "document/CPastiqDoc.h"
#include "platform/afx/Profile.h"
#include "platform/afxgui/CCreateContext.h"
#include "platform/afxgui/FrameworkIds.h"
#include "platform/afxgui/Resources.h"
#include "resources/Resource.h"
#include "shell/HelpViewer.h"
#include "shell/CLeftView.h"
#include "shell/CRightView.h"
#include "view/CPastiqView.h"

// Lets the document template in CPastiqApp.cpp create this frame from its runtime class.
IMPLEMENT_DYNCREATE(CMainFrame, CPersistentFrame)

BEGIN_MESSAGE_MAP(CMainFrame, CPersistentFrame)
    ON_WM_CREATE()
    ON_COMMAND(ID_HELP, &CMainFrame::OnHelp)
    ON_COMMAND(ID_HELP_SEARCH, &CMainFrame::OnHelpSearch)
    ON_WM_DESTROY()
    ON_BN_CLICKED(IDC_FILTER_REVERT, &CMainFrame::OnRevertFilters)
    ON_BN_CLICKED(IDC_SHARPEN_RGB, &CMainFrame::OnSharpenRgb)
    ON_BN_CLICKED(IDC_SHARPEN_R, &CMainFrame::OnSharpenRed)
    ON_BN_CLICKED(IDC_SHARPEN_G, &CMainFrame::OnSharpenGreen)
    ON_BN_CLICKED(IDC_SHARPEN_B, &CMainFrame::OnSharpenBlue)
    ON_BN_CLICKED(IDC_NOISE_RGB, &CMainFrame::OnNoiseRgb)
    ON_BN_CLICKED(IDC_NOISE_R, &CMainFrame::OnNoiseRed)
    ON_BN_CLICKED(IDC_NOISE_G, &CMainFrame::OnNoiseGreen)
    ON_BN_CLICKED(IDC_NOISE_B, &CMainFrame::OnNoiseBlue)
    ON_BN_CLICKED(IDC_MEDIAN_RGB, &CMainFrame::OnMedianRgb)
    ON_BN_CLICKED(IDC_MEDIAN_R, &CMainFrame::OnMedianRed)
    ON_BN_CLICKED(IDC_MEDIAN_G, &CMainFrame::OnMedianGreen)
    ON_BN_CLICKED(IDC_MEDIAN_B, &CMainFrame::OnMedianBlue)
    ON_BN_CLICKED(IDC_BLUR_RGB, &CMainFrame::OnBlurRgb)
    ON_BN_CLICKED(IDC_BLUR_R, &CMainFrame::OnBlurRed)
    ON_BN_CLICKED(IDC_BLUR_G, &CMainFrame::OnBlurGreen)
    ON_BN_CLICKED(IDC_BLUR_B, &CMainFrame::OnBlurBlue)
    ON_BN_CLICKED(IDC_DILATE_RGB, &CMainFrame::OnDilateRgb)
    ON_BN_CLICKED(IDC_DILATE_R, &CMainFrame::OnDilateRed)
    ON_BN_CLICKED(IDC_DILATE_G, &CMainFrame::OnDilateGreen)
    ON_BN_CLICKED(IDC_DILATE_B, &CMainFrame::OnDilateBlue)
    ON_BN_CLICKED(IDC_ERODE_RGB, &CMainFrame::OnErodeRgb)
    ON_BN_CLICKED(IDC_ERODE_R, &CMainFrame::OnErodeRed)
    ON_BN_CLICKED(IDC_ERODE_G, &CMainFrame::OnErodeGreen)
    ON_BN_CLICKED(IDC_ERODE_B, &CMainFrame::OnErodeBlue)
END_MESSAGE_MAP()

namespace {

// This profile section holds the two splitter sizes. OnCreateClient reads the keys col_row_info1
// and col_row_info2 from it, and OnDestroy writes them back.
const char* const kSettings = "Settings";
// How often a close waiting for the end of a cancelled fill looks again.
constexpr int kCloseRetryMs = 20;

} // namespace

CMainFrame::CMainFrame() = default;

CMainFrame::~CMainFrame() = default;

BOOL CMainFrame::PreCreateWindow(CREATESTRUCT& cs)
{
    // The window style is chosen by CPersistentFrame; this only turns its result into TRUE or
    // FALSE.
    return CPersistentFrame::PreCreateWindow(cs) ? TRUE : FALSE;
}

int CMainFrame::CheckedPaneSize(int value)
{
    // Guards against a missing or damaged profile value: 0 and -5 give 300, 3000 stays 3000, and
    // 3001 gives 300.
    return (value <= 0 || value > 3000) ? 300 : value;
}

int CMainFrame::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    // If any bar cannot be created or loaded, OnCreate returns -1, and the frame's creation fails.
    if (CPersistentFrame::OnCreate(lpCreateStruct) == -1)
        return -1;

    if (!m_toolBar.CreateEx(this, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP, RECT{0, 0, 0, 0},
                            AFX_IDW_TOOLBAR) ||
        !m_toolBar.LoadToolBar(IDR_MAINFRAME))
        return -1;
    if (!m_dialogBar.Create(this, IDD_FILTER_BAR, CBRS_ALIGN_TOP, AFX_IDW_DIALOGBAR))
        return -1;
    // The rebar holds the standard toolbar and the filter dialog bar as two bands with grippers.
    // Both bars must already exist before AddBar is called.
    if (!m_reBar.Create(this, RBS_BANDBORDERS,
                        WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | CBRS_TOP, AFX_IDW_REBAR) ||
        !m_reBar.AddBar(&m_toolBar, nullptr, nullptr, RBBS_GRIPPERALWAYS | RBBS_FIXEDBMP) ||
        !m_reBar.AddBar(&m_dialogBar, nullptr, nullptr, RBBS_GRIPPERALWAYS | RBBS_FIXEDBMP))
        return -1;
    // The large toolbar is not placed in the rebar. It is docked on its own further down.
    if (!m_largeToolBar.Create(this, WS_CHILD | WS_VISIBLE | CBRS_TOP, AFX_IDW_TOOLBAR) ||
        !m_largeToolBar.LoadToolBar(IDR_LARGE_TOOLBAR))
        return -1;
    // Five separator panes with no text ids. Their widths and styles are set after
    // EnableDialogBar.
    static const UINT indicators[] = {ID_SEPARATOR, ID_SEPARATOR, ID_SEPARATOR, ID_SEPARATOR, ID_SEPARATOR};
    if (!m_statusBar.Create(this, WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, AFX_IDW_STATUS_BAR) ||
        !m_statusBar.SetIndicators(indicators, 5))
        return -1;

    // The post-filter bar starts disabled. The composite view switches it on and off later through
    // the handler that CPastiqApp.cpp installs.
    EnableDialogBar(FALSE);

    // Pane widths in pixels: 500 for pane 0, 100 each for panes 1 and 2, and pane 3 stretches over
    // whatever width remains.
    m_statusBar.SetPaneInfo(0, ID_SEPARATOR, SBPS_POPOUT, 500);
    m_statusBar.SetPaneInfo(1, ID_SEPARATOR, SBPS_POPOUT, 100);
    m_statusBar.SetPaneInfo(2, ID_SEPARATOR, SBPS_POPOUT, 100);
    m_statusBar.SetPaneInfo(3, ID_SEPARATOR, SBPS_STRETCH, 10);

    m_largeToolBar.SetBarStyle(CBRS_ALIGN_LEFT | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_DYNAMIC);
    m_largeToolBar.EnableDocking(CBRS_ALIGN_ANY);
    // Docking must be enabled on both the bar and the frame before DockControlBar can place the
    // bar.
    EnableDocking(CBRS_ALIGN_ANY);
    DockControlBar(&m_largeToolBar);
    m_largeToolBar.SetWindowText("画像合成");

    // The large toolbar's own 16-colour pictures give way to the 48 x 30 pictures of bitmap 144,
    // whose grey RGB(192, 192, 192) is transparent.
    m_largeToolBarBitmap = AfxFindBitmap(IDB_LARGE_TOOLBAR);
    // A missing picture resource fails the frame's creation, in the same way as a bar that cannot
    // be made.
    if (m_largeToolBarBitmap.isNull())
        return -1;
    m_largeToolBar.SetButtonPictures(m_largeToolBarBitmap, 48, 30, RGB(192, 192, 192));
    return 0;
}

BOOL CMainFrame::OnCreateClient(LPCREATESTRUCT, CCreateContext* pContext)
{
    // A splitter of two rows and one column: row 0 holds the composite view and row 1 holds the
    // nested splitter.
    if (!m_splitter.CreateStatic(this, 2, 1, WS_CHILD | WS_VISIBLE, AFX_IDW_PANE_FIRST))
        return FALSE;
    if (!m_splitter.CreateView(0, 0, RUNTIME_CLASS(CPastiqView), SIZE{300, 300}, pContext))
        return FALSE;
    // The nested one-row, two-column splitter takes the child id of row 1, column 0. That id is
    // what places it in the outer splitter's lower pane.
    if (!m_subSplitter.CreateStatic(&m_splitter, 1, 2, WS_CHILD | WS_VISIBLE | WS_BORDER,
                                    m_splitter.IdFromRowCol(1, 0)))
        return FALSE;
    // The left panel works on image 1 and the right panel on image 2. The sizes given here are
    // replaced just below by the stored ones.
    if (!m_subSplitter.CreateView(0, 0, RUNTIME_CLASS(CLeftView), SIZE{460, 100}, pContext))
        return FALSE;
    if (!m_subSplitter.CreateView(0, 1, RUNTIME_CLASS(CRightView), SIZE{300, 100}, pContext))
        return FALSE;

    // On a first run the defaults are 400 and 568. Stored values pass through CheckedPaneSize, and
    // 10 is each pane's minimum size.
    m_splitter.SetRowInfo(0, CheckedPaneSize(GetProfileInt(kSettings, "col_row_info1", 400)), 10);
    m_subSplitter.SetColumnInfo(0, CheckedPaneSize(GetProfileInt(kSettings, "col_row_info2", 568)), 10);
    return TRUE;
}

void CMainFrame::OnDestroy()
{
    CPersistentFrame::OnDestroy();
    // Only the current size is stored. The minimum is read and then dropped.
    int current = 0;
    int minimum = 0;
    m_splitter.GetRowInfo(0, current, minimum);
    WriteProfileInt(kSettings, "col_row_info1", current);
    m_subSplitter.GetColumnInfo(0, current, minimum);
    WriteProfileInt(kSettings, "col_row_info2", current);
}

void CMainFrame::OnClose()
{
    // The cast gives null when there is no active document of this class, and then the close goes
    // ahead at once.
    auto* doc = dynamic_cast<CPastiqDoc*>(GetActiveDocument());
    if (doc && doc->IsFillRunning()) {
        // Raises the fill's cancel request. The frame does not wait here; it checks again later
        // from the event loop.
        doc->m_gapFillParam.m_cancel.store(1);
        if (QWidget* widget = GetWidget())
            // Through the widget: a frame destroyed meanwhile leaves it without its object.
            QTimer::singleShot(kCloseRetryMs, widget, [widget] {
                if (auto* frame = dynamic_cast<CMainFrame*>(FromWidget(widget)))
                    frame->OnClose();
            });
        // If there is no widget, no retry is scheduled and this close request is dropped.
        return;
    }
    CPersistentFrame::OnClose();
}

void CMainFrame::EnableDialogBar(BOOL bEnable)
{
    m_dialogBar.EnableWindow(bEnable);
}

void CMainFrame::OnHelp()
{
    ShowHelp(HelpPage::Contents);
}

void CMainFrame::OnHelpSearch()
{
    ShowHelp(HelpPage::Search);
}

void CMainFrame::SendCode(int code)
{
    // Without an active CPastiqDoc the code goes nowhere.
    if (auto* doc = dynamic_cast<CPastiqDoc*>(GetActiveDocument()))
        doc->SendViewCommand(code);
}

// clang-format off
void CMainFrame::OnRevertFilters() { SendCode(VC_FILTER_REVERT); }
// Each filter has four buttons: Rgb for all channels, and Red, Green and Blue for one channel
// each. Each code names both the filter and the channel, so each handler only forwards its own
// code.
void CMainFrame::OnSharpenRgb() { SendCode(VC_SHARPEN_RGB); }
void CMainFrame::OnSharpenRed() { SendCode(VC_SHARPEN_R); }
void CMainFrame::OnSharpenGreen() { SendCode(VC_SHARPEN_G); }
void CMainFrame::OnSharpenBlue() { SendCode(VC_SHARPEN_B); }
void CMainFrame::OnNoiseRgb() { SendCode(VC_NOISE_RGB); }
void CMainFrame::OnNoiseRed() { SendCode(VC_NOISE_R); }
void CMainFrame::OnNoiseGreen() { SendCode(VC_NOISE_G); }
void CMainFrame::OnNoiseBlue() { SendCode(VC_NOISE_B); }
void CMainFrame::OnMedianRgb() { SendCode(VC_MEDIAN_RGB); }
void CMainFrame::OnMedianRed() { SendCode(VC_MEDIAN_R); }
void CMainFrame::OnMedianGreen() { SendCode(VC_MEDIAN_G); }
void CMainFrame::OnMedianBlue() { SendCode(VC_MEDIAN_B); }
void CMainFrame::OnBlurRgb() { SendCode(VC_BLUR_RGB); }
void CMainFrame::OnBlurRed() { SendCode(VC_BLUR_R); }
void CMainFrame::OnBlurGreen() { SendCode(VC_BLUR_G); }
void CMainFrame::OnBlurBlue() { SendCode(VC_BLUR_B); }
void CMainFrame::OnDilateRgb() { SendCode(VC_DILATE_RGB); }
void CMainFrame::OnDilateRed() { SendCode(VC_DILATE_R); }
void CMainFrame::OnDilateGreen() { SendCode(VC_DILATE_G); }
void CMainFrame::OnDilateBlue() { SendCode(VC_DILATE_B); }
void CMainFrame::OnErodeRgb() { SendCode(VC_ERODE_RGB); }
void CMainFrame::OnErodeRed() { SendCode(VC_ERODE_R); }
void CMainFrame::OnErodeGreen() { SendCode(VC_ERODE_G); }
void CMainFrame::OnErodeBlue() { SendCode(VC_ERODE_B); }
// clang-format on
