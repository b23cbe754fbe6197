/*
 * Shared behaviour of the two side panels, each of which works on one of the document's source
 * images. The radios choose the channel, contrast or brightness, and the whole image or the seam.
 * The field and the slider show that adjustment and write it back into the image's per-channel
 * values, after which the panel sends its adjust code and a rebuild to the document. OnDraw paints
 * the chosen channel's 256-bin histogram. Panel codes redraw, reset or disable the controls, and
 * edits are refused while a fill thread exists.
 */
#include "shell/CSidePanel.h"

#include <algorithm>
#include <climits>
#include <optional>

#include "document/CPastiqDoc.h"
#include "platform/afx/CWaitCursor.h"
#include "platform/afxgui/CClientDC.h"
#include "platform/afxgui/CPaintDC.h"
#include "shell/PanelTemplates.h"
#include "toolkit/CVexadraw.h"

namespace {

// Colours of one channel's histogram: box, grid and labels, bars.
struct HistogramColours {
    COLORREF box;
    COLORREF grid;
    COLORREF bar;
};
constexpr HistogramColours kColours[4] = {
    {0xC8C8C8, 0x646464, 0x000000}, // luminance
    {0xC8C8FF, 0x6464FF, 0x0000FF}, // red
    {0xC8FFC8, 0x64FF64, 0x00FF00}, // green
    {0xFFC8C8, 0xFF6464, 0xFF0000}, // blue
};

// A typed value can be any int: sums and moves are taken in 64 bits and a result that leaves
// the int range stops at its end.
int Saturate(long long v)
{
    // Example: 3000000000 becomes INT_MAX.
    return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX));
}

void FillBox(CDC* dc, int x, int y, int width, int height, COLORREF colour)
{
    CBrush brush(colour);
    const RECT r{x, y, x + width, y + height};
    dc->FillRect(&r, &brush);
}

} // namespace

IMPLEMENT_DYNAMIC(CSidePanel, CFormView)

BEGIN_MESSAGE_MAP(CSidePanel, CFormView)
    ON_WM_PAINT()
    ON_WM_HSCROLL()
    ON_BN_CLICKED(IDC_RADIO_LUMINANCE, &CSidePanel::OnRadioLuminance)
    ON_BN_CLICKED(IDC_RADIO_RED, &CSidePanel::OnRadioRed)
    ON_BN_CLICKED(IDC_RADIO_GREEN, &CSidePanel::OnRadioGreen)
    ON_BN_CLICKED(IDC_RADIO_BLUE, &CSidePanel::OnRadioBlue)
    ON_BN_CLICKED(IDC_RADIO_CONTRAST, &CSidePanel::OnRadioContrast)
    ON_BN_CLICKED(IDC_RADIO_BRIGHTNESS, &CSidePanel::OnRadioBrightness)
    ON_BN_CLICKED(IDC_RADIO_WHOLE, &CSidePanel::OnRadioWhole)
    ON_BN_CLICKED(IDC_RADIO_SEAM, &CSidePanel::OnRadioSeam)
    ON_EN_CHANGE(IDC_VALUE_EDIT, &CSidePanel::OnChangeValue)
    ON_BN_CLICKED(IDC_AUTO_RGB, &CSidePanel::OnAutoRgb)
    ON_BN_CLICKED(IDC_AUTO_RED, &CSidePanel::OnAutoRed)
    ON_BN_CLICKED(IDC_AUTO_GREEN, &CSidePanel::OnAutoGreen)
    ON_BN_CLICKED(IDC_AUTO_BLUE, &CSidePanel::OnAutoBlue)
END_MESSAGE_MAP()

CSidePanel::CSidePanel(UINT nIDTemplate, Side side) : CFormView(nIDTemplate), m_side(std::move(side))
{
    RegisterPanelTemplates();
}

CSidePanel::~CSidePanel() = default;

