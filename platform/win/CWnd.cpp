#include "platform/win/CWnd.h"

#include <QMetaObject>
#include <QObject>
#include <QThread>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <unordered_map>
#include <vector>

// How a message crosses threads: the sender records a pending call on the window, posts a queued
// call to the window's private QObject and waits until the call is marked done. The window's thread
// runs the handler from its event loop and marks the call done with the handler's result.
//
// Destroying a window marks every call still pending on it as done with the result 0, so a sender
// blocked on a window that goes away wakes up with 0 instead of waiting forever; the queued calls
// find their call done and touch nothing (or are dropped with the window's QObject when the object
// goes). A message sent to a destroyed window returns 0, as the registry of live windows no longer
// knows it.
//
// A window is destroyed on its own thread. The window's thread must run an event loop for messages
// from other threads to be handled; a sender waits for as long as that thread does not process events.

namespace {

struct PendingCall {
    bool done = false;
    LRESULT result = 0;
};

// One lock guards the registry, every window's pending list and every call's state; a send across
// threads costs far more than the time this lock is held.
std::mutex g_mutex;
std::condition_variable g_finished;

// What a sender needs of a live window: the QObject in the window's thread and its pending calls.
struct WindowState {
    std::unique_ptr<QObject> receiver = std::make_unique<QObject>();
    std::vector<std::shared_ptr<PendingCall>> pending;
};

std::unordered_map<const CWnd*, WindowState*>& Registry()
{
    static std::unordered_map<const CWnd*, WindowState*> windows;
    return windows;
}

void Finish(PendingCall& call, LRESULT result)
{
    {
        std::lock_guard lock(g_mutex);
        call.done = true;
        call.result = result;
    }
    g_finished.notify_all();
}

} // namespace

struct CWnd::Impl : WindowState {};

CWnd::CWnd() : m_impl(std::make_unique<Impl>())
{
    std::lock_guard lock(g_mutex);
    Registry()[this] = m_impl.get();
}

CWnd::~CWnd()
{
    CWnd::DestroyWindow();
    if (m_impl->receiver->thread() != QThread::currentThread()) {
        // Wrong thread: leave the deletion to the window's thread; queued calls find their call done.
        m_impl->receiver.release()->deleteLater();
    }
}

BOOL CWnd::DestroyWindow()
{
    {
        std::lock_guard lock(g_mutex);
        if (Registry().erase(this) == 0)
            return FALSE;
        for (const auto& call : m_impl->pending) {
            call->done = true;
            call->result = 0;
        }
        m_impl->pending.clear();
    }
    g_finished.notify_all();
    return TRUE;
}

void CWnd::RecreateWindow()
{
    std::lock_guard lock(g_mutex);
    Registry()[this] = m_impl.get();
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return ::SendMessage(this, message, wParam, lParam);
}

LRESULT CWnd::WindowProc(UINT, WPARAM, LPARAM)
{
    return 0;
}

LRESULT SendMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (hWnd == nullptr) {
        return 0;
    }
    std::unique_lock lock(g_mutex);
    auto found = Registry().find(hWnd);
    if (found == Registry().end()) {
        return 0;
    }
    WindowState* impl = found->second;
    if (impl->receiver->thread() == QThread::currentThread()) {
        // Same thread: call the handler directly; it may send further messages re-entrantly.
        lock.unlock();
        return hWnd->WindowProc(message, wParam, lParam);
    }
    auto call = std::make_shared<PendingCall>();
    impl->pending.push_back(call);
    QMetaObject::invokeMethod(
        impl->receiver.get(),
        [hWnd, impl, call, message, wParam, lParam] {
            {
                std::lock_guard inner(g_mutex);
                if (call->done) {
                    return; // the window went away; its pending calls were answered with 0
                }
                std::erase(impl->pending, call);
            }
            Finish(*call, hWnd->WindowProc(message, wParam, lParam));
        },
        Qt::QueuedConnection);
    g_finished.wait(lock, [&call] { return call->done; });
    return call->result;
}
