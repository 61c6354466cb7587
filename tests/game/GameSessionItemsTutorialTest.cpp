// The hero's pick-ups while a tutorial shows: the tutorial manager runs the script step the
// pick-ups count for.
#include "Game/Network/CGameSession.h"
#include "Game/game/TuitionParser.h"
#include "Game/game/entities/Actors/GameUnit.h"
#include "Game/game/entities/Actors/Hero.h"
#include "Game/menu/TuitionMgr.h"
#include "support/ActorPackets.h"
#include "support/DropSingleton.h"
#include "support/HeroItemsFixture.h"
#include "support/PacketRecordWriter.h"
#include "support/TutorialScript.h"
#include "support/UiStringsFixture.h"

#include <gtest/gtest.h>

namespace {

using testkit::BodyWriter;

class GameSessionItemsTutorialTest : public testkit::HeroItemsFixture {
protected:
    void TearDown() override
    {
        testkit::DropSingleton<TuitionMgr>();
        HeroItemsFixture::TearDown();
    }
};

// While a tutorial shows, the hero's pick-ups are counted and the last remembered; another
// unit's are not.
TEST_F(GameSessionItemsTutorialTest, TheTutorialCountsTheHerosPickUps)
{
    GameUnit* other = Spawn(KIND_PLAYER, 2);
    Receive(2394, BodyWriter().guid(hero->GetGUID()).u32(5).str());
    EXPECT_EQ(-1, parser->m_gotItemType) << "no tutorial";
    // A step that waits for three items of type 5.
    Tuition step = testkit::TutorialStep(1, 0, 0);
    step.m_completeNum = 1;
    step.m_completeType[0] = 7;
    step.m_completeParam1[0] = 5;
    step.m_completeParam2[0] = 3;
    testkit::AddTutorialSteps({step});
    testkit::StartTutorial(0);
    TuitionMgr::instance()->Update(16);
    Receive(2394, BodyWriter().guid(hero->GetGUID()).u32(5).str());
    Receive(2394, BodyWriter().guid(hero->GetGUID()).u32(5).str());
    Receive(2394, BodyWriter().guid(other->GetGUID()).u32(6).str());
    EXPECT_EQ(2, parser->m_gotItemNum);
    EXPECT_EQ(5, parser->m_gotItemType);
}

} // namespace
