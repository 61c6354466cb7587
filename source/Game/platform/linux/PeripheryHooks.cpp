/*
 * Holds the process-wide hook table, the remembered render switch and the list of one-shot timers
 * behind UiTimers. Schedule adds a timer and wakes the UI thread, WaitMS bounds how long that
 * thread may sleep, and RunDue takes out the timers that have come due and calls them. One mutex
 * guards the timer list. The hook table has no lock, so it must be filled before another thread
 * reads it.
 */
#include "Game/platform/linux/PeripheryHooks.h"

#include "Common/web/LocalView.h"
#include "Game/app/UiDispatcher.h"
#include "base/thread/OS.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

namespace platform {
namespace {
PeripheryHooks s_hooks;
std::atomic<bool> s_renderDisabled{false};

struct Timer {
    uint32_t due;
    uint64_t order;
    std::function<void()> fn;
};
std::mutex s_timerMutex;
std::vector<Timer> s_timers;
uint64_t s_timerOrder = 0;
constexpr size_t kMaxTimers = 1024;
} // namespace

void SetPeripheryHooks(const PeripheryHooks& hooks)
{
    s_hooks = hooks;
}

const PeripheryHooks& GetPeripheryHooks()
{
    return s_hooks;
}

bool PeripheryRenderDisabled()
{
    return s_renderDisabled.load();
}

void SetRenderDisabledForPeriphery(bool disabled)
{
    s_renderDisabled = disabled;
    if (s_hooks.setDisableRender)
        s_hooks.setDisableRender(disabled);
}

LocalView* PeripheryGLView()
{
    static LocalView view("GL view");
    return &view;
}

UiTimers& UiTimers::Instance()
{
    static UiTimers timers;
    return timers;
}

void UiTimers::Schedule(uint32_t delayMS, std::function<void()> fn)
{
    {
        std::lock_guard<std::mutex> lock(s_timerMutex);
        // With 1024 timers pending, a new one is dropped silently and the UI thread is not woken.
        if (s_timers.size() >= kMaxTimers)
            return;
        s_timers.push_back(Timer{OS::GetTimeMS() + delayMS, s_timerOrder++, std::move(fn)});
    }
    // The UI thread may be waiting past the new timer's time.
    UiDispatcher::Instance().Wake();
}

uint32_t UiTimers::WaitMS(uint32_t cap) const
{
    std::lock_guard<std::mutex> lock(s_timerMutex);
    const uint32_t now = OS::GetTimeMS();
    uint32_t wait = cap;
    for (const Timer& t : s_timers) {
        // The signed difference survives the wrap of the 32-bit clock: due 5 and now 0xFFFFFFFB
        // leave 10 ms.
        const int32_t left = static_cast<int32_t>(t.due - now);
        wait = std::min(wait, left <= 0 ? 0u : static_cast<uint32_t>(left));
    }
    return wait;
}

size_t UiTimers::RunDue()
{
    std::vector<Timer> due;
    {
        std::lock_guard<std::mutex> lock(s_timerMutex);
        uint32_t now = OS::GetTimeMS();
        auto late = std::stable_partition(s_timers.begin(), s_timers.end(), [now](const Timer& t) {
            return static_cast<int32_t>(now - t.due) < 0;
        });
        due.assign(std::make_move_iterator(late), std::make_move_iterator(s_timers.end()));
        s_timers.erase(late, s_timers.end());
    }
    // Late timers run in the order they were scheduled, not by due time.
    std::sort(due.begin(), due.end(), [](const Timer& a, const Timer& b) { return a.order < b.order; });
    // The lock is released by now, so a callback may call Schedule; its new timer waits for a
    // later RunDue, even with delay 0.
    for (Timer& t : due)
        t.fn();
    return due.size();
}

bool UiTimers::RunNext()
{
    Timer next;
    {
        std::lock_guard<std::mutex> lock(s_timerMutex);
        if (s_timers.empty())
            return false;
        // Unlike RunDue, this goes by due time first; the scheduling order only breaks ties.
        auto it = std::min_element(s_timers.begin(), s_timers.end(), [](const Timer& a, const Timer& b) {
            int32_t d = static_cast<int32_t>(a.due - b.due);
            return d < 0 || (d == 0 && a.order < b.order);
        });
        next = std::move(*it);
        s_timers.erase(it);
    }
    next.fn();
    return true;
}

size_t UiTimers::Pending() const
{
    std::lock_guard<std::mutex> lock(s_timerMutex);
    return s_timers.size();
}

void UiTimers::Clear()
{
    std::lock_guard<std::mutex> lock(s_timerMutex);
    s_timers.clear();
}

} // namespace platform
