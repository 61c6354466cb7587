/*
 * Opens the engine device, brackets each frame with begin and end calls, and maps the 3D view onto
 * the screen. Open must succeed before anything is drawn. BeginRender re-applies the viewport if
 * asked, may redirect drawing into the small texture, then clears and begins the scene; EndRender
 * ends it, stretches the small texture back and presents. The device is held by the display and
 * mirrored in s_engDevice, and Close clears both after letting go of the texture objects that
 * depend on the device.
 */
#include "Game/engine/3d/Display.h"

#include "Common/screen/ScreenMetrics.h"
#include "Game/app/AppBridges.h"
#include "Game/app/DefaultImageView.h"
#include "Game/app/GameThread.h"
#include "Game/game/entities/Entity.h"
#include "Game/engine/3d/CCustomResFactory.h"
#include "Game/engine/3d/TerrainTiled.h"
#include "base/thread/Logger.h"
#include "eng/CMTIPhoneOSDevice.h"
#include "eng/IDevice.h"
#include "eng/collada/CResFileManager.h"
#include "eng/video/C2DDriver.h"
#include "eng/video/CTextureManager.h"
#include "eng/video/IRenderTarget.h"
#include "eng/video/ITexture.h"
#include "eng/video/IVideoDriver.h"

#include <boost/intrusive_ptr.hpp>

// Non-null from a successful Open until Close.
eng::IDevice* s_engDevice = nullptr;
std::atomic<bool> g_bDisableRender{false};
bool s_enableRender2SmallTexture = false;
int s_needResetViewport = 0;
float g_viewportScaleX = 1.0f;
float g_viewportScaleY = 1.0f;
float g_viewportXOff = 0.0f;
float g_viewportYOff = 0.0f;

namespace {

Display* s_display = nullptr;
Display::DeviceMaker s_deviceMaker = nullptr;

// The small render texture: made on first use, dropped with the device it belongs to.
boost::intrusive_ptr<eng::video::IRenderTarget> s_rtt;
boost::intrusive_ptr<eng::video::ITexture> s_rtt_texture;
// Size in pixels of the used part of the square texture; set together with the target.
int s_smallW = 0;
int s_smallH = 0;
// Orientation saved by BeginSmallTexture and put back by EndSmallTexture.
int ort_bak = 0;

// Driver options the display switches.
const eng::u32 kOptionBatching = 256;
const eng::u32 kOption8192 = 8192;
const eng::u32 kOptionTextureLoading = 16;
const eng::u32 kBatchLimit = 256;
const eng::u32 kTextureFlagsCleared = 4 | 1;

// A null device gives a null driver, so callers need only one test before Open and after Close.
eng::video::IVideoDriver* DriverOf(eng::IDevice* device)
{
    return device ? device->getVideoDriver() : nullptr;
}

// Doubles from 1 until v is reached: 336 gives 512, 512 stays 512, and zero or a negative value
// gives 1. The 1 << 30 bound stops the shift before it overflows an int.
int RoundUpToPowerOfTwo(int v)
{
    int p = 1;
    while (p < v && p < (1 << 30))
        p <<= 1;
    return p;
}

eng::SCreationParameters CreationRecord(int width, int height)
{
    eng::SCreationParameters params;
    params.driverType = eng::EDT_OGLES;
    params.windowSize[0] = (eng::u32)width;
    params.windowSize[1] = (eng::u32)height;
    params.colorBits = 16;
    params.depthBits = 16;
    params.fullscreen = false;
    params.stencilBuffer = false;
    params.multisample = false;
    params.eventReceiver = nullptr;
    params.windowId = 0;
    params.sdkVersion = "0.1.0.2";
    params.batchBufferSizes[0] = 5242880;
    params.batchBufferSizes[1] = 655360;
    params.appendBufferSizes[0] = 65536;
    params.appendBufferSizes[1] = 8192;
    params.screenScale = Screen_Scale;
    return params;
}

// The engine centres a mapped screen and adds the offset; the display places it at (x, y).
void MapAt(eng::video::IVideoDriver* driver, int screenW, int screenH, int w, int h, int x, int y, bool clearFirst,
           bool flag)
{
    // The engine's centred position is subtracted to get an absolute one. On a 480 wide screen a
    // 336 wide view at x = 0 gets offset 0 - 72 = -72, which pulls it from the centre to the left
    // edge.
    const eng::core::position2d<int> offset(x - (screenW - w) / 2, y - (screenH - h) / 2);
    driver->mapScreenToSubViewport(eng::core::dimension2d<int>(w, h), &offset, clearFirst, flag);
}

// A view of the given share of the screen; offsets 0, 1 and 2 put it at the left (top),
// the centre and the right (bottom) of the free space.
void MapView(eng::video::IVideoDriver* driver, int screenW, int screenH, float scaleX, float scaleY, float offX,
             float offY, bool clearFirst, bool flag)
{
    // Adding 0.5 rounds to the nearest pixel. With scaleX 0.5 on a 480 wide screen, w is 240 and
    // 240 pixels are free, so offX 0, 1 and 2 give x = 0, 120 and 240.
    const int w = (int)(screenW * scaleX + 0.5f);
    const int h = (int)(screenH * scaleY + 0.5f);
    MapAt(driver, screenW, screenH, w, h, (int)(offX * (float)(screenW - w) * 0.5f),
          (int)(offY * (float)(screenH - h) * 0.5f), clearFirst, flag);
}

// An empty s_rtt is what makes the next BeginSmallTexture build the texture and target again.
void ReleaseSmallTexture()
{
    s_rtt.reset();
    s_rtt_texture.reset();
}

} // namespace

