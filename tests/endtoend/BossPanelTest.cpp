// A boss match's target panel in the running client against the local server: the server brings in
// the match's two bosses and names them its key units, the panel shows their two health bars
// full, and after the server's health updates each bar stands at what its boss lost, in the colour
// of its band. A guard above the hero's level that came with them is no key unit: its health bar
// rides over it on the HUD, full at first and down to its share after the same updates.
#include "EndToEndRun.h"
#include "RoadToMap.h"
#include "ScreenLookups.h"

#include "Game/Network/CGameSession.h"
#include "Game/game/Game.h"
#include "Game/game/entities/Actors/ObjectServer.h"
#include "Game/menu/CHudTargetMgr.h"
#include "Game/menu/DlgHudTarget.h"
#include "Game/menu/IGM.h"
#include "support/ImageCompare.h"

#include <gtest/gtest.h>

#include <string>

namespace bosspanel {

constexpr uint64_t kBosses[2] = {0x180A00000201ULL, 0x180A00000202ULL};
// The game packets the script sends to have the server bring the bosses in and hurt them.
constexpr uint16_t kAskHurt = 2435;
const std::string kBars = "IGM.bgmodetarget.bgboss.";
// The guard takes the HUD's first bar over units: 11 frames, the last one empty.
const std::string kGuardBar = "IGM.dlgHud.bgenemybloodgroup.bgenemyblood01";
constexpr int kGuardHurtFrame = 6; // 40 % left

struct PanelSeen {
    uint64_t askedFrame = 0;   // the bosses were asked for
    uint64_t bossesFrame = 0;  // both bosses and their bars are there, full
    uint64_t hurtFrame = 0;    // the hurt was asked for
    uint64_t movedFrame = 0;   // both bars stand where the health left them
    bool singleBarShown = true;
    bool yellow = false, red = false; // the bars' bands once they moved
    bool guardFull = false;           // the guard's bar showed full before the hurt
    bool guardHurt = false;           // and stood at its share after it

    bool captured = false;
};

bool Shown(const std::string& path)
{
    const fplayer::character* clip = testkit::MatchClip(path.c_str());
    return clip && clip->m_visible;
}

int ClipFrame(const std::string& path)
{
    fplayer::character* clip = testkit::MatchClip(path.c_str());
    return clip ? clip->get_current_frame() : -1;
}

} // namespace bosspanel

TEST(EndToEnd, ABossMatchsPanelShowsItsBossesHealth)
{
    testkit::EndToEndRun run;
    ASSERT_TRUE(run.Ok()) << "the content kit could not write its data directory";
    std::string error;
    ASSERT_TRUE(run.StartServerWithScenario("bosspanel",
                                            "rooms.game_mode = 38\nmatch.hp_attribute = 1\n"

                                            "match.boss_after = 154\nmatch.boss_hurt = 60,20\n"
                                            "match.boss_guard_level = 3\nmatch.boss_guard_hurt = 40\n"
                                            "match.boss_hurt_after = " +
                                                std::to_string(bosspanel::kAskHurt) + "\n",
                                            error))
        << error;

    constexpr uint64_t kLastFrame = 2500;
    testkit::RoadSeen road;
    bosspanel::PanelSeen seen;
    testkit::RgbaImage shot;
    using bosspanel::kBars;
    using bosspanel::Shown;
    using bosspanel::ClipFrame;
    testkit::ScriptRoadToMap(run, run.DiscoveryUrl(), kLastFrame, &road,
                             [&](testkit::EndToEndRun::Frame& frame, CGameSession& session, Game& game) {
        // The road enters its room without the mode choice, which would have chosen the mode.
        if (!IGM::s_instance) {
            game.SetGameModeID(38);
            return;
        }
        if (!road.playFrame || seen.captured || !testkit::MatchHasBegun())
            return;
        if (!seen.askedFrame) {
            session.SendUseEffectExpression(_UserId("10002"), "", 1, false);
            seen.askedFrame = frame.number;
            return;
        }
        const CHudTargetMgr* router = CHudTargetMgr::s_instance.get();
        if (!seen.bossesFrame && router && router->m_keyUnits.size() == 2 && ObjectServer::FindUnit(bosspanel::kBosses[0]) &&
            ObjectServer::FindUnit(bosspanel::kBosses[1]) && Shown(kBars + "bgbos01") && Shown(kBars + "bgbos02") &&
            ClipFrame(kBars + "bgbos01") == 0 && ClipFrame(kBars + "bgbos02") == 0) {
            seen.bossesFrame = frame.number;
            seen.singleBarShown = Shown(kBars + "bgbos");
        }
        if (!seen.hurtFrame && Shown(bosspanel::kGuardBar) && ClipFrame(bosspanel::kGuardBar) == 0)
            seen.guardFull = true;
        if (seen.hurtFrame && Shown(bosspanel::kGuardBar) &&
            ClipFrame(bosspanel::kGuardBar) == bosspanel::kGuardHurtFrame)
            seen.guardHurt = true;
        // The guard's level rises once its arrival has played: the hurt waits for its bar.
        if (seen.bossesFrame && !seen.hurtFrame && frame.number >= seen.bossesFrame + (seen.guardFull ? 10 : 300)) {
            session.SendChangeDungeonScript(0);
            seen.hurtFrame = frame.number;
        }
        if (seen.hurtFrame && !seen.movedFrame && ClipFrame(kBars + "bgbos01") == 40 && ClipFrame(kBars + "bgbos02") == 80) {
            seen.movedFrame = frame.number;
            seen.yellow = Shown(kBars + "bgbos01.bgtiao.bgbosshuang") && !Shown(kBars + "bgbos01.bgtiao.bgbossred");
            seen.red = Shown(kBars + "bgbos02.bgtiao.bgbossred") && !Shown(kBars + "bgbos02.bgtiao.bgbosshuang");
        }
        if (seen.movedFrame && frame.number == seen.movedFrame + 5)
            seen.captured = frame.read(shot);
    });
    run.StopWhen([&] { return seen.captured; });
    ASSERT_EQ(run.RunClient(kLastFrame), 0);

    ASSERT_NE(road.playFrame, 0u) << "the match never started";
    ASSERT_NE(seen.askedFrame, 0u) << "the match never began to play";
    ASSERT_NE(seen.bossesFrame, 0u) << "the two bosses' full bars never showed";
    EXPECT_FALSE(seen.singleBarShown) << "mode 38 shows two bars, not the single one";
    ASSERT_NE(seen.movedFrame, 0u) << "the bars never followed the bosses' health";
    EXPECT_TRUE(seen.yellow) << "60 % left is the yellow band";
    EXPECT_TRUE(seen.red) << "20 % left is the red band";
    EXPECT_TRUE(seen.guardFull) << "the guard's bar over it never showed full";
    EXPECT_TRUE(seen.guardHurt) << "the guard's bar over it never followed its health";
    ASSERT_TRUE(seen.captured);
    const std::string mismatch = testkit::matchReference(testkit::cropImage(shot, 140, 44, 200, 36),
                                                         testkit::ReferencePath("boss_panel.png"), "boss_panel", 8, 0.01);
    EXPECT_TRUE(mismatch.empty()) << mismatch;
}

