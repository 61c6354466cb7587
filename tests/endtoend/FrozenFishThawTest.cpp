// A frozen fish thawed by its teammate: the server freezes the hero (its state flags) and the
// second player, on the hero's side, throws item 13 at it. The item spares the thrower's team, so
// the hero reports no hit, yet it lifts the hero's freezes: the client sends the item effects of
// the nine freezing items (2397), in their order, before anything else of the throw.
#include "EndToEndRun.h"
#include "QuietNetwork.h"
#include "RoadToMap.h"

#include "Game/Network/CGameSession.h"
#include "Game/game/Game.h"
#include "Game/game/entities/Actors/Hero.h"
#include "Game/game/entities/Actors/ObjectMgr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The items a thaw's effects name, from the server's log of what the client sent.
std::vector<std::string> ThawReports(const std::vector<std::string>& lines)
{
    std::vector<std::string> items;
    for (const std::string& line : lines) {
        if (line.find("0x095D TRIGGER_ITEM_EFFECT") == std::string::npos)
            continue;
        const size_t at = line.find("item=");
        if (at != std::string::npos)
            items.push_back(line.substr(at + 5, line.find_first_not_of("0123456789", at + 5) - at - 5));
    }
    return items;
}

} // namespace

TEST(EndToEnd, ATeammatesThawLiftsTheFrozenHerosFreezes)
{
    testkit::EndToEndRun run;
    ASSERT_TRUE(run.Ok()) << "the content kit could not write its data directory";
    const std::string scenario = run.DataDir() + "/../thaw.scenario";
    {
        std::ofstream out(scenario);
        out << "match.creatures_after = 154\nmatch.throw_item = 13\nmatch.hero_frozen = 1\n"
            // The full layer of the second player: the hero's team, with an aura of its own.
            << "match.other_aura = 7201\n";
    }
    std::string error;
    ASSERT_TRUE(run.StartServer(error, {"--scenario", scenario})) << error;

    // Asked on a fixed frame once play has begun, so the throw lands on the same frames every run.
    constexpr uint64_t kAskAfterPlay = 120;
    constexpr uint64_t kAskFrame = 260;
    constexpr uint64_t kRestAfterLanding = 30;
    testkit::RoadSeen road;
    uint64_t askedFrame = 0;
    uint64_t frozenFrame = 0;
    uint64_t bulletFrame = 0;
    uint64_t bulletGoneFrame = 0;
    bool captured = false;
    testkit::RgbaImage frameAfter;
    const std::string discovery = run.DiscoveryUrl();
    testkit::ScriptRoadToMap(run, discovery, 2000, &road,
                             [&](testkit::EndToEndRun::Frame& frame, CGameSession& session, Game&) {
        Hero* hero = session.GetHero();
        ObjectMgr* objects = ObjectMgr::s_instance.get();
        if (!road.playFrame || !hero || !objects)
            return;
        if (!askedFrame && frame.number >= std::max(road.playFrame + kAskAfterPlay, kAskFrame)) {
            session.SendUseEffectExpression(_UserId("10002"), "", 1, false);
            askedFrame = frame.number;
        }
        if (!frozenFrame && hero->IsFrozen())
            frozenFrame = frame.number;
        if (!bulletFrame && objects->BulletCount() > 0)
            bulletFrame = frame.number;
        if (bulletFrame && !bulletGoneFrame && objects->BulletCount() == 0)
            bulletGoneFrame = frame.number;
        if (bulletGoneFrame && !captured && frame.number >= bulletGoneFrame + kRestAfterLanding &&
            testkit::MatchHasBegun())
            captured = frame.read(frameAfter);
    });
    testkit::QuietNetwork network(run);
    run.EachFrame(1, 2000, [&network](testkit::EndToEndRun::Frame&) { network.Wait(std::chrono::milliseconds(10)); });
    run.StopWhen([&] { return captured; });
    ASSERT_EQ(run.RunClient(2000), 0);

    ASSERT_NE(road.playFrame, 0u) << "the match never started to play";
    ASSERT_NE(frozenFrame, 0u) << "the server's freeze never reached the hero";
    ASSERT_NE(bulletFrame, 0u) << "no thrown item flew";
    ASSERT_NE(bulletGoneFrame, 0u) << "the thrown item never ended";
    const std::vector<std::string> lines = run.ServerLines();
    const std::vector<std::string> thaw = {"5", "17", "23", "37", "45", "69", "71", "84", "89"};
    EXPECT_EQ(thaw, ThawReports(lines)) << "the thaw did not lift the freezes, or reported more";
    for (const std::string& line : lines)
        EXPECT_EQ(line.find("0x0966 HIT_BULLET"), std::string::npos) << "the thrower's own side was hit: " << line;

    ASSERT_TRUE(captured);
    const std::string mismatch =
        testkit::matchReference(frameAfter, testkit::ReferencePath("frozen_thaw.png"), "frozen_thaw", 8, 0.01);
    EXPECT_TRUE(mismatch.empty()) << mismatch;
}
