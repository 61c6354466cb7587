#pragma once
// A device with no window for the engine's tests: every platform call does
// nothing, so drivers and file systems can be built on it.
#include "eng/IDevice.h"

namespace testkit {

class StubDevice : public eng::IDevice {
public:
    explicit StubDevice(const eng::SCreationParameters& p = eng::SCreationParameters()) : eng::IDevice(p) {}
    void yield() override {}
    void sleep(unsigned, bool) override {}
    void setWindowCaption(const wchar_t*) override {}
    bool isWindowActive() const override { return true; }
    bool isWindowFocused() const override { return true; }
    bool isWindowMinimized() const override { return false; }
    void closeDevice() override {}
    void setResizeAble(bool) override {}
    bool runImpl() override { return true; }
};

} // namespace testkit
