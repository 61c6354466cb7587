#pragma once
#include "Game/app/ScreenMetrics.h"

#include <functional>

struct SDL_Cursor;

namespace platform {

// The busy indicator of the GL view: a 40 x 40 point spot, centred or in the bottom-right
// corner. With a window it shows as the wait cursor. While it is up, the view takes no
// new touches. UI thread only.
class BusyIndicator {
public:
    ~BusyIndicator();

    // With a window, the wait cursor stands for the indicator.
    void AttachWindow(bool windowed) { m_windowed = windowed; }
    // Called when user interaction is turned off (true) or on again.
    std::function<void(bool)> onBlockTouches;

    void Display(bool show, bool centred);
    bool Shown() const { return m_shown; }
    // The frame in points, as last shown.
    const IndicatorFrame& Frame() const { return m_frame; }

private:
    bool m_windowed = false;
    bool m_shown = false;
    IndicatorFrame m_frame{0, 0, 40, 40};
    SDL_Cursor* m_waitCursor = nullptr;
};

} // namespace platform
