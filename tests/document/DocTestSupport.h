#pragma once
// Scaffolding of the document tests: a temporary folder and profile per test, recorded message
// boxes, picture files made in code, and windows that record the codes the document broadcasts.
#include <gtest/gtest.h>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "document/CPastiqDoc.h"
#include "document/CSurfPt.h"
#include "platform/afx/MessageBox.h"
#include "platform/afx/Profile.h"
#include "platform/win/CWnd.h"
#include "common/IsolatedTest.h"

// One message a recording window received: which window, which message, which code.
struct Received {
    int window;
    UINT message;
    int code;
    bool operator==(const Received&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Received& r)
{
    return os << "{w" << r.window << " " << (r.message - WM_APP) << " " << r.code << "}";
}

class RecordingWindow : public CWnd {
public:
    RecordingWindow(int index, std::vector<Received>& log) : m_index(index), m_log(log) {}

    LRESULT WindowProc(UINT message, WPARAM, LPARAM lParam) override
    {
        const int code = CommandCode(lParam);
        m_log.push_back({m_index, message, code});
        if (onMessage)
            onMessage(message, code);
        return 0;
    }

    std::function<void(UINT, int)> onMessage;

private:
    int m_index;
    std::vector<Received>& m_log;
};

// A temporary folder, a profile of its own and recorded message boxes per test (IsolatedTest).
class DocTest : public IsolatedTest {
protected:
    void TearDown() override
    {
        doc.reset();
        IsolatedTest::TearDown();
    }

    std::string Path(const std::string& name) const { return PathOf(name); }

    CPastiqDoc& NewDoc()
    {
        doc.reset();
        doc = std::make_unique<CPastiqDoc>();
        return *doc;
    }

    // Writes a picture file of w x h whose pixel (x, y) is colour(x, y) as (blue, green, red).
    std::string WriteImage(const std::string& name, int w, int h,
                           const std::function<cv::Vec3b(int, int)>& colour) const
    {
        cv::Mat m(h, w, CV_8UC3);
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++)
                m.at<cv::Vec3b>(y, x) = colour(x, y);
        const std::string path = Path(name);
        EXPECT_TRUE(cv::imwrite(path, m));
        return path;
    }
    // A flat picture: no keypoints.
    std::string WriteFlat(const std::string& name, int w, int h, int level = 128) const
    {
        return WriteImage(name, w, h, [level](int, int) {
            return cv::Vec3b(static_cast<uchar>(level), static_cast<uchar>(level), static_cast<uchar>(level));
        });
    }

    // Three windows as the document's views, recording into `received`.
    void AttachRecorders()
    {
        for (int i = 0; i < 3; i++) {
            windows.push_back(std::make_unique<RecordingWindow>(i, received));
            doc->AddView(windows.back().get());
        }
    }

    // The codes the first window received, as (message, code) in order.
    std::vector<std::pair<UINT, int>> CodesSeenByFirstView() const
    {
        std::vector<std::pair<UINT, int>> out;
        for (const Received& r : received)
            if (r.window == 0)
                out.emplace_back(r.message, r.code);
        return out;
    }

    std::unique_ptr<CPastiqDoc> doc;
    std::vector<Received> received;
    std::vector<std::unique_ptr<RecordingWindow>> windows;
};

using Codes = std::vector<std::pair<UINT, int>>;
