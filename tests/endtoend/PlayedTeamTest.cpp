// A played team match: Games, Team, its room, whose seats the server fills with three computer fish
// (one beside the player, two on the other side) that show their fish and are ready, then ready and
// the match: they swim and eat, every player has a row on the board, and one of them scores; the
// hero, steered by the arrow keys, eats too, and the target panel shows its score; then it swims
// onto one of the map's coins, which the server gives it and the HUD counts; the creatures off
// screen are marked at the screen's edge in the colour of their size against the hero's fish (a
// smaller one green, a bigger one red). And in another team
// match the hero swims onto an energy bean: its item fills the HUD's item button, a tap uses it and
// the server empties the slot; with a creature of the other side on screen, the tap throws the item
// at it. And a hero eaten in a team match sees the death screen count down and
// is reborn, the match going on, blinking a while and then shown for good. And a computer fish
// of the other side that reaches the top level is announced in the chat by its name. And with markers piled over the chat button once the HUD's
// bar has closed by itself, the player opens the bar and a tap on the chat button opens the chat.
#include "Common/screen/ScreenMetrics.h"
#include "EndToEndRun.h"
#include "PlayedSteering.h"
#include "ScreenLookups.h"
#include "StartRoadSteps.h"
#include "TapRoad.h"

#include "Game/engine/3d/Model.h"
#include "Game/engine/3d/SceneMgr.h"
#include "Game/game/entities/Actors/GameNPC.h"
#include "Game/game/entities/Actors/Hero.h"
#include "Game/game/entities/Actors/IndicatorMesh.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/ObjectServer.h"
#include "Game/game/entities/Actors/PlayGround.h"
#include "Game/Network/CGameSession.h"
#include "Game/Network/GameRoom.h"
#include "Game/menu/DataFromServer.h"
#include "Game/menu/DlgBase.h"
#include "Game/menu/DlgDeathAndReborn.h"
#include "Game/menu/DlgHUD.h"
#include "Game/menu/DlgNewGameMode.h"
#include "Game/menu/DlgWaiting.h"
#include "Game/menu/IGM.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuLGM.h"
#include "Game/menu/PlayerSeat.h"
#include "Game/menu/WaitingRoomViewModel.h"
#include "fplayer/src/fplayer/character.h"
#include "support/ChatPanelLines.h"
#include "content_kit/KitMatchCreatures.h"
#include "local_server/MatchPlay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

using testkit::EndToEndRun;

