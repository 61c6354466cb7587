// A fish's eyes over simulated frames: the expressions the hero sends (2401), scared and
// ferocious looks from the units near it, blinking, held expressions and the menu button.
#include "Game/Network/CGameSession.h"
#include "Game/engine/3d/Model.h"
#include "Game/game/entities/Actors/ExpressionStateManager.h"
#include "Game/game/MatchTuning.h"
#include "Game/game/entities/Actors/GameNPC.h"
#include "Game/game/entities/Actors/GameUnit.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "base/network/NetPacket.h"
#include "support/ActorPackets.h"
#include "Game/game/entities/Actors/PlayGround.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

// The simulated clock moves in whole frames, so each time a test measures is a multiple of 33, and
// the bounds below leave room for that rounding.
constexpr int kFrameMs = 33;

// One fish stands on a bare play ground and counts as the hero; tests add neighbours, step an
// expression manager through frames with Run and look at the changes and at the packets caught in
// sent. Ground's list holds plain pointers to units owned elsewhere, with the fish first, so
// cutting it to one entry leaves the fish alone.
class ExpressionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        session = CGameSession::newInstance();
        // Packets of other opcodes are dropped here, so an empty sent speaks of expressions alone.
        // The bytes are copied so that they can be read after the send has returned.
        session->m_sendTap = [this](const INetPacket& p) {
            if (p.GetOpcode() == ExpressionStateManager::kExpressionOpcode)
                sent.push_back(std::string(reinterpret_cast<const char*>(p.Data()), p.Size()));
        };
        fish.SetGUID(MakeGuid(KIND_PLAYER, 1));
        fish.m_pModel = new Model();
        fish.SetPlayGround(&ground);
        fish.m_team = 1;
        // Makes this fish the focus hero; a manager whose unit has another GUID changes its look
        // without a packet.
        ObjectMgr::instance()->SetHeroGuid(fish.GetGUID());
        ground.m_unitList.push_back(&fish);
    }
    void TearDown() override
    {
        // The list is emptied while its units still exist, as the neighbours and the fish are
        // destroyed with the fixture, after this.
        ground.m_unitList.clear();
        testkit::DropActorRegistries();
        // Cleared before the delete so that the static pointer never names a session that is gone.
        CGameSession::s_instance = nullptr;
        delete session;
    }
    // Puts a unit on the x axis, by default on the side against the fish's team 1. The unit lives
    // on the heap and neighbours owns it, so the returned reference and the pointer in the
    // ground's list stay good when the vector grows.
    GameUnit& AddNeighbour(float distance, int level, int team = 2)
    {
        auto unit = std::make_unique<GameUnit>(KIND_PLAYER);
        unit->SetPosition(distance, 0, 0);
        unit->m_level = level;
        unit->m_team = team;
        ground.m_unitList.push_back(unit.get());
        neighbours.push_back(std::move(unit));
        return *neighbours.back();
    }
    // Runs frames for about ms, noting each change of expression with its time.
    std::vector<std::pair<int, int>> Run(ExpressionStateManager& eyes, int ms)
    {
        std::vector<std::pair<int, int>> changes;
        // Time starts anew with each call and stops at the last whole frame: 1100 ms gives 33
        // frames and ends at 1089. A choice made between two runs is not noted, since the
        // comparison spans just the update.
        for (int t = kFrameMs; t <= ms; t += kFrameMs) {
            const int before = eyes.GetCurrentExpression();
            eyes.Update(kFrameMs);
            if (eyes.GetCurrentExpression() != before)
                changes.push_back({t, eyes.GetCurrentExpression()});
        }
        return changes;
    }

    CGameSession* session = nullptr;
    std::vector<std::string> sent;
    // Declared before the units so that it is destroyed after them; the fish holds a pointer to
    // it.
    PlayGround ground;
    GameUnit fish{KIND_PLAYER};
    std::vector<std::unique_ptr<GameUnit>> neighbours;
};

TEST_F(ExpressionTest, TheHerosChoiceIsSentOnceAndOnlyWhenItChanges)
{
    ExpressionStateManager eyes(&fish);
    eyes.SetCurrentExpression(ExpressionStateManager::EXPRESSION_FEROCITY, true);
    eyes.SetCurrentExpression(ExpressionStateManager::EXPRESSION_FEROCITY, true);
    ASSERT_EQ(1u, sent.size());
    // Eight bytes of GUID followed by four of expression; they are copied out because the string's
    // data need not be aligned for wider reads.
    ASSERT_EQ(12u, sent[0].size());
    uint64_t guid = 0;
    int32_t expression = 0;
    std::memcpy(&guid, sent[0].data(), 8);
    std::memcpy(&expression, sent[0].data() + 8, 4);
    EXPECT_EQ(fish.GetGUID(), guid);
    EXPECT_EQ(3, expression);

    GameUnit other(KIND_PLAYER);
    other.SetGUID(MakeGuid(KIND_PLAYER, 9));
    other.m_pModel = new Model();
    ExpressionStateManager theirs(&other);
    theirs.SetCurrentExpression(ExpressionStateManager::EXPRESSION_HAPPY, true);
    EXPECT_EQ(1u, sent.size()) << "only the focus hero reports";
    EXPECT_EQ(ExpressionStateManager::EXPRESSION_HAPPY, theirs.GetCurrentExpression());
}

