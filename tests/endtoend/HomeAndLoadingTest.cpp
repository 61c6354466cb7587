// The screens around a match in the real client: the loading screen a match loads under, and
// the home aquarium the player comes back to.
#include "EndToEndRun.h"
#include "HomeFishSteps.h"
#include "RoadToMap.h"
#include "ScreenLookups.h"
#include "StartRoadSteps.h"
#include "support/ImageCompare.h"

#include "Common/screen/ScreenMetrics.h"
#include "EffectEditor/Efflib/EffectManager.h"
#include "Game/engine/3d/BlackScreenSceneNode.h"
#include "Game/engine/3d/SceneMgr.h"
#include "Game/engine/3d/TerrainTile.h"
#include "Game/engine/3d/TerrainTiled.h"
#include "Game/game/Game.h"
#include "Game/Network/CGameSession.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/Player.h"
#include "Game/game/Aquarium/Aquarium.h"
#include "Game/menu/DlgBase.h"
#include "Game/menu/DlgCharacterStrengthen.h"
#include "Game/menu/MenuLGM.h"
#include "Game/menu/DlgLoading.h"
#include "Game/menu/MenuStore.h"
#include "fplayer/src/rezove/RoradeVO.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

using testkit::EndToEndRun;
using testkit::RoadSeen;
using testkit::ScriptRoadToMap;

namespace homeloading {

// The world's tiles whose loading has finished, and how many of them hold both blend masks and
// the shadow.
void CountFloorTiles(int& loaded, int& layered)
{
    loaded = layered = 0;
    Game* game = Game::s_instance.get();
    SceneMgr* scene = game ? game->GetSceneMgr() : nullptr;
    TerrainTiled* terrain = scene ? scene->GetTerrainTiled() : nullptr;
    if (!terrain)
        return;
    constexpr uint32_t kLayers = STerrainTile::STATE_MASK0 | STerrainTile::STATE_MASK1 | STerrainTile::STATE_SHADOW;
    for (int slot = 0; slot < TerrainTiled::kSlots; ++slot) {
        STerrainTile* tile = terrain->SlotTile(slot);
        if (!tile || !tile->IsTerrainLoaded() || tile->m_pendingJobs.Size() != 0)
            continue;
        ++loaded;
        if ((tile->m_stateFlags & kLayers) == kLayers)
            ++layered;
    }
}

// Pixels of the frame's outer rows and columns nearer the kit's bg03 border colour (magenta)
// than its inside (0x204060): drawn whole, the picture's border would fill them; drawn from
// inside its border, the filtering only tints them (the corners, filtered from two borders,
// are left out).
int NearTheBorder(const testkit::RgbaImage& frame)
{
    auto distance = [](const uint8_t* p, int r, int g, int b) {
        return (p[0] - r) * (p[0] - r) + (p[1] - g) * (p[1] - g) + (p[2] - b) * (p[2] - b);
    };
    int found = 0;
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x) {
            const bool edgeX = x < 2 || x >= frame.width - 2, edgeY = y < 2 || y >= frame.height - 2;
            if (edgeX == edgeY)
                continue;
            const uint8_t* p = frame.at(x, y);
            found += distance(p, 255, 0, 255) < distance(p, 0x20, 0x40, 0x60);
        }
    return found;
}

// What the loading screen showed at the first frame drawn under it.
struct LoadingSeen {
    testkit::RgbaImage frame;
    bool captured = false;
    DlgLoading::Layout layout = DlgLoading::LAYOUT_NONE;
    // The names on the 2v2 layout's lines: blue 1 and 2, red 1 and 2.
    std::string names[4];
};

