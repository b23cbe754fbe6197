#pragma once
// Input given as a user gives it. A click at a control's centre goes to the top-level window that
// shows the control, at that point of the window, and Qt's own hit testing picks the widget that
// receives it: whatever lies on top there, as on screen. Keys go to the top-level window, which
// hands them to its focused widget (after the frame's accelerators, as typed keys are).
//
// Each returns a failure naming what went wrong: the window is not shown, the press went to
// another widget (the control is covered or outside the window), or the control did not take the
// focus that typing needs.
#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <string>

namespace user_input_detail {

inline std::string Describe(const QWidget* widget)
{
    if (!widget)
        return "nothing";
    std::string text = widget->metaObject()->className();
    if (!widget->objectName().isEmpty())
        text += " '" + widget->objectName().toStdString() + "'";
    if (const QVariant label = widget->property("text"); label.isValid() && !label.toString().isEmpty())
        text += " \"" + label.toString().toStdString() + "\"";
    return text;
}

// The first widget a mouse press is delivered to: the one Qt's hit testing chose.
class PressWatcher : public QObject {
public:
    PressWatcher() { qApp->installEventFilter(this); }
    ~PressWatcher() override { qApp->removeEventFilter(this); }
    QPointer<QWidget> receiver;
    bool pressed = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonPress && !pressed && watched->isWidgetType()) {
            pressed = true;
            receiver = static_cast<QWidget*>(watched);
        }
        return false;
    }
};

inline QWindow* ShownWindow(QWidget* control)
{
    if (!control || !control->isVisible())
        return nullptr;
    QWidget* top = control->window();
    QWindow* window = top->windowHandle();
    return window && window->isVisible() ? window : nullptr;
}

} // namespace user_input_detail

// A click with `button` at `point` of the control (its centre when none is given), sent to its
// top-level window. Passes when the press reached the control or a widget inside it.
inline ::testing::AssertionResult UserClick(QWidget* control, Qt::MouseButton button = Qt::LeftButton,
                                            QPoint point = QPoint(-1, -1))
{
    using namespace user_input_detail;
    QWindow* window = ShownWindow(control);
    if (!window)
        return ::testing::AssertionFailure() << Describe(control) << " is not on a shown window";
    // A click activates its window, unless a modal window holds the input.
    QWidget* top = control->window();
    QWidget* modal = QApplication::activeModalWidget();
    if (!top->isActiveWindow() && (!modal || modal == top)) {
        top->activateWindow();
        if (!QTest::qWaitForWindowActive(top, 1000))
            return ::testing::AssertionFailure()
                   << "the window of " << Describe(control) << " cannot be activated";
    }
    const QPoint local = point == QPoint(-1, -1) ? control->rect().center() : point;
    const QPoint at = control->mapTo(top, local);
    PressWatcher watcher;
    QTest::mouseClick(window, button, Qt::NoModifier, at);
    QWidget* receiver = watcher.receiver;
    if (receiver != control && !(receiver && control->isAncestorOf(receiver)))
        return ::testing::AssertionFailure() << "the click at " << at.x() << "," << at.y() << " meant for "
                                             << Describe(control) << " went to " << Describe(receiver);
    return ::testing::AssertionSuccess();
}

// A key (with modifiers) typed into whichever widget of the window has the focus.
inline void UserKey(QWidget* anyOnWindow, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    if (QWindow* window = user_input_detail::ShownWindow(anyOnWindow))
        QTest::keyClick(window, key, modifiers);
}

// Clicks into the control, which must then hold the focus, selects its text with the keys and
// types `text` over it, key by key.
inline ::testing::AssertionResult UserType(QWidget* control, const QString& text)
{
    using namespace user_input_detail;
    if (auto clicked = UserClick(control); !clicked)
        return clicked;
    QWidget* focus = control->window()->focusWidget();
    if (focus != control)
        return ::testing::AssertionFailure()
               << Describe(control) << " took no focus (it stays on " << Describe(focus) << ")";
    QWindow* window = ShownWindow(control);
    QTest::keyClick(window, Qt::Key_Home);
    QTest::keyClick(window, Qt::Key_End, Qt::ShiftModifier);
    if (text.isEmpty())
        QTest::keyClick(window, Qt::Key_Delete);
    for (const QChar c : text)
        QTest::keyClick(window, c.toLatin1());
    return ::testing::AssertionSuccess();
}
