#include "shell/CLeftView.h"

#include <algorithm>
#include <optional>

#include "document/CPastiqDoc.h"
#include "platform/afx/CWaitCursor.h"
#include "platform/afxgui/CDataExchange.h"
#include "shell/PanelTemplates.h"

namespace {

// Matching compares strips this many columns wide.
constexpr int kStripWidth = 20;
// A phase ends after this many steps in a row that left the measured range as it was, plus one.
constexpr int kUnchangedSteps = 10;

// The rectangle x, y, width, height cut to the image; false when nothing of it is left.
bool SetStrip(CSourceImage& image, int x, int y, int width, int height)
{
    const int left = std::max(x, 0);
    const int top = std::max(y, 0);
    const int right = std::min(x + width, image.m_working->width);
    const int bottom = std::min(y + height, image.m_working->height);
    if (right <= left || bottom <= top)
        return false;
    iplSetROI(image.m_roi, 0, left, top, right - left, bottom - top);
    return true;
}

// From a strip range lo1..hi1 of another width than r2, image 2's: steps the contrast until the
// range is as wide, then the brightness until its low end reaches lo2. `measure` measures the
// strip again into lo1 and hi1. A phase also ends after more than kUnchangedSteps steps in a row
// that left the range as it was; the count goes on from the contrast phase into the brightness
// phase. No step is undone.
template <class Measure>
void FitStripRange(int& contrast, int& bright, int& lo1, int& hi1, int lo2, int r2, const Measure& measure)
{
    // Contrast: widen or narrow image 1's range until it is as wide as image 2's.
    int unchanged = 0;
    const int contrastStep = hi1 - lo1 < r2 ? 1 : -1;
    for (;;) {
        const int lo = lo1;
        const int hi = hi1;
        contrast += contrastStep;
        measure();
        if (contrastStep > 0 ? hi1 - lo1 >= r2 : hi1 - lo1 <= r2)
            break;
        if (lo1 == lo && hi1 == hi) {
            if (++unchanged > kUnchangedSteps)
                break;
        } else {
            unchanged = 0;
        }
    }

    // Brightness: move image 1's low end onto image 2's.
    const int brightStep = lo1 < lo2 ? 1 : -1;
    for (;;) {
        const int lo = lo1;
        bright += brightStep;
        measure();
        if (brightStep > 0 ? lo1 >= lo2 : lo1 <= lo2)
            break;
        if (lo1 == lo) {
            if (++unchanged > kUnchangedSteps)
                break;
        } else {
            unchanged = 0;
        }
    }
}

} // namespace

IMPLEMENT_DYNCREATE(CLeftView, CSidePanel)

BEGIN_MESSAGE_MAP(CLeftView, CSidePanel)
    ON_MESSAGE(WM_LEFTPANE_COMMAND, &CLeftView::OnLeftPaneCommand)
    ON_BN_CLICKED(IDC_MATCH_RGB, &CLeftView::OnMatchRgb)
    ON_BN_CLICKED(IDC_MATCH_RED, &CLeftView::OnMatchRed)
    ON_BN_CLICKED(IDC_MATCH_GREEN, &CLeftView::OnMatchGreen)
    ON_BN_CLICKED(IDC_MATCH_BLUE, &CLeftView::OnMatchBlue)
END_MESSAGE_MAP()

CLeftView::CLeftView()
    : CSidePanel(IDD_LEFTVIEW, Side{true,
                                    VC_ADJUST_LEFT,
                                    VC_HISTOGRAM_LEFT,
                                    {IDC_RADIO_LUMINANCE, IDC_RADIO_RED,         IDC_RADIO_GREEN, IDC_RADIO_BLUE,
                                     IDC_RADIO_CONTRAST,  IDC_RADIO_BRIGHTNESS,  IDC_RADIO_WHOLE, IDC_RADIO_SEAM,
                                     IDC_RADIO_MATCH_ALL, IDC_RADIO_MATCH_QUIET, IDC_MATCH_RGB,   IDC_AUTO_RGB,
                                     IDC_AUTO_RED,        IDC_AUTO_GREEN,        IDC_AUTO_BLUE,   IDC_MATCH_RED,
                                     IDC_MATCH_GREEN,     IDC_MATCH_BLUE,        IDC_STRIP_WIDTH, IDC_NOISE_AMOUNT,
                                     IDC_VALUE_SLIDER,    IDC_VALUE_EDIT},
                                    false})
{}

