/*
 * Drives the engine's device, made by createDeviceExMT, over a small EngGLView and checks the
 * frames by reading pixels back. The view is not passed to the device: it has to be initialised
 * first, and the device finds it through a shared instance, which the last test resets. GameParams
 * gives each test its starting parameters and AllPixels judges the result. The cases cover plain
 * frames on both OpenGL ES generations, queued graphics tasks, multisampling with a resolve, a
 * move to another thread, and a device without a view.
 */
#include "Game/platform/linux/EngGLView.h"
#include "eng/CIPhoneOSDevice.h"
#include "eng/CMTIPhoneOSDevice.h"
#include "eng/IDevice.h"
#include "eng/task/CTask.h"
#include "eng/task/CTaskHandler.h"
#include "eng/video/IVideoDriver.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

using platform::EngGLLayer;
using platform::EngGLView;
using platform::GLApi;

namespace {

// The game's creation parameters, for a small frame.
eng::SCreationParameters GameParams(int w, int h)
{
    eng::SCreationParameters p;
    // The same driver type serves both generations; the api field of the view's layer decides
    // which one the context has.
    p.driverType = eng::EDT_OGLES;
    p.windowSize[0] = (eng::u32)w;
    p.windowSize[1] = (eng::u32)h;
    p.colorBits = 16;
    p.depthBits = 16;
    p.stencilBuffer = false;
    p.multisample = false;
    p.sdkVersion = "0.1.0.2";
    p.screenScale = 1.0f;
    return p;
}

// True when each pixel is within 4 of the given red, green and blue; alpha is not looked at. The
// margin leaves room for a 16-bit colour buffer: with five bits, a blue of 128 becomes step 16 of
// 31 and reads back as 132.
bool AllPixels(const std::vector<uint8_t>& px, int r, int g, int b)
{
    // With no pixels the loop would compare nothing and report success, so an empty read counts as
    // a mismatch.
    if (px.empty())
        return false;
    // Written as i + 3 < size so that an incomplete last pixel is not read past the end.
    for (size_t i = 0; i + 3 < px.size(); i += 4) {
        if (std::abs(px[i] - r) > 4 || std::abs(px[i + 1] - g) > 4 || std::abs(px[i + 2] - b) > 4)
            return false;
    }
    return true;
}

struct Generation {
    GLApi api;
    // How the driver's name must begin, not the whole of it.
    const wchar_t* driverName;
};

class EngDeviceGLTest : public ::testing::TestWithParam<Generation> {};

TEST_P(EngDeviceGLTest, HeadlessDeviceClearsPresentsAndReadsBack)
{
    EngGLView view;
    EngGLLayer layer;
    layer.width = 40;
    layer.height = 30;
    layer.api = GetParam().api;
    ASSERT_TRUE(view.initWithLayer(layer)) << "an EGL display is needed for this test";

    eng::IDevice* device = eng::createDeviceExMT(GameParams(40, 30));
    ASSERT_NE(device, nullptr);
    eng::video::IVideoDriver* driver = device->getVideoDriver();
    ASSERT_NE(driver, nullptr);
    // rfind with position 0 can match only at the start, so a result of 0 means the name begins
    // with the expected text. The space after ES in the ES 2.0 prefix keeps "OpenGL ES-CM" from
    // matching it.
    EXPECT_EQ(std::wstring(driver->getName()).rfind(GetParam().driverName, 0), 0u) << "the context's version text";
    // The game's parameters: 16-bit depth, no stencil, no multisampling.
    EXPECT_NE(view.getViewFramebuffer(), 0u);
    EXPECT_EQ(view.getStencilRenderbuffer(), 0u);
    EXPECT_EQ(view.getSamples(), 0);

    std::vector<uint8_t> px;
    for (int frame = 0; frame < 3; ++frame) {
        ASSERT_TRUE(device->run());
        // Red goes 0, 100, 200 while green goes 255, 155, 55, so a frame left over from the pass
        // before fails.
        const int red = frame * 100;
        ASSERT_TRUE(driver->beginScene(true, true, eng::video::SColor(red, 255 - red, 20, 255)));
        ASSERT_TRUE(driver->endScene());
        ASSERT_TRUE(view.readPixels(px));
        EXPECT_TRUE(AllPixels(px, red, 255 - red, 20)) << "frame " << frame;
    }
    // Closing only makes run() answer false, which tells a frame loop to end; the device itself is
    // still valid until drop().
    device->closeDevice();
    EXPECT_FALSE(device->run());
    device->drop();
}

INSTANTIATE_TEST_SUITE_P(BothGenerations, EngDeviceGLTest,
                         ::testing::Values(Generation{GLApi::ES2, L"OpenGL ES "},
                                           Generation{GLApi::ES1, L"OpenGL ES-CM 1.1"}),
                         [](const ::testing::TestParamInfo<Generation>& info) {
                             // The text becomes part of the test's name, where gtest allows only
                             // letters, digits and underscores.
                             return info.param.api == GLApi::ES2 ? std::string("ES2") : std::string("ES1");
                         });

TEST(EngDeviceTest, GraphicsTaskRunsInTheStepOnTheDrawingThread)
{
    EngGLView view;
    EngGLLayer layer;
    layer.width = 16;
    layer.height = 16;
    ASSERT_TRUE(view.initWithLayer(layer));
    eng::IDevice* device = eng::createDeviceExMT(GameParams(16, 16));
    ASSERT_NE(device, nullptr);

    // Work that needs the context, as the texture manager hands it over.
    int ran = 0;
    const auto* gl = view.getGLES2();
    ASSERT_NE(gl, nullptr);
    // Both tasks are queued before the first step, so the counts below show that each run() takes
    // one of them, in the order they were pushed.
    for (float blue : {0.5f, 1.0f}) {
        auto* t = new eng::task::CCpuGraphicsTask(eng::task::CCpuTask::makeFunction([gl, blue, &ran] {
            gl->ClearColor(0.f, 0.f, blue, 1.f);
            gl->Clear(GL_COLOR_BUFFER_BIT);
            ++ran;
        }));
        // Limits the task to the graphics handlers, because its function makes GL calls and needs
        // the thread that holds the context.
        t->setTaskHandlerAffinityMask(eng::task::CCpuGraphicsTaskHandler::HandlersMask.load());
        t->setManaged(true);
        // From here on the test keeps no pointer to the task and does not delete it.
        t->push();
    }
    std::vector<uint8_t> px;
    ASSERT_TRUE(device->run());
    EXPECT_EQ(ran, 1);
    eng::CIPhoneOSDevice::flush();
    ASSERT_TRUE(view.readPixels(px));
    // A blue of 0.5 is 127.5 of 255, hence 128. No scene was begun, so the colour can come only
    // from the task.
    EXPECT_TRUE(AllPixels(px, 0, 0, 128));
    ASSERT_TRUE(device->run());
    EXPECT_EQ(ran, 2);
    eng::CIPhoneOSDevice::flush();
    ASSERT_TRUE(view.readPixels(px));
    EXPECT_TRUE(AllPixels(px, 0, 0, 255));
    device->drop();
}

TEST(EngDeviceTest, MultisampledStencilledDeviceDrawsThroughTheResolve)
{
    EngGLView view;
    EngGLLayer layer;
    layer.width = 32;
    layer.height = 24;
    ASSERT_TRUE(view.initWithLayer(layer));
    eng::SCreationParameters p = GameParams(32, 24);
    p.multisample = true;
    p.multisampleLevel = 2;
    p.depthBits = 24;
    p.stencilBuffer = true;
    eng::IDevice* device = eng::createDeviceExMT(p);
    ASSERT_NE(device, nullptr);
    // The level of 2 comes out as 4 samples, and the plain stencil flag as 8 bits.
    EXPECT_EQ(view.getDesiredMSAA(), 4);
    EXPECT_EQ(view.getRequestedStencilBits(), 8);
    ASSERT_NE(view.getMultisampleWay(), EngGLView::MultisampleWay::None);
    EXPECT_EQ(view.getSamples(), 4);
    // OpenGL ES does not read pixels straight from a multisampled framebuffer, so a single-sampled
    // one has to exist for the read-back below.
    EXPECT_NE(view.getResolveFramebuffer(), 0u);
    EXPECT_EQ(view.getStencilRenderbuffer(), 0u) << "depth 24 with stencil 8 is one packed buffer";

    eng::video::IVideoDriver* driver = device->getVideoDriver();
    ASSERT_TRUE(driver->beginScene(true, true, eng::video::SColor(10, 200, 30, 255)));
    ASSERT_TRUE(driver->endScene());
    ASSERT_TRUE(driver->swapBuffers(0));
    std::vector<uint8_t> px;
    ASSERT_TRUE(view.readPixels(px));
    EXPECT_TRUE(AllPixels(px, 10, 200, 30));
    device->drop();
}

TEST(EngDeviceTest, MadeOnOneThreadSteppedAndPresentedOnAnother)
{
    // As the game does it: view and device on the UI thread, frames on the game thread.
    EngGLView view;
    EngGLLayer layer;
    layer.width = 24;
    layer.height = 16;
    ASSERT_TRUE(view.initWithLayer(layer));
    eng::IDevice* device = eng::createDeviceExMT(GameParams(24, 16));
    ASSERT_NE(device, nullptr);
    // A context can be current on one thread at a time, so this thread must let go before the game
    // thread can take it.
    view.releaseCurrentContext();

    std::vector<uint8_t> px;
    bool ok = false;
    std::thread game([&] {
        // Returning early leaves ok false, which fails the test after the join.
        if (!view.setCurrentContext())
            return;
        eng::video::IVideoDriver* driver = device->getVideoDriver();
        ok = device->run() && driver->beginScene(true, true, eng::video::SColor(0, 128, 255, 255)) &&
             driver->endScene() && view.readPixels(px);
        // Dropped while the context is still current here, so GL objects can be freed on this
        // thread.
        device->drop();
        view.releaseCurrentContext();
    });
    // ok and px are written by the other thread and may be read only after the join.
    game.join();
    EXPECT_TRUE(ok);
    EXPECT_TRUE(AllPixels(px, 0, 128, 255));
    // Succeeds only because the game thread released the context before it ended.
    ASSERT_TRUE(view.setCurrentContext());
}

TEST(EngDeviceTest, DeviceWithoutAViewHasNoGLDriver)
{
    // Clears the shared view instance, so the result does not depend on which tests ran before.
    eng::CIPhoneOSDevice::resetEngGLViewInitialized();
    ASSERT_EQ(eng::IEngGLView::EngViewInstance(), nullptr);
    EXPECT_EQ(eng::createDeviceExMT(GameParams(16, 16)), nullptr);
    eng::SCreationParameters p = GameParams(16, 16);
    // The null driver draws nothing and needs no view, so this device is made and steps normally.
    p.driverType = eng::EDT_NULL;
    eng::IDevice* device = eng::createDeviceExMT(p);
    ASSERT_NE(device, nullptr);
    EXPECT_TRUE(device->run());
    device->drop();
}

} // namespace
