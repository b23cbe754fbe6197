#pragma once
// The document's three broadcasts and their command codes. lParam of each message points to an
// int holding the code, valid only during the call; wParam is not used; receivers return 0.
#include "platform/win/WinTypes.h"

constexpr UINT WM_VIEW_COMMAND = WM_APP + 1;      // to the composite view
constexpr UINT WM_LEFTPANE_COMMAND = WM_APP + 2;  // to the left side panel
constexpr UINT WM_RIGHTPANE_COMMAND = WM_APP + 3; // to the right side panel

// The code a broadcast carries, read by its receiver during the call.
inline int CommandCode(LPARAM lParam)
{
    return *reinterpret_cast<const int*>(lParam);
}

// View codes (WM_VIEW_COMMAND).
constexpr int VC_TEST_FILL = 0;
constexpr int VC_DETAILED_FILL = 1;
constexpr int VC_REBUILD = 10;
constexpr int VC_REPAINT = 11;
constexpr int VC_CLEAR_RESULT = 12;
constexpr int VC_ADJUST_LEFT = 20;
constexpr int VC_ADJUST_RIGHT = 21;
constexpr int VC_HISTOGRAM_LEFT = 30;
constexpr int VC_HISTOGRAM_RIGHT = 31;
constexpr int VC_FILTER_REVERT = 40;

// Post-filters on the filled strip: one plane is 50 + 3 * kind + plane, all planes 80 + kind.
constexpr int FILTER_SHARPEN = 0;
constexpr int FILTER_NOISE = 1;
constexpr int FILTER_MEDIAN = 2;
constexpr int FILTER_BLUR = 3;
constexpr int FILTER_DILATE = 4;
constexpr int FILTER_ERODE = 5;
constexpr int PLANE_R = 0;
constexpr int PLANE_G = 1;
constexpr int PLANE_B = 2;
constexpr int PLANE_ALL = 4;

constexpr int VC_FILTER_FIRST = 50;
constexpr int VC_FILTER_RGB_FIRST = 80;
constexpr int FilterCode(int kind, int plane)
{
    return VC_FILTER_FIRST + 3 * kind + plane;
}

constexpr int VC_SHARPEN_R = FilterCode(FILTER_SHARPEN, PLANE_R); // 50
constexpr int VC_SHARPEN_G = FilterCode(FILTER_SHARPEN, PLANE_G);
constexpr int VC_SHARPEN_B = FilterCode(FILTER_SHARPEN, PLANE_B);
constexpr int VC_NOISE_R = FilterCode(FILTER_NOISE, PLANE_R);
constexpr int VC_NOISE_G = FilterCode(FILTER_NOISE, PLANE_G);
constexpr int VC_NOISE_B = FilterCode(FILTER_NOISE, PLANE_B);
constexpr int VC_MEDIAN_R = FilterCode(FILTER_MEDIAN, PLANE_R);
constexpr int VC_MEDIAN_G = FilterCode(FILTER_MEDIAN, PLANE_G);
constexpr int VC_MEDIAN_B = FilterCode(FILTER_MEDIAN, PLANE_B);
constexpr int VC_BLUR_R = FilterCode(FILTER_BLUR, PLANE_R);
constexpr int VC_BLUR_G = FilterCode(FILTER_BLUR, PLANE_G);
constexpr int VC_BLUR_B = FilterCode(FILTER_BLUR, PLANE_B);
constexpr int VC_DILATE_R = FilterCode(FILTER_DILATE, PLANE_R);
constexpr int VC_DILATE_G = FilterCode(FILTER_DILATE, PLANE_G);
constexpr int VC_DILATE_B = FilterCode(FILTER_DILATE, PLANE_B);
constexpr int VC_ERODE_R = FilterCode(FILTER_ERODE, PLANE_R);
constexpr int VC_ERODE_G = FilterCode(FILTER_ERODE, PLANE_G);
constexpr int VC_ERODE_B = FilterCode(FILTER_ERODE, PLANE_B);        // 67
constexpr int VC_SHARPEN_RGB = VC_FILTER_RGB_FIRST + FILTER_SHARPEN; // 80
constexpr int VC_NOISE_RGB = VC_FILTER_RGB_FIRST + FILTER_NOISE;
constexpr int VC_MEDIAN_RGB = VC_FILTER_RGB_FIRST + FILTER_MEDIAN;
constexpr int VC_BLUR_RGB = VC_FILTER_RGB_FIRST + FILTER_BLUR;
constexpr int VC_DILATE_RGB = VC_FILTER_RGB_FIRST + FILTER_DILATE;
constexpr int VC_ERODE_RGB = VC_FILTER_RGB_FIRST + FILTER_ERODE; // 85

constexpr int VC_MOVE_UP = 100;
constexpr int VC_MOVE_DOWN = 101;
constexpr int VC_MOVE_LEFT = 102;
constexpr int VC_MOVE_RIGHT = 103;
constexpr int VC_RESIZE_CANVAS = 200;
constexpr int VC_PLACE_RIGHT = 202;
constexpr int VC_RELEASE_DC = 300;
constexpr int VC_TRIM_LEFT = 500;
constexpr int VC_TRIM_RIGHT = 501;

// Panel codes (WM_LEFTPANE_COMMAND and WM_RIGHTPANE_COMMAND).
constexpr int PC_REDRAW = 0;
constexpr int PC_RESET = 1;
constexpr int PC_DISABLE = 2;