// Walks the road to the map and takes the first frame drawn under the loading screen.
void CaptureLoadingScreen(EndToEndRun& run, LoadingSeen& seen)
{
    const std::string discovery = run.DiscoveryUrl();
    constexpr uint64_t kLastFrame = 1500;
    RoadSeen road;
    ScriptRoadToMap(run, discovery, kLastFrame, &road, [&](EndToEndRun::Frame& frame, CGameSession&, Game& game) {
        STOREM* store = STOREM::s_instance.get();
        if (!store) {
            // The screen picks its tip at random: the same seed each run picks the same one.
            std::srand(7);
            // The road searches its room without the mode screen, which would have set the
            // room's mode and size from the mode's record (mode 5 of four players).
            game.SetGameModeID(5);
            game.SetGameModeUserNumMax(4);
        }
        // The background is kept once drawn: this frame drew the loading screen.
        if (seen.captured || !store || !store->HasBackground())
            return;
        seen.captured = frame.read(seen.frame);
        DlgLoading* dlg = store->GetLoadingDlg();
        seen.layout = dlg ? dlg->GetLayout() : DlgLoading::LAYOUT_NONE;
        fplayer::character* root = dlg ? dlg->GetDlgCharacter() : nullptr;
        auto name = [root](const char* path) {
            const char* text = root ? RoradeVO::GetText(RoradeVO::Find(path, root)) : nullptr;
            return std::string(text ? text : "");
        };
        const char* lines[] = {"bg2v2.bgblueline01.txtname", "bg2v2.bgblueline02.txtname", "bg2v2.bgredline01.txtname",
                               "bg2v2.bgredline02.txtname"};
        for (int i = 0; i < 4; ++i)
            seen.names[i] = name(lines[i]);
    });
    run.StopWhen([&] { return seen.captured; });
    ASSERT_EQ(run.RunClient(kLastFrame), 0);
    ASSERT_TRUE(seen.captured) << "no frame drawn under the loading screen";
}

} // namespace homeloading

// The map loads under the loading screen: its background picture fills the screen without the
// picture's one-pixel border, and the loading movie is drawn over it. The player is on no side:
// the screen shows the mode and the plain tip.
TEST(EndToEnd, TheMatchLoadsUnderTheLoadingScreen)
{
    EndToEndRun run;
    ASSERT_TRUE(run.Ok()) << "the content kit could not write its data directory";
    std::string error;
    ASSERT_TRUE(run.StartServer(error)) << error;
    homeloading::LoadingSeen seen;
    homeloading::CaptureLoadingScreen(run, seen);
    EXPECT_EQ(DlgLoading::LAYOUT_PLAIN, seen.layout);
    EXPECT_EQ(homeloading::NearTheBorder(seen.frame), 0) << "the picture's border reached the screen";
    const std::string mismatch = testkit::matchReference(seen.frame, testkit::ReferencePath("match_loading.png"),
                                                         "match_loading", 8, 0.01);
    EXPECT_TRUE(mismatch.empty()) << mismatch;
}

// A room of two sides, two a side: the player and a third member (blue) against the second
// player and a fourth (red), each on its line with its name in the room's order.
TEST(EndToEnd, TheLoadingScreenShowsBothSidesOfTheRoom)
{
    EndToEndRun run;
    ASSERT_TRUE(run.Ok()) << "the content kit could not write its data directory";
    std::string error;
    ASSERT_TRUE(run.StartServerWithScenario("sides",
                                            "match.other_in_room = 1\naccount.team = 0\naccount.other_team = 1\n"
                                            "match.extra_members = 10003:0,10004:1\n",
                                            error))
        << error;
    homeloading::LoadingSeen seen;
    homeloading::CaptureLoadingScreen(run, seen);
    EXPECT_EQ(DlgLoading::LAYOUT_2V2, seen.layout);
    EXPECT_NE("", seen.names[0]);
    EXPECT_EQ("Reef", seen.names[1]);
    EXPECT_EQ("Coral", seen.names[2]);
    EXPECT_EQ("Tide", seen.names[3]);
    const std::string mismatch = testkit::matchReference(seen.frame, testkit::ReferencePath("loading_sides.png"),
                                                         "loading_sides", 8, 0.01);
    EXPECT_TRUE(mismatch.empty()) << mismatch;
}