TEST_F(ExpressionTest, ABiggerEnemyNearScaresTheHeroWithoutAPacket)
{
    ExpressionStateManager eyes(&fish);
    eyes.Init();
    EXPECT_EQ(ExpressionStateManager::EXPRESSION_HAPPY, eyes.GetCurrentExpression());
    AddNeighbour(10, 3);
    AddNeighbour(5, 3, 1); // a bigger teammate is no threat
    // Init leaves a happy look, which is held for about a second, so the run is long enough for it
    // to end and for fear to follow.
    const auto changes = Run(eyes, 2500);
    ASSERT_FALSE(changes.empty());
    EXPECT_EQ(ExpressionStateManager::EXPRESSION_SCARED, eyes.GetCurrentExpression());
    EXPECT_TRUE(sent.empty());
    // The enemy was added first, so front() is that one and not the teammate. A single frame is
    // then enough to drop the scared look.
    neighbours.front()->SetPosition(40, 0, 0);
    Run(eyes, kFrameMs);
    EXPECT_EQ(ExpressionStateManager::EXPRESSION_NORMAL, eyes.GetCurrentExpression()) << "the threat left";
}

TEST_F(ExpressionTest, TheBaseCreatureFearsComputerFishOfAnySize)
{
    // The id is global and must be put back for other tests. The loop uses EXPECT, which does not
    // leave the test on a failure, so the restore at the end is reached.
    const int keptBase = _base_proto_id;
    NPCPrototype baseRow;
    baseRow.id = 77;
    const struct {
        int baseProto;
        bool ai;
        int expected;
    } rows[] = {
        {77, true, ExpressionStateManager::EXPRESSION_SCARED},
        {77, false, ExpressionStateManager::EXPRESSION_NORMAL},
        {78, true, ExpressionStateManager::EXPRESSION_NORMAL},
    };
    // Fear here needs both a creature whose prototype id equals the base id and a computer fish:
    // 77 with an AI neighbour scares, while either condition alone leaves the look normal.
    for (const auto& row : rows) {
        _base_proto_id = row.baseProto;
        GameNPC creature(-1);
        creature.SetGUID(MakeGuid(KIND_NPC, 4));
        creature.m_proto = &baseRow;
        creature.m_pModel = new Model();
        creature.m_pPlayGround = &ground;
        creature.m_team = 1;
        creature.m_level = 2;
        ground.m_unitList.resize(1);
        ground.m_unitList.push_back(&creature);
        // A computer fish of the creature's own size, of the other side.
        AddNeighbour(10, 2).m_isAI = row.ai;
        ExpressionStateManager eyes(&creature);
        // Far longer than the run, so no blink can stand in for the expected look.
        eyes.m_blinkDelay = 100000;
        Run(eyes, 1100);
        EXPECT_EQ(row.expected, eyes.GetCurrentExpression()) << row.baseProto << (row.ai ? " ai" : "");
        // The creature dies at the end of this pass, so its pointer has to leave the list first;
        // the row's neighbour goes with it.
        ground.m_unitList.resize(1);
    }
    _base_proto_id = keptBase;
}

TEST_F(ExpressionTest, AnEnemyAtExactly20IsFar)
{
    const struct {
        float distance;
        int level;
        int expected;
    } rows[] = {
        {20.0f, 3, ExpressionStateManager::EXPRESSION_NORMAL},
        {19.9f, 3, ExpressionStateManager::EXPRESSION_SCARED},
        {19.9f, 0, ExpressionStateManager::EXPRESSION_FEROCITY},
        {19.9f, 1, ExpressionStateManager::EXPRESSION_NORMAL},
    };
    // The first two rows differ in distance alone, which shows that the limit itself is outside.
    // At 19.9 the level decides: 3 scares, 0 makes ferocious and 1 does neither.
    for (const auto& row : rows) {
        ground.m_unitList.resize(1);
        ExpressionStateManager eyes(&fish);
        eyes.m_blinkDelay = 100000;
        AddNeighbour(row.distance, row.level);
        Run(eyes, 1100);
        EXPECT_EQ(row.expected, eyes.GetCurrentExpression()) << row.distance << " level " << row.level;
    }
}

