/*
 * Keeps a list of open requests, each with an id, a time limit and up to three callbacks for the
 * ways it can end. StartWait appends an entry; CancelWait, OverWait and Terminate find it by id,
 * run the matching callback, delete the other two and retire it. A retired entry is only flagged,
 * and Update erases it at the start of a later frame, so callbacks may start or end waits while a
 * walk over the list is in progress. Update also counts the time and hands expired entries to
 * OverWait.
 */
#include "Game/menu/UIWaitMgr.h"

#include "Game/app/ShellServices.h"
#include "Game/ui/CallbackFunc.h"
#include "fplayer/src/fplayer/character.h"

#include <initializer_list>

UIWaitMgr::UIWaitParam::~UIWaitParam()
{
    Reset();
}

// The callbacks are deleted without running, which is how those of a replaced wait are freed once
// its entry is erased.
void UIWaitMgr::UIWaitParam::Reset()
{
    Drop(m_overTimeCallback);
    Drop(m_doneCallback);
    Drop(m_terminateCallback);
    m_id = -1;
    m_bWaiting = m_bInterrupted = m_bShowIndicator = m_bFinished = false;
    m_timeOut = m_elapsed = 0;
    m_text.clear();
    m_anchor = nullptr;
}

UIWaitMgr::~UIWaitMgr() = default;

void UIWaitMgr::Drop(CallbackFuncBase*& callback)
{
    delete callback;
    callback = nullptr;
}

void UIWaitMgr::RunAndDelete(CallbackFuncBase*& callback)
{
    // Taken first: the callback may reach this manager again.
    CallbackFuncBase* run = callback;
    // A nested call for the same wait now finds null, so the callback is neither run nor deleted
    // twice.
    callback = nullptr;
    if (run) {
        run->Execute(nullptr);
        delete run;
    }
}

// Finished entries are skipped, so an id can be used again while its old entry is still in the
// list.
UIWaitMgr::UIWaitParam* UIWaitMgr::FindOpen(int id)
{
    for (UIWaitParam& wait : m_waits)
        if (wait.m_id == id && !wait.m_bFinished)
            return &wait;
    return nullptr;
}

void UIWaitMgr::Halt(UIWaitParam& wait)
{
    wait.m_bWaiting = false;
    wait.m_bInterrupted = false;
    // With limit and count both zero, the strict comparison in Update cannot pick this entry
    // again.
    wait.m_timeOut = 0;
    wait.m_elapsed = 0;
    if (wait.m_anchor)
        wait.m_anchor->m_visible = false;
    wait.m_anchor = nullptr;
}

void UIWaitMgr::Retire(UIWaitParam& wait)
{
    // When a callback restarts its own id, StartWait has already retired this entry, and the later
    // call from the ending method does nothing.
    if (wait.m_bFinished)
        return;
    wait.m_bFinished = true;
    Halt(wait);
    if (wait.m_bShowIndicator)
        DisplayIndicator(false, true);
}

// Only turns the indicator on. Retiring one wait hides it even if others still want it, so the
// ending methods call this last to bring it back.
void UIWaitMgr::RefreshIndicator()
{
    for (const UIWaitParam& wait : m_waits) {
        if (!wait.m_bFinished && wait.m_bWaiting && !wait.m_bInterrupted && wait.m_bShowIndicator) {
            DisplayIndicator(true, true);
            return;
        }
    }
}

void UIWaitMgr::StartWait(int id, uint64_t timeOut, const char* text, fplayer::character* anchor,
                          CallbackFuncBase* onDone, CallbackFuncBase* onOverTime, CallbackFuncBase* onTerminate,
                          bool showIndicator, const char* file, int line)
{
    if (id == -1) {
        delete onDone;
        delete onOverTime;
        delete onTerminate;
        return;
    }
    // The replaced wait runs no callback.
    if (UIWaitParam* open = FindOpen(id))
        Retire(*open);
    UIWaitParam& wait = m_waits.emplace_back();
    wait.m_id = id;
    wait.m_bWaiting = true;
    wait.m_bShowIndicator = showIndicator;
    wait.m_timeOut = timeOut;
    wait.m_text = text ? text : "";
    wait.m_anchor = anchor;
    if (anchor)
        anchor->m_visible = true;
    wait.m_doneCallback = onDone;
    wait.m_overTimeCallback = onOverTime;
    wait.m_terminateCallback = onTerminate;
    wait.m_file = file;
    wait.m_line = line;
    RefreshIndicator();
}

