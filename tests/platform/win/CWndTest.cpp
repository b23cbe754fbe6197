#include "platform/win/CWnd.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

constexpr UINT WM_ADD = WM_APP + 1;       // returns wParam + lParam
constexpr UINT WM_RECORD = WM_APP + 2;    // records wParam, returns it
constexpr UINT WM_FORWARD = WM_APP + 3;   // sends WM_ADD to the window in lParam, adds 1
constexpr UINT WM_COUNTDOWN = WM_APP + 4; // sends itself wParam-1 until 0, returns the depth

class TestWnd : public CWnd {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        handlerThread = std::this_thread::get_id();
        switch (message) {
        case WM_ADD:
            return static_cast<LRESULT>(wParam) + lParam;
        case WM_RECORD:
            seen.push_back(static_cast<int>(wParam));
            return static_cast<LRESULT>(wParam);
        case WM_FORWARD:
            return ::SendMessage(reinterpret_cast<HWND>(lParam), WM_ADD, wParam, 10) + 1;
        case WM_COUNTDOWN:
            return wParam == 0 ? 0 : SendMessage(WM_COUNTDOWN, wParam - 1) + 1;
        default:
            return CWnd::WindowProc(message, wParam, lParam);
        }
    }
    std::vector<int> seen;
    std::thread::id handlerThread;
};

// Runs the calling thread's event loop until `done` is set (or a generous time limit passes).
void PumpUntil(const std::atomic<bool>& done)
{
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done && std::chrono::steady_clock::now() < limit) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    ASSERT_TRUE(done) << "the sending thread did not finish";
}

} // namespace

TEST(CWnd, SameThreadSendsAreDirectAndReentrant)
{
    TestWnd a;
    TestWnd b;
    EXPECT_EQ(a.SendMessage(WM_ADD, 2, 3), 5);
    EXPECT_EQ(a.SendMessage(WM_COUNTDOWN, 50), 50);
    // a's handler sends to b while a's handler is running.
    EXPECT_EQ(::SendMessage(&a, WM_FORWARD, 7, reinterpret_cast<LPARAM>(&b)), 18);
    EXPECT_EQ(b.handlerThread, std::this_thread::get_id());
}

TEST(CWnd, UnhandledMessagesAndNullWindowGiveZero)
{
    TestWnd w;
    CWnd plain;
    EXPECT_EQ(w.SendMessage(WM_APP + 99, 5, 6), 0);
    EXPECT_EQ(::SendMessage(&plain, WM_ADD, 5, 6), 0);
    EXPECT_EQ(::SendMessage(nullptr, WM_ADD, 5, 6), 0);
}

TEST(CWnd, CrossThreadSendWaitsForHandlerOnWindowThread)
{
    TestWnd w;
    TestWnd other;
    std::atomic<bool> done = false;
    LRESULT sum = -1;
    LRESULT forwarded = -1;
    std::thread sender([&] {
        sum = ::SendMessage(&w, WM_ADD, 40, 2);
        // The handler, on the window's thread, sends on to another window of that thread.
        forwarded = w.SendMessage(WM_FORWARD, 1, reinterpret_cast<LPARAM>(&other));
        done = true;
    });
    PumpUntil(done);
    sender.join();
    EXPECT_EQ(sum, 42);
    EXPECT_EQ(forwarded, 12);
    EXPECT_EQ(w.handlerThread, std::this_thread::get_id());
    EXPECT_EQ(other.handlerThread, std::this_thread::get_id());
}

TEST(CWnd, CrossThreadSendsKeepEachSendersOrder)
{
    TestWnd w;
    constexpr int perThread = 500;
    std::atomic<int> finished = 0;
    std::atomic<bool> allDone = false;
    std::atomic<bool> resultsOk = true;
    std::vector<std::thread> senders;
    for (int t = 0; t < 3; ++t) {
        senders.emplace_back([&, t] {
            for (int i = 0; i < perThread; ++i) {
                const int tag = t * perThread + i;
                if (::SendMessage(&w, WM_RECORD, static_cast<WPARAM>(tag)) != tag) {
                    resultsOk = false;
                }
            }
            if (++finished == 3) {
                allDone = true;
            }
        });
    }
    PumpUntil(allDone);
    for (auto& s : senders) {
        s.join();
    }
    EXPECT_TRUE(resultsOk);
    ASSERT_EQ(w.seen.size(), 3u * perThread);
    std::vector<int> last(3, -1);
    for (int tag : w.seen) {
        const int t = tag / perThread;
        EXPECT_GT(tag, last[t]) << "messages of one sender arrived out of order";
        last[t] = tag;
    }
}

TEST(CWnd, DestroyingWindowReleasesBlockedSender)
{
    // The window goes with its object, or is destroyed while the object lives on (as an object
    // that then waits for the sending thread does).
    for (const bool objectGoes : {true, false}) {
        SCOPED_TRACE(objectGoes ? "object deleted" : "DestroyWindow");
        auto w = std::make_unique<TestWnd>();
        HWND hwnd = w->GetSafeHwnd();
        std::atomic<bool> started = false;
        std::atomic<bool> done = false;
        LRESULT result = -1;
        std::thread sender([&] {
            started = true;
            result = ::SendMessage(hwnd, WM_RECORD, 7);
            done = true;
        });
        // The window's thread runs no event loop, so the sender stays blocked until the window goes.
        while (!started) {
            std::this_thread::yield();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_FALSE(done);
        if (objectGoes) {
            w.reset();
        } else {
            EXPECT_TRUE(w->DestroyWindow());
            EXPECT_FALSE(w->DestroyWindow()) << "destroyed already";
        }
        sender.join();
        EXPECT_EQ(result, 0);
        // The dropped call must not reach the destroyed window later, and a send now finds no window.
        QCoreApplication::processEvents();
        EXPECT_EQ(::SendMessage(hwnd, WM_ADD, 1, 2), 0);
        if (w) {
            EXPECT_TRUE(w->seen.empty());
            EXPECT_EQ(w->SendMessage(WM_RECORD, 8), 0);
            std::thread([&] { EXPECT_EQ(w->SendMessage(WM_RECORD, 9), 0); }).join();
            EXPECT_TRUE(w->seen.empty()) << "no handler runs for a destroyed window";
        }
    }
}