int CSidePanel::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CFormView::OnCreate(lpCreateStruct) == -1)
        return -1;
    // The slider is used by the panel codes, which may come before the first exchange.
    m_slider.SubclassDlgItem(IDC_VALUE_SLIDER, this);
    return 0;
}

CPastiqDoc* CSidePanel::Doc() const
{
    return dynamic_cast<CPastiqDoc*>(GetDocument());
}

CSourceImage& CSidePanel::Image() const
{
    CPastiqDoc* doc = Doc();
    // This assumes a document exists, so callers check Doc() first.
    return m_side.left ? doc->m_source1 : doc->m_source2;
}

bool CSidePanel::FillRunning() const
{
    const CPastiqDoc* doc = Doc();
    // A fill counts as running for as long as its thread object exists.
    return doc && doc->m_gapFillThread != nullptr;
}

void CSidePanel::Send(int code) const
{
    if (CPastiqDoc* doc = Doc())
        doc->SendViewCommand(code);
}

// ---------------------------------------------------------------------------------------------
// The value and the document's adjustments

void CSidePanel::ReadAdjustment(const CSourceImage& image, int kind, int channel, int& value)
{
    // Kind 0 reads contrast and any other kind reads brightness. Channels 1..3 are R, G and B.
    const int* values = kind == 0 ? image.m_contrast : image.m_bright;
    if (channel >= 1 && channel <= 3)
        value = values[channel - 1];
    else if (channel == 0)
        value = Saturate((static_cast<long long>(values[0]) + values[1] + values[2]) / 3);
}

void CSidePanel::WriteAdjustment(CSourceImage& image, int kind, int channel, int value)
{
    int* values = kind == 0 ? image.m_contrast : image.m_bright;
    if (channel >= 1 && channel <= 3) {
        values[channel - 1] = value;
    } else if (channel == 0) {
        // Channel 0 shifts all three values by one amount d, so that their mean moves to value.
        // For example, 10, 20 and 40 set to 30 give d = 6 and become 16, 26 and 46, which read
        // back as 29 because of truncation.
        const long long d = (3LL * value - values[0] - values[1] - values[2]) / 3;
        for (int c = 0; c < 3; c++)
            values[c] = Saturate(values[c] + d);
    }
}

void CSidePanel::UpdateSlider()
{
    // Without a document, the slider and the field show the last value they held.
    if (Doc())
        ReadAdjustment(Image(), m_kind, m_channel, m_value);
    UpdateData(FALSE);
    m_slider.SetPos(m_value);
}

// ---------------------------------------------------------------------------------------------
// Initial update and panel codes

void CSidePanel::OnInitialUpdate()
{
    CFormView::OnInitialUpdate();
    // The slider covers -125..125 without a redraw, and one page is 10 steps.
    m_slider.SetRange(-125, 125, FALSE);
    // The slider stands where the field's value is (0 after a new work state).
    m_slider.SetPos(m_value);
    m_slider.SetPageSize(10);
    // InitialSettings lets a derived panel fill its own fields before they are sent to the
    // controls.
    if (CPastiqDoc* doc = Doc())
        InitialSettings(*doc);
    UpdateData(FALSE);
}

void CSidePanel::InitialSettings(CPastiqDoc&)
{}

void CSidePanel::ResetSettings(CPastiqDoc&)
{}

void CSidePanel::OnPaneCommand(int code)
{
    switch (code) {
    case PC_REDRAW:
        RedrawHistogram();
        break;
    case PC_RESET: {
        // Resets the radios to contrast, luminance and whole image. The value shown then becomes
        // the image's luminance contrast.
        m_kind = 0;
        m_channel = 0;
        m_area = 0;
        if (CPastiqDoc* doc = Doc()) {
            ResetSettings(*doc);
            ReadAdjustment(Image(), 0, 0, m_value);
        }
        m_slider.SetPos(m_value);
        UpdateData(FALSE);
        EnableControls(TRUE);
        break;
    }
    case PC_DISABLE:
        EnableControls(FALSE);
        break;
    default:
        break;
    }
}

