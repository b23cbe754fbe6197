#include "platform/afxgui/AfxClipBox.h"

#include <QEvent>

#include <algorithm>

AfxClipBox::AfxClipBox(QWidget* content, QWidget* parent) : QWidget(parent), m_content(content)
{
    m_content->setParent(this);
    m_content->installEventFilter(this);
    setSizePolicy(QSizePolicy::Preferred, m_content->sizePolicy().verticalPolicy());
    Place();
}

QSize AfxClipBox::sizeHint() const
{
    return m_content->sizeHint();
}

QSize AfxClipBox::minimumSizeHint() const
{
    return QSize(0, m_content->minimumSizeHint().height());
}

bool AfxClipBox::event(QEvent* event)
{
    if (event->type() == QEvent::Resize)
        Place();
    return QWidget::event(event);
}

bool AfxClipBox::eventFilter(QObject* watched, QEvent* event)
{
    // The content's wishes changed (a band shown or hidden, a pane widened): ask the box's own
    // layout again and give the content its new width.
    if (watched == m_content && event->type() == QEvent::LayoutRequest) {
        updateGeometry();
        Place();
    }
    return false;
}

void AfxClipBox::Place()
{
    const int width = std::max(this->width(), m_content->sizeHint().width());
    m_content->setGeometry(0, 0, width, height());
}
