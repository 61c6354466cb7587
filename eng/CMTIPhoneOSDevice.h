#pragma once
#include "eng/ICursorControl.h"
#include "eng/IDevice.h"

namespace eng {

// The engine device of this platform: the base device completed with the OS operator, a
// cursor control, the GL view's frame buffer and the video driver.
class CMTIPhoneOSDevice : public IDevice {
public:
    explicit CMTIPhoneOSDevice(const SCreationParameters& params);
    ~CMTIPhoneOSDevice() override;

    void yield() override;
    // With pauseTimer and a running timer, the sleep does not count in virtual time.
    void sleep(unsigned ms, bool pauseTimer) override;
    video::CVideoModeList* getVideoModeList() override { return nullptr; }
    void setWindowCaption(const wchar_t*) override {}
    bool isWindowActive() const override { return true; }
    bool isWindowFocused() const override { return true; }
    bool isWindowMinimized() const override { return false; }
    // The next run() returns false.
    void closeDevice() override { Running = false; }
    void setResizeAble(bool) override {}
    // Ticks the engine clock; false once closeDevice() was called.
    bool runImpl() override;

    bool isRunning() const { return Running; }

    // Makes the game's file system, which replaces the engine's default one in every device
    // made afterwards; null (the start) keeps the default.
    typedef io::IFileSystem* (*FileSystemMaker)();
    static void setGameFileSystemMaker(FileSystemMaker maker);

    // Pointer position and visibility; the GL view moves and shows the real pointer where
    // it has one.
    class CCursorControl : public ICursorControl {
    public:
        CCursorControl(const core::dimension2d<s32>& windowSize, CMTIPhoneOSDevice* device);

        void setVisible(bool visible) override;
        bool isVisible() const override { return IsVisible; }
        void setPosition(const core::position2d<f32>& pos) override { setPosition(pos.X, pos.Y); }
        void setPosition(f32 x, f32 y) override;
        void setPosition(const core::position2d<s32>& pos) override;
        void setPosition(s32 x, s32 y) override;
        const core::position2d<s32>& getPosition() override { return CursorPos; }
        core::position2d<f32> getRelativePosition() override;
        void setReferenceRect(core::rect<s32>* rect = nullptr) override;

        const core::rect<s32>& getReferenceRect() const { return ReferenceRect; }
        bool isUsingReferenceRect() const { return UseReferenceRect; }

    private:
        core::position2d<s32> CursorPos;
        core::dimension2d<s32> WindowSize;
        core::dimension2d<f32> InvWindowSize;
        core::rect<s32> ReferenceRect;
        [[maybe_unused]] CMTIPhoneOSDevice* Device;
        bool IsVisible;
        bool UseReferenceRect;
    };

private:
    // Hands the creation parameters to the shared GL view and makes its frame buffer.
    bool createWindow();
    void createDriver();

    bool Running;
};

// Makes the platform device. Null when a video driver was asked for (driverType not 0)
// and none could be made; otherwise the device with one reference for the caller.
IDevice* createDeviceExMT(const SCreationParameters& params);

} // namespace eng
