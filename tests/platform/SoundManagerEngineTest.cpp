/*
 * Runs the sound manager and its engine on substitute audio outputs, playing a WAV out of a pack
 * written for the test, and checks how pack readers are shared. SetUp points the resource
 * directory at the pack before a manager exists, and each playing test picks its output before
 * calling MakeManager. Manager and engine are reached through static pointers, so they must be
 * gone before the next test starts.
 */
#include "Game/app/GameThread.h"
#include "Game/app/StartupIncludes.h"
#include "Game/engine/sound/VurSoundManager.h"
#include "Game/platform/linux/AudioOutputs.h"
#include "vur/src/VurIphone.h"
#include "vur/src/VurUtils.h"

#include "support/ManualAudioOutput.h"
#include "authoring/PackWriter.h"
#include "support/TempDir.h"
#include "authoring/WavWriter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// The sound manager over a resource directory whose "snd.bin" holds one constant WAV.
class SoundManagerEngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // 32000 samples at 32000 Hz make one second of a constant 12000, so the level does not
        // depend on which part is heard.
        const std::string wav =
            authoring::WavPcm(1, 32000, 16, authoring::Pcm16Bytes(std::vector<int16_t>(32000, 12000)));
        authoring::PackWriter pack;
        pack.add("hit.wav", wav);
        ASSERT_TRUE(pack.write(dir.file("snd.bin")));
        SetApplicationResourceDir(dir.path().c_str());
    }
    void TearDown() override
    {
        // Does nothing if the test already destroyed the manager, but cleans up when a failed
        // assertion ended it early.
        DestroyManager();
        SetApplicationResourceDir("");
    }

    void MakeManager() { Singleton<VurSoundManager>::newInstance(); }
    void DestroyManager()
    {
        if (VurSoundManager* sound = VurSoundManager::s_instance.get()) {
            // The static pointer is cleared first, so code run by the destructor cannot find a
            // half-destroyed manager. The delete below relies on this assignment not freeing the
            // object itself.
            VurSoundManager::s_instance = nullptr;
            delete sound;
        }
    }
    // Needs a manager made beforehand, since both the engine and the instance are used without a
    // null check.
    vur::EmitterHandle PlayFromPack()
    {
        vur::VurEngine* engine = vur::VurEngine::s_vurEngine;
        vur::DataHandle data = vur::VurUtils::LoadDataSourceFromFileAutoDetectDecoderEx("hit.wav", 0, 0, nullptr);
        EXPECT_TRUE(engine->IsReady(data));
        vur::EmitterHandle e = engine->CreateEmitter(data, 0, nullptr);
        engine->Play(e, true, 0.0f);
        VurSoundManager::s_instance->Update(33);
        return e;
    }

    testkit::TempDir dir;
};

TEST_F(SoundManagerEngineTest, RunsTheEngineOverTheNullOutputAndDestroysIt)
{
    // Declared before the manager is made and alive until the test ends, so the selection outlasts
    // the engine.
    platform::AudioOutputSelection audio(true);
    MakeManager();
    auto* engine = dynamic_cast<vur::VurIphone*>(vur::VurEngine::s_vurEngine);
    ASSERT_NE(engine, nullptr) << "the platform facade";
    vur::EmitterHandle e = PlayFromPack();
    EXPECT_TRUE(engine->IsAlive(e)) << "voices exist only over an open output";
    for (int i = 0; i < 5; ++i) {
        VurSoundManager::s_instance->Update(33);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    VurSoundManager::s_instance->ApplicationWillResignActive();
    EXPECT_TRUE(engine->IsEngineSuspended());
    VurSoundManager::s_instance->ApplicationDidBecomeActive();
    EXPECT_FALSE(engine->IsEngineSuspended());
    DestroyManager(); // closes the output while it pulls
    EXPECT_EQ(vur::VurEngine::s_vurEngine, nullptr);
    EXPECT_EQ(vur::VurEngine::m_internal, nullptr);
}

TEST_F(SoundManagerEngineTest, AWavOfTheSoundPackReachesTheOutput)
{
    testkit::ManualAudioOutput::Install();
    // The output runs at the WAV's own rate, and is set before the manager starts.
    testkit::ManualAudioOutput::Scripted().rate = 32000;
    MakeManager();
    PlayFromPack();
    testkit::ManualAudioOutput* out = testkit::ManualAudioOutput::Current();
    ASSERT_NE(out, nullptr);
    // The first block is thrown away; the peak is taken from the second. The bound of 4000 is a
    // third of the source level, which leaves room for gain applied on the way.
    out->Pull(256);
    short peak = 0;
    for (short s : out->Pull(256))
        peak = std::max<short>(peak, static_cast<short>(std::abs(s)));
    EXPECT_GT(peak, 4000);
    // The manager goes first, while the output it plays through is still installed.
    DestroyManager();
    testkit::ManualAudioOutput::Uninstall();
}

TEST_F(SoundManagerEngineTest, ZipPatchReadersAreSharedByUseCount)
{
    CPackPatchReader* a = GameResMgr::CreateZipPatchReader("snd.bin", true);
    CPackPatchReader* b = GameResMgr::CreateZipPatchReader("snd.bin", true);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    // Each drop gives back one use and nulls the caller's pointer, so b needs a drop of its own.
    GameResMgr::DropZipPatchReader(a);
    EXPECT_EQ(a, nullptr);
    GameResMgr::DropZipPatchReader(b);
    EXPECT_EQ(GameResMgr::CreateZipPatchReader("missing.bin", true), nullptr);
    // Dropping a null reader must be harmless, as a failed create returns null.
    CPackPatchReader* none = nullptr;
    GameResMgr::DropZipPatchReader(none);
}

} // namespace