namespace played_team_e2e {

fplayer::character* TeamBall()
{
    auto* modes = testkit::LobbyDlg<DlgNewGameMode>(LGM::DLG_NEW_GAME_MODE);
    if (!modes || !modes->IsShow())
        return nullptr;
    fplayer::character* ball = modes->GetBall(0).btnMode;
    return testkit::ClipShown(ball) ? ball : nullptr;
}

// The room's seats taken by a member whose fish the room holds a body for.
int SeatsWithFish()
{
    auto* waiting = testkit::LobbyDlg<DlgWaiting>(LGM::DLG_WAITING);
    WaitingRoomViewModel* view = WaitingRoomViewModel::s_instance.get();
    int seats = 0;
    for (int i = 0; waiting && view && waiting->GetSeat(i); ++i) {
        const PlayerSeat* seat = waiting->GetSeat(i);
        seats += seat->m_seatState == PlayerSeat::SEAT_OCCUPIED && seat->m_fishGuid != 0 &&
                 view->GetViewModel(seat->m_fishGuid) != nullptr;
    }
    return seats;
}

// The computer fish (their users 20001 to 20003) the teams or the game room have as ready.
int ComputersReady()
{
    CGameSession* session = CGameSession::s_instance.get();
    const DataFromServer* model = DataFromServer::s_instance.get();
    int ready = 0;
    for (const char* user : {"20001", "20002", "20003"}) {
        const GameRoomUser* member = session ? session->m_gameRoom.GetGameRoomUser(user) : nullptr;
        bool seated = member && member->m_ready;
        for (size_t t = 0; model && t < model->m_teamsToShow.size(); ++t)
            for (const TeamMemberInfo& m : model->m_teamsToShow[t].m_members)
                seated = seated || (m.m_userId == user && m.m_status == 1);
        ready += seated;
    }
    return ready;
}

const PlayGround* TeamGround()
{
    return ObjectServer::s_instance ? ObjectServer::s_instance->GetPlayGround() : nullptr;
}

bool TeamPlaying()
{
    const PlayGround* ground = TeamGround();
    return ground && ground->Playing();
}

// A computer fish's row of the board with a score, and how many sides the board counts.
bool AComputerScored(std::string& name, size_t& rows)
{
    const PlayGround* ground = TeamGround();
    if (!ground)
        return false;
    rows = ground->m_scoreBoard.size();
    for (const ScoreBoardMember& row : ground->m_scoreBoard)
        if (row.score > 0 && row.name != "Diver") {
            name = row.name;
            return true;
        }
    return false;
}

// The hero's score once it has eaten: the board's, the HUD's and the one the target panel shows.
struct HeroScore {
    int board = 0, hud = 0;
    std::string shown;
};
bool HeroScored(HeroScore& seen)
{
    const PlayGround* ground = TeamGround();
    IGM* igm = IGM::s_instance.get();
    auto* hud = igm ? dynamic_cast<DlgHUD*>(igm->GetDlg(IGM::DLG_HUD)) : nullptr;
    if (!ground || !hud)
        return false;
    for (const ScoreBoardMember& row : ground->m_scoreBoard)
        if (row.name == "Diver")
            seen.board = row.score;
    seen.hud = hud->m_rankValue;
    seen.shown = testkit::MatchFieldText("IGM.bgmodetarget.rank.playerrank.txtScore");
    return seen.board > 0 && seen.hud == seen.board;
}

// A server line of the hero's report that it touched one of the map's pickups.
bool ReportsAPickup(const std::string& line)
{
    const size_t at = line.find("eaten=");
    return line.find("CLIENT_HIT") != std::string::npos && at != std::string::npos &&
           std::stoull(line.substr(at + 6)) >= localserver::kPlayedPickupGuid;
}

// The coins the HUD counts for the hero.
int HudCoins()
{
    IGM* igm = IGM::s_instance.get();
    auto* hud = igm ? dynamic_cast<DlgHUD*>(igm->GetDlg(IGM::DLG_HUD)) : nullptr;
    return hud ? hud->m_coins : 0;
}

// An edge marker the last frame drew: its centre on the screen and the cell of the atlas it shows.
struct EdgeMark {
    float x, y;
    int cell;
};
constexpr int kPreyCell = 0, kEqualCell = 1, kDangerCell = 2;
// The atlas cells' colours (the kit's), which a marker shows at its centre.
constexpr uint32_t kPreyColour = 0x20C020, kEqualColour = 0xE0E020, kDangerColour = 0xE02020;

std::vector<EdgeMark> DrawnMarks()
{
    std::vector<EdgeMark> marks;
    const PlayGround* ground = TeamGround();
    if (!ground || !TeamPlaying())
        return marks;
    const IndicatorMesh& mesh = ground->m_indicators;
    for (int q = 0; q < mesh.QuadCount(); ++q) {
        // A quad's first vertex takes its cell's origin, its last the far corner.
        const TTFVertex& first = mesh.Vertex(q * IndicatorMesh::kVerticesPerQuad);
        const TTFVertex& last = mesh.Vertex(q * IndicatorMesh::kVerticesPerQuad + 5);
        const int cell = int(std::lround(first.u / 0.25f)) + IndicatorMesh::kAtlasColumns * int(std::lround(first.v / 0.5f));
        marks.push_back({(first.x + last.x) / 2, (first.y + last.y) / 2, cell});
    }
    return marks;
}

bool HasMark(const std::vector<EdgeMark>& marks, int cell)
{
    return std::any_of(marks.begin(), marks.end(), [cell](const EdgeMark& m) { return m.cell == cell; });
}

// Whether the frame shows a marker of `cell` in its colour: the pixels about one such marker's
// centre (a later marker may lie over another).
bool ShowsMark(const testkit::RgbaImage& frame, const std::vector<EdgeMark>& marks, int cell, uint32_t rgb)
{
    constexpr int kNear = 40;
    const float toFrame = SCREEN_WIDTH > 0 ? float(frame.width) / float(SCREEN_WIDTH) : 1.0f;
    for (const EdgeMark& m : marks) {
        if (m.cell != cell)
            continue;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const int x = int(m.x * toFrame) + dx, y = int(m.y * toFrame) + dy;
                if (x < 0 || y < 0 || x >= frame.width || y >= frame.height)
                    continue;
                const uint8_t* p = frame.at(x, y);
                if (std::abs(p[0] - int(rgb >> 16 & 0xFF)) < kNear && std::abs(p[1] - int(rgb >> 8 & 0xFF)) < kNear &&
                    std::abs(p[2] - int(rgb & 0xFF)) < kNear)
                    return true;
            }
    }
    return false;
}