Display::Display()
    : m_width(SCREEN_WIDTH), m_height(SCREEN_HEIGHT), m_colorBits(16), m_option(false), m_opened(false),
      m_inFrame(false), m_device(nullptr)
{
}

Display::~Display()
{
    Close();
}

Display* Display::Create()
{
    if (!s_display)
        s_display = new Display();
    return s_display;
}

void Display::Release()
{
    Display* display = s_display;
    // Cleared before the delete, so Instance() already gives null while the destructor closes the
    // device.
    s_display = nullptr;
    delete display;
}

Display* Display::Instance()
{
    return s_display;
}

void Display::SetDeviceMaker(DeviceMaker maker)
{
    s_deviceMaker = maker;
}

// A size below 1 keeps the stored one, which starts as the screen size. After a failed device
// creation m_opened stays false, so Open can be called again.
bool Display::Open(int width, int height, void*)
{
    if (m_opened)
        return false;
    if (width >= 1)
        m_width = width;
    if (height >= 1)
        m_height = height;
    const eng::SCreationParameters params = CreationRecord(m_width, m_height);
    m_device = s_deviceMaker ? s_deviceMaker(params) : eng::createDeviceExMT(params);
    if (!m_device)
        return false;
    s_engDevice = m_device;
    if (eng::collada::CResFileManager::Inst)
        eng::collada::CResFileManager::Inst->setResFactory(&eng::collada::s_customResFactory);
    eng::video::IVideoDriver* driver = DriverOf(m_device);
    if (driver) {
        // Models made before any terrain pick their fixed-function or shader settings from this.
        TerrainTiled::s_isGles1 = (driver->getDriverType() & 0x7) != 0;
        // Clears just these two bits and keeps the rest: flags of 7 become 2.
        if (eng::video::CTextureManager* textures = driver->getTextureManager())
            textures->setFlags(textures->getFlags() & ~kTextureFlagsCleared);
        driver->setOption(kOption8192, false);
        driver->setOption(kOptionBatching, true);
        driver->setMaxBatchedVertexCount(kBatchLimit);
    }
    m_device->setWindowCaption(L"Render Window");
    m_opened = true;
    return true;
}

bool Display::Update()
{
    // Close resets m_opened, so the call that finds the device ended already returns false.
    if (m_opened && !m_device->run()) {
        LOG_C("the engine device stopped running");
        Close();
    }
    return m_opened;
}

void Display::MapViewport(float scaleX, float scaleY, float offX, float offY, bool flag)
{
    if (eng::video::IVideoDriver* driver = DriverOf(m_device))
        MapView(driver, m_width, m_height, scaleX, scaleY, offX, offY, flag, flag);
}

void Display::MapFullScreen(bool flag)
{
    if (eng::video::IVideoDriver* driver = DriverOf(m_device))
        driver->mapScreenToSubViewport(eng::core::dimension2d<int>(m_width, m_height), nullptr, flag, flag);
}

// The driver is used untested here and in EndSmallTexture; both are reached only after BeginRender
// or EndRender has found one.
bool Display::BeginSmallTexture()
{
    eng::video::IVideoDriver* driver = DriverOf(m_device);
    if (!s_rtt) {
        // The option is off only while the texture and target are made. It is restored before the
        // failure test below, so both outcomes leave it as it was.
        const bool loading = driver->getOption(kOptionTextureLoading);
        driver->setOption(kOptionTextureLoading, false);
        // A 480 x 320 display gives 336 x 224, held in a 512 x 512 texture because the longer side
        // decides.
        s_smallW = (int)(m_width * 0.7f + 0.5f);
        s_smallH = (int)(m_height * 0.7f + 0.5f);
        const int side = RoundUpToPowerOfTwo(s_smallW > s_smallH ? s_smallW : s_smallH);
        eng::video::CTextureManager* textures = driver->getTextureManager();
        s_rtt_texture = textures ? textures->addTexture(eng::core::dimension2d<int>(side, side), "rtt_small_buff",
                                                        eng::video::EPF_R5G6B5, true)
                                 : nullptr;
        if (s_rtt_texture)
            s_rtt = driver->createDepthRenderTarget(s_rtt_texture, eng::video::EPF_DEPTH32);
        driver->setOption(kOptionTextureLoading, loading);
        if (!s_rtt) {
            // Without the target the frame goes to the screen as usual.
            LOG_E("small render texture %dx%d cannot be made; drawing at full size", side, side);
            // Switching the mode off keeps later frames from trying the creation again.
            s_enableRender2SmallTexture = false;
            ReleaseSmallTexture();
            return false;
        }
        s_rtt->setReferenceSize(eng::core::dimension2d<int>(m_width, m_height));
    }
    // Must be read before the push, while the driver still has its previous target. When that is
    // not the screen, 0 is saved instead.
    ort_bak = driver->drawsToScreen() ? (int)driver->getOrientation() : 0;
    driver->setOrientation(eng::video::EOO_0);
    driver->pushRenderTarget(s_rtt);
    // Drawn at (0, 0), the corner from which EndSmallTexture reads its source rectangle.
    MapAt(driver, m_width, m_height, s_smallW, s_smallH, 0, 0, false, false);
    return true;
}