TEST_F(ExpressionTest, ThreeBlinksThenAPause)
{
    ExpressionStateManager eyes(&fish);
    // The blink state is set by hand so that the count and the first wait are known.
    eyes.m_blinksLeft = 3;
    eyes.m_blinkDelay = 400;
    const auto changes = Run(eyes, 3000);
    std::vector<int> closings, openings;
    // Any change to something other than closed eyes counts as an opening.
    for (const auto& [t, expression] : changes)
        (expression == ExpressionStateManager::EXPRESSION_CLOSEEYE ? closings : openings).push_back(t);
    ASSERT_EQ(3u, closings.size()) << "three closings, then at least 3 s of pause";
    ASSERT_EQ(3u, openings.size());
    // In frames of 33 ms a shut eye lasts 198 or 231 ms within these bounds, and the gap between
    // blinks can only be 429 ms, the first multiple above 400.
    for (size_t i = 0; i < 3; ++i) {
        const int shut = openings[i] - closings[i];
        EXPECT_GE(shut, 190) << i;
        EXPECT_LE(shut, 240) << i;
        if (i > 0) {
            const int gap = closings[i] - openings[i - 1];
            EXPECT_GT(gap, 400) << i;
            EXPECT_LE(gap, 400 + kFrameMs) << i;
        }
    }
    // After the third blink a new pause and a new count have been picked; they vary, so ranges are
    // checked.
    EXPECT_GE(eyes.m_blinkDelay, 3000);
    EXPECT_LE(eyes.m_blinkDelay, 8000);
    EXPECT_GE(eyes.m_blinksLeft, 1);
    EXPECT_LE(eyes.m_blinksLeft, 3);
}

TEST_F(ExpressionTest, HeldExpressionsReturnToNormal)
{
    ExpressionStateManager eyes(&fish);
    eyes.m_blinkDelay = 100000;
    eyes.SetCurrentExpression(ExpressionStateManager::EXPRESSION_HAPPY, false);
    auto changes = Run(eyes, 1200);
    ASSERT_EQ(1u, changes.size());
    // The first frame past a second is at 1023 ms, and the run goes on to 1188.
    EXPECT_GT(changes[0].first, 1000);
    EXPECT_EQ(ExpressionStateManager::EXPRESSION_NORMAL, changes[0].second);

    // The hit look is driven by a status flag as well as by the choice; when the look ends the
    // flag must be down too, or the hit would show again.
    eyes.SetUpdateStatus(ExpressionStateManager::EXPRESSION_BEHIT, true);
    eyes.SetCurrentExpression(ExpressionStateManager::EXPRESSION_BEHIT, false);
    Run(eyes, 1100);
    EXPECT_EQ(ExpressionStateManager::EXPRESSION_NORMAL, eyes.GetCurrentExpression());
    EXPECT_FALSE(eyes.GetUpdateStatus(ExpressionStateManager::EXPRESSION_BEHIT)) << "a hit shows once";
    EXPECT_FALSE(eyes.GetUpdateStatus(6));

    eyes.m_enabled = false;
    eyes.SetCurrentExpression(ExpressionStateManager::EXPRESSION_HAPPY, false);
    // Happy was chosen before the run and would normally end after about a second; no change in
    // 2000 ms means that its time does not run out while disabled.
    EXPECT_TRUE(Run(eyes, 2000).empty()) << "a disabled manager holds still";
}

// Happy chosen again after being left early shows its whole second, not what was left of it.
TEST_F(ExpressionTest, AHeldExpressionChosenAgainShowsItsWholeTime)
{
    ExpressionStateManager eyes(&fish);
    eyes.m_blinkDelay = 100000;
    eyes.SetCurrentExpression(ExpressionStateManager::EXPRESSION_HAPPY, false);
    // Exactly 20 frames, which use up 660 ms of the happy look's second without ending it.
    EXPECT_TRUE(Run(eyes, 660).empty());
    eyes.SetCurrentExpression(ExpressionStateManager::EXPRESSION_FEROCITY, false);
    Run(eyes, kFrameMs);
    ASSERT_EQ(ExpressionStateManager::EXPRESSION_NORMAL, eyes.GetCurrentExpression()) << "no prey: back to normal";
    eyes.SetCurrentExpression(ExpressionStateManager::EXPRESSION_HAPPY, false);
    const auto changes = Run(eyes, 1200);
    ASSERT_EQ(1u, changes.size());
    // Had the earlier 660 ms still counted, the look would have ended after some 340 ms.
    EXPECT_GT(changes[0].first, 1000);
}

TEST_F(ExpressionTest, FiveMenuClicksCycleBack)
{
    ExpressionStateManagerForDLG eyes(nullptr, nullptr, nullptr);
    // No real expression is -1, so even a request for expression 0 differs from the current one.
    EXPECT_EQ(-1, eyes.GetCurrentExpression()) << "the first request always applies";
    std::vector<int> shown;
    for (int i = 0; i < 5; ++i) {
        eyes.OnClicked();
        shown.push_back(eyes.GetCurrentExpression());
    }
    // The button's index and the expression shown are different numbers: the clicks walk through
    // 4, 3, 2, 5 and 0, and the fifth brings the index back to 0.
    EXPECT_EQ((std::vector<int>{4, 3, 2, 5, 0}), shown);
    EXPECT_EQ(0, eyes.GetButtonIndex());
    // Indexes past either end fall back to expression 0.
    EXPECT_EQ(0, ExpressionStateManagerForDLG::ConvertExpression(7));
    EXPECT_EQ(0, ExpressionStateManagerForDLG::ConvertExpression(-1));
    EXPECT_TRUE(sent.empty()) << "menu clicks are never sent";
}

} // namespace