// From the login to a team match as a person goes: Games, Team, the room's ready button, the
// teams matched with `filled` seats taken (their frame taken when `reference` is given), then the
// match playing.
std::vector<testkit::RoadStop> TeamMatchRoad(int& seats, int& ready, const std::string& reference, int filled = 4,
                                             std::string* ownMark = nullptr, int* computerMarks = nullptr)
{
    return {
        testkit::QuickLoginStop(),
        {"home", &testkit::HomeAtRest, &testkit::ShownGamesButton, ""},
        {"games", [] { return testkit::NoServerWait() && testkit::ShownSubmenuButton(4) != nullptr; },
         [] { return testkit::ShownSubmenuButton(4); }, ""},
        {"team tab", [] { return testkit::NoServerWait() && TeamBall() != nullptr; }, &TeamBall, ""},
        {"room",
         [] {
             auto* waiting = testkit::LobbyDlg<DlgWaiting>(LGM::DLG_WAITING);
             if (!waiting || !waiting->IsShow() || !testkit::NoServerWait() ||
                 !testkit::ShownLobbyClip("LGM.waitgame.btnready01"))
                 return false;
             return true;
         },
         [] { return testkit::ShownLobbyClip("LGM.waitgame.btnready01"); }, ""},
        // Matched: the computer fish sit in the teams' seats with their fish, ready.
        {"teams",
         [&seats, &ready, filled, ownMark, computerMarks] {
             auto* waiting = testkit::LobbyDlg<DlgWaiting>(LGM::DLG_WAITING);
             seats = std::max(seats, SeatsWithFish());
             ready = std::max(ready, ComputersReady());
             // The player's own seat is the first; the player is ready in the room.
             if (ownMark)
                 *ownMark = testkit::ShownLobbyMarkWords("LGM.waitgame.waitplayerinfo01.bgwaitok");
             // The computer fish sit on the next seats, each with a ready mark of its own.
             if (computerMarks) {
                 *computerMarks = 0;
                 for (const char* seat : {"02", "03", "04"})
                     *computerMarks += testkit::ShownLobbyMarkWords(std::string("LGM.waitgame.waitplayerinfo") + seat +
                                                                    ".bgwaitok") == "Ready";
             }
             return waiting && waiting->IsShow() && SeatsWithFish() == filled;
         },
         nullptr, reference},
        {"match", &TeamPlaying, nullptr, ""},
    };
}

} // namespace played_team_e2e

TEST(EndToEnd, APlayedTeamMatchHasThreeComputerFishAndOneOfThemScores)
{
    using namespace played_team_e2e;
    EndToEndRun run;
    // The room's frame catches the home tank's fish, which swim on the run's time, after the
    // server's replies.
    run.SettleFrames(1, 4000);
    ASSERT_TRUE(run.StartInEnglish("played_team", "match.played = 1\nmatch.seed = 9\nmatch.countdown_ms = 1000\n"
                                                  "match.time_limit_ms = 60000\ngame.character_level = 12\n"));
    int seats = 0, ready = 0;
    std::string scorer;
    size_t boardRows = 0;
    HeroScore hero;
    int coins = 0;
    std::vector<EdgeMark> marks;
    int otherCell = -1;
    testkit::RgbaImage markFrame;
    std::string ownMark;
    int computerMarks = 0;
    std::vector<testkit::RoadStop> stops =
        TeamMatchRoad(seats, ready, "played_team_room", 4, &ownMark, &computerMarks);
    stops.insert(stops.end(), {
        {"a computer fish scores", [&] { return AComputerScored(scorer, boardRows); }, nullptr, ""},
        {"the hero scores", [&hero] { return HeroScored(hero); }, nullptr, ""},
        {"the hero picks up a coin", [&coins] { return (coins = HudCoins()) > 0; }, nullptr, ""},
    });
    testkit::TapRoad road(std::move(stops));
    run.PaceFrames(1, 4000);
    std::string screens;
    testkit::ArrowSteer steer;
    run.EachFrame(1, 4000, [&](EndToEndRun::Frame& now) {
        road.Step(now);
        // The first frame with prey and a fish of another threat off screen, whenever in the match it
        // comes: the grouper of the later wave hunts the hero on screen, and once the hero has grown
        // it is no bigger than him, so a fish of the hero's size stands in for it.
        if (markFrame.width == 0 && TeamPlaying()) {
            std::vector<EdgeMark> drawn = DrawnMarks();
            const int other = HasMark(drawn, kDangerCell) ? kDangerCell : HasMark(drawn, kEqualCell) ? kEqualCell : -1;
            if (HasMark(drawn, kPreyCell) && other >= 0) {
                marks = std::move(drawn);
                otherCell = other;
                now.read(markFrame);
            }
        }
        screens = testkit::ShownScreens();
        Hero* fish = ObjectMgr::FindHero();
        // A creature first; once the hero has scored, a coin.
        GameUnit* prey = nullptr;
        if (fish && TeamPlaying())
            prey = hero.board > 0 ? testkit::NearestCoin(*fish) : testkit::NearestPrey(*fish);
        if (prey)
            steer.Toward(fish->GetPosition(), prey->GetPosition());
        else
            steer.Release();
    });
    run.StopWhen([&road, &markFrame] { return road.Done() && markFrame.width != 0; }, 5);
    ASSERT_EQ(run.RunClient(4000), 0);
    const std::vector<std::string> lines = run.ServerLines();
    ASSERT_TRUE(road.Done()) << road.Walked() << "\nshown: " << screens << "\nseats with a fish: " << seats;
    EXPECT_EQ(ready, 3) << "the computer fish are ready in their seats";
    EXPECT_EQ(ownMark, "Ready") << "the player's seat shows its ready mark without a word";
    EXPECT_EQ(computerMarks, 3) << "each computer fish's seat shows its ready mark";
    const std::string mismatch = road.CompareFrames();
    EXPECT_TRUE(mismatch.empty()) << mismatch;
    EXPECT_EQ(boardRows, 4u) << "every player's row on the board";
    EXPECT_FALSE(scorer.empty());
    EXPECT_EQ(hero.shown, std::to_string(hero.board)) << "the target panel's score is the hero's";
    // The way to the nearest coin may cross another one.
    EXPECT_GE(coins, 1) << "no coin taken";
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), ReportsAPickup)) << "no pick-up reported to the server";
    // The frame in which the markers of both were drawn shows them in their colours.
    ASSERT_NE(markFrame.width, 0) << "no frame of the match had markers of two threats at once";
    testkit::savePng(testkit::actualPath("played_team_marks"), markFrame);
    EXPECT_TRUE(ShowsMark(markFrame, marks, kPreyCell, kPreyColour)) << "no green marker of a smaller creature";
    if (otherCell == kDangerCell)
        EXPECT_TRUE(ShowsMark(markFrame, marks, kDangerCell, kDangerColour)) << "no red marker of a bigger creature";
    else
        EXPECT_TRUE(ShowsMark(markFrame, marks, kEqualCell, kEqualColour)) << "no yellow marker of a fish of his size";
}

