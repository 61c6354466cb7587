#include "eng/video/C2DDriver.h"

#include "eng/video/IVideoDriver.h"

namespace eng {
namespace video {

C2DDriver::C2DDriver(IVideoDriver* driver) : Driver(driver)
{
    if (Driver)
        Driver->grab();
}

C2DDriver::~C2DDriver()
{
    if (Driver)
        Driver->drop();
}

} // namespace video
} // namespace eng
