#pragma once
#include "Game/platform/linux/LayoutFit.h"

#include <SDL2/SDL_events.h>

#include <vector>

class ApplicationImpl;

namespace platform {

enum class TouchPhase { Began, Moved, Ended, Cancelled, Stationary };

// One touch of an event, at a position in points of the layout screen.
struct TouchSample {
    int id;
    TouchPhase phase;
    float x;
    float y;
};

// The GL view's event for a phase: began 0, moved 2, ended and cancelled 1 (a cancelled
// touch arrives as released); -1 for a stationary touch, which sends nothing.
int TouchEventFor(TouchPhase phase);

// Hands the touches of one event to the application (coordinates truncated to integers).
// Nothing is sent without an application. Returns the number of events handed over.
int DeliverTouches(ApplicationImpl* app, const std::vector<TouchSample>& touches);

// Turns SDL mouse and finger events into touches. The left mouse button is one touch;
// fingers are touches of their own. Window pixels are mapped to layout points through the
// picture's place in the window (FitLayout), so a touch lands on what is drawn under it; a touch
// that begins on a band beside the picture is no touch, one that moves or ends there is held at
// the picture's edge.
class TouchMapper {
public:
    static constexpr int kMouseTouchId = 1;

    // The window's size in pixels and the layout screen's size in points. Unscaled, the picture
    // keeps its size at the window's lower left corner (a view that cannot scale draws it there).
    void SetSizes(int windowWidth, int windowHeight, float pointsWidth, float pointsHeight, bool scaled = true);
    // While blocked (the busy indicator is up) new touches are ignored; touches in progress
    // still end.
    void SetBlocked(bool blocked) { m_blocked = blocked; }
    // Appends the touches of one SDL event; false when the event is not a touch.
    bool FromSdlEvent(const SDL_Event& event, std::vector<TouchSample>& out);
    // Ends every touch in progress (focus lost): they arrive as released.
    void CancelAll(std::vector<TouchSample>& out);

private:
    float MapX(float pixels) const;
    float MapY(float pixels) const;

    int m_windowWidth = 960;
    int m_windowHeight = 640;
    LayoutRect m_picture{0, 0, 960, 640};
    float m_pointsWidth = 960.f;
    float m_pointsHeight = 640.f;
    bool m_blocked = false;
    bool m_mouseDown = false;
    float m_mouseX = 0.f;
    float m_mouseY = 0.f;
    struct Finger {
        long long id;
        float x;
        float y;
    };
    std::vector<Finger> m_fingers;
};

} // namespace platform
