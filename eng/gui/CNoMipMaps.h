#pragma once
#include "eng/video/IVideoDriver.h"

namespace eng {
namespace gui {

// Switches the driver's mip-map generation off for new textures while it lives: for textures
// drawn one to one (glyphs, full-screen pictures).
class CNoMipMaps {
public:
    explicit CNoMipMaps(video::IVideoDriver* driver)
        : Driver(driver), WasOn(driver->getOption(video::IVideoDriver::EO_MIPMAP_GENERATION))
    {
        Driver->setOption(video::IVideoDriver::EO_MIPMAP_GENERATION, false);
    }
    ~CNoMipMaps() { Driver->setOption(video::IVideoDriver::EO_MIPMAP_GENERATION, WasOn); }
    CNoMipMaps(const CNoMipMaps&) = delete;
    CNoMipMaps& operator=(const CNoMipMaps&) = delete;

private:
    video::IVideoDriver* Driver;
    bool WasOn;
};

} // namespace gui
} // namespace eng
