#include "platform/afxgui/AfxMenuBar.h"

#include <QStyle>
#include <QStyleOptionMenuItem>

AfxMenuBar::AfxMenuBar(QWidget* parent) : QMenuBar(parent)
{}

void AfxMenuBar::initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const
{
    QMenuBar::initStyleOption(option, action);
    // The bar takes the focus only while it holds the keys. The styles highlight a title that is
    // both selected and pressed, which otherwise is the title of the open menu.
    if (hasFocus() && action == activeAction())
        option->state |= QStyle::State_Selected | QStyle::State_Sunken;
}