// After login the home screen opens over the tank, which holds the player's three fish: the
// client walks its own start road (language, region service, quick login) to the home screen,
// and the frame shows the screen's buttons around the tank's floor (the kit's fish have no
// model to draw yet).
TEST(EndToEnd, TheHomeScreenShowsTheAquariumWithThePlayersFish)
{
    EndToEndRun run;
    // The fish swim with their bodies: the tank draws its places from a generator of its own, so
    // the frame is the same from run to run.
    ASSERT_TRUE(run.StartInEnglish("home", "game.extra_fish = 2\n"));

    constexpr uint64_t kLastFrame = 900;
    run.PaceFrames(1, kLastFrame);
    // The fish settle into free swim for a while before the frame is taken, counted from the tank's
    // build (the home screen shows with it or a frame or two later), once the screen has shown for
    // a while.
    constexpr uint64_t kFramesAfterHome = 30;
    constexpr uint64_t kHomeShownFrames = 20;
    testkit::QuickLoginHome toHome;
    testkit::TankBuilt tankBuilt;
    int fishCount = 0;
    bool homeShown = false, captured = false, packsHidden = false;
    fplayer::character* packs = nullptr;
    size_t rankClasses = 0;
    std::string gameName;
    int floorTiles = 0, layeredTiles = 0;
    testkit::RgbaImage frame;
    run.EachFrame(1, kLastFrame, [&](EndToEndRun::Frame& now) {
        LGM* lgm = LGM::s_instance.get();
        tankBuilt.Step(now.number, 3);
        if (!toHome.Login(now.number))
            return;
        DlgBase* home = lgm->GetDlg(LGM::DLG_AQUARIUM);
        Aquarium* tank = Aquarium::s_instance.get();
        // The account record may come after the screen: the menu's locks follow the level it brings.
        Game* game = Game::s_instance.get();
        const GameRoomUser* self = game ? game->GetCurUser() : nullptr;
        toHome.AtHome(now.number, kFramesAfterHome, 3, self && self->m_level > 0 && testkit::HomeTopUpOfferShown());
        if (toHome.homeFrame && !captured &&
            now.number == std::max(tankBuilt.frame + kFramesAfterHome, toHome.homeFrame + kHomeShownFrames)) {
            homeShown = home->IsShow();
            packs = lgm->GetMovie()->Find("LGM.moduleaquarium.bgPacks");
            packsHidden = packs && !packs->m_visible;
            fishCount = tank ? tank->GetFishNum(false) : 0;
            rankClasses = game->m_vecLeaderboardClasses.size();
            homeloading::CountFloorTiles(floorTiles, layeredTiles);
            if (CGameSession* session = CGameSession::s_instance.get())
                gameName = session->m_client.GetGameName(1001);
            captured = now.read(frame);
        }
    });
    run.StopWhen([&] { return captured; });
    ASSERT_EQ(run.RunClient(kLastFrame), 0);

    ASSERT_NE(toHome.quick.pressed, 0u) << "the login-mode choice never came up";
    ASSERT_NE(toHome.homeFrame, 0u) << "the home screen never showed over a tank of three fish; the server's log:\n"
                             << testing::PrintToString(run.ServerLines());
    ASSERT_TRUE(captured);
    EXPECT_TRUE(homeShown);
    EXPECT_NE(packs, nullptr) << "the kit's home screen has no two-choice top-up pack";
    EXPECT_TRUE(packsHidden) << "the top-up pack shows before anything offers it";
    EXPECT_EQ(fishCount, 3);
    const std::string mismatch = testkit::matchReference(frame, testkit::ReferencePath("home_aquarium.png"),
                                                         "home_aquarium", 8, 0.01);
    EXPECT_TRUE(mismatch.empty()) << mismatch;
    // The lobby login asked the portal for its initial data and string tables, with the common
    // keys in their order, and the home screen for its news counts.
    const std::vector<std::string> lines = run.ServerLines();
    // Both leave together; the server numbers its connections as it accepts them, in the order
    // the client opened them: the initial data first.
    long connection[2] = {-1, -1};
    for (int i = 0; i < 2; ++i) {
        const std::string name = i == 0 ? "initial_data" : "string_tables";
        const std::string line =
            testkit::LineWith(lines, {"GET /plus/api/get_config.php?ggi=1001&cver=1.2.3&uid=10001&name=" + name +
                                          "&webhost=reefgem&udid=",
                                      "&lang=en&salechann=", "&paychann=", "&dtype=", "&tz=", "&region=", "-> 200"});
        EXPECT_NE(line, "") << name << testing::PrintToString(lines);
        const size_t at = line.find("http ");
        if (at != std::string::npos)
            connection[i] = std::strtol(line.c_str() + at + 5, nullptr, 10);
    }
    EXPECT_GE(connection[0], 0);
    EXPECT_LT(connection[0], connection[1]) << testing::PrintToString(lines);
    EXPECT_NE(testkit::LineWith(lines, {"GET /plus/api/news.php?", "&action=get_count&webhost=", "-> 200"}), "");
    // The lobby's leaderboard list (the ranking classes) and its game names have arrived, and
    // the server knew every request the client sent on the way.
    EXPECT_EQ(rankClasses, 4u);
    EXPECT_EQ(gameName, "Reef");
    EXPECT_EQ(testkit::LineWith(lines, {"<- 0x", " unknown"}), "");
    // The tank's floor tiles took their blend masks and shadow (a file of a size the tile format
    // does not read is refused).
    EXPECT_GT(floorTiles, 0);
    EXPECT_EQ(layeredTiles, floorTiles);
}

