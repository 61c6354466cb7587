/*
 * Exercises sound playback end to end: key lifetimes, slot and bank limits, distance gain, group
 * volume, table-driven sounds and the sounds of unit actions. SoundManagerTest writes a pack of
 * constant WAVs, installs an output that yields samples when pulled, and creates the manager
 * singleton. Tests then call Play2D or Play3D and judge the result by the returned key, the slot
 * states or the pulled peak. SoundUtilityTest adds sound rows on top and plays through
 * CSoundUtility. Manager, output, resource directory and tables are process-wide, so setup builds
 * them in dependency order and teardown has to undo them before the next test.
 */
#include "Game/app/GameThread.h"
#include "Game/app/StartupIncludes.h"
#include "Game/engine/sound/CSoundUtility.h"
#include "Game/engine/sound/VurSoundManager.h"
#include "Game/engine/3d/Model.h"
#include "Game/game/entities/Actors/AnimationManager.h"
#include "Game/game/entities/Actors/GameUnit.h"
#include "base/data/ftable/CZipFTable.h"
#include "base/data/ftable/DatabaseMgr.h"
#include "vur/src/VurEngine.h"

#include "support/ActorPackets.h"
#include "support/ManualAudioOutput.h"
#include "authoring/PackWriter.h"
#include "support/TempDir.h"
#include "authoring/WavWriter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace {

using Vec = eng::core::vector3d<float>;

// The real sound manager over a hand-pulled output and a "snd.bin" of constant WAVs.
class SoundManagerTest : public ::testing::Test {
protected:
    // The pack, the resource directory and the scripted output must exist before newInstance,
    // because the manager is created over them. The twenty long files give more distinct sounds
    // than there are slots.
    void SetUp() override
    {
        authoring::PackWriter pack;
        const std::string longWav = Wav(32000);
        for (int i = 0; i < 20; ++i)
            pack.add("s" + std::to_string(i) + ".wav", longWav);
        pack.add("short.wav", Wav(64));
        ASSERT_TRUE(pack.write(dir.file("snd.bin")));
        SetApplicationResourceDir(dir.path().c_str());
        testkit::ManualAudioOutput::Install();
        testkit::ManualAudioOutput::Scripted().rate = 32000;
        Singleton<VurSoundManager>::newInstance();
        sound = VurSoundManager::s_instance.get();
    }
    void TearDown() override
    {
        // The shared pointer is cleared before the delete, so nothing finds a half-destroyed
        // manager through the singleton. The output is uninstalled afterwards, since the manager
        // plays into it until it is gone.
        VurSoundManager::s_instance = nullptr;
        delete sound;
        testkit::ManualAudioOutput::Uninstall();
        SetApplicationResourceDir("");
    }
    // Mono 16-bit data with each sample at 12000. A constant level makes the measured peak depend
    // on gain alone, not on which part of the file is pulled.
    static std::string Wav(size_t frames)
    {
        return authoring::WavPcm(1, 32000, 16, authoring::Pcm16Bytes(std::vector<int16_t>(frames, 12000)));
    }
    static std::string File(int i) { return "s" + std::to_string(i) + ".wav"; }
    // Advances the manager by 10 ms, pulls one block and drops it, then returns the largest
    // magnitude of a second block. Each call therefore also consumes sound, which the one-shot
    // test uses to play a file to its end.
    int Peak()
    {
        testkit::ManualAudioOutput* out = testkit::ManualAudioOutput::Current();
        sound->Update(10);
        out->Pull(256);
        int peak = 0;
        for (short s : out->Pull(256))
            peak = std::max(peak, std::abs(int(s)));
        return peak;
    }
    // Counts bit 14 of each slot's state. Reading the slots directly also finds one that stayed
    // occupied although no valid key for it was handed out.
    int InUse() const
    {
        int n = 0;
        for (int i = 0; i < VurSoundManager::kSlots; ++i)
            n += (sound->Item(i).state >> 14) & 1;
        return n;
    }

