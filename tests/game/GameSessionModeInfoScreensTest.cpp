// The mode information packets as the menus' screens keep them: the pause screen's tower round,
// the flag tutorial's steps and the HUD's key units.
#include "Game/Network/CGameSession.h"
#include "Game/Network/GameSessionGlobals.h"
#include "Game/app/MatchScreens.h"
#include "Game/engine/FontMgr.h"
#include "Game/game/Game.h"
#include "Game/game/MatchTuning.h"
#include "Game/game/entities/Actors/GameUnit.h"
#include "Game/game/entities/Actors/Hero.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/ObjectServer.h"
#include "Game/game/entities/Actors/PlayGround.h"
#include "Game/game/entities/Actors/Player.h"
#include "Game/game/entities/Actors/PlayerTuning.h"
#include "Game/menu/DlgGamePause.h"
#include "Game/menu/IGM.h"
#include "Game/menu/MenuDialogs.h"
#include "Game/menu/MenuServices.h"
#include "base/network/NetPacket.h"
#include "support/ActorPackets.h"
#include "support/AutoTextLines.h"
#include "support/MatchSessionFixture.h"
#include "support/PacketRecordWriter.h"
#include "support/SessionPackets.h"
#include "support/TutorialScript.h"
#include "support/UiStringsFixture.h"
#include "support/ModeInfoFixture.h"

#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <string>
#include <vector>

namespace {

using testkit::BodyWriter;

// Feeds mode information packets through the session's Receive and checks what the screens, the
// tutorial and the global counters hold afterwards. Each test first makes the manager its packet
// is meant for, since the checks read that object directly. The tutorial and HUD tests delete
// their managers themselves, while the IGM made by the tower test is left to TearDown, which
// releases it before the base fixture goes down.
class GameSessionModeInfoScreensTest : public testkit::ModeInfoSession {
protected:
    void TearDown() override
    {
        if (IGM* igm = IGM::s_instance.get()) {
            igm->Release();
            IGM::s_instance = nullptr;
            delete igm;
        }
        ModeInfoSession::TearDown();
    }
};

// A finished tower round: a star for the base kept, one for each hit ratio reached.
TEST_F(GameSessionModeInfoScreensTest, ATowerRoundsStarsCountTheBaseAndTheHits)
{
    IGM* igm = IGM::newInstance();
    auto* pause = new DlgGamePause(igm, "pause");
    igm->SetDlg(IGM::DLG_GAME_PAUSE, pause);
    // The two hit ratios, in percent, that earn a star each. With 10 possible hits, 5 reach only
    // the lower one and 8 reach both. So an attacked base with 8 hits still gets 2 stars, and an
    // untouched one with 5 hits also gets 2.
    _i_kill_a = 80;
    _i_kill_b = 50;
    const struct {
        bool attacked;
        // The first two rows have no possible hits: a sum of zero earns no ratio star, so the base
        // alone decides between 1 and 0.
        int sum, target, stars;
    } rows[] = {{false, 0, 0, 1}, {true, 0, 0, 0}, {false, 10, 5, 2}, {true, 10, 8, 2}, {false, 10, 10, 3}};
    for (const auto& r : rows) {
        pause->Show(false);
        g_bTowerAttacked = r.attacked;
        g_iHitSumTimes = r.sum;
        g_iHitTargetTimes = r.target;
        // The byte after the mode is 0 for a finished round and 1 for a new one; the number after
        // it is the round, read back below as 4.
        Receive(2418, BodyWriter().i32(19).u8(0).i32(4).i32(0).str());
        EXPECT_EQ(r.stars, pause->GetStars()) << r.attacked << " " << r.sum << " " << r.target;
        EXPECT_EQ(4, pause->GetRound());
    }
    // A new round clears the counters.
    Receive(2418, BodyWriter().i32(19).u8(1).i32(1).i32(0).str());
    EXPECT_FALSE(g_bTowerAttacked);
    EXPECT_EQ(0, g_iHitTargetTimes);
}

// The flag tutorial moves on as the flags are taken and returned; outside it nothing moves.
TEST_F(GameSessionModeInfoScreensTest, FlagsMoveTheFlagTutorialOn)
{
    TuitionMgr* tuition = TuitionMgr::newInstance();
    // Only type 7 reacts. Taking team 2's flag moves step 10 to 12 and 11 to 14; losing it
    // unreturned drops 14 back to 11. Team 1's flag counts only when returned, which moves 14 to
    // 15.
    const struct {
        int type;
        uint8_t taken;
        int team;
        uint8_t returned;
        int step, stepAfter, nexts;
    } rows[] = {
        {7, 1, 2, 0, 10, 12, 0}, {7, 1, 2, 0, 11, 14, 0}, {7, 1, 1, 0, 10, 10, 0}, {7, 0, 2, 0, 14, 11, 0},
        {7, 0, 2, 1, 14, 14, 0}, {7, 0, 1, 1, 14, 15, 1}, {7, 0, 1, 0, 14, 14, 0}, {9, 1, 2, 0, 10, 10, 0},
    };
    for (const auto& r : rows) {
        // Restarting for each row keeps the step reached by the previous one from leaking in.
        testkit::StopTutorial();
        testkit::StartTutorial(r.type, r.step);
        // The packet's mode stays 7 even in the last row, so there only the running tutorial's
        // type differs from the first row.
        Receive(2416, BodyWriter().i32(7).u8(r.taken).guid(MakeGuid(KIND_PLAYER, 99)).i32(r.team).u8(r.returned).str());
        EXPECT_EQ(r.stepAfter, tuition->GetCurTuitionStep()) << r.type << " " << int(r.taken) << " " << r.team << " "
                                                             << int(r.returned) << " " << r.step;
    }
    TuitionMgr::s_instance = nullptr;
    delete tuition;
}

TEST_F(GameSessionModeInfoScreensTest, KeyUnitsReplaceTheListAndACountPastTheBytesStops)
{
    CHudTargetMgr* hud = CHudTargetMgr::newInstance();
    Receive(2442, BodyWriter().i32(2).u32(5).u32(6).str());
    EXPECT_EQ((std::vector<uint32_t>{5, 6}), hud->m_keyUnits);
    // The count claims a million units but the body holds one: reading ends with the bytes, and
    // the earlier 5 and 6 are gone.
    Receive(2442, BodyWriter().i32(1000000).u32(7).str());
    EXPECT_EQ((std::vector<uint32_t>{7}), hud->m_keyUnits);
    EXPECT_EQ(nullptr, hud->GetPanel()) << "without the match menus the router only keeps the list";
    CHudTargetMgr::s_instance = nullptr;
    delete hud;
}

} // namespace