void CSidePanel::EnableControls(BOOL enable)
{
    // Ids that are missing from the dialog are skipped.
    for (int id : m_side.controls)
        if (CWidgetWnd* control = GetDlgItem(id))
            control->EnableWindow(enable);
}

// ---------------------------------------------------------------------------------------------
// Histogram

void CSidePanel::RedrawHistogram()
{
    CClientDC dc(this);
    OnDraw(&dc);
}

void CSidePanel::OnPaint()
{
    // The histogram takes the scroll positions into account itself.
    CPaintDC dc(this);
    OnDraw(&dc);
}

void CSidePanel::OnDraw(CDC* pDC)
{
    // Every coordinate is offset by the scroll positions, because the panel is a scrollable form.
    const int a = GetScrollPos(SB_HORZ);
    const int b = GetScrollPos(SB_VERT);
    // A black frame one pixel wider on each side than the 256 x 101 box.
    FillBox(pDC, 9 - a, 9 - b, 258, 103, 0x000000);
    // A channel outside 0..3 leaves only the black frame drawn.
    if (m_channel < 0 || m_channel > 3)
        return;
    const HistogramColours& colours = kColours[m_channel];
    FillBox(pDC, 10 - a, 10 - b, 256, 101, colours.box);
    CPastiqDoc* doc = Doc();
    if (!doc)
        return;
    CDrawFunc& draw = doc->m_drawFunc;
    // Draws 16 grid lines, one at every 16th bin, labelled 0..15, which is the bin index divided
    // by 16.
    for (int k = 0; k < 16; k++) {
        const int x = 10 + 16 * k - a;
        draw.DrawSolidLine(pDC, POINT{x, 110 - b}, POINT{x, 9 - b}, colours.grid, 1);
        draw.DrawCenteredText(pDC, POINT{18 + 16 * k - a, 19 - b}, CVexadraw::IntToString(k), 10, 0, colours.grid,
                              1.0);
    }
    const int* counts = Image().m_hist[m_channel];
    for (int k = 0; k < 256; k++) {
        // Bar height is the count divided by m_divisor, capped at 100. With divisor 100, a count
        // of 2500 gives 25 pixels, running from y 110 up to 85. A count of 15000 reaches the box
        // top at 10.
        const int h = counts[k] / m_divisor;
        const int top = h >= 100 ? 10 : 110 - h;
        draw.DrawSolidLine(pDC, POINT{10 + k - a, 110 - b}, POINT{10 + k - a, top - b}, colours.bar, 1);
    }
}

// ---------------------------------------------------------------------------------------------
// Controls

void CSidePanel::OnRadioLuminance()
{
    OnChannelRadio();
}
void CSidePanel::OnRadioRed()
{
    OnChannelRadio();
}
void CSidePanel::OnRadioGreen()
{
    OnChannelRadio();
}
void CSidePanel::OnRadioBlue()
{
    OnChannelRadio();
}

void CSidePanel::OnChannelRadio()
{
    // UpdateData(TRUE) must come first, so that the newly chosen radio is in m_channel before the
    // value is read.
    UpdateData(TRUE);
    if (Doc())
        ReadAdjustment(Image(), m_kind, m_channel, m_value);
    m_slider.SetPos(m_value);
    UpdateData(FALSE);
    RedrawHistogram();
}

void CSidePanel::OnRadioContrast()
{
    OnKindRadio(0);
}
void CSidePanel::OnRadioBrightness()
{
    OnKindRadio(1);
}

void CSidePanel::OnKindRadio(int kind)
{
    UpdateData(TRUE);
    if (Doc())
        ReadAdjustment(Image(), kind, m_channel, m_value);
    UpdateData(FALSE);
    m_slider.SetPos(m_value);
}

void CSidePanel::OnRadioWhole()
{
    OnAreaRadio(100, 0);
}
void CSidePanel::OnRadioSeam()
{
    OnAreaRadio(1, 1);
}