    testkit::TempDir dir;
    VurSoundManager* sound = nullptr;
};

// The sixteen sounds loop, so none can end by itself and free a slot before the seventeenth is
// tried.
TEST_F(SoundManagerTest, SixteenSlotsThenTheSeventeenthFailsAndStopAllInvalidatesEveryKey)
{
    std::set<int> keys;
    for (int i = 0; i < 16; ++i) {
        const int key = sound->Play2D(File(i).c_str(), 0, true, 2, 0, false);
        ASSERT_NE(key, 0) << i;
        EXPECT_TRUE(sound->IsValidKey(key));
        EXPECT_TRUE(sound->IsLoop(key));
        keys.insert(key);
    }
    EXPECT_EQ(keys.size(), 16u);
    EXPECT_EQ(sound->Play2D(File(16).c_str(), 0, false, 2, 0, false), 0);
    EXPECT_EQ(sound->Play2D(File(0).c_str(), 0, false, 2, 0, false), 0) << "a cached file needs a slot too";
    EXPECT_GT(Peak(), 4000);
    sound->StopAllSounds(0);
    for (int key : keys)
        EXPECT_FALSE(sound->IsValidKey(key));
    EXPECT_EQ(InUse(), 0);
    // The first call lets the stop work its way through the output; silence is required from the
    // second one.
    Peak();
    EXPECT_EQ(Peak(), 0);
}

TEST_F(SoundManagerTest, BankPoliciesWhenFull)
{
    // With a limit of 2, policy 0 refuses the third sound, policy 1 drops the oldest to make room,
    // and policy 2 lets it play beyond the limit.
    struct Case {
        int policy;
        bool thirdPlays;
        bool firstSurvives;
    } cases[] = {{0, false, true}, {1, true, false}, {2, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.policy);
        // Policies 0, 1 and 2 get banks 10, 11 and 12, so no case meets the limit or count of
        // another.
        const unsigned bank = 10 + unsigned(c.policy);
        sound->AddBank(bank, "bank", 2, c.policy);
        const int first = sound->Play2D(File(0).c_str(), bank, true, 2, 0, false);
        const int second = sound->Play2D(File(1).c_str(), bank, true, 2, 0, false);
        const int third = sound->Play2D(File(0).c_str(), bank, true, 2, 0, false);
        EXPECT_EQ(third != 0, c.thirdPlays);
        EXPECT_EQ(sound->IsValidKey(first), c.firstSurvives);
        EXPECT_TRUE(sound->IsValidKey(second));
        if (c.policy == 1) {
            EXPECT_EQ(third >> 16, first >> 16) << "the oldest sound's slot is taken";
        }
        sound->StopAllSounds(0);
    }
    // The playing counts must return to zero after refused, replaced and over-limit sounds alike;
    // a count left behind would shrink the bank for good.
    for (const auto& bank : sound->Banks())
        EXPECT_EQ(bank.playing, 0);
}

TEST_F(SoundManagerTest, AFullReplacingBankWithNothingPlayingLeavesOtherBanksAlone)
{
    // A limit of 0 makes the bank full from the start, while policy 1 asks for a sound to replace.
    // The search finds none in bank 5 and must not take the one playing in bank 6.
    sound->AddBank(5, "empty", 0, 1);
    sound->AddBank(6, "other", 4, 0);
    const int other = sound->Play2D(File(0).c_str(), 6, true, 2, 0, false);
    sound->Play2D(File(1).c_str(), 5, true, 2, 0, false);
    EXPECT_TRUE(sound->IsValidKey(other));
}

TEST_F(SoundManagerTest, UnknownZeroAndSixtyFourthBanksHaveNoLimit)
{
    // Limit 0 with policy 0 refuses a sound, so a bank that still plays is one without a limit.
    // Ids 1 to 63 are kept; the 64th registration has no effect, and 64 then behaves like the
    // unknown 999 and like 0.
    for (unsigned id = 1; id <= 64; ++id)
        sound->AddBank(id, "b", 0, 0);
    for (unsigned bank : {0u, 64u, 999u})
        EXPECT_NE(sound->Play2D(File(0).c_str(), bank, true, 2, 0, false), 0) << bank;
    EXPECT_EQ(sound->Play2D(File(0).c_str(), 63, true, 2, 0, false), 0) << "the 63rd bank is a real one";
}

