#pragma once
#include "eng/os/IOSOperator.h"

namespace eng {

class COSOperator : public IOSOperator {
public:
    explicit COSOperator(const char* osVersion);

    const wchar_t* getOperationSystemVersion() const override { return OperatingSystem.c_str(); }
    // There is no clipboard: nothing is copied and nothing is read.
    void copyToClipboard(const char* text) const override;
    const char* getTextFromClipboard() const override;
    // The kernel's clock tick frequency; false (out untouched) when it cannot be read.
    bool getProcessorSpeedMHz(u32* mhz) const override;
    // Always false, out untouched.
    bool getSystemMemory(u32* total, u32* available) const override;

    // The version field of the system's uname record ("" when unavailable).
    static core::stringc getUnameVersion();

private:
    core::stringw OperatingSystem;
};

namespace os {

// Physical memory of the machine in bytes, 0 when it cannot be read.
u64 getPhysicalMemoryBytes();

} // namespace os
} // namespace eng
