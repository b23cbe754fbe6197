// Matching image 1 to image 2 against the fit written out plainly: every measurement adjusts the
// channel inside its region and counts it, and image 1's whole picture is measured again for
// every pair of strips. The panel's buttons, clicked as a user clicks them, must leave the same
// values, regions, histograms, adjusted images and composite, with the composite view at work.
#include "PanelTestSupport.h"

#include <opencv2/imgproc.hpp>

#include <array>
#include <chrono>

#include "view/CPastiqView.h"

namespace {

// The region of a strip cut to its image, as the match command cuts it; false, with the region
// as it was, when nothing of the strip is left.
bool SetClippedRegion(CSourceImage& image, int x, int y, int width, int height)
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

// One channel's fit for the strips of height H from row y, step by step. Both strips cover the
// rows that both images reach; false when a strip has nothing left, when image 2's strip has no
// range, or when image 1's whole picture has none (the channel then keeps its values).
bool PlainMatchChannel(CPastiqDoc& doc, int c, int y, int H)
{
    CSourceImage& one = doc.m_source1;
    CSourceImage& two = doc.m_source2;
    const int w1 = one.m_working->width;
    const int h1 = one.m_working->height;
    const int thr = doc.m_sysGosa;
    const int top = std::max(y, 0);
    const int bottom = std::min({y + H, h1, two.m_working->height});
    if (bottom <= top || !SetClippedRegion(two, doc.m_trim2, top, 20, bottom - top) ||
        !SetClippedRegion(one, w1 - doc.m_trim1 - 21, top, 20, bottom - top))
        return false;
    int lo1 = -1, hi1 = -1, lo2 = -1, hi2 = -1;
    auto measure1 = [&] { doc.UpdateChannelAnalysis(one, c, thr, &lo1, &hi1); };

    // 1. Image 2's strip.
    doc.UpdateChannelAnalysis(two, c, thr, &lo2, &hi2);
    if (lo2 < 0)
        return false;
    // 2. Image 1 unadjusted, over its whole picture.
    int& contrast = one.m_contrast[c];
    int& bright = one.m_bright[c];
    const int contrastBefore = contrast;
    const int brightBefore = bright;
    contrast = 0;
    bright = 0;
    doc.SetAnalysisRegion(one, 0);
    measure1();
    if (lo1 < 0) {
        contrast = contrastBefore;
        bright = brightBefore;
        return false;
    }
    // 3.
    bright = (255 - lo1 - hi1) / 2;
    contrast = (lo1 - hi1 + 255) / 2;
    // 4.
    measure1();
    // 5. Image 1's strip.
    SetClippedRegion(one, w1 - doc.m_trim1 - 21, top, 20, bottom - top);
    measure1();
    // 6.
    const int r2 = hi2 - lo2;
    if (hi1 - lo1 == r2)
        return true;
    // 7. Contrast, one way or the other.
    int n = 0;
    const int contrastStep = hi1 - lo1 < r2 ? 1 : -1;
    for (;;) {
        const int notedLo = lo1, notedHi = hi1;
        contrast += contrastStep;
        measure1();
        if (contrastStep == 1 ? hi1 - lo1 >= r2 : hi1 - lo1 <= r2)
            break;
        if (lo1 == notedLo && hi1 == notedHi) {
            n += 1;
            if (n > 10)
                break;
        } else {
            n = 0;
        }
    }
    // 8. Brightness, one way or the other; n goes on.
    const int brightStep = lo1 < lo2 ? 1 : -1;
    for (;;) {
        const int noted = lo1;
        bright += brightStep;
        measure1();
        if (brightStep == 1 ? lo1 >= lo2 : lo1 <= lo2)
            break;
        if (lo1 == noted) {
            n += 1;
            if (n > 10)
                break;
        } else {
            n = 0;
        }
    }
    return true;
}

// One channel over the quiet rows, averaged over the rows that took part, or over the whole height.
void PlainFitChannel(CPastiqDoc& doc, int c, int match)
{
    CSourceImage& one = doc.m_source1;
    if (doc.m_quietRowCount != 0 && match != 0) {
        long long brightSum = 0, contrastSum = 0;
        int rows = 0;
        for (int i = 0; i < doc.m_quietRowCount; i++)
            if (PlainMatchChannel(doc, c, doc.m_quietRows[i], 20)) {
                brightSum += one.m_bright[c];
                contrastSum += one.m_contrast[c];
                rows++;
            }
        if (rows > 0) {
            one.m_bright[c] = static_cast<int>(brightSum / rows);
            one.m_contrast[c] = static_cast<int>(contrastSum / rows);
        }
    } else {
        PlainMatchChannel(doc, c, 0, one.m_working->height);
    }
}

// A photo-like picture of a scene wider than either image: smooth shapes from a coarse random
// grid, shifted by `offset` columns, each channel scaled and raised, with grain of the given
// strength (a 64 x 64 pattern of it, repeated).
cv::Mat PhotoLike(int width, int height, int offset, unsigned seed, cv::Vec3d gain, cv::Vec3d lift, double grain)
{
    cv::RNG scene(1234);
    cv::Mat coarse(5, 9, CV_8UC3);
    scene.fill(coarse, cv::RNG::UNIFORM, 30, 226);
    cv::Mat smooth;
    cv::resize(coarse, smooth, cv::Size(std::max(400, offset + width), height), 0, 0, cv::INTER_CUBIC);
    std::vector<cv::Mat> planes;
    cv::split(smooth(cv::Rect(offset, 0, width, height)), planes);
    cv::RNG rng(seed);
    for (int ch = 0; ch < 3; ch++) {
        cv::Mat pattern(64, 64, CV_16S);
        rng.fill(pattern, cv::RNG::NORMAL, 0, grain);
        const cv::Mat noise = cv::repeat(pattern, (height + 63) / 64,
                                         (width + 63) / 64)(cv::Rect(0, 0, width, height));
        cv::Mat level;
        planes[static_cast<size_t>(ch)].convertTo(level, CV_16S, gain[ch], lift[ch]);
        level += noise;
        level.convertTo(planes[static_cast<size_t>(ch)], CV_8U);
    }
    cv::Mat out;
    cv::merge(planes, out);
    return out;
}

// What the command leaves that can be seen afterwards.
struct Outcome {
    std::array<int, 6> fit{}; // image 1's contrast and brightness of R, G, B
    int sysGosa = 0, sysHaba = 0;
    std::array<std::vector<int>, 2> hist;
    std::array<std::array<int, 4>, 2> region{};
    std::array<std::vector<uchar>, 2> adjusted; // the adjusted image and its three planes
    std::vector<uchar> composite;
};

std::vector<uchar> Bytes(const IplImage* image)
{
    const auto* p = reinterpret_cast<const uchar*>(image->imageData);
    return std::vector<uchar>(p, p + static_cast<size_t>(image->imageSize));
}

Outcome OutcomeOf(const CPastiqDoc& doc)
{
    Outcome o;
    for (int c = 0; c < 3; c++) {
        o.fit[static_cast<size_t>(2 * c)] = doc.m_source1.m_contrast[c];
        o.fit[static_cast<size_t>(2 * c + 1)] = doc.m_source1.m_bright[c];
    }
    o.sysGosa = doc.m_sysGosa;
    o.sysHaba = doc.m_sysHaba;
    const CSourceImage* images[2] = {&doc.m_source1, &doc.m_source2};
    for (size_t i = 0; i < 2; i++) {
        const CSourceImage& im = *images[i];
        for (const auto& table : im.m_hist)
            o.hist[i].insert(o.hist[i].end(), table, table + 256);
        o.region[i] = {im.m_roi->xOffset, im.m_roi->yOffset, im.m_roi->width, im.m_roi->height};
        o.adjusted[i] = Bytes(im.m_adjusted);
        for (const IplImage* plane : im.m_adjustedPlanes) {
            const std::vector<uchar> bytes = Bytes(plane);
            o.adjusted[i].insert(o.adjusted[i].end(), bytes.begin(), bytes.end());
        }
    }
    o.composite = Bytes(doc.m_composite);
    return o;
}

void ExpectSame(const Outcome& plain, const Outcome& program)
{
    EXPECT_EQ(program.fit, plain.fit);
    EXPECT_EQ(program.sysGosa, plain.sysGosa);
    EXPECT_EQ(program.sysHaba, plain.sysHaba);
    for (size_t i = 0; i < 2; i++) {
        SCOPED_TRACE("image " + std::to_string(i + 1));
        EXPECT_TRUE(program.hist[i] == plain.hist[i]);
        EXPECT_EQ(program.region[i], plain.region[i]);
        EXPECT_TRUE(program.adjusted[i] == plain.adjusted[i]);
    }
    EXPECT_TRUE(program.composite == plain.composite);
}

class PanelMatchPlainRuleTest : public PanelTest {
protected:
    void TearDown() override
    {
        delete view;
        view = nullptr;
        PanelTest::TearDown();
    }

