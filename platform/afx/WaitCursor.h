#pragma once
// The wait cursor shown while a long operation runs on the user-interface thread. Nothing is
// shown until the program installs a handler; begin and end calls nest.
#include <functional>

// Called with true when a wait begins and with false when it ends.
using WaitCursorHandler = std::function<void(bool begin)>;

// Installs a handler and returns the one it replaces; an empty handler shows nothing.
WaitCursorHandler SetWaitCursorHandler(WaitCursorHandler handler);

void AfxBeginWaitCursor();
void AfxEndWaitCursor();
