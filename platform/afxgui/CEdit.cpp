/*
 * Wraps a QLineEdit. The style bits set read-only and frame before CreateControl places it, and
 * only textEdited, which Qt emits for the user's edits and not for setText, becomes EN_CHANGE.
 */
#include "platform/afxgui/CEdit.h"

#include <QLineEdit>

#include "platform/afxgui/DialogTemplates.h"

IMPLEMENT_DYNAMIC(CEdit, CWidgetWnd)

BEGIN_MESSAGE_MAP(CEdit, CWidgetWnd)
END_MESSAGE_MAP()

CEdit::CEdit() = default;
CEdit::~CEdit() = default;

BOOL CEdit::Create(DWORD dwStyle, const RECT& rect, CWidgetWnd* pParentWnd, UINT nID)
{
    auto* edit = new QLineEdit;
    edit->setReadOnly((dwStyle & ES_READONLY) != 0);
    edit->setFrame((dwStyle & WS_BORDER) != 0);
    if (!CreateControl(edit, dwStyle, rect, pParentWnd, nID))
        return FALSE;
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit] { NotifyParent(edit, EN_CHANGE); });
    return TRUE;
}

void CEdit::SetWindowText(const char* text)
{
    // Null text clears the edit.
    if (auto* edit = qobject_cast<QLineEdit*>(GetWidget()))
        edit->setText(QString::fromUtf8(text ? text : ""));
}

CString CEdit::GetWindowText() const
{
    auto* edit = qobject_cast<QLineEdit*>(GetWidget());
    // Without a widget the text is empty.
    return edit ? CString(edit->text().toStdString()) : CString();
}