    // The composite view and both panels on a new document, then the pair opened.
    void OpenWithView(const std::string& file1, const std::string& file2)
    {
        left.reset();
        right.reset();
        delete view;
        CPastiqDoc& d = NewDoc();
        CCreateContext context;
        context.m_pCurrentDoc = &d;
        view = new CPastiqView;
        ASSERT_TRUE(
            view->Create(nullptr, "", WS_VISIBLE, RECT{0, 0, 160, 60}, nullptr, AFX_IDW_PANE_FIRST, &context));
        OpenPanelsAndPair(d, file1, file2);
    }

    CPastiqView* view = nullptr;
};

} // namespace

TEST_F(PanelMatchPlainRuleTest, ButtonsFitAsThePlainRuleOnPhotoLikeAndCraftedPairs)
{
    // Crafted pairs: 60 x 40 pictures, 128 except image 1's columns 39..58 and image 2's 0..19
    // (the strips at trims 0), which alternate two levels in red; the columns beside image 1's
    // strip give its whole range.
    auto crafted = [this](const char* name, int strip1Low, int strip1High, int left1, int right1, int strip2Low,
                          int strip2High) {
        auto red = [](int level) { return cv::Vec3b(128, 128, static_cast<uchar>(level)); };
        const std::string a = WriteImage(std::string(name) + "1.png", 60, 40, [=](int x, int) {
            if (x == 38 || x == 59)
                return red(x == 38 ? left1 : right1);
            return red(x >= 39 && x < 59 ? (x % 2 ? strip1High : strip1Low) : 128);
        });
        const std::string b = WriteImage(std::string(name) + "2.png", 60, 40, [=](int x, int) {
            return red(x < 20 ? (x % 2 ? strip2High : strip2Low) : 128);
        });
        return std::make_pair(a, b);
    };
    auto photo = [this](const char* name, int w1, int h1, int w2, int h2, double grain) {
        const std::string a = PathOf(std::string(name) + "1.png");
        const std::string b = PathOf(std::string(name) + "2.png");
        EXPECT_TRUE(cv::imwrite(a, PhotoLike(w1, h1, 0, 1, {0.8, 1.0, 0.9}, {30, 0, 10}, grain)));
        EXPECT_TRUE(cv::imwrite(b, PhotoLike(w2, h2, w1 - 30, 2, {1.1, 0.7, 1.0}, {-12, 40, 0}, grain)));
        return std::make_pair(a, b);
    };
    const auto photoA = photo("a", 160, 120, 150, 120, 4);
    const auto photoB = photo("b", 160, 120, 140, 96, 9); // image 2 shorter
    const auto flat = photo("f", 120, 90, 120, 90, 0);    // no grain: each strip a few levels
    // Image 1's strip a single level 28 while image 2's spans 100..110: the range never widens,
    // so the contrast phase ends on the counter, which then ends the brightness phase at once.
    const auto single = crafted("s", 28, 28, 250, 140, 100, 110);
    // Image 1's strip 100..150 (whole range 0..255 from the columns beside it), image 2's
    // 99..150: one contrast step gives 99..150, equal low ends, one brightness step down.
    const auto equalLow = crafted("e", 100, 150, 0, 255, 99, 150);
    // Each of image 1's levels covers fewer than 200 pixels of its 2400, while image 2's strip
    // is one level: under a noise amount of 200 image 1's whole range is not found.
    const auto spread = std::make_pair(WriteImage("w1.png", 60, 40,
                                                  [](int x, int y) {
                                                      const auto v = static_cast<uchar>((x * 7 + y * 13) % 256);
                                                      return cv::Vec3b(v, v, v);
                                                  }),
                                       WriteFlat("w2.png", 60, 40, 90));
    // Under a noise amount of 200 image 1's strip, four red levels of 200 pixels each, passes no
    // bin, so its range stays that of the whole picture under the whole picture's fit: 60..200
    // (the columns left of the strip) becomes 1..255, whose low end lies below image 2's 30..80,
    // and the brightness steps up.
    auto redOnly = [](int level) { return cv::Vec3b(128, 128, static_cast<uchar>(level)); };
    const auto fourLevels = std::make_pair(
        WriteImage("q1.png", 60, 40,
                   [&](int x, int) {
                       return redOnly(x < 10 ? 60 : x < 19 ? 200 : x < 39 || x > 58 ? 128 : 40 + 30 * (x % 4));
                   }),
        WriteImage("q2.png", 60, 40, [&](int x, int) { return redOnly(x < 20 ? (x % 2 ? 80 : 30) : 128); }));

    enum Button { kRgb = IDC_MATCH_RGB, kRed = IDC_MATCH_RED, kGreen = IDC_MATCH_GREEN, kBlue = IDC_MATCH_BLUE };
    struct Case {
        const char* what;
        std::pair<std::string, std::string> pair;
        Button button;
        int match;              // 0 the whole seam, 1 the quiet rows
        std::vector<int> quiet; // the quiet rows, in place of those found
        int trim1, trim2;
        int noise, width;
        bool seamHistograms; // both panels show the seam strip's histograms
        int adjust2;         // image 2's contrast of R and brightness of G and B
    };
    const std::vector<int> every10 = {0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100};
    const Case cases[] = {
        {"photo, RGB, whole seam", photoA, kRgb, 0, every10, 0, 0, 0, 5, false, 0},
        {"photo, RGB, quiet rows, trims", photoA, kRgb, 1, every10, 2, 7, 3, 1, true, 0},
        {"photo, RGB, quiet rows, noise 200", photoA, kRgb, 1, every10, 0, 0, 200, 100, true, 0},
        {"two-level strips, RGB, whole seam, noise 200", equalLow, kRgb, 0, every10, 0, 0, 200, 5, false, 0},
        {"photo, image 2 adjusted, red, whole seam", photoA, kRed, 0, {}, 0, 3, 0, 5, false, 25},
        {"photo, image 2 adjusted, blue, quiet rows", photoA, kBlue, 1, every10, 20, 20, 3, 100, true, -30},
        {"image 2 shorter: rows cut, left out", photoB, kRgb, 1, {0, 50, 80, 90, 100, 110}, 1, 1, 0, 100, true, 0},
        {"image 2 shorter, whole seam", photoB, kGreen, 0, {0, 50, 80, 90}, 0, 0, 3, 1, true, 10},
        {"no grain, quiet rows", flat, kRgb, 1, {0, 20, 40, 60}, 0, 0, 0, 5, false, 0},
        {"quiet choice without quiet rows", photoA, kRgb, 1, {}, 0, 0, 3, 5, false, 0},
        {"a range that never reaches the target", single, kRed, 0, {}, 0, 0, 0, 5, true, 0},
        {"equal low ends", equalLow, kRgb, 1, {0, 10, 20}, 0, 0, 0, 5, false, 0},
        {"a strip that passes no bin", fourLevels, kRed, 0, {}, 0, 0, 200, 5, false, 0},
        {"no whole range under the noise amount", spread, kRgb, 1, {0, 10}, 0, 0, 200, 5, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The same steps before the command, then the command written plainly, or its button.
        auto prepare = [&] {
            OpenWithView(c.pair.first, c.pair.second);
            doc->m_trim1 = c.trim1;
            doc->m_trim2 = c.trim2;
            doc->m_sysGosa = c.noise;
            doc->m_sysHaba = c.width;
            doc->m_quietRowCount = static_cast<int>(c.quiet.size());
            std::copy(c.quiet.begin(), c.quiet.end(), doc->m_quietRows);
            for (int ch = 0; ch < 3; ch++) {
                doc->m_source1.m_contrast[ch] = 7;
                doc->m_source1.m_bright[ch] = -7;
            }
            doc->m_source2.m_contrast[0] = c.adjust2;
            doc->m_source2.m_bright[1] = c.adjust2;
            doc->m_source2.m_bright[2] = c.adjust2;
            doc->SendViewCommand(VC_ADJUST_LEFT);
            doc->SendViewCommand(VC_ADJUST_RIGHT);
            if (c.seamHistograms) {
                Click(*left, IDC_RADIO_SEAM);
                Click(*right, IDC_RADIO_SEAM);
            }
            Type(*left, IDC_NOISE_AMOUNT, QString::number(c.noise));
            Type(*left, IDC_STRIP_WIDTH, QString::number(c.width));
            Click(*left, c.match ? IDC_RADIO_MATCH_QUIET : IDC_RADIO_MATCH_ALL);
            Click(*left, IDC_RADIO_LUMINANCE); // an exchange: the choice counts for one channel too
        };
        const std::vector<int> channels = c.button == kRgb ? std::vector<int>{0, 1, 2}
                                                           : std::vector<int>{c.button == kRed     ? 0
                                                                              : c.button == kGreen ? 1
                                                                                                   : 2};

        prepare();
        for (int ch : channels)
            PlainFitChannel(*doc, ch, c.match);
        doc->SendViewCommand(VC_ADJUST_LEFT);
        doc->SendViewCommand(VC_ADJUST_RIGHT);
        doc->SendViewCommand(VC_REBUILD);
        const Outcome plain = OutcomeOf(*doc);

        prepare();
        Click(*left, c.button);
        ExpectSame(plain, OutcomeOf(*doc));

        // One pair of strips alone (the first quiet row, or the whole height): the channel's
        // values, both images' regions and the channel's histograms as its last measurements
        // left them.
        const int ch = channels.back();
        prepare();
        const bool quiet = c.match && !c.quiet.empty();
        const int y = quiet ? c.quiet[0] : 0;
        const int H = quiet ? 20 : doc->m_source1.m_working->height;
        const bool plainTookPart = PlainMatchChannel(*doc, ch, y, H);
        const Outcome plainRow = OutcomeOf(*doc);
        prepare();
        EXPECT_EQ(left->MatchChannel(ch, y, H), plainTookPart);
        const Outcome row = OutcomeOf(*doc);
        EXPECT_EQ(row.fit, plainRow.fit);
        for (size_t i = 0; i < 2; i++) {
            EXPECT_EQ(row.region[i], plainRow.region[i]) << "image " << i + 1;
            EXPECT_TRUE(std::equal(row.hist[i].begin() + 256 * (1 + ch), row.hist[i].begin() + 256 * (2 + ch),
                                   plainRow.hist[i].begin() + 256 * (1 + ch)))
                << "image " << i + 1;
        }
    }
}

TEST_F(PanelTest, OverQuietRowsTheCommandTakesLessThanThreeTimesItsTimeOverTheWholeSeam)
{
    // A 4-megapixel pair with 30 quiet rows. Image 1's whole picture is measured once per channel
    // whichever rows are chosen, so the rows add only the work of their small strips, not that of
    // 180 whole pictures (about seven times as long as the whole seam). The fastest of five
    // clicks of "RGB" with each choice.
    const std::string a = PathOf("big1.bmp");
    const std::string b = PathOf("big2.bmp");
    ASSERT_TRUE(cv::imwrite(a, PhotoLike(2400, 1800, 0, 1, {0.8, 1.0, 0.9}, {30, 0, 10}, 4)));
    ASSERT_TRUE(cv::imwrite(b, PhotoLike(2400, 1800, 0, 2, {1.1, 0.7, 1.0}, {-12, 40, 0}, 4)));
    Open(a, b);
    doc->m_quietRowCount = 30;
    for (int i = 0; i < 30; i++)
        doc->m_quietRows[i] = 50 * i;
    auto fastestClick = [&](int choice) {
        Click(*left, choice);
        double best = 1e30;
        for (int i = 0; i < 5; i++) {
            const auto t0 = std::chrono::steady_clock::now();
            Click(*left, IDC_MATCH_RGB);
            best = std::min(
                best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        }
        return best;
    };
    const double wholeSeam = fastestClick(IDC_RADIO_MATCH_ALL);
    const double quietRows = fastestClick(IDC_RADIO_MATCH_QUIET);
    EXPECT_LT(quietRows, 3 * wholeSeam) << "quiet rows " << quietRows << " ms, whole seam " << wholeSeam << " ms";
}
