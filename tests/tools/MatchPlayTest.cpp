// The played match: who eats whom (confirmed or refused), the eaten creature's removal and
// return, the waves, the time limit and each goal's verdict, the pause and its answer, the seed, a
// computer fish's hunt, and the gold credited to the account once the match is over.
#include "local_server/AccountAnswers.h"
#include "local_server/GameServerAnswers.h"
#include "local_server/IapAnswers.h"
#include "local_server/MatchPlay.h"
#include "local_server/MatchPlayAnswers.h"
#include "local_server/MatchObjects.h"
#include "local_server/MatchRelays.h"
#include "local_server/HeroReports.h"
#include "local_server/MatchScript.h"
#include "local_server/MatchTowerRounds.h"
#include "local_server/PlayerRecord.h"
#include "local_server/Scenario.h"

#include "authoring/LobbyBody.h"
#include "authoring/MatchConfigWriter.h"
#include "content_kit/KitFiles.h"
#include "content_kit/KitMatchCreatures.h"
#include "content_kit/KitTables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using localserver::LobbyReply;
using localserver::PlayedMatch;
using localserver::PlayedRules;
using localserver::PlayedVerdict;

// Tests that build their rules with PlayRules pass this GUID to Eat, UseItem and Reborn and
// compare it with GUIDs read back from packets. Tests that eat or are eaten through a Scenario
// take game.character_guid instead, since there the rules are made from the scenario.
constexpr uint64_t kPlayHero = 0x480A00000005ULL;
// Against the hero's starting level in PlayRules the three kinds give the three outcomes of an
// eat: the sprat is smaller, the lobster equal, the grouper larger. The scenario lines with
// match.played_place spell the grouper's entry out as 7004, so a change of number here must be
// made there too.
constexpr uint32_t kSprat = 7002, kLobster = 7001, kGrouper = 7004;

// Rules for a room's match of 60 s, with no goals, pickups or computer fish; a test adds what it
// needs before it builds the match. dz is how far ahead of the resting hero, along z, the placed
// creature comes: PlayRules(kSprat, 16) puts a sprat 16 units away. Tests that leave placed at 0
// do not look up a placed creature.
PlayedRules PlayRules(uint32_t placed = 0, float dz = 2)
{
    PlayedRules r;
    r.heroGuid = kPlayHero;
    r.heroUser = "10001";
    r.timeLimitMs = 60000;
    // The arena checks measure from this point: they subtract 100 from x and z and allow 50 either
    // way, so moving the centre means changing those numbers as well.
    r.center = {100, 0, 100};
    // A fixed seed makes each run produce the same waves and hunts, which the tests with
    // thresholds, such as "at least five creatures", lean on.
    r.seed = 7;
    r.placedEntry = placed;
    r.placedOffset = {0, 0, dz};
    return r;
}

// Counts over the whole list handed in, so a test that wants only the replies of its next call
// empties the list before that call.
size_t CountOf(const std::vector<LobbyReply>& out, uint16_t code)
{
    return size_t(std::count_if(out.begin(), out.end(), [code](const LobbyReply& r) { return r.opcode == code; }));
}

// The placed creature, there after the match's first step.
uint64_t PlacedGuid(const PlayedMatch& m, uint32_t entry)
{
    // The entry alone would not do, because the waves bring creatures of the same kinds; wave -1
    // marks the placed one. The GUID is good for one life only: after an eat and the respawn the
    // creature has a new one, so it must be looked up again.
    for (const localserver::PlayedFish& f : m.Fish())
        if (f.entry == entry && f.wave == -1)
            return f.guid;
    // Zero stands for "not there". Tests either assert against it or pass it to an Eat that they
    // assert, so a missing creature shows up as a failure.
    return 0;
}

// A scenario of these lines; a line it refuses fails the test.
void ScenarioOf(const std::vector<const char*>& lines, localserver::Scenario& s)
{
    // ASSERT_TRUE can only be used in a function returning void, which is why the scenario is
    // filled through a reference and not returned. The assertion leaves this helper at the first
    // refused line; the test that called it is marked failed but goes on running.
    std::string error;
    for (const char* line : lines)
        ASSERT_TRUE(s.SetLine(line, error)) << line << ": " << error;
}

// Gives a pointer into the match's own list, not a copy, or null once the fish is no longer
// listed. An eaten creature stays listed until its body is removed, so null means removed and not
// merely eaten.
const localserver::PlayedFish* FishOf(const PlayedMatch& m, uint64_t guid)
{
    for (const localserver::PlayedFish& f : m.Fish())
        if (f.guid == guid)
            return &f;
    return nullptr;
}

} // namespace

// Each row plays its own match, because a confirmed eat changes the sea for whatever follows. The
// same pair of fish is tried in both directions to show that the level decides who may eat, and
// the sprat is tried at 1 and at 40 units to show that the level is not enough without reach.
TEST(PlayedMatch, EatsGoByLevelAndReach)
{
    const struct {
        const char* what;
        uint32_t entry;
        float dz;
        // Picks the order of the arguments to Eat, whose first GUID is the eater and second the
        // eaten.
        bool heroEats; // else the creature eats the hero
        bool confirmed;
    } cases[] = {
        {"the hero eats a smaller sprat it reached", kSprat, 1, true, true},
        {"a sprat out of reach is not eaten", kSprat, 40, true, false},
        {"a lobster of the hero's level is not eaten", kLobster, 1, true, false},
        {"nor is a larger grouper", kGrouper, 1, true, false},
        {"the grouper eats the hero", kGrouper, 1, false, true},
        {"the sprat cannot eat the hero", kSprat, 1, false, false},
        {"the lobster cannot either", kLobster, 1, false, false},
    };
    for (const auto& c : cases) {
        PlayedMatch m(PlayRules(c.entry, c.dz));
        std::vector<LobbyReply> out;
        // The placed creature exists only after a first step, so its GUID cannot be asked for
        // before this call.
        m.Advance(PlayedMatch::kStepMs, out);
        const uint64_t creature = PlacedGuid(m, c.entry);
        ASSERT_NE(creature, 0u) << c.what;
        // Drops the replies of the first step, so that the counts below speak of this one eat.
        out.clear();
        const bool confirmed = c.heroEats ? m.Eat(kPlayHero, creature, out) : m.Eat(creature, kPlayHero, out);
        EXPECT_EQ(confirmed, c.confirmed) << c.what;
        // A refused eat must tell the client nothing. A confirmed one sends one kill, and a score
        // change only if the hero was the eater: for "the grouper eats the hero" that makes one
        // kill and no score change.
        EXPECT_EQ(CountOf(out, localserver::MATCH_KILL), c.confirmed ? 1u : 0u) << c.what;
        EXPECT_EQ(CountOf(out, localserver::MATCH_SCORE_CHANGE), c.confirmed && c.heroEats ? 1u : 0u) << c.what;
    }
}

// A swimming hero is reported when it turns: between reports the match glides it on along its
// reported way, so a bite its client saw at the end of a long straight swim is within reach.
TEST(PlayedMatch, TheHeroGlidesOnAlongItsReportedWayBetweenReports)
{
    const struct {
        const char* what;
        float vz; // the reported velocity towards a sprat 16 ahead
        bool confirmed;
    } cases[] = {
        {"swimming towards it, the hero reaches it", 10, true},
        {"reported still, it stays out of reach", 0, false},
        {"swimming away, it stays out of reach", -10, false},
    };
    for (const auto& c : cases) {
        PlayedMatch m(PlayRules(kSprat, 16));
        std::vector<LobbyReply> out;
        m.Advance(PlayedMatch::kStepMs, out);
        const uint64_t sprat = PlacedGuid(m, kSprat);
        // Passing the hero's own place back leaves it where it is and gives it only a velocity, as
        // a report at the start of a swim would.
        m.HeroAt(m.Hero().at, {0, 0, c.vz});
        // 0.8 s on: 8 units swum, while the sprat still rests where it came.
        m.Advance(9 * PlayedMatch::kStepMs, out);
        // The sprat starts 16 ahead. After 0.8 s at 10 units a second the gap is 16 - 8 = 8, which
        // is in reach; at rest it stays 16, and swimming away it is 16 + 8 = 24, both out of
        // reach.
        EXPECT_EQ(m.Eat(kPlayHero, sprat, out), c.confirmed) << c.what;
    }
}

// The glide lasts as long as the client's reports may be apart, and ends with the hero's death.
TEST(PlayedMatch, TheHerosGlideEndsWithoutNewsAndAtItsDeath)
{
    PlayedMatch m(PlayRules());
    std::vector<LobbyReply> out;
    m.Advance(PlayedMatch::kStepMs, out);
    const float z0 = m.Hero().at[2];
    m.HeroAt(m.Hero().at, {0, 0, 10});
    // Times given to Advance are points on the match's clock, not spans. This one lies far past
    // the end of the glide, so the distance below is set by the glide's own length and not by the
    // time that went by.
    m.Advance(10000, out);
    // Speed 10 for kHeroGlideMs milliseconds; a glide of 2000 ms, for example, would give 20
    // units. Taking the constant from the class keeps the test right when the glide is retuned.
    EXPECT_NEAR(m.Hero().at[2] - z0, 10.0f * float(PlayedMatch::kHeroGlideMs) / 1000.0f, 0.01f);

    PlayedMatch eaten(PlayRules(kGrouper, 1));
    eaten.Advance(PlayedMatch::kStepMs, out);
    ASSERT_TRUE(eaten.Eat(PlacedGuid(eaten, kGrouper), kPlayHero, out));
    const float z1 = eaten.Hero().at[2];
    // The report arrives after the death, as one already on its way from the client would. It must
    // not set the dead hero moving, so the place is compared exactly and not within a tolerance.
    eaten.HeroAt(eaten.Hero().at, {0, 0, 10});
    eaten.Advance(1000, out);
    EXPECT_EQ(eaten.Hero().at[2], z1) << "an eaten hero glides nowhere";
}