namespace played_team_e2e {

const char* const kItemButton = "IGM.dlgHud.bgprops.btnskill02";
// Half the side of the square inside the item button, around its centre.
constexpr int kButtonHalf = 16;

Hero* MatchHero()
{
    return TeamPlaying() ? ObjectMgr::FindHero() : nullptr;
}

int HeroItem()
{
    const Hero* hero = MatchHero();
    return hero ? hero->GetItemTypeInUI(0) : -1;
}

// The HUD's item button as a person finds it: shown, and usable (not on its disabled frame).
fplayer::character* UsableItemButton()
{
    fplayer::character* button = testkit::ShownMatchClip(kItemButton);
    return button && button->get_current_frame() == 0 ? button : nullptr;
}

} // namespace played_team_e2e

TEST(EndToEnd, APickedUpItemFillsTheHudsItemButtonAndATapUsesIt)
{
    using namespace played_team_e2e;
    EndToEndRun run;
    // Kelp alone beside the player: no fish of the other side grows big enough to eat the hero on
    // its way to the bean.
    ASSERT_TRUE(run.StartInEnglish("played_item", "match.played = 1\nmatch.seed = 9\nmatch.countdown_ms = 1000\n"
                                                  "match.time_limit_ms = 60000\ngame.character_level = 12\n"
                                                  "match.played_computers = 1\n"));
    int seats = 0, ready = 0;
    int held = -1;
    std::vector<testkit::RoadStop> stops = TeamMatchRoad(seats, ready, "", 2);
    stops.insert(stops.end(), {
        // The energy bean eaten: its item in the hero's slot, the button offering it.
        {"the item button", [&held] { return (held = HeroItem()) >= 0 && UsableItemButton() != nullptr; },
         &UsableItemButton, ""},
        // The server took the used item from the slot: the button is disabled again.
        {"the item used",
         [] {
             fplayer::character* button = testkit::ShownMatchClip(kItemButton);
             return HeroItem() == -1 && button && button->get_current_frame() == 2;
         },
         nullptr, ""},
    });
    testkit::TapRoad road(std::move(stops));
    run.PaceFrames(1, 4000);
    std::string screens;
    testkit::ArrowSteer steer;
    // The button with the item's icon, as the frame shows it before the tap.
    testkit::RgbaImage button;
    run.EachFrame(1, 4000, [&](EndToEndRun::Frame& now) {
        if (button.width == 0 && HeroItem() >= 0)
            if (fplayer::character* clip = UsableItemButton()) {
                float x = 0, y = 0;
                EndToEndRun::ScreenPointOf(clip, x, y);
                testkit::RgbaImage frame;
                if (now.read(frame))
                    button = testkit::cropImage(frame, int(x) - kButtonHalf, int(y) - kButtonHalf, 2 * kButtonHalf,
                                                2 * kButtonHalf);
            }
        road.Step(now);
        screens = testkit::ShownScreens();
        Hero* fish = MatchHero();
        GameUnit* bean = fish && HeroItem() < 0 ? testkit::NearestPickup(*fish, [](const GameNPC& npc) {
            return npc.GetItemType() == kit::kKitEnergyItem;
        })
                                                : nullptr;
        if (bean)
            steer.Toward(fish->GetPosition(), bean->GetPosition());
        else
            steer.Release();
    });
    run.StopWhen([&road] { return road.Done(); }, 5);
    ASSERT_EQ(run.RunClient(4000), 0);
    const std::vector<std::string> lines = run.ServerLines();
    ASSERT_TRUE(road.Done()) << road.Walked() << "\nshown: " << screens << "\nheld: " << held;
    EXPECT_EQ(held, kit::kKitEnergyItem) << "the bean's item";
    ASSERT_NE(button.width, 0);
    const std::string mismatch = testkit::matchReference(button, testkit::ReferencePath("played_item_button.png"),
                                                         "played_item_button", 8, 0.01);
    EXPECT_TRUE(mismatch.empty()) << mismatch;
    // The tap asked the server to use the item the slot held.
    EXPECT_NE(testkit::LineWith(lines, {"USE_GAME_ITEM", "item=" + std::to_string(kit::kKitEnergyItem)}), "");
}

