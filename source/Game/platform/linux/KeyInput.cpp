/*
 * Reduces SDL key events to single presses and releases of platform codes, and carries keys to the
 * game thread. FromSdlEvent checks each key event against the set of held codes before calling the
 * sink; PostKeyToGame wraps a key in a task, whose Run passes it to the key pad provider.
 */
#include "Game/platform/linux/KeyInput.h"

#include "Game/app/Application.h"
#include "Game/app/KeyPadProvider.h"
#include "Game/game/Game.h"
#include "Game/platform/linux/KeyMap.h"
#include "base/thread/TaskQueue.h"

namespace platform {

namespace {
class KeyTask : public Task {
public:
    KeyTask(Application* app, int key, bool down) : m_app(app), m_key(key), m_down(down) {}
    // The task runs from the application's own queue, so the application is alive.
    void Run() override
    {
        CKeyPadProvider* provider = m_app->GetKeyPadProvider();
        if (!provider)
            return;
        // A player steering by keys is at the game as much as one who touches it.
        if (m_down && Game::IsHaveInstance())
            Game::getInstance()->ResetTouchIdleCountDown();
        if (m_down)
            provider->keyPressed(m_key);
        else
            provider->keyReleased(m_key);
    }
    void Destroy() override { delete this; }

private:
    Application* m_app;
    int m_key;
    bool m_down;
};
} // namespace

void PostKeyToGame(Application* app, int platformKey, bool down)
{
    if (app)
        Application::PostToMainThread(new KeyTask(app, platformKey, down));
}

bool KeyForwarder::FromSdlEvent(const SDL_Event& event)
{
    if (event.type != SDL_KEYDOWN && event.type != SDL_KEYUP)
        return false;
    const int key = SdlKeyToPlatformKey(event.key.keysym.sym);
    if (key < 0)
        return true;
    if (event.type == SDL_KEYDOWN) {
        // The insert succeeds for a new code alone, which drops repeats. Left arrow and A share
        // code 65, so the second one pressed sends nothing.
        if (m_held.insert(key).second && m_sink)
            m_sink(key, true);
    } else if (m_held.erase(key) != 0 && m_sink) {
        m_sink(key, false);
    }
    return true;
}

void KeyForwarder::ReleaseAll()
{
    // Emptied before the sink runs, so IsHeld is already false there and the loop walks a private
    // copy.
    std::set<int> held;
    held.swap(m_held);
    if (m_sink)
        for (int key : held)
            m_sink(key, false);
}

} // namespace platform
