/*
 * Shows and edits the composite of the document's two source images: image 1 is placed at the
 * margin, image 2 to its right, shifted by the move offsets and trimmed, and the gap between them
 * is filled. The composite is the picture itself; a memory bitmap converts pixels from it only in
 * areas that are made valid, and painting validates and copies just the visible part. View
 * commands arrive as one message whose code is offered to four groups in turn. While a worker
 * thread fills the gap, only commands that leave its inputs alone run, and its progress, cancel
 * and end come back as messages. After a finished fill, the gap strip is copied out and split into
 * colour planes so that filters can be applied and reverted. Any change of geometry drops that
 * strip. Clicks and mouse moves act on boundaries and size marks according to the document's teach
 * mode.
 */
#include "view/CPastiqView.h"

#include <sys/resource.h>
#include <unistd.h>

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <new>
#include <utility>

#include "platform/afx/MessageBox.h"
#include "platform/afx/Profile.h"
#include "platform/afx/CWaitCursor.h"
#include "platform/afx/WaitCursor.h"
#include "platform/afxgui/CClientDC.h"
#include "platform/afxgui/CProgressCtrl.h"
#include "platform/afxgui/Cursors.h"
#include "platform/afxgui/Resources.h"
#include "platform/win/CFont.h"
#include "view/CDlgWait.h"
#include "view/TeachPictures.h"

IMPLEMENT_DYNCREATE(CPastiqView, CScrollView)

BEGIN_MESSAGE_MAP(CPastiqView, CScrollView)
    ON_WM_SIZE()
    ON_WM_LBUTTONDOWN()
    ON_WM_MOUSEMOVE()
    ON_WM_RBUTTONDOWN()
    ON_MESSAGE(WM_VIEW_COMMAND, &CPastiqView::OnViewCommand)
    ON_MESSAGE(WM_GAPFILL_DONE, &CPastiqView::OnGapFillDone)
    ON_MESSAGE(WM_GAPFILL_PROGRESS, &CPastiqView::OnGapFillProgress)
    ON_MESSAGE(WM_GAPFILL_CANCEL, &CPastiqView::OnGapFillCancel)
END_MESSAGE_MAP()

namespace {

// Shown by both the detailed fill and the test preview when the gap has no width.
const char* const kNoGap = "埋め合わせる空隙がありません。";
// Used when the profile names no face, or names one too long for the font description.
const char* const kDefaultFace = "ＭＳ ゴシック";

// A function-local static, created on first use and shared by every view; while it is empty,
// EnableFilterBar does nothing.
CPastiqView::FilterBarHandler& FilterBar()
{
    static CPastiqView::FilterBarHandler handler;
    return handler;
}

// Also shared by every view; while it is empty, RunTrimDialog returns without changing anything.
CPastiqView::TrimDialogRunner& TrimRunner()
{
    static CPastiqView::TrimDialogRunner runner;
    return runner;
}

// The red, green and blue bytes of an RGBA pixel (stored B, G, R, A).
struct Rgb {
    int r;
    int g;
    int b;
};

// Row y starts y row strides into the data, so padding at the row ends is skipped. Example:
// widthStep 400 and (2, 3) read bytes 1208 to 1210 as B, G and R. There is no bounds check, so
// callers must keep x and y inside the image.
Rgb PixelOf(IplImage* image, int x, int y)
{
    const auto* p = reinterpret_cast<const unsigned char*>(image->imageData) +
                    static_cast<std::size_t>(y) * image->widthStep + static_cast<std::size_t>(x) * 4;
    return {p[2], p[1], p[0]};
}

// Draws a picture with its transparency at (x, y) of the context's surface.
void DrawIcon(CDC* dc, int x, int y, const QImage& icon)
{
    // Nothing is drawn without a context, a surface or a picture.
    if (dc == nullptr || dc->GetImage() == nullptr || icon.isNull())
        return;
    QPainter painter(dc->GetImage());
    // SourceOver blends by alpha, so the transparent parts of an icon leave the canvas visible.
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.drawImage(x, y, icon);
}

} // namespace

// Returns the handler it replaces, so a caller can put that one back later.
CPastiqView::FilterBarHandler CPastiqView::SetFilterBarHandler(FilterBarHandler handler)
{
    FilterBarHandler previous = std::move(FilterBar());
    FilterBar() = std::move(handler);
    return previous;
}

CPastiqView::TrimDialogRunner CPastiqView::SetTrimDialogRunner(TrimDialogRunner runner)
{
    TrimDialogRunner previous = std::move(TrimRunner());
    TrimRunner() = std::move(runner);
    return previous;
}

// Calls the handler only when one is set.
void CPastiqView::EnableFilterBar(BOOL enable)
{
    if (FilterBar())
        FilterBar()(enable);
}

// Until the first canvas exists, the display is described as a 100 by 100, 24-bit bitmap with no
// pixels. Both regions are made here and reused by every placement, and the destructor deletes
// them.
CPastiqView::CPastiqView()
{
    RegisterTeachPictures();
    m_dib.m_width = 100;
    m_dib.m_height = 100;
    m_dib.m_bitsSize = 0;
    m_dib.m_bitCount = 24;
    m_dib.m_rowPadding = 0;
    m_srcRoi = iplCreateROI(0, 0, 0, 100, 100);
    m_dstRoi = iplCreateROI(0, 0, 0, 100, 100);
}

CPastiqView::~CPastiqView()
{
    // A worker still filling reads the document and sends to this window until it returns. It is
    // asked to stop first; destroying the window then returns the message it may be waiting on,
    // and every later one, at once, so it can be waited for. Its end message found no window: the
    // fill ends here.
    if (FillRunning())
        GetDocument()->m_gapFillParam.m_cancel.store(1);
    CWnd::DestroyWindow();
    if (m_worker.joinable())
        m_worker.join();
    // Runs after the join, so the matching source the worker read is freed only once the worker
    // has stopped.
    EndGapFill();
    iplDeleteROI(m_srcRoi);
    iplDeleteROI(m_dstRoi);
    ReleaseMemoryDC();
    delete[] m_dib.m_bits;
    m_dib.m_bits = nullptr;
    m_dib.ReleaseHandles();
}

BOOL CPastiqView::PreCreateWindow(CREATESTRUCT& cs)
{
    return CScrollView::PreCreateWindow(cs);
}

// Most commands return early unless both sources are loaded and have working images.
bool CPastiqView::ImagesReady() const
{
    const CPastiqDoc* doc = GetDocument();
    return doc != nullptr && doc->m_source1.m_loaded && doc->m_source1.m_working && doc->m_source2.m_loaded &&
           doc->m_source2.m_working;
}

// A fill counts as running from the thread object's creation in StartGapFill until EndGapFill
// clears the pointer, not until the thread itself ends.
bool CPastiqView::FillRunning() const
{
    const CPastiqDoc* doc = GetDocument();
    return doc != nullptr && doc->m_gapFillThread != nullptr;
}

// ---------------------------------------------------------------------------------------------
// Life and display

void CPastiqView::OnInitialUpdate()
{
    CScrollView::OnInitialUpdate();
    SetViewSize(m_viewSize);
    CPastiqDoc* doc = GetDocument();
    // On a canvas made by ResizeCanvas (3h rows, margin h), this scrolls to row h, which is image
    // 1's top: for h = 400, 600 − 200 = 400.
    if (doc != nullptr && doc->m_source1.m_working != nullptr)
        SetScrollPos(SB_VERT, m_viewSize.cy / 2 - doc->m_source1.m_working->height / 2, TRUE);
}