CLeftView::~CLeftView() = default;

void CLeftView::DoDataExchange(CDataExchange* pDX)
{
    CSidePanel::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_VALUE_SLIDER, m_slider);
    DDX_Text(pDX, IDC_VALUE_EDIT, m_value);
    DDX_Radio(pDX, IDC_RADIO_CONTRAST, m_kind);
    DDX_Radio(pDX, IDC_RADIO_LUMINANCE, m_channel);
    DDX_Radio(pDX, IDC_RADIO_WHOLE, m_area);
    DDX_Text(pDX, IDC_NOISE_AMOUNT, m_gosa);
    DDV_MinMaxInt(pDX, m_gosa, 0, 200);
    DDX_Text(pDX, IDC_STRIP_WIDTH, m_haba);
    DDV_MinMaxInt(pDX, m_haba, 1, 100);
    DDX_Radio(pDX, IDC_RADIO_MATCH_ALL, m_match);
}

void CLeftView::InitialSettings(CPastiqDoc& doc)
{
    m_slider.SetLineSize(5);
    m_haba = doc.m_sysHaba;
    m_gosa = doc.m_sysGosa;
}

void CLeftView::ResetSettings(CPastiqDoc& doc)
{
    m_gosa = 0;
    m_match = 0;
    m_haba = doc.m_sysHaba;
}

