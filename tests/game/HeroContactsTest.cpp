// The hero's contacts with other fish (who eats whom, protected fish), the rescue of team-mates,
// the rebirth request and the speed-up request, as the game server receives them.
#include "Game/Network/CGameSession.h"
#include "Game/app/MatchScreens.h"
#include "Game/game/entities/Actors/PlayGround.h"
#include "Game/game/entities/Actors/GameNPC.h"
#include "Game/game/entities/Actors/GameUnit.h"
#include "Game/game/entities/Actors/Hero.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/ObjectServer.h"
#include "Game/data/CreatureRows.h"
#include "Game/data/TuitionRows.h"
#include "Game/game/MatchTuning.h"
#include "Game/game/TuitionParser.h"
#include "Game/menu/TuitionMgr.h"
#include "Game/game/entities/Actors/PlayerTuning.h"
#include "base/network/NetPacket.h"
#include "support/ActorPackets.h"
#include "support/DropSingleton.h"
#include "support/PacketRecordWriter.h"
#include "support/SentPackets.h"
#include "support/SessionPackets.h"
#include "vkrn_client/User.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// Puts a Hero in contact with hand-made fish and checks the packets that leave the session, the
// hero's flags and the tutorial's state. The fixture taps the sends into one list, which tests
// filter by packet code and compare with expected bodies. Protection countdowns, rescue tuning and
// the fake death time are globals, so they are set before each test, and table-driven tests clear
// the countdowns again between rows. The hero's guid holds its kind in the upper 32 bits and
// serial 1 in the lower.
constexpr uint64_t kContactHeroGuid = (uint64_t(KIND_HERO) << 32) | 1;

class HeroContactsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        session = CGameSession::newInstance();
        // The tap fills a list owned by the fixture, so the session must not outlive it; TearDown
        // deletes the session before the members are destroyed.
        testkit::KeepSentPackets(*session, sent);
        _i_protect_time_player_be_hit = 1500;
        // A countdown left above zero would hold back the first contact of the next test.
        _beHitProtectTime = _eatProtectTime = 0;
        _can_rescue_teammate = true;
        // Not in position units: with 300, a mate at x = 1 is in range and one at x = 10 is not.
        _i_rescue_teammate_range = 300;
        _i_rescue_teammate_time = 2000;
        _i_rescue_teammate_time_inc_per_min = 600;
        // A rebirth request in overtime lengthens this global, so TearDown sets it to 7000 again.
        _fake_death_time = 7000;
        _b_ot_can_reborn = true;
        _i_ot_death_time_delta = 1000;
        _b_disable_speed_up = false;
    }
    void TearDown() override
    {
        testkit::DropActorRegistries();
        // Cleared before the delete, so that code running during destruction cannot reach a
        // half-destroyed session through the static pointer.
        CGameSession::s_instance = nullptr;
        delete session;
        _beHitProtectTime = _eatProtectTime = 0;
        _can_rescue_teammate = false;
        _fake_death_time = 7000;
        RestoreMatchTuning();
    }
    // The hero gets no playground here; tests that depend on play time, overtime or game over
    // attach the fixture's own. Both levels start equal, and a test that needs a pending level-up
    // overwrites m_newLevel. Cell 7 is the health the contact tests vary.
    std::unique_ptr<Hero> MakeHero(int level)
    {
        auto hero = std::make_unique<Hero>(KIND_HERO);
        hero->SetGUID(kContactHeroGuid);
        hero->m_level = hero->m_newLevel = level;
        hero->SetU32Value(7, 100);
        hero->m_team = 1;
        return hero;
    }
    // Returns copies in sending order, so index 0 is the oldest packet with that code and later
    // sends do not change a result already taken.
    std::vector<testkit::SentPacket> Sent(uint16_t code) const
    {
        std::vector<testkit::SentPacket> out;
        for (const auto& p : sent)
            if (p.code == code)
                out.push_back(p);
        return out;
    }
    // The eater and the eaten of each client-hit report.
    std::vector<std::pair<uint64_t, uint64_t>> Hits() const
    {
        std::vector<std::pair<uint64_t, uint64_t>> out;
        for (const auto& p : Sent(2383)) {
            // The body opens with two 8-byte guids, eater first. They are copied out with memcpy
            // because the bytes need not be aligned for a uint64_t; a body shorter than 16 bytes
            // would be read past its end.
            uint64_t a = 0, b = 0;
            std::memcpy(&a, p.body.data(), 8);
            std::memcpy(&b, p.body.data() + 8, 8);
            out.push_back({a, b});
        }
        return out;
    }

    CGameSession* session = nullptr;
    std::vector<testkit::SentPacket> sent;
    PlayGround ground;
};

