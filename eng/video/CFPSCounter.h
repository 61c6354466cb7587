#pragma once
#include "eng/core/engTypes.h"

namespace eng {
namespace video {

// Frames per second and primitive throughput, measured over intervals of at
// least 1.5 s; the first value is 60.
class CFPSCounter {
public:
    CFPSCounter();

    // now: real time in milliseconds (wraps; compared as an unsigned difference).
    void registerFrame(u32 now, u32 primitives, u32 drawCalls, u32 drawCalls2D, u32 textureBindings);

    int getFPS() const { return FPS; }
    u32 getPrimitive() const { return Primitive; }
    u32 getPrimitiveAverage() const { return PrimitiveAverage; }
    u32 getPrimitiveTotal() const { return PrimitiveTotal; }
    u32 getDrawCalls() const { return DrawCalls; }
    u32 getDrawCalls2D() const { return DrawCalls2D; }
    u32 getTextureBindings() const { return TextureBindings; }

private:
    int FPS;
    u32 Primitive;
    u32 StartTime;
    u32 FramesCounted;
    u32 PrimitivesCounted;
    u32 PrimitiveAverage;
    u32 PrimitiveTotal;
    u32 DrawCalls;
    u32 DrawCalls2D;
    u32 TextureBindings;
};

} // namespace video
} // namespace eng
