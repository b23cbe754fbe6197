#pragma once
// The composite view: shows the document's composite canvas one screen pixel per image pixel,
// through a display bitmap and a memory device context on which the teaching overlays (boundaries,
// selection markers, size-mark icons, file names) are drawn. It places the two adjusted source
// images into the composite, receives the document's view commands, teaches boundaries and size
// marks with the mouse, runs the test preview and the detailed fill, and post-filters the filled
// strip.
#include <QImage>

#include <array>
#include <functional>
#include <memory>
#include <span>
#include <thread>

#include "document/CPastiqDoc.h"
#include "platform/afxgui/CScrollView.h"
#include "platform/ipl/Ipl.h"
#include "platform/ipl/IplImagePtr.h"
#include "platform/win/CDC.h"
#include "toolkit/CDecodedPicture.h"
#include "view/DisplaySurface.h"

class CDlgWait;
class CTeachEdge;

// Picture ids of the size-mark icons and the teaching cursors.
constexpr UINT IDI_MARK_TOP_LEFT = 139;
constexpr UINT IDI_MARK_TOP_RIGHT = 140;
constexpr UINT IDI_MARK_BOTTOM_LEFT = 141;
constexpr UINT IDI_MARK_BOTTOM_RIGHT = 142;
constexpr UINT IDC_MARK_LEFT = 141;
constexpr UINT IDC_MARK_RIGHT = 142;
constexpr UINT IDC_TEACH_SELECT = 172;
constexpr UINT IDC_TEACH_DELETE = 175;
constexpr UINT IDC_TEACH_ADD = 176;
constexpr UINT IDC_TEACH_MOVE = 177;
constexpr UINT IDC_TEACH_RIGHT_END = 178;
constexpr UINT IDC_TEACH_LEFT_END = 179;

// Thread priorities of the fill's worker.
constexpr int THREAD_PRIORITY_LOWEST = -2;
constexpr int THREAD_PRIORITY_NORMAL = 0;
constexpr int THREAD_PRIORITY_HIGHEST = 2;

class CPastiqView : public CScrollView {
    DECLARE_DYNCREATE(CPastiqView)
public:
    CPastiqView();
    ~CPastiqView() override;

    CPastiqDoc* GetDocument() const { return static_cast<CPastiqDoc*>(m_pDocument); }

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    void OnInitialUpdate() override;
    void OnDraw(CDC* dc) override;

    // Display.
    void SetViewSize(SIZE size);
    void CreateDib();
    void CreateMemoryDC(CDC* dc);
    void ReleaseMemoryDC();
    void PlaceLeftImage();
    void PlaceRightImage();
    void EraseRightColumn(int c);
    void EraseRightRow(int r);
    void RebuildComposite();
    void RedrawComposite();
    void RepaintComposite();
    BOOL PaintComposite(CDC* dc, int x, int y);

    // Detailed fill.
    void StartGapFill();
    // The matching source of the fill and the preview, made for the composite columns `columns`
    // and the rows from firstRow only: column k of target (an RGBA image with a column per entry,
    // as high as the rows wanted) becomes composite column columns[k] of the composite with both
    // whole adjusted images laid in at their places, median-filtered 3 x 3.
    void BuildFillSource(IplImage* target, std::span<const int> columns, int firstRow);
    // The worker's priority for a "cpu" profile value: 0 highest, 1 normal, 2 lowest, any other
    // value normal.
    static int WorkerPriority(int cpu);

    // Test preview.
    void TestGapFill();
    void DrawMatchLines(int from, int to);

    // Post-filters.
    void PrepareFilterBand();
    void RevertFilters();
    void ApplyFilter(int kind, int plane);

