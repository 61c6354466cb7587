// The played match of the demo's server: the second story chapter's first level entered from its
// card, the hero steered by the arrow keys (first held straight at a sprat ahead, then towards the
// nearest smaller creature) eats three of them, every bite it shows confirmed by the server and the
// HUD's score rising with each, and lives through the level's 10 s, the goals its card shows,
// and the results say the level was won and pay its gold, which the home screen's balance then
// shows. And a level lost by being eaten: a creature bigger than the hero is put beside it when
// play begins; the results, left untapped, give way to the mode page after their wait.
#include "EndToEndRun.h"
#include "PlayedSteering.h"
#include "ScreenLookups.h"
#include "StartRoadSteps.h"

#include "Game/Network/CGameSession.h"
#include "Game/game/Game.h"
#include "Game/game/GameLevelMgr.h"
#include "Game/game/entities/Actors/GameUnit.h"
#include "Game/game/entities/Actors/Hero.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/ObjectServer.h"
#include "Game/game/entities/Actors/PlayGround.h"
#include "Game/menu/DlgAquarium.h"
#include "Game/menu/DlgBase.h"
#include "Game/menu/DlgGameLevel.h"
#include "Game/menu/DlgHUD.h"
#include "Game/menu/DlgHudTarget.h"
#include "Game/menu/DlgLoginNew.h"
#include "Game/menu/DlgMenuBar.h"
#include "Game/menu/DlgNewGameMode.h"
#include "Game/menu/DlgStoryModeResult.h"
#include "Game/menu/IGM.h"
#include "Game/menu/MenuLGM.h"
#include "fplayer/src/fplayer/character.h"
#include "fplayer/src/rezove/RoradeVO.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

using testkit::ArrowSteer;
using testkit::EndToEndRun;
using testkit::NearestPrey;

namespace played_e2e {

// The story card's road (the account's chapters, both open, the level's cost) and the played
// match, seeded.
const std::string kStoryLines = "modes.records = 9/0/1/1/8,12/0/1/1/0\n"
                                "story.chapters = 1/1/0/0,2/1/0/0\n"
                                "story.level_costs = 1:1:5,1:2:5,2:1:5,2:2:5\n"
                                "match.played = 1\n"
                                "match.seed = 5\n";
const std::string kStoryPages = "LGM.modelchoosemode01.bgsinglemode.group.bg0";
constexpr uint64_t kSettleFrames = 30;

std::string TextOf(fplayer::character* clip)
{
    const char* text = clip ? RoradeVO::GetText(clip) : nullptr;
    return text ? text : "";
}

// The home screen's gold, while it shows.
std::string HomeGold()
{
    LGM* lgm = LGM::s_instance.get();
    auto* home = lgm ? dynamic_cast<DlgAquarium*>(lgm->GetDlg(LGM::DLG_AQUARIUM)) : nullptr;
    MenuBar* bar = home && home->IsShow() ? home->GetMenuBar() : nullptr;
    return bar ? TextOf(bar->GetGoldText()) : "";
}

DlgStoryModeResult* StoryResult()
{
    IGM* igm = IGM::s_instance.get();
    return igm ? dynamic_cast<DlgStoryModeResult*>(igm->GetDlg(IGM::DLG_STORY_MODE_RESULT)) : nullptr;
}

const PlayGround* Ground()
{
    return ObjectServer::s_instance ? ObjectServer::s_instance->GetPlayGround() : nullptr;
}

// From the login to the first stage's card of story chapter `chapter` and its enter button, by
// taps. The story tab opens on the chapter last played, which the run sets.
struct StoryRoad {
    int chapter = 1;
    testkit::ClipTap quick, stage, enter;
    uint64_t modesFrame = 0, cardFrame = 0;
    std::string homeGold; // the balance before the level
    std::string homeLevel; // and the player's level
    std::string goals;    // what the card says wins it
    bool entered = false;

