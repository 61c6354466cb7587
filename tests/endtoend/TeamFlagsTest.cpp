// The two team flags come with the match beside the hero: the one of the hero's side is painted
// with the blue picture, the other side's with the red one, and both show so in the frame. A
// creature of the hero's side beside them is a quest giver with a quest to take: the quest's head
// icon floats over it, above its back, and its picture is drawn there.
#include "EndToEndRun.h"
#include "RoadToMap.h"

#include "Game/Network/CGameSession.h"
#include "Game/engine/2d/IconMgr.h"
#include "Game/engine/3d/IconBillboard.h"
#include "Game/engine/3d/Model.h"
#include "Game/engine/3d/SceneMgr.h"
#include "Game/game/Game.h"
#include "Game/game/entities/Actors/GameNPC.h"
#include "Game/game/entities/Actors/NPC.h"
#include "Game/game/entities/Actors/ObjectServer.h"
#include "content_kit/KitFiles.h"
#include "eng/video/ITexture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// The scenario's pickups (from 0x180A00000020): the hero's side's flag, the other side's, then
// the quest giver.
constexpr uint64_t kTeamFlags[] = {0x180A00000020ULL, 0x180A00000021ULL};
constexpr uint64_t kQuestGiver = 0x180A00000022ULL;
// Frames after the match has begun before the picture, so that both flags stand at rest.
constexpr uint64_t kTeamFlagsSettleFrames = 30;
// Frames after that within which the head icon must have been drawn.
constexpr uint64_t kTeamFlagsIconFrames = 30;

struct TeamFlagsSeen {
    uint64_t begunFrame = 0;
    std::string picture[2];
    int team[2] = {-2, -2};
    std::string giverIcon;
    bool giverIconShown = false;
    bool giverIconLoads = false;
    // Screen points of the giver and of its icon.
    eng::core::vector2d<float> giverAt, iconAt;
    bool pointsKnown = false;
    bool captured = false;
};

std::string TeamFlagPicture(const GameNPC* flag)
{
    if (!flag || !flag->GetModel())
        return "(no body)";
    const auto texture = flag->GetModel()->GetTexture("item");
    return texture ? texture->getName() : "(no picture)";
}

// Pixels near the kit's yellow "quest to take" icon within `side` x `side` around a screen point.
int TeamFlagsIconPixels(const testkit::RgbaImage& frame, const eng::core::vector2d<float>& at, int side)
{
    const uint8_t yellow[3] = {0xF0, 0xD0, 0x20};
    int n = 0;
    for (int y = int(at.Y) - side / 2; y < int(at.Y) + side / 2; ++y)
        for (int x = int(at.X) - side / 2; x < int(at.X) + side / 2; ++x) {
            if (x < 0 || y < 0 || x >= frame.width || y >= frame.height)
                continue;
            const uint8_t* p = frame.at(x, y);
            n += std::abs(p[0] - yellow[0]) < 48 && std::abs(p[1] - yellow[1]) < 48 && std::abs(p[2] - yellow[2]) < 48;
        }
    return n;
}

} // namespace

TEST(EndToEnd, TeamFlagsShowTheirSidesColoursAndAQuestGiverItsIcon)
{
    testkit::EndToEndRun run;
    ASSERT_TRUE(run.Ok()) << "the content kit could not write its data directory";
    // The hero is on side 0: flag 56 is its own side's, 57 the other's, in front of it, and the
    // creature of its side between them (status 5: a quest to take).
    const std::string pickups = "match.pickups = " + std::to_string(kit::kKitFlagEntries[0]) + ":0:3:-10:0," +
                                std::to_string(kit::kKitFlagEntries[1]) + ":0:-3:-10:1,7001:0:0:-12:0\n" +
                                "match.quest_givers = 2:5\n";
    std::string error;
    ASSERT_TRUE(run.StartServerWithScenario("flags.scenario", pickups, error)) << error;

    testkit::RoadSeen road;
    TeamFlagsSeen seen;
    testkit::RgbaImage shot;
    const std::string discovery = run.DiscoveryUrl();
    testkit::ScriptRoadToMap(run, discovery, 2000, &road,
                             [&](testkit::EndToEndRun::Frame& frame, CGameSession&, Game&) {
        if (!road.playFrame || seen.captured || !testkit::MatchHasBegun())
            return;
        if (!seen.begunFrame)
            seen.begunFrame = frame.number;
        if (frame.number < seen.begunFrame + kTeamFlagsSettleFrames)
            return;
        for (int i = 0; i < 2; ++i) {
            const auto* flag = dynamic_cast<const GameNPC*>(ObjectServer::FindUnit(kTeamFlags[i]));
            seen.picture[i] = TeamFlagPicture(flag);
            seen.team[i] = flag ? flag->GetTeamId() : -2;
        }
        if (const auto* giver = dynamic_cast<const NPC*>(ObjectServer::FindUnit(kQuestGiver))) {
            seen.giverIcon = giver->GetHeadIconName();
            seen.giverIconShown = giver->m_headIcon != 0;
            IconMgr* icons = IconMgr::s_instance.get();
            seen.giverIconLoads = icons && icons->AddIcon(seen.giverIcon.c_str(), false) != nullptr;
            const auto* icon = reinterpret_cast<const IconBillboard*>(giver->m_headIcon);
            seen.pointsKnown = icon && Get2DPointFrom3DPosition(giver->GetPosition(), seen.giverAt) &&
                               Get2DPointFrom3DPosition(icon->getAbsolutePosition(), seen.iconAt);
        }
        // On a loaded machine the icon may miss a frame: the picture is the first frame that has
        // it, within a second of the flags coming to rest.
        const bool read = frame.read(shot);
        seen.captured = read && (!seen.pointsKnown || TeamFlagsIconPixels(shot, seen.iconAt, 12) >= 6 ||
                                 frame.number >= seen.begunFrame + kTeamFlagsSettleFrames + kTeamFlagsIconFrames);
    });
    run.StopWhen([&] { return seen.captured; }, 2);
    ASSERT_EQ(run.RunClient(2000), 0);

    ASSERT_NE(road.playFrame, 0u) << "the match never started to play";
    ASSERT_TRUE(seen.captured);
    EXPECT_EQ(seen.team[0], 0);
    EXPECT_EQ(seen.team[1], 1);
    EXPECT_NE(seen.picture[0].find("item_flag_blue.tga"), std::string::npos) << seen.picture[0];
    EXPECT_NE(seen.picture[1].find("item_flag_red.tga"), std::string::npos) << seen.picture[1];
    EXPECT_EQ(seen.giverIcon, "ui/icons/head/ui_head_questavailable.png");
    EXPECT_TRUE(seen.giverIconShown) << "the quest giver shows no head icon";
    EXPECT_TRUE(seen.giverIconLoads) << "the head icon's picture is missing";
    const std::string mismatch =
        testkit::matchReference(shot, testkit::ReferencePath("team_flags.png"), "team_flags", 8, 0.01);
    EXPECT_TRUE(mismatch.empty()) << mismatch;
    // The icon rides over the creature's back, and its few yellow pixels are there: the whole
    // frame's share of differences could not tell.
    ASSERT_TRUE(seen.pointsKnown);
    EXPECT_LT(seen.iconAt.Y, seen.giverAt.Y - 2) << "the icon floats above the creature";
    EXPECT_GE(TeamFlagsIconPixels(shot, seen.iconAt, 12), 6) << "the head icon's picture is not in the frame";
}