namespace homeloading {

// The text of a lobby clip, empty when it has none.
std::string ClipText(LGM* lgm, const char* path)
{
    const char* text = lgm && lgm->GetMovie() ? RoradeVO::GetText(lgm->GetMovie()->Find(path)) : nullptr;
    return text ? text : "";
}

// Where the tank's displayed fish stand on the screen, in line-up order (null points for fish
// off the screen or gone).
std::vector<eng::core::vector2d<float>> FishScreenPoints(const Aquarium& tank)
{
    Game* game = Game::s_instance.get();
    SceneMgr* scene = game ? game->GetSceneMgr() : nullptr;
    std::vector<eng::core::vector2d<float>> points;
    for (int i = 0; i < tank.GetFishNum(false); ++i) {
        const Unit* fish = ObjectMgr::FindUnit(tank.GetFishByIndex(i, false));
        eng::core::vector2d<float> at;
        if (!scene || !fish || !Get2DPointFrom3DPosition(*scene, fish->GetPosition(), at))
            at = {};
        points.push_back(at);
    }
    return points;
}

// Each fish's head and body side by side, cut from the frame around where it stands: the
// bobbing moves a lined-up fish by a few pixels at random and its tail wags. Its edges fall on
// the pixels by where the bobbing left it, so each tile is taken up to three pixels either way
// where it best fits the reference's (when there is one).
testkit::RgbaImage HeadsAndBodies(const testkit::RgbaImage& frame, const std::vector<eng::core::vector2d<float>>& at,
                                  const testkit::RgbaImage& reference)
{
    // From the nose (a neighbour's wagging tail may reach just before it) over the fin's top,
    // to the tail's root and below the belly.
    constexpr int kLeft = 40, kTop = 40, kWidth = 72, kHeight = 68, kReach = 3, kTolerance = 8;
    testkit::RgbaImage out;
    out.width = kWidth * static_cast<int>(at.size());
    out.height = kHeight;
    out.pixels.assign(static_cast<size_t>(out.width) * out.height * 4, 0);
    const bool fitting = reference.width == out.width && reference.height == out.height;
    for (size_t i = 0; i < at.size(); ++i) {
        const int x = static_cast<int>(i) * kWidth;
        const int left = static_cast<int>(std::lround(at[i].X)) - kLeft;
        const int top = static_cast<int>(std::lround(at[i].Y)) - kTop;
        testkit::RgbaImage part = testkit::cropImage(frame, left, top, kWidth, kHeight);
        const testkit::RgbaImage wanted = fitting ? testkit::cropImage(reference, x, 0, kWidth, kHeight) : part;
        const testkit::ImageDifference first = testkit::compareImages(part, wanted, kTolerance);
        int fewest = first.sameSize ? first.differing : kWidth * kHeight + 1;
        for (int dy = -kReach; fitting && dy <= kReach; ++dy)
            for (int dx = -kReach; dx <= kReach; ++dx) {
                testkit::RgbaImage moved = testkit::cropImage(frame, left + dx, top + dy, kWidth, kHeight);
                const testkit::ImageDifference d = testkit::compareImages(moved, wanted, kTolerance);
                if (d.sameSize && d.differing < fewest) {
                    fewest = d.differing;
                    part = std::move(moved);
                }
            }
        for (int y = 0; y < part.height; ++y)
            std::copy_n(part.at(0, y), static_cast<size_t>(part.width) * 4,
                        &out.pixels[(static_cast<size_t>(y) * out.width + x) * 4]);
    }
    return out;
}

} // namespace homeloading

