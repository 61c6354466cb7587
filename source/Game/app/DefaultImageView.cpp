/*
 * Loads the launch picture into a texture and draws it over the screen until it is cleared.
 * initDisplay picks the file, loads it and presents one frame; later draws come with the display's
 * own frames. The mutex guards the texture pointer, while the visible and cleared flags are
 * atomics that can be changed without the lock or a GL context. Clearing only sets flags, and the
 * next Draw, which is handed the driver, lets the texture go.
 */
#include "Game/app/DefaultImageView.h"

#include "Game/app/DeviceInfo.h"
#include "Game/app/GameThread.h"
#include "Game/app/ScreenMetrics.h"
#include "Game/engine/3d/Display.h"
#include "base/thread/Logger.h"
#include "eng/IDevice.h"
#include "eng/core/rect.h"
#include "eng/gui/CNoMipMaps.h"
#include "eng/video/C2DDriver.h"
#include "eng/video/CImage.h"
#include "eng/video/CTextureManager.h"
#include "eng/video/IVideoDriver.h"

#include <cstring>

DefaultImageView g_defualtImageView;

namespace {
constexpr const char* kDefaultImageTexture = "launch_image";

// The picture turned a quarter turn anticlockwise, as RGBA.
boost::intrusive_ptr<eng::video::CImage> TurnedAnticlockwise(const boost::intrusive_ptr<eng::video::CImage>& source)
{
    using eng::video::CImage;
    boost::intrusive_ptr<CImage> rgba(new CImage(eng::video::EPF_R8G8B8A8, source), false);
    // Gives null when the conversion left no pixels or another format, since the copy below
    // assumes four bytes a pixel; Load then reports a failure.
    if (!rgba->getData() || rgba->getColorFormat() != eng::video::EPF_R8G8B8A8)
        return nullptr;
    const int w = rgba->getWidth(), h = rgba->getHeight();
    // Width and height swap: a 320x480 source gives a 480x320 picture, where source pixel (319, 0)
    // lands at (0, 0) and (0, 0) at (0, 319). The false adopts the new object's reference instead
    // of adding one.
    boost::intrusive_ptr<CImage> turned(new CImage(eng::video::EPF_R8G8B8A8, eng::core::dimension2d<int>(h, w)),
                                        false);
    const auto* from = static_cast<const unsigned char*>(rgba->getData());
    auto* to = static_cast<unsigned char*>(turned->getData());
    // The source's top row becomes the left column, read from the bottom up.
    for (int y = 0; y < w; ++y)
        for (int x = 0; x < h; ++x)
            std::memcpy(to + size_t(y) * turned->getPitch() + size_t(x) * 4,
                        from + size_t(x) * rgba->getPitch() + size_t(w - 1 - y) * 4, 4);
    return turned;
}
} // namespace

const char* DefaultImageFileFor(bool iPad, int screenWidth)
{
    // The iPad test comes first, so the width is ignored there; widths must match exactly, and any
    // other falls to the last name.
    if (iPad)
        return "Default-Landscape.png";
    if (screenWidth == 1136)
        return "Default-568h@2x.png";
    if (screenWidth == 960)
        return "Default@2x.png";
    return "Default.png";
}

bool DefaultImageView::Load(eng::video::IVideoDriver* driver, const std::string& path, bool portrait)
{
    eng::video::CTextureManager* textures = driver ? driver->getTextureManager() : nullptr;
    boost::intrusive_ptr<eng::video::CImage> image = textures ? textures->createImageFromFile(path.c_str()) : nullptr;
    if (image && portrait)
        image = TurnedAnticlockwise(image);
    boost::intrusive_ptr<eng::video::ITexture> texture;
    if (image) {
        // Drawn one to one: its levels would only cost the driver a mip-map pass before the first frame.
        eng::gui::CNoMipMaps noMipMaps(driver);
        texture = textures->addTexture(kDefaultImageTexture, image, false);
    }
    if (!texture)
        LOG_E("the launch image %s cannot be loaded", path.c_str());
    // Locked only for the swap, so a draw does not wait on file reading. A failed load also
    // replaces an earlier picture with null.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_image = texture;
    return texture != nullptr;
}

void DefaultImageView::SetVisible(bool visible)
{
    if (!m_cleared.load())
        m_visible = visible;
}

void DefaultImageView::Clear()
{
    m_cleared = true;
    m_visible = false;
}

bool DefaultImageView::HasImage()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_image != nullptr;
}

void DefaultImageView::Draw(eng::video::IVideoDriver* driver)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_image)
        return;
    // Tested before visibility: Clear also hides the view, so the other order would return early
    // and keep the texture.
    if (m_cleared.load()) {
        eng::video::releaseTexture(driver, m_image);
        // The 2D materials and the batch material last drawn with still hold the picture: they let go.
        if (driver)
            driver->removeUnused();
        return;
    }
    if (!m_visible.load() || !driver)
        return;
    const eng::core::dimension2d<unsigned> size = m_image->getSize();
    driver->beginScene();
    driver->beginScene2D();
    eng::video::C2DDriver::draw2DImage(driver, m_image, eng::core::rect<int>(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT),
                                       eng::core::rect<int>(0, 0, int(size.Width), int(size.Height)), nullptr,
                                       nullptr, false);
    driver->endScene2D();
    driver->endScene();
}

void DefaultImageView::Release()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_image = nullptr;
}

void DefaultImageView::Reset()
{
    Release();
    m_visible = false;
    m_cleared = false;
}

void initDisplay()
{
    Display* display = Display::Instance();
    eng::IDevice* device = display ? display->GetEngDevice() : nullptr;
    eng::video::IVideoDriver* driver = device ? device->getVideoDriver() : nullptr;
    // g_AppPath ends in a slash once set, so the file name is appended directly.
    const std::string path = std::string(g_AppPath) + DefaultImageFileFor(g_isDeviceiPad, SCREEN_WIDTH);
    g_defualtImageView.Load(driver, path, !g_isDeviceiPad);
    g_defualtImageView.SetVisible(true);
    // The picture has to be visible by now, as Draw skips a hidden one.
    if (display && display->BeginRender(true, true, eng::video::SColor(0, 0, 0, 255)))
        display->EndRender();
}
