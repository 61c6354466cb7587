// The launch image: the real client shows its device's picture from the first frame, turned onto
// the landscape screen, and lets go of it once the game runs.
#include "EndToEndRun.h"
#include "support/ImageCompare.h"

#include "Game/app/ApplicationImpl.h"
#include "Game/app/DefaultImageView.h"
#include "Game/engine/3d/Display.h"
#include "eng/IDevice.h"
#include "Game/platform/linux/GLContext.h"
#include "eng/video/CTextureManager.h"
#include "eng/video/IVideoDriver.h"
#include "eng/video/ITexture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

using testkit::EndToEndRun;

namespace launch_image_test {

struct LaunchCase {
    const char* name;
    int width, height;
    platform::GLApi api;
    // The reference of the first frame, or null where the sampled colours suffice.
    const char* reference;
};

const LaunchCase kLaunchCases[] = {
    {"Phone", 480, 320, platform::GLApi::Auto, "launch_image.png"},
    {"PhoneGles1", 480, 320, platform::GLApi::ES1, "launch_image.png"},
    {"PhoneRetina", 960, 640, platform::GLApi::Auto, nullptr},
    {"TallPhoneGles1", 1136, 640, platform::GLApi::ES1, nullptr},
};

bool Near(const uint8_t* p, uint32_t rgb)
{
    const int want[3] = {int(rgb >> 16) & 0xFF, int(rgb >> 8) & 0xFF, int(rgb) & 0xFF};
    for (int c = 0; c < 3; ++c)
        if (std::abs(int(p[c]) - want[c]) > 24)
            return false;
    return true;
}

eng::video::IVideoDriver* Driver()
{
    Display* display = Display::Instance();
    eng::IDevice* device = display ? display->GetEngDevice() : nullptr;
    return device ? device->getVideoDriver() : nullptr;
}

class LaunchImageTest : public testing::TestWithParam<LaunchCase> {};

TEST_P(LaunchImageTest, ShowsThePictureUntilTheGameRuns)
{
    const LaunchCase& c = GetParam();
    EndToEndRun run;
    ASSERT_TRUE(run.Ok()) << "the content kit could not write its data directory";
    ASSERT_TRUE(run.StartInEnglish());
    run.UseGLApi(c.api);
    // On a 1.1 context the engine tries its 2.0 driver first, and says so.
    if (c.api == platform::GLApi::ES1)
        run.AllowError("ES 2.0 driver: no GL entry points");

    testkit::RgbaImage first;
    bool captured = false;
    uint64_t runningFrame = 0;
    bool shownWhileRunning = true, heldWhileRunning = true, registeredWhileRunning = true;
    int launchLevels = -1;
    bool mipMapsAfterLaunch = false;
    run.EachFrame(1, 200, [&](EndToEndRun::Frame& now) {
        if (now.number == 1) {
            captured = now.read(first);
            // Drawn one to one, the picture has no levels; the textures made after it still get theirs.
            if (eng::video::IVideoDriver* driver = Driver()) {
                if (const auto texture = driver->getTextureManager()->findTexture("launch_image"))
                    launchLevels = texture->getLevelCount();
                mipMapsAfterLaunch = driver->getOption(eng::video::IVideoDriver::EO_MIPMAP_GENERATION);
            }
        }
        ApplicationImpl* app = ApplicationImpl::Instance();
        if (!runningFrame && app && app->GetState() == ApplicationImpl::STATE_RUNNING)
            runningFrame = now.number;
        // A frame presented after the game started has let go of the picture.
        if (runningFrame && now.number == runningFrame + 2) {
            shownWhileRunning = g_defualtImageView.IsVisible();
            heldWhileRunning = g_defualtImageView.HasImage();
            // Let go by its last holder, the picture leaves the texture manager too.
            eng::video::IVideoDriver* driver = Driver();
            registeredWhileRunning = driver && driver->getTextureManager()->findTexture("launch_image");
        }
    });
    run.StopWhen([&] { return runningFrame != 0; }, 3);
    ASSERT_EQ(run.RunClient(200, c.width, c.height), 0);

    ASSERT_TRUE(captured);
    EXPECT_EQ(launchLevels, 1);
    EXPECT_TRUE(mipMapsAfterLaunch);
    ASSERT_EQ(first.width, c.width);
    // The picture stands upright: open water above, the sandy floor below, the emblem between.
    EXPECT_TRUE(Near(first.at(c.width / 2, 2), 0x3AA8D8)) << "top";
    EXPECT_TRUE(Near(first.at(c.width / 2, c.height - 2), 0xA88850)) << "floor";
    EXPECT_TRUE(Near(first.at(c.width / 2, c.height * 2 / 5), 0xF08838)) << "emblem";
    if (c.reference) {
        const std::string mismatch =
            testkit::matchReference(first, testkit::ReferencePath(c.reference), c.name, 8, 0.01);
        EXPECT_TRUE(mismatch.empty()) << mismatch;
    }
    ASSERT_NE(runningFrame, 0u) << "the game never ran";
    EXPECT_FALSE(shownWhileRunning);
    EXPECT_FALSE(heldWhileRunning);
    EXPECT_FALSE(registeredWhileRunning);
}

INSTANTIATE_TEST_SUITE_P(EndToEnd, LaunchImageTest, testing::ValuesIn(kLaunchCases),
                         [](const testing::TestParamInfo<LaunchCase>& info) { return std::string(info.param.name); });

} // namespace launch_image_test
