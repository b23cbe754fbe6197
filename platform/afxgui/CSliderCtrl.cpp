/*
 * Wraps a horizontal QSlider as a trackbar. Create sets the default range and steps, adds tick
 * marks for TBS_AUTOTICKS, registers the widget through CreateControl and reports the user's moves
 * to the parent as WM_HSCROLL. Each accessor finds the slider by qobject_cast on the held widget,
 * so before Create or after a failed one the setters do nothing and the getters return 0.
 * WindowProc maps the TBM_ messages onto these members and passes any other message to CWidgetWnd.
 */
#include "platform/afxgui/CSliderCtrl.h"

#include <QSlider>

#include <algorithm>

#include "platform/afxgui/DialogTemplates.h"
#include "platform/afxgui/ScrollCodes.h"

IMPLEMENT_DYNAMIC(CSliderCtrl, CWidgetWnd)

BEGIN_MESSAGE_MAP(CSliderCtrl, CWidgetWnd)
END_MESSAGE_MAP()

CSliderCtrl::CSliderCtrl() = default;
CSliderCtrl::~CSliderCtrl() = default;

BOOL CSliderCtrl::Create(DWORD dwStyle, const RECT& rect, CWidgetWnd* pParentWnd, UINT nID)
{
    auto* slider = new QSlider(Qt::Horizontal);
    slider->setRange(0, 100);
    slider->setSingleStep(1);
    slider->setPageStep(20);
    // Without TBS_AUTOTICKS no ticks are drawn; with it, TBS_TOP puts them above and its absence
    // below.
    if (dwStyle & TBS_AUTOTICKS)
        slider->setTickPosition((dwStyle & TBS_TOP) ? QSlider::TicksAbove : QSlider::TicksBelow);
    if (!CreateControl(slider, dwStyle, rect, pParentWnd, nID))
        return FALSE;
    // Scroll reporting is hooked up only once CreateControl has succeeded.
    AfxReportScrollActions(slider, WM_HSCROLL);
    return TRUE;
}

// The redraw flag is ignored. QSlider keeps its value inside the new range, and a maximum below
// the minimum is raised to the minimum.
void CSliderCtrl::SetRange(int nMin, int nMax, BOOL)
{
    if (auto* s = qobject_cast<QSlider*>(GetWidget()))
        s->setRange(nMin, nMax);
}

void CSliderCtrl::SetRangeMin(int nMin, BOOL)
{
    if (auto* s = qobject_cast<QSlider*>(GetWidget()))
        s->setMinimum(nMin);
}

void CSliderCtrl::SetRangeMax(int nMax, BOOL)
{
    if (auto* s = qobject_cast<QSlider*>(GetWidget()))
        s->setMaximum(nMax);
}

int CSliderCtrl::GetRangeMin() const
{
    auto* s = qobject_cast<QSlider*>(GetWidget());
    return s ? s->minimum() : 0;
}

int CSliderCtrl::GetRangeMax() const
{
    auto* s = qobject_cast<QSlider*>(GetWidget());
    return s ? s->maximum() : 0;
}

void CSliderCtrl::SetPos(int nPos)
{
    if (auto* s = qobject_cast<QSlider*>(GetWidget()))
        s->setValue(std::clamp(nPos, s->minimum(), s->maximum()));
}

int CSliderCtrl::GetPos() const
{
    auto* s = qobject_cast<QSlider*>(GetWidget());
    return s ? s->value() : 0;
}

// Returns the previous page step, or 0 when there is no slider.
int CSliderCtrl::SetPageSize(int nSize)
{
    auto* s = qobject_cast<QSlider*>(GetWidget());
    if (!s)
        return 0;
    const int previous = s->pageStep();
    s->setPageStep(nSize);
    return previous;
}

int CSliderCtrl::GetPageSize() const
{
    auto* s = qobject_cast<QSlider*>(GetWidget());
    return s ? s->pageStep() : 0;
}

int CSliderCtrl::SetLineSize(int nSize)
{
    auto* s = qobject_cast<QSlider*>(GetWidget());
    if (!s)
        return 0;
    const int previous = s->singleStep();
    s->setSingleStep(nSize);
    return previous;
}

int CSliderCtrl::GetLineSize() const
{
    auto* s = qobject_cast<QSlider*>(GetWidget());
    return s ? s->singleStep() : 0;
}

LRESULT CSliderCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The low and high words of lParam, each sign-extended from 16 bits as MAKELPARAM packs them:
    // MAKELPARAM(-10, 50) gives low -10 and high 50. Only TBM_SETRANGE uses them.
    const int low = static_cast<short>(lParam & 0xFFFF);
    const int high = static_cast<short>((lParam >> 16) & 0xFFFF);
    switch (message) {
    case TBM_GETPOS:
        return GetPos();
    case TBM_GETRANGEMIN:
        return GetRangeMin();
    case TBM_GETRANGEMAX:
        return GetRangeMax();
    case TBM_SETPOS:
        // TBM_SETPOS and the single-bound messages take the whole lParam as the value; their
        // wParam is not used.
        SetPos(static_cast<int>(lParam));
        return 0;
    case TBM_SETRANGE:
        SetRange(low, high, static_cast<BOOL>(wParam));
        return 0;
    case TBM_SETRANGEMIN:
        SetRangeMin(static_cast<int>(lParam));
        return 0;
    case TBM_SETRANGEMAX:
        SetRangeMax(static_cast<int>(lParam));
        return 0;
    case TBM_SETPAGESIZE:
        // The page and line setters return the previous step as the message result.
        return SetPageSize(static_cast<int>(lParam));
    case TBM_GETPAGESIZE:
        return GetPageSize();
    case TBM_SETLINESIZE:
        return SetLineSize(static_cast<int>(lParam));
    case TBM_GETLINESIZE:
        return GetLineSize();
    default:
        return CWidgetWnd::WindowProc(message, wParam, lParam);
    }
}
