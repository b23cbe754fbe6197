/*
 * Wraps a QProgressBar as a progress control. Create makes a bar from 0 to 100 without text or
 * focus. The setters keep the position within the range and return the previous one, and
 * WindowProc maps the PBM_ messages onto these same methods.
 */
#include "platform/afxgui/CProgressCtrl.h"

#include <QProgressBar>

#include <algorithm>

IMPLEMENT_DYNAMIC(CProgressCtrl, CWidgetWnd)

BEGIN_MESSAGE_MAP(CProgressCtrl, CWidgetWnd)
END_MESSAGE_MAP()

CProgressCtrl::CProgressCtrl() = default;
CProgressCtrl::~CProgressCtrl() = default;

BOOL CProgressCtrl::Create(DWORD dwStyle, const RECT& rect, CWidgetWnd* pParentWnd, UINT nID)
{
    auto* bar = new QProgressBar;
    bar->setRange(0, 100);
    bar->setValue(0);
    bar->setTextVisible(false);
    if (!CreateControl(bar, dwStyle, rect, pParentWnd, nID))
        return FALSE;
    bar->setFocusPolicy(Qt::NoFocus); // it only shows; a click leaves the focus where it is
    return TRUE;
}

void CProgressCtrl::SetRange(short nLower, short nUpper)
{
    if (auto* bar = qobject_cast<QProgressBar*>(GetWidget())) {
        const int pos = bar->value();
        bar->setRange(nLower, nUpper);
        // The current position is clamped into the new range, so position 80 with range 0..50
        // becomes 50.
        bar->setValue(std::clamp(pos, static_cast<int>(nLower), static_cast<int>(nUpper)));
    }
}

int CProgressCtrl::SetPos(int nPos)
{
    auto* bar = qobject_cast<QProgressBar*>(GetWidget());
    if (!bar)
        return 0;
    const int previous = bar->value();
    // Out-of-range positions are clamped. Without a widget the call returns 0 and changes nothing.
    bar->setValue(std::clamp(nPos, bar->minimum(), bar->maximum()));
    return previous;
}

int CProgressCtrl::OffsetPos(int nPos)
{
    // This is a relative move through SetPos, so it is clamped the same way and returns the old
    // position.
    return SetPos(GetPos() + nPos);
}

int CProgressCtrl::SetStep(int nStep)
{
    const int previous = m_nStep;
    // The step is only stored here; StepIt reads it.
    m_nStep = nStep;
    return previous;
}

int CProgressCtrl::StepIt()
{
    auto* bar = qobject_cast<QProgressBar*>(GetWidget());
    if (!bar)
        return 0;
    const int previous = bar->value();
    // For example, range 0..100, position 95 and step 10 give 105, which wraps to 5.
    int next = previous + m_nStep;
    if (next > bar->maximum()) // the platform's bar wraps round to the start
        next = bar->minimum() + (next - bar->maximum());
    // The clamp catches a step beyond a whole range and a negative step below the minimum.
    bar->setValue(std::clamp(next, bar->minimum(), bar->maximum()));
    return previous;
}

int CProgressCtrl::GetPos() const
{
    auto* bar = qobject_cast<QProgressBar*>(GetWidget());
    return bar ? bar->value() : 0;
}

LRESULT CProgressCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case PBM_SETRANGE:
        // The lower bound sits in lParam's low word and the upper bound in its high word, each
        // read as a signed 16-bit value.
        SetRange(static_cast<short>(lParam & 0xFFFF), static_cast<short>((lParam >> 16) & 0xFFFF));
        return 0;
    case PBM_SETPOS:
        return SetPos(static_cast<int>(wParam));
    case PBM_DELTAPOS:
        return OffsetPos(static_cast<int>(wParam));
    case PBM_SETSTEP:
        return SetStep(static_cast<int>(wParam));
    case PBM_STEPIT:
        return StepIt();
    case PBM_GETPOS:
        return GetPos();
    default:
        return CWidgetWnd::WindowProc(message, wParam, lParam);
    }
}
