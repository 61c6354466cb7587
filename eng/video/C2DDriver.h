#pragma once
#include "eng/core/IReferenceCounted.h"

namespace eng {
namespace video {

class IVideoDriver;

// 2D image drawing over a video driver; holds a reference to the driver.
class C2DDriver : public IReferenceCounted {
public:
    explicit C2DDriver(IVideoDriver* driver);
    ~C2DDriver() override;

    IVideoDriver* getVideoDriver() const { return Driver; }

private:
    IVideoDriver* Driver;
};

} // namespace video
} // namespace eng