// The client's two move reports give the hero's way: a unit move (moving flag, place, way, speed,
// state) and a player move (unit, place, turn, pitch, moving flag and, when moving, the speed and
// the way). A report without a believable way only places the hero.
TEST(PlayedMatch, TheHerosMoveReportsGiveItsWay)
{
    const float nan = std::nanf("");
    // Builds 30 bytes: the flag, seven floats and the state. The floats are the place (100, 0,
    // 100), the way (0, 0, 1) and the speed, so the hero swims along z. The speed is there even
    // when the flag says standing, which lets a row prove that the flag wins over it.
    auto unitMove = [](uint8_t moving, float speed) {
        authoring::LobbyBody b;
        b.U8(moving);
        for (float v : {100.0f, 0.0f, 100.0f, 0.0f, 0.0f, 1.0f, speed})
            b.Raw(&v, sizeof v);
        return b.U8(0).bytes();
    };
    // Unlike the unit move, this one names its fish first and puts the speed before the way. Its
    // length depends on the flag: 8 + 20 + 1 = 29 bytes standing, and 16 more, 45 in all, when
    // moving.
    auto playerMove = [](uint8_t moving, float speed) {
        authoring::LobbyBody b;
        b.I64(int64_t(kPlayHero));
        for (float v : {100.0f, 0.0f, 100.0f, 3.14f, 0.0f})
            b.Raw(&v, sizeof v);
        b.U8(moving);
        if (moving)
            for (float v : {speed, 0.0f, 0.0f, 1.0f})
                b.Raw(&v, sizeof v);
        return b.bytes();
    };
    // Shortens a whole report. Kept at 20 bytes, a player move has its 8 byte GUID and the 12
    // bytes of the place but nothing after them, so the place can be used and the way cannot.
    auto cutOff = [](std::vector<uint8_t> body, size_t kept) {
        body.resize(kept);
        return body;
    };
    const struct {
        const char* what;
        uint16_t opcode;
        std::vector<uint8_t> body;
        float swum; // in the second after the report
    } cases[] = {
        {"a unit move swimming", 2375, unitMove(1, 10), 10},
        {"a unit move standing", 2375, unitMove(0, 10), 0},
        {"a player move swimming", localserver::MATCH_RELAYED_MOVE, playerMove(1, 10), 10},
        {"a player move standing", localserver::MATCH_RELAYED_MOVE, playerMove(0, 0), 0},
        {"a player move cut off after the place", localserver::MATCH_RELAYED_MOVE,
         cutOff(playerMove(1, 10), 20), 0},
        {"a speed that is no number", localserver::MATCH_RELAYED_MOVE, playerMove(1, nan), 0},
        {"a speed no fish swims", localserver::MATCH_RELAYED_MOVE, playerMove(1, 1e9f), 0},
    };
    for (const auto& c : cases) {
        localserver::Scenario s;
        ScenarioOf({"match.played = 1", "match.seed = 3", "match.countdown_ms = 0"}, s);
        localserver::GameClient client;
        client.userId = "10001";
        std::vector<LobbyReply> out;
        // PlayedReady creates client.played, which the calls below read; without it there is no
        // match to tick or to report to. With match.countdown_ms at 0 the tick times can be read
        // as match times.
        ASSERT_TRUE(localserver::PlayedReady(s, client, out)) << c.what;
        localserver::PlayedTick(s, client, 100, out);
        localserver::PlayedHeroReport(client, c.opcode, c.body);
        // Exact equality holds because the place is taken from the report as it stands. The bad
        // reports must pass this too: a speed that is refused does not make the place refused.
        EXPECT_EQ(client.played->Hero().at[0], 100.0f) << c.what << ": placed where reported";
        EXPECT_EQ(client.played->Hero().at[2], 100.0f) << c.what;
        // From 100 to 1100 is exactly one second after the report, so the units swum equal the
        // believed speed: 10 for the good reports and 0 for the others.
        localserver::PlayedTick(s, client, 1100, out);
        // A speed of NaN taken into the place would fail here by itself, since a comparison with
        // NaN is false and so no tolerance is met.
        EXPECT_NEAR(client.played->Hero().at[2] - 100.0f, c.swum, 0.01f) << c.what;
    }
}

// Follows one sprat through its stages: eaten at the first step, its body still listed for a
// while, then removed, then replaced by a new fish. The eat happens at kStepMs, so the later times
// are that plus the delay being tested.
TEST(PlayedMatch, AnEatenCreatureIsRemovedAndComesAgain)
{
    PlayedMatch m(PlayRules(kSprat, 1));
    std::vector<LobbyReply> out;
    m.Advance(PlayedMatch::kStepMs, out);
    const uint64_t sprat = PlacedGuid(m, kSprat);
    const size_t live = m.LiveCreatures();
    ASSERT_TRUE(m.Eat(kPlayHero, sprat, out));
    // The body is still in the sea at this moment, so it is its state as eaten, not its absence,
    // that refuses the second bite.
    EXPECT_FALSE(m.Eat(kPlayHero, sprat, out)) << "eaten twice";
    // The points come from the kit's own table, so a change of the sprat's score there does not
    // break the test.
    EXPECT_EQ(m.Hero().points, kit::KitFindCreatureKind(kSprat)->score);
    // The number of live creatures falls with the eat itself and does not wait for the body to be
    // removed.
    EXPECT_EQ(m.LiveCreatures(), live - 1);
    out.clear();
    m.Advance(PlayedMatch::kStepMs + PlayedMatch::kRemoveMs, out);
    EXPECT_EQ(CountOf(out, localserver::MATCH_OBJECT_REMOVE), 1u) << "the eaten body leaves the sea";
    EXPECT_EQ(FishOf(m, sprat), nullptr);
    out.clear();
    // The waves keep coming meanwhile: count the sprats created after the eat's respawn time.
    m.Advance(PlayedMatch::kStepMs + PlayedMatch::kRespawnMs, out);
    // Adds up a true or false per fish. The wave test keeps out sprats brought by the waves, and
    // exactly one is expected: none would mean no return, two a double one.
    size_t placedAgain = 0;
    for (const localserver::PlayedFish& f : m.Fish())
        placedAgain += f.entry == kSprat && f.wave == -1;
    EXPECT_EQ(placedAgain, 1u) << "the eaten sprat came again as a new fish";
}

// PlayRules lays no pickups here and places no creature, so the objects created in the first five
// seconds can be counted as the wave's. The clock then runs to the 60 s limit, giving the fish
// time to reach the borders.
TEST(PlayedMatch, TheFirstWaveComesWithinFiveSecondsAndFishStayInTheArena)
{
    PlayedMatch m(PlayRules());
    std::vector<LobbyReply> out;
    m.Advance(5000, out);
    EXPECT_GE(CountOf(out, localserver::MATCH_OBJECT_CREATE), 5u);
    EXPECT_GT(CountOf(out, localserver::MATCH_SYNC_POSITION), 0u) << "the creatures swim";
    m.Advance(60000, out);
    for (const localserver::PlayedFish& f : m.Fish()) {
        // The arena reaches 50 units from the centre on each axis, so x and z must lie between 50
        // and 150. The height is not looked at.
        EXPECT_LE(std::abs(f.at[0] - 100), 50.0f);
        EXPECT_LE(std::abs(f.at[2] - 100), 50.0f);
    }
}

// The client colours a creature's ring and edge marker by its size against the hero only for a
// creature its create packet marks as computer-controlled (the packet's last byte); the pickups it
// swims onto stay plain objects.
TEST(PlayedMatch, ItsCreaturesAreComputerControlledAndItsPickupsAreNot)
{
    PlayedRules rules = PlayRules(kGrouper, 20);
    // Lays out the kit's own item places, so the pickups created can be compared with a known
    // number at the end. The braces follow the order of ItemPlace: entry, item, then the offsets
    // along x and z.
    for (const kit::KitItemPlace& place : kit::KitItemPlaces(0))
        rules.itemPlaces.push_back({place.entry, place.item, place.dx, place.dz});
    PlayedMatch m(rules);
    std::vector<LobbyReply> out;
    m.Advance(20000, out);
    size_t creatures = 0, pickups = 0;
    for (const LobbyReply& r : out) {
        if (r.opcode != localserver::MATCH_OBJECT_CREATE)
            continue;
        // Nine bytes are the least the checks below need: eight for the GUID at the front and one
        // for the marker at the back.
        ASSERT_GE(r.body.size(), 9u);
        uint64_t guid = 0;
        // Copied byte by byte because the body is a plain byte array with no promise of alignment
        // for a 64-bit read.
        std::memcpy(&guid, r.body.data(), sizeof guid);
        // Pickups take their GUIDs from kPlayedPickupGuid upwards, which is how a create packet is
        // told apart here without reading its entry.
        const bool pickup = guid >= localserver::kPlayedPickupGuid;
        (pickup ? pickups : creatures) += 1;
        EXPECT_EQ(int(r.body.back()), pickup ? 0 : 1) << std::hex << guid;
    }
    EXPECT_GE(creatures, 10u) << "the waves and the placed grouper";
    // The hero takes nothing in this match, so no place is filled a second time and each one
    // accounts for exactly one create.
    EXPECT_EQ(pickups, rules.itemPlaces.size());
}

