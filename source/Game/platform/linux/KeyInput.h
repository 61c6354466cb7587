#pragma once
#include <SDL2/SDL_events.h>

#include <functional>
#include <set>

class Application;

namespace platform {

// Hands a key of the desktop keyboard (its platform code) to the application's keyboard provider on
// the game thread, which owns the key pad; nothing is sent without an application.
void PostKeyToGame(Application* app, int platformKey, bool down);

// Turns SDL key events into presses and releases of platform key codes, once each: the key pad
// counts held frames itself, so the keyboard's repeats are dropped, and a key released that was
// never seen pressed (pressed before the window had the focus) sends nothing.
class KeyForwarder {
public:
    using Sink = std::function<void(int platformKey, bool down)>;
    explicit KeyForwarder(Sink sink) : m_sink(std::move(sink)) {}

    // True when the event is a key event (sent or dropped).
    bool FromSdlEvent(const SDL_Event& event);
    // Releases every held key (focus lost, or a text box takes the keyboard).
    void ReleaseAll();
    bool IsHeld(int platformKey) const { return m_held.count(platformKey) != 0; }

private:
    Sink m_sink;
    std::set<int> m_held;
};

} // namespace platform
