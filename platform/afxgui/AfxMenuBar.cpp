#include "platform/afxgui/AfxMenuBar.h"

#include <QApplication>
#include <QKeyEvent>
#include <QStyle>
#include <QStyleOptionMenuItem>

AfxMenuBar::AfxMenuBar(QWidget* parent) : QMenuBar(parent)
{
    qApp->installEventFilter(this);
}

AfxMenuBar::~AfxMenuBar()
{
    qApp->removeEventFilter(this);
}

void AfxMenuBar::initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const
{
    QMenuBar::initStyleOption(option, action);
    // The bar takes the focus only while it holds the keys. The styles highlight a title that is
    // both selected and pressed, which otherwise is the title of the open menu.
    if (hasFocus() && action == activeAction())
        option->state |= QStyle::State_Selected | QStyle::State_Sunken;
}

bool AfxMenuBar::eventFilter(QObject* watched, QEvent* event)
{
    // A press elsewhere on the window ends the bar's hold on the keys as Escape does, so the keys
    // go back to where they were before, whether or not the pressed widget takes the focus.
    if (event->type() == QEvent::MouseButtonPress && hasFocus() && watched->isWidgetType()) {
        auto* pressed = static_cast<QWidget*>(watched);
        if (pressed != this && !isAncestorOf(pressed) && pressed->window() == window()) {
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(this, &escape);
        }
    }
    return false;
}