// Each row sets goals, lets something be eaten at the first step and names the step at which the
// match must end. The test stops one step earlier to see it still running, then takes that step.
// This catches a verdict that comes too early as well as one that comes too late.
TEST(PlayedMatch, EachGoalDecidesTheVerdict)
{
    using kit::KitLevelGoal;
    const struct {
        const char* what;
        std::vector<KitLevelGoal> goals;
        // With one placed sprat this can be 0 or 1: the loop below eats the same GUID again, and a
        // second eat of it is refused.
        int eats;           // sprats the hero eats at the start
        bool heroEaten;
        int64_t endsByMs;   // -1: still playing at the time limit's step before
        PlayedVerdict verdict;
    } cases[] = {
        {"survived the time", {{kit::kKitGoalSurvive, 20}}, 0, false, 20000, PlayedVerdict::Won},
        {"eaten before the time", {{kit::kKitGoalSurvive, 20}}, 0, true, 1600, PlayedVerdict::Lost},
        {"ate the number asked at once", {{kit::kKitGoalEat, 1}}, 1, false, 200, PlayedVerdict::Won},
        {"ate too few by the limit", {{kit::kKitGoalEat, 2}}, 1, false, 20000, PlayedVerdict::Lost},
        {"ate the kind asked", {{kit::kKitGoalEat, 1, kSprat}}, 1, false, 200, PlayedVerdict::Won},
        {"ate another kind than asked", {{kit::kKitGoalEat, 1, kLobster}}, 1, false, 20000, PlayedVerdict::Lost},
        {"reached the score", {{kit::kKitGoalScore, 1000}}, 1, false, 200, PlayedVerdict::Won},
        {"short of the score", {{kit::kKitGoalScore, 5000}}, 1, false, 20000, PlayedVerdict::Lost},
        {"survived but short of the score", {{kit::kKitGoalSurvive, 20}, {kit::kKitGoalScore, 5000}}, 1, false, 20000,
         PlayedVerdict::Lost},
    };
    for (const auto& c : cases) {
        // The creature next to the hero depends on who is to be eaten: a grouper can eat the hero,
        // a sprat can be eaten by it.
        PlayedRules rules = PlayRules(c.heroEaten ? kGrouper : kSprat, 1);
        // Chapter and place make this a level and not a room's match, and choose the kit row that
        // the gold checked below comes from. The goals are then set by hand, so they need not be
        // that row's.
        rules.chapter = 1;
        rules.place = 1;
        rules.goals = c.goals;
        rules.timeLimitMs = 20000;
        PlayedMatch m(rules);
        std::vector<LobbyReply> out;
        m.Advance(PlayedMatch::kStepMs, out);
        const uint64_t placed = PlacedGuid(m, rules.placedEntry);
        if (c.heroEaten)
            ASSERT_TRUE(m.Eat(placed, kPlayHero, out)) << c.what;
        for (int i = 0; i < c.eats; ++i)
            ASSERT_TRUE(m.Eat(kPlayHero, placed, out)) << c.what;
        // The eats happen at 100 ms. A goal met by them ends the match at the next step, 200, so
        // here the clock is asked for 100 again and does not move. A hero eaten at 100 loses at
        // 1600, 1.5 s after its death. The other rows run to the limit of 20000.
        m.Advance(c.endsByMs - PlayedMatch::kStepMs, out);
        EXPECT_FALSE(m.Over()) << c.what << ": over too soon";
        // From here the list holds only the last step, so the counts below also show that the
        // result was sent at the end and not before.
        out.clear();
        m.Advance(c.endsByMs, out);
        ASSERT_TRUE(m.Over()) << c.what;
        EXPECT_EQ(m.Verdict(), c.verdict) << c.what;
        // The level's result, and its gold: 50 won, 10 lost (the kit's first level).
        ASSERT_EQ(CountOf(out, 2438), 1u) << c.what;
        const auto result = std::find_if(out.begin(), out.end(), [](const LobbyReply& r) { return r.opcode == 2438; });
        EXPECT_EQ(result->body[0], c.verdict == PlayedVerdict::Won ? 1 : 0) << c.what;
        EXPECT_EQ(m.Gold(), c.verdict == PlayedVerdict::Won ? 50 : 10) << c.what;
        // A lost level pays as well, so the money packet is expected once in both outcomes.
        EXPECT_EQ(CountOf(out, localserver::MATCH_MONEY_GAIN), 1u) << c.what;
    }
}

// The level's reward list holds per player the gold and the font colour of its item's amount;
// the experience comes on its own packet. The kit's first level pays 50 gold and 20 experience
// won, 10 and 5 lost.
TEST(PlayedMatch, TheLevelsRewardListCarriesTheGoldAndTheAmountsColourNotTheExperience)
{
    const struct {
        bool heroEaten;
        int32_t gold;
        uint32_t exp;
    } cases[] = {{false, 50, 20}, {true, 10, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.heroEaten ? "lost" : "won");
        PlayedRules rules = PlayRules(c.heroEaten ? kGrouper : kSprat, 1);
        rules.chapter = 1;
        rules.place = 1;
        rules.goals = {{kit::kKitGoalSurvive, 20}};
        rules.timeLimitMs = 20000;
        PlayedMatch m(rules);
        std::vector<LobbyReply> out;
        m.Advance(PlayedMatch::kStepMs, out);
        if (c.heroEaten)
            ASSERT_TRUE(m.Eat(PlacedGuid(m, kGrouper), kPlayHero, out));
        out.clear();
        // Both rows are over by 20000: the won one ends exactly there, the lost one 1.5 s after
        // the hero was eaten. The list was emptied after the eat, so it holds the rewards and not
        // the kill.
        m.Advance(20000, out);
        ASSERT_TRUE(m.Over());
        ASSERT_EQ(CountOf(out, 2443), 1u);
        const auto rewards = std::find_if(out.begin(), out.end(), [](const LobbyReply& r) { return r.opcode == 2443; });
        authoring::LobbyBodyReader r(rewards->body);
        // The starting values of the fields differ from what is expected, such as colour -1 and
        // hasGoods 1, so a field that was not filled in cannot pass for a right one.
        int32_t count = 0, gold = 0, colour = -1;
        uint8_t present = 0, hasGoods = 1;
        uint32_t skipped = 0;
        std::string user;
        // The reads are joined with &&, which works from left to right and stops at the first
        // failure, so their order here is the order of the fields in the packet.
        ASSERT_TRUE(r.I32(count) && r.U8(present) && r.UserId(user) && r.I32(gold) && r.U32(skipped) && r.I32(colour) &&
                    r.U8(hasGoods));
        EXPECT_EQ(count, 1);
        EXPECT_EQ(present, 1);
        EXPECT_EQ(user, "10001");
        EXPECT_EQ(gold, c.gold);
        EXPECT_EQ(colour, 4) << "the amount's colour is one of the five font colours, here the gold's white";
        EXPECT_EQ(hasGoods, 0) << "a level pays no item";
        // Nothing may be left over. An experience field added to this list would show up here as
        // unread bytes.
        EXPECT_EQ(r.Remaining(), 0u);
        const auto exp =
            std::find_if(out.begin(), out.end(), [](const LobbyReply& r) { return r.opcode == localserver::MATCH_EXP_GAIN; });
        ASSERT_NE(exp, out.end());
        authoring::LobbyBodyReader e(exp->body);
        uint32_t gained = 0;
        ASSERT_TRUE(e.U32(gained));
        EXPECT_EQ(gained, c.exp);
        // The match's own figure must agree with the one it told the client, because the account
        // is credited apart from that packet.
        EXPECT_EQ(m.Exp(), int64_t(c.exp));
    }
}

// Without a chapter the match has no goals to judge, so only the clock ends it and the sides'
// points decide. The two times lie one step before the limit and on it.
TEST(PlayedMatch, ARoomMatchEndsAtItsTimeLimit)
{
    PlayedMatch m(PlayRules());
    std::vector<LobbyReply> out;
    m.Advance(59900, out);
    EXPECT_FALSE(m.Over());
    m.Advance(60000, out);
    ASSERT_TRUE(m.Over());
    EXPECT_EQ(m.Verdict(), PlayedVerdict::Won) << "alone, the hero's side has the most points";
    EXPECT_EQ(CountOf(out, 2438), 0u) << "no level result outside a level";
}

// Two clocks run apart here: the time given to Advance goes on during the pause, the played time
// does not. Of the 31 s outside, 29 fall into the pause, which leaves the 1 s before it and the 1
// s after it.
TEST(PlayedMatch, APauseHoldsTheClock)
{
    PlayedMatch m(PlayRules(kSprat, 1));
    std::vector<LobbyReply> out;
    m.Advance(1000, out);
    m.Pause(true);
    m.Advance(30000, out);
    EXPECT_EQ(m.PlayedMs(), 1000);
    // The sprat could be eaten by level, but a paused match must refuse the eat itself; holding
    // the clock would not stop an eat request from the client.
    EXPECT_FALSE(m.Eat(kPlayHero, PlacedGuid(m, kSprat), out)) << "nothing is eaten while paused";
    m.Pause(false);
    // Time spent paused must not be made up for afterwards: only the step from 30000 to 31000
    // counts.
    m.Advance(31000, out);
    EXPECT_EQ(m.PlayedMs(), 2000);
}

// The replies of 30 s of play are joined into one run of bytes and compared, so a difference in
// one place, GUID or order is enough to tell two matches apart. Two seeds must differ, or a seed
// that was ignored would pass the first check.
TEST(PlayedMatch, ASeedMakesEveryMatchTheSame)
{
    auto run = [](uint32_t seed) {
        PlayedRules r = PlayRules();
        r.seed = seed;
        PlayedMatch m(r);
        std::vector<LobbyReply> out;
        m.Advance(30000, out);
        std::vector<uint8_t> bytes;
        // Only the bodies are joined, in the order sent; the opcodes are left out.
        for (const LobbyReply& reply : out)
            bytes.insert(bytes.end(), reply.body.begin(), reply.body.end());
        return bytes;
    };
    EXPECT_EQ(run(11), run(11));
    EXPECT_NE(run(11), run(12));
}

// Asks for the rules alone and plays nothing, so it checks how a level's card is turned into goals
// and a time limit.
TEST(PlayedMatch, AStoryLevelPlaysTheGoalsItsCardShows)
{
    // The kit's level table: the first level is survived for 90 s with a score of 12,000, the second
    // chapter's first for 10 s having eaten three of any kind ("0,3"); a level without a survive
    // goal plays the matches' time limit.
    constexpr int64_t kMatchLimit = -1;
    const struct {
        int chapter, place;
        std::vector<kit::KitLevelGoal> goals;
        int64_t limitMs;
    } cases[] = {
        {1, 1, {{kit::kKitGoalSurvive, 90}, {kit::kKitGoalScore, 12000}}, 90000},
        {2, 1, {{kit::kKitGoalSurvive, 10}, {kit::kKitGoalEat, 3, 0}}, 10000},
        {1, 2, {}, kMatchLimit},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chapter);
        localserver::Scenario s;
        ScenarioOf({"match.played = 1", "match.seed = 3"}, s);
        localserver::GameClient client;
        client.storyChapter = c.chapter;
        client.storyPlace = c.place;
        const PlayedRules rules = localserver::PlayedMatchRules(s, client);
        // An assertion, not an expectation, because the loop below reads both lists by the same
        // index.
        ASSERT_EQ(rules.goals.size(), c.goals.size());
        for (size_t g = 0; g < c.goals.size(); ++g) {
            EXPECT_EQ(rules.goals[g].kind, c.goals[g].kind);
            EXPECT_EQ(rules.goals[g].value, c.goals[g].value);
            // Creature 0 in the expected goals means that any kind counts.
            EXPECT_EQ(rules.goals[g].creature, c.goals[g].creature);
        }
        // A survive goal sets the limit in milliseconds, 90 s becoming 90000. Without one, the
        // expected limit is read from the scenario and not written here, so a new default does not
        // break the row.
        EXPECT_EQ(rules.timeLimitMs, c.limitMs == kMatchLimit ? s.Number("match.time_limit_ms") : c.limitMs);
    }
}

