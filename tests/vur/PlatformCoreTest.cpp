/*
 * Drives the platform engine end to end, with a scripted audio output in place of the device. The
 * fixture installs the output, starts the engine and keeps two pointers: the facade for the calls
 * a game makes, the core for its counters. Sound is checked by pulling frames from the output by
 * hand and the engine's clock moves only through Update, so a result often needs an Update and a
 * pull before it can be read. Interruptions are raised through AudioSession, 1 for a begin and 0
 * for an end. The last test gives up this lockstep and uses three threads.
 */
#include "vur/src/VurAudioSession.h"
#include "vur/src/VurIphone.h"
#include "vur/src/VurStream.h"

#include "support/ManualAudioOutput.h"
#include "authoring/WavWriter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {
namespace test_PlatformCoreTest {

using namespace vur;
using testkit::ManualAudioOutput;

namespace {

class PlatformCoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The output is installed and its rate scripted before the engine is created, so that
        // Initialize finds both. The rate is that of the WAV in PlayConstant.
        ManualAudioOutput::Install();
        ManualAudioOutput::Scripted().rate = 32000;
        engine = static_cast<VurIphone*>(VurIphone::GetVurEngine());
        ASSERT_EQ(engine->Initialize(), 5);
        // Checks at run time that the core is the platform's own; the static_cast above checks
        // nothing.
        core = dynamic_cast<VurIphoneInternal*>(VurEngine::m_internal);
        ASSERT_NE(core, nullptr);
        ASSERT_NE(ManualAudioOutput::Current(), nullptr);
    }
    void TearDown() override
    {
        // The engine goes while its output is still installed, the reverse of SetUp. engine and
        // core dangle from here on.
        VurIphone::DestroyVurEngine();
        ManualAudioOutput::Uninstall();
    }

    // A looping (or not) emitter of a 32,000 Hz mono WAV of one constant sample.
    EmitterHandle PlayConstant(int16_t value, bool loop)
    {
        // One second of sound. The stream copies the bytes, so a second call may overwrite wav
        // while the first emitter still plays.
        wav = authoring::WavPcm(1, 32000, 16, authoring::Pcm16Bytes(std::vector<int16_t>(32000, value)));
        StreamMemoryBufferParams params{wav.data(), static_cast<int>(wav.size()), true, false};
        DataHandle data = engine->LoadDataSource(0, &params, 1, nullptr, 0);
        EmitterHandle e = engine->CreateEmitter(data, 0, nullptr);
        engine->Play(e, loop, 0.0f);
        // The emitter is handed out after one Update, so callers can go straight to pulling. The
        // local data handle ends with this call, yet the emitter still has its source, as GetData
        // in the first test shows.
        engine->Update(0.03f);
        return e;
    }

    // Takes the loudest absolute value over both channels. Pulling uses the frames up, so a call
    // also moves the mix on, and several tests call it for that alone.
    short PeakOf(int frames)
    {
        short peak = 0;
        for (short s : ManualAudioOutput::Current()->Pull(frames))
            peak = std::max<short>(peak, static_cast<short>(std::abs(s)));
        return peak;
    }

    VurIphone* engine = nullptr;
    VurIphoneInternal* core = nullptr;
    std::string wav;
};

TEST_F(PlatformCoreTest, AWavPlayedThroughTheFacadeReachesThePulledSamples)
{
    EXPECT_EQ(PeakOf(256), 0) << "nothing plays yet";
    EmitterHandle e = PlayConstant(12000, true);
    ASSERT_TRUE(engine->IsAlive(e));
    EXPECT_FALSE(engine->IsDone(e));
    EXPECT_NE(engine->GetData(e).GetId(), -1);
    // The first block after the start is pulled but not judged; only the second has to be loud.
    PeakOf(256);
    EXPECT_GT(PeakOf(256), 4000);
    engine->KillEmitter(e);
    EXPECT_FALSE(engine->IsAlive(e));
    PeakOf(256); // mixed before the kill
    PeakOf(256); // its first frame still interpolates from the last mixed one
    EXPECT_EQ(PeakOf(256), 0);
}

