#include "platform/afxgui/DialogEraser.h"

#include <QApplication>
#include <QBackingStore>
#include <QEvent>
#include <QGuiApplication>
#include <QVariant>
#include <QWidget>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

const char kEraserName[] = "dialogEraser";
// The window manager's frame around a shown modal window or popup, noted while the window is on
// the screen: once it is unmapped, the window manager may already have taken it out of its frame.
const char kFrameProperty[] = "dialogEraserFrame";
// How long a hidden window's frame may stay on the screen before the program goes on regardless.
constexpr std::chrono::milliseconds kFrameWait(500);

xcb_connection_t* connection()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// The child of the root window that holds `window`: the window manager's frame, or the window
// itself when nothing manages it. XCB_NONE when the window is gone.
xcb_window_t frameOf(xcb_connection_t* c, xcb_window_t window)
{
    while (window != XCB_NONE) {
        xcb_generic_error_t* error = nullptr;
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, window), &error);
        std::free(error);
        if (!tree)
            return XCB_NONE;
        const xcb_window_t parent = tree->parent;
        const bool top = parent == tree->root || parent == XCB_NONE;
        std::free(tree);
        if (top)
            return window;
        window = parent;
    }
    return XCB_NONE;
}

bool isViewable(xcb_connection_t* c, xcb_window_t window)
{
    xcb_generic_error_t* error = nullptr;
    xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
        c, xcb_get_window_attributes(c, window), &error);
    std::free(error);
    const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(attributes);
    return viewable;
}

// Every request asks the server for a reply, so a frame seen unmapped is unmapped on the screen.
void waitUntilUnmapped(xcb_connection_t* c, xcb_window_t frame)
{
    const auto deadline = std::chrono::steady_clock::now() + kFrameWait;
    while (isViewable(c, frame) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// This program's shown windows under the hidden one get their pixels back from their backing
// stores: nothing is painted anew, what they showed before is put on the screen again.
void redrawBeneath(const QWindow& hidden)
{
    const QRect area = hidden.frameGeometry();
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        QWindow* window = widget->windowHandle();
        if (!window || window == &hidden || !widget->isVisible() || widget->isMinimized() ||
            !widget->frameGeometry().intersects(area))
            continue;
        if (QBackingStore* store = widget->backingStore())
            store->flush(QRegion(widget->rect()), window);
    }
}

} // namespace

DialogEraser::DialogEraser(QObject* parent) : QObject(parent)
{
    setObjectName(QString::fromLatin1(kEraserName));
}

void DialogEraser::Install()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || !connection() ||
        app->findChild<QObject*>(QString::fromLatin1(kEraserName), Qt::FindDirectChildrenOnly))
        return;
    app->installEventFilter(new DialogEraser(app)); // the application object owns it
}

bool DialogEraser::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if ((type != QEvent::Expose && type != QEvent::Hide) || !watched->isWindowType())
        return false;
    auto* window = static_cast<QWindow*>(watched);
    xcb_connection_t* c = connection();
    // A popup of a dialog (the file name's completion list) may close after the dialog itself.
    if ((!window->isModal() && window->type() != Qt::Popup) || !c)
        return false;
    if (type == QEvent::Expose) {
        if (window->isExposed())
            window->setProperty(kFrameProperty, QVariant::fromValue<quint32>(frameOf(c, window->winId())));
        return false;
    }
    // Sent once the window is unmapped.
    const QVariant frame = window->property(kFrameProperty);
    window->setProperty(kFrameProperty, QVariant());
    if (frame.isValid())
        waitUntilUnmapped(c, frame.value<quint32>());
    redrawBeneath(*window);
    return false;
}