void UIWaitMgr::CancelWait(int id)
{
    if (id == -1)
        return;
    if (UIWaitParam* wait = FindOpen(id)) {
        // The entry is still open here, so IsWaiting(id) holds when the callback starts; OverWait
        // and Terminate halt the entry first.
        RunAndDelete(wait->m_doneCallback);
        // The callback may have started waits, but entries stay where they are until Update.
        Drop(wait->m_overTimeCallback);
        Drop(wait->m_terminateCallback);
        Retire(*wait);
    }
    RefreshIndicator();
}

void UIWaitMgr::OverWait(int id)
{
    if (UIWaitParam* wait = FindOpen(id)) {
        Halt(*wait);
        RunAndDelete(wait->m_overTimeCallback);
        Drop(wait->m_doneCallback);
        Drop(wait->m_terminateCallback);
        if (wait->m_bShowIndicator)
            DisplayIndicator(false, true);
        Retire(*wait);
    }
    RefreshIndicator();
}

void UIWaitMgr::Terminate(int id, bool hideIndicatorFirst)
{
    if (UIWaitParam* wait = FindOpen(id)) {
        Halt(*wait);
        // The flag only decides whether the indicator is gone before the callback runs; Retire
        // hides it in either case.
        if (hideIndicatorFirst && wait->m_bShowIndicator)
            DisplayIndicator(false, true);
        RunAndDelete(wait->m_terminateCallback);
        Drop(wait->m_overTimeCallback);
        Drop(wait->m_doneCallback);
        Retire(*wait);
    }
    RefreshIndicator();
}

template <class Op>
void UIWaitMgr::ForEachId(Op op)
{
    // List iterators stay valid while callbacks append; nothing is erased outside Update.
    for (auto it = m_waits.begin(); it != m_waits.end(); ++it)
        op(it->m_id);
}

void UIWaitMgr::CancelAll()
{
    ForEachId([this](int id) { CancelWait(id); });
}

void UIWaitMgr::TerminateAll(bool hideIndicatorFirst)
{
    ForEachId([this, hideIndicatorFirst](int id) { Terminate(id, hideIndicatorFirst); });
}

bool UIWaitMgr::IsWaiting() const
{
    for (const UIWaitParam& wait : m_waits)
        if (!wait.m_bFinished && wait.m_bWaiting)
            return true;
    return false;
}

bool UIWaitMgr::IsWaiting(int id) const
{
    for (const UIWaitParam& wait : m_waits)
        if (wait.m_id == id && !wait.m_bFinished && wait.m_bWaiting)
            return true;
    return false;
}

// Pauses the counting only: IsWaiting still reports these waits, and a wait started afterwards is
// not paused.
void UIWaitMgr::InterruptAll()
{
    for (UIWaitParam& wait : m_waits)
        wait.m_bInterrupted = true;
}

void UIWaitMgr::ResumeAll()
{
    for (UIWaitParam& wait : m_waits)
        wait.m_bInterrupted = false;
}

void UIWaitMgr::Update(int dtMs)
{
    // This erases entries, so Update must not be called from a wait callback: the ending methods
    // still use their entry after the callback returns.
    m_waits.remove_if([](const UIWaitParam& wait) { return wait.m_bFinished; });
    // With a limit of 100 and frames of 50 the count goes 50, 100, 150, and the wait expires on
    // the third frame, as reaching the limit is not enough.
    for (UIWaitParam& wait : m_waits)
        if (wait.m_bWaiting && !wait.m_bInterrupted)
            wait.m_elapsed += static_cast<uint64_t>(static_cast<int64_t>(dtMs));
    // Over-time callbacks may append waits; those are checked in this same walk.
    for (auto it = m_waits.begin(); it != m_waits.end(); ++it)
        if (it->m_elapsed > it->m_timeOut)
            OverWait(it->m_id);
}

void UIWaitMgr::DropCallbacksOf(const void* owner)
{
    // A null owner would otherwise match callbacks whose object is null.
    if (!owner)
        return;
    for (UIWaitParam& wait : m_waits)
        for (CallbackFuncBase** callback :
             {&wait.m_doneCallback, &wait.m_overTimeCallback, &wait.m_terminateCallback})
            if (*callback && (*callback)->GetCallbackClass() == owner)
                Drop(*callback);
}

void UIWaitMgr::ForgetAnchorsUnder(const fplayer::character* root)
{
    if (!root)
        return;
    // Climbs from the anchor through its parents, root included, so the clips must still exist at
    // this point.
    for (UIWaitParam& wait : m_waits)
        for (const fplayer::character* ch = wait.m_anchor; ch; ch = ch->get_parent())
            if (ch == root) {
                wait.m_anchor = nullptr;
                break;
            }
}