TEST_F(PlatformCoreTest, TwoSuspendsNeedTwoResumesBeforeTheOutputRampsIn)
{
    PlayConstant(12000, true);
    PeakOf(256);
    // Leaving the foreground and SuspendEngine add to the same counters, so neither resume alone
    // can undo the other's suspend.
    engine->ApplicationWillResignActive();
    engine->SuspendEngine();
    EXPECT_EQ(core->GetDriverSuspendCount(), 2);
    EXPECT_EQ(core->GetMusicSuspendCount(), 2);
    const std::vector<short> out = ManualAudioOutput::Current()->Pull(256);
    EXPECT_GT(std::abs(out[0]), 4000);
    // Samples are interleaved in pairs, so 2 * 255 is the first channel of the last of the 256
    // frames.
    EXPECT_LT(std::abs(out[2 * 255]), 100) << "one ramp out";
    engine->ApplicationDidBecomeActive();
    EXPECT_TRUE(engine->IsEngineSuspended());
    engine->ResumeEngine();
    EXPECT_FALSE(engine->IsEngineSuspended());
    const std::vector<short> in = ManualAudioOutput::Current()->Pull(256);
    EXPECT_EQ(in[0], 0) << "the ramp in starts at silence";
    EXPECT_GT(std::abs(in[2 * 255]), 4000);
}

TEST_F(PlatformCoreTest, InterruptionEndedAfterActivationStopsOneShotsAndFadesIn)
{
    EmitterHandle once = PlayConstant(12000, false);
    EmitterHandle looped = PlayConstant(12000, true);
    AudioSession::Get().Interrupt(1);
    EXPECT_EQ(core->GetInterruptionDepth(), 1);
    EXPECT_FALSE(AudioSession::Get().IsActive());
    EXPECT_EQ(PeakOf(128), 0) << "the unit is stopped";
    // Activation has to come before the end. Without it the depth would go to -1 and the session
    // would stay inactive, as "be" in the table below.
    engine->ApplicationDidBecomeActive();
    AudioSession::Get().Interrupt(0);
    EXPECT_EQ(core->GetInterruptionDepth(), 0);
    EXPECT_TRUE(AudioSession::Get().IsActive());
    engine->Update(0.03f);
    EXPECT_TRUE(engine->IsDone(once)) << "a one-shot is stopped";
    EXPECT_FALSE(engine->IsDone(looped));
}

TEST_F(PlatformCoreTest, InterruptionTable)
{
    struct Step {
        char what; // b begin, e end, r application active
    };
    struct Case {
        const char* steps;
        // Above 0 while an interruption is open; -1 marks one that has ended but still waits for
        // the updates to finish it.
        int depth;
        bool sessionActive;
    } cases[] = {
        {"e", 0, true},       // an end without a begin is absorbed
        {"bre", 0, true},     // normal end
        {"be", -1, false},    // ended before the application was active: left to the update
        {"bbree", 0, true},   // nested
        {"bebre", 0, true},   // a new begin takes over a pending end
    };
    // All cases share one engine, so state could carry over. "be" comes after "bre" and still
    // expects -1: an activation counts only for the interruption it fell in.
    for (const Case& c : cases) {
        for (const char* p = c.steps; *p; ++p) {
            if (*p == 'b')
                AudioSession::Get().Interrupt(1);
            else if (*p == 'e')
                AudioSession::Get().Interrupt(0);
            else
                engine->ApplicationDidBecomeActive();
        }
        EXPECT_EQ(core->GetInterruptionDepth(), c.depth) << c.steps;
        EXPECT_EQ(AudioSession::Get().IsActive(), c.sessionActive) << c.steps;
        // Whatever is left pending, the updates end it within about 1.5 s of finding the gate taken.
        for (int i = 0; i < 20; ++i)
            engine->Update(0.1f);
        // The 20 updates make 2 s, enough for the 18 that the next test counts. Without them the
        // case after "be" would start from -1.
        EXPECT_EQ(core->GetInterruptionDepth(), 0) << c.steps;
        EXPECT_TRUE(AudioSession::Get().IsActive()) << c.steps;
    }
}