    // Message handlers.
    afx_msg void OnSize(UINT nType, int cx, int cy) override;
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point) override;
    afx_msg void OnMouseMove(UINT nFlags, CPoint point) override;
    afx_msg void OnRButtonDown(UINT nFlags, CPoint point) override;
    // Moves `edge` parallel so that its line passes through (x, y), with the slope of its ends
    // before the move; the new rows are truncated toward zero. The gap must have a width
    // (xR > xL); rho is the right end's offset.
    static void MoveEdgeParallel(CTeachEdge& edge, int x, int y, int xL, int xR, int rho);
    afx_msg LRESULT OnViewCommand(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnGapFillDone(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnGapFillProgress(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnGapFillCancel(WPARAM wParam, LPARAM lParam);

    // The main frame's post-filter bar: enabled after a finished fill, disabled when the result is
    // cleared or the kept strip no longer fits the picture. The frame connects its handler here.
    using FilterBarHandler = std::function<void(BOOL enable)>;
    static FilterBarHandler SetFilterBarHandler(FilterBarHandler handler);
    // The trim dialog: runs modally with the amount preset, returns IDOK (amount set) or another
    // result. The shell connects its dialog here; without one a trim code changes nothing.
    using TrimDialogRunner = std::function<int(int& trim)>;
    static TrimDialogRunner SetTrimDialogRunner(TrimDialogRunner runner);

    // Draws the overlays of teaching (boundaries, markers, size-mark icons, file names) on dc, a
    // context over a canvas-sized surface. On the memory DC each is drawn where the surface is
    // made valid first.
    void DrawOverlays(CDC* dc);

    // The display bitmap's description. Its pixels are not kept apart: the composite is converted
    // straight into the memory DC's surface, only where it is painted or drawn on.
    BITMAPINFOHEADER m_dibHeader{};
    DisplaySurface m_memBitmap;   // the memory DC's surface, view-sized
    std::unique_ptr<CDC> m_memDC; // set up exactly while the memory DC exists
    SIZE m_viewSize{100, 100};
    CDecodedPicture m_dib;
    CDlgWait* m_dlgWait = nullptr;
    IplROI* m_srcRoi = nullptr;
    IplROI* m_dstRoi = nullptr;
    // The strip kept for the post-filters, its filtered copy and their planes; each releases
    // itself.
    IplImagePtr m_band;
    IplImagePtr m_bandResult;
    std::array<IplImagePtr, 3> m_bandPlanes;
    std::array<IplImagePtr, 3> m_resultPlanes;

private:
    // Both source images loaded and prepared.
    bool ImagesReady() const;
    // A detailed fill is running.
    bool FillRunning() const;
    // The fill is over: no worker counts as running, its matching source is released and the
    // progress window closes.
    void EndGapFill();
    // Codes that leave the composite, the boundaries, the gap and the matching source alone.
    static bool AllowedWhileFilling(int code);
    // The view codes by group; each runs a code of its group and tells whether it was one.
    bool CanvasCommand(int code);     // fills, rebuilding, repainting, the canvas, the memory DC
    bool MoveOrTrimCommand(int code); // image 2's moves, the trims
    bool HistogramCommand(int code);  // adjustments and the histograms' regions
    bool FilterCommand(int code);     // the post-filters and their revert
    // A mouse position as composite column x and row y counted from image 1's top row, with the
    // gap's first column xL and image 2's first kept column xR.
    struct TeachPoint {
        int x = 0;
        int y = 0;
        int xL = 0;
        int xR = 0;
    };
    // False (after ending any teaching mode) while image 1 has no working image.
    bool MousePoint(CPoint point, TeachPoint& at);
    void ResizeCanvas();
    void SetAnalysisRegion(CSourceImage& record, int x, int y, int width, int height);
    // The record's histogram region: the whole image, or the seam strip from column seamX.
    // False when the strip has nothing inside the image.
    bool ShowHistogramRegion(CSourceImage& record, int seamX);
    void RunTrimDialog(int& trim);
    // Copies src's region m_srcRoi into dst's region m_dstRoi, or sets dst's region when src is null.
    void CopyThroughRegions(IplImage* src, IplImage* dst);
    // Whole-pixel translation of src into dst by (tx, ty).
    static void ShiftInto(IplImage* src, IplImage* dst, int tx, int ty);

    // The kept strip: where it was cut, so that it is only written back to the same place.
    struct StripPlace {
        int x0 = 0;
        int top = 0;
        int width = 0;
        int height = 0;
        IplImage* composite = nullptr;
        bool operator==(const StripPlace&) const = default;
    };
    StripPlace CurrentStripPlace() const;
    bool StripFitsPicture() const;
    void DropFilterBand();
    void ReleaseFilterImages();
    // The kept strip split into its planes, and the filtered planes made equal to them.
    void SplitBand();
    static void EnableFilterBar(BOOL enable);

    StripPlace m_bandPlace;
    std::thread m_worker;

    DECLARE_MESSAGE_MAP()
};
