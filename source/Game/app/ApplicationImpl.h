#pragma once
#include "Game/app/Application.h"

#include <atomic>

namespace eng {
namespace video {
class IVideoDriver;
}
} // namespace eng

// Platform touch phases as the GL view reports them.
// Fixed underlying type: the platform passes any code and unknown ones are ignored.
enum TouchEventType : int { TOUCH_BEGAN = 0, TOUCH_ENDED = 1, TOUCH_MOVED = 2, TOUCH_CANCELLED = 3 };

// Language selection state of start-up.
extern bool g_multiLang;
extern int s_deviceLang;
extern bool g_gotProperLang;
extern const char s_LangIphoneStr[11][8];
extern bool s_hasOpenResPack;
extern std::atomic<bool> s_hasRenderSplash;
extern double s_totalTime;

// Device language step of the language choice (UI thread): matched against the enabled
// languages only ("en", "zh-Hans", "zh-Hant", "vi").
void ChooseDeviceLanguage(const char* preferred);
// Stored-setting step, after the per-device settings are loaded: any of the 11 names.
void ChooseStoredLanguage();
// Applies the choice to the UI string packs when a proper language was found.
void ApplyChosenLanguage();
// Resets the language state to its initial values (tests).
void ResetLanguageChoice();

// The application object the shell drives: owns the display, steps the start-up state
// machine once per frame on the game thread and then runs the game's frames.
class ApplicationImpl : public ApplicationImplBase {
public:
    enum { STATE_INIT = 0, STATE_IDLE = 1, STATE_UPDATE_RES = 2, STATE_OPEN_PACKS_OLD = 3, STATE_OPEN_PACKS = 4,
           STATE_PACKS_OPEN = 5, STATE_CREATE_GAME = 6, STATE_RUNNING = 7 };

    // Seams for what start-up creates; the defaults reach the real (or stand-in) subsystems.
    using UpdateResourcesFn = void (*)(eng::video::IVideoDriver* driver);
    using CreateGameFn = Application* (*)(ApplicationImplBase* owner, Display* display);
    static UpdateResourcesFn s_updateResources;
    static CreateGameFn s_createGame;
    static Application* CreateDefaultGame(ApplicationImplBase* owner, Display* display);

    ApplicationImpl();
    ~ApplicationImpl() override;

    static ApplicationImpl* Instance();

    // UI thread. 1 on success; 0 (logged) when the display cannot be opened, which is fatal.
    int Init(int width, int height);
    // Game thread: one step of the start-up state machine, or one game frame once running.
    void Update();

    int HandleTouchScreenEvent(int id, TouchEventType event, unsigned x, unsigned y);
    bool WantToQuit() const;
    void CleanCaches(bool all) override;
    int GetLanguage() const;
    void Suspend();
    void Resume();
    bool IsEditorMode() override { return false; }
    void OnKeyboardChange(float height);
    void Run() override;

    int GetState() const { return m_state.load(); }
    void SetState(int state) { m_state.store(state); }
    bool QuitRequested() const { return m_quit; }
    Application* GetApplication() const { return m_application.load(); }
    Display* GetDisplay() const { return m_display; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }

private:
    // Once a start file was reported bad: the indicator hidden and the client ending; true.
    bool EndOnBadStartFile();
    void EnterState(int state);

    // Written once by the game thread (state 6); read by the UI thread's touch handling.
    std::atomic<Application*> m_application;
    int m_width;
    int m_height;
    std::atomic<int> m_state;
    int m_loggedState;
};