namespace played_team_e2e {

// Farther than a throw straight ahead goes (10), with room for its scatter.
constexpr float kAimGap = 25;

// The computer creatures of the other side that a throw may aim at: on screen and near.
std::vector<const GameNPC*> CreaturesInAim(const Hero& hero)
{
    std::vector<const GameNPC*> found;
    ObjectMgr* objects = ObjectMgr::s_instance.get();
    for (Unit* unit : objects ? objects->GetNpcList() : std::vector<Unit*>{}) {
        const auto* npc = dynamic_cast<const GameNPC*>(unit);
        if (npc && npc->m_isAI && !npc->IsInFakeDeath() && !npc->m_gone && npc->GetModel() && !npc->ModelCulled() &&
            npc->GetTeamId() != hero.GetTeamId() && hero.GetDistanceFrom(npc) < 1000)
            found.push_back(npc);
    }
    return found;
}

// Every unit of the other side the aim may pick, by the on-screen mark of the last drawn frame: the
// aim may prefer a player (a bigger one first) to every creature, or a creature that has just left
// the screen.
std::vector<GameUnit::vec3> TargetsInAim(const Hero& hero)
{
    std::vector<GameUnit::vec3> found;
    ObjectServer* server = ObjectServer::s_instance.get();
    const PlayGround* ground = server ? server->GetPlayGround() : nullptr;
    for (const GameUnit* unit : ground ? ground->m_unitList : std::vector<GameUnit*>{}) {
        if (!unit || unit == &hero || unit->IsInFakeDeath() || !unit->GetModel() || unit->m_culled ||
            unit->GetTeamId() == hero.GetTeamId())
            continue;
        const uint32_t kind = unit->GetUInt32Value(0);
        if (IsKindOf(kind, KIND_PLAYER) || (IsKindOf(kind, KIND_NPC) && unit->m_isAI))
            found.push_back(unit->GetPosition());
    }
    return found;
}

// The units of the other side the game holds but does not show yet: once a second it shows those
// near the hero, and the aim may pick one of them if that happens between a check and the tap.
std::vector<const GameUnit*> UnitsAwaitingShow(const Hero& hero)
{
    std::vector<const GameUnit*> found;
    ObjectServer* server = ObjectServer::s_instance.get();
    ObjectMgr* objects = ObjectMgr::s_instance.get();
    const PlayGround* ground = server ? server->GetPlayGround() : nullptr;
    if (!ground || !objects)
        return found;
    for (const GameUnit* unit : ground->m_unitList) {
        if (!unit || unit == &hero || unit->IsActive() || unit->IsInFakeDeath() ||
            unit->GetTeamId() == hero.GetTeamId())
            continue;
        const uint32_t kind = unit->GetUInt32Value(0);
        const bool player = IsKindOf(kind, KIND_PLAYER);
        if (!player && !(IsKindOf(kind, KIND_NPC) && unit->m_isAI))
            continue;
        const float dx = unit->GetPosition().X - hero.GetPosition().X;
        const float dz = unit->GetPosition().Z - hero.GetPosition().Z;
        if (dx * dx + dz * dz < (player ? objects->GetPlayerAdmitDist() : objects->GetNpcAdmitDist()))
            found.push_back(unit);
    }
    return found;
}

// Where a throw at that point lands: the client moves a target outside the middle 80 % of the
// screen's width and height onto that box's edge, as a unit near the screen's edge is.
GameUnit::vec3 OnScreenLanding(const GameUnit::vec3& at)
{
    eng::core::vector2d<float> screen;
    GameUnit::vec3 landing = at;
    if (Get2DPointFrom3DPosition(at, screen)) {
        screen.X = std::clamp(screen.X, SCREEN_WIDTH * 0.1f, SCREEN_WIDTH * 0.9f);
        screen.Y = std::clamp(screen.Y, SCREEN_HEIGHT * 0.1f, SCREEN_HEIGHT * 0.9f);
        Get3DPositionFrom2DPoint({float(int(screen.X)), float(int(screen.Y))}, landing);
    }
    return landing;
}

float ReportedValue(const std::string& line, const std::string& name)
{
    const size_t at = line.find(" " + name + "=");
    return at == std::string::npos ? 1e9f : std::stof(line.substr(at + name.size() + 2));
}

} // namespace played_team_e2e

