#include "platform/afxgui/CStatic.h"

#include <QLabel>
#include <QPixmap>

IMPLEMENT_DYNAMIC(CStatic, CWidgetWnd)

BEGIN_MESSAGE_MAP(CStatic, CWidgetWnd)
END_MESSAGE_MAP()

CStatic::CStatic() = default;
CStatic::~CStatic() = default;

BOOL CStatic::Create(const char* lpszText, DWORD dwStyle, const RECT& rect, CWidgetWnd* pParentWnd, UINT nID)
{
    auto* label = new QLabel(QString::fromUtf8(lpszText ? lpszText : ""));
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    if (!CreateControl(label, dwStyle, rect, pParentWnd, nID))
        return FALSE;
    label->setFocusPolicy(Qt::NoFocus);   // a click on a text or picture leaves the focus where it is
    return TRUE;
}

void CStatic::SetIcon(const QImage& icon)
{
    auto* label = qobject_cast<QLabel*>(GetWidget());
    if (!label || icon.isNull() || label->width() <= 0 || label->height() <= 0)
        return;
    label->setPixmap(QPixmap::fromImage(icon.scaled(label->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

void CStatic::SetBitmap(const QImage& bitmap)
{
    auto* label = qobject_cast<QLabel*>(GetWidget());
    if (!label || bitmap.isNull())
        return;
    label->setPixmap(QPixmap::fromImage(bitmap));
    label->resize(bitmap.size());
}

void CStatic::SetWindowText(const char* text)
{
    if (auto* label = qobject_cast<QLabel*>(GetWidget()))
        label->setText(QString::fromUtf8(text ? text : ""));
}

CString CStatic::GetWindowText() const
{
    auto* label = qobject_cast<QLabel*>(GetWidget());
    return label ? CString(label->text().toStdString()) : CString();
}
