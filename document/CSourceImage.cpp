#include "document/CSourceImage.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "document/CSurfPt.h"
#include "platform/cv/Surf.h"
#include "platform/ipl/IplImagePtr.h"

namespace {

// The SURF keypoints of a red plane (none without one), in detection order.
std::vector<CvSURFPoint> FindKeypoints(const IplImage* red)
{
    std::vector<CvSURFPoint> found;
    if (red)
        cvExtractSURF(red, nullptr, found, cvSURFParams(500.0, 1));
    return found;
}

// Appends one record per keypoint: its position truncated toward zero and its size.
void AppendKeypoints(CObList& list, const std::vector<CvSURFPoint>& found)
{
    for (const CvSURFPoint& k : found) {
        auto* point = new CSurfPt; // owned by the list
        point->m_pt = CPoint(static_cast<int>(k.pt.x), static_cast<int>(k.pt.y));
        point->m_size = k.size;
        list.AddTail(point);
    }
}

} // namespace

CSourceImage::CSourceImage()
{
    m_roi = iplCreateROI(0, 0, 0, 100, 100);
}

CSourceImage::~CSourceImage()
{
    Reset();
    m_imageFunc.ReleaseImage(&m_loaded);
    iplDeleteROI(m_roi);
    m_roi = nullptr;
    DeleteKeypoints();
}

void CSourceImage::Reset()
{
    delete[] m_picture.m_bits;
    m_picture.m_bits = nullptr;
    std::memset(m_hist, 0, sizeof m_hist);
    m_imageFunc.ReleaseImage(&m_working);
    m_imageFunc.ReleaseImage(&m_adjusted);
    ReleaseScratch();
    for (int i = 0; i < 3; i++) {
        m_imageFunc.ReleaseImage(&m_planes[i]);
        m_imageFunc.ReleaseImage(&m_adjustedPlanes[i]);
    }
}

void CSourceImage::Prepare()
{
    if (m_picture.m_width != -1 && m_picture.m_height != -1) {
        m_imageFunc.CreateRgbaImage(&m_loaded, m_picture.m_width, m_picture.m_height);
        m_imageFunc.CopyDibToImage(m_picture, m_loaded);
    }
    if (!m_loaded)
        return;

    const int lw = m_loaded->width;
    const int lh = m_loaded->height;
    // A scale that gives a working image no image can hold leaves the record unprepared, and so
    // does a working image there is no memory for: nothing is built from it.
    int ww = 0;
    int wh = 0;
    if (!WorkingSize(lw, lh, m_scale, &ww, &wh)) {
        m_imageFunc.ReleaseImage(&m_working);
        return;
    }
    m_imageFunc.CreateRgbaImage(&m_working, ww, wh);
    if (m_working && !m_working->imageData)
        m_imageFunc.ReleaseImage(&m_working);
    if (!m_working)
        return;

    if (ww == lw && wh == lh) {
        // At its own size the resize is a plain copy: the decoded picture goes straight into
        // the working image's RGBA layout, as it would through the intermediate image.
        iplCopy(m_loaded, m_working);
    } else {
        IplImagePtr rgba;
        m_imageFunc.CreateRgbaImage(rgba.Out(), lw, lh);
        iplCopy(m_loaded, rgba.get());
        iplResize(rgba.get(), m_working, ww, lw, wh, lh, IPL_INTER_CUBIC);
    }

    // The red plane first: the keypoints depend on it alone, so they are searched on a second
    // thread while this one makes the adjusted image and the white planes. Nothing the search
    // reads is written meanwhile, and the result is the same as searched after them.
    for (int c = 0; c < 3; c++)
        m_imageFunc.CreateGrayImage(&m_planes[c], ww, wh);
    m_imageFunc.SplitPlanes(m_working, m_planes[0], m_planes[1], m_planes[2]);
    std::vector<CvSURFPoint> found;
    {
        const IplImage* red = m_planes[0];
        std::jthread search;
        try {
            search = std::jthread([&found, red] { found = FindKeypoints(red); });
        } catch (const std::system_error&) {
            found = FindKeypoints(red); // no thread to be had: searched here and now
        }

        m_imageFunc.ReleaseImage(&m_adjusted);
        m_adjusted = iplCloneImage(m_working);
        for (int c = 0; c < 3; c++)
            m_imageFunc.CreateGrayImage(&m_adjustedPlanes[c], ww, wh);
        MakeScratch(ww, wh);
    } // the search has ended here
    DeleteKeypoints();
    AppendKeypoints(m_keypoints, found);
}