// Plays a level through the scenario calls the server uses and follows its gold to three places:
// the ledger, the account's total and the update sent to the client. The goals are those of
// chapter 2, place 1: three eaten and 10 s survived.
TEST(PlayedMatch, TheGoldEarnedIsCreditedToTheAccount)
{
    localserver::Scenario s;
    ScenarioOf({"match.played = 1", "match.seed = 3", "match.countdown_ms = 0"}, s);
    // The client holds only plain pointers to the ledger, once as its purchases and once as its
    // earnings. Declaring the ledger before the client keeps it alive for as long as they are
    // used.
    localserver::PurchaseLedger ledger;
    localserver::GameClient c;
    c.userId = "10001";
    c.ledger = &ledger;
    c.earnings = &ledger;
    // Won by surviving 10 s having eaten three.
    c.storyChapter = 2;
    c.storyPlace = 1;
    std::vector<LobbyReply> out;
    ASSERT_TRUE(localserver::PlayedReady(s, c, out));
    // The first wave's sprats, eaten one after the other where they lie.
    localserver::PlayedTick(s, c, 600, out);
    // Copies, not references, since the fish are eaten one by one below and the match's list may
    // change under them.
    std::vector<localserver::PlayedFish> sprats;
    for (const localserver::PlayedFish& f : c.played->Fish())
        if (f.entry == kSprat && f.alive)
            sprats.push_back(f);
    ASSERT_GE(sprats.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        // Looked at before each of the three eats, so a match that ended on fewer than three would
        // be caught.
        EXPECT_FALSE(c.played->Over()) << "over after " << i << " eaten";
        // Sets the hero down on each sprat in turn, which leaves reach out of the test. No
        // velocity is passed, so it waits there.
        c.played->HeroAt(sprats[i].at);
        ASSERT_TRUE(c.played->Eat(uint64_t(s.Number("game.character_guid")), sprats[i].guid, out));
    }
    // Three are eaten by now, but the survive goal still lacks one step. A level with two goals
    // must not end on the first one met.
    localserver::PlayedTick(s, c, 9900, out);
    EXPECT_FALSE(c.played->Over()) << "over before the time survived";
    out.clear();
    localserver::PlayedTick(s, c, 10000, out);
    ASSERT_TRUE(c.played->Over());
    EXPECT_EQ(ledger.GoldEarned("10001"), 50);
    // The account's total is the scenario's starting gold plus what the ledger has recorded, so
    // the starting value is read from the scenario and only the 50 is fixed.
    EXPECT_EQ(localserver::GoldTotal(s, &ledger, "10001"), s.Number("game.gold") + 50);
    // The money update the home screen's balance takes: reefgems, then the gold.
    const auto update = std::find_if(out.begin(), out.end(), [](const LobbyReply& r) { return r.opcode == 0x310C; });
    ASSERT_NE(update, out.end());
    authoring::LobbyBodyReader r(update->body);
    std::string user;
    uint32_t gems = 0, gold = 0;
    ASSERT_TRUE(r.UserId(user) && r.U32(gems) && r.U32(gold));
    EXPECT_EQ(int64_t(gold), s.Number("game.gold") + 50);
    // Credited once, however often the match is run on.
    localserver::PlayedTick(s, c, 15000, out);
    // The match is still over at 15000, and each later tick sees it so; a credit given on "is
    // over" instead of "has just ended" would give 100 here.
    EXPECT_EQ(ledger.GoldEarned("10001"), 50);
}

// Leaves the hero idle for the whole match, so the points on the other side come from the computer
// fish's own hunting. The scoreboard packet is then read field by field to see that its rows and
// its side counters tell the same story.
TEST(PlayedMatch, AComputerFishHuntsEatsAndScores)
{
    PlayedRules rules = PlayRules();
    // The fields are the fish's GUID, its user id and its side. Side 1 is opposite the hero, whose
    // side is 0.
    rules.computers.push_back({0x480A00000200ULL, "20001", 1});
    // More creatures than the default rules bring, so that the hunt finds prey within the minute.
    rules.creatures = 30;
    PlayedMatch m(rules);
    std::vector<LobbyReply> out;
    m.Advance(60000, out);
    // The test counts on the first computer fish standing at index 1 of the match's list.
    const localserver::PlayedFish& computer = m.Fish()[1];
    EXPECT_GT(computer.eaten, 0) << "the computer fish ate nothing in a minute";
    EXPECT_GT(CountOf(out, localserver::MATCH_KILL), 0u);
    EXPECT_GE(computer.points, int64_t(computer.eaten) * 1000) << "each creature eaten scores";
    // Its eats are on the board: two sides, the hero's and the computer's, the computer's first
    // (the rows in rank order, the number one first).
    const LobbyReply board = m.Board();
    authoring::LobbyBodyReader r(board.body);
    int32_t rows = 0;
    std::string first;
    ASSERT_TRUE(r.I32(rows) && r.UserId(first));
    EXPECT_EQ(rows, 2);
    EXPECT_EQ(first, "20001") << "the hero, who ate nothing, heads the board";
    // After the rows: the sides' counters, each its points and its rank; the computer's side leads.
    for (int32_t row = 0; row < rows; ++row) {
        std::string user;
        int32_t team = 0, eaten = 0, unused = 0, points = 0;
        // The first row's user id was already read above, so the loop reads an id only from the
        // second row on. Reading it again would shift the fields that follow.
        if (row > 0)
            ASSERT_TRUE(r.UserId(user));
        ASSERT_TRUE(r.I32(team) && r.I32(eaten) && r.I32(unused) && r.I32(points));
    }
    int32_t players = 0, unused = 0, sides = 0;
    ASSERT_TRUE(r.I32(players) && r.I32(unused) && r.I32(sides));
    ASSERT_EQ(sides, 2);
    int32_t counters[2][4] = {};
    for (auto& side : counters)
        ASSERT_TRUE(r.I32(side[0]) && r.I32(side[1]) && r.I32(side[2]) && r.I32(side[3]));
    EXPECT_EQ(counters[1][0], int32_t(computer.points));
    // Ranks count from zero, so 1 means second and 0 means first, the other way round from what
    // the numbers suggest at a glance.
    EXPECT_EQ(counters[0][1], 1) << "the hero's side, behind, is ranked second";
    EXPECT_EQ(counters[1][1], 0) << "the computer's side, ahead, is ranked first";
}

// Covers the pause as the client asks for it: refused without a match, answered with one packet,
// and holding the clock until it is lifted. The pause comes before the first tick, so the held
// clock must read exactly 0.
TEST(PlayedMatch, ThePauseRequestIsAnsweredAndHoldsTheMatch)
{
    localserver::Scenario s;
    std::string error;
    ASSERT_TRUE(s.SetLine("match.played = 1", error)) << error;
    localserver::GameClient c;
    c.userId = "10001";
    std::vector<LobbyReply> out;
    EXPECT_FALSE(localserver::PlayedPause(c, true, out)) << "no match to pause";
    ASSERT_TRUE(localserver::PlayedReady(s, c, out));
    out.clear();
    ASSERT_TRUE(localserver::PlayedPause(c, true, out));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].opcode, localserver::MATCH_GAME_PAUSE_STATE);
    // Both bytes are 1 when pausing and 0 when going on, as the second answer below shows.
    EXPECT_EQ(out[0].body, (std::vector<uint8_t>{1, 1}));
    localserver::PlayedTick(s, c, 20000, out);
    EXPECT_EQ(c.played->PlayedMs(), 0) << "the paused match's clock ran";
    out.clear();
    ASSERT_TRUE(localserver::PlayedPause(c, false, out));
    EXPECT_EQ(out[0].body, (std::vector<uint8_t>{0, 0}));
    localserver::PlayedTick(s, c, 21000, out);
    // The 20 s spent paused are gone for good; only the second from 20000 to 21000 is played.
    EXPECT_EQ(c.played->PlayedMs(), 1000);
}

// A computer fish is treated as a player and not as a creature: after being eaten it keeps its row
// in the list and its GUID, no removal is sent, and a revive packet brings it back after
// kRespawnMs.
TEST(PlayedMatch, AnEatenComputerFishComesBack)
{
    PlayedRules rules = PlayRules();
    // Fish of the same level cannot eat each other, so the hero is put one level above the
    // computer fish, whose own level is the last field of the next line.
    rules.heroLevel = 2;
    rules.computers.push_back({0x480A00000200ULL, "20001", 1, 1});
    PlayedMatch m(rules);
    std::vector<LobbyReply> out;
    m.Advance(PlayedMatch::kStepMs, out);
    // The sea's creatures come meanwhile: the computer's row is looked up each time.
    const auto computer = [&m]() -> const localserver::PlayedFish& { return m.Fish()[1]; };
    m.HeroAt(computer().at);
    ASSERT_TRUE(m.Eat(kPlayHero, computer().guid, out)) << "a smaller computer fish in reach";
    EXPECT_FALSE(computer().alive);
    out.clear();
    // The eat was at kStepMs, so the return is due at kStepMs + kRespawnMs. This works out to
    // kRespawnMs, one step before it, when the fish must still be gone.
    m.Advance(PlayedMatch::kStepMs + PlayedMatch::kRespawnMs - PlayedMatch::kStepMs, out);
    EXPECT_FALSE(computer().alive) << "back before its time";
    EXPECT_EQ(CountOf(out, localserver::MATCH_OBJECT_REMOVE), 0u) << "a player's fish is not removed";
    m.Advance(PlayedMatch::kStepMs + PlayedMatch::kRespawnMs, out);
    ASSERT_TRUE(computer().alive);
    ASSERT_EQ(CountOf(out, localserver::MATCH_PLAYER_REVIVE), 1u);
    // The revive tells where it comes back: its fish, then its place.
    const auto revive = std::find_if(out.begin(), out.end(),
                                     [](const LobbyReply& r) { return r.opcode == localserver::MATCH_PLAYER_REVIVE; });
    authoring::LobbyBodyReader r(revive->body);
    int64_t guid = 0;
    float x = 0;
    ASSERT_TRUE(r.I64(guid) && r.Raw(&x, sizeof x));
    EXPECT_EQ(uint64_t(guid), computer().guid);
    EXPECT_LE(std::abs(x - 100), 50.0f);
    // The fish came back somewhere else in the arena, so the hero has to be set beside it again
    // before the eat.
    m.HeroAt(computer().at);
    EXPECT_TRUE(m.Eat(kPlayHero, computer().guid, out)) << "the returned fish is in the match again";
}