void CPastiqView::OnSize(UINT nType, int cx, int cy)
{
    // A zero width or height is not passed on, so the scroll view keeps its last layout.
    if (cx != 0 && cy != 0)
        CScrollView::OnSize(nType, cx, cy);
}

void CPastiqView::OnDraw(CDC* dc)
{
    // The paint's context keeps its origin; the scroll position is subtracted here.
    const CPoint scroll = GetScrollPosition();
    PaintComposite(dc, -scroll.x, -scroll.y);
}

void CPastiqView::SetViewSize(SIZE size)
{
    // A page is half the canvas and a line is a fiftieth of it: a 1200 by 900 canvas pages by 600
    // by 450 and steps by 24 by 18.
    SetScrollSizes(MM_TEXT, size, SIZE{size.cx / 2, size.cy / 2}, SIZE{size.cx / 50, size.cy / 50});
}

void CPastiqView::CreateDib()
{
    const int cx = m_viewSize.cx;
    const int cy = m_viewSize.cy;
    delete[] m_dib.m_bits;
    m_dib.m_bits = nullptr;
    // The display bitmap is described, but its pixels are converted straight into the memory
    // DC's surface where they are shown: a second full copy of the canvas would be hundreds of
    // megabytes at camera sizes.
    const int stride = ((cx * 24 + 31) / 32) * 4;
    m_dib.m_width = cx;
    m_dib.m_height = cy;
    m_dib.m_rowPadding = stride - 3 * cx;
    m_dib.m_bitsSize = stride * cy;
    m_dib.m_bitCount = 24;

    CPastiqDoc* doc = GetDocument();
    // The memory DC no longer converts from the composite that goes.
    m_memBitmap.Invalidate(nullptr);
    if (doc != nullptr) {
        // Makes the document's composite at the canvas size; the placements fill it afterwards.
        doc->m_imageFunc.CreateRgbaImage(&doc->m_composite, cx, cy);
        // A composite without pixels is none: nothing is placed on it or shown from it.
        if (doc->m_composite != nullptr && doc->m_composite->imageData == nullptr)
            doc->m_imageFunc.ReleaseImage(&doc->m_composite);
    }

    // The negative height marks a top-down bitmap, so row 0 is at the top as in the composite; 40
    // is the header's size in bytes.
    m_dibHeader = BITMAPINFOHEADER{};
    m_dibHeader.biSize = 40;
    m_dibHeader.biWidth = cx;
    m_dibHeader.biPlanes = 1;
    m_dibHeader.biBitCount = 24;
    m_dibHeader.biHeight = -cy;
}

void CPastiqView::CreateMemoryDC(CDC*)
{
    // White until the first redraw.
    if (!m_memBitmap.Create(m_viewSize.cx, m_viewSize.cy))
        return;
    // The DC is made only once the bitmap exists, so a set m_memDC means there is a display to
    // draw on; a failed Create leaves no DC.
    m_memDC = std::make_unique<CDC>(&m_memBitmap.Image());
}

void CPastiqView::ReleaseMemoryDC()
{
    // Does nothing without a DC; the DC is released before the bitmap whose image it draws on.
    if (!m_memDC)
        return;
    m_memDC.reset();
    m_memBitmap.Release();
}

// Copies m_srcRoi of the source into m_dstRoi of the destination, or sets every channel of the
// destination region to 255 when there is no source. Both regions are detached again afterwards,
// so later whole-image calls are not clipped.
void CPastiqView::CopyThroughRegions(IplImage* src, IplImage* dst)
{
    if (dst == nullptr)
        return;
    dst->roi = m_dstRoi;
    if (src != nullptr) {
        src->roi = m_srcRoi;
        iplCopy(src, dst);
        src->roi = nullptr;
    } else {
        iplSet(dst, 255);
    }
    dst->roi = nullptr;
}

void CPastiqView::PlaceLeftImage()
{
    CPastiqDoc* doc = GetDocument();
    IplImage* composite = doc->m_composite;
    IplImage* adjusted = doc->m_source1.m_adjusted;
    if (composite == nullptr || adjusted == nullptr)
        return;
    const int h1 = doc->m_source1.m_working->height;
    // Image 1's columns 0 to m (m + 1 columns) on all its rows; the destination region starts at
    // column 0, row margin.
    iplSetROI(m_srcRoi, 0, 0, 0, doc->GetGapGeometry().m + 1, h1);
    iplSetROI(m_dstRoi, 0, 0, doc->m_margin, composite->width, composite->height);
    CopyThroughRegions(adjusted, composite);
}

void CPastiqView::PlaceRightImage()
{
    CPastiqDoc* doc = GetDocument();
    IplImage* composite = doc->m_composite;
    IplImage* adjusted = doc->m_source2.m_adjusted;
    if (composite == nullptr || adjusted == nullptr)
        return;
    const int w2 = doc->m_source2.m_working->width;
    const int h2 = doc->m_source2.m_working->height;
    const int o = doc->GetGapGeometry().o;
    // Image 2 from column m_trim2 on, so trimmed columns never reach the canvas; it is placed at
    // column o, m_moveY rows below image 1's top.
    iplSetROI(m_srcRoi, 0, doc->m_trim2, 0, w2, h2);
    iplSetROI(m_dstRoi, 0, o, doc->m_margin + doc->m_moveY, composite->width, composite->height);
    CopyThroughRegions(adjusted, composite);
}

void CPastiqView::EraseRightColumn(int c)
{
    CPastiqDoc* doc = GetDocument();
    if (doc->m_composite == nullptr)
        return;
    const int w1 = doc->m_source1.m_working->width;
    const int h2 = doc->m_source2.m_working->height;
    // A single column c of image 2's area, whose left edge is at w1 + m_moveX, over image 2's
    // rows.
    iplSetROI(m_dstRoi, 0, w1 + doc->m_moveX + c, doc->m_margin + doc->m_moveY, 1, h2);
    CopyThroughRegions(nullptr, doc->m_composite);
}

void CPastiqView::EraseRightRow(int r)
{
    CPastiqDoc* doc = GetDocument();
    if (doc->m_composite == nullptr)
        return;
    const int w1 = doc->m_source1.m_working->width;
    const int w2 = doc->m_source2.m_working->width;
    // A single row r of image 2's area, across w2 columns.
    iplSetROI(m_dstRoi, 0, w1 + doc->m_moveX, doc->m_margin + doc->m_moveY + r, w2, 1);
    CopyThroughRegions(nullptr, doc->m_composite);
}

// Image 1 is placed before image 2, so where the two overlap image 2 is what remains.
void CPastiqView::RebuildComposite()
{
    if (!ImagesReady())
        return;
    PlaceLeftImage();
    PlaceRightImage();
    RedrawComposite();
}

