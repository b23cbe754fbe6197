#pragma once
// A window of the stand-in: an object with a handler for numbered messages, bound to the thread
// that created it. SendMessage on that thread calls the handler directly (re-entrantly); from any
// other thread it blocks until the handler has run on the window's thread, which must run an event
// loop. A window is destroyed on its own thread (DestroyWindow, or with the object at the latest);
// senders still blocked on it then get 0, and a message sent to a destroyed window returns 0.
#include <memory>

#include "platform/win/WinTypes.h"

class CWnd;
using HWND = CWnd*;

class CWnd {
public:
    CWnd();
    virtual ~CWnd();
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    HWND GetSafeHwnd() { return this; }
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

    // The window's handler; the base handles nothing and returns 0.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);

    // Destroys the window: every thread blocked in SendMessage to it returns 0 at once, and each
    // later message to it returns 0 without reaching the handler. FALSE when it was destroyed
    // already. An object whose destructor waits for a thread that may be sending to it destroys
    // its window first.
    virtual BOOL DestroyWindow();

protected:
    // Makes a destroyed window a window again, as creating one anew does.
    void RecreateWindow();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// Sends a message to a window and returns the handler's result; a null window gives 0.
LRESULT SendMessage(HWND hWnd, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