// The item type a creature's create carries: the last field but its computer byte.
int32_t CreatedItemType(const LobbyReply& create)
{
    int32_t item = 0;
    // The last five bytes are the four of the item and the one marker after them: in a body of 60
    // bytes the item is at bytes 55 to 58. A body too short to hold them gives 0.
    if (create.body.size() >= 5)
        std::memcpy(&item, create.body.data() + create.body.size() - 5, sizeof item);
    return item;
}

// The client's item list holds the creature rows without the creature flag (2 of column 44), in id
// order; a game item is its index there.
std::vector<std::vector<std::string>> KitItemList()
{
    std::vector<std::vector<std::string>> rows;
    for (const kit::KitTable& t : kit::KitAllTables())
        if (std::string(t.name) == "creature_proto")
            for (const std::vector<std::string>& row : t.rows)
                if ((std::strtoul(row[44].c_str(), nullptr, 10) & 2) == 0)
                    rows.push_back(row);
    // The ids are kept as text, so they are compared as numbers; as text "10" would sort before
    // "9" and the indexes would no longer match the client's.
    std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
        return std::strtoul(a[0].c_str(), nullptr, 10) < std::strtoul(b[0].c_str(), nullptr, 10);
    });
    return rows;
}

TEST(PlayedMatch, TheMapsPickupsAreTheItemsTheClientKnows)
{
    const std::vector<std::vector<std::string>> items = KitItemList();
    // Only the kit's places are checked here, without a match; the next test lays such pickups and
    // takes them.
    for (const kit::KitItemPlace& place : kit::KitItemPlaces(0)) {
        SCOPED_TRACE(place.entry);
        if (place.entry == uint32_t(kit::kKitCoinEntry)) {
            // A coin spins where it lies and counts coins.
            EXPECT_TRUE(place.item == 10 || place.item == 12 || place.item == 28) << place.item;
            continue;
        }
        // Tested before it is used as an index: a negative number turned into size_t would be
        // huge.
        ASSERT_GE(place.item, 0);
        ASSERT_LT(size_t(place.item), items.size()) << "no row in the item list";
        const std::vector<std::string>& row = items[size_t(place.item)];
        // Being an index and being an id must come to the same thing: item 5 has to be row 5 of
        // the sorted list and carry the id 5. A missing id below it would push the rows down and
        // break this.
        EXPECT_EQ(row[0], std::to_string(place.item)) << "the item list's row is another item's";
        // Held items let the HUD's item button show.
        EXPECT_NE(std::strtoul(row[44].c_str(), nullptr, 10) & 0x4000, 0u);
    }
}

