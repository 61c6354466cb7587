/*
 * Runs the remote I/O driver against a scripted audio output, covering resampling, gain ramps,
 * start retries and suspension. A test scripts the device's rate or start failures, then builds
 * the driver, whose constructor already tries to open the output. From there Pull makes the device
 * ask for frames, while Update passes the time that the retries wait for. The scripted output is
 * shared, so it must be installed before a driver is made and outlive it.
 */
#include "vur/src/DriverIPhoneRemoteIO.h"

#include "support/ManualAudioOutput.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {
namespace test_DriverRemoteIOTest {

using namespace vur;
using testkit::ManualAudioOutput;

namespace {

class DriverRemoteIOTest : public ::testing::Test {
protected:
    void SetUp() override { ManualAudioOutput::Install(); }
    void TearDown() override
    {
        // The driver goes first, while the output it opened is still installed.
        driver.reset();
        ManualAudioOutput::Uninstall();
    }

    void Make() { driver = std::make_unique<DriverIPhoneRemoteIO>(); }

    // A 32,000 Hz mono voice of one constant sample, queued for playing.
    void PlayConstant(int16_t value, int frames)
    {
        TrackParams t;
        t.channels = 1;
        t.sampleRate = 32000;
        t.bitsPerSample = 16;
        int buffers = 1;
        DriverSourceInterface* s = driver->CreateDriverSource(&t, &buffers, 0);
        ASSERT_NE(s, nullptr);
        // The samples live in the fixture, so they stay valid after this method returns, while the
        // voice plays.
        samples.assign(static_cast<size_t>(frames), value);
        s->UploadData(samples.data(), frames * 2);
        s->Play();
    }

    std::vector<short> Pull(int frames) { return ManualAudioOutput::Current()->Pull(frames); }

