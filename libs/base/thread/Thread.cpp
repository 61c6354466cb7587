/*
 * Runs a derived class's _Kernel over and over on its own pthread, with pausing, stopping and
 * watchdog feeding. Start calls _Prepare on the caller's thread and creates the pthread; _Run
 * calls _Initialize once, loops over _Kernel and ends with _Finalize. Stop sets the shared state
 * to kStopped, waits a bounded time for _Run to report that it is done, then calls _Finish. If
 * that wait times out, _Finish is owed and runs when a later Stop or Start reaps the thread.
 */
#include "base/thread/Thread.h"
#include "base/utils/Fatal.h"

#include "base/thread/GException.h"
#include "base/thread/Logger.h"
#include "base/thread/OS.h"
#include "base/thread/System.h"
#include "base/thread/WatchDogThread.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>

Thread::Thread() = default;

const char* Thread::GetThreadName() { return "Thread"; }

Thread::~Thread()
{
    RemoveWatchDog();
    if (!m_joinable.load())
        return;
    if (OnOwnThread()) {
        // Deleted from its own kernel: nobody can join it any more.
        m_joinable = false;
        pthread_detach(m_thread.load());
        return;
    }
    // The derived part is already destroyed here, so a derived class must have stopped its thread
    // before; this only joins and does not call _Finish.
    m_state.store(kStopped);
    REEF_CHECK(Join() == 0, "Thread::~Thread(): thread still running at destruction");
}

int Thread::_Initialize() { return 0; }

int Thread::_Finalize() { return 0; }

bool Thread::OnOwnThread() const { return m_runner.load() == std::this_thread::get_id(); }

int Thread::Start(bool running)
{
    std::lock_guard<std::mutex> starting(m_startMutex);
    if (m_state.load() != kStopped)
        return 0;
    if (m_joinable.load()) {
        // The previous platform thread stopped itself or outlived a join; reap it first.
        if (OnOwnThread() || Reap() != 0) {
            LOG_E("Thread::Start(): previous thread still running, %s", GetThreadName());
            return -1;
        }
    }
    m_initialized = false;
    if (_Prepare() < 0) {
        LOG_E("Thread::Start(): _Prepare() failed, %s", GetThreadName());
        return -1;
    }
    {
        std::lock_guard<std::mutex> guard(m_doneMutex);
        // Cleared before the new thread exists, or Join could take the previous run's flag for
        // this one.
        m_done = false;
    }
    // Set before pthread_create, since _Run leaves its loop at once when it finds kStopped.
    m_state.store(running ? kRunning : kStartPaused);
    pthread_t handle;
    int rc = pthread_create(&handle, nullptr, &Thread::Entry, this);
    REEF_CHECK(rc == 0, "Thread::Start(): pthread_create failed, %s, %d", GetThreadName(), rc);
    m_thread.store(handle);
    m_joinable.store(true);
    return 0;
}

void* Thread::Entry(void* self)
{
    static_cast<Thread*>(self)->_Run();
    return nullptr;
}

void Thread::_Run()
{
    m_runner.store(std::this_thread::get_id());
    System::SRandOnThreadStart();
    while (m_state.load() != kStopped) {
        int startPaused = kStartPaused;
        // A Resume that came first has already set kRunning; the exchange then fails and the pause
        // is skipped.
        m_state.compare_exchange_strong(startPaused, kPaused);
        while (m_state.load() == kPaused) {
            OS::SleepMS(200);
            _FeedWatchDog();
        }
        if (m_state.load() != kRunning)
            continue;
        // An exception ends only this round; the loop goes on until the state is kStopped.
        try {
            if (!m_initialized.load()) {
                // Set before the call, so _Initialize is tried once per start and _Finalize runs
                // even when it fails.
                m_initialized = true;
                if (_Initialize() != 0) {
                    Stop();
                    LOG_W("Thread Initialize failed!! Stop Thread...");
                    break;
                }
            }
            _Kernel();
            _FeedWatchDog();
        } catch (const GException&) {
            LOG_W("Thread::_Run(): GException, thread name: %s", GetThreadName());
        } catch (...) {
            LOG_W("Thread::_Run(): unknown exception, thread name: %s", GetThreadName());
        }
    }
    if (m_initialized.load())
        _Finalize();
    m_runner.store(std::thread::id());
    std::lock_guard<std::mutex> guard(m_doneMutex);
    m_done = true;
    m_doneCond.notify_all();
}

int Thread::Join()
{
    if (!m_joinable.load())
        return 0;
    {
        std::unique_lock<std::mutex> lock(m_doneMutex);
        auto bound = std::chrono::milliseconds(m_joinTimeoutMS.load(std::memory_order_relaxed));
        // A timeout leaves m_joinable set, so a later Join can try again.
        if (!m_doneCond.wait_for(lock, bound, [this] { return m_done; }))
            return ETIMEDOUT;
    }
    bool expected = true;
    // Only the caller that clears the flag goes on, because a pthread can be joined just once.
    if (!m_joinable.compare_exchange_strong(expected, false))
        return 0; // joined by someone else meanwhile
    // _Run has returned, so this only waits for the thread's exit.
    return pthread_join(m_thread.load(), nullptr);
}

int Thread::Reap()
{
    int rc = Join();
    if (rc == 0 && m_finishOwed.exchange(false))
        _Finish();
    return rc;
}

int Thread::Stop()
{
    RemoveWatchDog();
    const bool self = OnOwnThread();
    if (m_state.exchange(kStopped) == kStopped) {
        // Reap a thread that stopped itself or outlived an earlier Stop.
        if (!self && Reap() != 0)
            return -1;
        return 0;
    }
    // Only the caller that changed the state gets here. On the thread itself the join is skipped,
    // as it would wait for its own end.
    if (!self) {
        int rc = Join();
        if (rc != 0) {
            std::fprintf(stderr, "pthread_join() failed: %d\n", rc);
            // Whoever reaps the thread later runs it.
            m_finishOwed = true;
            return -1;
        }
    }
    _Finish();
    return 0;
}

void Thread::Pause()
{
    int running = kRunning;
    m_state.compare_exchange_strong(running, kPaused);
}

void Thread::Resume()
{
    int paused = kPaused;
    if (!m_state.compare_exchange_strong(paused, kRunning)) {
        // Start(false) leaves kStartPaused until _Run turns it into kPaused, so both states must
        // be tried.
        int startPaused = kStartPaused;
        m_state.compare_exchange_strong(startPaused, kRunning);
    }
}

void Thread::_FeedWatchDog()
{
    if (m_watched.load(std::memory_order_relaxed))
        m_watchDogCount.fetch_add(1, std::memory_order_relaxed);
}

void Thread::RemoveWatchDog()
{
    // The exchange lets just one caller unregister the thread, however often Stop and the
    // destructor come here.
    if (!m_watched.exchange(false))
        return;
    WatchDogThread* dog = WatchDogThread::s_instance.load();
    if (dog == nullptr)
        dog = WatchDogThread::newInstance();
    dog->RemoveThread(this);
}
