#pragma once
#include <atomic>
#include <functional>

class ApplicationImplBase;
class CKeyPadProvider;
class Display;
class Task;
class TaskQueue;
namespace eng {
class IDevice;
}

// Set by the touch pad when it is reset after an interruption; the next
// Application::Update consumes it.
extern std::atomic<bool> g_recoverFromInterrupt;

// The abstract game application driven by the platform shell: Init once,
// Update once per frame on the game thread, TouchEvent for every touch.
class Application {
public:
    // The display argument is not used; Application::m_display is set by the game.
    Application(ApplicationImplBase* owner, Display* display);
    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    virtual void DoInit() = 0;
    virtual void DoLoad(void* data) = 0;
    virtual void DoFrame() = 0;
    virtual void DoRender() = 0;
    virtual void DoUpdateMusic() = 0;
    virtual void SetOrientation(bool orientation) = 0;
    virtual void OnHide() = 0;
    virtual void OnShow() = 0;
    virtual void CleanCaches(bool all) = 0;
    virtual void OnKeyPressed(int gameKey) = 0;
    virtual void OnKeyReleased(int gameKey) = 0;
    virtual void OnPointerDragged(int id, int x, int y) = 0;
    virtual void OnPointerPressed(int id, int x, int y) = 0;
    virtual void OnPointerReleased(int id, int x, int y) = 0;
    virtual void OnPointerCancelled(int id, int x, int y) = 0;
    virtual void OnWindowSizeChanged(int width, int height) = 0;
    virtual int GetLanguage() const = 0;
    virtual void OnKeyboardShow(int a, int b) = 0;
    virtual void OnKeyboardHide(int a, int b) = 0;
    // Keyboard height in pixels, 0 when hidden.
    virtual void OnKeyboardChange(int height) = 0;

    void Init();
    // One frame: interrupt recovery, System::Update, then (with a display) the
    // posted tasks and DoFrame.
    void Update();
    void UpdateMusic();
    // Type 0 dragged, above 0 pressed, -1 released, below -1 cancelled.
    void TouchEvent(int id, int type, int x, int y);
    eng::IDevice* GetEngDevice();
    // Any thread: the task runs on the game thread at the next Update. With no
    // queue the task is destroyed unrun rather than leaked.
    static void PostToMainThread(Task* task);
    // The same for a call that needs no task of its own.
    static void PostCallToMainThread(std::function<void()> call);
    // Puts another queue in place under the posting lock (a test's game thread); returns the old.
    static TaskQueue* ExchangeTaskQueue(TaskQueue* queue);

    ApplicationImplBase* GetOwner() const { return m_owner; }
    CKeyPadProvider* GetKeyPadProvider() const { return m_keyProvider; }
    void RequestQuit(bool quit = true) { m_quitRequested = quit; }
    bool IsQuitRequested() const { return m_quitRequested; }

    static Display* m_display;
    static TaskQueue* m_taskQueue;

private:
    ApplicationImplBase* m_owner;
    bool m_quitRequested;
    CKeyPadProvider* m_keyProvider;
};

// The platform side: owns the display and, in subclasses that use it, the application.
class ApplicationImplBase {
public:
    ApplicationImplBase();
    virtual ~ApplicationImplBase();
    ApplicationImplBase(const ApplicationImplBase&) = delete;
    ApplicationImplBase& operator=(const ApplicationImplBase&) = delete;

    virtual void Run() = 0;
    virtual void CleanCaches(bool /*all*/) {}
    virtual bool IsEditorMode() = 0;

    eng::IDevice* GetEngDevice();

protected:
    Application* m_app;
    Display* m_display;
    bool m_quit;
    bool m_suspended;
};
