#pragma once
// Server waits: each request that expects a reply is paired with a wait that may show the
// dialog's waiting clip and the busy indicator, counts the frame time and, when no reply came
// in time, runs its over-time callback. Replies end their wait by id. Game thread only.
#include "base/thread/Singleton.h"

#include <cstdint>
#include <list>
#include <string>

class CallbackFuncBase;
namespace fplayer {
class character;
}

class UIWaitMgr : public Singleton<UIWaitMgr> {
public:
    struct UIWaitParam {
        UIWaitParam() = default;
        UIWaitParam(const UIWaitParam&) = delete;
        UIWaitParam& operator=(const UIWaitParam&) = delete;
        // Deletes the callbacks it still holds, unrun.
        virtual ~UIWaitParam();
        void Reset();

        int32_t m_id = -1;
        bool m_bWaiting = false;
        bool m_bInterrupted = false;
        bool m_bShowIndicator = false;
        bool m_bFinished = false;
        uint64_t m_timeOut = 0;
        uint64_t m_elapsed = 0;
        std::string m_text;
        fplayer::character* m_anchor = nullptr;
        CallbackFuncBase* m_overTimeCallback = nullptr;
        CallbackFuncBase* m_doneCallback = nullptr;
        CallbackFuncBase* m_terminateCallback = nullptr;
        const char* m_file = nullptr;
        int32_t m_line = 0;
    };

    ~UIWaitMgr() override;

    // Takes the three callbacks (any may be null); id -1 only deletes them.
    void StartWait(int id, uint64_t timeOut, const char* text, fplayer::character* anchor, CallbackFuncBase* onDone,
                   CallbackFuncBase* onOverTime, CallbackFuncBase* onTerminate, bool showIndicator,
                   const char* file = __FILE__, int line = __LINE__);
    // The reply arrived: the done callback runs.
    void CancelWait(int id);
    void CancelAll();
    // The time ran out: the over-time callback runs.
    void OverWait(int id);
    // The wait is dropped: the terminate callback runs.
    void Terminate(int id, bool hideIndicatorFirst);
    void TerminateAll(bool hideIndicatorFirst);
    bool IsWaiting() const;
    // Whether the wait with this id is open and running.
    bool IsWaiting(int id) const;
    void InterruptAll();
    void ResumeAll();
    void Update(int dtMs);
    void RenderWait() {}
    // A screen that is going: the callbacks whose object it is are deleted unrun; the waits
    // themselves stay and end as usual.
    void DropCallbacksOf(const void* owner);
    // A movie that is going: anchors among its clips are forgotten, not hidden later.
    void ForgetAnchorsUnder(const fplayer::character* root);

    // Oldest first; finished entries stay until the next Update.
    std::list<UIWaitParam> m_waits;

private:
    UIWaitParam* FindOpen(int id);
    // Ends the entry that ran its callback, not a wait its callback started under the same id.
    void Retire(UIWaitParam& wait);
    void RefreshIndicator();
    // Stops the entry's counting and hides its anchor.
    static void Halt(UIWaitParam& wait);
    static void RunAndDelete(CallbackFuncBase*& callback);
    static void Drop(CallbackFuncBase*& callback);
    // Runs op for the id of every entry present when the walk reaches it, new ones included.
    template <class Op>
    void ForEachId(Op op);
};