void CPastiqView::RedrawComposite()
{
    CPastiqDoc* doc = GetDocument();
    // Nothing is shown without a composite, or while the bitmap is described without pixels
    // (m_bitsSize is 0 until CreateDib sets it).
    if (doc == nullptr || doc->m_composite == nullptr || m_dib.m_bitsSize == 0)
        return;
    // The whole composite becomes what the memory DC shows; its pixels are made when they are
    // painted or drawn on.
    if (m_memDC)
        m_memBitmap.Invalidate(doc->m_composite);
    // Overlays are drawn on the memory DC only, on top of the converted pixels; the composite
    // itself never holds them, so the next invalidation removes them.
    if (doc->m_showTeaching == 1) {
        if (doc->m_source1.m_working == nullptr)
            return;
        DrawOverlays(m_memDC.get());
    }
    RepaintComposite();
}

void CPastiqView::DrawOverlays(CDC* dc)
{
    CPastiqDoc* doc = GetDocument();
    if (dc == nullptr || doc == nullptr || doc->m_source1.m_working == nullptr)
        return;
    // On the memory DC, the area each overlay may cover is made valid before it is drawn; the
    // boxes are generous.
    auto area = [this, dc](int left, int top, int right, int bottom) {
        if (dc == m_memDC.get())
            m_memBitmap.Validate(left - 8, top - 8, right - left + 17, bottom - top + 17);
    };
    const int M = doc->m_margin;
    const GapGeometry gap = doc->GetGapGeometry();
    // Left ends are drawn at xL = m + 1, the first column of the gap strip, and right ends at o.
    const int xL = gap.m + 1;
    const int o = gap.o;

    // Boundaries, only while one is selected; the right end is counted from the margin plus MOVEY.
    if (doc->m_currentBorder != nullptr) {
        CObList& borders = doc->m_gapFillParam.m_borders;
        const auto* selected = static_cast<const CTeachEdge*>(borders.GetAt(doc->m_currentBorder));
        for (POSITION pos = borders.GetHeadPosition(); pos != nullptr;) {
            const auto* edge = static_cast<const CTeachEdge*>(borders.GetNext(pos));
            const POINT pl{xL, M + edge->m_y[0]};
            const POINT pr{o, M + doc->m_moveY + edge->m_y[1]};
            area(std::min(pl.x, pr.x), std::min(pl.y, pr.y), std::max(pl.x, pr.x), std::max(pl.y, pr.y) + 1);
            // The selection is recognised by equal end rows, so every boundary with the same two
            // rows as the selection is marked.
            if (edge->m_y[0] == selected->m_y[0] && edge->m_y[1] == selected->m_y[1]) {
                // A light marker one pixel down and to the right lies under the dark one, and the
                // same is done below with a light line one row under the black one.
                doc->m_drawFunc.DrawMarker(dc, POINT{pl.x + 1, pl.y + 1}, 0xFFFFFA);
                doc->m_drawFunc.DrawMarker(dc, POINT{pr.x + 1, pr.y + 1}, 0xFFFFFA);
                doc->m_drawFunc.DrawMarker(dc, pl, 0x3200F0);
                doc->m_drawFunc.DrawMarker(dc, pr, 0x3200F0);
            }
            doc->m_drawFunc.DrawSolidLine(dc, POINT{pl.x, pl.y + 1}, POINT{pr.x, pr.y + 1}, 0x64FFFF, 1);
            doc->m_drawFunc.DrawSolidLine(dc, pl, pr, RGB(0, 0, 0), 1);
        }
    }

    // Size-mark icons; image-2 marks are rows of image 2 before scaling.
    const double s = doc->m_source2.m_scale;
    // Left-side icons sit 32 columns left of xL; each icon is drawn 8 rows above its mark row.
    const int leftX = xL - 32;
    auto icon = [&](int x, int y, UINT id) {
        const QImage& picture = AfxFindIcon(id);
        area(x, y, x + picture.width(), y + picture.height());
        DrawIcon(dc, x, y, picture);
    };
    icon(leftX, M + doc->m_resize1[0] - 8, IDI_MARK_TOP_LEFT);
    // Right-side marks are stored in image 2's unscaled rows and are scaled here: mark 100 at
    // scale 1.5, with moveY 10 and margin 400, is drawn at row 400 + 10 + 150 − 8 = 552.
    icon(o, M + doc->m_moveY + static_cast<int>(doc->m_resize1[1] * s) - 8, IDI_MARK_TOP_RIGHT);
    icon(leftX, M + doc->m_resize2[0] - 8, IDI_MARK_BOTTOM_LEFT);
    icon(o, M + doc->m_moveY + static_cast<int>(doc->m_resize2[1] * s) - 8, IDI_MARK_BOTTOM_RIGHT);

    // File names. A face name that does not fit the description falls back to the default face.
    LOGFONT font;
    font.lfHeight = 14;
    font.lfWeight = 400;
    font.lfCharSet = SHIFTJIS_CHARSET;
    font.lfPitchAndFamily = 0x20;
    CString face = GetProfileString("Settings", "fontname", kDefaultFace);
    // The face must fit together with its terminator, so one of sizeof(lfFaceName) bytes or more
    // is replaced and the copy of size + 1 bytes stays within the field.
    if (face.size() >= sizeof(font.lfFaceName))
        face = kDefaultFace;
    std::memcpy(font.lfFaceName, face.c_str(), face.size() + 1);
    auto name = [&](int x, const CString& text) {
        // No glyph of a 14-pixel font is wider than two font heights per byte of its text.
        area(x - 28, M - 14 - 28, x + 28 * (static_cast<int>(text.size()) + 2), M + 42);
        doc->m_vexadraw.DrawString(dc, POINT{x, M - 14}, text, font, RGB(0, 0, 0));
    };
    name(0, doc->m_source1.m_file);
    name(o, doc->m_source2.m_file);
}

void CPastiqView::RepaintComposite()
{
    // With no widget, there is no window to paint.
    if (GetWidget() == nullptr)
        return;
    CClientDC dc(this);
    const CPoint scroll = GetScrollPosition();
    PaintComposite(&dc, -scroll.x, -scroll.y);
}

BOOL CPastiqView::PaintComposite(CDC* dc, int x, int y)
{
    // Without a target surface or a memory DC nothing is painted and FALSE is returned; an empty
    // visible part still returns TRUE.
    if (dc == nullptr || dc->GetImage() == nullptr || !m_memDC)
        return FALSE;
    // Only the part of the canvas that lands on the target is made and copied.
    QImage* target = dc->GetImage();
    // The rectangle is in canvas coordinates. Example: a scroll of (100, 50) and a 640 by 480
    // target give canvas (100, 50) to (739, 529), drawn at the target's origin.
    const QRect shown = QRect(0, 0, m_viewSize.cx, m_viewSize.cy)
                            .intersected(m_memBitmap.Image().rect())
                            .intersected(target->rect().translated(-x, -y));
    if (shown.isEmpty())
        return TRUE;
    // The shown part is made valid first, so the copy reads converted pixels.
    m_memBitmap.Validate(shown.x(), shown.y(), shown.width(), shown.height());
    QPainter painter(target);
    // Source mode replaces the target's pixels, alpha included, instead of blending them.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(shown.topLeft() + QPoint(x, y), m_memBitmap.Image(), shown);
    return TRUE;
}

// ---------------------------------------------------------------------------------------------
// View commands

