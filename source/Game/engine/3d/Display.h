#pragma once
// The game's handle on the engine device: opens it, steps it once a frame and brackets
// every frame; optionally draws the 3D frame into a small texture stretched to the screen.
#include "eng/SCreationParameters.h"
#include "eng/core/SColor.h"

#include <atomic>

namespace eng {
class IDevice;
}

class Display {
public:
    // Makes the engine device from the creation record (tests put their own device here).
    using DeviceMaker = eng::IDevice* (*)(const eng::SCreationParameters& params);

    // The process's one display, made at the first call with SCREEN_WIDTH x SCREEN_HEIGHT.
    static Display* Create();
    // Closes and destroys the display made by Create().
    static void Release();
    static Display* Instance();
    // Null puts the engine's own maker back.
    static void SetDeviceMaker(DeviceMaker maker);

    // False when already open or when no device could be made. A size of 1 or more
    // replaces the stored one.
    bool Open(int width, int height, void* window);
    // One device step; false (and closed) once the device has ended.
    bool Update();
    // Clears as asked and begins the scene; the begin-scene result.
    bool BeginRender(bool clearColour, bool clearDepth, eng::video::SColor colour);
    // Ends the frame and presents it unless the application is paused.
    void EndRender();
    void Resize(int width, int height);
    void Close();

    eng::IDevice* GetEngDevice() const { return m_device; }
    bool IsOpen() const { return m_opened; }

    int m_width;
    int m_height;
    int m_colorBits;
    // Set by the start-up code before opening; read by nothing else.
    bool m_option;
    bool m_opened;
    bool m_inFrame;
    eng::IDevice* m_device;

private:
    Display();
    ~Display();
    void MapViewport(float scaleX, float scaleY, float offX, float offY, bool flag);
    void MapFullScreen(bool flag);
    bool BeginSmallTexture();
    void EndSmallTexture();
};

// The device of the display, for code without a Display at hand.
extern eng::IDevice* s_engDevice;
// The game skips rendering while a modal screen is open.
extern std::atomic<bool> g_bDisableRender;
// Small render texture mode: the 3D frame at 70 % of the screen, stretched back.
extern bool s_enableRender2SmallTexture;
// Frames in which BeginRender re-applies the viewport mapping.
extern int s_needResetViewport;
// Share of the screen the 3D view uses, and where it sits in the free space (1 centres).
extern float g_viewportScaleX;
extern float g_viewportScaleY;
extern float g_viewportXOff;
extern float g_viewportYOff;

// Maps the screen to a reduced viewport once (the screenshot): the full screen first when
// reset is set, then the mapping with these values; flag goes to the driver.
void MapScreenToSubViewport(float scaleX, float scaleY, float offX, float offY, bool reset, bool flag);
