/*
 * Turns SDL mouse and finger events into touches in layout points and hands them to the
 * application. SetSizes works out where the picture lies in the window, and FromSdlEvent maps
 * positions through it. The mapper remembers the pressed mouse button and the fingers that are
 * down, so a move or an end is reported only for a touch whose beginning was reported.
 * DeliverTouches then translates each phase into the application's event type.
 */
#include "Game/platform/linux/TouchInput.h"

#include "Game/app/ApplicationImpl.h"

#include <SDL2/SDL_touch.h>

#include <algorithm>
#include <cmath>

namespace platform {

int TouchEventFor(TouchPhase phase)
{
    switch (phase) {
    case TouchPhase::Began:
        return TOUCH_BEGAN;
    case TouchPhase::Moved:
        return TOUCH_MOVED;
    case TouchPhase::Ended:
    case TouchPhase::Cancelled:
        return TOUCH_ENDED;
    case TouchPhase::Stationary:
        break;
    }
    return -1;
}

int DeliverTouches(ApplicationImpl* app, const std::vector<TouchSample>& touches)
{
    if (!app)
        return 0;
    int sent = 0;
    for (const TouchSample& t : touches) {
        const int event = TouchEventFor(t.phase);
        if (event < 0)
            continue;
        // Negative coordinates become 0 here, since the cast to unsigned below would turn them
        // into huge values.
        const int x = t.x > 0.f ? (int)t.x : 0;
        const int y = t.y > 0.f ? (int)t.y : 0;
        // Counts just the events for which the application returned true.
        if (app->HandleTouchScreenEvent(t.id, (TouchEventType)event, (unsigned)x, (unsigned)y))
            ++sent;
    }
    return sent;
}

void TouchMapper::SetSizes(int windowWidth, int windowHeight, float pointsWidth, float pointsHeight, bool scaled)
{
    // At least 1 pixel, so that an empty window still gives the layout a usable size.
    m_windowWidth = std::max(1, windowWidth);
    m_windowHeight = std::max(1, windowHeight);
    m_pointsWidth = pointsWidth;
    m_pointsHeight = pointsHeight;
    const int w = std::max(1, (int)std::lround(pointsWidth)), h = std::max(1, (int)std::lround(pointsHeight));
    // Window y grows downwards, so the lower left corner needs an offset: a window 800 high with a
    // 640 point picture gives y 160. In a window only 600 high, y is -40 and the picture's top 40
    // rows fall outside.
    m_picture = scaled ? FitLayout(m_windowWidth, m_windowHeight, w, h) : LayoutRect{0, m_windowHeight - h, w, h};
}

float TouchMapper::MapX(float pixels) const
{
    // With the picture at x 40, 1200 pixels wide and 960 points across, pixel 640 maps to 600 *
    // 960 / 1200 = 480. Pixels left of 40 are held at 0.
    return std::clamp((pixels - (float)m_picture.x) * m_pointsWidth / (float)m_picture.width, 0.f, m_pointsWidth);
}

float TouchMapper::MapY(float pixels) const
{
    return std::clamp((pixels - (float)m_picture.y) * m_pointsHeight / (float)m_picture.height, 0.f, m_pointsHeight);
}

bool TouchMapper::FromSdlEvent(const SDL_Event& event, std::vector<TouchSample>& out)
{
    switch (event.type) {
    case SDL_MOUSEBUTTONDOWN:
        // SDL can also report a finger as a mouse with this id; taking both would make two touches
        // of one.
        if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT)
            return false;
        // True without a touch appended: the event is still touch input, just one that starts
        // nothing.
        if (m_blocked || m_mouseDown || !m_picture.Contains((float)event.button.x, (float)event.button.y))
            return true;
        m_mouseDown = true;
        m_mouseX = MapX((float)event.button.x);
        m_mouseY = MapY((float)event.button.y);
        out.push_back({kMouseTouchId, TouchPhase::Began, m_mouseX, m_mouseY});
        return true;
    case SDL_MOUSEMOTION:
        if (event.motion.which == SDL_TOUCH_MOUSEID)
            return false;
        if (!m_mouseDown)
            return true;
        // Kept as the last position, which CancelAll reports when it releases the button.
        m_mouseX = MapX((float)event.motion.x);
        m_mouseY = MapY((float)event.motion.y);
        out.push_back({kMouseTouchId, TouchPhase::Moved, m_mouseX, m_mouseY});
        return true;
    case SDL_MOUSEBUTTONUP:
        if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT)
            return false;
        // The press was ignored, on a band or while blocked, so its release is dropped as well.
        if (!m_mouseDown)
            return true;
        m_mouseDown = false;
        m_mouseX = MapX((float)event.button.x);
        m_mouseY = MapY((float)event.button.y);
        out.push_back({kMouseTouchId, TouchPhase::Ended, m_mouseX, m_mouseY});
        return true;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
        // Finger positions come normalised to the window.
        const float px = std::clamp(event.tfinger.x, 0.f, 1.f) * (float)m_windowWidth;
        const float py = std::clamp(event.tfinger.y, 0.f, 1.f) * (float)m_windowHeight;
        const float x = MapX(px);
        const float y = MapY(py);
        const long long fid = (long long)event.tfinger.fingerId;
        auto it = std::find_if(m_fingers.begin(), m_fingers.end(), [&](const Finger& f) { return f.id == fid; });
        // Finger ids are distinct from the mouse's touch id.
        const int id = (int)(fid & 0x3fffffff) + 2;
        if (event.type == SDL_FINGERDOWN) {
            // A second down for a finger already listed is ignored.
            if (m_blocked || it != m_fingers.end() || !m_picture.Contains(px, py))
                return true;
            m_fingers.push_back({fid, x, y});
            out.push_back({id, TouchPhase::Began, x, y});
        } else if (it != m_fingers.end()) {
            it->x = x;
            it->y = y;
            if (event.type == SDL_FINGERMOTION) {
                out.push_back({id, TouchPhase::Moved, x, y});
            } else {
                out.push_back({id, TouchPhase::Ended, x, y});
                m_fingers.erase(it);
            }
        }
        return true;
    }
    default:
        return false;
    }
}

void TouchMapper::CancelAll(std::vector<TouchSample>& out)
{
    if (m_mouseDown) {
        out.push_back({kMouseTouchId, TouchPhase::Cancelled, m_mouseX, m_mouseY});
        m_mouseDown = false;
    }
    for (const Finger& f : m_fingers)
        out.push_back({(int)(f.id & 0x3fffffff) + 2, TouchPhase::Cancelled, f.x, f.y});
    // With the state emptied, a later release of the same finger finds no entry and is not
    // reported again.
    m_fingers.clear();
}

} // namespace platform