bool CPastiqView::AllowedWhileFilling(int code)
{
    // Only codes that neither write nor replace the composite, nor change the boundaries, the gap,
    // the matching source or the adjusted images, act while the worker runs.
    return code == VC_DETAILED_FILL || code == VC_REPAINT || code == VC_HISTOGRAM_LEFT ||
           code == VC_HISTOGRAM_RIGHT;
}

LRESULT CPastiqView::OnViewCommand(WPARAM, LPARAM lParam)
{
    // A zero lParam carries no command.
    if (!ImagesReady() || lParam == 0)
        return 0;
    const int code = CommandCode(lParam);
    // While the worker runs, codes outside AllowedWhileFilling are dropped, not queued.
    if (FillRunning() && !AllowedWhileFilling(code))
        return 0;
    // Each group takes its own codes; a code of no group does nothing.
    if (!CanvasCommand(code) && !MoveOrTrimCommand(code) && !HistogramCommand(code))
        FilterCommand(code);
    return 0;
}

bool CPastiqView::CanvasCommand(int code)
{
    CPastiqDoc* doc = GetDocument();
    switch (code) {
    case VC_TEST_FILL:
        TestGapFill();
        return true;
    case VC_DETAILED_FILL:
        StartGapFill();
        return true;
    case VC_REBUILD:
        // A filter strip made for another gap place or another composite is dropped before the
        // images are placed again.
        if (!StripFitsPicture())
            DropFilterBand();
        RebuildComposite();
        return true;
    case VC_REPAINT:
        RepaintComposite();
        return true;
    case VC_CLEAR_RESULT:
        if (doc->m_composite == nullptr)
            return true;
        // Whitens the whole canvas, disables the filter bar and places both images again.
        iplSet(doc->m_composite, 255);
        EnableFilterBar(FALSE);
        RebuildComposite();
        return true;
    case VC_RESIZE_CANVAS:
        // The composite is about to be replaced, so the strip goes first. If ResizeCanvas throws,
        // the placement and the redraw after it do not run.
        DropFilterBand();
        ResizeCanvas();
        PlaceRightImage();
        RedrawComposite();
        return true;
    case VC_PLACE_RIGHT:
        PlaceRightImage();
        RedrawComposite();
        return true;
    case VC_RELEASE_DC:
        DropFilterBand();
        ReleaseMemoryDC();
        return true;
    default:
        return false;
    }
}

bool CPastiqView::MoveOrTrimCommand(int code)
{
    CPastiqDoc* doc = GetDocument();
    // Reached only after OnViewCommand has checked ImagesReady, so both working images exist.
    const int w2 = doc->m_source2.m_working->width;
    const int h2 = doc->m_source2.m_working->height;
    switch (code) {
    // Each move erases the edge row or column that the shift uncovers, changes the offset and then
    // asks for VC_PLACE_RIGHT. Moving up: image 2's bottom row h2 − 1 would otherwise stay one row
    // below the image's new end.
    case VC_MOVE_UP:
        DropFilterBand();
        EraseRightRow(h2 - 1);
        doc->m_moveY--;
        doc->SendViewCommand(VC_PLACE_RIGHT);
        return true;
    case VC_MOVE_DOWN:
        DropFilterBand();
        EraseRightRow(0);
        doc->m_moveY++;
        doc->SendViewCommand(VC_PLACE_RIGHT);
        return true;
    case VC_MOVE_LEFT:
        DropFilterBand();
        EraseRightColumn(w2 - 1);
        doc->m_moveX--;
        doc->SendViewCommand(VC_PLACE_RIGHT);
        return true;
    case VC_MOVE_RIGHT:
        // A move that would take image 2's first kept column off the canvas does nothing.
        if (!doc->RightMoveStaysOnCanvas())
            return true;
        DropFilterBand();
        EraseRightColumn(doc->m_trim2);
        doc->m_moveX++;
        doc->SendViewCommand(VC_PLACE_RIGHT);
        return true;
    case VC_TRIM_LEFT:
        // RunTrimDialog writes the edited amount back to this member through its reference.
        RunTrimDialog(doc->m_trim1);
        return true;
    case VC_TRIM_RIGHT:
        RunTrimDialog(doc->m_trim2);
        return true;
    default:
        return false;
    }
}

bool CPastiqView::HistogramCommand(int code)
{
    CPastiqDoc* doc = GetDocument();
    const int w1 = doc->m_source1.m_working->width;
    const int h1 = doc->m_source1.m_working->height;
    const int w2 = doc->m_source2.m_working->width;
    const int h2 = doc->m_source2.m_working->height;
    switch (code) {
    // Sets the analysis region to the whole image and applies it and the adjustments, then asks
    // for the histogram update of the same side.
    case VC_ADJUST_LEFT:
        SetAnalysisRegion(doc->m_source1, 0, 0, w1, h1);
        doc->ApplyAnalysisRegion(doc->m_source1, 0);
        doc->ApplyAdjustments(doc->m_source1);
        doc->SendViewCommand(VC_HISTOGRAM_LEFT);
        return true;
    case VC_ADJUST_RIGHT:
        SetAnalysisRegion(doc->m_source2, 0, 0, w2, h2);
        doc->ApplyAnalysisRegion(doc->m_source2, 0);
        doc->ApplyAdjustments(doc->m_source2);
        doc->SendViewCommand(VC_HISTOGRAM_RIGHT);
        return true;
    case VC_HISTOGRAM_LEFT:
        // The left seam column is w1 − trim1 − m_sysHaba − 1: w1 800, trim1 10 and m_sysHaba 20
        // give 769, and the strip covers columns 769 to 788.
        if (ShowHistogramRegion(doc->m_source1, w1 - doc->m_trim1 - doc->m_sysHaba - 1))
            doc->ComputeHistograms(doc->m_source1);
        doc->SendLeftPaneCommand(PC_REDRAW);
        return true;
    case VC_HISTOGRAM_RIGHT:
        if (ShowHistogramRegion(doc->m_source2, doc->m_trim2))
            doc->ComputeHistograms(doc->m_source2);
        doc->SendRightPaneCommand(PC_REDRAW);
        return true;
    default:
        return false;
    }
}

bool CPastiqView::FilterCommand(int code)
{
    // Per-plane filters take three codes per kind: the offset divided by 3 is the kind and the
    // remainder is the plane, so offset 7 gives kind 2 on plane 1.
    if (code >= VC_FILTER_FIRST && code <= VC_ERODE_B) {
        ApplyFilter((code - VC_FILTER_FIRST) / 3, (code - VC_FILTER_FIRST) % 3);
        return true;
    }
    if (code >= VC_SHARPEN_RGB && code <= VC_ERODE_RGB) {
        // Whole-image variants: the offset from VC_FILTER_RGB_FIRST is the kind, applied to all
        // three planes.
        ApplyFilter(code - VC_FILTER_RGB_FIRST, PLANE_ALL);
        return true;
    }
    if (code == VC_FILTER_REVERT) {
        RevertFilters();
        return true;
    }
    return false;
}

void CPastiqView::SetAnalysisRegion(CSourceImage& record, int x, int y, int width, int height)
{
    // A record's region is made once and then reset in place.
    if (record.m_roi == nullptr)
        record.m_roi = iplCreateROI(0, x, y, width, height);
    else
        iplSetROI(record.m_roi, 0, x, y, width, height);
}