TEST_F(HeroContactsTest, TheBiggerFishEatsAndOnlyTheEatenSideIsReported)
{
    // The creature and the item fish share KIND_NPC, so the guid's kind cannot tell them apart;
    // the difference comes from the object built for the row.
    const uint64_t npc = MakeGuid(KIND_NPC, 2), player = MakeGuid(KIND_PLAYER, 3), itemFish = MakeGuid(KIND_NPC, 4);
    const struct {
        const char* name;
        // The two differ in one row: level 2 with new level 4 against a player of level 4 counts
        // as equal, so nobody is eaten although the present level is lower.
        int heroLevel, heroNewLevel;
        uint64_t other;
        int otherLevel;
        uint32_t heroHealth, otherHealth;
        uint32_t otherValue23;
        std::vector<std::pair<uint64_t, uint64_t>> hits;
        bool heroDown, otherDown;
    } cases[] = {
        {"equal levels", 3, 3, npc, 3, 100, 100, 0, {}, false, false},
        {"a creature bitten", 3, 3, npc, 2, 100, 50, 0, {{kContactHeroGuid, npc}}, false, false},
        {"a creature eaten", 3, 3, npc, 2, 100, 0, 0, {{kContactHeroGuid, npc}}, false, false},
        {"an item fish eaten", 3, 3, itemFish, 2, 100, 0, 0, {{kContactHeroGuid, itemFish}}, false, true},
        {"a smaller player is not the hero's to report", 3, 3, player, 2, 100, 100, 0, {}, false, false},
        {"the new level already reaches the other", 2, 4, player, 4, 100, 100, 0, {}, false, false},
        {"bitten by a bigger player", 2, 2, player, 4, 50, 100, 0, {{player, kContactHeroGuid}}, false, false},
        {"eaten by a bigger player", 2, 2, player, 4, 0, 100, 0, {{player, kContactHeroGuid}}, true, false},
        {"a bigger fish that may not bite", 2, 2, player, 4, 0, 100, 0x4, {}, false, false},
    };
    for (const auto& c : cases) {
        sent.clear();
        // Without this, the 1500 ms started by one row's report would still be running and swallow
        // the contact of the next.
        _beHitProtectTime = _eatProtectTime = 0;
        auto hero = MakeHero(c.heroLevel);
        hero->m_newLevel = c.heroNewLevel;
        hero->SetU32Value(7, c.heroHealth);
        // The item fish carries game item 3.
        std::unique_ptr<GameUnit> made =
            c.other == itemFish ? std::make_unique<GameNPC>(3) : std::make_unique<GameUnit>(int(GuidKind(c.other)));
        GameUnit& other = *made;
        other.m_immortal = false;
        other.SetGUID(c.other);
        other.m_level = c.otherLevel;
        other.m_team = 2;
        other.SetU32Value(7, c.otherHealth);
        // In the last row 0x4 in this cell is the one difference from the row above it: the same
        // bigger player and a hero without health, yet no report and no death.
        other.SetU32Value(23, c.otherValue23);
        // Levels decide who eats. The hero reports its own bite on a creature and a bigger
        // player's bite on itself, but stays silent over a smaller player, because between two
        // players the report belongs to the eaten side.
        hero->HitWithFish(&other);
        EXPECT_EQ(c.hits, Hits()) << c.name;
        EXPECT_EQ(c.heroDown, hero->IsInFakeDeath()) << c.name;
        if (c.heroDown) {
            EXPECT_EQ(c.other, hero->m_killerGuid) << "the death scene runs, with its eater";
            EXPECT_STREQ("model/item/bone/bone.bdae", hero->m_deathModel);
        }
        // The eaten item fish is dead at once; a plain creature waits for the server.
        EXPECT_EQ(c.otherDown, other.m_bDead) << c.name;
        // A fatal bite holds no protection; any other report does.
        const bool fatal = c.heroDown || (c.other != player && c.otherHealth == 0);
        const int held = c.hits.empty() || fatal ? 0 : 1500;
        // A report starts one of two countdowns, depending on whether the hero ate or was bitten,
        // so the larger is compared. A creature left with 50 health gives 1500; one left with 0,
        // or a hero eaten, gives 0.
        EXPECT_EQ(held, std::max(_beHitProtectTime, _eatProtectTime)) << c.name;
    }
}

