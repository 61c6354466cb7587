#pragma once
// The game's screen metrics for one screen size, put back afterwards.
#include "Common/screen/ScreenMetrics.h"

namespace testkit {

class ScopedMetrics {
public:
    ScopedMetrics(int w, int h) : m_w(SCREEN_WIDTH), m_h(SCREEN_HEIGHT), m_scale(Screen_Scale) { SetScreenMetrics(w, h, 1); }
    ~ScopedMetrics() { SetScreenMetrics(m_w, m_h, m_scale); }
    ScopedMetrics(const ScopedMetrics&) = delete;
    ScopedMetrics& operator=(const ScopedMetrics&) = delete;

private:
    int m_w, m_h;
    float m_scale;
};

} // namespace testkit
