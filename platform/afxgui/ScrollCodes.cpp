/*
 * Turns Qt slider actions into scroll notifications sent to the window holding the control. The
 * reported position is recorded on the control so that a handler can read it back in full.
 */
#include "platform/afxgui/ScrollCodes.h"

#include <QAbstractSlider>
#include <QVariant>

#include "platform/afxgui/CWidgetWnd.h"

UINT AfxScrollCodeOf(int sliderAction)
{
    switch (sliderAction) {
    case QAbstractSlider::SliderSingleStepAdd:
        return SB_LINEDOWN;
    case QAbstractSlider::SliderSingleStepSub:
        return SB_LINEUP;
    case QAbstractSlider::SliderPageStepAdd:
        return SB_PAGEDOWN;
    case QAbstractSlider::SliderPageStepSub:
        return SB_PAGEUP;
    case QAbstractSlider::SliderToMinimum:
        return SB_TOP;
    case QAbstractSlider::SliderToMaximum:
        return SB_BOTTOM;
    // Every other action, a drag's move included, reports as SB_THUMBTRACK.
    default:
        return SB_THUMBTRACK;
    }
}

namespace {

const char kTrackPosition[] = "afxTrackPosition";

void send(QAbstractSlider* control, UINT message, UINT code, int position)
{
    CWidgetWnd* own = CWidgetWnd::FromWidget(control);
    // A slider's object reports to its parent object; a window's own bar has no object, so the
    // object of its parent widget is told and lParam is null.
    CWidgetWnd* target = own ? own->GetParent() : CWidgetWnd::FromWidget(control->parentWidget());
    if (!target)
        return;
    const LPARAM lParam = reinterpret_cast<LPARAM>(own);
    const bool thumb = code == SB_THUMBTRACK || code == SB_THUMBPOSITION;
    // The position is stored before sending so that a handler calling AfxGetScrollTrackPos sees
    // it; wParam keeps only its low 16 bits, so 70000 arrives as 4464.
    control->setProperty(kTrackPosition, position);
    target->SendMessage(message, MAKEWPARAM(code, thumb ? static_cast<UINT>(position) : 0), lParam);
}

} // namespace

void AfxReportScrollActions(QAbstractSlider* control, UINT message)
{
    // A window's own scroll bar is one without an object of its own.
    const bool ownBar = CWidgetWnd::FromWidget(control) == nullptr;
    QObject::connect(control, &QAbstractSlider::actionTriggered, control, [=](int action) {
        if (action == QAbstractSlider::SliderNoAction)
            return;
        const int position = control->sliderPosition();
        // A slider moves itself; a window's own bar stays where it is until the window sets its
        // position in answer to the notification.
        control->setSliderPosition(ownBar ? control->value() : position);
        if (!ownBar)
            control->setValue(position);
        const UINT code = AfxScrollCodeOf(action);
        send(control, message, code, position);
        // A drag's moves get no SB_ENDSCROLL here; the release handler below sends it.
        if (code != SB_THUMBTRACK)
            send(control, message, SB_ENDSCROLL, position);
    });
    QObject::connect(control, &QAbstractSlider::sliderReleased, control, [=] {
        send(control, message, SB_THUMBPOSITION, control->sliderPosition());
        send(control, message, SB_ENDSCROLL, control->sliderPosition());
    });
}

int AfxGetScrollTrackPos(const QAbstractSlider* control)
{
    const QVariant position = control->property(kTrackPosition);
    // Before the first notification the property is unset, so the control's current value is
    // returned.
    return position.isValid() ? position.toInt() : control->value();
}