// A key holds the slot above bit 16 and a serial in its low 14 bits. Stopping each sound before
// the next keeps reusing one slot, so the serial climbs to 16382 and then restarts at 1, skipping
// 16383 and 0.
TEST_F(SoundManagerTest, SerialsWrapToOneAndStaleKeysAreIgnored)
{
    int key = 0;
    for (int i = 0; i < 16382; ++i) {
        key = sound->Play2D(File(0).c_str(), 0, true, 2, 0, false);
        sound->Stop(key, 0);
        if (i % 64 == 0)
            sound->Update(0); // lets the engine delete the stopped emitters
    }
    EXPECT_EQ(key & 0x3FFF, 16382);
    const int stale = key;
    key = sound->Play2D(File(0).c_str(), 0, true, 2, 0, false);
    EXPECT_EQ(key & 0x3FFF, 1);
    EXPECT_EQ(key >> 16, stale >> 16) << "same slot, new serial";
    EXPECT_FALSE(sound->IsValidKey(stale));
    sound->Stop(stale, 0);
    EXPECT_TRUE(sound->IsValidKey(key));
    // 0 is the failure result, -1 is negative, and 16 << 16 | 1 names slot 16, one past the last
    // slot, 15.
    for (int bad : {0, -1, 16 << 16 | 1})
        EXPECT_FALSE(sound->IsValidKey(bad));
    // Stale keys read neutral values, pitch 1 and duration 0. The live key gives 32000 frames /
    // 32000 Hz = 1 second.
    EXPECT_FLOAT_EQ(sound->GetHandlerPitch(stale), 1.0f);
    EXPECT_FLOAT_EQ(sound->GetDuration(stale), 0.0f);
    EXPECT_NEAR(sound->GetDuration(key), 1.0f, 0.01f);
}

TEST_F(SoundManagerTest, StopWithAFadeFreesTheSlotAtOnce)
{
    const int key = sound->Play2D(File(0).c_str(), 0, true, 2, 0, false);
    // No Update runs between this 500 ms fade and the checks, so the key and the slot must be
    // released inside Stop itself.
    sound->Stop(key, 500);
    EXPECT_FALSE(sound->IsValidKey(key));
    EXPECT_EQ(InUse(), 0);
}

TEST_F(SoundManagerTest, AOneShotIsFreedByUpdateWhenItHasPlayed)
{
    const int key = sound->Play2D("short.wav", 0, false, 2, 0, false);
    ASSERT_NE(key, 0);
    // The file has 64 frames, 2 ms at 32000 Hz, so it runs out within the first pulls. The bound
    // of five rounds turns a sound that never ends into a failure instead of a hang.
    for (int i = 0; i < 5 && sound->IsValidKey(key); ++i)
        Peak();
    EXPECT_FALSE(sound->IsValidKey(key));
    EXPECT_EQ(sound->CachedData(0)->getReferenceCount(), 1) << "only the cache holds the data";
}

TEST_F(SoundManagerTest, MissingFilesFailAndLeaveNoSlotInUse)
{
    for (const char* file : {"", "none.wav", "s0.txt"})
        EXPECT_EQ(sound->Play2D(file, 0, false, 2, 0, false), 0) << file;
    EXPECT_EQ(sound->Play2D(nullptr, 0, false, 2, 0, false), 0);
    // A play that fails on its file must give back a slot it may already have taken, or sixteen
    // bad names would silence the game.
    EXPECT_EQ(InUse(), 0);
}

