#pragma once
#include "Game/app/GameThread.h"
#include "Game/platform/linux/BusyIndicator.h"
#include "Game/platform/linux/EngGLView.h"
#include "Game/platform/linux/KeyInput.h"
#include "Game/platform/linux/MenuKeys.h"
#include "Game/platform/linux/OfferWallWindow.h"
#include "Game/platform/linux/PortalPageWindow.h"
#include "Game/platform/linux/TextInput.h"
#include "Game/platform/linux/TouchInput.h"

#include <SDL2/SDL_events.h>

#include <cstdint>
#include <string>

namespace platform {

// How the shell starts the client.
struct ShellConfig {
    bool headless = true;
    // The game thread ends after this many frames (0: runs until the window closes).
    uint64_t frames = 0;
    // The screen size the client pretends to have, in pixels (points at scale 1).
    int width = 960;
    int height = 640;
    GLApi api = GLApi::Auto;
    std::string resourceDir;
    // The player's files: the user directory (keychain items, platform configuration) and
    // its documents, caches and tmp directories. Empty ones are left unset.
    std::string userDir;
    std::string documentsDir;
    std::string cachesDir;
    std::string tmpDir;
    // Machine model instead of uname's (empty: uname).
    std::string model;
    // The game thread's clock and sleep (unset: monotonic clock, real sleep).
    FramePacer::Clock now;
    FramePacer::Sleep sleep;
};

// The main (UI) thread of the client: makes the GL view and the application, starts the
// game thread, then runs the SDL event loop (or a headless loop) and the UI dispatcher
// until the game thread ends or the window is closed, and ends the game.
class ClientShell {
public:
    explicit ClientShell(EngGLView& view);
    ~ClientShell();
    ClientShell(const ClientShell&) = delete;
    ClientShell& operator=(const ClientShell&) = delete;

    // Returns the process exit status.
    int Run(const ShellConfig& config);

    // One SDL event: touches, keys, text input, focus, minimise and resize, quit.
    void HandleEvent(const SDL_Event& event);

    bool IsActive() const { return m_active; }
    bool QuitRequested() const { return m_quit; }
    TextInputView& TextView() { return m_text; }
    BusyIndicator& Indicator() { return m_indicator; }

private:
    bool OpenView(const ShellConfig& config);
    void InstallHooks(const ShellConfig& config);
    void RemoveHooks();
    void ResignActive();
    void BecomeActive();
    void PumpEvents();
    void SetUpStorage(const ShellConfig& config);

    EngGLView& m_view;
    TouchMapper m_touch;
    KeyForwarder m_keys;
    MenuKeyTaps m_menuKeys;
    PortalPageWindow m_portalPage;
    OfferWallWindow m_offerWall;
    TextInputView m_text;
    BusyIndicator m_indicator;
    bool m_active = false;
    bool m_background = false;
    bool m_quit = false;
};

} // namespace platform