TEST_F(PlatformCoreTest, UnendedInterruptionIsForcedToEndAfterThreeHalfSecondPeriods)
{
    EmitterHandle once = PlayConstant(12000, false);
    AudioSession::Get().Interrupt(1);
    AudioSession::Get().Interrupt(0);
    ASSERT_EQ(core->GetInterruptionDepth(), -1);
    // The forced end is expected at update 18, after 1.8 s and so a little over three half
    // seconds; 17 updates must still leave -1.
    for (int i = 0; i < 17; ++i)
        engine->Update(0.1f);
    EXPECT_EQ(core->GetInterruptionDepth(), -1) << "two periods are not enough";
    engine->Update(0.1f);
    EXPECT_EQ(core->GetInterruptionDepth(), 0);
    EXPECT_TRUE(AudioSession::Get().IsActive());
    // Here a forced end differs from a normal one, after which the one-shot would be done. No
    // frames were pulled meanwhile, so its one second of sound is not used up either.
    engine->Update(0.03f);
    EXPECT_FALSE(engine->IsDone(once)) << "a forced end stops no emitter";
    PeakOf(256);
    EXPECT_GT(PeakOf(256), 1000) << "the unit runs again";
}

TEST_F(PlatformCoreTest, GroupGainsAreRememberedWhileTheDeviceMusicPlays)
{
    // The first argument is a bit mask of groups, so 1u << 2 is group 2. The gain is set before
    // the music starts and is therefore what gets remembered.
    engine->SetGroupGain(1u << 2, 0.5f, 0.0f);
    VurIphoneInternal::MusicPlayerStateChanged(1);
    engine->Update(0.03f);
    ASSERT_TRUE(core->AreGainsRemembered());
    EXPECT_FLOAT_EQ(core->GetRememberedGain(2), 0.5f);
    // Gains set while the music plays replace the remembered ones. Group 2 goes from 0.5 to 0,
    // group 3 to 0 and then 0.25, and these last values are the ones that come back at the end.
    engine->SetGroupGain((1u << 2) | (1u << 3), 0.0f, 0.0f); // the game ducks while music plays
    engine->SetGroupGain(1u << 3, 0.25f, 0.0f);
    EXPECT_FLOAT_EQ(core->GetRememberedGain(3), 0.25f);
    VurIphoneInternal::MusicPlayerStateChanged(7); // unknown: ignored
    engine->Update(0.03f);
    EXPECT_TRUE(core->AreGainsRemembered());
    VurIphoneInternal::MusicPlayerStateChanged(2);
    engine->Update(0.03f);
    EXPECT_FALSE(core->AreGainsRemembered());
    EXPECT_FLOAT_EQ(engine->GetGroupGain(2), 0.0f);
    EXPECT_FLOAT_EQ(engine->GetGroupGain(3), 0.25f);
    EXPECT_FLOAT_EQ(engine->GetGroupGain(4), 1.0f);
}

TEST_F(PlatformCoreTest, SourcesStandStillWhileTheApplicationIsInTheBackground)
{
    wav = authoring::WavPcm(1, 32000, 16, authoring::Pcm16Bytes(std::vector<int16_t>(320, 100)));
    StreamMemoryBufferParams params{wav.data(), static_cast<int>(wav.size()), true, false};
    DataHandle kept = engine->LoadDataSource(0, &params, 1, nullptr, 0);
    engine->Update(0.03f);
    ASSERT_EQ(core->GetLiveSourceCount(), 1u);
    engine->ApplicationWillResignActive();
    DataHandle fresh = engine->LoadDataSource(0, &params, 1, nullptr, 0);
    kept = DataHandle(); // its last handle goes while suspended
    engine->Update(0.03f);
    EXPECT_EQ(core->GetLiveSourceCount(), 1u) << "no source is released while suspended";
    EXPECT_EQ(core->GetPendingSourceCount(), 1u) << "nor made live";
    engine->ApplicationDidBecomeActive();
    engine->Update(0.03f);
    // Still 1, but a different source: one update released the first and made the second live.
    EXPECT_EQ(core->GetLiveSourceCount(), 1u);
    EXPECT_EQ(core->GetPendingSourceCount(), 0u);
    EXPECT_TRUE(engine->IsValid(fresh));
}