// Pickups go through the same Eat call as creatures, with the pickup's GUID as the eaten one. A
// coin only raises the coin count, while a bean goes into the hero's first item slot, from which
// UseItem takes it.
TEST(PlayedMatch, PickupsGiveCoinsAndItemsThatTheHeroUses)
{
    constexpr uint32_t kCoin = 7010, kBean = 7018;
    constexpr int32_t kBeanItem = kit::kKitEnergyItem;
    const struct {
        const char* what;
        PlayedRules::ItemPlace place;
        bool taken;
        int64_t coins;
        // The item expected in the first slot, or -1 for an empty one. The same value decides
        // below whether the slot packet is expected and whether the item can be used.
        int32_t slot;
    } cases[] = {
        {"a coin in reach adds a coin", {kCoin, kit::kKitCoinItem, 0, 2}, true, 1, -1},
        {"a bean in reach fills the item slot", {kBean, kBeanItem, 2, 0}, true, 0, kBeanItem},
        {"a bean out of reach is not taken", {kBean, kBeanItem, 40, 0}, false, 0, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PlayedRules rules = PlayRules();
        rules.itemPlaces = {c.place};
        PlayedMatch m(rules);
        std::vector<LobbyReply> out;
        m.Advance(PlayedMatch::kStepMs, out);
        ASSERT_EQ(m.Pickups().size(), 1u) << "the item place lies empty";
        const uint64_t pickup = m.Pickups()[0].guid;
        // Takes the first object created. No creature is placed in this match, so after a single
        // step that is the pickup.
        const auto create = std::find_if(out.begin(), out.end(), [](const LobbyReply& r) {
            return r.opcode == localserver::MATCH_OBJECT_CREATE;
        });
        ASSERT_NE(create, out.end());
        EXPECT_EQ(CreatedItemType(*create), c.place.item) << "the pickup shows as another item";
        out.clear();
        EXPECT_EQ(m.Eat(kPlayHero, pickup, out), c.taken);
        EXPECT_EQ(m.HeroCoins(), c.coins);
        EXPECT_EQ(m.HeroItems()[0], c.slot);
        EXPECT_EQ(CountOf(out, 2391), c.slot >= 0 ? 1u : 0u) << "the HUD's item slots";
        // Refused in both situations: the taken pickup is gone, and the one out of reach is still
        // too far away.
        EXPECT_FALSE(m.Eat(kPlayHero, pickup, out)) << "taken twice";
        if (!c.taken)
            continue;
        // Any number other than the one held will do here. The refusal must leave the slot alone,
        // because the next call uses the bean from it.
        EXPECT_FALSE(m.UseItem(kPlayHero, kBeanItem + 1, out)) << "an item the hero does not hold";
        out.clear();
        // The coin row passes through here as well, with its slot empty, so it shows that using an
        // item nobody holds is refused and sends no effect.
        EXPECT_EQ(m.UseItem(kPlayHero, kBeanItem, out), c.slot >= 0);
        EXPECT_EQ(m.HeroItems()[0], -1) << "the used item left its slot";
        EXPECT_EQ(CountOf(out, 2398), c.slot >= 0 ? 1u : 0u) << "the item's effect on the hero";
        EXPECT_FALSE(m.UseItem(kPlayHero, kBeanItem, out)) << "used twice";
        out.clear();
        // The pickup was taken at kStepMs, so by now its body has been removed and its place
        // filled again, under a new GUID.
        m.Advance(PlayedMatch::kStepMs + PlayedMatch::kRespawnMs, out);
        EXPECT_EQ(CountOf(out, localserver::MATCH_OBJECT_REMOVE), 1u) << "the taken body leaves";
        ASSERT_EQ(m.Pickups().size(), 1u) << "the place has a new pickup";
        EXPECT_NE(m.Pickups()[0].guid, pickup);
        EXPECT_FALSE(m.Pickups()[0].taken);
    }
}

// A race ends as soon as someone has its points, and the verdict goes by the side of whoever got
// there. The second and third rows differ only in the computer fish's side, and that alone turns
// Lost into Won.
TEST(PlayedMatch, TheFirstToTheRacePointsWinsTheRace)
{
    const struct {
        const char* what;
        // One creature scores at least 1000, so a race to 1000 is decided by the first eat. A
        // million is out of reach within the minute and leaves the decision to the clock.
        int64_t racePoints;
        bool heroEats; // the placed sprat
        int computerTeam;
        PlayedVerdict verdict;
        bool beforeTime;
    } cases[] = {
        {"the hero scores the race's points first", 1000, true, 1, PlayedVerdict::Won, true},
        {"a computer fish of the other side gets there first", 1000, false, 1, PlayedVerdict::Lost, true},
        {"one of the hero's side gets there first", 1000, false, 0, PlayedVerdict::Won, true},
        {"nobody gets there: at the time limit the hunting computer's points beat the idle hero's", 1000000, false, 1,
         PlayedVerdict::Lost, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PlayedRules rules = PlayRules(kSprat, 1);
        rules.racePoints = c.racePoints;
        rules.creatures = 30;
        rules.computers.push_back({0x480A00000200ULL, "20001", c.computerTeam});
        PlayedMatch m(rules);
        std::vector<LobbyReply> out;
        m.Advance(PlayedMatch::kStepMs, out);
        if (c.heroEats)
            ASSERT_TRUE(m.Eat(kPlayHero, PlacedGuid(m, kSprat), out));
        m.Advance(rules.timeLimitMs - PlayedMatch::kStepMs, out);
        // One step before the limit: a race already won is over here, while the last row must
        // still be running and ends on the next step.
        EXPECT_EQ(m.Over(), c.beforeTime);
        m.Advance(rules.timeLimitMs, out);
        ASSERT_TRUE(m.Over());
        EXPECT_EQ(m.Verdict(), c.verdict);
    }
}

namespace {

// A reply's body read as 32-bit fields after `skip` bytes.
std::vector<int32_t> Fields32(const LobbyReply& r, size_t skip, size_t count)
{
    authoring::LobbyBodyReader reader(r.body);
    // The skipped bytes are read into a scratch buffer to move the reader on; their content is not
    // used. Skipping 8, for example, passes over a leading GUID.
    std::vector<uint8_t> head(skip);
    std::vector<int32_t> fields(count);
    // A body too short gives an empty list and not a partly filled one, so callers check the size
    // before they read a field.
    if (!reader.Raw(head.data(), skip))
        return {};
    for (int32_t& f : fields)
        if (!reader.I32(f))
            return {};
    return fields;
}

// Searches from the back, so that the newest of several packets of one kind is found. The result
// points into the list and must be read before the list is emptied or added to; it is null if
// there is none.
const LobbyReply* LastOf(const std::vector<LobbyReply>& out, uint16_t code)
{
    for (auto r = out.rbegin(); r != out.rend(); ++r)
        if (r->opcode == code)
            return &*r;
    return nullptr;
}

// A creature the hero can eat, other than `not`: the hero is put at it.
uint64_t PreyBesideHero(PlayedMatch& m, uint64_t other)
{
    // Looks for a living creature of a level strictly below the hero's, since an equal one is
    // refused. Pass the GUID eaten last to leave it out, or 0 to leave out none.
    for (const localserver::PlayedFish& f : m.Fish())
        if (f.entry != 0 && f.alive && f.guid != other && f.level < m.Hero().level) {
            // Moves the hero as a side effect, so that the Eat that follows cannot fail for reach.
            // Zero is returned, and the hero left where it is, when nothing smaller is in the sea.
            m.HeroAt(f.at);
            return f.guid;
        }
    return 0;
}

} // namespace

// A computer fish's points brought into the match count for its growth: its first eat takes it
// from the first level to the top, and the client is told.
TEST(PlayedMatch, AComputerFishsHeadStartGrowsItToTheTopLevelOnItsFirstEat)
{
    constexpr uint64_t kComputer = 0x480A00000200ULL;
    PlayedRules rules = PlayRules();
    // The last two fields are the starting level and the points brought along. With 24900 points
    // and at least 1000 for the first creature, the fish passes the top level's mark at once.
    rules.computers.push_back({kComputer, "20001", 1, 0, 24900});
    rules.creatures = 30;
    PlayedMatch m(rules);
    std::vector<LobbyReply> out;
    // Goes step by step and stops at the first eat. Running the whole minute in one call could
    // reach the top level by many eats and would hide whether the head start counted.
    for (int64_t t = 0; t <= 60000 && m.Fish()[1].eaten == 0; t += PlayedMatch::kStepMs)
        m.Advance(t, out);
    const localserver::PlayedFish& computer = m.Fish()[1];
    ASSERT_GE(computer.eaten, 1) << "the computer fish ate nothing in a minute";
    EXPECT_EQ(computer.level, PlayedMatch::kTopLevel);
    const LobbyReply* change = LastOf(out, localserver::kPlayedLevelChange);
    ASSERT_NE(change, nullptr) << "its growth was not told";
    authoring::LobbyBodyReader r(change->body);
    int64_t guid = 0;
    int32_t level = 0;
    ASSERT_TRUE(r.I64(guid) && r.I32(level));
    EXPECT_EQ(uint64_t(guid), kComputer);
    EXPECT_EQ(level, PlayedMatch::kTopLevel);
}

TEST(PlayedMatch, PlayBeginsWithTheRunningStateThatCarriesTheTimeLimit)
{
    PlayedMatch m(PlayRules());
    std::vector<LobbyReply> out;
    // Times below zero are the count-down before play. Nothing about the running state may be sent
    // then.
    m.Advance(-500, out);
    EXPECT_EQ(CountOf(out, localserver::MATCH_STATE), 0u) << "still counting down";
    m.Advance(0, out);
    m.Advance(PlayedMatch::kStepMs * 3, out);
    ASSERT_EQ(CountOf(out, localserver::MATCH_STATE), 1u) << "told once, as play begins";
    // Loading, state value, game over, count-down running, then its time, elapsed, time limit.
    authoring::LobbyBodyReader r(LastOf(out, localserver::MATCH_STATE)->body);
    // The flags start at 1 and the times at -1, the opposite of what is expected, so values that
    // were not read cannot pass.
    uint8_t loading = 1, over = 1, counting = 1;
    int32_t state = 0, countDown = -1, elapsed = -1, limit = 0;
    ASSERT_TRUE(r.U8(loading) && r.I32(state) && r.U8(over) && r.U8(counting) && r.I32(countDown) && r.I32(elapsed) &&
                r.I32(limit));
    EXPECT_EQ(loading | over | counting, 0);
    EXPECT_EQ(countDown, 0);
    EXPECT_EQ(elapsed, 0);
    EXPECT_EQ(limit, 60000);
}

// Four eats at chosen times show when the combo grows and when it starts over. Each eat also
// checks the last field of the score change, which stays 0 while the points grow.
TEST(PlayedMatch, EatsInARowMakeTheComboAndTheScoreChangeCarriesTheCoinsNotThePoints)
{
    PlayedMatch m(PlayRules(kSprat, 1));
    std::vector<LobbyReply> out;
    m.Advance(2000, out);
    const uint64_t sprat = PlacedGuid(m, kSprat);
    // The third eat comes exactly kComboMs after the second and still counts. The fourth comes at
    // 3100 + 2 * kComboMs, which is kComboMs + 100 after the third, and starts again at 1.
    const struct {
        const char* what;
        int64_t atMs;
        int32_t combo;
    } eats[] = {
        {"a first eat", 2000, 1},
        {"one a second later", 3000, 2},
        {"one within the combo's time", 3000 + PlayedMatch::kComboMs, 3},
        {"one after a longer rest starts again", 3100 + 2 * PlayedMatch::kComboMs, 1},
    };
    uint64_t eaten = 0;
    for (const auto& e : eats) {
        m.Advance(e.atMs, out);
        // The first eat uses the placed sprat; later ones take a smaller creature that is not the
        // one just eaten and put the hero beside it.
        const uint64_t prey = eaten == 0 ? sprat : PreyBesideHero(m, eaten);
        if (eaten == 0)
            m.HeroAt(FishOf(m, sprat)->at);
        ASSERT_NE(prey, 0u) << e.what;
        out.clear();
        ASSERT_TRUE(m.Eat(kPlayHero, prey, out)) << e.what;
        eaten = prey;
        const LobbyReply* change = LastOf(out, localserver::MATCH_SCORE_CHANGE);
        ASSERT_NE(change, nullptr) << e.what;
        // After the GUID: the change, two values, the combo, the coins.
        const std::vector<int32_t> f = Fields32(*change, 8, 5);
        ASSERT_EQ(f.size(), 5u) << e.what;
        EXPECT_GT(f[0], 0) << e.what;
        EXPECT_EQ(f[3], e.combo) << e.what;
        EXPECT_EQ(f[4], 0) << e.what << ": no coin was taken";
    }
}

// The default count-down of 3000 needs all four conditions: a played match, room 80, computer fish
// and no story level. Each row below takes one away or sets room.ready_ms. A ready time of 0
// counts as set, so it wins over the default instead of being taken for missing.
TEST(PlayedMatch, APlayedRoomWithComputerFishCountsDownBeforeItsMap)
{
    const struct {
        const char* what;
        std::vector<const char*> lines;
        uint64_t room;
        int chapter;
        int64_t countDownMs;
    } cases[] = {
        {"a played room with computer fish", {"match.played = 1"}, 80, 0, 3000},
        {"the scenario's own time wins", {"match.played = 1", "room.ready_ms = 0"}, 80, 0, 0},
        {"a played room without computer fish", {"match.played = 1", "match.played_computers = 0"}, 80, 0, 0},
        {"a story level stays solo", {"match.played = 1"}, 80, 1, 0},
        {"another room", {"match.played = 1"}, 70, 0, 0},
        {"a scripted room", {}, 80, 0, 0},
        {"a scripted room that counts down", {"room.ready_ms = 5000"}, 80, 0, 5000},
    };
    for (const auto& c : cases) {
        localserver::Scenario s;
        ScenarioOf(c.lines, s);
        localserver::GameClient client;
        client.userId = "10001";
        client.roomId = c.room;
        client.storyChapter = c.chapter;
        // Place equals chapter here: both 0 outside the story, and 1 and 1 for its first level.
        client.storyPlace = c.chapter;
        EXPECT_EQ(localserver::RoomCountDownMs(s, client), c.countDownMs) << c.what;
    }
}

// The client keeps every fish at the ground the match tells and rests a creature on the map's
// sand: a played match's fish, creatures and pickups must all be on the one plane.
TEST(PlayedMatch, ItsFishAndPickupsLieOnOnePlane)
{
    const struct {
        const char* what;
        std::vector<const char*> lines;
        float plane;
    } cases[] = {
        {"the map's sand", {"match.played = 1"}, -2.0f},
        {"the map's sand, not its start height", {"match.played = 1", "game.map_y = 5"}, -2.0f},
        {"the scenario's ground", {"match.played = 1", "match.ground_y = 3"}, 3.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        localserver::Scenario s;
        ScenarioOf(c.lines, s);
        localserver::GameClient client;
        client.userId = "10001";
        // Compared exactly, as -2 and 3 have exact float values and the height is passed on
        // without arithmetic that could round it.
        EXPECT_EQ(localserver::PlayedFloorY(s), c.plane);
        PlayedMatch m(localserver::PlayedMatchRules(s, client));
        std::vector<LobbyReply> out;
        m.Advance(PlayedMatch::kStepMs, out);
        // Without this check an empty list would let the loop below pass without looking at
        // anything.
        ASSERT_FALSE(m.Pickups().empty()) << "a room's match lays the map's items";
        for (const localserver::PlayedPickup& p : m.Pickups())
            EXPECT_EQ(p.at[1], c.plane) << "a pickup";
        for (const localserver::PlayedFish& f : m.Fish())
            EXPECT_EQ(f.at[1], c.plane) << "a fish";
    }
}

// The request is accepted at any time after the death in a room's match, but the hero returns only
// once kRebirthWaitMs has run. Each row asks at another moment, then checks the return, the packet
// and that the match still ends on its clock. A story level refuses, since there the death loses
// the match.
TEST(PlayedMatch, AnEatenHeroIsRebornInARoomMatchOnceItsCountDownHasRun)
{
    const int64_t wait = PlayedMatch::kRebirthWaitMs;
    const struct {
        const char* what;
        int chapter;
        int64_t askAfterMs; // after the death
        bool asked;         // the request is taken
    } cases[] = {
        // A client whose clock ran ahead: its hero comes back when the count-down has run here.
        {"asked at once", 0, 0, true},
        {"asked a step before the count-down ends", 0, wait - PlayedMatch::kStepMs, true},
        {"asked when the count-down has run", 0, wait, true},
        {"asked long after", 0, wait + 7000, true},
        {"a story level has no rebirth", 1, wait, false},
    };
    for (const auto& c : cases) {
        PlayedRules rules = PlayRules(kGrouper, 1);
        rules.chapter = c.chapter;
        rules.goals = {{kit::kKitGoalSurvive, 60}};
        PlayedMatch m(rules);
        std::vector<LobbyReply> out;
        m.Advance(PlayedMatch::kStepMs, out);
        const uint64_t grouper = PlacedGuid(m, kGrouper);
        // A living hero cannot be reborn, so the same call is refused before the death and
        // accepted after it.
        EXPECT_FALSE(m.Reborn(kPlayHero, out)) << c.what << ": reborn alive";
        ASSERT_TRUE(m.Eat(grouper, kPlayHero, out)) << c.what;
        const int64_t deadAt = m.PlayedMs();
        // A first stop at most 2 s after the death, to look at the match before the request is
        // made.
        m.Advance(deadAt + std::min<int64_t>(c.askAfterMs, 2000), out);
        // A story match ends 1.5 s after its hero's death; a room's match is never over because of
        // it.
        EXPECT_EQ(m.Over(), c.chapter > 0 && c.askAfterMs >= 1500) << c.what;
        m.Advance(deadAt + c.askAfterMs, out);
        EXPECT_EQ(m.Over(), c.chapter > 0) << c.what << ": a room's match goes on while its hero is dead";
        out.clear();
        EXPECT_EQ(m.Reborn(kPlayHero, out), c.asked) << c.what;
        // Refused for either reason: the first request is still waiting for the count-down, or the
        // hero is already back.
        EXPECT_FALSE(m.Reborn(kPlayHero, out)) << c.what << ": asked twice";
        if (!c.asked) {
            EXPECT_TRUE(out.empty()) << c.what;
            EXPECT_FALSE(m.Hero().alive) << c.what;
            continue;
        }
        // An early request is remembered without an answer. The hero must still be dead one step
        // before the count-down ends and alive on the step that ends it, with no second request
        // needed.
        if (c.askAfterMs < wait) {
            EXPECT_TRUE(out.empty()) << c.what << ": back before the count-down ran";
            m.Advance(deadAt + wait - PlayedMatch::kStepMs, out);
            EXPECT_FALSE(m.Hero().alive) << c.what;
            m.Advance(deadAt + wait, out);
        }
        ASSERT_TRUE(m.Hero().alive) << c.what;
        // The hero's rebirth: its fish, no price, the count-down of its next death.
        ASSERT_EQ(CountOf(out, localserver::MATCH_REBORN), 1u) << c.what;
        const LobbyReply* reborn = nullptr;
        for (const LobbyReply& r : out)
            if (r.opcode == localserver::MATCH_REBORN)
                reborn = &r;
        authoring::LobbyBodyReader r(reborn->body);
        int64_t guid = 0;
        // The price starts at 1 and the count-down at 0, so neither can look right without being
        // read.
        uint32_t cost = 1, countDown = 0;
        ASSERT_TRUE(r.I64(guid) && r.U32(cost) && r.U32(countDown)) << c.what;
        EXPECT_EQ(uint64_t(guid), kPlayHero) << c.what;
        EXPECT_EQ(cost, 0u) << c.what;
        EXPECT_EQ(int64_t(countDown), wait) << c.what;
        EXPECT_FALSE(m.Reborn(kPlayHero, out)) << c.what << ": reborn twice";
        // Back in play: it eats, and the match ends on its clock.
        const uint64_t prey = PreyBesideHero(m, grouper);
        ASSERT_NE(prey, 0u) << c.what;
        EXPECT_TRUE(m.Eat(kPlayHero, prey, out)) << c.what;
        // A death and a rebirth must not move the end of the match: it is still running one step
        // before the limit and over on it.
        m.Advance(rules.timeLimitMs - PlayedMatch::kStepMs, out);
        EXPECT_FALSE(m.Over()) << c.what;
        m.Advance(rules.timeLimitMs, out);
        EXPECT_TRUE(m.Over()) << c.what;
    }
}

// Growth after a rebirth counts from the rebirth, not from the total score. The hero is first
// grown to level 2 with many creatures in the sea, then eaten and reborn, and its level and points
// are watched separately.
TEST(PlayedMatch, ARebornHeroGrowsAgainFromTheFirstLevel)
{
    PlayedRules rules = PlayRules(kGrouper, 1);
    rules.creatures = 30;
    PlayedMatch m(rules);
    std::vector<LobbyReply> out;
    m.Advance(2000, out);
    // Grown to level 2 on small creatures, then eaten by the grouper.
    while (m.Hero().level < 2) {
        const uint64_t prey = PreyBesideHero(m, 0);
        ASSERT_NE(prey, 0u);
        ASSERT_TRUE(m.Eat(kPlayHero, prey, out));
    }
    // Kept to show that the rebirth takes the level but not the score.
    const int64_t points = m.Hero().points;
    const localserver::PlayedFish* grouper = FishOf(m, PlacedGuid(m, kGrouper));
    ASSERT_NE(grouper, nullptr);
    // Eating the small creatures has carried the hero away from the grouper, so it is set back
    // within its reach.
    m.HeroAt(grouper->at);
    ASSERT_TRUE(m.Eat(grouper->guid, kPlayHero, out));
    m.Advance(2000 + PlayedMatch::kRebirthWaitMs, out);
    ASSERT_TRUE(m.Reborn(kPlayHero, out));
    EXPECT_EQ(m.Hero().level, 1) << "the client's fish is of level 1 once gone";
    EXPECT_EQ(m.Hero().points, points) << "its score stays";
    // One more eat does not bring back the level the old points made.
    out.clear();
    const uint64_t prey = PreyBesideHero(m, grouper->guid);
    ASSERT_NE(prey, 0u);
    ASSERT_TRUE(m.Eat(kPlayHero, prey, out));
    // The total score is now higher than the one that made level 2, yet the level stays 1. A level
    // worked out from the total would jump straight back to 2.
    EXPECT_EQ(m.Hero().level, 1);
    EXPECT_EQ(CountOf(out, localserver::kPlayedLevelChange), 0u) << "no level change told";
}

// Checks the same rule in two places that must agree: the configuration, which tells the client
// whether it may ask for a rebirth, and the answer the server gives to the request.
TEST(PlayedMatch, TheRebirthRequestRebornsTheHeroOfAPlayedRoomOnly)
{
    localserver::Scenario s;
    ScenarioOf({"match.played = 1", "match.seed = 3", "match.countdown_ms = 0", "match.played_place = 7004:0:1"}, s);
    const struct {
        const char* what;
        int chapter;
        bool canReborn;
    } cases[] = {
        {"a room's match", 0, true},
        {"a story level", 2, false},
    };
    for (const auto& c : cases) {
        localserver::GameClient client;
        client.userId = "10001";
        client.storyChapter = c.chapter;
        client.storyPlace = 1;
        authoring::MatchConfig config;
        localserver::PlayedMatchConfig(client, config);
        EXPECT_EQ(config.canReborn, c.canReborn) << c.what;
        // The client counts down by this time before it asks, so it has to equal the wait the
        // match itself keeps.
        EXPECT_EQ(int64_t(config.fakeDeathTime), PlayedMatch::kRebirthWaitMs) << c.what;
        EXPECT_GT(config.immortalPlayerSpawn, 0) << c.what << ": a guard of 0 keeps the reborn hero blinking for good";
        std::vector<LobbyReply> out;
        ASSERT_TRUE(localserver::PlayedReady(s, client, out)) << c.what;
        localserver::PlayedTick(s, client, PlayedMatch::kStepMs, out);
        const uint64_t hero = uint64_t(s.Number("game.character_guid"));
        ASSERT_TRUE(client.played->Eat(PlacedGuid(*client.played, kGrouper), hero, out)) << c.what;
        // The eat was at kStepMs, so at this time the count-down has run and an accepted request
        // is answered at once.
        localserver::PlayedTick(s, client, PlayedMatch::kStepMs + PlayedMatch::kRebirthWaitMs, out);
        // The hero's request: one byte, not a paid rebirth.
        const localserver::LobbyOutcome answer = localserver::AnswerGame(s, client, localserver::HERO_REBORN, {0});
        // A refused rebirth is still a well-formed request, so the story level must not report it
        // as malformed.
        EXPECT_FALSE(answer.malformed) << c.what;
        EXPECT_EQ(CountOf(answer.replies, localserver::MATCH_REBORN), c.canReborn ? 1u : 0u) << c.what;
        EXPECT_EQ(client.played->Hero().alive, c.canReborn) << c.what;
    }
}

namespace {

// The player's record a value update of the hero carries: its level (value 3), experience (70)
// and the experience its level asks (72); false for another update.
bool RecordOf(const LobbyReply& r, localserver::PlayerLevel& record)
{
    // Recognises exactly one shape of packet. It announces 73 values, numbers 0 to 72, in three
    // mask words of 32 bits. Value 3 is bit 3 of the first word; 70 is 64 + 6 and 72 is 64 + 8, so
    // they are bits 6 and 8 of the third. The values then follow in that order.
    authoring::LobbyBodyReader b(r.body);
    int64_t guid = 0;
    uint32_t bits = 0, mask[3] = {};
    uint32_t level = 0, exp = 0, next = 0;
    if (r.opcode != localserver::MATCH_OBJECT_VALUES || !b.I64(guid) || uint64_t(guid) != kPlayHero || !b.U32(bits) ||
        bits != 73 || !b.U32(mask[0]) || !b.U32(mask[1]) || !b.U32(mask[2]) || mask[0] != (1u << 3) ||
        mask[1] != 0 || mask[2] != ((1u << 6) | (1u << 8)) || !b.U32(level) || !b.U32(exp) || !b.U32(next))
        return false;
    // Filled only after the whole packet has matched, so a caller that searches a list with this
    // function keeps the record of the packet it found.
    record = {int32_t(level), int32_t(exp), int32_t(next)};
    return true;
}

bool SameRecord(const localserver::PlayerLevel& a, const localserver::PlayerLevel& b)
{
    return a.level == b.level && a.exp == b.exp && a.expNext == b.expNext;
}

// Used in failure messages only: level 9 with 100 of 450 reads "9:100/450".
std::string RecordText(const localserver::PlayerLevel& r)
{
    return std::to_string(r.level) + ":" + std::to_string(r.exp) + "/" + std::to_string(r.expNext);
}

} // namespace

// Each level asks 50 experience more than the one before it, and whatever is left over moves on to
// the next. From level 1, 160 is spent as 50, then 100, which leaves 10 at level 3. Reaching the
// mark exactly already raises the level: 430 + 20 = 450 gives level 10 with 0.
TEST(PlayerRecord, ExperienceGrowsTheLevelAndCarriesTheRest)
{
    using localserver::PlayerLevel;
    const struct {
        const char* what;
        PlayerLevel from;
        int64_t exp;
        PlayerLevel to;
    } cases[] = {
        {"within the level", {9, 100, 450}, 20, {9, 120, 450}},
        {"reaching the level's experience exactly", {9, 430, 450}, 20, {10, 0, 500}},
        {"past it, the rest carried", {3, 145, 150}, 20, {4, 15, 200}},
        {"two levels at once", {1, 0, 50}, 160, {3, 10, 150}},
        {"the top level keeps its experience full", {99, 4900, 4950}, 500, {99, 4950, 4950}},
        {"no experience changes nothing", {12, 598, 600}, 0, {12, 598, 600}},
        {"a loss of experience is none", {12, 598, 600}, -50, {12, 598, 600}},
    };
    for (const auto& c : cases) {
        // GrowLevel returns a new record and leaves the one given to it as it was, so the table's
        // rows are not changed by the test.
        const PlayerLevel to = localserver::GrowLevel(c.from, c.exp);
        EXPECT_TRUE(SameRecord(to, c.to)) << c.what << ": " << RecordText(to) << ", not " << RecordText(c.to);
    }
}

// Follows the player's lasting record, not the fish's level, through one match: told unchanged
// when play begins, then told grown after the end. For the lost try, 597 + 5 = 602 passes 600,
// which gives level 13 with 2; in the room's match, 240 + 30 = 270 passes 250 and gives level 6
// with 20.
TEST(PlayedMatch, TheResultsCountFromThePlayersRecordAndItGrowsByTheLevelsExperience)
{
    using localserver::PlayerLevel;
    const struct {
        const char* what;
        PlayerLevel before;
        bool story; // else a room's match
        bool eaten; // the hero is eaten by a grouper: the level is lost
        int64_t exp;
        PlayerLevel after;
    } cases[] = {
        // The kit's first level pays 20 experience won and 5 lost.
        {"a won level's experience", {9, 100, 450}, true, false, 20, {9, 120, 450}},
        {"a lost try's raises a level", {12, 597, 600}, true, true, 5, {13, 2, 650}},
        // A room's match won without a score pays 30.
        {"a team match's raises a level", {5, 240, 250}, false, false, 30, {6, 20, 300}},
    };
    for (const auto& c : cases) {
        PlayedRules rules = PlayRules(c.eaten ? kGrouper : kSprat, 1);
        rules.chapter = c.story ? 1 : 0;
        rules.place = 1;
        if (c.story)
            rules.goals = {{kit::kKitGoalSurvive, 2}};
        // Short, but long enough for the lost row: the hero is eaten at 100 ms and the loss
        // follows at 1600, before the limit of 2000.
        rules.timeLimitMs = 2000;
        rules.heroRecord = c.before;
        PlayedMatch m(rules);
        std::vector<LobbyReply> out;
        m.Advance(PlayedMatch::kStepMs, out);
        PlayerLevel told;
        // The search fills the record as it goes and stops at the first match, so afterwards it
        // holds the first record sent.
        const auto first = std::find_if(out.begin(), out.end(), [&](const LobbyReply& r) { return RecordOf(r, told); });
        ASSERT_NE(first, out.end()) << c.what << ": the hero's record was not told as play began";
        EXPECT_TRUE(SameRecord(told, c.before)) << c.what << ": " << RecordText(told);
        if (c.eaten)
            ASSERT_TRUE(m.Eat(PlacedGuid(m, kGrouper), kPlayHero, out)) << c.what;
        // Drops the record told at the beginning; without this the search for the grown one would
        // find the old one again.
        out.clear();
        m.Advance(rules.timeLimitMs, out);
        ASSERT_TRUE(m.Over()) << c.what;
        EXPECT_EQ(m.Verdict(), c.eaten ? PlayedVerdict::Lost : PlayedVerdict::Won) << c.what;
        EXPECT_EQ(m.Exp(), c.exp) << c.what;
        EXPECT_TRUE(SameRecord(m.HeroRecordAfter(), c.after)) << c.what << ": " << RecordText(m.HeroRecordAfter());
        // The grown record comes after the game over, which keeps the one before for the results.
        const auto over = std::find_if(out.begin(), out.end(), [](const LobbyReply& r) {
            // Byte 5 is the game over flag: the loading flag takes byte 0 and the state's four
            // bytes are 1 to 4. The size is checked first so that a short body is not read past
            // its end.
            return r.opcode == localserver::MATCH_STATE && r.body.size() > 5 && r.body[5] == 1;
        });
        ASSERT_NE(over, out.end()) << c.what;
        const auto grown = std::find_if(out.begin(), out.end(), [&](const LobbyReply& r) { return RecordOf(r, told); });
        ASSERT_NE(grown, out.end()) << c.what << ": the grown record was not told";
        EXPECT_GT(grown - out.begin(), over - out.begin()) << c.what << ": told before the game over";
        EXPECT_GT(grown - out.begin(),
                  std::find_if(out.begin(), out.end(),
                               [](const LobbyReply& r) { return r.opcode == localserver::MATCH_EXP_GAIN; }) -
                      out.begin())
            << c.what << ": told before the experience gained";
        EXPECT_TRUE(SameRecord(told, c.after)) << c.what << ": " << RecordText(told);
    }
}

// Two kinds of level must be kept apart: the fish's, which grows during a match and is told by its
// own packet, and the player's, which changes only with the experience paid at the end.
TEST(PlayedMatch, AFishGrowsByItsLevelChangeAndThePlayersOwnLevelStays)
{
    PlayedRules rules = PlayRules();
    rules.creatures = 30;
    rules.heroRecord = {9, 100, 450};
    PlayedMatch m(rules);
    std::vector<LobbyReply> out;
    m.Advance(2000, out);
    out.clear();
    // Eats until the hero's fish reaches level 2, taking smaller creatures of any kind. Running
    // out of prey fails the test here instead of looping for ever.
    while (m.Hero().level < 2) {
        const uint64_t prey = PreyBesideHero(m, 0);
        ASSERT_NE(prey, 0u);
        ASSERT_TRUE(m.Eat(kPlayHero, prey, out));
    }
    const LobbyReply* change = LastOf(out, localserver::kPlayedLevelChange);
    ASSERT_NE(change, nullptr) << "the hero's growth was not told";
    // Its fish, its level, a skipped word, not immortal, no immortal time, its look as it came, changed.
    authoring::LobbyBodyReader r(change->body);
    int64_t guid = 0;
    int32_t level = 0, immortalMs = -1, look = -1;
    // This word is read only to get past it; its value is not checked.
    uint32_t skipped = 1;
    uint8_t immortal = 1, changed = 0;
    ASSERT_TRUE(r.I64(guid) && r.I32(level) && r.U32(skipped) && r.U8(immortal) && r.I32(immortalMs) && r.I32(look) &&
                r.U8(changed));
    EXPECT_EQ(uint64_t(guid), kPlayHero);
    EXPECT_EQ(level, 2);
    EXPECT_EQ(immortal, 0);
    EXPECT_EQ(look, 0) << "a look of its own would change the fish's model";
    EXPECT_EQ(changed, 1);
    // Nothing in the list since the clear may be a value update, so neither the old record was
    // repeated nor a new one sent while the fish grew.
    EXPECT_EQ(CountOf(out, localserver::MATCH_OBJECT_VALUES), 0u) << "the player's own level and experience changed";
}

// Follows the experience of a lost try into the ledger, then into the rules of the next match and
// the account record. The starting 440 is chosen so that the first gain stays within level 9 and
// the second passes it.
TEST(PlayedMatch, TheExperienceEarnedGrowsTheSavedRecordOnceAndTheNextMatchStartsFromIt)
{
    localserver::Scenario s;
    // A grouper put at the hero eats it: a lost try's 5 experience.
    ScenarioOf({"match.played = 1", "match.seed = 3", "match.countdown_ms = 0", "match.played_place = 7004:0:1",
                "account.level = 9", "account.exp = 440"},
               s);
    localserver::PurchaseLedger ledger;
    localserver::GameClient c;
    c.userId = "10001";
    c.ledger = &ledger;
    c.earnings = &ledger;
    c.storyChapter = 1;
    c.storyPlace = 1;
    // Level 9 asks 450, which is worked out from the level, as the scenario gives only the level
    // and the 440.
    EXPECT_TRUE(SameRecord(localserver::PlayedMatchRules(s, c).heroRecord, {9, 440, 450}));
    std::vector<LobbyReply> out;
    ASSERT_TRUE(localserver::PlayedReady(s, c, out));
    localserver::PlayedTick(s, c, 200, out);
    ASSERT_TRUE(c.played->Eat(PlacedGuid(*c.played, kGrouper), uint64_t(s.Number("game.character_guid")), out));
    // Well past the loss, which follows 1.5 s after the hero was eaten, so the match is over and
    // its experience credited in this tick.
    localserver::PlayedTick(s, c, 5000, out);
    ASSERT_TRUE(c.played->Over());
    EXPECT_EQ(ledger.ExpEarned("10001"), 5);
    localserver::PlayedTick(s, c, 9000, out);
    // A later tick finds the match still over and must add nothing.
    EXPECT_EQ(ledger.ExpEarned("10001"), 5) << "credited again";
    EXPECT_TRUE(SameRecord(localserver::SavedPlayerLevel(s, &ledger, "10001"), {9, 445, 450}));
    // The next match counts from the grown record; its win raises the level.
    EXPECT_TRUE(SameRecord(localserver::PlayedMatchRules(s, c).heroRecord, {9, 445, 450}));
    // Added straight to the ledger in place of playing a won match: 445 + 20 = 465 passes 450 by
    // 15, so the record becomes level 10 with 15 of 500.
    ledger.EarnExp("10001", 20);
    const localserver::PlayerLevel now = localserver::SavedPlayerLevel(s, &ledger, "10001");
    EXPECT_TRUE(SameRecord(now, {10, 15, 500})) << RecordText(now);
    // The account record after the fish list, which the home screen shows, has the level.
    std::vector<LobbyReply> account;
    // The ledger is what makes the difference between this call and the last one below: with it
    // the level is the grown 10, without it the scenario's 9.
    localserver::AccountAfterFishList(s, "10001", account, &ledger);
    ASSERT_FALSE(account.empty());
    authoring::LobbyBodyReader r(account[0].body);
    std::string user;
    int32_t level = 0;
    ASSERT_TRUE(r.UserId(user) && r.I32(level));
    EXPECT_EQ(level, 10);
    // Without the ledger's earnings the record is the scenario's, as it was.
    account.clear();
    localserver::AccountAfterFishList(s, "10001", account);
    authoring::LobbyBodyReader plain(account[0].body);
    ASSERT_TRUE(plain.UserId(user) && plain.I32(level));
    EXPECT_EQ(level, 9);
}
