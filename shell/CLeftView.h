#pragma once
// The side panel of image 1, below the composite on the left. Besides the shared panel it fits
// image 1's contrast and brightness to image 2 along the seam, steered by the strip width, the
// noise amount and the choice of rows.
#include <optional>

#include "shell/CSidePanel.h"

class CLeftView : public CSidePanel {
    DECLARE_DYNCREATE(CLeftView)
public:
    CLeftView();
    ~CLeftView() override;

    void DoDataExchange(CDataExchange* pDX) override;

    // Fits channel c (0 R, 1 G, 2 B) over the chosen rows, then adjusts both images again and
    // rebuilds the composite.
    void MatchChannelToRight(int c);
    // Fits channel c for the pair of strips of height H that start at row y. False, with the
    // channel's values as they were, when a strip lies outside its image or a range to start
    // from was not found. It leaves both images' regions at their strips and the channel's
    // histograms as the last measurements found them; image 1's adjusted plane is left to the
    // adjustment that follows the fit.
    bool MatchChannel(int c, int y, int H);

    int m_gosa = 0;  // noise amount: the count a histogram bin must exceed (0..200)
    int m_haba = 5;  // seam-strip width in pixels (1..100)
    int m_match = 0; // rows used by matching: 0 the whole boundary, 1 the quiet rows

protected:
    afx_msg LRESULT OnLeftPaneCommand(WPARAM wParam, LPARAM lParam);
    afx_msg void OnMatchRgb();
    afx_msg void OnMatchRed();
    afx_msg void OnMatchGreen();
    afx_msg void OnMatchBlue();

    void InitialSettings(CPastiqDoc& doc) override;
    void ResetSettings(CPastiqDoc& doc) override;

private:
    // What the whole of image 1 gives one channel's fit, the same for every pair of strips: the
    // channel's unadjusted levels, whether a range passes the threshold in them, and if so the
    // contrast and brightness made from that range and the range under them.
    struct WholeImageFit {
        int counts[256] = {};
        bool found = false;
        int contrast = 0;
        int bright = 0;
        int low = -1;
        int high = -1;
    };

    // Fits channel c over the quiet rows (averaged) or over the whole height.
    void FitChannel(int c);
    WholeImageFit FitWholeImage(int c);
    // MatchChannel with the whole image's fit made at the first pair of strips that needs it.
    bool MatchChannel(int c, int y, int H, std::optional<WholeImageFit>& whole);
    // Adjusts both images again and rebuilds the composite.
    void SendMatchResult();

    DECLARE_MESSAGE_MAP()
};