// With a creature of the other side swimming on screen, a tap on the item button throws the item at
// it, not straight ahead.
TEST(EndToEnd, ATapOnTheItemButtonThrowsAtTheCreatureOnScreen)
{
    using namespace played_team_e2e;
    EndToEndRun run;
    // The creatures' places come from the server's moves: settled, the throw meets them where the
    // aim saw them, however loaded the machine is.
    run.SettleFrames(1, 6000);
    ASSERT_TRUE(run.StartInEnglish("played_aim", "match.played = 1\nmatch.seed = 9\nmatch.countdown_ms = 1000\n"
                                                 "match.time_limit_ms = 60000\ngame.character_level = 12\n"
                                                 "match.played_computers = 1\n"));
    int seats = 0, ready = 0;
    // Where the units in aim were when the button was tapped, and where a throw at each would land.
    std::vector<GameUnit::vec3> aimed;
    GameUnit::vec3 heroAt;
    std::vector<testkit::RoadStop> stops = TeamMatchRoad(seats, ready, "", 2);
    stops.insert(stops.end(), {
        {"a creature in aim",
         [&aimed, &heroAt] {
             const Hero* fish = MatchHero();
             if (!fish || HeroItem() < 0 || !UsableItemButton())
                 return false;
             aimed.clear();
             heroAt = fish->GetPosition();
             const std::vector<const GameNPC*> inAim = CreaturesInAim(*fish);
             if (inAim.empty())
                 return false;
             // Those the game shows by the tap count as well.
             std::vector<const GameUnit*> aimable(inAim.begin(), inAim.end());
             for (const GameUnit* unit : UnitsAwaitingShow(*fish))
                 aimable.push_back(unit);
             // Every one of them farther than a throw straight ahead would land.
             for (const GameUnit* unit : aimable) {
                 if (fish->GetDistanceFrom(unit) <= kAimGap)
                     return false;
                 aimed.push_back(unit->GetPosition());
             }
             for (const GameUnit::vec3& at : TargetsInAim(*fish))
                 aimed.push_back(at);
             for (size_t i = 0, n = aimed.size(); i < n; ++i)
                 aimed.push_back(OnScreenLanding(aimed[i]));
             // The client throws ahead of a swimming unit, where it will be when the item arrives.
             for (const GameUnit* unit : aimable)
                 aimed.push_back(OnScreenLanding(
                     fish->CalculateFutureThrowPos(const_cast<GameUnit*>(unit), unit->GetPosition(), HeroItem())));
             return true;
         },
         &UsableItemButton, ""},
        {"the item used", [] { return HeroItem() == -1; }, nullptr, ""},
    });
    testkit::TapRoad road(std::move(stops));
    run.PaceFrames(1, 6000);
    testkit::ArrowSteer steer;
    run.EachFrame(1, 6000, [&](EndToEndRun::Frame& now) {
        road.Step(now);
        Hero* fish = MatchHero();
        if (!fish) {
            steer.Release();
            return;
        }
        // First to the bean for an item, then towards the creatures until one is in aim.
        GameUnit* goal = HeroItem() < 0 ? testkit::NearestPickup(*fish, [](const GameNPC& npc) {
            return npc.GetItemType() == kit::kKitEnergyItem;
        })
                                        : nullptr;
        if (!goal && HeroItem() >= 0) {
            const std::vector<const GameNPC*> inAim = CreaturesInAim(*fish);
            // Away from a creature too near to tell a throw at it from one straight ahead.
            for (const GameNPC* npc : inAim)
                if (fish->GetDistanceFrom(npc) <= kAimGap) {
                    steer.Toward(fish->GetPosition(), fish->GetPosition() * 2.0f - npc->GetPosition());
                    return;
                }
            if (inAim.empty()) {
                ObjectMgr* objects = ObjectMgr::s_instance.get();
                for (Unit* unit : objects ? objects->GetNpcList() : std::vector<Unit*>{}) {
                    auto* npc = dynamic_cast<GameNPC*>(unit);
                    if (npc && npc->m_isAI && !npc->IsInFakeDeath() && npc->GetTeamId() != fish->GetTeamId() &&
                        (!goal || fish->GetDistanceFrom(npc) < fish->GetDistanceFrom(goal)))
                        goal = npc;
                }
            }
        }
        if (goal)
            steer.Toward(fish->GetPosition(), goal->GetPosition());
        else
            steer.Release();
    });
    run.StopWhen([&road] { return road.Done(); }, 5);
    ASSERT_EQ(run.RunClient(6000), 0);
    ASSERT_TRUE(road.Done()) << road.Walked();
    const std::string line = testkit::LineWith(run.ServerLines(), {"USE_GAME_ITEM"});
    ASSERT_NE(line, "");
    const float x = ReportedValue(line, "to_x"), z = ReportedValue(line, "to_z");
    // The throw scatters by at most 5 about the creature, which swims on meanwhile, before it is
    // moved onto the screen.
    float nearest = 1e9f;
    for (const GameUnit::vec3& at : aimed)
        nearest = std::min(nearest, std::hypot(at.X - x, at.Z - z));
    std::string where;
    for (const GameUnit::vec3& at : aimed)
        where += " (" + std::to_string(at.X) + ", " + std::to_string(at.Z) + ")";
    EXPECT_LT(nearest, 8.0f) << line << "\nhero at " << heroAt.X << ", " << heroAt.Z << "; creatures at" << where;
}

namespace played_team_e2e {

bool DeathScreenCounting()
{
    IGM* igm = IGM::s_instance.get();
    auto* dlg = igm ? dynamic_cast<DlgDeathAndReborn*>(igm->GetDlg(IGM::DLG_DEATH_AND_REBORN)) : nullptr;
    return dlg && dlg->IsShow() && dlg->IsCounting() && dlg->GetRemaining() > 0;
}

} // namespace played_team_e2e