// The tutorial script's inputs: the fish last eaten (a player or a creature, never an item fish),
// the fish too big to eat, and the item fish swallowed while a step counts them.
TEST_F(HeroContactsTest, ContactsWriteTheTutorialScriptsInputs)
{
    // Dropped first so that values written by an earlier test cannot be taken for this test's
    // results.
    testkit::DropSingleton<TuitionParser>();
    TuitionParser* parser = TuitionParser::instance();
    Tuition step;
    step.m_triggerNum = 1;
    // This trigger counts item fish carrying item 10: the row with item 10 raises m_gotItemNum to
    // 1, the row with item 3 leaves it at 0.
    step.m_triggerType[0] = 7;
    step.m_triggerParam1[0] = 10;
    NPCPrototype proto;
    proto.id = 42;
    const uint64_t npc = MakeGuid(KIND_NPC, 2), player = MakeGuid(KIND_PLAYER, 3);
    const struct {
        const char* name;
        uint64_t other;
        int level;
        bool creature;
        int itemType;
        // For the kinds, 0 is a player, 1 a creature and -1 means nothing was written. Eating and
        // bumping are exclusive: a row fills one side and leaves the other at -1.
        int eatenKind, eatenLevel, eatenCreatureId, bumpedKind, gotItems;
    } cases[] = {
        {"a creature eaten", npc, 2, true, -1, 1, 2, 42, -1, 0},
        {"a player eaten", player, 1, false, -1, 0, 1, 0, -1, 0},
        {"an item fish eaten", npc, 1, false, 10, -1, -1, 0, -1, 1},
        {"an item fish of another type", npc, 1, false, 3, -1, -1, 0, -1, 0},
        {"a bigger player", player, 5, false, -1, -1, -1, 0, 0, 0},
        {"a bigger creature", npc, 5, true, -1, -1, -1, 0, 1, 0},
    };
    for (const auto& c : cases) {
        parser->ResetDataValue();
        parser->m_curStep = &step;
        _beHitProtectTime = _eatProtectTime = 0;
        auto hero = MakeHero(3);
        std::unique_ptr<GameUnit> made = c.other == npc ? std::make_unique<GameNPC>(c.itemType)
                                                        : std::make_unique<GameUnit>(int(GuidKind(c.other)));
        made->SetGUID(c.other);
        made->m_level = c.level;
        made->m_team = 2;
        // Item fish are GameNPC objects with the same prototype 42 as the creatures; this flag is
        // what keeps them out of the eaten-fish values.
        made->m_isAI = c.creature;
        made->m_immortal = false;
        made->SetU32Value(7, 0);
        if (auto* fish = dynamic_cast<GameNPC*>(made.get()))
            fish->m_proto = &proto;
        hero->HitWithFish(made.get());
        EXPECT_EQ(c.eatenKind, parser->m_eatenKind) << c.name;
        EXPECT_EQ(c.eatenLevel, parser->m_eatenLevel) << c.name;
        EXPECT_EQ(c.eatenCreatureId, parser->m_eatenCreatureId) << c.name;
        EXPECT_EQ(c.bumpedKind, parser->m_bumpedKind) << c.name;
        EXPECT_EQ(c.gotItems, parser->m_gotItemNum) << c.name;
    }
    // The parser holds a plain pointer to the step on this stack, so it is cleared before the step
    // goes out of scope.
    parser->m_curStep = nullptr;
    testkit::DropSingleton<TuitionParser>();
}

// The player-versus-creature lesson moves on to its step 7 at the hero's meal, never back.
TEST_F(HeroContactsTest, AMealMovesThePveLessonToItsStepSeven)
{
    TuitionMgr* tuition = TuitionMgr::instance();
    // From step 5 the lesson jumps straight to 7, passing over 6; from step 8 it stays where it
    // is.
    for (const auto& [from, to] : {std::pair{5, 7}, std::pair{8, 8}}) {
        tuition->StartTuition(9, false);
        tuition->SetStep(from);
        auto hero = MakeHero(3);
        GameUnit small(KIND_NPC);
        small.SetGUID(MakeGuid(KIND_NPC, 2));
        small.m_level = 1;
        // The creature still has health left, so a bite is enough to move the lesson and it need
        // not die.
        small.SetU32Value(7, 10);
        hero->HitWithFish(&small);
        EXPECT_EQ(to, tuition->GetCurTuitionStep()) << from;
    }
    testkit::DropSingleton<TuitionMgr>();
}

