#pragma once
// Ids of the program's resources and commands.
#include "platform/win/WinTypes.h"

// Resources.
constexpr UINT IDD_ABOUTBOX = 100;
constexpr UINT IDR_MAINFRAME = 128;     // menu, accelerators, icon, document string, toolbar
constexpr UINT IDR_LARGE_TOOLBAR = 130; // the large toolbar's buttons
constexpr UINT IDI_MAKER = 132;         // the maker's emblem of the progress window
constexpr UINT IDB_BANNER = 143;        // the about box's title banner
constexpr UINT IDB_LARGE_TOOLBAR = 144; // the large toolbar's 48 x 30 pictures
constexpr UINT IDD_FILTER_BAR = 145;    // the post-filter dialog bar

// The program's commands.
constexpr UINT ID_TEST_FILL = 32773;
constexpr UINT ID_MOVE_UP = 32774;
constexpr UINT ID_MOVE_DOWN = 32775;
constexpr UINT ID_MOVE_LEFT = 32776;
constexpr UINT ID_MOVE_RIGHT = 32777;
constexpr UINT ID_TRIM_IMAGE1 = 32778;
constexpr UINT ID_TRIM_IMAGE2 = 32779;
constexpr UINT ID_DETAILED_FILL = 32791;
constexpr UINT ID_CLEAR_RESULT = 32792;
constexpr UINT ID_HELP_SEARCH = 32796;
constexpr UINT ID_HOME_PAGE = 32797;
constexpr UINT ID_ADD_BORDER = 32799;
constexpr UINT ID_DELETE_BORDER = 32800;
constexpr UINT ID_SHOW_TEACHING = 32801;
constexpr UINT ID_OPEN_IMAGES = 32802;
constexpr UINT ID_SAVE_LEFT_HISTOGRAM = 32803;
constexpr UINT ID_SYSTEM_SETTINGS = 32807;
constexpr UINT ID_SIZE_ADJUST_TOP = 32808;
constexpr UINT ID_SIZE_ADJUST_BOTTOM = 32809;
constexpr UINT ID_APPLY_SIZE_ADJUST = 32810;
constexpr UINT ID_MODIFY_BORDER = 32811;
constexpr UINT ID_SAVE_COMPOSITE = 32813;
constexpr UINT ID_SAVE_RIGHT_HISTOGRAM = 32814;

// The post-filter bar's buttons.
constexpr UINT IDC_FILTER_REVERT = 1062;
constexpr UINT IDC_SHARPEN_RGB = 1063;
constexpr UINT IDC_SHARPEN_R = 1000;
constexpr UINT IDC_SHARPEN_G = 1043;
constexpr UINT IDC_SHARPEN_B = 1044;
constexpr UINT IDC_NOISE_RGB = 1034;
constexpr UINT IDC_NOISE_R = 1045;
constexpr UINT IDC_NOISE_G = 1046;
constexpr UINT IDC_NOISE_B = 1047;
constexpr UINT IDC_MEDIAN_RGB = 1037;
constexpr UINT IDC_MEDIAN_R = 1048;
constexpr UINT IDC_MEDIAN_G = 1049;
constexpr UINT IDC_MEDIAN_B = 1050;
constexpr UINT IDC_BLUR_RGB = 1038;
constexpr UINT IDC_BLUR_R = 1052;
constexpr UINT IDC_BLUR_G = 1053;
constexpr UINT IDC_BLUR_B = 1054;
constexpr UINT IDC_DILATE_RGB = 1039;
constexpr UINT IDC_DILATE_R = 1055;
constexpr UINT IDC_DILATE_G = 1056;
constexpr UINT IDC_DILATE_B = 1057;
constexpr UINT IDC_ERODE_RGB = 1040;
constexpr UINT IDC_ERODE_R = 1058;
constexpr UINT IDC_ERODE_G = 1059;
constexpr UINT IDC_ERODE_B = 1061;