TEST(EndToEnd, AHeroEatenInAPlayedTeamMatchSeesTheCountDownAndIsReborn)
{
    using namespace played_team_e2e;
    EndToEndRun run;
    // A grouper (level 3) put beside the hero as play begins; it rests a moment, then comes.
    ASSERT_TRUE(run.StartInEnglish("played_reborn", "match.played = 1\nmatch.seed = 9\nmatch.countdown_ms = 1000\n"
                                                    "match.time_limit_ms = 90000\ngame.character_level = 12\n"
                                                    "match.played_computers = 1\nmatch.played_place = 7004:-7:0\n"));
    int seats = 0, ready = 0;
    uint64_t eatenFrame = 0, countDownFrame = 0, backFrame = 0;
    bool playingWhenBack = false;
    std::vector<testkit::RoadStop> stops = TeamMatchRoad(seats, ready, "", 2);
    stops.insert(stops.end(), {
        {"the hero eaten",
         [] {
             const Hero* hero = MatchHero();
             return hero && hero->IsInFakeDeath();
         },
         nullptr, ""},
        {"the death screen counts down", &DeathScreenCounting, nullptr, ""},
        {"the hero back in play",
         [] {
             const Hero* hero = MatchHero();
             return hero && !hero->IsDead() && !hero->IsInFakeDeath() && !DeathScreenCounting();
         },
         nullptr, ""},
        // The reborn hero blinks while it cannot be eaten, then shows for good and can be again.
        {"the reborn hero's guard over",
         [] {
             const Hero* hero = MatchHero();
             return hero && !hero->m_immortal && hero->GetModel() && hero->GetModel()->IsVisible();
         },
         nullptr, ""},
    });
    testkit::TapRoad road(std::move(stops));
    run.PaceFrames(1, 5000);
    std::string screens;
    run.EachFrame(1, 5000, [&](EndToEndRun::Frame& now) {
        road.Step(now);
        screens = testkit::ShownScreens();
        const Hero* hero = MatchHero();
        if (!eatenFrame && hero && hero->IsInFakeDeath())
            eatenFrame = now.number;
        if (eatenFrame && !countDownFrame && DeathScreenCounting())
            countDownFrame = now.number;
        if (countDownFrame && !backFrame && hero && !hero->IsDead() && !hero->IsInFakeDeath()) {
            backFrame = now.number;
            playingWhenBack = TeamPlaying();
        }
    });
    run.StopWhen([&road] { return road.Done(); }, 30);
    ASSERT_EQ(run.RunClient(5000), 0);
    const std::vector<std::string> lines = run.ServerLines();
    std::vector<std::string> deaths;
    for (const std::string& line : lines)
        if (line.find("REBORN") != std::string::npos || line.find("-> 0x0951") != std::string::npos ||
            line.find("-> 0x094E") != std::string::npos)
            deaths.push_back(line);
    ASSERT_TRUE(road.Done()) << road.Walked() << "\nshown: " << screens << "\n" << testing::PrintToString(deaths);
    EXPECT_LT(eatenFrame, countDownFrame);
    EXPECT_LT(countDownFrame, backFrame);
    // The client asked once its count-down had run, and the server brought the hero back.
    EXPECT_NE(testkit::LineWith(lines, {"CAN_REBORN"}), "");
    EXPECT_NE(testkit::LineWith(lines, {"-> 0x094E"}), "") << "no rebirth from the server";
    // The match goes on: no verdict came with the death.
    EXPECT_TRUE(playingWhenBack) << "the match ended with the hero's death";
}

namespace played_team_e2e {

// The chat's line announcing a player (that it reached the top level, that it is number one), and
// whom its name link names.
struct AnnouncedLine {
    std::string text, name, user;
};

bool FindAnnouncement(const testkit::ChatLines& chat, const std::string& words, AnnouncedLine& found)
{
    for (const testkit::ChatLine& line : chat.Lines())
        if (line.text.find(words) != std::string::npos) {
            found = {line.text, line.LinkText(0), line.LinkUser(0)};
            return true;
        }
    return false;
}

bool NamesAComputer(const AnnouncedLine& line, const std::vector<std::pair<std::string, std::string>>& computers)
{
    return std::find(computers.begin(), computers.end(), std::pair{line.name, line.user}) != computers.end();
}

} // namespace played_team_e2e

