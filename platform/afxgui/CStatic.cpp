#include "platform/afxgui/CStatic.h"

#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QTextOption>

// A static text breaks its lines within its rectangle, at word boundaries where it can and
// between any two characters where a word is wider than the rectangle; Japanese text, having no
// blanks, thus breaks between characters. What lies below the rectangle is cut off.
class CStatic::TextLabel : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        if (!pixmap().isNull() || text().isEmpty()) {
            QLabel::paintEvent(event);
            return;
        }
        QPainter painter(this);
        drawFrame(&painter);
        QTextOption option(alignment());
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, foregroundRole()));
        painter.drawText(QRectF(contentsRect()), text(), option);
    }
};

IMPLEMENT_DYNAMIC(CStatic, CWidgetWnd)

BEGIN_MESSAGE_MAP(CStatic, CWidgetWnd)
END_MESSAGE_MAP()

CStatic::CStatic() = default;
CStatic::~CStatic() = default;

BOOL CStatic::Create(const char* lpszText, DWORD dwStyle, const RECT& rect, CWidgetWnd* pParentWnd, UINT nID)
{
    auto* label = new TextLabel(QString::fromUtf8(lpszText ? lpszText : ""));
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    if (!CreateControl(label, dwStyle, rect, pParentWnd, nID))
        return FALSE;
    label->setFocusPolicy(Qt::NoFocus); // a click on a text or picture leaves the focus where it is
    return TRUE;
}

void CStatic::SetIcon(const QImage& icon)
{
    auto* label = qobject_cast<QLabel*>(GetWidget());
    if (!label || icon.isNull() || label->width() <= 0 || label->height() <= 0)
        return;
    label->setPixmap(
        QPixmap::fromImage(icon.scaled(label->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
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
