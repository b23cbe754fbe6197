#include "PanelTestSupport.h"

#include <QImage>
#include <QScrollBar>

#include "platform/afxgui/CSliderCtrl.h"
#include "platform/win/CDC.h"

namespace {

const std::vector<int> kLeftControls = {1008, 1009, 1010, 1011, 1013, 1015, 1019, 1021, 1071, 1072, 1016,
                                        1018, 1030, 1032, 1036, 1023, 1025, 1027, 1066, 1067, 1006, 1007};
const std::vector<int> kRightControls = {1008, 1009, 1010, 1011, 1013, 1015, 1019,
                                         1021, 1018, 1030, 1032, 1036, 1006, 1007};

std::vector<int> EnabledControls(CSidePanel& panel, const std::vector<int>& ids)
{
    std::vector<int> out;
    for (int id : ids)
        if (panel.GetDlgItem(id)->IsWindowEnabled())
            out.push_back(id);
    return out;
}

void SetAll(int (&values)[3], int r, int g, int b)
{
    values[0] = r;
    values[1] = g;
    values[2] = b;
}

} // namespace

TEST(PanelRules, ReadAndWriteOfTheValue)
{
    struct Case {
        int before[3];
        int channel;
        int value;
        int after[3];
        int readBack;
    };
    const Case cases[] = {
        {{10, 20, 31}, 0, 30, {19, 29, 40}, 29}, // luminance moves all three, keeps differences
        {{0, 0, 1}, 0, -1, {-1, -1, 0}, 0},      // -2 / 3 truncates toward zero
        {{1, 1, -3}, 0, 0, {1, 1, -3}, 0},       // the sum -1 reads as 0, not -1
        {{5, 6, 7}, 2, -40, {5, -40, 7}, -40},   // green alone
        {{5, 6, 7}, 4, 99, {5, 6, 7}, 12345},    // no such channel: nothing written or read
    };
    for (const Case& c : cases) {
        for (int kind : {0, 1, 7}) {
            CSourceImage image;
            int(&values)[3] = kind == 0 ? image.m_contrast : image.m_bright;
            SetAll(values, c.before[0], c.before[1], c.before[2]);
            CSidePanel::WriteAdjustment(image, kind, c.channel, c.value);
            EXPECT_EQ(std::vector<int>(values, values + 3), std::vector<int>(c.after, c.after + 3))
                << "kind " << kind << " channel " << c.channel;
            int read = 12345;
            CSidePanel::ReadAdjustment(image, kind, c.channel, read);
            EXPECT_EQ(read, c.readBack);
            const int(&other)[3] = kind == 0 ? image.m_bright : image.m_contrast;
            EXPECT_EQ(std::vector<int>(other, other + 3), std::vector<int>(3, 0));
        }
    }
    // A typed value far out of range saturates instead of overflowing.
    CSourceImage image;
    SetAll(image.m_contrast, 2000000000, 0, 0);
    CSidePanel::WriteAdjustment(image, 0, 0, 2000000000);
    EXPECT_EQ(image.m_contrast[0], INT_MAX);
}

TEST_F(PanelTest, ControlsAreEnabledFromResetUntilDisable)
{
    OpenFlat();
    EXPECT_EQ(EnabledControls(*left, kLeftControls), kLeftControls);
    EXPECT_EQ(EnabledControls(*right, kRightControls), kRightControls);
    EXPECT_EQ(left->GetDlgItem(IDC_MATCH_RGB) != nullptr, true);
    EXPECT_EQ(right->GetDlgItem(IDC_MATCH_RGB), nullptr);

    doc->SendLeftPaneCommand(PC_DISABLE);
    doc->SendRightPaneCommand(PC_DISABLE);
    EXPECT_TRUE(EnabledControls(*left, kLeftControls).empty());
    EXPECT_TRUE(EnabledControls(*right, kRightControls).empty());
    // Labels and group boxes are not the panel's to enable.
    doc->SendLeftPaneCommand(PC_RESET);
    EXPECT_EQ(EnabledControls(*left, kLeftControls), kLeftControls);
    EXPECT_TRUE(EnabledControls(*right, kRightControls).empty());
}

