#pragma once
// Scaffolding of the composite view's tests: a temporary folder and profile, recorded message
// boxes and wait cursors, a document with two small synthetic pictures and the view on it.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/IsolatedTest.h"
#include "document/CPastiqDoc.h"
#include "platform/afx/MessageBox.h"
#include "platform/afx/Profile.h"
#include "platform/afx/WaitCursor.h"
#include "platform/afxgui/CCreateContext.h"
#include "platform/ipl/Ipl.h"
#include "platform/ipl/IplImagePtr.h"
#include "view/CDlgWait.h"
#include "view/CPastiqView.h"

// Image 1's and image 2's colours: distinct per pixel, never white.
inline cv::Vec3b Colour1(int x, int y)
{
    return cv::Vec3b(static_cast<uchar>(10 + x * 2), static_cast<uchar>(20 + y * 5), 90);
}
inline cv::Vec3b Colour2(int x, int y)
{
    return cv::Vec3b(160, static_cast<uchar>(5 + x * 3), static_cast<uchar>(30 + y * 6));
}

class ViewTest : public IsolatedTest {
protected:
    static constexpr int W1 = 102;
    static constexpr int H1 = 30;
    static constexpr int W2 = 60;
    static constexpr int H2 = 24;

    void SetUp() override
    {
        IsolatedTest::SetUp();
        m_previousWait = SetWaitCursorHandler([this](bool begin) { waitDepth += begin ? 1 : -1; });
        m_previousBar = CPastiqView::SetFilterBarHandler([this](BOOL enable) { barStates.push_back(enable); });
        doc = std::make_unique<CPastiqDoc>();
        NewView();
    }

    // A composite view on the document.
    void NewView()
    {
        view = new CPastiqView;
        CCreateContext context;
        context.m_pCurrentDoc = doc.get();
        view->Create(nullptr, "", WS_VISIBLE, RECT{0, 0, 160, 60}, nullptr, AFX_IDW_PANE_FIRST, &context);
    }

    void TearDown() override
    {
        delete view;
        doc.reset();
        CPastiqView::SetFilterBarHandler(m_previousBar);
        CPastiqView::SetTrimDialogRunner({});
        SetWaitCursorHandler(m_previousWait);
        IsolatedTest::TearDown();
    }

    std::string WritePicture(const std::string& name, int w, int h,
                             const std::function<cv::Vec3b(int, int)>& colour) const
    {
        cv::Mat m(h, w, CV_8UC3);
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++)
                m.at<cv::Vec3b>(y, x) = colour(x, y);
        const std::string path = PathOf(name);
        EXPECT_TRUE(cv::imwrite(path, m));
        return path;
    }

    // Opens both pictures, then places image 2 with the given offsets and trims as the document
    // does after a change of the canvas.
    void OpenBoth(int moveX = 0, int moveY = 0, int trim1 = 0, int trim2 = 0)
    {
        ASSERT_EQ(doc->LoadLeftImage(WritePicture("one.png", W1, H1, Colour1).c_str()), 1);
        ASSERT_EQ(doc->LoadRightImage(WritePicture("two.png", W2, H2, Colour2).c_str(), 0), 1);
        doc->m_showTeaching = 0;
        Place(moveX, moveY, trim1, trim2);
    }
    void Place(int moveX, int moveY, int trim1, int trim2)
    {
        doc->m_moveX = moveX;
        doc->m_moveY = moveY;
        doc->m_trim1 = trim1;
        doc->m_trim2 = trim2;
        Send(VC_RESIZE_CANVAS);
        Send(VC_REBUILD);
    }

    void Send(int code) { doc->SendViewCommand(code); }

    // The progress window of a fill that runs until the test sets the document's thread back to
    // null; `running` stands for the worker. Its stop button is enabled.
    void ShowProgressOfAFill(CWinThread& running)
    {
        running.m_bAutoDelete = FALSE;
        doc->m_gapFillThread = &running;
        view->m_dlgWait = new CDlgWait(view);
        view->m_dlgWait->Create();
        view->m_dlgWait->EnableCancel(TRUE);
    }

    // Runs the event loop until the fill's worker has reported its end.
    bool WaitForFill(int ms = 20000)
    {
        QElapsedTimer timer;
        timer.start();
        while (doc->m_gapFillThread != nullptr && timer.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        return doc->m_gapFillThread == nullptr;
    }

    // Composite pixel as (blue, green, red).
    cv::Vec3b At(int x, int y) const
    {
        const auto* p = reinterpret_cast<const uchar*>(doc->m_composite->imageData) +
                        static_cast<std::size_t>(y) * doc->m_composite->widthStep + x * 4;
        return cv::Vec3b(p[0], p[1], p[2]);
    }
    // Memory DC pixel as (blue, green, red): what the view paints at composite pixel (x, y).
    cv::Vec3b Shown(int x, int y) const
    {
        QImage one(1, 1, QImage::Format_RGB32);
        one.fill(Qt::black);
        CDC dc(&one);
        view->PaintComposite(&dc, -x, -y);
        const QRgb c = one.pixel(0, 0);
        return cv::Vec3b(static_cast<uchar>(qBlue(c)), static_cast<uchar>(qGreen(c)), static_cast<uchar>(qRed(c)));
    }
    // The whole canvas as the view paints it.
    QImage Painted() const
    {
        QImage whole(view->m_viewSize.cx, view->m_viewSize.cy, QImage::Format_RGB32);
        whole.fill(Qt::black);
        CDC dc(&whole);
        view->PaintComposite(&dc, 0, 0);
        return whole;
    }
    static cv::Vec3b White() { return cv::Vec3b(255, 255, 255); }

    // The composite's bytes (B, G, R per pixel) as a matrix copy.
    cv::Mat Composite() const
    {
        cv::Mat m(doc->m_composite->height, doc->m_composite->width, CV_8UC4, doc->m_composite->imageData,
                  static_cast<std::size_t>(doc->m_composite->widthStep));
        return m.clone();
    }

    // The matching source of the preview and the fill made on the whole canvas: a copy of the
    // composite with both whole adjusted images laid in at their places, median-filtered 3 x 3.
    IplImagePtr WholeFillSource() const
    {
        IplImagePtr source(iplCloneImage(doc->m_composite));
        const IplImagePtr copy(iplCloneImage(doc->m_composite));
        const double M = doc->m_margin;
        const double left[2][3] = {{1, 0, 0}, {0, 1, M}};
        iplWarpAffine(doc->m_source1.m_adjusted, copy.get(), left, IPL_INTER_LINEAR);
        const double right[2][3] = {{1, 0, static_cast<double>(doc->m_source1.m_working->width + doc->m_moveX)},
                                    {0, 1, M + doc->m_moveY}};
        iplWarpAffine(doc->m_source2.m_adjusted, copy.get(), right, IPL_INTER_LINEAR);
        iplMedianFilter(copy.get(), source.get(), 3, 3, 1, 1);
        return source;
    }

    std::unique_ptr<CPastiqDoc> doc;
    CPastiqView* view = nullptr;
    std::vector<BOOL> barStates;
    int waitDepth = 0;

private:
    WaitCursorHandler m_previousWait;
    CPastiqView::FilterBarHandler m_previousBar;
};

inline bool SameBytes(const cv::Mat& a, const cv::Mat& b)
{
    return a.size() == b.size() && a.type() == b.type() && cv::countNonZero(a.reshape(1) != b.reshape(1)) == 0;
}
