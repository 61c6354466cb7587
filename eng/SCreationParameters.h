#pragma once
#include "eng/core/engTypes.h"

namespace eng {

class IEventReceiver;

// Video driver kinds of SCreationParameters::driverType.
enum E_DRIVER_TYPE {
    EDT_NULL = 0,
    // OpenGL ES 2.0, falling back to OpenGL ES 1.1.
    EDT_OGLES = 1,
    // Kinds this platform does not offer.
    EDT_UNAVAILABLE_1 = 128,
    EDT_UNAVAILABLE_2 = 256
};

// What the engine device is made from; copied whole into the device. The unnamed
// fields have no reader here and travel unchanged.
struct SCreationParameters {
    u32 driverType = EDT_OGLES;
    u32 windowSize[2] = {960, 640};
    u8 colorBits = 16;
    u8 depthBits = 16;
    bool fullscreen = false;
    // The GL view is asked for 8 stencil bits when set.
    bool stencilBuffer = false;
    u8 reserved0 = 0;
    bool multisample = false;
    // 1 asks for 2 samples, 2 for 4; anything else for none.
    u32 multisampleLevel = 0;
    u32 reserved1[2] = {0, 0};
    u32 reserved2 = 0x40000;
    // The second byte is 1 when the game hands over an outside window.
    u8 reserved3[3] = {0, 0, 0};
    IEventReceiver* eventReceiver = nullptr;
    u32 windowId = 0;
    u8 reserved4 = 0;
    s32 reserved5[2] = {-1, -1};
    // The engine version the application was built against.
    const char* sdkVersion = "0.1.0.2";
    // Handed to the scene manager's batch driver.
    u32 batchBufferSizes[2] = {0x500000, 0xA0000};
    // Handed to the video driver's append mesh buffer.
    u32 appendBufferSizes[2] = {0x10000, 0x2000};
    f32 screenScale = 1.0f;
    u32 reserved6 = 0;
};

} // namespace eng