TEST_F(PanelTest, ResetShowsTheLuminanceContrastAndClearsTheChoices)
{
    OpenFlat();
    Click(*left, IDC_RADIO_SEAM);
    Click(*left, IDC_RADIO_BRIGHTNESS);
    Click(*left, IDC_RADIO_BLUE);
    Click(*left, IDC_RADIO_MATCH_QUIET);
    Type(*left, IDC_NOISE_AMOUNT, "40");
    Click(*left, IDC_RADIO_RED); // exchanges the typed settings into the fields
    ASSERT_EQ(left->m_gosa, 40);
    ASSERT_EQ(left->m_match, 1);
    SetAll(doc->m_source1.m_contrast, 10, 20, 31);
    doc->m_sysHaba = 9;

    doc->SendLeftPaneCommand(PC_RESET);
    EXPECT_EQ(left->m_kind, 0);
    EXPECT_EQ(left->m_channel, 0);
    EXPECT_EQ(left->m_area, 0);
    EXPECT_EQ(left->m_gosa, 0);
    EXPECT_EQ(left->m_match, 0);
    EXPECT_EQ(left->m_haba, 9);
    EXPECT_EQ(left->m_value, 20);
    EXPECT_EQ(left->m_slider.GetPos(), 20);
    EXPECT_EQ(Text(*left, IDC_VALUE_EDIT), "20");
    EXPECT_EQ(Text(*left, IDC_STRIP_WIDTH), "9");
    EXPECT_TRUE(Control<QAbstractButton>(*left, IDC_RADIO_WHOLE)->isChecked());
    EXPECT_TRUE(Control<QAbstractButton>(*left, IDC_RADIO_MATCH_ALL)->isChecked());
    // The bar divisor and the seam flag wait for an area radio.
    EXPECT_EQ(left->m_divisor, 1);
    EXPECT_EQ(doc->m_source1.m_histAtSeam, 1);

    // Any other code changes nothing and answers 0.
    int code = 7;
    Click(*left, IDC_RADIO_GREEN);
    EXPECT_EQ(left->SendMessage(WM_LEFTPANE_COMMAND, 0, reinterpret_cast<LPARAM>(&code)), 0);
    EXPECT_EQ(left->m_channel, 2);
    EXPECT_EQ(EnabledControls(*left, kLeftControls), kLeftControls);
}

TEST_F(PanelTest, InitialUpdateSetsTheSliderAndLoadsWidthAndNoise)
{
    OpenFlat();
    doc->m_sysHaba = 12;
    doc->m_sysGosa = 34;
    SetAll(doc->m_source1.m_contrast, 30, 30, 30);
    doc->SendLeftPaneCommand(PC_RESET);
    left->OnInitialUpdate();
    right->OnInitialUpdate();
    EXPECT_EQ(left->m_slider.GetRangeMin(), -125);
    EXPECT_EQ(left->m_slider.GetRangeMax(), 125);
    EXPECT_EQ(left->m_slider.GetPageSize(), 10);
    EXPECT_EQ(left->m_slider.GetLineSize(), 5);
    EXPECT_EQ(right->m_slider.GetLineSize(), 1);
    // Slider and field show the reset's value.
    EXPECT_EQ(left->m_slider.GetPos(), 30);
    EXPECT_EQ(Text(*left, IDC_VALUE_EDIT), "30");
    EXPECT_EQ(left->m_haba, 12);
    EXPECT_EQ(left->m_gosa, 34);
    EXPECT_EQ(Text(*left, IDC_NOISE_AMOUNT), "34");
}

TEST_F(PanelTest, TypedValueReachesTheDocumentAndTheViews)
{
    OpenFlat();
    Type(*left, IDC_VALUE_EDIT, "300");
    // No range test on the field: 300 is applied; the slider stops at its end.
    EXPECT_EQ(left->m_value, 300);
    EXPECT_EQ(std::vector<int>(doc->m_source1.m_contrast, doc->m_source1.m_contrast + 3),
              (std::vector<int>{300, 300, 300}));
    EXPECT_EQ(left->m_slider.GetPos(), 125);
    EXPECT_EQ(composite->ViewCodes(), (std::vector<int>{VC_ADJUST_LEFT, VC_REBUILD}));

    // Brightness of red on the right panel.
    Click(*right, IDC_RADIO_BRIGHTNESS);
    Click(*right, IDC_RADIO_RED);
    composite->codes.clear();
    Type(*right, IDC_VALUE_EDIT, "-7");
    EXPECT_EQ(std::vector<int>(doc->m_source2.m_bright, doc->m_source2.m_bright + 3),
              (std::vector<int>{-7, 0, 0}));
    EXPECT_EQ(composite->ViewCodes(), (std::vector<int>{VC_ADJUST_RIGHT, VC_REBUILD}));
    // The adjusted image shows it: 128 - 7 in red.
    EXPECT_EQ(doc->m_source2.m_hist[1][121], 40 * 30);
}