TEST_F(PlatformCoreTest, TheEndOfAnInterruptionStopsTheEmittersOnTheGameThread)
{
    EmitterHandle once = PlayConstant(12000, false);
    AudioSession::Get().Interrupt(1);
    engine->ApplicationDidBecomeActive();
    // No Update follows before the next check, so a change seen there would have been made inside
    // Interrupt itself.
    AudioSession::Get().Interrupt(0); // delivered on the platform's thread
    EXPECT_FALSE(engine->IsDone(once)) << "the interruption's thread leaves the emitters alone";
    engine->Update(0.03f);
    EXPECT_TRUE(engine->IsDone(once)) << "the next update stops it";
}

// Meant to bring out races and deadlocks; apart from that only the final state is checked.
TEST_F(PlatformCoreTest, InterruptionsAndRenderingOnTheirOwnThreadsWhileTheGamePlays)
{
    std::atomic<bool> quit{false};
    ManualAudioOutput* out = ManualAudioOutput::Current();
    std::thread render([&] {
        while (!quit)
            out->Pull(256);
    });
    std::thread interruptions([&] {
        // quit is set after this thread is joined, so all 20 rounds run. They take at least 120 ms
        // against at least 80 ms for the 400 passes of the game loop, so the two overlap.
        for (int n = 0; n < 20 && !quit; ++n) {
            AudioSession::Get().Interrupt(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
            AudioSession::Get().Interrupt(0);
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
        }
    });
    wav = authoring::WavPcm(1, 22050, 16, authoring::Pcm16Bytes(authoring::TestSignal16(4000, 1, 3)));
    StreamMemoryBufferParams params{wav.data(), static_cast<int>(wav.size()), true, false};
    DataHandle data = engine->LoadDataSource(0, &params, 1, nullptr, 1);
    std::vector<EmitterHandle> playing;
    for (int i = 0; i < 400; ++i) {
        // Adds 58 emitters on one shared source. The first comes in pass 0, before front() is used
        // below.
        if (i % 7 == 0) {
            playing.push_back(engine->CreateEmitter(data, 0, nullptr));
            engine->Play(playing.back(), i % 3 == 0, 0.01f);
        }
        for (EmitterHandle& e : playing) {
            engine->SetGain(e, 0.5f + 0.1f * (i % 5), 0.02f);
            engine->SetPitch(e, 0.5f + 0.05f * (i % 20), 0.05f);
            engine->Set3DEmitterPosition(e, float(i % 10), 0.0f, 1.0f);
        }
        // This hits the same first emitter each time, while the loop above goes on setting its
        // gain and pitch, so calls on a killed emitter are covered too.
        if (i % 17 == 0)
            engine->KillEmitter(playing.front());
        if (i % 50 == 0)
            engine->ApplicationDidBecomeActive();
        // 0x2 is the bit of group 1, into which the data was loaded.
        engine->SetGroupGain(0x2, 0.3f + 0.1f * (i % 7), 0.0f);
        engine->Update(0.016f);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    // With no more interruptions to come, the activation and 2 s of updates can settle an end left
    // pending. render is joined last but before the test returns, since it uses quit and out by
    // reference and TearDown uninstalls the output.
    interruptions.join();
    engine->ApplicationDidBecomeActive();
    for (int i = 0; i < 20; ++i)
        engine->Update(0.1f);
    quit = true;
    render.join();
    EXPECT_EQ(core->GetInterruptionDepth(), 0);
    EXPECT_TRUE(AudioSession::Get().IsActive());
}

} // namespace

}  // namespace test_PlatformCoreTest
}  // namespace
