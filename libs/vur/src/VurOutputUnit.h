#pragma once

namespace vur {

// The platform's output unit: once opened it calls the render callback for signed 16-bit
// stereo frames at its hardware rate from a thread of its own.
class AudioOutputUnit {
public:
    typedef void (*RenderCallback)(void* context, short* out, int frames);

    virtual ~AudioOutputUnit() = default;
    // Creates the device; false when there is none. The rate it obtained is the hardware rate.
    virtual bool Open(RenderCallback callback, void* context) = 0;
    virtual double GetHardwareRate() const = 0;
    // Seconds of one hardware buffer.
    virtual float GetBufferDuration() const = 0;
    // Start and Stop never wait for the render thread, so the driver may call them under its lock.
    virtual bool Start() = 0;
    virtual void Stop() = 0;
    // Ends the render thread (bounded wait); never called under the driver lock.
    virtual void Close() = 0;
};

typedef AudioOutputUnit* (*AudioOutputFactory)();

} // namespace vur
