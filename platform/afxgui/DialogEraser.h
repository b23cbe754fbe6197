#pragma once
// Takes a modal dialog off the screen when it hides, before the code that showed it goes on: the
// command an OK starts (a long load, say) runs with the windows beneath already drawn again. The
// same holds for popups (a file name's completion list), which may close just after their dialog.
//
// On X11, hiding a window only asks for it to be unmapped. A window manager then takes away the
// frame it put around the dialog, in its own time; the server exposes what lay beneath, and this
// program's windows there (which have no background of their own) are drawn again only when the
// event loop next runs. So on hiding such a window the eraser waits, for a short while at most and
// without running the event loop, until the window's frame is no longer on the screen, and then
// puts this program's windows beneath it back on the screen from their backing stores. Running no
// event loop there means no timer, posted message or user input can start other work in between.
// Elsewhere than on X11 it does nothing.
#include <QObject>

class DialogEraser : public QObject {
public:
    // Watches every modal window and popup of the application from here on; once per application
    // object.
    static void Install();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit DialogEraser(QObject* parent);
};