TEST_F(SoundManagerTest, PositionalSoundsByDistance)
{
    // At 40.1 units a one-shot is refused even though its far distance is 50; the same call with
    // looping set is accepted.
    EXPECT_EQ(sound->Play3D(File(0).c_str(), 0, Vec(40.1f, 0, 0), false, 2, false, 0, false, 1, 50, 1), 0);
    EXPECT_NE(sound->Play3D(File(0).c_str(), 0, Vec(40.1f, 0, 0), true, 2, false, 0, false, 1, 50, 1), 0)
        << "a looping sound plays from afar";
    sound->StopAllSounds(0);
    // Far 0 becomes 20: at 15 units the linear gain is 1 - 14 / 19.
    ASSERT_NE(sound->Play3D(File(0).c_str(), 0, Vec(15, 0, 0), true, 2, false, 0, false, 1, 0, 1), 0);
    // The gain 1 - 14 / 19 is about 0.26, and 12000 * 0.26 is about 3150. The bounds are loose
    // around that, yet they exclude both silence and full level.
    const int peak = Peak();
    EXPECT_GT(peak, 1000);
    EXPECT_LT(peak, 6000);
}

TEST_F(SoundManagerTest, GroupVolumeKeepsItsValueForANegativePercent)
{
    sound->SetGroupVolume(2, 40, 0);
    sound->Update(10);
    EXPECT_NEAR(sound->GetGroupVolume(2), 40.0f, 0.5f);
    // A negative percent leaves the 40 set before in place rather than muting the group or
    // clamping it to 0.
    sound->SetGroupVolume(2, -1, 0);
    sound->Update(10);
    EXPECT_NEAR(sound->GetGroupVolume(2), 40.0f, 0.5f);
}

// ---- table sounds ----

class SoundUtilityTest : public SoundManagerTest {
protected:
    // The base setup comes first because the rows are played through its manager. Teardown runs
    // the other way round, resetting the utility while that manager still exists.
    void SetUp() override
    {
        SoundManagerTest::SetUp();
        CSoundUtility::Reset();
        DatabaseMgr::instance();
        DatabaseMgr::GetTable<SoundEntry>(false, true);
        AddRow(1, "s0.wav", 0x2, 0, 8, 5);  // positional, far below near
        AddRow(2, "s1.wav", 0x2, 0, 1, 0);  // positional, far 0
        AddRow(3, "s2.wav", 0x0, 0, 0, 0);  // 2D
    }
    void TearDown() override
    {
        CSoundUtility::Reset();
        DatabaseMgr::GetTable<SoundEntry>(false, true);
        SoundManagerTest::TearDown();
    }
    // Fills the columns the tests rely on: c1_2 holds the variant count and the flags, c4_6 holds
    // a fixed 1.0, then the near and the far distance. Flag 0x2 makes a row positional and 0x4
    // makes it loop.
    static void AddRow(uint32_t id, const char* file, uint32_t flags, uint32_t variants, float nearD, float farD)
    {
        SoundEntry row;
        row.id = id;
        row.c1_2[0] = variants;
        row.c1_2[1] = flags;
        row.c3 = file;
        row.c4_6[0] = 1.0f;
        row.c4_6[1] = nearD;
        row.c4_6[2] = farD;
        DatabaseMgr::GetTable<SoundEntry>(false)->AddEntry(&row);
    }
};

// With two or more variants the number replaces what follows the last underscore, or is appended
// if there is none, and a missing extension becomes .wav. Counts of 0 and 1 leave the name as it
// is.
TEST_F(SoundUtilityTest, VariantNames)
{
    struct Case {
        const char* file;
        unsigned variants;
        std::set<std::string> names;
    } cases[] = {
        {"hit_1.wav", 3, {"hit_1.wav", "hit_2.wav", "hit_3.wav"}},
        {"boom", 3, {"boom1.wav", "boom2.wav", "boom3.wav"}},
        {"a_b_c.ogg", 2, {"a_b_1.ogg", "a_b_2.ogg"}},
        {"hit_1.wav", 1, {"hit_1.wav"}},
        {"hit_1.wav", 0, {"hit_1.wav"}},
    };
    for (const Case& c : cases) {
        std::set<std::string> seen;
        // With 300 even draws from at most three names, missing one is practically impossible, and
        // comparing whole sets also catches a name outside the range.
        for (int i = 0; i < 300; ++i)
            seen.insert(CSoundUtility::VariantName(c.file, c.variants));
        EXPECT_EQ(seen, c.names) << c.file;
    }
}