// The solo lesson teaches the speed-up at its step 17: before it a request starts nothing.
TEST_F(HeroContactsTest, TheSoloLessonHoldsTheSpeedUpBackUntilItsStepSeventeen)
{
    TuitionMgr* tuition = TuitionMgr::instance();
    for (const auto& [step, starts] : {std::pair{3, false}, std::pair{16, false}, std::pair{17, true}}) {
        tuition->StartTuition(5, false);
        tuition->SetStep(step);
        ASSERT_TRUE(tuition->IsCurTuitionType(5));
        auto hero = MakeHero(3);
        // The same energy is enough at step 17, so the refusals at steps 3 and 16 come from the
        // lesson and not from a lack of energy.
        hero->m_energy = 80;
        sent.clear();
        hero->SpeedUp();
        EXPECT_EQ(starts, hero->m_speedUpRunning) << "step " << step;
        EXPECT_EQ(starts ? 1u : 0u, Sent(2397).size()) << "step " << step;
    }
    testkit::DropSingleton<TuitionMgr>();
}

TEST_F(HeroContactsTest, ProtectionsHoldFurtherReportsBack)
{
    auto hero = MakeHero(3);
    GameUnit small(KIND_NPC), big(KIND_PLAYER);
    small.SetGUID(MakeGuid(KIND_NPC, 2));
    small.m_level = 1;
    small.SetU32Value(7, 10);
    big.SetGUID(MakeGuid(KIND_PLAYER, 3));
    big.m_level = 5;
    // The two protections are independent: having just eaten does not keep the hero from being
    // bitten. Four contacts therefore give two reports, one for each side.
    hero->HitWithFish(&small);
    hero->HitWithFish(&small);  // eat protection
    hero->HitWithFish(&big);
    hero->HitWithFish(&big);  // be-hit protection
    EXPECT_EQ(2u, Hits().size());
    EXPECT_TRUE(hero->m_eatProtect);
    EXPECT_TRUE(hero->m_beHitProtect);
    // 1499 ms leaves one millisecond of the 1500, and the next call ends it. Both flags fall
    // together because no time passed between the two bites.
    hero->SubUpdate(1499);
    EXPECT_TRUE(hero->m_beHitProtect);
    hero->SubUpdate(1);
    EXPECT_FALSE(hero->m_beHitProtect);
    EXPECT_FALSE(hero->m_eatProtect);
}

TEST_F(HeroContactsTest, TouchingAProtectedFishIsReportedAtMostOnceASecond)
{
    auto hero = MakeHero(2);
    GameUnit shielded(KIND_PLAYER);
    shielded.SetGUID(MakeGuid(KIND_PLAYER, 9));
    shielded.m_level = 2;
    shielded.m_auraProtect = true;
    // Equal levels rule out a bite, so the contact can produce nothing but the protected-fish
    // report.
    hero->HitWithFish(&shielded);
    hero->HitWithFish(&shielded);
    hero->SubUpdate(999);
    // A touch that is held back does not restart the wait: this one comes at 999 ms, and the touch
    // one millisecond later is reported.
    hero->HitWithFish(&shielded);
    ASSERT_EQ(1u, Sent(2403).size());
    EXPECT_EQ(testkit::BodyWriter().guid(shielded.GetGUID()).str(), Sent(2403)[0].body);
    hero->SubUpdate(1);
    hero->HitWithFish(&shielded);
    EXPECT_EQ(2u, Sent(2403).size());
}

TEST_F(HeroContactsTest, AnObserverSendsNothingForContacts)
{
    ObjectMgr::newInstance();
    // The fish are a smaller creature and a protected player, contacts an ordinary player would
    // report; the observer state alone silences both.
    session->m_client.GetCurUser().m_state = UserInfo_V2::STATE_OBSERVER;
    auto hero = MakeHero(3);
    GameUnit small(KIND_NPC), shielded(KIND_PLAYER);
    small.m_level = 1;
    shielded.m_level = 1;
    shielded.m_auraProtect = true;
    hero->HitWithFish(&small);
    hero->HitWithFish(&shielded);
    EXPECT_TRUE(sent.empty());
    session->m_client.GetCurUser().m_state = 0;
}

