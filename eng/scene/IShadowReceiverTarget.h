#pragma once
#include "eng/core/IReferenceCounted.h"
#include "eng/core/SColor.h"

namespace eng {
namespace video {
class IVideoDriver;
}
namespace scene {

class ICameraSceneNode;

// A target the shadow receivers are drawn into, view by view, through its own camera.
class IShadowReceiverTarget : public IReferenceCounted {
public:
    virtual ICameraSceneNode* getCamera() const = 0;
    virtual video::SColor getClearColor() const = 0;
    virtual void begin(video::IVideoDriver* driver) = 0;
    virtual u32 getViewCount() const = 0;
    virtual void selectView(u32 index) = 0;
    virtual void beginView(video::IVideoDriver* driver) = 0;
    virtual void endView(video::IVideoDriver* driver) = 0;
};

} // namespace scene
} // namespace eng