TEST_F(PanelTest, TextThatIsNoIntegerKeepsTheValue)
{
    OpenFlat();
    Type(*left, IDC_VALUE_EDIT, "12");
    messages.clear();
    Type(*left, IDC_VALUE_EDIT, "x");
    EXPECT_EQ(messages, std::vector<std::string>{"整数を入力してください。"});
    EXPECT_EQ(left->m_value, 12);
    EXPECT_EQ(left->m_slider.GetPos(), 12);
    EXPECT_EQ(Text(*left, IDC_VALUE_EDIT), "12");
    EXPECT_EQ(doc->m_source1.m_contrast[0], 12);
}

TEST_F(PanelTest, SliderAppliesItsValueWhenTrackingEnds)
{
    OpenFlat();
    QSlider* slider = Control<QSlider>(*left, IDC_VALUE_SLIDER);
    // A drag: every step rebuilds the composite from unchanged adjustments. The slider names
    // itself in its notifications.
    const LPARAM fromSlider = reinterpret_cast<LPARAM>(&left->m_slider);
    left->m_slider.SetPos(40);
    left->SendMessage(WM_HSCROLL, MAKEWPARAM(TB_THUMBTRACK, 40), fromSlider);
    left->m_slider.SetPos(45);
    left->SendMessage(WM_HSCROLL, MAKEWPARAM(TB_THUMBTRACK, 45), fromSlider);
    EXPECT_EQ(Text(*left, IDC_VALUE_EDIT), "45");
    EXPECT_EQ(doc->m_source1.m_contrast[0], 0);
    EXPECT_EQ(composite->ViewCodes(), (std::vector<int>{VC_REBUILD, VC_REBUILD}));
    left->SendMessage(WM_HSCROLL, MAKEWPARAM(TB_ENDTRACK, 0), fromSlider);
    EXPECT_EQ(doc->m_source1.m_contrast[2], 45);
    EXPECT_EQ(composite->ViewCodes(), (std::vector<int>{VC_REBUILD, VC_REBUILD, VC_ADJUST_LEFT, VC_REBUILD}));

    // A key moves by the line size (5 on the left) and ends tracking at once.
    composite->codes.clear();
    QTest::keyClick(slider, Qt::Key_Right);
    EXPECT_EQ(left->m_value, 50);
    EXPECT_EQ(std::vector<int>(doc->m_source1.m_contrast, doc->m_source1.m_contrast + 3),
              (std::vector<int>{50, 50, 50}));
    EXPECT_EQ(composite->ViewCodes(), (std::vector<int>{VC_REBUILD, VC_ADJUST_LEFT, VC_REBUILD}));
}

TEST_F(PanelTest, RadiosTakeTheValueOfTheChosenKindAndChannel)
{
    OpenFlat();
    SetAll(doc->m_source1.m_contrast, 3, 6, 9);
    SetAll(doc->m_source1.m_bright, -4, -8, 30);
    Click(*left, IDC_RADIO_GREEN);
    EXPECT_EQ(left->m_value, 6);
    Click(*left, IDC_RADIO_BRIGHTNESS);
    EXPECT_EQ(left->m_value, -8);
    EXPECT_EQ(left->m_slider.GetPos(), -8);
    Click(*left, IDC_RADIO_LUMINANCE);
    EXPECT_EQ(left->m_value, 6); // (-4 - 8 + 30) / 3
    Click(*left, IDC_RADIO_CONTRAST);
    EXPECT_EQ(left->m_value, 6);
    EXPECT_EQ(Text(*left, IDC_VALUE_EDIT), "6");
    // None of these touched the document or asked the views for anything.
    EXPECT_TRUE(composite->ViewCodes().empty());
}

TEST_F(PanelTest, AreaRadiosSetTheDivisorAndAskForTheHistogram)
{
    OpenFlat();
    Click(*right, IDC_RADIO_SEAM);
    EXPECT_EQ(right->m_divisor, 1);
    EXPECT_EQ(doc->m_source2.m_histAtSeam, 1);
    EXPECT_EQ(composite->ViewCodes(), std::vector<int>{VC_HISTOGRAM_RIGHT});
    // The composite answered with PC_REDRAW to the right panel, inside the send.
    EXPECT_EQ(composite->codes.back(), std::make_pair(WM_RIGHTPANE_COMMAND, PC_REDRAW));
    Click(*right, IDC_RADIO_WHOLE);
    EXPECT_EQ(right->m_divisor, 100);
    EXPECT_EQ(doc->m_source2.m_histAtSeam, 0);
}