bool Display::BeginRender(bool clearColour, bool clearDepth, eng::video::SColor colour)
{
    eng::video::IVideoDriver* driver = DriverOf(m_device);
    if (!driver)
        return false;
    // A counter, not a flag: a value of 2 re-applies the mapping in the next two frames.
    if (s_needResetViewport > 0) {
        --s_needResetViewport;
        MapFullScreen(false);
        MapViewport(g_viewportScaleX, g_viewportScaleY, g_viewportXOff, g_viewportYOff, true);
    }
    // Comes before the clear so that the clear hits the small texture. The result can be ignored:
    // on failure no target was pushed and the frame goes to the screen.
    if (s_enableRender2SmallTexture)
        BeginSmallTexture();
    if (clearColour)
        driver->setClearColor(colour);
    // Bit 1 clears colour and bit 2 clears depth, so both together pass 3.
    driver->clearBuffers((clearColour ? 1 : 0) | (clearDepth ? 2 : 0));
    m_inFrame = driver->beginScene();
    return m_inFrame;
}

// Runs after EndRender has ended the 3D scene, so it opens a scene of its own for the 2D copy. The
// target must be popped before the draw, or the texture would be drawn into itself.
void Display::EndSmallTexture()
{
    eng::video::IVideoDriver* driver = DriverOf(m_device);
    MapFullScreen(false);
    driver->popRenderTarget();
    driver->setOrientation((eng::video::E_ORIENTATION)ort_bak);
    driver->beginScene();
    driver->beginScene2D();
    // Only the used corner is the source, for example 336 x 224 of 512 x 512; the rest of the
    // square never reaches the screen.
    eng::video::C2DDriver::draw2DImage(driver, s_rtt_texture, eng::core::rect<int>(0, 0, m_width, m_height),
                                       eng::core::rect<int>(0, 0, s_smallW, s_smallH), nullptr, nullptr, false);
    driver->endScene2D();
    driver->endScene();
}

void Display::EndRender()
{
    eng::video::IVideoDriver* driver = DriverOf(m_device);
    m_inFrame = false;
    if (!driver)
        return;
    driver->endScene();
    // The target was pushed only when the mode was on at BeginRender and its target exists.
    if (s_enableRender2SmallTexture && s_rtt && driver->getCurrentRenderTarget() == s_rtt.get())
        EndSmallTexture();
    // While paused the scene is still ended and the target popped, but nothing is presented.
    if (!m_bIsAppPaused.load()) {
        // The launch image lies over the GL view until the game runs.
        g_defualtImageView.Draw(driver);
        driver->swapBuffers(0);
    }
}

// Tells only the driver; m_width and m_height keep their values, and the mappings go on using
// those.
void Display::Resize(int width, int height)
{
    if (eng::video::IVideoDriver* driver = DriverOf(m_device))
        driver->onResize(eng::core::dimension2d<int>(width, height));
}

// Reached from Update, from the destructor and from outside, so a repeated call returns at once.
void Display::Close()
{
    if (!m_opened && !m_device)
        return;
    // The texture objects belong to the device and must go before it is dropped.
    ReleaseSmallTexture();
    g_defualtImageView.Release();
    if (s_engDevice == m_device)
        s_engDevice = nullptr;
    if (m_device)
        m_device->drop();
    m_device = nullptr;
    m_opened = false;
}

// Works from SCREEN_WIDTH and SCREEN_HEIGHT, not the display's stored size, and does nothing
// without a device.
void MapScreenToSubViewport(float scaleX, float scaleY, float offX, float offY, bool reset, bool flag)
{
    Display* display = Display::Instance();
    eng::video::IVideoDriver* driver = display ? DriverOf(display->GetEngDevice()) : nullptr;
    if (!driver)
        return;
    if (reset)
        driver->mapScreenToSubViewport(eng::core::dimension2d<int>(SCREEN_WIDTH, SCREEN_HEIGHT), nullptr, false,
                                       false);
    MapView(driver, SCREEN_WIDTH, SCREEN_HEIGHT, scaleX, scaleY, offX, offY, false, flag);
}

eng::IDevice* AppBridge_GetDisplayEngDevice(Display* display)
{
    return display ? display->GetEngDevice() : nullptr;
}

// A pointer other than the current display is ignored, so a second release does nothing.
void AppBridge_ReleaseDisplay(Display* display)
{
    if (display && display == s_display)
        Display::Release();
}
