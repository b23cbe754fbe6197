/*
 * Wraps a QComboBox as a list of strings with one selection, where -1 means none. A missing widget
 * or an index out of range gives CB_ERR.
 */
#include "platform/afxgui/CComboBox.h"

#include <QComboBox>

IMPLEMENT_DYNAMIC(CComboBox, CWidgetWnd)

BEGIN_MESSAGE_MAP(CComboBox, CWidgetWnd)
END_MESSAGE_MAP()

CComboBox::CComboBox() = default;
CComboBox::~CComboBox() = default;

BOOL CComboBox::Create(DWORD dwStyle, const RECT& rect, CWidgetWnd* pParentWnd, UINT nID)
{
    return CreateControl(new QComboBox, dwStyle, rect, pParentWnd, nID);
}

int CComboBox::AddString(const char* text)
{
    auto* box = qobject_cast<QComboBox*>(GetWidget());
    if (!box)
        return CB_ERR;
    box->addItem(QString::fromUtf8(text ? text : ""));
    // QComboBox selects the first item added to an empty box, so the index is reset to -1. Later
    // additions leave the selection as it is.
    if (box->count() == 1)
        box->setCurrentIndex(-1);   // adding selects nothing
    // Items are appended, so the third string added returns 2.
    return box->count() - 1;
}

void CComboBox::ResetContent()
{
    if (auto* box = qobject_cast<QComboBox*>(GetWidget()))
        box->clear();
}

int CComboBox::GetCount() const
{
    auto* box = qobject_cast<QComboBox*>(GetWidget());
    return box ? box->count() : 0;
}

int CComboBox::GetCurSel() const
{
    auto* box = qobject_cast<QComboBox*>(GetWidget());
    // With nothing selected this returns -1, the same value as CB_ERR, so no selection and no
    // widget look alike to the caller.
    return box ? box->currentIndex() : CB_ERR;
}

int CComboBox::SetCurSel(int nSelect)
{
    auto* box = qobject_cast<QComboBox*>(GetWidget());
    if (!box)
        return CB_ERR;
    // Example: with 3 items, SetCurSel(3) or SetCurSel(-1) clears the selection and returns
    // CB_ERR.
    if (nSelect < 0 || nSelect >= box->count()) {
        box->setCurrentIndex(-1);
        return CB_ERR;
    }
    box->setCurrentIndex(nSelect);
    return nSelect;
}

CString CComboBox::GetLBText(int nIndex) const
{
    auto* box = qobject_cast<QComboBox*>(GetWidget());
    return box && nIndex >= 0 && nIndex < box->count() ? CString(box->itemText(nIndex).toStdString()) : CString();
}