TEST_F(PanelTest, AutomaticAdjustmentFromTheLuminanceRange)
{
    struct Case {
        int low;
        int high;
        int bright;
        int contrast;
    };
    const Case cases[] = {{0, 255, 0, 0}, {100, 150, 2, 102}, {0, 0, 127, 127}, {255, 255, -127, 127}};
    for (const Case& c : cases) {
        // Gray levels: the luminance of a gray pixel is its level.
        Open(WriteImage("1.png", 20, 10,
                        [&](int x, int) {
                            const auto v = static_cast<uchar>(x < 10 ? c.low : c.high);
                            return cv::Vec3b(v, v, v);
                        }),
             WriteFlat("2.png", 20, 10));
        SetAll(doc->m_source1.m_contrast, 40, 40, 40);
        SetAll(doc->m_source1.m_bright, -9, 9, 0);
        Click(*left, IDC_AUTO_RGB);
        SCOPED_TRACE(testing::Message() << c.low << ".." << c.high);
        EXPECT_EQ(std::vector<int>(doc->m_source1.m_bright, doc->m_source1.m_bright + 3),
                  std::vector<int>(3, c.bright));
        EXPECT_EQ(std::vector<int>(doc->m_source1.m_contrast, doc->m_source1.m_contrast + 3),
                  std::vector<int>(3, c.contrast));
        EXPECT_EQ(left->m_value, c.contrast);
        EXPECT_EQ(left->m_slider.GetPos(), std::min(c.contrast, 125));
        EXPECT_EQ(composite->ViewCodes(), (std::vector<int>{VC_ADJUST_LEFT, VC_REBUILD}));
    }
}

TEST_F(PanelTest, AutomaticAdjustmentOfOneChannelLeavesTheOthers)
{
    OpenFlat(0);
    SetAll(doc->m_source1.m_contrast, 5, 6, 7);
    SetAll(doc->m_source1.m_bright, 8, 9, 10);
    int waits = 0;
    SetWaitCursorHandler([&](bool begin) { waits += begin ? 1 : 0; });
    Click(*left, IDC_AUTO_GREEN);
    EXPECT_EQ(waits, 0); // the left panel shows no wait cursor
    // Red and blue keep their values and take part in the range: level 0 becomes 3 in both,
    // so the luminance is 1 (not 0) and green gets (255 - 2) / 2.
    EXPECT_EQ(std::vector<int>(doc->m_source1.m_contrast, doc->m_source1.m_contrast + 3),
              (std::vector<int>{5, 127, 7}));
    EXPECT_EQ(std::vector<int>(doc->m_source1.m_bright, doc->m_source1.m_bright + 3),
              (std::vector<int>{8, 126, 10}));

    SetAll(doc->m_source2.m_contrast, 1, 2, 3);
    SetAll(doc->m_source2.m_bright, 4, 0, 5);
    Click(*right, IDC_AUTO_BLUE);
    EXPECT_EQ(waits, 1); // the right panel does
    // Flat 128 with red + 4: luminance (128 * 0.587 + 132 * 0.299) + 128 * 0.114 = 129.
    EXPECT_EQ(std::vector<int>(doc->m_source2.m_contrast, doc->m_source2.m_contrast + 3),
              (std::vector<int>{1, 2, 127}));
    EXPECT_EQ(std::vector<int>(doc->m_source2.m_bright, doc->m_source2.m_bright + 3),
              (std::vector<int>{4, 0, -1}));
}