TEST_F(HeroContactsTest, TheRescueGoesOutOnceWhenTheTimerCrossesItsTime)
{
    ObjectServer* server = ObjectServer::newInstance();
    CNetPacket<256> body;
    const std::string layer = testkit::WriteGameUnitCreateLayer({});
    body.Append(layer.data(), layer.size());
    auto* mate = dynamic_cast<GameUnit*>(server->SpawnUnit(MakeGuid(KIND_PLAYER, 5), body, false));
    ASSERT_NE(nullptr, mate);
    mate->m_team = 1;
    mate->m_bFakeDeathCinematic = true;
    mate->SetPosition({1, 0, 0});
    auto hero = MakeHero(2);
    hero->SetPlayGround(&ground);
    // One minute adds 600 ms to the base of 2000, so the rescue is due at 2600 ms.
    ground.m_playTime = 60000;  // a minute of play: 2,000 + 600 ms

    // The updates that follow receive only a time step, so the hero has to remember the mate from
    // this call; m_rescueTarget is 0 when there is none.
    hero->BeginRescueTeammate(mate);
    const std::string rescue = testkit::BodyWriter().guid(kContactHeroGuid).guid(mate->GetGUID()).str();
    // Runs 25 steps, to 2500 ms, just short of the time; the single step after the loop reaches
    // 2600 and sends the request.
    for (int ms = 0; ms < 2500; ms += 100)
        hero->UpdateRescueTeammate(100);
    EXPECT_TRUE(Sent(2424).empty());
    hero->UpdateRescueTeammate(100);
    ASSERT_EQ(1u, Sent(2424).size());
    EXPECT_EQ(rescue, Sent(2424)[0].body);
    // Two more seconds beside the mate send nothing, so the request depends on crossing the time,
    // not on being past it.
    for (int k = 0; k < 20; ++k)
        hero->UpdateRescueTeammate(100);
    EXPECT_EQ(1u, Sent(2424).size());

    // Out of range, the progress starts again.
    mate->SetPosition({10, 0, 0});
    // A single update out of range is enough to drop both the target and the time gathered so far.
    hero->UpdateRescueTeammate(100);
    EXPECT_EQ(0u, hero->m_rescueTarget);
    EXPECT_EQ(0, hero->m_rescueTimer);
}

TEST_F(HeroContactsTest, TheRebirthRequestIsOneZeroByteAndLengthensOvertimeDeaths)
{
    auto hero = MakeHero(2);
    hero->SetPlayGround(&ground);
    // Sent outside overtime, this request leaves the death time at 7000; only the one after it
    // adds 1000. If both did, the check below would find 9000.
    hero->SendCanReborn();
    ground.m_inOverTime = true;
    hero->SendCanReborn();
    ASSERT_EQ(2u, Sent(2386).size());
    EXPECT_EQ(std::string(1, '\0'), Sent(2386)[0].body);
    EXPECT_EQ(8000, _fake_death_time);
    // After the game is over the request is dropped, so the count stays at two.
    ground.m_gameOver = true;
    hero->SendCanReborn();
    EXPECT_EQ(2u, Sent(2386).size());
}

TEST_F(HeroContactsTest, TheSpeedUpNeedsMoreEnergyThanOneCost)
{
    // Fixes the cost at 30, so the limit can be tested exactly whatever the hero's usual cost is.
    struct CostlyHero : Hero {
        CostlyHero() : Hero(KIND_HERO) {}
        int GetEnergyCost() const override { return 30; }
    };
    CostlyHero hero;
    // Energy equal to the cost is refused; the comparison is strict.
    hero.m_energy = 30;
    hero.SpeedUp();
    EXPECT_FALSE(hero.m_speedUpRunning);
    EXPECT_TRUE(Sent(2397).empty());
    // Half a point above the cost is enough, so the fraction must not be rounded away before
    // comparing.
    hero.m_energy = 30.5f;
    hero.SpeedUp();
    EXPECT_TRUE(hero.m_speedUpRunning);
    ASSERT_EQ(1u, Sent(2397).size());
    // Ending the sprint is also sent to the server, under the same packet code as its start.
    hero.EndSpeedUp();
    EXPECT_FALSE(hero.m_speedUpRunning);
    ASSERT_EQ(2u, Sent(2397).size());
    // Item 1, then the parameter: -1 asks for the sprint, 0 ends it.
    EXPECT_EQ(testkit::BodyWriter().guid(hero.GetGUID()).u32(1).i32(-1).guid(0).u32(0).u32(100).str(),
              Sent(2397)[0].body);
    EXPECT_EQ(testkit::BodyWriter().guid(hero.GetGUID()).u32(1).i32(0).guid(0).u32(0).u32(100).str(),
              Sent(2397)[1].body);
}

} // namespace
