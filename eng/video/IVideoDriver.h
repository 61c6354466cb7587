#pragma once
#include "eng/core/IReferenceCounted.h"
#include "eng/core/SColor.h"
#include "eng/core/dimension2d.h"

namespace eng {

class IDevice;

namespace video {

// The engine's video driver: one frame is beginScene ... endScene, and endScene presents.
class IVideoDriver : public IReferenceCounted {
public:
    // Clears what is asked for; true when the frame can be drawn.
    virtual bool beginScene(bool backBuffer, bool zBuffer, SColor color) = 0;
    // Ends and presents the frame.
    virtual bool endScene() = 0;
    // The frame size in pixels.
    virtual const core::dimension2d<s32>& getScreenSize() const = 0;
    virtual const wchar_t* getName() const = 0;
};

// The makers of the video drivers the device chooses from. Each returns a driver with one
// reference for the caller, or null when it cannot be made for the device. The device's
// own minimal drivers (clear and present only) stand in until the video layer installs
// its drivers here.
struct SVideoDriverMakers {
    IVideoDriver* (*createNullDriver)(IDevice* device);
    IVideoDriver* (*createOpenGLES2Driver)(IDevice* device);
    IVideoDriver* (*createOpenGLES1Driver)(IDevice* device);
};

SVideoDriverMakers& getVideoDriverMakers();
// The device's minimal drivers, for restoring the makers.
SVideoDriverMakers getMinimalVideoDriverMakers();

} // namespace video
} // namespace eng
