/*
 * Runs the platform-independent part of a frame and carries work from other threads to the game
 * thread. Tasks are posted into one static queue under a lock, and Update polls that queue before
 * DoFrame. The constructor puts the queue in place and the destructor takes it away, so a post
 * outside that span frees its task instead of queueing it. Update, music and touches are held back
 * until the game has set the display.
 */
#include "Game/app/Application.h"

#include "Game/app/AppBridges.h"
#include "Game/app/KeyPadProvider.h"
#include "base/thread/System.h"
#include "base/thread/TaskQueue.h"

#include <mutex>
#include <utility>

std::atomic<bool> g_recoverFromInterrupt{false};

Display* Application::m_display = nullptr;
TaskQueue* Application::m_taskQueue = nullptr;

namespace {
// Guards the queue pointer against posts racing the application's teardown.
std::mutex& TaskQueueLock()
{
    // Built on first use, so a post made during static initialisation finds a working mutex.
    static std::mutex m;
    return m;
}

// Wraps a callable as a task; Destroy deletes the object, so it must be made with new.
class MainThreadCall : public Task {
public:
    explicit MainThreadCall(std::function<void()> call) : m_call(std::move(call)) {}
    void Run() override { m_call(); }
    void Destroy() override { delete this; }

private:
    std::function<void()> m_call;
};
} // namespace

Application::Application(ApplicationImplBase* owner, Display*)
    : m_owner(owner), m_quitRequested(false), m_keyProvider(nullptr)
{
    System::Init();
    m_keyProvider = new CWin32KeyboardProvider();
    TaskQueue* queue = new TaskQueue();
    std::lock_guard<std::mutex> lock(TaskQueueLock());
    m_taskQueue = queue;
}

Application::~Application()
{
    delete m_keyProvider;
    m_keyProvider = nullptr;
    // The pointer is detached under the lock: a post either got into this queue and is destroyed
    // with it, or finds null and frees its task. The delete runs outside the lock, so a task's
    // destructor may post without deadlocking.
    TaskQueue* queue;
    {
        std::lock_guard<std::mutex> lock(TaskQueueLock());
        queue = m_taskQueue;
        m_taskQueue = nullptr;
    }
    delete queue; // destroys the tasks still queued
    System::Free();
}

void Application::Init()
{
    DoInit();
}

void Application::Update()
{
    // Reading and clearing in one step keeps a request that arrives during the reset for the next
    // frame.
    if (g_recoverFromInterrupt.exchange(false))
        AppBridge_ResetMenusAfterInterrupt();
    System::Update();
    if (!m_display)
        return;
    // The posting lock is not held here, so a running task can post another.
    if (m_taskQueue)
        m_taskQueue->Poll();
    DoFrame();
}

void Application::UpdateMusic()
{
    if (m_display)
        DoUpdateMusic();
}

void Application::TouchEvent(int id, int type, int x, int y)
{
    if (!m_display)
        return;
    if (type == 0)
        OnPointerDragged(id, x, y);
    else if (type > 0)
        OnPointerPressed(id, x, y);
    else if (type == -1)
        OnPointerReleased(id, x, y);
    else
        OnPointerCancelled(id, x, y);
}

eng::IDevice* Application::GetEngDevice()
{
    return m_display ? AppBridge_GetDisplayEngDevice(m_display) : nullptr;
}

TaskQueue* Application::ExchangeTaskQueue(TaskQueue* queue)
{
    std::lock_guard<std::mutex> lock(TaskQueueLock());
    TaskQueue* old = m_taskQueue;
    m_taskQueue = queue;
    return old;
}

void Application::PostToMainThread(Task* task)
{
    if (!task)
        return;
    {
        std::lock_guard<std::mutex> lock(TaskQueueLock());
        if (m_taskQueue) {
            // Posted while the lock is held, so the destructor cannot delete the queue in between.
            m_taskQueue->Post(task);
            return;
        }
    }
    TaskQueue::FreeTask(task);
}

void Application::PostCallToMainThread(std::function<void()> call)
{
    PostToMainThread(new MainThreadCall(std::move(call)));
}

ApplicationImplBase::ApplicationImplBase() : m_app(nullptr), m_display(nullptr), m_quit(false), m_suspended(false) {}

ApplicationImplBase::~ApplicationImplBase()
{
    // The application goes before the display, which it may still use while it is destroyed.
    delete m_app;
    m_app = nullptr;
    if (m_display) {
        AppBridge_ReleaseDisplay(m_display);
        m_display = nullptr;
    }
}

eng::IDevice* ApplicationImplBase::GetEngDevice()
{
    return m_display ? AppBridge_GetDisplayEngDevice(m_display) : nullptr;
}