TEST_F(PanelTest, HistogramBarsGridAndColours)
{
    OpenFlat();
    CSourceImage& image = doc->m_source1;
    auto draw = [&](int channel, int divisor) {
        left->m_channel = channel;
        left->m_divisor = divisor;
        auto surface = std::make_unique<QImage>(300, 130, QImage::Format_RGB32);
        surface->fill(Qt::white);
        CDC dc(surface.get());
        left->OnDraw(&dc);
        return surface;
    };
    // Pixels as 0x00BBGGRR.
    auto at = [](const QImage& img, int x, int y) {
        const QRgb p = img.pixel(x, y);
        return static_cast<COLORREF>(qRed(p) | (qGreen(p) << 8) | (qBlue(p) << 16));
    };
    // Rows a bar of bin k covers: from row 110 upwards.
    auto barHeight = [&](const QImage& img, int k, COLORREF bar) {
        int h = 0;
        while (h < 101 && at(img, 10 + k, 110 - h) == bar)
            h++;
        return h;
    };

    std::fill(&image.m_hist[0][0], &image.m_hist[0][0] + 4 * 256, 0);
    struct Bar {
        int bin;
        int count;
        int wholeImage; // pixels tall with divisor 100
        int seamStrip;  // with divisor 1
    };
    const Bar bars[] = {{1, 99, 0, 99}, {2, 250, 2, 100}, {3, 10000, 100, 100}, {5, 57, 0, 57}, {7, 150, 1, 100}};
    for (const Bar& b : bars)
        image.m_hist[1][b.bin] = b.count;

    for (int divisor : {100, 1}) {
        const auto img = draw(1, divisor);
        for (const Bar& b : bars)
            EXPECT_EQ(barHeight(*img, b.bin, 0x0000FF), divisor == 100 ? b.wholeImage : b.seamStrip)
                << "bin " << b.bin << " divisor " << divisor;
        // Frame, box and grid (columns 10 + 16k from row 110 up to row 10; row 9 is the frame's).
        EXPECT_EQ(at(*img, 9, 9), 0x000000u);
        EXPECT_EQ(at(*img, 266, 111), 0x000000u);
        EXPECT_EQ(at(*img, 267, 112), 0xFFFFFFu);
        EXPECT_EQ(at(*img, 100, 100), 0xC8C8FFu);
        EXPECT_EQ(at(*img, 26, 110), 0x6464FFu);
        EXPECT_EQ(at(*img, 26, 10), 0x6464FFu);
        EXPECT_EQ(at(*img, 26, 9), 0x000000u);
        EXPECT_EQ(at(*img, 251, 50), 0xC8C8FFu); // bin 241 is empty
    }
    // The box colours of the other channels; a channel out of range leaves only the frame.
    EXPECT_EQ(at(*draw(0, 100), 100, 100), 0xC8C8C8u);
    EXPECT_EQ(at(*draw(2, 100), 100, 100), 0xC8FFC8u);
    EXPECT_EQ(at(*draw(3, 100), 100, 100), 0xFFC8C8u);
    const auto none = draw(-1, 100);
    EXPECT_EQ(at(*none, 100, 100), 0x000000u);
    EXPECT_EQ(at(*none, 26, 110), 0x000000u);
}

TEST_F(PanelTest, PanelCodeRedrawPaintsTheChosenChannel)
{
    OpenFlat(128, 0);
    Click(*right, IDC_RADIO_GREEN);
    QImage* surface = right->GetSurface();
    ASSERT_NE(surface, nullptr);
    surface->fill(Qt::white);
    doc->SendRightPaneCommand(PC_REDRAW);
    // Flat 0: all 1200 pixels in bin 0, a bar 12 pixels tall in column 10 drawn over the grid.
    EXPECT_EQ(surface->pixel(10, 110) & 0xFFFFFF, 0x00FF00u);
    EXPECT_EQ(surface->pixel(10, 99) & 0xFFFFFF, 0x00FF00u);
    EXPECT_EQ(surface->pixel(10, 98) & 0xFFFFFF, 0x64FF64u);
    EXPECT_EQ(surface->pixel(100, 60), qRgb(0xC8, 0xFF, 0xC8));

    // A paint of the window draws the histogram too (blue box: red and green 0xC8).
    Click(*right, IDC_RADIO_BLUE);
    right->GetSurface()->fill(Qt::white);
    right->Invalidate(TRUE);
    right->GetWidget()->grab();
    EXPECT_EQ(right->GetSurface()->pixel(100, 60), qRgb(0xC8, 0xC8, 0xFF));
}

TEST_F(PanelTest, ThePanelsOwnScrollBarScrollsWhileAFillRuns)
{
    OpenFlat();
    QWidget* window = left->GetWidget();
    window->resize(200, 150); // smaller than the form: both bars, the slider reaching under them
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    QScrollBar* horizontal = nullptr;
    for (QScrollBar* bar : window->findChildren<QScrollBar*>())
        if (bar->orientation() == Qt::Horizontal)
            horizontal = bar;
    ASSERT_TRUE(horizontal && horizontal->isVisible());
    // Near the right end of the bar, where a click moves it right by a line or a page.
    const QPoint target = horizontal->mapTo(window, QPoint(horizontal->width() - 4, horizontal->height() / 2));

    doc->m_gapFillThread = reinterpret_cast<CWinThread*>(&composite); // never touched
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, target);
    const int scrolled = left->GetScrollPos(SB_HORZ);
    EXPECT_GT(scrolled, 0);
    EXPECT_EQ(horizontal->value(), scrolled);
    // The images and the composite are left alone.
    EXPECT_TRUE(composite->ViewCodes().empty());
    EXPECT_EQ(doc->m_source1.m_contrast[0], 0);
    doc->m_gapFillThread = nullptr;

    // After the fill the same click scrolls on, and still only scrolls.
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, target);
    EXPECT_GT(left->GetScrollPos(SB_HORZ), scrolled);
    EXPECT_TRUE(composite->ViewCodes().empty());
}
