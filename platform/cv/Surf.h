#pragma once
// SURF keypoint detection (fast-Hessian) on an 8-bit gray plane, in the manner of the old OpenCV
// C interface. Only the detector exists: no descriptor and no orientation are computed.
#include "platform/ipl/Ipl.h"

#include <vector>

struct CvPoint2D32f {
    float x = 0.0f;
    float y = 0.0f;
};

struct CvSURFParams {
    int extended = 0;              // 1: 128-value descriptors (kept for the record; none are made)
    double hessianThreshold = 0.0; // smallest normalised Hessian determinant that makes a keypoint
    int nOctaves = 4;
    int nOctaveLayers = 2; // layers per octave in which maxima are sought
};

struct CvSURFPoint {
    CvPoint2D32f pt;      // centre in image coordinates (pixel centres at whole numbers)
    int laplacian = 0;    // sign of the trace of the Hessian: -1 bright blob, 1 dark blob, 0 none
    int size = 0;         // side of the box filter that responds most, interpolated between layers
    float dir = 0.0f;     // orientation in degrees; always 0 here
    float hessian = 0.0f; // determinant at the detected maximum
};

// The parameters with the given threshold and descriptor flag; 4 octaves of 2 layers.
CvSURFParams cvSURFParams(double hessianThreshold, int extended);

// Replaces keypoints with the keypoints of image (a 1-channel 8-bit plane; an attached region
// limits the search to region ∩ image, and positions then count from the region's corner) and
// returns their number. mask must be null: with a mask, an image that is not an 8-bit plane, or
// nOctaves or nOctaveLayers outside 1..16, the list is left empty and 0 is returned. Keypoints
// come in a fixed order: octave, row, layer, column; the same plane always gives the same list,
// on any number of the image library's threads.
int cvExtractSURF(const IplImage* image, const IplImage* mask, std::vector<CvSURFPoint>& keypoints,
                  const CvSURFParams& params);
