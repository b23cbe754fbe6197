/*
 * Moves values between a dialog's controls and variables, in the direction set by
 * m_bSaveAndValidate, and checks them. The DDX routines that read a control first call PrepareCtrl
 * or PrepareEditCtrl, which record the control's id and whether it is an edit. On bad input, a
 * routine shows a message and calls Fail. Fail puts the focus on the recorded control and throws
 * CUserException, ending the exchange. A control id not found in the dialog is skipped.
 */
#include "platform/afxgui/CDataExchange.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QLineEdit>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

#include "platform/afx/MessageBox.h"
#include "platform/afxgui/CButton.h"
#include "platform/afxgui/CSliderCtrl.h"

namespace {

// A whole text that is one decimal integer (blanks around it allowed) within int's range.
bool parseInt(const CString& text, int& value)
{
    const char* begin = text.c_str();
    char* end = nullptr;
    errno = 0;
    // strtol skips leading blanks. end == begin means no digits were read, and the range check
    // rejects values that fit in long but not in int.
    const long v = std::strtol(begin, &end, 10);
    if (end == begin || errno == ERANGE || v < INT_MIN || v > INT_MAX)
        return false;
    // Example: " 12 " gives 12, while "12a" and "" fail.
    while (*end == ' ' || *end == '\t')
        ++end;
    if (*end != '\0')
        return false;
    value = static_cast<int>(v);
    return true;
}

CString replaceAll(CString text, const CString& from, const CString& to)
{
    // Searching resumes after the inserted text, so a replacement that contains the pattern is not
    // replaced again.
    for (size_t at = text.find(from); at != CString::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

} // namespace

CDataExchange::CDataExchange(CWidgetWnd* pDlgWnd, BOOL bSaveAndValidate)
    : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd)
{}

CWidgetWnd* CDataExchange::PrepareCtrl(int nIDC)
{
    // Recorded for Fail, which acts on the last prepared control.
    m_idLastControl = nIDC;
    m_bEditLastControl = FALSE;
    return m_pDlgWnd ? m_pDlgWnd->GetDlgItem(nIDC) : nullptr;
}

CWidgetWnd* CDataExchange::PrepareEditCtrl(int nIDC)
{
    CWidgetWnd* control = PrepareCtrl(nIDC);
    m_bEditLastControl = TRUE;
    return control;
}

void CDataExchange::Fail()
{
    // An id of 0 means no control was prepared, so Fail then only throws.
    if (m_pDlgWnd && m_idLastControl != 0) {
        if (CWidgetWnd* control = m_pDlgWnd->GetDlgItem(m_idLastControl)) {
            control->SetFocus();
            // Text is selected only in edit controls prepared through PrepareEditCtrl, so the user
            // can type over the rejected value.
            if (auto* edit = qobject_cast<QLineEdit*>(control->GetWidget()); edit && m_bEditLastControl)
                edit->selectAll();
        }
    }
    throw CUserException();
}

void DDX_Text(CDataExchange* pDX, int nIDC, int& value)
{
    CWidgetWnd* control = pDX->PrepareEditCtrl(nIDC);
    if (!control)
        return;
    if (pDX->m_bSaveAndValidate) {
        int read = 0;
        // Fail throws, so on bad text value keeps its previous content.
        if (!parseInt(control->GetWindowText(), read)) {
            AfxMessageBox("整数を入力してください。");
            pDX->Fail();
        }
        value = read;
    } else {
        CString text;
        text.Format("%d", value);
        control->SetWindowText(text.c_str());
    }
}

void DDX_Text(CDataExchange* pDX, int nIDC, CString& value)
{
    CWidgetWnd* control = pDX->PrepareEditCtrl(nIDC);
    if (!control)
        return;
    if (pDX->m_bSaveAndValidate)
        value = control->GetWindowText();
    else
        control->SetWindowText(value.c_str());
}

void DDX_Radio(CDataExchange* pDX, int nIDC, int& value)
{
    CWidgetWnd* first = pDX->PrepareCtrl(nIDC);
    auto* button = first ? qobject_cast<QAbstractButton*>(first->GetWidget()) : nullptr;
    if (!button)
        return;
    // A button that is in no group counts as a group of one; indices follow the group's own button
    // list.
    const QList<QAbstractButton*> group = button->group() ? button->group()->buttons()
                                                          : QList<QAbstractButton*>{button};
    if (pDX->m_bSaveAndValidate) {
        // -1 when none is checked. Example: with the second button checked, value becomes 1.
        value = -1;
        for (qsizetype i = 0; i < group.size(); ++i)
            if (group[i]->isChecked())
                value = static_cast<int>(i);
        return;
    }
    // The button at index value is checked and the rest are unchecked, so an out-of-range value
    // such as -1 leaves all unchecked. Buttons with no CButton object are left as they are.
    for (qsizetype i = 0; i < group.size(); ++i)
        if (auto* b = dynamic_cast<CButton*>(CWidgetWnd::FromWidget(group[i])))
            b->SetCheck(i == value ? BST_CHECKED : BST_UNCHECKED);
}

void DDX_Check(CDataExchange* pDX, int nIDC, int& value)
{
    // dynamic_cast gives null when the control is missing or is not a CButton, and the exchange
    // then skips it.
    auto* box = dynamic_cast<CButton*>(pDX->PrepareCtrl(nIDC));
    if (!box)
        return;
    if (pDX->m_bSaveAndValidate)
        value = box->GetCheck();
    else
        box->SetCheck(value);
}

void DDX_Slider(CDataExchange* pDX, int nIDC, int& value)
{
    auto* slider = dynamic_cast<CSliderCtrl*>(pDX->PrepareCtrl(nIDC));
    if (!slider)
        return;
    if (pDX->m_bSaveAndValidate)
        value = slider->GetPos();
    else
        slider->SetPos(value);
}

void DDX_Control(CDataExchange* pDX, int nIDC, CWidgetWnd& rControl)
{
    // A control that already has a widget is left alone, so calling this on every exchange
    // attaches it only the first time.
    if (!rControl.GetWidget())
        rControl.SubclassDlgItem(static_cast<UINT>(nIDC), pDX->m_pDlgWnd);
}

// Takes no id: Fail focuses the control prepared by the DDX call just before, so this should
// follow the DDX call for the same value. When loading, nothing is checked.
void DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal)
{
    if (!pDX->m_bSaveAndValidate || (value >= minVal && value <= maxVal))
        return;
    // Example: min 1 and max 10 give "1 から 10 までの整数を入力してください。".
    CString text = "%1 から %2 までの整数を入力してください。";
    text = replaceAll(text, "%1", std::to_string(minVal));
    text = replaceAll(text, "%2", std::to_string(maxVal));
    AfxMessageBox(text.c_str());
    pDX->Fail();
}