void CSidePanel::OnAreaRadio(int divisor, int seam)
{
    UpdateData(TRUE);
    // The whole image divides counts by 100, while the seam draws one pixel per count.
    m_divisor = divisor;
    if (Doc())
        Image().m_histAtSeam = seam;
    Send(m_side.histogramCode);
}

void CSidePanel::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
    // Only the slider carries a value. The panel's own scroll bar only scrolls the panel: its
    // SB_ENDSCROLL has the number of TB_ENDTRACK and must not write the slider's position over
    // the image's adjustments.
    const auto* from = reinterpret_cast<const CWidgetWnd*>(pScrollBar);
    if (from != nullptr && static_cast<int>(from->GetDlgCtrlID()) == IDC_VALUE_SLIDER) {
        if (FillRunning()) {
            // The adjustments and the composite stay as they are until the fill has ended.
            m_slider.SetPos(m_value);
        } else {
            UpdateData(TRUE);
            // While dragging, the field follows the slider and a rebuild is sent on every move.
            // Only TB_ENDTRACK writes the value into the image, and it sends the adjust code ahead
            // of the rebuild.
            m_value = m_slider.GetPos();
            UpdateData(FALSE);
            if (nSBCode == TB_ENDTRACK) {
                if (Doc())
                    WriteAdjustment(Image(), m_kind, m_channel, m_value);
                Send(m_side.adjustCode);
            }
            Send(VC_REBUILD);
        }
    }
    CFormView::OnHScroll(nSBCode, nPos, pScrollBar);
}

void CSidePanel::OnChangeValue()
{
    if (FillRunning()) {
        UpdateData(FALSE); // the field shows the value in force again
        return;
    }
    // The typed value goes first to the slider, then to the image, then out as the adjust code
    // followed by a rebuild. This is the same order as the end of a drag.
    UpdateData(TRUE);
    m_slider.SetPos(m_value);
    UpdateData(FALSE);
    if (Doc())
        WriteAdjustment(Image(), m_kind, m_channel, m_value);
    Send(m_side.adjustCode);
    Send(VC_REBUILD);
}

// ---------------------------------------------------------------------------------------------
// Automatic adjustment

void CSidePanel::OnAutoRgb()
{
    // The RGB button covers channels 0..2; each colour button covers only its own channel.
    AutoAdjust(0, 2);
}
void CSidePanel::OnAutoRed()
{
    AutoAdjust(0, 0);
}
void CSidePanel::OnAutoGreen()
{
    AutoAdjust(1, 1);
}
void CSidePanel::OnAutoBlue()
{
    AutoAdjust(2, 2);
}

void CSidePanel::AutoAdjust(int first, int last)
{
    CPastiqDoc* doc = Doc();
    // Without a working picture there is no luminance range to adjust from.
    if (!doc || FillRunning() || !Image().m_working)
        return;
    CSourceImage& image = Image();
    std::optional<CWaitCursor> wait;
    // The wait cursor stays on until AutoAdjust returns.
    if (m_side.waitOnAuto)
        wait.emplace();
    for (int c = first; c <= last; c++) {
        image.m_contrast[c] = 0;
        image.m_bright[c] = 0;
    }
    int lo = 0;
    int hi = 255;
    doc->SetAnalysisRegion(image, 0);
    // The analysis over region 0 returns the range to adjust from in lo and hi.
    doc->UpdateImageAnalysis(image, &lo, &hi);
    for (int c = first; c <= last; c++) {
        // Example: lo 40 and hi 200 give brightness (255 - 240) / 2 = 7 and contrast (40 - 200 +
        // 255) / 2 = 47. The full range 0..255 gives 0 for both.
        image.m_bright[c] = (255 - lo - hi) / 2;
        image.m_contrast[c] = (lo - hi + 255) / 2;
    }
    // Shows the new value for the selected kind and channel before the document is told about it.
    UpdateSlider();
    Send(m_side.adjustCode);
    Send(VC_REBUILD);
}
