#pragma once
// The codes of scroll notifications (WM_HSCROLL, WM_VSCROLL) for a user's action on a Qt slider
// or scroll bar. Scroll bars and sliders share the numbers (SB_ and TB_ codes).
#include "platform/win/WinTypes.h"

class QAbstractSlider;

constexpr UINT SB_LINEUP = 0;
constexpr UINT SB_LINEDOWN = 1;
constexpr UINT SB_PAGEUP = 2;
constexpr UINT SB_PAGEDOWN = 3;
constexpr UINT SB_THUMBPOSITION = 4;
constexpr UINT SB_THUMBTRACK = 5;
constexpr UINT SB_TOP = 6;
constexpr UINT SB_BOTTOM = 7;
constexpr UINT SB_ENDSCROLL = 8;

// The code of a QAbstractSlider::SliderAction.
UINT AfxScrollCodeOf(int sliderAction);

// Reports the user's actions on `control` as `message` (WM_HSCROLL or WM_VSCROLL): the action's
// code (with the position for the thumb codes), then SB_ENDSCROLL after every action but a drag;
// a released thumb gives SB_THUMBPOSITION and SB_ENDSCROLL.
// A control with its own object (a slider) moves to the new position first and tells the
// window holding it, with the object as lParam. A window's own scroll bar tells that window,
// with lParam 0, and does not move by itself: the window's scroll handling sets its position
// (a window that ignores the notification keeps its bar where it was). Positions set by the
// program report nothing.
void AfxReportScrollActions(QAbstractSlider* control, UINT message);

// The position of the thumb the last notification of `control` was about (while it is dragged,
// where it is dragged to), without the 16-bit limit of the notification's own position.
int AfxGetScrollTrackPos(const QAbstractSlider* control);
