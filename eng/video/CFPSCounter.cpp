/*
 * Counts frames and primitives until at least 1500 ms have passed, then turns both sums into
 * per-second rates and starts a new interval.
 */
#include "eng/video/CFPSCounter.h"

#include <cmath>

namespace eng {
namespace video {

CFPSCounter::CFPSCounter()
    : FPS(60), Primitive(0), StartTime(0), FramesCounted(0), PrimitivesCounted(0), PrimitiveAverage(0),
      PrimitiveTotal(0), DrawCalls(0), DrawCalls2D(0), TextureBindings(0)
{
}

void CFPSCounter::registerFrame(u32 now, u32 primitives, u32 drawCalls, u32 drawCalls2D, u32 textureBindings)
{
    ++FramesCounted;
    // Grows for the counter's whole life, while PrimitivesCounted is cleared with each interval.
    PrimitiveTotal += primitives;
    PrimitivesCounted += primitives;
    Primitive = primitives;
    DrawCalls = drawCalls;
    DrawCalls2D = drawCalls2D;
    TextureBindings = textureBindings;

    const u32 milliseconds = now - StartTime;
    // Rates round up: 91 frames in 1500 ms are 60.67 and give 61.
    if (milliseconds >= 1500) {
        const f32 invMilli = 1.f / (f32)milliseconds;
        FPS = (int)std::ceil(invMilli * (f32)(u32)(FramesCounted * 1000u));
        PrimitiveAverage = (u32)std::ceil(invMilli * (f32)(u32)(PrimitivesCounted * 1000u));
        FramesCounted = 0;
        PrimitivesCounted = 0;
        StartTime = now;
    }
}

} // namespace video
} // namespace eng