    void Step(EndToEndRun::Frame& now)
    {
        LGM* lgm = LGM::s_instance.get();
        auto* login = lgm ? dynamic_cast<DlgLoginNew*>(lgm->GetDlg(LGM::DLG_LOGIN)) : nullptr;
        if (!login || entered)
            return;
        quick.Step(now.number, testkit::OfferedQuickLogin());
        auto* home = dynamic_cast<DlgAquarium*>(lgm->GetDlg(LGM::DLG_AQUARIUM));
        auto* modes = dynamic_cast<DlgNewGameMode*>(lgm->GetDlg(LGM::DLG_NEW_GAME_MODE));
        auto* card = dynamic_cast<DlgGameLevel*>(lgm->GetDlg(LGM::DLG_GAME_LEVEL));
        Game* game = Game::getInstance();
        GameLevelMgr* levels = game ? game->GetGameLevelMgr() : nullptr;
        CGameSession* session = CGameSession::s_instance.get();
        if (!modesFrame && home && home->IsShow() && modes && levels && session &&
            levels->GetChapterLimits().size() == 2) {
            const std::string key = std::string(session->m_client.GetCurUser().m_userId.c_str()) + "_last_story_type";
            LGM::SetLocalConfig(key.c_str(), std::to_string(chapter).c_str());
            homeGold = HomeGold();
            homeLevel = testkit::LobbyClipText("LGM.moduleaquarium.bghallbar.textlv");
            home->EnterGameModePage(nullptr, true, false, 0);
            modesFrame = now.number;
        }
        if (!modesFrame || !modes || !card || now.number < modesFrame + kSettleFrames)
            return;
        // The chapter's page: the first or the second of the tab.
        std::string page;
        for (int p = 0; p < 2 && page.empty(); ++p) {
            const _st_story_page& shown = modes->GetStoryPage(p);
            if (shown.storyType == chapter && shown.root && shown.root->m_visible)
                page = kStoryPages + std::to_string(p + 1);
        }
        if (page.empty() || !stage.Step(now.number, testkit::LobbyClip(page + ".bgphase01.btn")))
            return;
        if (!cardFrame && card->IsShow())
            cardFrame = now.number;
        if (cardFrame && now.number >= cardFrame + kSettleFrames) {
            if (goals.empty())
                goals = testkit::LobbyClipText("LGM.modelcheckpoint.txtwincondition");
            entered = enter.Step(now.number, testkit::LobbyClip("LGM.modelcheckpoint.btnenter"));
        }
    }
};

size_t CreaturesInSea()
{
    ObjectMgr* objects = ObjectMgr::s_instance.get();
    return objects ? objects->GetNpcList().size() : 0;
}

// The home feature menu's buttons a person finds covered with ice (locked), by their numbers.
std::string IcedMenuButtons()
{
    std::string iced;
    for (int number = 1; number <= 10; ++number) {
        const std::string group = "LGM.moduleaquarium.bgmenugroup.menubtn" + std::string(number < 10 ? "0" : "") +
                                  std::to_string(number);
        const fplayer::character* ice = testkit::LobbyClip(group + ".bgice");
        if (ice && ice->m_visible)
            iced += (iced.empty() ? "" : " ") + std::to_string(number);
    }
    return iced;
}

// The score the level panel shows: the digits of its visible coin box, or -1 while none shows.
int ShownLevelScore()
{
    IGM* igm = IGM::s_instance.get();
    auto* panel = igm ? dynamic_cast<DlgHudTarget*>(igm->GetDlg(IGM::DLG_HUD_TARGET)) : nullptr;
    if (!panel || !panel->IsShow())
        return -1;
    const DlgHudTarget::st_level_group& l = panel->GetLevelGroup();
    for (auto [box, digits] : {std::pair{l.bgjinbi01, &l.coin01Digits}, std::pair{l.bgjinbi, &l.coinDigits}}) {
        if (!testkit::ClipShown(box))
            continue;
        int n = 0;
        for (const DlgHudTarget::DigitHook& d : *digits)
            n = n * 10 + std::max(0, d.digit);
        return n;
    }
    return -1;
}

// Whether the level panel shows its countdown box.
bool LevelCountdownShown()
{
    IGM* igm = IGM::s_instance.get();
    auto* panel = igm ? dynamic_cast<DlgHudTarget*>(igm->GetDlg(IGM::DLG_HUD_TARGET)) : nullptr;
    return panel && panel->IsShow() && testkit::ClipShown(panel->GetLevelGroup().bgdaojishi);
}

// The seconds the level panel's target shows (its digits, a survive level's time), -1 for none.
int ShownLevelSeconds()
{
    IGM* igm = IGM::s_instance.get();
    auto* panel = igm ? dynamic_cast<DlgHudTarget*>(igm->GetDlg(IGM::DLG_HUD_TARGET)) : nullptr;
    if (!panel || !panel->IsShow() || panel->GetLevelGroup().digits.empty())
        return -1;
    int n = 0;
    for (int digit : panel->GetLevelGroup().digits)
        n = n * 10 + digit;
    return n;
}

// The creatures the hero's client reported bitten before the server ended the match (a report
// on its way then finds the match over), by their ids, each with whether the server confirmed a
// report of it (its kill packet answers the report).
std::map<std::string, bool> HeroBites(const std::vector<std::string>& lines, uint64_t hero)
{
    const std::string bite = "CLIENT_HIT eater=" + std::to_string(hero) + " eaten=";
    std::map<std::string, bool> bitten;
    for (size_t i = 0; i < lines.size(); ++i) {
        // The experience gained goes out with the game over.
        if (lines[i].find("-> 0x0110 (played)") != std::string::npos)
            break;
        const size_t at = lines[i].find(bite);
        if (at == std::string::npos)
            continue;
        const std::string eaten = lines[i].substr(at + bite.size(), lines[i].find(' ', at + bite.size()) - at - bite.size());
        const bool confirmed = i + 1 < lines.size() && lines[i + 1].find("-> 0x0951") != std::string::npos;
        bitten[eaten] = bitten[eaten] || confirmed;
    }
    return bitten;
}

// The level panel's score box in a frame.
constexpr int kScoreBoxX = 12, kScoreBoxY = 91, kScoreBoxW = 86, kScoreBoxH = 12;
// The score box with the goal box below it, and the panel's right side where nothing else shows.
constexpr int kBoxesX = 8, kBoxesY = 86, kBoxesW = 148, kBoxesH = 50;
// The frames the first key is held straight ahead (3 s).
constexpr uint64_t kStraightFrames = 90;
// Frames from a score change until its digits have been drawn.
constexpr uint64_t kDrawnFrames = 2;

struct LevelSeen {
    uint64_t playFrame = 0, firstCreatureFrame = 0, resultFrame = 0, nextFrame = 0, homeFrame = 0;
    uint64_t heroGuid = 0;
    std::string icedAtHome = "(not looked at)";
    std::vector<int> scores; // the HUD's score after each change
    uint64_t scoreFrame = 0;       // the last change's
    std::vector<int> shownScores;  // what the level panel showed after each change
    std::vector<int> sampledScores; // the HUD's score when each of those was read (a later eat may
                                    // have come within the frames the panel was given)
    std::vector<int> shownSeconds; // and the time it showed left
    std::vector<testkit::RgbaImage> scoreBoxes; // and its score box then
    testkit::RgbaImage boxes;                   // the score and goal boxes after the second eat
    bool countdownShown = false;                // a second countdown beside the score, ever
    bool won = false;
    std::string reward, homeGold;
    // The player's level and the experience gained, as the results show them once counted up,
    // and the home screen's level after.
    std::string level, exp, homeLevel;
    // The players' rewards the server listed for the results.
    std::vector<Game::_st_boss_result> rewards;
    testkit::RgbaImage results;
    bool creatureFrameTaken = false;
    testkit::RgbaImage creatureFrame;
};

} // namespace played_e2e

