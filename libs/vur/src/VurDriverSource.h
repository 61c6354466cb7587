#pragma once

namespace vur {

// A voice in the output driver, owned by one emitter.
// States: 0 reset, 1 playing, 2 paused, 3 stopped or played out, -1 error.
class DriverSourceInterface {
public:
    virtual ~DriverSourceInterface() = default;
    virtual void Play() = 0;
    virtual void Stop() = 0;
    virtual void Pause() = 0;
    virtual void Reset() = 0;
    virtual int GetState() = 0;
    virtual int GetByteOffset() { return 0; }
    virtual void SetByteOffset(int) {}
    virtual bool NeedData() = 0;
    virtual void UploadData(void* data, int bytes) = 0;
    virtual void SetGain(float gain) = 0;
    virtual void SetPitch(float pitch) = 0;
    virtual float GetGain() = 0;
    virtual float GetPitch() = 0;
    virtual void Set3DParameter(int id, void* value) = 0;
    virtual void SetDSPParameter(int, void*) {}
    virtual void Update(float) {}
    virtual bool AllowBufferReference() { return false; }
    virtual void FreeDisposableData(int, int&, int&) {}
    virtual void PrintDebug() {}
    virtual int GetBufferCount() { return 3; }
    virtual void Init() {}
    virtual void Cleanup() {}
};

} // namespace vur