LRESULT CLeftView::OnLeftPaneCommand(WPARAM, LPARAM lParam)
{
    OnPaneCommand(CommandCode(lParam));
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Matching image 1 to image 2

void CLeftView::OnMatchRgb()
{
    CPastiqDoc* doc = Doc();
    if (!doc || FillRunning())
        return;
    const CWaitCursor wait;
    // A field the user must correct stops the command before anything changes.
    if (UpdateData(TRUE)) {
        doc->m_sysHaba = m_haba;
        doc->m_sysGosa = m_gosa;
        for (int c = 0; c < 3; c++)
            FitChannel(c);
        SendMatchResult();
    }
}

void CLeftView::OnMatchRed()
{
    MatchChannelToRight(0);
}
void CLeftView::OnMatchGreen()
{
    MatchChannelToRight(1);
}
void CLeftView::OnMatchBlue()
{
    MatchChannelToRight(2);
}

void CLeftView::MatchChannelToRight(int c)
{
    if (!Doc() || FillRunning())
        return;
    const CWaitCursor wait;
    FitChannel(c);
    SendMatchResult();
}

void CLeftView::SendMatchResult()
{
    UpdateSlider();
    Send(VC_ADJUST_LEFT);
    Send(VC_ADJUST_RIGHT);
    Send(VC_REBUILD);
}

void CLeftView::FitChannel(int c)
{
    CPastiqDoc& doc = *Doc();
    CSourceImage& image1 = doc.m_source1;
    if (!image1.m_working)
        return;
    std::optional<WholeImageFit> whole;
    if (doc.m_quietRowCount != 0 && m_match != 0) {
        // Every row's fit starts from the whole image's, so each row weighs the same in the
        // average. Rows whose strips leave the images take no part.
        long long brightSum = 0;
        long long contrastSum = 0;
        int rows = 0;
        for (int i = 0; i < doc.m_quietRowCount; i++) {
            if (!MatchChannel(c, doc.m_quietRows[i], 20, whole))
                continue;
            brightSum += image1.m_bright[c];
            contrastSum += image1.m_contrast[c];
            rows++;
        }
        if (rows > 0) {
            image1.m_bright[c] = static_cast<int>(brightSum / rows);
            image1.m_contrast[c] = static_cast<int>(contrastSum / rows);
        }
    } else {
        MatchChannel(c, 0, image1.m_working->height, whole);
    }
}

bool CLeftView::MatchChannel(int c, int y, int H)
{
    std::optional<WholeImageFit> whole;
    return MatchChannel(c, y, H, whole);
}

CLeftView::WholeImageFit CLeftView::FitWholeImage(int c)
{
    CPastiqDoc& doc = *Doc();
    CSourceImage& image1 = doc.m_source1;
    const int thr = doc.m_sysGosa;
    WholeImageFit fit;
    doc.SetAnalysisRegion(image1, 0);
    doc.CountChannelLevels(image1, c, fit.counts);
    int adjusted[256];
    // A range stays at -1 while no bin has passed the threshold.
    fit.low = -1;
    fit.high = -1;
    CPastiqDoc::AdjustCounts(fit.counts, 0, 0, adjusted);
    CPastiqDoc::FindHistogramRange(adjusted, thr, &fit.low, &fit.high);
    fit.found = fit.low >= 0;
    if (!fit.found)
        return fit;
    fit.bright = (255 - fit.low - fit.high) / 2;
    fit.contrast = (fit.low - fit.high + 255) / 2;
    CPastiqDoc::AdjustCounts(fit.counts, fit.contrast, fit.bright, adjusted);
    CPastiqDoc::FindHistogramRange(adjusted, thr, &fit.low, &fit.high);
    return fit;
}

bool CLeftView::MatchChannel(int c, int y, int H, std::optional<WholeImageFit>& whole)
{
    CPastiqDoc* doc = Doc();
    if (!doc || c < 0 || c > 2)
        return false;
    CSourceImage& image1 = doc->m_source1;
    CSourceImage& image2 = doc->m_source2;
    if (!image1.m_working || !image2.m_working)
        return false;
    const int w1 = image1.m_working->width;
    const int h1 = image1.m_working->height;
    const int thr = doc->m_sysGosa;

    // Both strips cover the same rows, as far as both images reach.
    const int top = std::max(y, 0);
    const int bottom = std::min({y + H, h1, image2.m_working->height});
    const int x1 = w1 - doc->m_trim1 - 21;
    if (bottom <= top || !SetStrip(image2, doc->m_trim2, top, kStripWidth, bottom - top))
        return false;
    // Image 1's strip is checked now, before anything is changed.
    if (!SetStrip(image1, x1, top, kStripWidth, bottom - top))
        return false;

    // A range stays at -1 while no bin has passed the threshold.
    int lo2 = -1;
    int hi2 = -1;
    doc->UpdateChannelAnalysis(image2, c, thr, &lo2, &hi2);
    if (lo2 < 0)
        return false; // no target to fit to

    // The fit from the whole of image 1 is the same for every pair of strips: it is made once.
    if (!whole)
        whole = FitWholeImage(c);
    if (!whole->found) {
        // The channel keeps its values; its histogram is that of the whole unadjusted image.
        std::copy(whole->counts, whole->counts + 256, image1.m_hist[1 + c]);
        return false;
    }
    int& contrast = image1.m_contrast[c];
    int& bright = image1.m_bright[c];
    contrast = whole->contrast;
    bright = whole->bright;
    int lo1 = whole->low;
    int hi1 = whole->high;

    // Each measurement of image 1's strip takes the strip's unadjusted levels through the
    // channel's adjustment, as adjusting the strip and counting it would.
    SetStrip(image1, x1, top, kStripWidth, bottom - top);
    int strip[256];
    doc->CountChannelLevels(image1, c, strip);
    int adjusted[256];
    auto measure = [&] {
        CPastiqDoc::AdjustCounts(strip, contrast, bright, adjusted);
        CPastiqDoc::FindHistogramRange(adjusted, thr, &lo1, &hi1);
    };
    measure();
    const int r2 = hi2 - lo2;
    if (hi1 - lo1 != r2)
        FitStripRange(contrast, bright, lo1, hi1, lo2, r2, measure);
    // The channel's histogram is the last measurement's.
    std::copy(adjusted, adjusted + 256, image1.m_hist[1 + c]);
    return true;
}