TEST(EndToEnd, AStoryLevelIsPlayedTheHeroEatsThreeAndTheGoldReachesTheBalance)
{
    using namespace played_e2e;
    EndToEndRun run;
    constexpr uint64_t kLastFrame = 6000;
    // The boxes' frame comes a set time after the server confirmed an eat.
    run.SettleFrames(1, kLastFrame);
    // Surviving 10 s having eaten three is the goal of the second chapter's first level (its card
    // says so). Below level 10 the results lead home (from 10 on to the mode page); at 9 every
    // button of the home menu is open.
    // A sprat lies straight ahead of the hero as play begins: the first eat comes at the end of a
    // straight swim, on which the client reports no turn.
    ASSERT_TRUE(run.StartInEnglish("played_level", kStoryLines + "account.level = 9\naccount.exp = 440\n"
                                                                 "match.played_place = 7002:0:-11\n"));
    run.PaceFrames(1, kLastFrame);
    StoryRoad road;
    road.chapter = 2;
    ArrowSteer steer;
    LevelSeen seen;
    testkit::ClipTap next;
    run.EachFrame(1, kLastFrame, [&](EndToEndRun::Frame& now) {
        road.Step(now);
        const PlayGround* ground = Ground();
        Hero* hero = ObjectMgr::FindHero();
        if (!road.entered)
            return;
        if (!seen.playFrame && ground && hero && ground->Playing()) {
            seen.playFrame = now.number;
            seen.heroGuid = hero->GetGUID();
        }
        if (seen.playFrame && ground && !ground->m_gameOver)
            seen.countdownShown = seen.countdownShown || LevelCountdownShown();
        if (seen.playFrame && !seen.firstCreatureFrame && CreaturesInSea() > 0)
            seen.firstCreatureFrame = now.number;
        IGM* igm = IGM::s_instance.get();
        if (auto* hud = igm ? dynamic_cast<DlgHUD*>(igm->GetDlg(0)) : nullptr)
            if (seen.scores.empty() ? hud->m_rankValue != 0 : hud->m_rankValue != seen.scores.back()) {
                seen.scores.push_back(hud->m_rankValue);
                seen.scoreFrame = now.number;
            }
        if (seen.scoreFrame && now.number == seen.scoreFrame + kDrawnFrames) {
            seen.shownScores.push_back(ShownLevelScore());
            seen.sampledScores.push_back(seen.scores.back());
            seen.shownSeconds.push_back(ShownLevelSeconds());
            testkit::RgbaImage frame;
            if (now.read(frame)) {
                seen.scoreBoxes.push_back(testkit::cropImage(frame, kScoreBoxX, kScoreBoxY, kScoreBoxW, kScoreBoxH));
                // The README's match picture: creatures about the hero and its score after two eats.
                if (seen.scores.back() == 2000) {
                    testkit::savePng(testkit::actualPath("played_level_whole"), frame);
                    seen.boxes = testkit::cropImage(frame, kBoxesX, kBoxesY, kBoxesW, kBoxesH);
                }
            }
        }
        if (seen.playFrame && hero && ground && !ground->m_gameOver) {
            // First, as a person does, the key held straight at the sprat ahead until it is bitten.
            if (seen.scores.empty() && now.number < seen.playFrame + kStraightFrames) {
                if (!steer.held)
                    steer.Toward(hero->GetPosition(), hero->GetPosition() + GameUnit::vec3(0, 0, -10));
            } else if (GameUnit* prey = NearestPrey(*hero)) {
                steer.Toward(hero->GetPosition(), prey->GetPosition());
            } else {
                steer.Release();
            }
        } else {
            steer.Release();
        }
        DlgStoryModeResult* result = StoryResult();
        if (!seen.resultFrame && result && result->IsShow()) {
            seen.resultFrame = now.number;
            Game* game = Game::getInstance();
            seen.won = game && game->GetGameLevelMgr() && game->GetGameLevelMgr()->m_bLastLevelWon;
        }
        if (seen.resultFrame && !seen.nextFrame && result && result->GetStep() == 7) {
            if (seen.reward.empty()) {
                seen.reward = testkit::MatchFieldText("IGM.moduleSinglesettle.bgcallbackgroup02.bg01.text");
                seen.level = testkit::MatchFieldText("IGM.moduleSinglesettle.bgplayer02.textlv");
                seen.exp = testkit::MatchFieldText("IGM.moduleSinglesettle.bgfishexp.text");
                if (Game* game = Game::getInstance())
                    seen.rewards = game->m_vecBossResult;
                if (now.read(seen.results))
                    testkit::savePng(testkit::actualPath("played_level_result"), seen.results);
            }
            if (next.Step(now.number, testkit::MatchClip("IGM.moduleSinglesettle.btnnext")))
                seen.nextFrame = now.number;
        }
        if (seen.nextFrame && !seen.homeFrame && !HomeGold().empty()) {
            seen.homeFrame = now.number;
            seen.homeGold = HomeGold();
        }
        if (seen.homeFrame && now.number == seen.homeFrame + kSettleFrames) {
            seen.icedAtHome = IcedMenuButtons();
            seen.homeLevel = testkit::LobbyClipText("LGM.moduleaquarium.bghallbar.textlv");
        }
    });
    run.StopWhen([&] { return seen.icedAtHome != "(not looked at)"; });
    ASSERT_EQ(run.RunClient(kLastFrame), 0);

    const std::vector<std::string> lines = run.ServerLines();
    ASSERT_TRUE(road.entered) << "the level's card never let the level start";
    EXPECT_EQ(road.goals, "Survive 10 s\nEat 3 creatures") << "the card's goals, which the verdict follows";
    ASSERT_NE(seen.playFrame, 0u) << "the level never played:\n" << testing::PrintToString(lines);
    ASSERT_NE(seen.firstCreatureFrame, 0u) << "no creature came";
    // 5 s of frames of 33 ms.
    EXPECT_LE(seen.firstCreatureFrame - seen.playFrame, 150u) << "the first creatures came late";
    ASSERT_GE(seen.scores.size(), 3u) << "the hero ate fewer than three:\n" << testing::PrintToString(lines);
    for (size_t i = 1; i < seen.scores.size(); ++i)
        EXPECT_GT(seen.scores[i], seen.scores[i - 1]) << "the HUD's score fell";
    EXPECT_EQ(seen.scores[2], 3000) << "three sprats or shrimps, 1,000 each";
    // Every creature the client saw the hero bite, the server confirmed eaten (the client may
    // report a bite again; the second finds it gone).
    const std::map<std::string, bool> bitten = HeroBites(lines, seen.heroGuid);
    const size_t refused = size_t(std::count_if(bitten.begin(), bitten.end(), [](const auto& b) { return !b.second; }));
    EXPECT_GE(bitten.size(), 3u);
    std::string refusedLines; // each refused report and the server's line after it
    for (size_t i = 0; i < lines.size(); ++i)
        for (const auto& [eaten, confirmed] : bitten)
            if (!confirmed && lines[i].find("eaten=" + eaten + " ") != std::string::npos)
                refusedLines += lines[i] + "\n" + (i + 1 < lines.size() ? lines[i + 1] : "") + "\n";
    EXPECT_EQ(refused, 0u) << "of the " << bitten.size() << " creatures the hero bit, the server refused " << refused
                           << ":\n" << refusedLines;
    // The level panel counts the score up as the hero eats, in digits a person reads.
    ASSERT_GE(seen.shownScores.size(), 3u);
    ASSERT_GE(seen.scoreBoxes.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(seen.shownScores[i], seen.sampledScores[i]) << "reading " << i + 1 << ": the level panel's score";
        // The level's 10 s run down beside it.
        EXPECT_GT(seen.shownSeconds[i], 0) << "reading " << i + 1;
        EXPECT_LE(seen.shownSeconds[i], 10) << "reading " << i + 1;
    }
    // The first two scores' boxes, as a person reads them.
    for (size_t i = 0; i < 2; ++i) {
        const std::string name = "played_level_score" + std::to_string(i + 1);
        const auto read = std::find(seen.sampledScores.begin(), seen.sampledScores.end(), int(i + 1) * 1000);
        ASSERT_NE(read, seen.sampledScores.end()) << "the panel was never read at " << (i + 1) * 1000;
        const testkit::RgbaImage& box = seen.scoreBoxes[size_t(read - seen.sampledScores.begin())];
        const std::string mismatch = testkit::matchReference(box, testkit::ReferencePath(name + ".png"), name, 8, 0.01);
        EXPECT_TRUE(mismatch.empty()) << mismatch;
    }
    // The level's goal is its time, which the target counts down: no second countdown, and the
    // goals' two lines sit inside their box below the score's (the boxes are see-through: the
    // sand behind them shifts with the hero, the text and the edges do not).
    EXPECT_FALSE(seen.countdownShown) << "a second countdown showed beside the score";
    {
        const std::string mismatch = testkit::matchReference(
            seen.boxes, testkit::ReferencePath("played_level_boxes.png"), "played_level_boxes", 48, 0.02);
        EXPECT_TRUE(mismatch.empty()) << mismatch;
    }
    ASSERT_NE(seen.resultFrame, 0u) << "no results after the level's time";
    EXPECT_TRUE(seen.won) << "three eaten and the time survived, the goals, is a won level";
    EXPECT_EQ(seen.reward, "x 50") << "the level's gold";
    // The level's 20 experience fill the last 10 that level 9 asks (450) and 10 of level 10's: the
    // results count up from the player's level and rise to the next.
    EXPECT_EQ(seen.level, "10") << "the player's level the results rose to";
    EXPECT_EQ(seen.exp, "+20") << "the experience the level gave";
    // The reward list agrees: the player's gold, and its item amount's colour, one of the five
    // font colours (not the experience, which came on its own).
    ASSERT_EQ(seen.rewards.size(), 1u);
    EXPECT_EQ(seen.rewards[0].valueA, 50) << "the listed gold";
    EXPECT_EQ(seen.rewards[0].valueB, 4) << "the listed amount colour";
    ASSERT_NE(seen.homeFrame, 0u) << "the results did not lead home";
    EXPECT_EQ(road.homeGold, "1,000");
    EXPECT_EQ(seen.homeGold, "1,050") << "the level's gold did not reach the balance";
    EXPECT_EQ(road.homeLevel, "9");
    EXPECT_EQ(seen.homeLevel, "10") << "the home screen's level is not the one the results rose to";
    // No caption is hidden under ice after the level.
    EXPECT_EQ(seen.icedAtHome, "") << "the home menu's buttons locked after the level";
    EXPECT_GE(testkit::LinesWith(lines, "-> 0x0951"), 3u) << "the server confirmed no three kills";
}

