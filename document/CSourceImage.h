#pragma once
// The record of one input image: its path and adjustments, the decoded picture, the working
// image at the record's scale with everything derived from it, its analysis region and its SURF
// keypoints. States: empty (nothing loaded), decoded (m_loaded set), prepared (m_working set).
#include "platform/afx/CObList.h"
#include "platform/afx/CString.h"
#include "platform/ipl/Ipl.h"
#include "toolkit/CDecodedPicture.h"
#include "toolkit/CImageFunc.h"

class CSourceImage {
public:
    CSourceImage();
    ~CSourceImage();
    CSourceImage(const CSourceImage&) = delete;
    CSourceImage& operator=(const CSourceImage&) = delete;

    // Drops everything derived from the decoded image (working, adjusted and gray images, the
    // planes, the histograms, the picture's bits). Keeps the path, the adjustments, the loaded
    // image, the keypoints, the region and the scale.
    void Reset();
    // Builds the working image at m_scale from the loaded image (or from the plug-in picture),
    // the adjusted copy, the nine planes and the gray plane, then finds the keypoints.
    void Prepare();
    // Exchanges the decoded picture and everything prepared from it (the images, the keypoints,
    // the scale and the histograms) with `other`'s; the path, the adjustments, the region and the
    // seam choice stay. Allocates nothing, so a record prepared apart can be taken whole.
    void SwapPicture(CSourceImage& other) noexcept;
    // Replaces the keypoint list with the SURF keypoints of the red plane.
    void ExtractKeypoints();
    // The working image's width and height for a loaded picture of `width` x `height` at
    // `scale`; false when no RGBA image of that size can be made.
    static bool WorkingSize(int width, int height, double scale, int* workingWidth, int* workingHeight);

    CString m_file;
    int m_histAtSeam = 0;   // 1: histograms cover the seam strip, 0: the whole image
    int m_contrast[3] = {}; // R, G, B; 0 leaves the channel unchanged
    int m_bright[3] = {};
    int m_hist[4][256] = {};   // luminance, R, G, B inside the analysis region
    CDecodedPicture m_picture; // width and height -1 after a decode without the plug-ins
    IplImage* m_loaded = nullptr;
    IplImage* m_working = nullptr;
    IplImage* m_adjusted = nullptr;
    IplImage* m_planes[3] = {};
    IplImage* m_adjustedPlanes[3] = {};
    IplImage* m_tempPlanes[3] = {}; // [1], [2] share [0]'s pixels
    IplImage* m_gray = nullptr;     // shares m_tempPlanes[0]'s pixels
    IplROI* m_roi = nullptr;        // the analysis region, attached only while an analysis runs
    CImageFunc m_imageFunc;
    CObList m_keypoints{10}; // CSurfPt*, owned
    double m_scale = 1.0;

private:
    // The first-step planes and the gray plane hold only what one adjustment or one histogram
    // count passes from one operation to the next, and no two of them are in use at once: all
    // four are views of the one white plane that m_tempPlanes[0] owns.
    void MakeScratch(int width, int height);
    void ReleaseScratch();
    void DeleteKeypoints();
};
