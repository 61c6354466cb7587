#pragma once
// The game's Display opened over a recording engine device: a video driver that logs the
// frame's clears, clear colour, mappings, begins, ends and presents, with a real engine
// scene manager, so the display, the camera and the game's scene manager run without GL.
#include "Common/screen/ScreenMetrics.h"
#include "Game/engine/3d/Display.h"
#include "eng/io/IFileSystem.h"
#include "eng/scene/CSceneManager.h"
#include "eng/video/C2DDriver.h"
#include "fplayer/src/rezove/RoradeVO.h"
#include "support/ScopedScreenSize.h"
#include "support/StubDevice.h"
#include "support/TestTexture.h"
#include "support/VideoTestDriver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace testkit {

class DisplayTestDriver : public VideoTestDriver {
public:
    explicit DisplayTestDriver(const eng::core::dimension2d<int>& screen) : VideoTestDriver(screen)
    {
        init(8, 8, 8);
        initImplementationDependentData();
        clearCalls();
    }

    eng::video::E_DRIVER_TYPE getDriverType() const override { return Type; }
    void setClearColor(eng::video::SColor c) override
    {
        ClearColor = c;
        Calls.push_back("colour " + std::to_string(c.getRed()) + "," + std::to_string(c.getGreen()) + "," +
                        std::to_string(c.getBlue()) + "," + std::to_string(c.getAlpha()));
    }
    void clearBuffers(int mask) override
    {
        Calls.push_back("clear " + std::to_string(mask));
        VideoTestDriver::clearBuffers(mask);
    }
    bool beginScene() override
    {
        Calls.push_back("begin");
        return BeginResult && IVideoDriver::beginScene();
    }
    bool endScene() override
    {
        Calls.push_back("end");
        return IVideoDriver::endScene();
    }
    bool swapBuffers(int) override
    {
        Calls.push_back("present");
        return true;
    }
    void mapScreenToSubViewport(const eng::core::dimension2d<int>& size, const eng::core::position2d<int>* offset,
                                bool clearFirst, bool flag) override
    {
        Calls.push_back("map " + std::to_string(size.Width) + "x" + std::to_string(size.Height));
        IVideoDriver::mapScreenToSubViewport(size, offset, clearFirst, flag);
    }
    boost::intrusive_ptr<eng::video::ITexture> createTextureImpl(const char* name,
                                                                 const eng::video::STextureDesc& desc) override
    {
        return boost::intrusive_ptr<eng::video::ITexture>(new TestTexture(name, desc, this), false);
    }
    boost::intrusive_ptr<eng::video::IRenderTarget> createDepthRenderTarget(
        const boost::intrusive_ptr<eng::video::ITexture>& texture, eng::video::E_PIXEL_FORMAT) override
    {
        const eng::core::dimension2d<eng::u32> size = texture->getSize();
        Calls.push_back("depth target " + std::to_string(size.Width) + "x" + std::to_string(size.Height));
        return makeTarget(eng::core::dimension2d<int>((int)size.Width, (int)size.Height), "small");
    }

    // The 2D rectangles drawn (kept apart from the call log): destination, texels, the upper-left
    // corner's colour and the clip rectangle (none when not clipped).
    struct Rect2D {
        eng::core::rect<int> destination, source;
        eng::video::SColor corner;
        bool clipped = false;
        eng::core::rect<int> clip;
    };
    void draw2DRectangle(const eng::core::rect<int>& destination, const eng::core::rect<int>& source,
                         const eng::video::SColor* colors, const eng::core::rect<int>* clip) override
    {
        Rects2D.push_back({destination, source, colors ? colors[0] : eng::video::SColor(), clip != nullptr,
                           clip ? *clip : eng::core::rect<int>()});
    }
    std::vector<Rect2D> Rects2D;
    // Links the driver to its device, as the 2D driver finds itself through it.
    void SetDevice(eng::IDevice* device) { Device = device; }

    eng::video::E_DRIVER_TYPE Type = eng::video::EDT_OGLES2;
    eng::video::SColor ClearColor;
    bool BeginResult = true;
};

// A device over the recording driver with the engine's scene manager.
class DisplayTestDevice : public StubDevice {
public:
    DisplayTestDevice(const eng::SCreationParameters& params, const eng::core::dimension2d<int>& screen)
        : StubDevice(params)
    {
        Driver = new DisplayTestDriver(screen);
        VideoDriver = Driver;
        SceneManager = new eng::scene::CSceneManager(VideoDriver, FileSystem, nullptr, nullptr, nullptr);
    }
    bool runImpl() override { return Running; }
    // The 2D driver, for tests that draw 2D pictures (the device has none by default).
    void Add2DDriver()
    {
        Driver->SetDevice(this);
        if (!Driver2D)
            Driver2D = new eng::video::C2DDriver(VideoDriver);
    }

    DisplayTestDriver* Driver;
    bool Running = true;
};

// Opens the one Display at 960 x 640 over a DisplayTestDevice; closes it afterwards.
class GameDisplayFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        s_lastParams = eng::SCreationParameters();
        s_lastDevice = nullptr;
        Display::SetDeviceMaker(&MakeDevice);
        display = Display::Create();
        ASSERT_TRUE(display->Open(960, 640, nullptr));
        device = s_lastDevice;
        driver = device->Driver;
    }
    void TearDown() override
    {
        // A menu made during the test gave the movie player a render handler over this display's
        // driver; it must not outlive the driver into the next test.
        RoradeVO::Finalize();
        Display::Release();
        Display::SetDeviceMaker(nullptr);
    }

    static eng::IDevice* MakeDevice(const eng::SCreationParameters& params)
    {
        s_lastParams = params;
        if (s_failNext) {
            s_failNext = false;
            return nullptr;
        }
        s_lastDevice = new DisplayTestDevice(params, eng::core::dimension2d<int>((int)params.windowSize[0],
                                                                                (int)params.windowSize[1]));
        return s_lastDevice;
    }

    eng::scene::CSceneManager* engSceneMgr() const
    {
        return static_cast<eng::scene::CSceneManager*>(device->getSceneManager());
    }

    inline static eng::SCreationParameters s_lastParams;
    inline static DisplayTestDevice* s_lastDevice = nullptr;
    inline static bool s_failNext = false;
    Display* display = nullptr;
    DisplayTestDevice* device = nullptr;
    DisplayTestDriver* driver = nullptr;
    ScopedScreenSize screen{960, 640};
};

} // namespace testkit
