#pragma once
// Sets the screen size globals for a test and puts the old values back.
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

} // namespace testkit
