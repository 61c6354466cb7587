/*
 * Reports changes of a music player's state, song and library through three callbacks.
 * Notifications from the source become commands in a queue, and each pass of the worker thread
 * takes out one and runs the matching callback. After a library change the notifications are ended
 * and a poll about once a second takes over. m_queueLock guards the queue and the suspended flag.
 */
#include "vur/src/VoxiPodController.h"

namespace vur {

// Read when GetiPodController() creates the instance, so it has to be set before that.
MusicPlayerSource* VoxiPodController::s_source = nullptr;
VoxiPodController* VoxiPodController::s_instance = nullptr;

// ---- notification handler ----

VoxiPodNotificationHandler::VoxiPodNotificationHandler(MusicPlayerSource* source) : m_source(source) {}

VoxiPodNotificationHandler::~VoxiPodNotificationHandler() { StopObserving(); }

void VoxiPodNotificationHandler::initHandler(void* context)
{
    m_context = context;
    m_stateCallback = m_songCallback = m_libraryCallback = nullptr;
}

void VoxiPodNotificationHandler::Call(Handler fn)
{
    if (fn)
        fn(m_context);
}

// State and song share one playback subscription, started by whichever is set first. A callback
// already set is just replaced, and null clears it while the subscription stays on.
void VoxiPodNotificationHandler::setStateCallback(Handler fn)
{
    const bool songSet = m_songCallback != nullptr;
    if (m_stateCallback || !m_source) {
        if (m_stateCallback)
            m_stateCallback = fn;
        return;
    }
    m_stateCallback = fn;
    if (fn && !songSet && !m_observingPlayback) {
        m_source->BeginPlaybackNotifications(this);
        m_observingPlayback = true;
    }
}

void VoxiPodNotificationHandler::setSongCallback(Handler fn)
{
    const bool stateSet = m_stateCallback != nullptr;
    if (m_songCallback || !m_source) {
        if (m_songCallback)
            m_songCallback = fn;
        return;
    }
    m_songCallback = fn;
    if (fn && !stateSet && !m_observingPlayback) {
        m_source->BeginPlaybackNotifications(this);
        m_observingPlayback = true;
    }
}

void VoxiPodNotificationHandler::setLibraryCallback(Handler fn)
{
    if (m_libraryCallback || !m_source) {
        if (m_libraryCallback)
            m_libraryCallback = fn;
        return;
    }
    m_libraryCallback = fn;
    if (fn) {
        m_source->BeginLibraryNotifications(this);
        m_observingLibrary = true;
    }
}

// The flags keep a subscription from being ended twice, since the destructor runs this again after
// reset().
void VoxiPodNotificationHandler::StopObserving()
{
    if (!m_source)
        return;
    if (m_observingPlayback)
        m_source->EndPlaybackNotifications(this);
    if (m_observingLibrary)
        m_source->EndLibraryNotifications(this);
    m_observingPlayback = m_observingLibrary = false;
}

void VoxiPodNotificationHandler::reset() { StopObserving(); }

// ---- controller ----

VoxiPodController::VoxiPodController(MusicPlayerSource* source, bool withThread)
    : m_player(source), m_withThread(withThread)
{
}

// The thread goes first because a pass may still use m_handler. The handler's end then stops the
// notifications, and only after that is the queue emptied.
VoxiPodController::~VoxiPodController()
{
    if (m_thread)
        m_thread->Stop(); // joins; a pass is short and its sleep at most 33 ms
    m_thread.reset();
    m_handler.reset();
    Suspend();
}

VoxiPodController* VoxiPodController::GetiPodController()
{
    if (!s_instance)
        s_instance = new VoxiPodController(s_source, true);
    return s_instance;
}

void VoxiPodController::DestroyiPodController()
{
    delete s_instance;
    s_instance = nullptr;
}

// Takes effect once. The callbacks are stored before the handler subscribes and the thread starts,
// because both can lead to their use.
void VoxiPodController::Init(StateCallback state, Callback song, Callback library)
{
    if (!m_player || m_handler)
        return;
    m_stateCallback = state;
    m_songCallback = song;
    m_libraryCallback = library;
    m_handler = std::make_unique<VoxiPodNotificationHandler>(m_player);
    m_handler->initHandler(this);
    m_handler->setStateCallback(&OnState);
    m_handler->setSongCallback(&OnSong);
    m_handler->setLibraryCallback(&OnLibrary);
    if (m_withThread)
        m_thread = std::make_unique<VurThread>(&ThreadRoutine, this, nullptr, "VoxiPod");
}

void VoxiPodController::OnState(void* self) { static_cast<VoxiPodController*>(self)->QueueCommand(kStateChanged, 0, true); }
void VoxiPodController::OnSong(void* self) { static_cast<VoxiPodController*>(self)->QueueCommand(kSongChanged, 0, true); }
void VoxiPodController::OnLibrary(void* self)
{
    static_cast<VoxiPodController*>(self)->QueueCommand(kLibraryChanged, 0, true);
}

void VoxiPodController::Suspend()
{
    std::lock_guard<std::mutex> lock(m_queueLock);
    m_suspended = true;
    m_queue.clear();
}

void VoxiPodController::Resume()
{
    {
        // The lock ends with this block because QueueCommand() takes the same mutex, which is not
        // recursive.
        std::lock_guard<std::mutex> lock(m_queueLock);
        m_suspended = false;
    }
    QueueCommand(kSongChanged, 0, true);
    QueueCommand(kStateChanged, 0, true);
}

void VoxiPodController::QueueCommand(int command, int value, bool front)
{
    std::lock_guard<std::mutex> lock(m_queueLock);
    // Commands are dropped while suspended, not kept; Resume() queues song and state afresh to
    // make up for it.
    if (m_suspended)
        return;
    // Only the newest of these commands keeps its number. An older one is overwritten with 0 but
    // keeps its slot, so it still uses up a pass.
    if (command >= kSongChanged && command <= kPoll) {
        for (auto& entry : m_queue)
            if (entry.first == command)
                entry.first = 0;
    }
    if (front)
        m_queue.emplace_front(command, value);
    else
        m_queue.emplace_back(command, value);
}

std::deque<std::pair<int, int>> VoxiPodController::GetQueue()
{
    std::lock_guard<std::mutex> lock(m_queueLock);
    return m_queue;
}

void VoxiPodController::ThreadRoutine(void* self, void*) { static_cast<VoxiPodController*>(self)->ProcessQueue(_GetTime()); }

void VoxiPodController::ProcessQueue(double now)
{
    // Counted from now, not from the due time, so late passes cause no burst: due at 10.0 and run
    // at 10.4, the next comes at 11.4.
    if (m_polling && now >= m_nextPollTime) {
        QueueCommand(kPoll, 0, false);
        m_nextPollTime = now + 1.0;
    }
    int command = 0;
    {
        // Covers only the removal. A callback that queues a command or suspends would deadlock if
        // the mutex were still held in Execute().
        std::lock_guard<std::mutex> lock(m_queueLock);
        if (m_queue.empty())
            return;
        command = m_queue.front().first;
        m_queue.pop_front();
    }
    Execute(command);
}

void VoxiPodController::Execute(int command)
{
    switch (command) {
    case kSongChanged:
        if (m_songCallback)
            m_songCallback();
        break;
    case kStateChanged:
        if (m_stateCallback)
            m_stateCallback(m_player ? m_player->GetPlaybackState() : -1);
        break;
    case kLibraryChanged:
        // This is the handler's own reset(), which ends the subscriptions but keeps the object, so
        // a later Init() still returns early.
        if (m_handler)
            m_handler->reset();
        if (m_libraryCallback)
            m_libraryCallback();
        m_polling = true;
        break;
    case kPoll: Poll(); break;
    default: break;
    }
}

void VoxiPodController::Poll()
{
    if (m_stateCallback) {
        const int state = m_player ? m_player->GetPlaybackState() : -1;
        if (state != m_lastPolledState) {
            m_lastPolledState = state;
            m_stateCallback(state);
        }
    }
    if (!m_songCallback)
        return;
    // m_hasItem tells no item apart from an item with id 0. Starting with no item, polls that see
    // 5, 5, 7, none, none call back for the first 5, the 7 and the first none.
    uint64_t id = 0;
    const bool has = m_player && m_player->GetNowPlayingItem(id);
    if (has && (!m_hasItem || id != m_itemId)) {
        m_hasItem = true;
        m_itemId = id;
        m_songCallback();
    } else if (!has && m_hasItem) {
        m_hasItem = false;
        m_songCallback();
    }
}

} // namespace vur