bool CPastiqView::ShowHistogramRegion(CSourceImage& record, int seamX)
{
    const int width = record.m_working->width;
    const int height = record.m_working->height;
    // With m_histAtSeam 0, the whole image is analysed.
    if (record.m_histAtSeam == 0) {
        SetAnalysisRegion(record, 0, 0, width, height);
        return true;
    }
    CPastiqDoc* doc = GetDocument();
    // With no quiet row found the strip starts at the top row; a strip reaching out of the image
    // is clipped to it, and one with nothing left is not analysed.
    const int q = doc->m_quietRowCount > 0 ? doc->m_quietRows[0] : 0;
    const int left = std::clamp(seamX, 0, width);
    const int top = std::clamp(q, 0, height);
    const int right = std::clamp(seamX + doc->m_sysHaba, 0, width);
    // Example on an 800 by 600 image with q = 50 and m_sysHaba 20: seamX 769 gives a 20 by 20
    // region at (769, 50), seamX 790 clamps the right edge to 800 for a width of 10, and seamX 800
    // leaves nothing and returns false.
    const int bottom = std::clamp(q + 20, 0, height);
    if (right <= left || bottom <= top)
        return false;
    SetAnalysisRegion(record, left, top, right - left, bottom - top);
    return true;
}

void CPastiqView::ResizeCanvas()
{
    CPastiqDoc* doc = GetDocument();
    const int w1 = doc->m_source1.m_working->width;
    const int h1 = doc->m_source1.m_working->height;
    // The canvas is three times image 1 each way, and the margin equals h1: h1 = 400 gives 1200
    // rows, with image 1 on rows 400 to 799.
    m_viewSize = SIZE{3 * w1, 3 * h1};
    doc->m_margin = (3 * h1 - h1) / 2;
    SetViewSize(m_viewSize);
    SetScrollPos(SB_VERT, m_viewSize.cy / 2 - h1 / 2, TRUE);
    // The old DC goes before CreateDib replaces the composite and the sizes, and the new DC is
    // made for the new size.
    ReleaseMemoryDC();
    CreateDib();
    CClientDC dc(this);
    CreateMemoryDC(&dc);
    SetViewSize(m_viewSize);
    // A canvas without its composite or its display is out of memory as an allocation that
    // throws is: whoever asked for it gets the failure, not a view that shows nothing.
    if (GetDocument()->m_composite == nullptr || !m_memDC)
        throw std::bad_alloc();
}

void CPastiqView::RunTrimDialog(int& trim)
{
    if (!TrimRunner())
        return;
    // The runner edits a copy; only an IDOK result changes the trim, whitens the canvas and
    // rebuilds it, so a cancelled dialog changes nothing.
    int amount = trim;
    if (TrimRunner()(amount) != IDOK)
        return;
    CPastiqDoc* doc = GetDocument();
    DropFilterBand();
    trim = amount;
    if (doc->m_composite != nullptr)
        iplSet(doc->m_composite, 255);
    RebuildComposite();
}

// ---------------------------------------------------------------------------------------------
// Detailed fill

int CPastiqView::WorkerPriority(int cpu)
{
    // The profile's cpu value 0 gives highest, 2 gives lowest, and any other value (1 by default)
    // gives normal.
    switch (cpu) {
    case 0:
        return THREAD_PRIORITY_HIGHEST;
    case 2:
        return THREAD_PRIORITY_LOWEST;
    default:
        return THREAD_PRIORITY_NORMAL;
    }
}

// Fills each target column k with the 3 by 3 median of the canvas around canvas column columns[k],
// over the target's rows from canvas row firstRow. The median reads a small picture made from the
// composite with both adjusted images warped in at their canvas places.
void CPastiqView::BuildFillSource(IplImage* target, std::span<const int> columns, int firstRow)
{
    CPastiqDoc* doc = GetDocument();
    IplImage* composite = doc->m_composite;
    // Nothing is written when there are more columns than the target has, or when the rows would
    // leave the canvas; a column off the canvas is skipped and its target column left as it was.
    if (target == nullptr || composite == nullptr || std::cmp_greater(columns.size(), target->width) ||
        firstRow < 0 || firstRow + target->height > composite->height)
        return;
    const int w1 = doc->m_source1.m_working->width;
    const int M = doc->m_margin;
    // The picture the median reads around each column: the columns beside it and a row beyond the
    // target's at either end, as far as the canvas reaches. Past the canvas's edges the median
    // repeats them, as it does on the whole canvas.
    const int y0 = std::max(0, firstRow - 1);
    const int y1 = std::min(composite->height, firstRow + target->height + 1);
    IplImagePtr copy;
    IplImagePtr filtered;
    IplROI column{};
    for (size_t k = 0; k < columns.size(); k++) {
        const int x = columns[k];
        if (x < 0 || x >= composite->width)
            continue;
        // x = 0 gives a 2-column picture of columns 0 and 1; x = 5 on a wide canvas gives columns
        // 4 to 6.
        const int x0 = std::max(0, x - 1);
        const int x1 = std::min(composite->width, x + 2);
        doc->m_imageFunc.CreateRgbaImage(copy.Out(), x1 - x0, y1 - y0);
        doc->m_imageFunc.CreateRgbaImage(filtered.Out(), x1 - x0, y1 - y0);
        ShiftInto(composite, copy.get(), -x0, -y0);
        ShiftInto(doc->m_source1.m_adjusted, copy.get(), -x0, M - y0);
        ShiftInto(doc->m_source2.m_adjusted, copy.get(), w1 + doc->m_moveX - x0, M + doc->m_moveY - y0);
        iplMedianFilter(copy.get(), filtered.get(), 3, 3, 1, 1);
        // Only column x of the filtered picture, on the target's rows, is copied, into target
        // column k.
        iplSetROI(&column, 0, x - x0, firstRow - y0, 1, target->height);
        filtered->roi = &column;
        ShiftInto(filtered.get(), target, static_cast<int>(k), 0);
        filtered->roi = nullptr;
    }
}

