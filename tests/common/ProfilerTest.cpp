/*
 * Runs a CProfile on a fake microsecond clock and compares the text table it dumps, then checks
 * SmootherManager, the OnlineConfig singleton and GetErrorMessage on their own. The fixture's
 * state is the shared time g_now: Section moves it forward by a section's length, while DumpAt
 * sets it outright, so the gap between two dumps is the frame length from which the FPS line
 * follows. Sections have to be timed after profileEnable(true) and before the dump that should
 * show them.
 */
#include "Common/profile/ErrorMessage.h"
#include "Common/profile/OnlineConfig.h"
#include "Common/profile/Profile.h"
#include "Common/profile/SmootherManager.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>

namespace {

// Global because the clock is handed to CProfile as a plain function, which can't carry state of
// its own.
uint32_t g_now = 0;
uint32_t FakeClock() { return g_now; }

class ProfilerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_now = 0;
        // Installed before the CProfile exists, so a time read during construction would already
        // be the fake zero.
        CProfile::SetClockForTesting(&FakeClock);
        profile = std::make_unique<CProfile>();
    }
    void TearDown() override
    {
        // The profile goes while the fake clock is still in place; clearing the hook afterwards
        // keeps g_now out of later tests such as ProfilerClock.
        profile.reset();
        CProfile::SetClockForTesting(nullptr);
    }

    // One section of `us` microseconds, starting now.
    void Section(const char* group, const char* name, uint32_t us)
    {
        profile->profileBegin(group, name);
        g_now += us;
        profile->profileEnd(name);
    }
    // Dumps at `at` microseconds.
    std::string DumpAt(uint32_t at)
    {
        // An absolute time, not a step: DumpAt(10000) followed by DumpAt(30000) makes a 20000 us
        // frame, or 50 fps.
        g_now = at;
        profile->dumpOutputToBuffer();
        return profile->getOutputBuffer();
    }

    std::unique_ptr<CProfile> profile;
};

const std::string kHeader = "  Cur:\t   Max:\t Profile Name\n-----------------------------\n";
const std::string kSep = "-----------------------------\n";

TEST_F(ProfilerTest, FirstFrameTable)
{
    profile->profileEnable(true);
    Section("Update", "UpdateTotal", 2500);
    Section("Render", "RenderTotal", 5);
    // 2500 us prints as 2.5 ms. 5 us is 0.005 ms, which rounds to 0.0 but still gets its row. The
    // frame lasts 20000 us, so 1000000 / 20000 = 50 fps.
    EXPECT_EQ(DumpAt(20000), kHeader +
                                 "  2.5:\t   2.5:\t UpdateTotal\n"
                                 "  0.0:\t   0.0:\t RenderTotal\n" +
                                 kSep + " 50.0:\t FPS\n");
    EXPECT_STREQ(profile->GetGroupName(0), "Update");
    EXPECT_STREQ(profile->GetGroupName(1), "Render");
}

TEST_F(ProfilerTest, HistoryAcrossFrames)
{
    profile->profileEnable(true);
    Section("Update", "A", 4000);
    Section("Update", "B", 1000);
    DumpAt(10000);  // 100 fps
    // Frame 2: A takes less, B is begun and never ended, C appears.
    g_now = 10000;
    Section("Update", "A", 2000);
    // An open section counts as 0.0 for this frame, while its earlier maximum of 1.0 stays.
    profile->profileBegin("Update", "B");
    Section("Render", "C", 3000);
    std::string out = DumpAt(30000);  // 50 fps; average 0.2*50 + 0.8*100 = 90
    EXPECT_EQ(out, kHeader +
                       "  2.0:\t   4.0:\t A\n"
                       "  0.0:\t   1.0:\t B\n"
                       "  3.0:\t   3.0:\t C\n" +
                       kSep + " 90.0:\t FPS\n");
    // Frame 3: nothing timed; sections keep their last current time while counting down.
    out = DumpAt(40000);
    // Just the rows are compared, as the FPS line has moved on: by the same weighting it is
    // 0.2*100 + 0.8*90 = 92.
    EXPECT_NE(out.find("  2.0:\t   4.0:\t A\n"), std::string::npos);
    EXPECT_NE(out.find("  3.0:\t   3.0:\t C\n"), std::string::npos);
}

