#include "platform/afxgui/ScrollCodes.h"

#include <QAbstractSlider>

#include "platform/afxgui/CWidgetWnd.h"

UINT AfxScrollCodeOf(int sliderAction)
{
    switch (sliderAction) {
    case QAbstractSlider::SliderSingleStepAdd: return SB_LINEDOWN;
    case QAbstractSlider::SliderSingleStepSub: return SB_LINEUP;
    case QAbstractSlider::SliderPageStepAdd: return SB_PAGEDOWN;
    case QAbstractSlider::SliderPageStepSub: return SB_PAGEUP;
    case QAbstractSlider::SliderToMinimum: return SB_TOP;
    case QAbstractSlider::SliderToMaximum: return SB_BOTTOM;
    default: return SB_THUMBTRACK;
    }
}

namespace {

void send(QAbstractSlider* control, UINT message, UINT code)
{
    CWidgetWnd* own = CWidgetWnd::FromWidget(control);
    CWidgetWnd* target = own ? own->GetParent() : CWidgetWnd::FromWidget(control->parentWidget());
    if (!target)
        return;
    const LPARAM lParam = reinterpret_cast<LPARAM>(own);
    const UINT pos = (code == SB_THUMBTRACK || code == SB_THUMBPOSITION) ? static_cast<UINT>(control->value()) : 0;
    target->SendMessage(message, MAKEWPARAM(code, pos), lParam);
}

} // namespace

void AfxReportScrollActions(QAbstractSlider* control, UINT message)
{
    QObject::connect(control, &QAbstractSlider::actionTriggered, control, [=](int action) {
        if (action == QAbstractSlider::SliderNoAction)
            return;
        control->setValue(control->sliderPosition());
        const UINT code = AfxScrollCodeOf(action);
        send(control, message, code);
        if (code != SB_THUMBTRACK)
            send(control, message, SB_ENDSCROLL);
    });
    QObject::connect(control, &QAbstractSlider::sliderReleased, control, [=] {
        send(control, message, SB_THUMBPOSITION);
        send(control, message, SB_ENDSCROLL);
    });
}