// A tap on a fish in the tank brings it forward: it swims to the screen's centre, the home
// screen gives way to the fish panel and the tank is dimmed behind the fish. The frame is
// compared where only that fish is drawn (the others roam at random behind the dimmer) and
// where the panel shows the fish's race, stars and attribute totals. The panel's way back to
// the tank then brings the home screen back over the fish lined up, each over its slot, facing
// the same way.
TEST(EndToEnd, ATapBringsAFishToTheScreenCentre)
{
    EndToEndRun run;
    ASSERT_TRUE(run.StartInEnglish("home_pick", "game.extra_fish = 2\n"));

    // The fish roam at random and a loaded machine reaches the home screen late: the run
    // stops as soon as the fish are lined up again, so a long window costs nothing.
    constexpr uint64_t kLastFrame = 4000;
    run.PaceFrames(1, kLastFrame);
    testkit::QuickLoginHome toHome;
    uint64_t tapFrame = 0, arrivedFrame = 0, tapped = 0;
    float tapX = 0, tapY = 0;
    bool captured = false, homeHidden = false, panelShown = false, dimmed = false;
    std::string raceName, hpText;
    testkit::ClipTap back;
    bool backTapped = false, linedUp = false, panelGone = false, lineUpBack = false;
    uint64_t chosen = 0, linedFrame = 0;
    bool lineCaptured = false;
    int linedPages = 0, linedPageSize = 0;
    std::vector<eng::core::vector2d<float>> linedAt;
    testkit::RgbaImage frame, lineFrame;
    run.EachFrame(1, kLastFrame, [&](EndToEndRun::Frame& now) {
        LGM* lgm = LGM::s_instance.get();
        if (!toHome.Login(now.number))
            return;
        DlgBase* home = lgm->GetDlg(LGM::DLG_AQUARIUM);
        Aquarium* tank = Aquarium::s_instance.get();
        toHome.AtHome(now.number, 0, 3);
        // Once the home screen has settled, the first fish that swims through the middle is tapped.
        if (toHome.homeFrame && !tapFrame && now.number > toHome.homeFrame + 30) {
            tapped = homefish::FishInTheMiddle(tapX, tapY);
            if (tapped) {
                tapFrame = now.number;
                EndToEndRun::Touch(true, tapX, tapY);
            }
        } else if (tapFrame && now.number == tapFrame + 2) {
            EndToEndRun::Touch(false, tapX, tapY);
        }
        DlgBase* panel = lgm->GetDlg(LGM::DLG_AFTER_SELECT_FISH);
        if (tapFrame && !arrivedFrame && panel && panel->IsShow())
            arrivedFrame = now.number;
        // The fish holds still in front of the camera a few frames after it arrived.
        if (arrivedFrame && !captured && now.number == arrivedFrame + 10) {
            chosen = tank ? tank->GetSelectedIdleFish() : 0;
            homeHidden = !home->IsShow();
            panelShown = panel->IsShow();
            dimmed = tank && tank->GetDimmer() && tank->GetDimmer()->isVisible();
            raceName = homeloading::ClipText(lgm, "LGM.ModeAfterSelectFish.txtattribute");
            hpText = homeloading::ClipText(lgm, "LGM.ModeAfterSelectFish.bggroup.bgline01.txthp");
            captured = now.read(frame);
        }
        // Then the panel's way back to the tank: the home screen returns and lines the fish up.
        if (captured && !backTapped)
            backTapped = back.Step(now.number, lgm->GetMovie()->Find("LGM.ModeAfterSelectFish.btnswitching"));
        if (backTapped && !linedUp && tank && tank->GetStatus() == Aquarium::ST_LINED_UP && home->IsShow()) {
            linedUp = true;
            linedFrame = now.number;
            panelGone = !panel->IsShow();
        }
        // A second later the fish hold their slots, bobbing a little.
        if (linedUp && !lineCaptured && now.number == linedFrame + 30) {
            linedPages = tank->GetPageCount();
            linedPageSize = tank->GetPageSize();
            linedAt = homeloading::FishScreenPoints(*tank);
            fplayer::character* homeBack = lgm->GetMovie()->Find("LGM.moduleaquarium.btnback");
            lineUpBack = homeBack && homeBack->m_visible;
            lineCaptured = now.read(lineFrame);
        }
    });
    run.StopWhen([&] { return lineCaptured; });
    ASSERT_EQ(run.RunClient(kLastFrame), 0);

    ASSERT_NE(toHome.homeFrame, 0u) << "the home screen never showed over a tank of three fish";
    ASSERT_NE(tapFrame, 0u) << "no fish swam through the middle of the screen";
    ASSERT_NE(arrivedFrame, 0u) << "the tapped fish never came forward";
    ASSERT_TRUE(captured);
    EXPECT_EQ(tapped, chosen);
    EXPECT_TRUE(homeHidden);
    EXPECT_TRUE(panelShown);
    EXPECT_TRUE(dimmed);
    // The fish's head with its eye and stripe, left of the 480 x 320 frame's centre: the body
    // covers the fish behind it, and its tail, which wags, lies outside.
    const testkit::RgbaImage centre = testkit::cropImage(frame, 165, 115, 80, 85);
    const std::string mismatch =
        testkit::matchReference(centre, testkit::ReferencePath("home_pick.png"), "home_pick", 8, 0.01);
    EXPECT_TRUE(mismatch.empty()) << mismatch;
    // The kit's race: its name, and hp from its base value alone (the served record adds 0).
    EXPECT_EQ("Clownfish", raceName);
    EXPECT_EQ("800", hpText);
    // The panel below its choose button, which shows by whether the tapped fish is the active one.
    const testkit::RgbaImage side = testkit::cropImage(frame, 334, 84, 138, 216);
    const std::string panelMismatch =
        testkit::matchReference(side, testkit::ReferencePath("fish_panel.png"), "fish_panel", 8, 0.01);
    EXPECT_TRUE(panelMismatch.empty()) << panelMismatch;
    EXPECT_TRUE(backTapped);
    EXPECT_TRUE(linedUp) << "the way back to the tank did not line the fish up";
    EXPECT_TRUE(panelGone);
    EXPECT_TRUE(lineUpBack) << "the line-up shows no way back to the free swim";
    // One page of three fish, each over its slot: a quarter, a half and three quarters of the
    // width, at half the height.
    ASSERT_TRUE(lineCaptured);
    EXPECT_EQ(1, linedPages);
    EXPECT_EQ(3, linedPageSize);
    // The bobbing moves a fish at most 0.3 units each way across and 0.6 up or down (some 11
    // pixels at the line-up's depth), and its movement step a pixel more.
    ASSERT_EQ(3u, linedAt.size());
    for (size_t k = 0; k < linedAt.size(); ++k) {
        const float slotX = static_cast<float>(lineFrame.width) * static_cast<float>(k + 1) / 4.0f;
        const float slotY = static_cast<float>(lineFrame.height) / 2.0f;
        EXPECT_NEAR(slotX, linedAt[k].X, 14.0f) << "fish " << k;
        EXPECT_NEAR(slotY, linedAt[k].Y, 14.0f) << "fish " << k;
    }
    // They face the line-up's way, heads left, in the line-up's order.
    const std::string linePath = testkit::ReferencePath("home_lineup.png");
    testkit::RgbaImage lineReference;
    testkit::loadPng(linePath, lineReference);
    const std::string lineMismatch = testkit::matchReference(
        homeloading::HeadsAndBodies(lineFrame, linedAt, lineReference), linePath, "home_lineup", 8, 0.07);
    EXPECT_TRUE(lineMismatch.empty()) << lineMismatch;
}