TEST_F(SoundUtilityTest, RowsPlayByIdAndByName)
{
    EXPECT_EQ(CSoundUtility::PlaySoundItem(99, nullptr, 0, false, 1), 0);
    const Vec near(1, 0, 0);
    const int key = CSoundUtility::PlaySoundItem(1, &near, 0, false, 1);
    ASSERT_NE(key, 0);
    EXPECT_GT(Peak(), 4000) << "within the near distance of 8 (far 5 is raised to it)";
    SoundEntry row;
    // The lookup returns the row id and fills the row if one is passed. It is case sensitive, so
    // S2.wav gives 0, and a null row is accepted.
    EXPECT_EQ(CSoundUtility::GetSoundItemByName("s2.wav", &row), 3u);
    EXPECT_EQ(row.c3, "s2.wav");
    EXPECT_EQ(CSoundUtility::GetSoundItemByName("S2.wav", nullptr), 0u);
    CSoundUtility::StopSoundByKey(unsigned(key), 0);
    EXPECT_FALSE(sound->IsValidKey(key));
    const Vec far(30, 0, 0);
    EXPECT_GT(CSoundUtility::PlaySoundItem(1, &far, 0, true, 1), 0) << "forced 2D ignores the distance";
    EXPECT_GT(Peak(), 4000);
}

TEST_F(SoundUtilityTest, StaticSoundsSwitchOnceASecondByDistance)
{
    // Far 0 stands for 40 units here, so a sound at 30 is in range and starts at the first check.
    const int handle = CSoundUtility::AddStaticSound(2, Vec(30, 0, 0)); // far 0: 40 units
    ASSERT_NE(handle, 0);
    CSoundUtility::Update(33);
    EXPECT_NE(CSoundUtility::m_soundItemPool[0].key, 0) << "the first frame checks at once";
    const int key = CSoundUtility::m_soundItemPool[0].key;
    EXPECT_TRUE(sound->IsValidKey(key));
    // Only 533 ms have passed in total, less than the one-second interval, so the key must be
    // unchanged.
    CSoundUtility::Update(500);
    EXPECT_EQ(CSoundUtility::m_soundItemPool[0].key, key) << "playing stays playing";
    EXPECT_TRUE(CSoundUtility::RemoveStaticSound(handle));
    EXPECT_FALSE(sound->IsValidKey(key));
    EXPECT_FALSE(CSoundUtility::RemoveStaticSound(handle)) << "stale handle";
    EXPECT_EQ(CSoundUtility::AddStaticSound(99, Vec()), 0);
}

// An action's sound is kept by its key only when its row loops: that sound lasts until the
// next action or a reset stops it, a one-shot is left to end by itself.
TEST_F(SoundUtilityTest, AnActionsLoopingSoundLastsUntilTheNextActionOrAReset)
{
    AddRow(4, "s3.wav", 0x4, 0, 0, 0); // 2D, looping
    AnimationManager::InitStateAnimMap();
    {
        // The inner scope ends the unit before the actor registries are dropped below.
        GameUnit unit(KIND_NPC);
        unit.m_pModel = new Model();
        StateManager& states = *unit.GetStateManager();
        AnimationManager& anims = *unit.GetAnimationManager();
        // Starts an action with a sound and runs one 33 ms frame, states before animations, so the
        // animation manager sees the new action. A failing ASSERT leaves just this lambda, not the
        // test.
        auto act = [&](int action, int soundId) {
            ASSERT_EQ(0, states.SetCustomState(action, 0, 0, 0, 150, 0, soundId, 0, 0, -1));
            states.Update(33);
            anims.Update(33);
        };
        act(ACTION_STATE_SPELL_CHANT, 4);
        const int looping = anims.GetActionRecord().sound;
        ASSERT_GT(looping, 0);
        EXPECT_TRUE(sound->IsValidKey(looping));
        EXPECT_TRUE(sound->IsLoop(looping));

        act(ACTION_STATE_SPELL_GO, 3);
        EXPECT_FALSE(sound->IsValidKey(looping)) << "the next action stops it";
        EXPECT_EQ(0, anims.GetActionRecord().sound) << "a one-shot is not kept";
        EXPECT_EQ(1, InUse()) << "the one-shot plays";

        act(ACTION_STATE_SPELL_CHANT, 4);
        const int again = anims.GetActionRecord().sound;
        ASSERT_GT(again, 0);
        anims.Reset();
        EXPECT_FALSE(sound->IsValidKey(again));
    }
    testkit::DropActorRegistries();
}

