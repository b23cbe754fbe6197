// What the window paints is the full conversion of the composite with the overlays on top, after
// every kind of step, wherever the window is scrolled, although the view converts only what it
// paints and draws on.
#include "ViewTestSupport.h"

#include <QCoreApplication>

#include "fill/CTeachEdge.h"
#include "view/CDlgWait.h"

namespace {

class DisplayTest : public ViewTest {
protected:
    static constexpr int W1 = 600;
    static constexpr int H1 = 100;
    static constexpr int W2 = 520;
    static constexpr int H2 = 90;

    // The whole canvas as the full conversion shows it: every composite pixel's blue, green and
    // red, then the overlays drawn over all of it.
    QImage FullConversion() const
    {
        const IplImage* c = doc->m_composite;
        QImage full(c->width, c->height, QImage::Format_RGB32);
        for (int y = 0; y < c->height; y++) {
            const auto* in = reinterpret_cast<const uchar*>(c->imageData) +
                             static_cast<std::size_t>(y) * c->widthStep;
            auto* out = reinterpret_cast<QRgb*>(full.scanLine(y));
            for (int x = 0; x < c->width; x++)
                out[x] = qRgb(in[4 * x + 2], in[4 * x + 1], in[4 * x]);
        }
        if (doc->m_showTeaching == 1) {
            CDC dc(&full);
            view->DrawOverlays(&dc);
        }
        return full;
    }

    // Scrolls the window over the canvas's columns from `left` to `right`; at each place the
    // client area must show the expected canvas from the scroll position. `goOn` may end the walk
    // early.
    void ExpectWindowShows(
        const QImage& expected, const std::string& step, int left = 0, int right = -1,
        const std::function<bool()>& goOn = [] { return true; })
    {
        if (right < 0)
            right = expected.width();
        RECT client{};
        view->GetClientRect(&client);
        const int cw = client.right - client.left;
        const int ch = client.bottom - client.top;
        ASSERT_GT(cw, 0);
        ASSERT_GT(ch, 0);
        int wrong = 0;
        for (int sy = 0; sy < expected.height(); sy += ch - 7) {
            for (int sx = left; sx < right; sx += cw - 5) {
                view->ScrollToPosition(POINT{sx, sy});
                QCoreApplication::processEvents();
                if (!goOn())
                    return;
                const CPoint at = view->GetScrollPosition();
                const QImage* shown = view->GetSurface();
                ASSERT_NE(shown, nullptr);
                for (int y = 0; y < ch && at.y + y < expected.height(); y++)
                    for (int x = 0; x < cw && at.x + x < expected.width(); x++)
                        if (shown->pixel(x, y) != expected.pixel(at.x + x, at.y + y) && wrong++ < 3)
                            ADD_FAILURE() << step << ": window pixel (" << x << ", " << y << ") at scroll ("
                                          << at.x << ", " << at.y << ")";
            }
        }
        EXPECT_EQ(wrong, 0) << step;
    }