TEST(EndToEnd, AComputerFishOfTheOtherSideReachingTheTopLevelIsAnnouncedByItsName)
{
    using namespace played_team_e2e;
    EndToEndRun run;
    // The computer fish come with points that their first eat takes to the top level; they head
    // the board, Kelp first, until another eats.
    ASSERT_TRUE(run.StartInEnglish("played_top_level",
                                   "match.played = 1\nmatch.seed = 9\nmatch.countdown_ms = 1000\n"
                                   "match.time_limit_ms = 60000\ngame.character_level = 12\n"
                                   "match.played_computer_points = 24900\n"));
    int seats = 0, ready = 0;
    testkit::ChatLines chat;
    AnnouncedLine top, numberOne;
    std::vector<std::string> posted;
    std::vector<testkit::RoadStop> stops = TeamMatchRoad(seats, ready, "", 4);
    stops.push_back({"the top level and a new number one announced", [&] {
                         posted = chat.Texts();
                         return FindAnnouncement(chat, "reached the top level.", top) &&
                                FindAnnouncement(chat, "is number one now.", numberOne);
                     },
                     nullptr, ""});
    testkit::TapRoad road(std::move(stops));
    run.PaceFrames(1, 4000);
    std::string screens;
    run.EachFrame(1, 4000, [&](EndToEndRun::Frame& now) {
        road.Step(now);
        screens = testkit::ShownScreens();
    });
    run.StopWhen([&road] { return road.Done(); }, 5);
    ASSERT_EQ(run.RunClient(4000), 0);
    ASSERT_TRUE(road.Done()) << road.Walked() << "\nshown: " << screens << "\nchat: " << testing::PrintToString(posted);
    // Pearl and Shoal (users 20002 and 20003) make the other side; Kelp sits beside the player.
    EXPECT_TRUE(NamesAComputer(top, {{"Pearl", "20002"}, {"Shoal", "20003"}}))
        << top.text << " names " << top.name << " (" << top.user << ")";
    EXPECT_NE(top.text.find("[" + top.name + "] reached the top level."), std::string::npos) << top.text;
    EXPECT_TRUE(NamesAComputer(numberOne, {{"Kelp", "20001"}, {"Pearl", "20002"}, {"Shoal", "20003"}}))
        << numberOne.text << " names " << numberOne.name << " (" << numberOne.user << ")";
    EXPECT_NE(numberOne.text.find("[" + numberOne.name + "] is number one now."), std::string::npos)
        << numberOne.text;
}

namespace played_team_e2e {

const char* const kChatButton = "CGM.DlgChatIcon.btnChatIcon";

fplayer::character* ShownChatButton()
{
    fplayer::character* button = testkit::OverlayClip(kChatButton);
    return testkit::ClipShown(button) ? button : nullptr;
}

bool HudBarOpen()
{
    IGM* igm = IGM::s_instance.get();
    auto* hud = igm ? dynamic_cast<DlgHUD*>(igm->GetDlg(IGM::DLG_HUD)) : nullptr;
    return hud && hud->IsMenuBarOpen();
}

// The last frame drew an edge marker over the chat button's square.
bool MarkOverChatButton()
{
    fplayer::character* button = testkit::OverlayClip(kChatButton);
    if (!button)
        return false;
    float x = 0, y = 0;
    EndToEndRun::ScreenPointOf(button, x, y);
    // Half the button's side and half a marker's.
    const float reach = (16.0f + 15.0f) * scaling_X;
    const std::vector<EdgeMark> marks = DrawnMarks();
    return std::any_of(marks.begin(), marks.end(), [&](const EdgeMark& m) {
        return std::abs(m.x - x) < reach && std::abs(m.y - y) < reach;
    });
}

bool ChatPanelShown()
{
    DlgBase* panel = testkit::OverlayDlg<DlgBase>(CGM::DLG_CHAT_CONTROL);
    return panel && panel->IsShow();
}

} // namespace played_team_e2e

// Markers pile on the screen's right edge over the chat button while the HUD's bar has closed by
// itself: the player taps the chat button where it shows, else the HUD's show button and then
// the chat button, and the chat panel opens over the match.
TEST(EndToEnd, InAPlayedTeamMatchATapOnTheChatButtonUnderMarkersOpensTheChat)
{
    using namespace played_team_e2e;
    EndToEndRun run;
    // The markers lie over the button some 15 s into the match.
    constexpr uint64_t kLastFrame = 1200;
    // The match's moves reach the game on the frame they are due, so the markers pile where they
    // do on a quiet machine however loaded this one is.
    run.SettleFrames(1, kLastFrame);
    ASSERT_TRUE(run.StartInEnglish("played_chat", "match.played = 1\nmatch.seed = 9\nmatch.countdown_ms = 1000\n"
                                                  "match.time_limit_ms = 60000\ngame.character_level = 12\n"));
    int seats = 0, ready = 0;
    bool markedAtTap = false;
    std::vector<testkit::RoadStop> stops = TeamMatchRoad(seats, ready, "");
    stops.insert(stops.end(), {
        {"markers over the chat button, the bar closed", [] { return !HudBarOpen() && MarkOverChatButton(); },
         [] { return ShownChatButton() ? ShownChatButton() : testkit::ShownMatchClip("IGM.dlgHud.btnshows"); }, ""},
        {"the chat button under markers",
         [&markedAtTap] { return ShownChatButton() && (markedAtTap = MarkOverChatButton()); }, &ShownChatButton,
         ""},
        {"the chat panel", &ChatPanelShown, nullptr, ""},
    });
    testkit::TapRoad road(std::move(stops));
    std::string screens;
    run.EachFrame(1, kLastFrame, [&](EndToEndRun::Frame& now) {
        road.Step(now);
        screens = testkit::ShownScreens();
    });
    run.StopWhen([&road] { return road.Done(); }, 5);
    ASSERT_EQ(run.RunClient(kLastFrame), 0);
    ASSERT_TRUE(road.Done()) << road.Walked() << "\nshown: " << screens;
    EXPECT_TRUE(markedAtTap);
}