namespace played_e2e {

// Where a person lands once the results have waited untapped: the mode page, the room or home.
std::string LandedScreen()
{
    LGM* lgm = LGM::s_instance.get();
    auto shown = [lgm](int dlg) {
        DlgBase* d = lgm ? lgm->GetDlg(dlg) : nullptr;
        return d && d->IsShow();
    };
    if (shown(LGM::DLG_WAITING))
        return "room";
    if (shown(LGM::DLG_NEW_GAME_MODE))
        return "modes";
    return HomeGold().empty() ? "" : "home";
}

} // namespace played_e2e

TEST(EndToEnd, AStoryLevelIsLostWhenABiggerCreatureEatsTheHero)
{
    using namespace played_e2e;
    EndToEndRun run;
    // A grouper (level 3) put beside the hero as play begins; it rests a moment, then comes. The
    // player is of level 12: from a story level it goes on to the mode page.
    ASSERT_TRUE(run.StartInEnglish("eaten_level", kStoryLines + "match.played_place = 7004:-7:0\n"));
    // A bound: the run stops once it has landed (the results wait on the frames' time). The frames
    // are paced so that the server's wall-time ticks move beside them.
    constexpr uint64_t kLastFrame = 9000;
    run.PaceFrames(1, kLastFrame);
    StoryRoad road;
    LevelSeen seen;
    bool heroDied = false;
    std::string landed;
    run.EachFrame(1, kLastFrame, [&](EndToEndRun::Frame& now) {
        road.Step(now);
        const PlayGround* ground = Ground();
        Hero* hero = ObjectMgr::FindHero();
        if (!seen.playFrame && ground && hero && ground->Playing())
            seen.playFrame = now.number;
        heroDied = heroDied || (hero && hero->IsInFakeDeath());
        // The frame with the grouper come, before it moves.
        if (seen.playFrame && !seen.firstCreatureFrame && CreaturesInSea() > 0)
            seen.firstCreatureFrame = now.number;
        if (seen.firstCreatureFrame && now.number == seen.firstCreatureFrame + 3)
            seen.creatureFrameTaken = now.read(seen.creatureFrame);
        DlgStoryModeResult* result = StoryResult();
        if (!seen.resultFrame && result && result->IsShow()) {
            seen.resultFrame = now.number;
            Game* game = Game::getInstance();
            seen.won = game && game->GetGameLevelMgr() && game->GetGameLevelMgr()->m_bLastLevelWon;
        }
        if (seen.resultFrame && !seen.nextFrame && result && result->GetStep() == 7) {
            seen.nextFrame = now.number;
            seen.reward = testkit::MatchFieldText("IGM.moduleSinglesettle.bgcallbackgroup02.bg01.text");
            seen.level = testkit::MatchFieldText("IGM.moduleSinglesettle.bgplayer02.textlv");
            seen.exp = testkit::MatchFieldText("IGM.moduleSinglesettle.bgfishexp.text");
        }
        // Its button left untapped, the results give way after their wait.
        if (seen.nextFrame && landed.empty() && !(result && result->IsShow()))
            landed = LandedScreen();
    });
    run.StopWhen([&] { return !landed.empty(); }, 10);
    ASSERT_EQ(run.RunClient(kLastFrame), 0);

    const std::vector<std::string> lines = run.ServerLines();
    ASSERT_NE(seen.playFrame, 0u) << "the level never played";
    EXPECT_TRUE(heroDied) << "the grouper did not eat the hero";
    ASSERT_NE(seen.resultFrame, 0u) << "no results after the hero was eaten:\n" << testing::PrintToString(lines);
    EXPECT_FALSE(seen.won);
    EXPECT_EQ(seen.reward, "x 10") << "a lost try's gold";
    // Of level 12 with none of its 600 yet, the try's 5 leave the level as it was.
    EXPECT_EQ(seen.level, "12") << "the player's level";
    EXPECT_EQ(seen.exp, "+5") << "a lost try's experience";
    EXPECT_EQ(landed, "modes") << "the untapped results did not lead back from the story level";
    // The grouper in the sea before the hero. Only the two: the HUD's clock and the small fish
    // that swim in move on the server's wall-time ticks, so the frame's moment decides them.
    ASSERT_TRUE(seen.creatureFrameTaken);
    const std::string mismatch =
        testkit::matchReference(testkit::cropImage(seen.creatureFrame, 120, 100, 180, 110),
                                testkit::ReferencePath("played_level.png"), "played_level", 8, 0.01);
    EXPECT_TRUE(mismatch.empty()) << mismatch;
}
