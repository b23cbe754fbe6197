/*
 * Keeps one replaceable message box handler behind a mutex; by default it writes a line to stderr,
 * prefixed with the application title.
 */
#include "platform/afx/MessageBox.h"

#include <cstdio>
#include <mutex>
#include <utility>

#include "platform/afx/AppName.h"

namespace {

int printToStderr(const char* text, UINT)
{
    std::fprintf(stderr, "%s: %s\n", kAppTitle, text ? text : "");
    return IDOK;
}

std::mutex g_mutex;
MessageBoxHandler g_handler = printToStderr;

} // namespace

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler)
{
    std::lock_guard lock(g_mutex);
    MessageBoxHandler previous = std::move(g_handler);
    g_handler = handler ? std::move(handler) : MessageBoxHandler(printToStderr);
    return previous;
}

int AfxMessageBox(const char* text, UINT type)
{
    MessageBoxHandler handler;
    {
        std::lock_guard lock(g_mutex);
        // The handler is copied under the lock and called outside it, so it can itself install a
        // handler or show a box without deadlock.
        handler = g_handler;
    }
    return handler(text, type);
}
