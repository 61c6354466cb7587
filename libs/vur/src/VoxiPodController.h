#pragma once
#include "vur/src/VurThread.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <utility>

namespace vur {

class VoxiPodNotificationHandler;

// The device's music player and media library as the controller sees them. Linux has none:
// with no source registered the controller stays idle. Tests register a fake.
class MusicPlayerSource {
public:
    virtual ~MusicPlayerSource() = default;
    // Playback state: 0 stopped, 1 playing, 2 paused, 3 interrupted, 4 and 5 seeking.
    virtual int GetPlaybackState() = 0;
    // False when nothing is playing.
    virtual bool GetNowPlayingItem(uint64_t& persistentId) = 0;
    // Notifications are delivered by calling the handler's handle_* operations.
    virtual void BeginPlaybackNotifications(VoxiPodNotificationHandler*) {}
    virtual void EndPlaybackNotifications(VoxiPodNotificationHandler*) {}
    virtual void BeginLibraryNotifications(VoxiPodNotificationHandler*) {}
    virtual void EndLibraryNotifications(VoxiPodNotificationHandler*) {}
};

// Receives the player's and library's change notifications and forwards them.
class VoxiPodNotificationHandler {
public:
    typedef void (*Handler)(void* context);

    explicit VoxiPodNotificationHandler(MusicPlayerSource* source);
    ~VoxiPodNotificationHandler();

    void initHandler(void* context);
    void setStateCallback(Handler fn);
    void setSongCallback(Handler fn);
    void setLibraryCallback(Handler fn);
    void handle_stateChanged() { Call(m_stateCallback); }
    void handle_songChanged() { Call(m_songCallback); }
    void handle_libraryChanged() { Call(m_libraryCallback); }
    // Stops every notification; the callbacks stay set.
    void reset();
    bool IsObservingPlayback() const { return m_observingPlayback; }
    bool IsObservingLibrary() const { return m_observingLibrary; }

private:
    void Call(Handler fn);
    void StopObserving();

    MusicPlayerSource* m_source;
    void* m_context = nullptr;
    Handler m_stateCallback = nullptr;
    Handler m_songCallback = nullptr;
    Handler m_libraryCallback = nullptr;
    bool m_observingPlayback = false;
    bool m_observingLibrary = false;
};

// Follows the device's music player on a worker thread: notifications queue commands,
// the worker runs one per pass; after a library change it polls once a second.
class VoxiPodController {
public:
    enum { kSongChanged = 18, kStateChanged = 19, kLibraryChanged = 20, kPoll = 21 };
    typedef void (*StateCallback)(int state);
    typedef void (*Callback)();

    // withThread false: the caller runs ProcessQueue itself (tests).
    VoxiPodController(MusicPlayerSource* source, bool withThread);
    ~VoxiPodController();
    VoxiPodController(const VoxiPodController&) = delete;
    VoxiPodController& operator=(const VoxiPodController&) = delete;

    static VoxiPodController* GetiPodController();
    static void DestroyiPodController();
    // The source the next singleton uses (not owned); none disables the controller.
    static void SetMusicPlayerSource(MusicPlayerSource* source) { s_source = source; }

    void Init(StateCallback state, Callback song, Callback library);
    void Suspend();
    void Resume();
    void QueueCommand(int command, int value, bool front);
    // One worker pass at the given time of day (seconds).
    void ProcessQueue(double now);

    std::deque<std::pair<int, int>> GetQueue();
    bool IsPolling() const { return m_polling; }
    VoxiPodNotificationHandler* GetHandler() { return m_handler.get(); }

private:
    static void ThreadRoutine(void* self, void*);
    static void OnState(void* self);
    static void OnSong(void* self);
    static void OnLibrary(void* self);
    void Execute(int command);
    void Poll();

    static MusicPlayerSource* s_source;
    static VoxiPodController* s_instance;

    MusicPlayerSource* m_player;
    bool m_withThread;
    std::unique_ptr<VurThread> m_thread;
    std::unique_ptr<VoxiPodNotificationHandler> m_handler;
    StateCallback m_stateCallback = nullptr;
    Callback m_songCallback = nullptr;
    Callback m_libraryCallback = nullptr;
    std::mutex m_queueLock;
    std::deque<std::pair<int, int>> m_queue;
    bool m_suspended = false;
    bool m_polling = false; // worker thread only
    double m_nextPollTime = 0.0;
    int m_lastPolledState = -1;
    bool m_hasItem = false;
    uint64_t m_itemId = 0;
};

} // namespace vur
