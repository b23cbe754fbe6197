/*
 * Creates button controls whose kind is chosen by the style's type bits, and keeps their checked
 * state and text. Radio buttons are grouped per parent: the parent widget carries a dynamic
 * property pointing at its current QButtonGroup. A WS_GROUP radio replaces that group, and
 * AfxEndRadioGroup clears it. Each button's click reaches the parent as BN_CLICKED through
 * NotifyParent.
 */
#include "platform/afxgui/CButton.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>

namespace {

// Name of the dynamic property on a parent widget that stores its current QButtonGroup as a
// QObject pointer.
const char kRadioGroup[] = "afxRadioGroup";

// A check box or radio button takes a click anywhere in its rectangle, not only on its mark and
// text, as the template's controls do on the platform they come from.
template <class Base>
class WholeRectButton : public Base {
public:
    using Base::Base;

protected:
    bool hitButton(const QPoint& pos) const override { return this->rect().contains(pos); }
};

// Null when the parent has never had a radio button or AfxEndRadioGroup has cleared the property.
QButtonGroup* currentGroup(QWidget* parent)
{
    return qobject_cast<QButtonGroup*>(parent->property(kRadioGroup).value<QObject*>());
}

} // namespace

IMPLEMENT_DYNAMIC(CButton, CWidgetWnd)

BEGIN_MESSAGE_MAP(CButton, CWidgetWnd)
END_MESSAGE_MAP()

CButton::CButton() = default;
CButton::~CButton() = default;

void AfxEndRadioGroup(CWidgetWnd* parent)
{
    // With the property cleared, the next radio button created in this parent opens a new group
    // even without WS_GROUP.
    if (parent && parent->GetWidget())
        parent->GetWidget()->setProperty(kRadioGroup, QVariant());
}

BOOL CButton::Create(const char* lpszCaption, DWORD dwStyle, const RECT& rect, CWidgetWnd* pParentWnd, UINT nID)
{
    if (!pParentWnd || !pParentWnd->GetWidget())
        return FALSE;
    const QString caption = QString::fromUtf8(lpszCaption ? lpszCaption : "");
    QAbstractButton* button = nullptr;
    QWidget* widget = nullptr;
    // Only the low four bits choose the kind; any value not listed, including BS_PUSHBUTTON and
    // BS_DEFPUSHBUTTON, becomes a push button.
    switch (dwStyle & BS_TYPEMASK) {
    case BS_GROUPBOX:
        widget = new QGroupBox(caption);
        // A group box only frames the controls listed with it, before or after it: clicks pass
        // through it to what lies beneath, and it never takes the focus.
        widget->setAttribute(Qt::WA_TransparentForMouseEvents);
        break;
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
        widget = button = new WholeRectButton<QCheckBox>(caption);
        break;
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON: {
        auto* radio = new WholeRectButton<QRadioButton>(caption);
        // Qt's auto-exclusivity spans every sibling radio button of a parent, so it is turned off
        // and the QButtonGroup alone makes each group exclusive.
        radio->setAutoExclusive(false);
        QWidget* parent = pParentWnd->GetWidget();
        QButtonGroup* group = currentGroup(parent);
        // Example: radios A (WS_GROUP), B, C, then D (WS_GROUP). A opens group 1, B and C join it,
        // and D opens group 2. Each group is a child of the parent widget.
        if (!group || (dwStyle & WS_GROUP)) {
            group = new QButtonGroup(parent);
            parent->setProperty(kRadioGroup, QVariant::fromValue(static_cast<QObject*>(group)));
        }
        group->addButton(radio);
        widget = button = radio;
        break;
    }
    default: {
        auto* push = new QPushButton(caption);
        push->setDefault((dwStyle & BS_TYPEMASK) == BS_DEFPUSHBUTTON);
        // With autoDefault off, focusing a push button does not make it the default; only
        // BS_DEFPUSHBUTTON is.
        push->setAutoDefault(false);
        widget = button = push;
        break;
    }
    }
    if (!CreateControl(widget, dwStyle, rect, pParentWnd, nID))
        return FALSE;
    if ((dwStyle & BS_TYPEMASK) == BS_GROUPBOX) {
        widget->setFocusPolicy(Qt::NoFocus);
        widget->lower(); // drawn beneath its siblings, so it never hides a control it frames
    }
    // Group boxes send nothing. clicked is emitted on a user click, not on setChecked, so SetCheck
    // never produces BN_CLICKED.
    if (button)
        QObject::connect(button, &QAbstractButton::clicked, button,
                         [button] { NotifyParent(button, BN_CLICKED); });
    return TRUE;
}

int CButton::GetCheck() const
{
    auto* button = qobject_cast<QAbstractButton*>(GetWidget());
    // Any widget that is not a QAbstractButton, a group box included, reads as unchecked.
    return button && button->isChecked() ? BST_CHECKED : BST_UNCHECKED;
}

void CButton::SetCheck(int nCheck)
{
    auto* button = qobject_cast<QAbstractButton*>(GetWidget());
    if (!button)
        return;
    QButtonGroup* group = button->group();
    // An exclusive QButtonGroup will not uncheck its checked button, so exclusivity is lifted
    // around the uncheck and restored after it. Checking needs no such step, because the group
    // unchecks the former button itself.
    const bool exclusive = group && group->exclusive();
    if (exclusive && !nCheck)
        group->setExclusive(false);
    // Any non-zero value, 2 included, checks the button.
    button->setChecked(nCheck != 0);
    if (exclusive && !nCheck)
        group->setExclusive(true);
}

void CButton::SetWindowText(const char* text)
{
    const QString t = QString::fromUtf8(text ? text : "");
    if (auto* button = qobject_cast<QAbstractButton*>(GetWidget()))
        button->setText(t);
    else if (auto* box = qobject_cast<QGroupBox*>(GetWidget()))
        box->setTitle(t);
}

CString CButton::GetWindowText() const
{
    if (auto* button = qobject_cast<QAbstractButton*>(GetWidget()))
        return CString(button->text().toStdString());
    if (auto* box = qobject_cast<QGroupBox*>(GetWidget()))
        return CString(box->title().toStdString());
    return CString();
}