TEST_F(SoundUtilityTest, TheThirtyThirdStaticSoundIsRefusedAndReusedHandlesAreStale)
{
    std::vector<int> handles;
    // At 1000 units the sounds are out of range, so they fill the pool of 32 without starting.
    for (int i = 0; i < 32; ++i)
        handles.push_back(CSoundUtility::AddStaticSound(3, Vec(1000, 0, 0)));
    EXPECT_EQ(CSoundUtility::AddStaticSound(3, Vec()), 0);
    ASSERT_TRUE(CSoundUtility::RemoveStaticSound(handles[4]));
    const int reused = CSoundUtility::AddStaticSound(3, Vec());
    // The freed entry 4 is used again. Its new handle has the same upper half but differs below,
    // which is why the old handle is refused; 32 << 16 | 1 lies one past the pool.
    EXPECT_EQ(reused >> 16, 4);
    EXPECT_FALSE(CSoundUtility::RemoveStaticSound(handles[4]));
    EXPECT_FALSE(CSoundUtility::RemoveStaticSound(32 << 16 | 1));
    CSoundUtility::Update(1000);
    for (const auto& item : CSoundUtility::m_soundItemPool)
        if (item.position.X == 1000) {
            EXPECT_EQ(item.key, 0) << "out of range";
        }
}

TEST_F(SoundManagerTest, TheGameRegistersTheBankTableOnceTheTablesAreLive)
{
    // The instance left by earlier tests is deleted, so that a new one can be switched to CSV
    // before a table is read.
    delete DatabaseMgr::s_instance.exchange(nullptr);
    DatabaseMgr::newInstance()->SetSourceMode(DatabaseMgr::SOURCE_CSV);
    CZipFTable::s_table_path = dir.path() + "/";
    // limits: the count in the low half, the policy in bit 16
    ASSERT_TRUE(authoring::WriteFileBytes(dir.file("tables/c_sound_bank.csv"), "7,fx,65538\r\n3,ui,4\r\n"));
    Game::InitStaticAfterDataLive();
    // 65538 is 0x10002: limit 2, policy 1. The plain 4 gives limit 4, policy 0. The banks come out
    // ordered by id although the file lists 7 first.
    ASSERT_EQ(sound->Banks().size(), 2u);
    EXPECT_EQ(sound->Banks()[0].id, 3u);
    EXPECT_EQ(sound->Banks()[0].limit, 4);
    EXPECT_EQ(sound->Banks()[0].policy, 0);
    EXPECT_EQ(sound->Banks()[1].id, 7u);
    EXPECT_EQ(sound->Banks()[1].limit, 2);
    EXPECT_EQ(sound->Banks()[1].policy, 1);
    EXPECT_EQ(DatabaseMgr::GetTable<SoundBank>(false)->GetNumRows(), 0) << "the rows are released";
    // The base teardown knows nothing of the tables, so the instance and the path are put back
    // here for the tests that follow.
    DatabaseMgr::GetTable<SoundBank>(false, true);
    delete DatabaseMgr::s_instance.exchange(nullptr);
    CZipFTable::s_table_path.clear();
}

} // namespace
