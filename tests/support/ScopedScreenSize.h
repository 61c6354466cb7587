#pragma once
// Screen globals set for a test, the old values put back after it.
#include "Common/screen/ScreenMetrics.h"

namespace testkit {

class ScopedScreenSize {
public:
    ScopedScreenSize(int width, int height) : m_width(SCREEN_WIDTH), m_height(SCREEN_HEIGHT)
    {
        SCREEN_WIDTH = width;
        SCREEN_HEIGHT = height;
    }
    ~ScopedScreenSize()
    {
        SCREEN_WIDTH = m_width;
        SCREEN_HEIGHT = m_height;
    }
    ScopedScreenSize(const ScopedScreenSize&) = delete;
    ScopedScreenSize& operator=(const ScopedScreenSize&) = delete;

private:
    int m_width;
    int m_height;
};

// Sets the movie scale globals (1 by default: movie points are screen pixels) and puts them back.
class ScopedSwfScale {
public:
    explicit ScopedSwfScale(float x = 1.0f, float y = 1.0f) : m_x(scaling_X_swf), m_y(scaling_Y_swf)
    {
        scaling_X_swf = x;
        scaling_Y_swf = y;
    }
    ~ScopedSwfScale()
    {
        scaling_X_swf = m_x;
        scaling_Y_swf = m_y;
    }
    ScopedSwfScale(const ScopedSwfScale&) = delete;
    ScopedSwfScale& operator=(const ScopedSwfScale&) = delete;

private:
    float m_x;
    float m_y;
};

} // namespace testkit