// From a tapped fish's panel to enhancement: the screen asks for the fish's records (196) and
// shows the three fish in its carousel with the tapped one selected, a tap
// on its first slot opens the roll window, a roll (196 again) reveals the served result (anger
// +25, quality A) after its fade, and a keep (223) writes it into the slot once the server
// confirms it. The roll window after the reveal is compared with its reference. Closed, a drag
// along the carousel brings the next fish, which has reached its limit: its stone entry offers
// the stone and the shop opens over the screen.
TEST(EndToEnd, AFishIsEnhancedFromItsPanel)
{
    EndToEndRun run;
    ASSERT_TRUE(run.StartInEnglish("home_enhance", "game.extra_fish = 2\n"));

    constexpr uint64_t kLastFrame = 5000;
    run.PaceFrames(1, kLastFrame);
    testkit::QuickLoginHome toHome;
    testkit::ClipTap enhance, slotTap, roll, keep, close, stone, confirm;
    uint64_t tapFrame = 0, revealedFrame = 0, dragFrame = 0, movedFrame = 0;
    float tapX = 0, tapY = 0, dragX = 0, dragY = 0;
    bool panelShown = false, enhanced = false, windowOpen = false, rolled = false, revealing = false;
    bool captured = false, kept = false, keptTapped = false, background = false, closed = false, glowing = false;
    bool stoneListed = false, stoneTapped = false, stoneOffer = false, stoneBought = false, shopFromScreen = false;
    int carousel = 0, firstSelected = -1, movedTo = -1;
    uint32_t firstFish = 0, movedFish = 0;
    std::string rolledText;
    testkit::RgbaImage frame;
    run.EachFrame(1, kLastFrame, [&](EndToEndRun::Frame& now) {
        LGM* lgm = LGM::s_instance.get();
        if (!toHome.Login(now.number))
            return;
        toHome.AtHome(now.number, 0, 3);
        if (toHome.homeFrame && !tapFrame && now.number > toHome.homeFrame + 30) {
            if (homefish::FishInTheMiddle(tapX, tapY)) {
                tapFrame = now.number;
                EndToEndRun::Touch(true, tapX, tapY);
            }
        } else if (tapFrame && now.number == tapFrame + 2) {
            EndToEndRun::Touch(false, tapX, tapY);
        }
        DlgBase* panel = lgm->GetDlg(LGM::DLG_AFTER_SELECT_FISH);
        panelShown = panelShown || (tapFrame && panel && panel->IsShow());
        if (panelShown && !enhanced)
            enhanced = enhance.Step(now.number, lgm->GetMovie()->Find("LGM.ModeAfterSelectFish.btnjinhua"));
        auto* screen = dynamic_cast<DlgCharacterStrengthen*>(lgm->GetDlg(LGM::DLG_CHARACTER_STRENGTHEN));
        if (stoneBought) {
            DlgBase* shop = lgm->GetDlg(LGM::DLG_SHOP);
            shopFromScreen = shop && shop->IsShow() && shop->GetLastDlg() == screen && screen && !screen->IsShow();
            return;
        }
        Game* game = Game::s_instance.get();
        if (!enhanced || !screen || !screen->IsShow() || !game || game->m_vecStrengthenInfo.empty())
            return;
        st_strengthen_window& window = screen->Window();
        if (!windowOpen) {
            if (!screen->Entries().empty())
                slotTap.Step(now.number,
                             lgm->GetMovie()->Find("LGM.modelGrowup.bgattributegroup.group.bgattributeoptions01"));
            windowOpen = window.isVisible();
            return;
        }
        if (!rolled) {
            rolled = roll.Step(now.number, lgm->GetMovie()->Find("LGM.modelGrowup.bgwindow.btn02"));
            return;
        }
        revealing = revealing || window.m_state == st_strengthen_window::STATE_REVEALING;
        if (revealing && !revealedFrame && window.m_state == st_strengthen_window::STATE_IDLE)
            revealedFrame = now.number;
        if (revealedFrame && !captured && now.number >= revealedFrame + 5) {
            rolledText = homeloading::ClipText(lgm, "LGM.modelGrowup.bgwindow.text01");
            background = screen->HasBackground();
            EffectManager* effects = EffectManager::s_instance.get();
            glowing = effects && effects->IsAlive(window.shownEffect());
            captured = now.read(frame);
        }
        if (captured && !keptTapped)
            keptTapped = keep.Step(now.number, lgm->GetMovie()->Find("LGM.modelGrowup.bgwindow.btn01"));
        carousel = screen->Carousel().m_itemCount;
        const int selected = screen->GetSelected();
        if (!kept) {
            const auto& slots = game->m_vecStrengthenInfo[size_t(selected)].attributes;
            kept = keptTapped && !slots.empty() && slots[0].detail3 == 25;
            return;
        }
        // The window closed, a drag to the left along the carousel brings the next fish to
        // the middle and its attributes into the list.
        if (!closed) {
            closed = close.Step(now.number, lgm->GetMovie()->Find("LGM.modelGrowup.bgwindow.btnWindowClose"));
            return;
        }
        if (window.isVisible())
            return;
        if (!dragFrame) {
            EndToEndRun::ScreenPointOf(lgm->GetMovie()->Find("LGM.modelGrowup.bggroup01.btnscroll01"), dragX, dragY);
            EndToEndRun::Touch(true, dragX, dragY);
            dragFrame = now.number;
            firstSelected = selected;
            firstFish = game->m_vecStrengthenInfo[size_t(selected)].characterId;
            return;
        }
        // That fish has reached its limit: the stone entry before its second slot offers the
        // stone, which the player lacks, so a confirm buys it in the shop over this screen.
        if (movedTo >= 0) {
            if (!stoneTapped && now.number >= movedFrame + 30) {
                stoneListed = screen->Entries().size() == 3 && !screen->Entries()[1].first;
                if (!stoneListed)
                    return;
                stoneTapped = stone.Step(
                    now.number, lgm->GetMovie()->Find("LGM.modelGrowup.bgattributegroup.group.bgattributeoptions02"));
            } else if (stoneTapped && !stoneBought) {
                stoneOffer = stoneOffer || testkit::ShownYesButton() != nullptr;
                stoneBought = confirm.Step(now.number, testkit::ShownYesButton());
            }
            return;
        }
        const uint64_t at = now.number - dragFrame;
        if (at <= 8)
            EndToEndRun::TouchMoved(dragX - 30.0f * float(at), dragY);
        else if (at == 10)
            EndToEndRun::Touch(false, dragX - 240.0f, dragY);
        else if (at > 10 && selected != firstSelected && selected >= 0 &&
                 size_t(selected) < game->m_vecStrengthenInfo.size()) {
            movedTo = selected;
            movedFrame = now.number;
            movedFish = game->m_vecStrengthenInfo[size_t(selected)].characterId;
        }
    });
    run.StopWhen([&] { return shopFromScreen; });
    ASSERT_EQ(run.RunClient(kLastFrame), 0);

    ASSERT_NE(tapFrame, 0u) << "no fish swam through the middle of the screen";
    ASSERT_TRUE(panelShown);
    ASSERT_TRUE(enhanced) << "the panel's enhancement button was not tapped";
    ASSERT_TRUE(windowOpen) << "a tap on the first slot did not open the roll window";
    ASSERT_TRUE(rolled);
    ASSERT_TRUE(captured) << "the roll was never revealed";
    EXPECT_EQ("Anger +25", rolledText);
    EXPECT_TRUE(background) << "the kit's background picture did not load";
    EXPECT_EQ(7, carousel) << "three fish and two empty places on either side";
    EXPECT_TRUE(kept) << "the kept result never reached the slot";
    EXPECT_TRUE(glowing) << "the resting ball has no effect";
    ASSERT_GE(movedTo, 0) << "the drag did not bring another fish to the middle";
    EXPECT_GT(movedTo, firstSelected) << "a drag to the left brings a later fish";
    EXPECT_NE(firstFish, movedFish);
    EXPECT_TRUE(stoneListed) << "the fish at its limit lists no stone before its second slot";
    EXPECT_TRUE(stoneOffer) << "a tap on the stone entry offered nothing";
    EXPECT_TRUE(shopFromScreen) << "buying the stone did not open the shop over this screen";
    const std::vector<std::string> lines = run.ServerLines();
    EXPECT_EQ(2u, testkit::LinesWith(lines, " ENHANCE_CHARACTER_ATTR")) << "the query and the roll";
    EXPECT_EQ(1u, testkit::LinesWith(lines, "SAVE_ENHANCE_CHARACTER_ATTR"));
    // The whole roll window once the reveal has settled: stars, the lit ball, the rolled result
    // beside the current value, the outcomes and the buttons.
    const testkit::RgbaImage side = testkit::cropImage(frame, 60, 30, 360, 270);
    const std::string mismatch =
        testkit::matchReference(side, testkit::ReferencePath("enhance_roll.png"), "enhance_roll", 8, 0.01);
    EXPECT_TRUE(mismatch.empty()) << mismatch;
}