TEST_F(ProfilerTest, BeginTwiceRestartsTheSection)
{
    profile->profileEnable(true);
    profile->profileBegin("Update", "A");
    g_now += 5000;
    // The first 5000 us are dropped by the second begin, so the row shows 1.0 and not 6.0.
    profile->profileBegin("Update", "A");
    g_now += 1000;
    profile->profileEnd("A");
    // Ending an unknown name must be harmless and leave A's result as it is.
    profile->profileEnd("never begun");
    EXPECT_NE(DumpAt(g_now).find("  1.0:\t   1.0:\t A\n"), std::string::npos);
}

TEST_F(ProfilerTest, SectionStaysListedFor120Dumps)
{
    profile->profileEnable(true);
    Section("Update", "A", 1000);
    uint32_t t = 1000;
    // The section was timed before the first dump, so that dump is number 1 of the 120 and the
    // next one after the loop is the first without the row.
    for (int dump = 1; dump <= 120; ++dump) {
        t += 1000;
        ASSERT_NE(DumpAt(t).find(" A\n"), std::string::npos) << "dump " << dump;
    }
    t += 1000;
    EXPECT_EQ(DumpAt(t).find(" A\n"), std::string::npos);
}

TEST_F(ProfilerTest, HideSmallStillCountsDown)
{
    profile->profileEnable(true);
    profile->m_bHideSmall = true;
    Section("Update", "tiny", 10);  // 0.01 ms: not above the threshold
    // One microsecond more than "tiny" is enough to be listed, even though the row still prints
    // 0.0.
    Section("Update", "big", 11);
    std::string out = DumpAt(1000);
    EXPECT_EQ(out.find("tiny"), std::string::npos);
    EXPECT_NE(out.find("  0.0:\t   0.0:\t big\n"), std::string::npos);
    // Together with the dump at 1000 this makes 120 dumps, the whole lifetime of a row.
    for (int i = 0; i < 119; ++i)
        DumpAt(2000 + i * 1000);
    profile->m_bHideSmall = false;
    // Its countdown ran out while hidden.
    EXPECT_EQ(DumpAt(500000).find("tiny"), std::string::npos);
}

TEST_F(ProfilerTest, GroupMaskHidesGroups)
{
    profile->profileEnable(true);
    Section("Update", "A", 1000);
    Section("Render", "B", 1000);
    // Changed after both sections have ended, so the mask has to take effect at the dump. Bit 1,
    // which belongs to "Render", stays set.
    profile->m_groupMask[0] &= ~1u;  // group slot 0 is "Update"
    std::string out = DumpAt(5000);
    EXPECT_EQ(out.find(" A\n"), std::string::npos);
    EXPECT_NE(out.find(" B\n"), std::string::npos);
}

TEST_F(ProfilerTest, GroupsBeyondTheMaskWidthAreNeverShown)
{
    profile->profileEnable(true);
    // Each section gets a group of its own, filling slots 0 to 64; slot 63 is the last one the
    // mask can show.
    for (int g = 0; g < 65; ++g) {
        std::string group = "g" + std::to_string(g);
        std::string name = "s" + std::to_string(g);
        Section(group.c_str(), name.c_str(), 1000);
    }
    std::string out = DumpAt(100000);
    EXPECT_NE(out.find(" s63\n"), std::string::npos);
    EXPECT_EQ(out.find(" s64\n"), std::string::npos);
}

TEST_F(ProfilerTest, ToggleEmptiesTableAndMax)
{
    profile->profileEnable(true);
    Section("Update", "A", 9000);
    DumpAt(10000);
    profile->profileEnable(false);
    profile->profileBegin("Update", "A");  // ignored while off
    // Storing directly is refused as well while profiling is off, not just begin and end.
    EXPECT_EQ(profile->storeProfileInHistory(0, "A", 1, 0, 0, 0), nullptr);
    profile->profileEnable(true);
    EXPECT_FALSE(profile->GetHistory(0).inUse);
    g_now = 20000;
    Section("Update", "A", 1000);
    // A maximum of 1.0 proves the 9.0 from before the toggle is gone.
    EXPECT_NE(DumpAt(30000).find("  1.0:\t   1.0:\t A\n"), std::string::npos);
}

TEST_F(ProfilerTest, FullTablesDropSectionsButKeepFps)
{
    profile->profileEnable(true);
    for (int i = 0; i < CProfile::kMaxSections + 5; ++i) {
        std::string name = "s" + std::to_string(i);
        Section("Update", name.c_str(), 100);
    }
    std::string out = DumpAt(1000000);
    // Slots go to the first comers: s0 to s127 stay and later names are dropped, with no older
    // section pushed out.
    EXPECT_NE(out.find(" s127\n"), std::string::npos);
    EXPECT_EQ(out.find(" s128\n"), std::string::npos);
    EXPECT_NE(out.find(":\t FPS\n"), std::string::npos);
}