// A PvE match's targets at its start: the PvE target panel lists the account's two achievements of
// the mode, the open one marked open and the done one done, and goes when the count-down ends.
TEST(EndToEnd, APveMatchListsItsTargetsAtTheStart)
{
    testkit::EndToEndRun run;
    ASSERT_TRUE(run.Ok()) << "the content kit could not write its data directory";
    std::string error;
    ASSERT_TRUE(run.StartServerWithScenario("pvetargets",
                                            "rooms.game_mode = 16\n"
                                            "account.mode_achievements = 16:801:0:2,16:802:1:1\n",
                                            error))
        << error;

    constexpr uint64_t kLastFrame = 2500;
    testkit::RoadSeen road;
    uint64_t shownFrame = 0, goneFrame = 0;
    bool open = false, done = false, thirdLine = true, firstText = false;
    using bosspanel::Shown;
    testkit::ScriptRoadToMap(run, run.DiscoveryUrl(), kLastFrame, &road,
                             [&](testkit::EndToEndRun::Frame& frame, CGameSession&, Game& game) {
        if (!IGM::s_instance) {
            game.SetGameModeID(16);
            return;
        }
        DlgBase* targets = IGM::s_instance->GetDlg(IGM::DLG_PVE_TARGET);
        if (!shownFrame && targets && targets->IsShow()) {
            shownFrame = frame.number;
            open = Shown("IGM.modetarget.bginfoline01.bgtarget") && !Shown("IGM.modetarget.bginfoline01.bgfinish");
            done = Shown("IGM.modetarget.bginfoline02.bgfinish") && !Shown("IGM.modetarget.bginfoline02.bgtarget");
            thirdLine = Shown("IGM.modetarget.bginfoline03");
            firstText = !testkit::MatchFieldText("IGM.modetarget.bginfoline01.txtinfo").empty();
        }
        if (shownFrame && !goneFrame && targets && !targets->IsShow())
            goneFrame = frame.number;
    });
    run.StopWhen([&] { return goneFrame != 0; });
    ASSERT_EQ(run.RunClient(kLastFrame), 0);

    ASSERT_NE(road.playFrame, 0u) << "the match never started";
    ASSERT_NE(shownFrame, 0u) << "the mode's PvE targets never showed";
    EXPECT_TRUE(open) << "the first target is open";
    EXPECT_TRUE(done) << "the second target is done";
    EXPECT_FALSE(thirdLine) << "two targets, two lines";
    EXPECT_TRUE(firstText) << "the open target names its achievement";
    EXPECT_NE(goneFrame, 0u) << "the targets stay after the count-down";
}