    std::unique_ptr<DriverIPhoneRemoteIO> driver;
    std::vector<int16_t> samples;
};

TEST_F(DriverRemoteIOTest, ResamplesTheMixToTheHardwareRate)
{
    // The step is 32000 / rate in units of 1/16384 frame, rounded down: 32000 / 48000 x 16384 =
    // 10922.67 gives 10922.
    struct Case {
        double rate;
        int64_t step;
    } cases[] = {{44100, 11888}, {48000, 10922}, {22050, 23777}};
    for (const Case& c : cases) {
        ManualAudioOutput::Scripted().rate = c.rate;
        Make();
        ASSERT_TRUE(driver->IsInitialised()) << c.rate;
        EXPECT_EQ(driver->GetHardwareRate(), c.rate);
        // At 22050 Hz, 512 frames consume about 743 intermediate frames, so the position wraps
        // past 512 to about 231.
        Pull(512);
        // 512 output frames consume 512 x step / 16384 intermediate frames (371.5 at 44.1 kHz),
        // less a refill of the 512-frame intermediate buffer when they pass its end.
        EXPECT_EQ(driver->GetReadPosition(), (512 * c.step) % (512 * 16384)) << c.rate;
        driver.reset();
    }
}

TEST_F(DriverRemoteIOTest, UnusableDeviceRateFailsTheSetUp)
{
    for (double rate : {0.0, -44100.0, 1e9}) {
        ManualAudioOutput::Scripted().rate = rate;
        Make();
        EXPECT_FALSE(driver->IsInitialised()) << rate;
        EXPECT_FALSE(driver->IsActive());
        TrackParams t;
        t.channels = 1;
        t.sampleRate = 32000;
        t.bitsPerSample = 16;
        EXPECT_EQ(driver->CreateDriverSource(&t, nullptr, 0), nullptr);
        // 32 stereo frames are 64 shorts. They are prefilled with 7 so that a call which wrote
        // nothing would be noticed.
        std::vector<short> out(64, 7);
        driver->FillBuffer(out.data(), 32);
        EXPECT_EQ(out, std::vector<short>(64, 0)) << "not running: silence";
        driver.reset();
    }
}

TEST_F(DriverRemoteIOTest, RampInRisesOverOneBufferThenPlaysUnscaled)
{
    ManualAudioOutput::Scripted().rate = 32000; // step 16384: no interpolation in the way
    Make();
    PlayConstant(16000, 32000);
    Pull(256); // settles the one-sample interpolation delay
    const std::vector<short> steady = Pull(256);
    const short level = steady[200];
    ASSERT_GT(level, 1000);

    driver->RampIn();
    const std::vector<short> ramp = Pull(256);
    EXPECT_EQ(ramp[0], 0);
    // Output is interleaved stereo, so index 2 * 128 is the left sample of frame 128, halfway up
    // the ramp.
    EXPECT_EQ(ramp[2 * 128], level * 128 / 256);
    EXPECT_LT(ramp[2 * 255], level);
    const std::vector<short> after = Pull(256);
    EXPECT_EQ(after[0], level) << "only one buffer is ramped";

    driver->RampOut();
    const std::vector<short> out = Pull(256);
    EXPECT_EQ(out[0], level);
    // Falling ramps count the frames left: at frame 192 of 256 there are 64, a quarter of the
    // level.
    EXPECT_EQ(out[2 * 192], level * 64 / 256);
}

TEST_F(DriverRemoteIOTest, RampOverALongBufferRisesWithoutWrapping)
{
    ManualAudioOutput::Scripted().rate = 32000;
    Make();
    PlayConstant(16000, 400000);
    Pull(256);
    const short level = Pull(256)[200];
    ASSERT_GT(level, 1000);
    const int frames = 200000; // a frame count the driver accepts in one call
    driver->RampIn();
    const std::vector<short> ramp = Pull(frames);
    int wrong = 0;
    // The expected value is computed in 64 bits: a level of 16000 times 200000 frames is 3.2e9,
    // more than a 32-bit int holds.
    for (int i = 0; i < frames; ++i)
        wrong += ramp[2 * i] != static_cast<short>(int64_t{level} * i / frames);
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(ramp[2 * (frames - 1)], level - 2);
}

TEST_F(DriverRemoteIOTest, RetriesTheSetUpOncePerSecondAtMostFourTimesAfterTheFirst)
{
    struct Case {
        int failStarts;
        int updates; // of 1.1 s each
        int opens;
        bool initialised;
    } cases[] = {
        {0, 3, 1, true},   // no retry needed
        {2, 3, 3, true},   // the second retry succeeds
        {5, 6, 6, true},   // the fifth retry, the last allowed, succeeds
        {6, 10, 6, false}, // the fifth retry fails: no more attempts
    };
    for (const Case& c : cases) {
        // Installing again gives each case a fresh count of opens, so the constructor's attempt is
        // number 1.
        ManualAudioOutput::Install();
        ManualAudioOutput::Scripted().failStarts = c.failStarts;
        Make();
        driver->Update(0.5f);
        EXPECT_EQ(ManualAudioOutput::Opens(), 1) << "no retry within a second";
        // Each 1.1 s step is long enough for one retry. Five failed starts therefore need the
        // opening attempt and five updates, six opens in all.
        for (int i = 0; i < c.updates; ++i)
            driver->Update(1.1f);
        EXPECT_EQ(ManualAudioOutput::Opens(), c.opens) << c.failStarts;
        EXPECT_EQ(driver->IsInitialised(), c.initialised) << c.failStarts;
        driver.reset();
    }
}

TEST_F(DriverRemoteIOTest, SuspendStopsTheUnitAndResumeRestartsIt)
{
    Make();
    ASSERT_TRUE(driver->IsRunning());
    driver->Suspend();
    EXPECT_FALSE(driver->IsRunning());
    driver->Update(2.0f);
    EXPECT_FALSE(driver->IsRunning()) << "no restart while suspended";
    // The failure is scripted after construction, so it hits the start made by Resume and not the
    // first one.
    ManualAudioOutput::Scripted().failStarts = 1;
    driver->Resume();
    EXPECT_FALSE(driver->IsRunning());
    EXPECT_EQ(driver->GetFailureCount(), 1);
    driver->Update(1.1f);
    EXPECT_TRUE(driver->IsRunning()) << "the retry starts the unit";
}

} // namespace

}  // namespace test_DriverRemoteIOTest
}  // namespace