void CSourceImage::SwapPicture(CSourceImage& other) noexcept
{
    m_picture.Swap(other.m_picture);
    std::swap(m_loaded, other.m_loaded);
    std::swap(m_working, other.m_working);
    std::swap(m_adjusted, other.m_adjusted);
    std::swap(m_gray, other.m_gray);
    std::swap(m_planes, other.m_planes);
    std::swap(m_adjustedPlanes, other.m_adjustedPlanes);
    std::swap(m_tempPlanes, other.m_tempPlanes);
    std::swap(m_hist, other.m_hist);
    std::swap(m_scale, other.m_scale);
    m_keypoints.Swap(other.m_keypoints);
}

bool CSourceImage::WorkingSize(int width, int height, double scale, int* workingWidth, int* workingHeight)
{
    const double scaledWidth = width * scale;
    const double scaledHeight = height * scale;
    if (!(scaledWidth < INT_MAX && scaledHeight < INT_MAX))
        return false;
    // A picture of a pixel or two scaled down keeps at least one row and column.
    const long long w = std::max(1, static_cast<int>(scaledWidth));
    const long long h = std::max(1, static_cast<int>(scaledHeight));
    *workingWidth = static_cast<int>(w);
    *workingHeight = static_cast<int>(h);
    return 4 * w * h <= INT_MAX; // four bytes a pixel, rows of whole pixels
}

void CSourceImage::ExtractKeypoints()
{
    DeleteKeypoints();
    AppendKeypoints(m_keypoints, FindKeypoints(m_planes[0]));
}

void CSourceImage::MakeScratch(int width, int height)
{
    ReleaseScratch();
    m_imageFunc.CreateGrayImage(&m_tempPlanes[0], width, height);
    const IplImage* owner = m_tempPlanes[0];
    if (!owner || !owner->imageData)
        return;
    for (IplImage** image : {&m_tempPlanes[1], &m_tempPlanes[2], &m_gray}) {
        *image = iplCreateImageHeader(1, 0, IPL_DEPTH_8U, "GRAY", "GRAY", IPL_DATA_ORDER_PIXEL, IPL_ORIGIN_TL,
                                      IPL_ALIGN_4BYTES, width, height, nullptr);
        if (*image == nullptr)
            continue;
        iplSetBorderMode(*image, IPL_BORDER_REPLICATE, IPL_SIDE_ALL, 0);
        (*image)->imageData = owner->imageData;
        (*image)->imageSize = owner->imageSize;
    }
}

void CSourceImage::ReleaseScratch()
{
    // The borrowers let go of the pixels first, so that only their owner frees them.
    for (IplImage** image : {&m_tempPlanes[1], &m_tempPlanes[2], &m_gray}) {
        if (*image == nullptr)
            continue;
        (*image)->imageData = nullptr;
        (*image)->imageSize = 0;
        m_imageFunc.ReleaseImage(image);
    }
    m_imageFunc.ReleaseImage(&m_tempPlanes[0]);
}

void CSourceImage::DeleteKeypoints()
{
    for (POSITION pos = m_keypoints.GetHeadPosition(); pos;)
        delete static_cast<CSurfPt*>(m_keypoints.GetNext(pos));
    m_keypoints.RemoveAll();
}
