#pragma once

namespace vur {

class DriverSourceInterface;

// Output layouts a driver may be asked for; only the default exists here.
enum VurOutputMode { VUR_OUTPUT_MODE_DEFAULT = 1 };

// The output driver as the engine core sees it.
class DriverInterface {
public:
    virtual ~DriverInterface() = default;
    virtual int Init(void*) { return 0; }
    virtual void Shutdown() {}
    virtual void Suspend() = 0;
    virtual void Resume() = 0;
    virtual void RampOut() {}
    virtual void RampIn() {}
    virtual void Update(float) {}
    virtual void Set3DParameter(int, void*) {}
    virtual void SetDSPParameter(int, void*) {}
    virtual void SetStaticBusRouting(char*) {}
    virtual void SetDynamicBusRouting(char*) {}
    virtual void SetSFXPresetActive(int, bool, float) {}
    virtual int SetOutputMode(VurOutputMode) { return 0; }
    virtual VurOutputMode GetOutputMode() { return VUR_OUTPUT_MODE_DEFAULT; }
    virtual void PrintDebug() {}
    virtual DriverSourceInterface* CreateDriverSource(void*, void*, int) { return nullptr; }
    virtual void DestroyDriverSource(DriverSourceInterface*) {}
    virtual void FillBuffer(short*, int) {}
};

// The platform's driver; none until an output exists.
DriverInterface* CreateDriver();

} // namespace vur