TEST_F(ProfilerTest, LongTableIsCutAtAWholeLine)
{
    profile->profileEnable(true);
    // A row takes about 218 characters, so 40 rows come to more than twice the 4096 limit.
    for (int i = 0; i < 40; ++i) {
        std::string name = std::to_string(i) + std::string(200, 'x');
        Section("Update", name.c_str(), 100);
    }
    std::string out = DumpAt(1000000);
    EXPECT_LT(out.size(), 4096u);
    // 230 is a little more than one row, so the cut may cost at most the row that no longer fits.
    EXPECT_GT(out.size(), 4096u - 230u);
    EXPECT_EQ(out.back(), '\n');
    EXPECT_NE(out.find(" 0xxx"), std::string::npos);
    EXPECT_EQ(out.find(" 39xxx"), std::string::npos);
}

TEST_F(ProfilerTest, FpsKeptWhenHistoryIsFull)
{
    profile->profileEnable(true);
    // Fills the history directly, without sections, so that no slot is left when the dump works
    // out the FPS.
    for (int i = 0; i < CProfile::kMaxHistory; ++i) {
        std::string name = "h" + std::to_string(i);
        ASSERT_NE(profile->storeProfileInHistory(0, name.c_str(), 0, 0, 0, 0), nullptr);
    }
    EXPECT_NE(DumpAt(10000).find("100.0:\t FPS\n"), std::string::npos);
}

TEST_F(ProfilerTest, NothingWhileOff)
{
    // The fixture leaves profiling off, so this section must not take a slot.
    Section("Update", "A", 1000);
    profile->dumpOutputToBuffer();
    EXPECT_STREQ(profile->getOutputBuffer(), "");
    EXPECT_FALSE(profile->GetSection(0).inUse);
}

TEST(ProfilerClock, Monotonic)
{
    uint32_t a = CProfile::currentMicroSeconds();
    uint32_t b = CProfile::currentMicroSeconds();
    // The unsigned difference stays right when the counter wraps: from 0xFFFFFFFF to 0 it is 1. A
    // step backwards would give a huge number and fail.
    EXPECT_LE(static_cast<uint32_t>(b - a), 1000000u);
}

TEST(SmootherManagerTest, DrainsThenFreesSlots)
{
    SmootherManager::s_instance = nullptr;
    auto* mgr = new SmootherManager();
    mgr->m_slots[3] = new Smoother();
    mgr->m_slots[3]->m_values = {1, 2};
    mgr->m_slots[7] = new Smoother();  // empty: freed at the first step
    mgr->Update(33);
    ASSERT_NE(mgr->m_slots[3], nullptr);
    EXPECT_EQ(mgr->m_slots[3]->m_values.size(), 1u);
    // Values are taken from the back, so 1 outlives 2.
    EXPECT_EQ(mgr->m_slots[3]->m_values.front(), 1);
    EXPECT_EQ(mgr->m_slots[7], nullptr);
    // Two more steps are enough: the remaining value goes, and the empty smoother is freed by the
    // third step at the latest.
    mgr->Update(33);
    mgr->Update(33);
    EXPECT_EQ(mgr->m_slots[3], nullptr);
    mgr->m_slots[0] = new Smoother();
    mgr->m_slots[0]->m_values = {5};
    delete mgr;  // frees what it still holds
    EXPECT_EQ(SmootherManager::s_instance.get(), nullptr);
}

TEST(OnlineConfigTest, EmptySingleton)
{
    OnlineConfig* c = Singleton<OnlineConfig>::newInstance();
    EXPECT_EQ(Singleton<OnlineConfig>::newInstance(), c);
    EXPECT_TRUE(c->m_values.empty());
    EXPECT_TRUE(c->m_text.empty());
    // Cleared before the object is deleted, so a later newInstance() can't return a freed one.
    Singleton<OnlineConfig>::s_instance = nullptr;
    delete c;
}

TEST(ErrorMessageTest, AlwaysUndefined)
{
    // The int limits and negative codes would break a lookup that used the code as an unchecked
    // index.
    for (GErrorCode code : {0, -1, 1, 257, INT_MIN, INT_MAX})
        EXPECT_STREQ(GetErrorMessage(code), "Undefined Error") << code;
}

} // namespace