void CPastiqView::StartGapFill()
{
    CPastiqDoc* doc = GetDocument();
    // A second start while a fill runs is ignored.
    if (doc->m_gapFillThread != nullptr)
        return;
    const int h1 = doc->m_source1.m_working->height;
    const auto [m, o, band] = doc->GetGapGeometry();
    // Image 2's first kept column must lie on the canvas, or the worker would read and write
    // outside the composite.
    if (doc->m_composite == nullptr || m < 0 || o >= doc->m_composite->width)
        return;

    CGapFillParam& param = doc->m_gapFillParam;
    param.m_hWnd = GetSafeHwnd();
    // Cleared before the worker exists, so a stop request left from an earlier fill does not end
    // this one.
    param.m_cancel.store(0);
    param.m_top = doc->m_margin;
    param.m_moveY = doc->m_moveY;
    param.m_dst = doc->m_composite;
    param.m_gapLeft = m;
    param.m_gapRight = o;
    param.m_gapWidth = band;
    // The parameters are already set when a zero-width gap shows its message, but no dialog or
    // thread is started.
    if (band == 0) {
        AfxMessageBox(kNoGap, MB_OK);
        return;
    }
    param.m_height1 = h1;
    // The worker writes the gap while the window may paint: the display keeps the gap as it was
    // until the fill has ended, and never reads what the worker writes.
    m_memBitmap.Validate(m + 1, doc->m_margin, band, h1);
    // The worker reads the matching source on the two edge columns only, on any row.
    doc->m_imageFunc.CreateRgbaImage(&param.m_src, 2, doc->m_composite->height);
    // Target column 0 holds the median at canvas column m and column 1 the median at o, over all
    // canvas rows; m_srcLeft and m_srcRight give those columns to the worker.
    const int edges[2] = {m, o};
    BuildFillSource(param.m_src, edges, 0);
    param.m_srcLeft = 0;
    param.m_srcRight = 1;

    // Made before the thread starts, so the worker's progress messages find a dialog; EndGapFill
    // destroys and deletes it.
    m_dlgWait = new CDlgWait(this);
    m_dlgWait->Create();
    m_dlgWait->EnableCancel(TRUE);
    m_dlgWait->m_messageText = "合成中...";
    m_dlgWait->UpdateData(FALSE);

    // The profile's Settings/cpu value is read at each start, with 1 as the default.
    const int priority = WorkerPriority(GetProfileInt("Settings", "cpu", 1));
    // The previous worker has returned from its last message; let its thread end first.
    if (m_worker.joinable())
        m_worker.join();
    auto* thread = new CWinThread;
    // The worker lambda deletes the thread object if m_bAutoDelete is still set after the fill;
    // the document's pointer to it is what marks the fill as running.
    thread->m_bAutoDelete = TRUE;
    doc->m_gapFillThread = thread;
    // param is captured by reference into the document; the view's destructor joins the worker
    // before the view goes.
    m_worker = std::thread([&param, thread, priority] {
        // Nice values stand in for the thread priorities; raising one may be refused, which
        // leaves the worker at normal priority.
        if (priority != THREAD_PRIORITY_NORMAL)
            setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), priority > 0 ? -5 : 10);
        GapFillThreadProc(&param);
        if (thread->m_bAutoDelete)
            delete thread;
    });
}

// Clearing the thread pointer lets commands and clicks act again; this runs on the end message and
// in the destructor.
void CPastiqView::EndGapFill()
{
    if (CPastiqDoc* doc = GetDocument()) {
        doc->m_gapFillThread = nullptr;
        // The worker reads its matching source no more once it has reported its end.
        if (doc->m_gapFillParam.m_src != nullptr) {
            iplDeallocate(doc->m_gapFillParam.m_src, IPL_IMAGE_ALL);
            doc->m_gapFillParam.m_src = nullptr;
        }
    }
    if (m_dlgWait != nullptr) {
        // The window is destroyed before the object is deleted, and later progress messages find
        // m_dlgWait null and are ignored.
        m_dlgWait->DestroyWindow();
        delete m_dlgWait;
        m_dlgWait = nullptr;
    }
}

LRESULT CPastiqView::OnGapFillProgress(WPARAM wParam, LPARAM)
{
    CPastiqDoc* doc = GetDocument();
    if (doc->m_gapFillThread == nullptr || m_dlgWait == nullptr || m_dlgWait->GetWidget() == nullptr)
        return 0;
    // wParam is the address of the percent value.
    const int p = *reinterpret_cast<const int*>(wParam);
    // Above 80 the stop button goes off and stays off for the rest of this fill: 81 disables it
    // and 80 does not.
    if (p > 80)
        m_dlgWait->EnableCancel(FALSE);
    m_dlgWait->m_progress.SendMessage(PBM_SETPOS, static_cast<WPARAM>(p), 0);
    char digits[16];
    std::snprintf(digits, sizeof digits, "%d", p);
    m_dlgWait->m_percentText = CString(digits) + "％　終了しました...";
    m_dlgWait->UpdateData(FALSE);
    return 0;
}

LRESULT CPastiqView::OnGapFillCancel(WPARAM, LPARAM lParam)
{
    // Only a pointer to zero, as CDlgWait::OnCancel sends, sets the flag, which the worker reads
    // through m_cancel; a null lParam is ignored.
    if (lParam != 0 && *reinterpret_cast<const int*>(lParam) == 0)
        GetDocument()->m_gapFillParam.m_cancel.store(1);
    return 0;
}