    // The window over the whole canvas, then a paint of the whole canvas at once.
    void ExpectDisplayIsFullConversion(const std::string& step)
    {
        const QImage expected = FullConversion();
        ExpectWindowShows(expected, step);
        EXPECT_TRUE(Painted() == expected) << step << ": a paint of the whole canvas";
    }
};

TEST_F(DisplayTest, PaintedPixelsEqualTheFullConversionAfterEveryKindOfStep)
{
    ASSERT_EQ(doc->LoadLeftImage(WritePicture("one.png", W1, H1, Colour1).c_str()), 1);
    ASSERT_EQ(doc->LoadRightImage(WritePicture("two.png", W2, H2, Colour2).c_str(), 0), 1);
    doc->m_source1.m_file = "/tmp/some folder/left picture.png";
    doc->m_source2.m_file = "/tmp/some folder/right picture.png";
    doc->m_showTeaching = 1;
    doc->m_resize1[0] = 10;
    doc->m_resize1[1] = 12;
    doc->m_resize2[0] = 80;
    doc->m_resize2[1] = 70;
    for (const auto& [left, right] : {std::pair{20, 26}, std::pair{60, 41}, std::pair{60, 41}}) {
        CTeachEdge edge{};
        edge.m_y[0] = left;
        edge.m_y[1] = right;
        edge.m_count = 2;
        doc->m_drawFunc.AddEdge(doc->m_gapFillParam.m_borders, edge);
    }
    doc->m_currentBorder = doc->m_gapFillParam.m_borders.GetTailPosition();
    Place(30, 4, 2, 3);
    ExpectDisplayIsFullConversion("open");

    // Contrast and brightness on both sides, as the panels send them.
    doc->m_source1.m_contrast[0] = 40;
    doc->m_source1.m_bright[2] = -20;
    Send(VC_ADJUST_LEFT);
    Send(VC_REBUILD);
    doc->m_source2.m_contrast[1] = -30;
    doc->m_source2.m_bright[0] = 25;
    Send(VC_ADJUST_RIGHT);
    Send(VC_REBUILD);
    ExpectDisplayIsFullConversion("adjustments");

    for (int code : {VC_MOVE_RIGHT, VC_MOVE_DOWN, VC_MOVE_LEFT, VC_MOVE_UP, VC_MOVE_UP, VC_MOVE_RIGHT})
        Send(code);
    ExpectDisplayIsFullConversion("moves");

    int amount = 5;
    CPastiqView::SetTrimDialogRunner([&amount](int& trim) {
        trim = amount;
        return IDOK;
    });
    Send(VC_TRIM_LEFT);
    amount = 2;
    Send(VC_TRIM_RIGHT);
    ExpectDisplayIsFullConversion("trims");

    // While the fill runs the window keeps showing the picture as it was when the fill started,
    // also where it had not been painted before (without overlays, which are drawn across the gap).
    doc->m_showTeaching = 0;
    view->ScrollToPosition(POINT{0, 0});
    Send(VC_REBUILD);
    const QImage beforeFill = FullConversion();
    Send(VC_DETAILED_FILL);
    ASSERT_NE(doc->m_gapFillThread, nullptr);
    // The worker goes on as its progress messages are handled: until it has written half the gap,
    // which has not been shown yet.
    while (doc->m_gapFillThread != nullptr && view->m_dlgWait->m_progress.GetPos() < 50)
        QCoreApplication::processEvents();
    ASSERT_NE(doc->m_gapFillThread, nullptr);
    const int gap = W1 - doc->m_trim1;
    ExpectWindowShows(beforeFill, "during the fill", gap - 20, gap + doc->m_moveX + 20,
                      [this] { return doc->m_gapFillThread != nullptr; });
    ASSERT_TRUE(WaitForFill());
    ExpectDisplayIsFullConversion("fill");

    Send(VC_BLUR_RGB);
    ExpectDisplayIsFullConversion("post-filter");
    Send(VC_FILTER_REVERT);
    ExpectDisplayIsFullConversion("revert");

    doc->m_showTeaching = 1;
    Send(VC_BLUR_RGB);
    ExpectDisplayIsFullConversion("post-filter with overlays");
}

} // namespace

TEST_F(DisplayTest, AStepConvertsOnlyWhatTheWindowShows)
{
    ASSERT_EQ(doc->LoadLeftImage(WritePicture("one.png", W1, H1, Colour1).c_str()), 1);
    ASSERT_EQ(doc->LoadRightImage(WritePicture("two.png", W2, H2, Colour2).c_str(), 0), 1);
    doc->m_showTeaching = 0;
    Place(30, 4, 0, 0);
    view->ScrollToPosition(POINT{700, 120});
    QCoreApplication::processEvents();
    Send(VC_MOVE_DOWN);
    QCoreApplication::processEvents();

    RECT client{};
    view->GetClientRect(&client);
    const CPoint at = view->GetScrollPosition();
    const int tw = DisplaySurface::kTileWidth;
    const int th = DisplaySurface::kTileHeight;
    int valid = 0;
    int outside = 0;
    for (int y = 0; y < doc->m_composite->height; y += th) {
        for (int x = 0; x < doc->m_composite->width; x += tw) {
            if (!view->m_memBitmap.IsValid(x, y))
                continue;
            valid++;
            // A valid tile meets the client area.
            outside += x + tw <= at.x || x >= at.x + client.right || y + th <= at.y || y >= at.y + client.bottom;
        }
    }
    EXPECT_GT(valid, 0);
    EXPECT_EQ(outside, 0);
}
