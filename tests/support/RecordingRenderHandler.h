/*
 * Replaces drawing with a text log, so a test can compare what a movie would draw, and in which
 * order, with expected lines. Callbacks with values go through a printf-style helper; the others
 * push a fixed word.
 */
#pragma once
#include "fplayer/src/fplayer/render_handler.h"

#include <cstdio>
#include <string>
#include <vector>

namespace testkit {

// Render handler that records each call as one line of text; installs itself while alive.
class RecordingRenderHandler : public fplayer::render_handler {
public:
    RecordingRenderHandler() { fplayer::set_render_handler(this); }
    // Sets null whatever handler was installed last, so keep one recorder alive at a time.
    ~RecordingRenderHandler() override { fplayer::set_render_handler(nullptr); }

    std::vector<std::string> calls;

    void begin_display(fplayer::rgba bg, int vx, int vy, int vw, int vh, float x0, float x1, float y0,
                       float y1) override
    {
        // Of the background colour just the alpha is logged.
        add("begin_display %d,%d,%d,%d %g %g %g %g bg=%d", vx, vy, vw, vh, x0, x1, y0, y1, bg.m_a);
    }
    void end_display() override { calls.push_back("end_display"); }
    void set_blend_mode(fplayer::blend_mode::id mode) override { add("blend %d", (int)mode); }
    void draw_bitmap(const fplayer::matrix& m, fplayer::bitmap_info*, const fplayer::rect& coords,
                     const fplayer::rect&, fplayer::rgba colour) override
    {
        // The position is the matrix's translation column; the size is that of the untransformed
        // rectangle, so scaling does not show.
        add("bitmap at %g,%g size %g,%g alpha %d", m.m_[0][2], m.m_[1][2], coords.width(), coords.height(),
            colour.m_a);
    }
    void begin_submit_mask() override { calls.push_back("begin_submit_mask"); }
    void end_submit_mask() override { calls.push_back("end_submit_mask"); }
    void disable_mask() override { calls.push_back("disable_mask"); }
    void begin_scissor_mask(int x0, int y0, int x1, int y1) override { add("begin_scissor %d,%d,%d,%d", x0, y0, x1, y1); }
    void end_scissor_mask() override { calls.push_back("end_scissor"); }
    void begin_display_callback() override { calls.push_back("begin_display_callback"); }
    void end_display_callback() override { calls.push_back("end_display_callback"); }

private:
    // Arguments pass through C varargs, so their types must match the format.
    template <class... A>
    void add(const char* format, A... args)
    {
        char line[200];
        // Longer lines are cut to 199 characters plus the terminator.
        std::snprintf(line, sizeof line, format, args...);
        calls.push_back(line);
    }
};

} // namespace testkit
