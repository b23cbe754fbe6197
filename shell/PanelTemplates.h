#pragma once
// The side panels' dialog templates and the ids of their controls.
#include "platform/win/WinTypes.h"

constexpr UINT IDD_LEFTVIEW = 134;
constexpr UINT IDD_RIGHTVIEW = 135;

// Channel shown: luminance, red, green, blue (one radio group).
constexpr int IDC_RADIO_LUMINANCE = 1008;
constexpr int IDC_RADIO_RED = 1009;
constexpr int IDC_RADIO_GREEN = 1010;
constexpr int IDC_RADIO_BLUE = 1011;
// Value adjusted: contrast, brightness.
constexpr int IDC_RADIO_CONTRAST = 1013;
constexpr int IDC_RADIO_BRIGHTNESS = 1015;
// Histogram area: whole image, seam strip.
constexpr int IDC_RADIO_WHOLE = 1019;
constexpr int IDC_RADIO_SEAM = 1021;
// Rows used by matching: the whole boundary, the quiet rows.
constexpr int IDC_RADIO_MATCH_ALL = 1071;
constexpr int IDC_RADIO_MATCH_QUIET = 1072;
constexpr int IDC_VALUE_SLIDER = 1006;
constexpr int IDC_VALUE_EDIT = 1007;
// Automatic adjustment.
constexpr int IDC_AUTO_RGB = 1018;
constexpr int IDC_AUTO_RED = 1030;
constexpr int IDC_AUTO_GREEN = 1032;
constexpr int IDC_AUTO_BLUE = 1036;
// Matching image 1 to image 2.
constexpr int IDC_MATCH_RGB = 1016;
constexpr int IDC_MATCH_RED = 1023;
constexpr int IDC_MATCH_GREEN = 1025;
constexpr int IDC_MATCH_BLUE = 1027;
constexpr int IDC_STRIP_WIDTH = 1066;
constexpr int IDC_NOISE_AMOUNT = 1067;

// Registers templates IDD_LEFTVIEW and IDD_RIGHTVIEW (once; later calls do nothing).
void RegisterPanelTemplates();
