/*
 * Passes the begin and end of a wait to the one installed handler, held in a file-scope function
 * object; with none installed, both calls do nothing.
 */
#include "platform/afx/WaitCursor.h"

#include <utility>

namespace {
WaitCursorHandler g_handler;
}

WaitCursorHandler SetWaitCursorHandler(WaitCursorHandler handler)
{
    WaitCursorHandler previous = std::move(g_handler);
    g_handler = std::move(handler);
    return previous;
}

void AfxBeginWaitCursor()
{
    if (g_handler)
        g_handler(true);
}

void AfxEndWaitCursor()
{
    if (g_handler)
        g_handler(false);
}