LRESULT CPastiqView::OnGapFillDone(WPARAM, LPARAM)
{
    CPastiqDoc* doc = GetDocument();
    const int status = doc->m_gapFillParam.m_status;
    // Only a finished or cancelled status ends the fill. A finished one also redraws and prepares
    // the filter strip from the filled gap. Any other status leaves the fill running.
    if (status == GAPFILL_FINISHED || status == GAPFILL_CANCELLED) {
        EndGapFill();
        if (status == GAPFILL_FINISHED) {
            RedrawComposite();
            PrepareFilterBand();
            EnableFilterBar(TRUE);
        }
    }
    AfxEndWaitCursor();
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Test preview

void CPastiqView::TestGapFill()
{
    CPastiqDoc* doc = GetDocument();
    const int h1 = doc->m_source1.m_working->height;
    const auto [m, o, band] = doc->GetGapGeometry();
    // Needs the memory DC, because the preview draws on the display only; the composite is not
    // written, so the next RedrawComposite removes the preview.
    if (doc->m_composite == nullptr || !m_memDC || m < 0 || o >= doc->m_composite->width)
        return;
    const CWaitCursor wait;
    if (band == 0) {
        AfxMessageBox(kNoGap, MB_OK);
        return;
    }
    // The preview reads the memory DC at (m, 0) and from column m to column o on image 1's rows,
    // and its lines end within 2 band rows of those.
    const int M = doc->m_margin;
    m_memBitmap.Validate(m, 0, 1, 1);
    m_memBitmap.Validate(m, M - 2 * band, o - m + 1, h1 + 4 * band);
    // Lines from column m to their best match at o, then from o back to m.
    DrawMatchLines(m, o);
    DrawMatchLines(o, m);

    CDC* dc = m_memDC.get();
    // On each row, from m to o − 1, a white pixel takes the last non-white colour to its left. The
    // colour starts from pixel (m, 0) and carries over row ends. Example: red, white, white, blue
    // becomes red, red, red, blue.
    COLORREF prev = dc->GetPixel(m, 0);
    for (int y = M; y < M + h1; y++) {
        for (int x = m; x < o; x++) {
            const COLORREF c = dc->GetPixel(x, y);
            if (c == 0xFFFFFF)
                dc->SetPixel(x, y, prev);
            else
                prev = c;
        }
    }
    RepaintComposite();
}

void CPastiqView::DrawMatchLines(int from, int to)
{
    CPastiqDoc* doc = GetDocument();
    IplImage* composite = doc->m_composite;
    if (composite == nullptr || !m_memDC)
        return;
    const int h1 = doc->m_source1.m_working->height;
    // The search reaches twice the gap width: a gap of 5 compares rows y − 10 to y + 10 at column
    // `to`.
    const int R = 2 * doc->GetGapGeometry().band;
    const int M = doc->m_margin;
    // The matching source at column `from`, on image 1's rows.
    IplImagePtr S;
    doc->m_imageFunc.CreateRgbaImage(S.Out(), 1, h1);
    const int column[1] = {from};
    // The median source at column `from` for canvas rows M to M + h1 − 1.
    BuildFillSource(S.get(), column, M);
    for (int y = M; y < M + h1; y++) {
        const Rgb P = PixelOf(S.get(), 0, y - M);
        int best = y;
        int bestD = -1;
        // The smallest sum of absolute channel differences wins, and on a tie the upper row stays,
        // since only a strictly smaller d replaces it. Rows off the canvas are skipped; with none
        // left, the line stays horizontal.
        for (int r = y - R; r <= y + R; r++) {
            if (r < 0 || r >= composite->height)
                continue;
            const Rgb Q = PixelOf(composite, to, r);
            const int d = std::abs(P.r - Q.r) + std::abs(P.g - Q.g) + std::abs(P.b - Q.b);
            if (bestD < 0 || d < bestD) {
                bestD = d;
                best = r;
            }
        }
        // Each line takes the source colour P.
        doc->m_imageFunc.DrawSolidLine(m_memDC.get(), POINT{from, y}, POINT{to, best}, RGB(P.r, P.g, P.b), 1);
    }
}

// ---------------------------------------------------------------------------------------------
// Post-filters

void CPastiqView::ShiftInto(IplImage* src, IplImage* dst, int tx, int ty)
{
    // A pure translation: source pixel (x, y) lands at (x + tx, y + ty).
    const double coeffs[2][3] = {{1, 0, static_cast<double>(tx)}, {0, 1, static_cast<double>(ty)}};
    iplWarpAffine(src, dst, coeffs, IPL_INTER_LINEAR);
}

CPastiqView::StripPlace CPastiqView::CurrentStripPlace() const
{
    const CPastiqDoc* doc = GetDocument();
    // An empty StripPlace when there is no document or image 1; it is compared with m_bandPlace to
    // tell whether the strip still matches.
    StripPlace place;
    if (doc == nullptr || doc->m_source1.m_working == nullptr)
        return place;
    const GapGeometry gap = doc->GetGapGeometry();
    place.x0 = gap.m + 1;
    place.top = doc->m_margin;
    place.width = gap.band;
    place.height = doc->m_source1.m_working->height;
    place.composite = doc->m_composite;
    return place;
}

bool CPastiqView::StripFitsPicture() const
{
    // Having no strip counts as a fit; otherwise the current place, size and composite must
    // compare equal to those recorded at preparation.
    return m_band == nullptr || CurrentStripPlace() == m_bandPlace;
}

void CPastiqView::ReleaseFilterImages()
{
    m_band.reset();
    m_bandResult.reset();
    for (int p = 0; p < 3; p++) {
        m_bandPlanes[p].reset();
        m_resultPlanes[p].reset();
    }
}

void CPastiqView::DropFilterBand()
{
    // Only an existing strip disables the filter bar when it is dropped.
    if (m_band == nullptr)
        return;
    ReleaseFilterImages();
    EnableFilterBar(FALSE);
}

void CPastiqView::PrepareFilterBand()
{
    CPastiqDoc* doc = GetDocument();
    const StripPlace place = CurrentStripPlace();
    // No composite or a zero-width gap leaves no strip.
    if (place.composite == nullptr || place.width <= 0)
        return;
    CImageFunc& func = doc->m_imageFunc;
    func.CreateRgbaImage(m_band.Out(), place.width, place.height);
    // Starts as a clone of the new strip; MergePlanes overwrites it at every filter.
    m_bandResult.reset(iplCloneImage(m_band.get()));
    for (int p = 0; p < 3; p++) {
        func.CreateGrayImage(m_bandPlanes[p].Out(), place.width, place.height);
        func.CreateGrayImage(m_resultPlanes[p].Out(), place.width, place.height);
    }
    // Copies the gap out of the composite: the shift by (−x0, −top) puts canvas (x0, top) at the
    // strip's (0, 0).
    ShiftInto(place.composite, m_band.get(), -place.x0, -place.top);
    SplitBand();
    // The place is recorded only once the strip holds its pixels.
    m_bandPlace = place;
}

void CPastiqView::RevertFilters()
{
    if (m_band == nullptr)
        return;
    if (!StripFitsPicture()) {
        DropFilterBand();
        return;
    }
    const CWaitCursor wait;
    // m_band is never filtered, so splitting it again resets both plane sets, and the strip is
    // written back over the composite.
    SplitBand();
    ShiftInto(m_band.get(), GetDocument()->m_composite, m_bandPlace.x0, m_bandPlace.top);
    RedrawComposite();
}

void CPastiqView::SplitBand()
{
    GetDocument()->m_imageFunc.SplitPlanes(m_band.get(), m_bandPlanes[0].get(), m_bandPlanes[1].get(),
                                           m_bandPlanes[2].get());
    for (int p = 0; p < 3; p++)
        iplCopy(m_bandPlanes[p].get(), m_resultPlanes[p].get());
}

void CPastiqView::ApplyFilter(int kind, int plane)
{
    if (m_band == nullptr)
        return;
    if (!StripFitsPicture()) {
        DropFilterBand();
        return;
    }
    CPastiqDoc* doc = GetDocument();
    const CWaitCursor wait;
    // m_sysStep sets the noise range of ±n, the number of median or blur passes, and the count
    // given to dilate and erode.
    const int n = doc->m_sysStep;
    auto run = [&](int p) {
        IplImage* in = m_bandPlanes[p].get();
        IplImage* out = m_resultPlanes[p].get();
        switch (kind) {
        case FILTER_SHARPEN:
            iplFixedFilter(in, out, IPL_SHARPEN);
            break;
        case FILTER_NOISE: {
            iplCopy(in, out);
            IplNoiseParam noise;
            iplNoiseGaussianInit(&noise, 0, -n, n);
            iplNoiseImage(out, &noise);
            break;
        }
        case FILTER_MEDIAN:
            for (int i = 0; i < n; i++) {
                // Each pass copies the last result back into the input, so the n passes build on
                // each other; n = 0 leaves out as it was.
                iplCopy(out, in);
                iplMedianFilter(in, out, 3, 3, 1, 1);
            }
            break;
        case FILTER_BLUR:
            for (int i = 0; i < n; i++) {
                iplCopy(out, in);
                iplBlur(in, out, 3, 3, 1, 1);
            }
            break;
        case FILTER_DILATE:
            iplDilate(in, out, n);
            break;
        case FILTER_ERODE:
            iplErode(in, out, n);
            break;
        default:
            break;
        }
        // The input plane takes the result, so later filters continue from it and effects build up
        // until they are reverted.
        iplCopy(out, in);
    };
    // Planes 0 to 2 are filtered alone and PLANE_ALL filters all three; any other value filters
    // nothing, but the planes are still merged and written back.
    if (plane == PLANE_ALL) {
        for (int p = 0; p < 3; p++)
            run(p);
    } else if (plane >= 0 && plane < 3) {
        run(plane);
    }
    doc->m_imageFunc.MergePlanes(m_resultPlanes[0].get(), m_resultPlanes[1].get(), m_resultPlanes[2].get(),
                                 m_bandResult.get());
    // Written back at the place the strip was taken from.
    ShiftInto(m_bandResult.get(), doc->m_composite, m_bandPlace.x0, m_bandPlace.top);
    RedrawComposite();
}

// ---------------------------------------------------------------------------------------------
// Teaching with the mouse

bool CPastiqView::MousePoint(CPoint point, TeachPoint& at)
{
    CPastiqDoc* doc = GetDocument();
    if (doc == nullptr)
        return false;
    if (doc->m_source1.m_working == nullptr) {
        // Without image 1, teaching ends.
        doc->m_teachMode = TEACH_NONE;
        return false;
    }
    const CPoint scroll = GetScrollPosition();
    const GapGeometry gap = doc->GetGapGeometry();
    // Canvas column, and row counted from image 1's top; xL and xR are the gap's edge columns.
    // Example: click (50, 20), scroll (300, 380) and margin 400 give x 350 and y 0.
    at.x = point.x + scroll.x;
    at.y = point.y + scroll.y - doc->m_margin;
    at.xL = gap.m + 1;
    at.xR = gap.o;
    return true;
}

void CPastiqView::OnRButtonDown(UINT nFlags, CPoint point)
{
    // A right click ends any teach mode.
    if (CPastiqDoc* doc = GetDocument())
        doc->m_teachMode = TEACH_NONE;
    CScrollView::OnRButtonDown(nFlags, point);
}

void CPastiqView::OnLButtonDown(UINT nFlags, CPoint point)
{
    TeachPoint at;
    if (!MousePoint(point, at))
        return;
    // The worker reads the boundaries and writes the composite until it ends.
    if (FillRunning())
        return;
    CPastiqDoc* doc = GetDocument();
    const auto [x, y, xL, xR] = at;
    const int rho = doc->m_moveY;
    CObList& borders = doc->m_gapFillParam.m_borders;
    CDrawFunc& geometry = doc->m_drawFunc;
    CTeachEdge hit{};
    POSITION hitPos = nullptr;
    auto hitTest = [&] {
        // Within tolerance 4 of a boundary, with right ends shifted by m_moveY.
        return geometry.HitTestEdge(borders, POINT{at.x, at.y}, at.xL, at.xR, 4, hit, hitPos, rho);
    };
    auto selected = [&]() -> CTeachEdge* {
        return doc->m_currentBorder ? static_cast<CTeachEdge*>(borders.GetAt(doc->m_currentBorder)) : nullptr;
    };

    switch (doc->m_teachMode) {
    case TEACH_ADD:
        if (!hitTest()) {
            // A click off every boundary adds a level one at the click's row; the right end stores
            // y − rho, so that, drawn at margin + moveY + m_y[1], it lands on the same canvas row.
            // The new boundary becomes the selection. Either way the mode becomes modify.
            CTeachEdge edge{};
            edge.m_y[0] = y;
            edge.m_y[1] = y - rho;
            edge.m_strength[0] = 50;
            edge.m_strength[1] = 50;
            edge.m_count = 2;
            geometry.AddEdge(borders, edge);
            doc->m_currentBorder = borders.GetTailPosition();
        }
        doc->m_teachMode = TEACH_MODIFY;
        break;
    case TEACH_DELETE:
        if (hitTest()) {
            // The list owns its edges, so the edge is deleted before its node is removed; the
            // selection moves to the head, which is null when the list is empty.
            delete borders.GetAt(hitPos);
            borders.RemoveAt(hitPos);
            doc->m_currentBorder = borders.GetHeadPosition();
        }
        doc->m_teachMode = TEACH_NONE;
        break;
    case TEACH_MODIFY:
        // Left of the gap, the click sets the selection's left end; right of it, the right end.
        // Inside the gap, a click on a boundary selects it, and anywhere else moves the selection
        // parallel through the click.
        if (x < xL) {
            if (CTeachEdge* edge = selected())
                edge->m_y[0] = y;
        } else if (x > xR) {
            if (CTeachEdge* edge = selected())
                edge->m_y[1] = y - rho;
        } else if (hitTest()) {
            doc->m_currentBorder = hitPos;
        } else if (borders.IsEmpty()) {
            return;
        } else if (CTeachEdge* edge = selected(); edge != nullptr && xR > xL) {
            // Parallel move through the click; a gap without width has no slope to keep.
            MoveEdgeParallel(*edge, x, y, xL, xR, rho);
        }
        break;
    case TEACH_SIZE_TOP:
    case TEACH_SIZE_BOTTOM: {
        // Top or bottom pair of size marks. Right marks are stored in image 2's unscaled rows: y
        // 160, moveY 10 and scale 1.5 store 100.
        int* marks = doc->m_teachMode == TEACH_SIZE_TOP ? doc->m_resize1 : doc->m_resize2;
        if (x < xL)
            marks[0] = y;
        else
            marks[1] = static_cast<int>((y - doc->m_moveY) / doc->m_source2.m_scale);
        break;
    }
    default:
        break;
    }
    // Every click that gets this far rebuilds the composite and its overlays, even when nothing
    // changed.
    RebuildComposite();
    CScrollView::OnLButtonDown(nFlags, point);
}

void CPastiqView::MoveEdgeParallel(CTeachEdge& edge, int x, int y, int xL, int xR, int rho)
{
    // The slope runs from (xL, m_y[0]) to (xR, m_y[1] + rho), and the line with that slope through
    // the click gives both new ends. Example: ends 100 and 120 with rho 0, xL 200 and xR 220 give
    // K = 1; a click at (210, 150) gives c = −60, so the new ends are 140 and 160.
    const double K = static_cast<double>(edge.m_y[1] + rho - edge.m_y[0]) / (xR - xL);
    const double c = y - x * K;
    edge.m_y[0] = static_cast<int>(xL * K + c);
    edge.m_y[1] = static_cast<int>(xR * K + c) - rho;
}

void CPastiqView::OnMouseMove(UINT nFlags, CPoint point)
{
    TeachPoint at;
    if (!MousePoint(point, at))
        return;
    CPastiqDoc* doc = GetDocument();
    const auto [x, y, xL, xR] = at;
    CObList& borders = doc->m_gapFillParam.m_borders;
    CTeachEdge hit{};
    POSITION hitPos = nullptr;
    auto onBoundary = [&] {
        return doc->m_drawFunc.HitTestEdge(borders, POINT{at.x, at.y}, at.xL, at.xR, 4, hit, hitPos,
                                           doc->m_moveY) != 0;
    };
    // The cursor for each mode mirrors what a click there would do; where nothing applies, the
    // current cursor stays.
    auto show = [](UINT id) { SetCursor(AfxFindCursor(id)); };

    switch (doc->m_teachMode) {
    case TEACH_ADD:
        if (!onBoundary())
            show(IDC_TEACH_ADD);
        break;
    case TEACH_DELETE:
        if (onBoundary())
            show(IDC_TEACH_DELETE);
        break;
    case TEACH_MODIFY:
        if (x < xL) {
            if (doc->m_currentBorder)
                show(IDC_TEACH_LEFT_END);
        } else if (x > xR) {
            if (doc->m_currentBorder)
                show(IDC_TEACH_RIGHT_END);
        } else if (onBoundary()) {
            show(IDC_TEACH_SELECT);
        } else if (borders.IsEmpty()) {
            // Modify mode on an empty list sets no cursor and skips the base handler.
            return;
        } else {
            show(IDC_TEACH_MOVE);
        }
        break;
    case TEACH_SIZE_TOP:
    case TEACH_SIZE_BOTTOM:
        show(x < xL ? IDC_MARK_LEFT : IDC_MARK_RIGHT);
        break;
    default:
        break;
    }
    CScrollView::OnMouseMove(nFlags, point);
}
