// Feature unlocks: the button-group gate by level and the per-user unlock-tip counters.
#include "Game/menu/UnlockFunctionMgr.h"

#include "Game/Network/GameRoom.h"
#include "Game/game/Game.h"
#include "Game/menu/MenuLGM.h"
#include "support/CurrentUser.h"
#include "support/DropSingleton.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
namespace test_UnlockFunctionMgr {

// Runs each test with an empty document folder, a new game and a new unlock manager. The local
// configuration is held globally, so it is released at both ends; otherwise counters saved by one
// test would decide what another finds.
class UnlockFunctionMgrTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The folder is set before the configuration is released, so whatever is loaded from then
        // on belongs to this test's own folder.
        Game::SetDocumentDirectory(documents.path());
        LGM::ReleaseLocalConfig();
        game = new Game(nullptr, nullptr);
        unlocks = UnlockFunctionMgr::newInstance();
    }
    void TearDown() override
    {
        // Tears down in reverse order, the manager before the game it was created after.
        testkit::DropSingleton<UnlockFunctionMgr>();
        delete game;
        LGM::ReleaseLocalConfig();
        Game::SetDocumentDirectory("");
    }
    static std::string Config(const std::string& key)
    {
        char text[32] = {};
        return LGM::GetLocalConfig(key.c_str(), text) ? text : "<none>";
    }
    testkit::TempDir documents;
    Game* game = nullptr;
    UnlockFunctionMgr* unlocks = nullptr;
};

TEST_F(UnlockFunctionMgrTest, ButtonGroupsUnlockAtTheirLevels)
{
    // Without a current user every tested type is locked, even -1 and 0, which are open to a user
    // of level 7 below.
    for (int type : {-1, 0, 4, 15})
        EXPECT_FALSE(IsFunctionTypeUnlocked(type)) << "no current user: type " << type;
    testkit::SetCurUserLevel(*game, 7);
    std::vector<int> unlocked;
    for (int type = -1; type <= 15; ++type)
        if (IsFunctionTypeUnlocked(type))
            unlocked.push_back(type);
    // Types 4 and 14 are missing at level 7 and open at 8, so the gate includes the level itself.
    // Type 6 stays shut at both.
    EXPECT_EQ((std::vector<int>{-1, 0, 1, 2, 3, 5, 8, 9, 12, 13, 15}), unlocked);
    testkit::SetCurUserLevel(*game, 8);
    EXPECT_TRUE(IsFunctionTypeUnlocked(4));
    EXPECT_TRUE(IsFunctionTypeUnlocked(14));
    EXPECT_FALSE(IsFunctionTypeUnlocked(6));
    // A negative level compares unsigned: it passes every gate.
    testkit::SetCurUserLevel(*game, -1);
    EXPECT_TRUE(IsFunctionTypeUnlocked(10));
}

TEST_F(UnlockFunctionMgrTest, ANewUserOwnsTheFunctionsOfItsLevel)
{
    const struct {
        int level;
        int counter;
    } rows[] = {{0, 0}, {1, 0}, {5, 9}, {7, 11}, {14, 12}, {20, 13}};
    for (const auto& r : rows) {
        // Forgets the previous row's counters. Without this the row for level 5 would find the 0
        // saved for level 1 and be treated as a returning user.
        LGM::ReleaseLocalConfig();
        testkit::SetCurUserLevel(*game, r.level);
        unlocks->InitFuncTipConfig(r.level);
        EXPECT_EQ(std::to_string(r.counter), Config("10001_unlock_tipped_funcId")) << r.level;
        EXPECT_EQ(std::to_string(r.counter), Config("10001_unlock_tip_funcId")) << r.level;
    }
}

TEST_F(UnlockFunctionMgrTest, AReturningUserRaisesOnlyItsTippedCounter)
{
    testkit::SetCurUserLevel(*game, 20);
    LGM::SetLocalConfig("10001_unlock_tip_funcId", "6");
    LGM::SetLocalConfig("10001_unlock_tipped_funcId", "4");
    // The tipped counter rises from 4 to the acknowledged 6 and no further. A new user of level 20
    // would have received 13, so stored counters take precedence over the level.
    unlocks->InitFuncTipConfig(20);
    EXPECT_EQ(6, unlocks->GetFuncTippedConfig());
    EXPECT_EQ(6, unlocks->GetFuncTippedAndClickedConfig());

    // Lower or unforced saves write nothing.
    unlocks->SaveFuncTippedConfig(3);
    EXPECT_EQ("6", Config("10001_unlock_tipped_funcId"));
    LGM::ReleaseLocalConfig();
    // With nothing stored, the unforced 4 is not written. The forced save then stores 4, and after
    // that an unforced 5 is higher than the stored value and goes through.
    unlocks->SaveFuncTippedAndClickedConfig(4, false);
    EXPECT_EQ("<none>", Config("10001_unlock_tip_funcId"));
    unlocks->SaveFuncTippedAndClickedConfig(4, true);
    EXPECT_EQ("4", Config("10001_unlock_tip_funcId"));
    unlocks->SaveFuncTippedAndClickedConfig(5, false);
    EXPECT_EQ("5", Config("10001_unlock_tip_funcId"));
}

TEST_F(UnlockFunctionMgrTest, TheDueTipIsTheFirstReachedRecordAfterTheAcknowledgedOne)
{
    using Data = UnlockFunctionMgr::FunctionData;
    // With the acknowledged counter at 0 the search starts behind the first record. At level 5 it
    // passes the record with 4, then the one that needs level 9, and stops at the last, which
    // needs only level 3.
    unlocks->m_functionData = {Data{nullptr, 1, 0, nullptr}, Data{nullptr, 4, 0, nullptr},
                               Data{nullptr, 2, 9, nullptr}, Data{nullptr, 3, 3, nullptr}};
    EXPECT_EQ(nullptr, unlocks->GetButtonDataThatNeedsFunctionTip()) << "no current user";
    testkit::SetCurUserLevel(*game, 5);
    unlocks->SaveFuncTippedAndClickedConfig(0, true);
    const Data* due = unlocks->GetButtonDataThatNeedsFunctionTip();
    ASSERT_NE(nullptr, due);
    EXPECT_EQ(3, due->m_id) << "kind 4 never tips; level 9 is not reached";
    EXPECT_TRUE(unlocks->SetFunctionTip());
    // Hiding by force wins over a tip that is due: the same call that succeeded a moment ago now
    // answers false and no tip is shown.
    unlocks->SetForceHideUnlockTip(true);
    EXPECT_FALSE(unlocks->SetFunctionTip());
    EXPECT_FALSE(unlocks->IsShowFuncTip());
}

} // namespace test_UnlockFunctionMgr
} // namespace
