#pragma once
// What the two side panels share: the histogram of one channel of their image's adjusted
// picture, the contrast or brightness of one channel on a slider and a number field, the
// automatic adjustment from the image's luminance range, and the panel codes of the document.
// CLeftView (image 1) and CRightView (image 2) add their data exchange and, on the left, the
// matching of image 1 to image 2.
#include <vector>

#include "platform/afxgui/CFormView.h"
#include "platform/afxgui/CSliderCtrl.h"

class CPastiqDoc;
class CSourceImage;

class CSidePanel : public CFormView {
    DECLARE_DYNAMIC(CSidePanel)
public:
    ~CSidePanel() override;

    void OnInitialUpdate() override;
    void OnDraw(CDC* pDC) override;

    // The shown value from the document for the current kind and channel, to the controls and
    // the slider.
    void UpdateSlider();
    // Draws the histogram at once on the client area.
    void RedrawHistogram();

    // The value of `kind` (0 contrast, else brightness) and `channel` (0 luminance, 1..3 R, G,
    // B) of `image`; `value` is left as it was for another channel.
    static void ReadAdjustment(const CSourceImage& image, int kind, int channel, int& value);
    // Sets the value of `kind` and `channel` of `image`. Luminance moves the three channels by
    // the same amount, so their differences stay.
    static void WriteAdjustment(CSourceImage& image, int kind, int channel, int value);

    int m_divisor = 100; // bar heights: counts divided by it (100 whole image, 1 seam strip)
    CSliderCtrl m_slider;
    int m_value = 0;
    int m_kind = 0;    // 0 contrast, otherwise brightness
    int m_channel = 0; // 0 luminance, 1 red, 2 green, 3 blue
    int m_area = 0;    // 0 whole image, 1 seam strip

protected:
    // The panel's image, its two view codes, its controls in enabling order and whether its
    // automatic adjustment runs under the wait cursor.
    struct Side {
        bool left;
        int adjustCode;
        int histogramCode;
        std::vector<int> controls;
        bool waitOnAuto;
    };
    CSidePanel(UINT nIDTemplate, Side side);

    int OnCreate(LPCREATESTRUCT lpCreateStruct) override;
    afx_msg void OnPaint() override;
    afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) override;
    afx_msg void OnRadioLuminance();
    afx_msg void OnRadioRed();
    afx_msg void OnRadioGreen();
    afx_msg void OnRadioBlue();
    afx_msg void OnRadioContrast();
    afx_msg void OnRadioBrightness();
    afx_msg void OnRadioWhole();
    afx_msg void OnRadioSeam();
    afx_msg void OnChangeValue();
    afx_msg void OnAutoRgb();
    afx_msg void OnAutoRed();
    afx_msg void OnAutoGreen();
    afx_msg void OnAutoBlue();

    // The document's panel codes: PC_REDRAW, PC_RESET, PC_DISABLE; other codes do nothing.
    void OnPaneCommand(int code);
    // The initial update's and PC_RESET's settings beyond the shared ones.
    virtual void InitialSettings(CPastiqDoc& doc);
    virtual void ResetSettings(CPastiqDoc& doc);

    CPastiqDoc* Doc() const;
    // The panel's image; only with a document.
    CSourceImage& Image() const;
    // A detailed fill is running: nothing may change the adjusted images or the composite.
    bool FillRunning() const;
    void Send(int code) const;

private:
    void OnChannelRadio();
    void OnKindRadio(int kind);
    void OnAreaRadio(int divisor, int seam);
    // The automatic adjustment of channels first..last (0 R, 1 G, 2 B).
    void AutoAdjust(int first, int last);
    void EnableControls(BOOL enable);

    Side m_side;

    DECLARE_MESSAGE_MAP()
};
