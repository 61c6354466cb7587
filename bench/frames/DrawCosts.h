#pragma once
// What each draw of a frame costs the rasteriser: the client's OpenGL ES 2.0 driver is handed a copy of
// its entry table whose draws and clears finish the work queued before them, run, and finish again, the
// process CPU between the two finishes going to the draw's kind (program, primitive, element count, depth
// test, blending, texture on unit 0). Finishing after every draw costs far more than the frame does
// (run it with one rasteriser thread for figures that add up), so it is for finding where pixels cost,
// never for the frame figures. On one frame in kPixelFrames each draw's viewport is also read back before
// and after it, and the pixels it changed go to its kind: a draw that costs more than its pixels shows
// what it rasterises and never shows.
#include "eng/video/GLFunctions.h"

#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace eng::video {
class IVideoDriver;
}

class DrawCosts {
public:
    DrawCosts() = default;
    DrawCosts(const DrawCosts&) = delete;
    DrawCosts& operator=(const DrawCosts&) = delete;
    ~DrawCosts();

    // Wraps the driver's table (an OpenGL ES 2.0 driver only); false when there is none to wrap.
    // One instance is attached at a time; attaching again to the same driver keeps the wrapping.
    bool Attach(eng::video::IVideoDriver* driver);
    // Gives the driver its own table back (while the driver lives) and stops the timing.
    void Detach();
    // Draws are timed while on; a frame counted divides the figures.
    void SetOn(bool on) { m_on = on; }
    void CountFrame();
    // "@@ WHERE.draw.KIND.ms", ".calls" and ".changed_px" per frame for each kind, costliest first, and
    // the finishes' own cost around nothing as "WHERE.draw.finish_only.ms" per draw; then forgets them.
    void Put(const std::string& where);

private:
    struct Kind {
        GLuint program;
        GLenum mode;
        GLsizei count;
        GLbitfield clear;
        bool depth, blend;
        GLint texture;
        bool operator<(const Kind& o) const
        {
            return std::tie(program, mode, count, clear, depth, blend, texture) <
                   std::tie(o.program, o.mode, o.count, o.clear, o.depth, o.blend, o.texture);
        }
    };
    struct Cost {
        double seconds = 0;
        uint64_t calls = 0;
        uint64_t changed = 0; // pixels, on the frames read back
    };
    static constexpr uint64_t kPixelFrames = 16;
    static void GL_APIENTRY DrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices);
    static void GL_APIENTRY DrawArrays(GLenum mode, GLint first, GLsizei count);
    static void GL_APIENTRY Clear(GLbitfield mask);
    Kind Now(GLenum mode, GLsizei count, GLbitfield clear) const;
    bool ReadsBack() const { return m_frames % kPixelFrames == 0; }
    // The bound viewport's pixels into `into`; its rectangle is kept for the read after the draw.
    void ReadViewport(std::vector<uint32_t>& into);
    template <class Fn>
    void Time(GLenum mode, GLsizei count, GLbitfield clear, Fn run);
    static std::string Name(const Kind& kind);

    eng::video::IVideoDriver* m_driver = nullptr;
    const eng::video::GLES2Functions* m_own = nullptr;
    eng::video::GLES2Functions m_wrapped;
    std::map<Kind, Cost> m_costs;
    double m_finishOnly = 0;
    uint64_t m_timed = 0, m_frames = 0, m_readFrames = 0;
    std::vector<uint32_t> m_before, m_after;
    GLint m_viewport[4] = {0, 0, 0, 0};
    bool m_on = false;
};
