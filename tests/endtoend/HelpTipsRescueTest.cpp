// A teammate's call for help in the running client: once the match plays, the second player, on
// the hero's side (its create carries its team), is eaten into a fake death and its bubble calls
// for help until the hero rescues it; meanwhile it lies as bones, then under its tomb.
#include "EndToEndRun.h"
#include "RoadToMap.h"
#include "ScreenLookups.h"

#include "EffectEditor/Efflib/EffectManager.h"
#include "Game/Network/CGameSession.h"
#include "Game/engine/3d/Model.h"
#include "Game/game/Game.h"
#include "Game/game/entities/Actors/Hero.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/PlayGround.h"
#include "Game/game/entities/Actors/Player.h"
#include "Game/game/entities/Actors/PlayerTuning.h"
#include "Game/menu/IGM.h"

#include <gtest/gtest.h>

#include <string>

namespace helptips {

struct HelpSeen {
    uint64_t playingFrame = 0, askedFrame = 0, bubbleFrame = 0, rescuedFrame = 0;
    std::string text;
    // The eaten teammate lay as bones, then under its tomb with the cemetery effect.
    bool bones = false, tomb = false, cemetery = false;
};

// The eaten teammate's body through its death: bones for the stick time, then the tomb.
void WatchTheFallenMate(const PlayGround& ground, const Hero& hero, HelpSeen& seen)
{
    for (GameUnit* unit : ground.m_unitList) {
        auto* mate = dynamic_cast<Player*>(unit);
        if (!mate || mate == &hero || !mate->IsInFakeDeath() || !mate->GetModel())
            continue;
        if (mate->m_cinematicTimer < _stick_time) {
            seen.bones = seen.bones || mate->GetModel()->IsSameFileName("model/item/bone/bone.bdae");
            continue;
        }
        seen.tomb = seen.tomb || mate->GetModel()->IsSameFileName("model/item/tombstone.bdae");
        EffectManager* effects = EffectManager::s_instance.get();
        seen.cemetery = seen.cemetery || (effects && effects->IsAlive(mate->m_tombstoneEffect));
    }
}

bool BubbleShown()
{
    const fplayer::character* slot = testkit::MatchClip("IGM.modelchatbubbleicegroup.chatbubble01");
    return slot && slot->m_visible;
}

} // namespace helptips

TEST(EndToEnd, AFrozenTeammateCallsForHelpUntilRescued)
{
    testkit::EndToEndRun run;
    ASSERT_TRUE(run.Ok()) << "the content kit could not write its data directory";
    std::string error;
    ASSERT_TRUE(run.StartServerWithScenario(
        "rescue", "match.rescue_after = 2419\nmatch.rescue_ms = 1500\nmatch.other_aura = 7201\n", error))
        << error;

    constexpr uint64_t kLastFrame = 2000;
    testkit::RoadSeen road;
    helptips::HelpSeen seen;
    testkit::ScriptRoadToMap(run, run.DiscoveryUrl(), kLastFrame, &road,
                             [&](testkit::EndToEndRun::Frame& frame, CGameSession& session, Game&) {
        PlayGround* ground = MatchPlayGround();
        Hero* hero = ObjectMgr::FindHero();
        if (!road.playFrame || !ground || !hero || !ground->Playing())
            return;
        if (!seen.playingFrame)
            seen.playingFrame = frame.number;
        // A resume is the request after which the server's teammate is eaten.
        if (!seen.askedFrame && frame.number >= seen.playingFrame + 10) {
            session.SendPauseGame(0);
            seen.askedFrame = frame.number;
        }
        helptips::WatchTheFallenMate(*ground, *hero, seen);
        if (!seen.bubbleFrame && helptips::BubbleShown()) {
            seen.bubbleFrame = frame.number;
            seen.text = testkit::MatchFieldText("IGM.modelchatbubbleicegroup.chatbubble01.txtpopwaitchat");
        }
        if (seen.bubbleFrame && !seen.rescuedFrame && !helptips::BubbleShown())
            seen.rescuedFrame = frame.number;
    });
    run.StopWhen([&] { return seen.rescuedFrame != 0; });
    ASSERT_EQ(run.RunClient(kLastFrame), 0);

    ASSERT_NE(seen.askedFrame, 0u) << "the match never played";
    ASSERT_NE(seen.bubbleFrame, 0u) << "the frozen teammate never called for help";
    EXPECT_FALSE(seen.text.empty());
    EXPECT_NE(seen.rescuedFrame, 0u) << "the bubble stayed after the rescue";
    EXPECT_TRUE(seen.bones) << "the eaten teammate never lay as bones";
    EXPECT_TRUE(seen.tomb) << "the eaten teammate never lay under its tomb";
    EXPECT_TRUE(seen.cemetery) << "the tomb showed no cemetery effect";
    const std::vector<std::string> lines = run.ServerLines();
    EXPECT_FALSE(testkit::LineWith(lines, {"-> 0x0979"}).empty()) << "no rescue sent";
}
