// The local server's scripted match: the count-down on the client's ready, the second player's
// move relayed for the hero's, the catch answered by the hit, the kill, the scores and game over,
// the switches that drop the game connection or let the second player leave, the second
// player's spell at the hero, and the creatures and the throw with the hero's reports of the hit.
#include "local_server/GameServerAnswers.h"
#include "local_server/MatchBoss.h"
#include "local_server/MatchRelays.h"
#include "local_server/MatchRescue.h"
#include "local_server/MatchRobots.h"
#include "local_server/MatchCreatures.h"
#include "local_server/MatchObjects.h"
#include "local_server/MatchScript.h"
#include "local_server/MatchSpells.h"
#include "local_server/MatchTowerRounds.h"
#include "local_server/Scenario.h"

#include "authoring/LobbyBody.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

using authoring::LobbyBody;
using authoring::LobbyBodyReader;

constexpr uint64_t kScriptHero = 0x480A00000005ULL;

std::vector<uint16_t> ScriptCodes(const localserver::LobbyOutcome& o)
{
    std::vector<uint16_t> codes;
    for (const localserver::LobbyReply& r : o.replies)
        codes.push_back(r.opcode);
    return codes;
}

float ScriptF32(LobbyBodyReader& r)
{
    float v = 0;
    r.Raw(&v, sizeof v);
    return v;
}

// The hero's movement record as the client writes it: standing, or moving with its speed.
std::vector<uint8_t> HeroRecord(float speed)
{
    LobbyBody b;
    b.I64(int64_t(kScriptHero));
    for (float v : {1.0f, 2.0f, 3.0f, 0.5f, 0.0f})
        b.Raw(&v, 4);
    b.U8(speed != 0 ? 1 : 0);
    if (speed != 0)
        for (float v : {speed, 0.0f, 0.0f, 1.0f})
            b.Raw(&v, 4);
    return b.bytes();
}

std::vector<uint8_t> Catch(uint64_t eaten)
{
    return LobbyBody().I64(int64_t(kScriptHero)).I64(int64_t(eaten)).U32(1234).bytes();
}

class MatchScriptTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        client.userId = "10001";
        client.roomId = 80;
        // From a start at the origin the positions below read as their offsets from it.
        Set("game.map_x = 0");
        Set("game.map_z = 0");
    }
    localserver::LobbyOutcome Answer(uint16_t code, const std::vector<uint8_t>& body)
    {
        return localserver::AnswerGame(scenario, client, code, body);
    }
    void Set(const std::string& line)
    {
        std::string error;
        ASSERT_TRUE(scenario.SetLine(line, error)) << error;
    }

    localserver::Scenario scenario;
    localserver::GameClient client;
};

// The game room holds the second player beside the client when the scenario seats it (the
// aquarium only the client), with its account's record and items, and the map load creates its
// fish beside the hero.
TEST_F(MatchScriptTest, TheSecondPlayerIsInTheGameRoomAndTheArena)
{
    Set("match.other_in_room = 1");
    for (int32_t room : {80, 70}) {
        const localserver::LobbyOutcome o = Answer(
            0x1303, LobbyBody().UserId("10001").Str("local-room-key").I32(room).Str("1.2.3").Str("EN").bytes());
        // In the game room the second member's account record and items follow the members; in
        // the aquarium the login's rewards state, sign-in calendar and chat channels.
        ASSERT_EQ(ScriptCodes(o), room == 80 ? (std::vector<uint16_t>{0x3103, 0x3106, 102, 87})
                                             : (std::vector<uint16_t>{0x3103, 0x3106, 98, 234, 122}));
        LobbyBodyReader members(o.replies[1].body);
        uint8_t one = 0;
        int32_t listed = 0;
        uint32_t count = 0;
        EXPECT_TRUE(members.U8(one) && members.I32(listed) && members.U32(count));
        EXPECT_EQ(room == 80 ? 2u : 1u, count) << room;
    }
    const localserver::LobbyOutcome o = Answer(44, LobbyBody().U16(1).U8(0).U8(0).bytes());
    ASSERT_EQ(ScriptCodes(o), (std::vector<uint16_t>{45, 2384, 258, 258, 258, 258}));
    LobbyBodyReader create(o.replies[3].body);
    int64_t guid = 0, kept = 0;
    uint32_t queries = 0;
    EXPECT_TRUE(create.I64(guid) && create.U32(queries) && create.I64(kept));
    EXPECT_EQ(uint64_t(guid), localserver::MatchOtherGuid(scenario));
    EXPECT_EQ(30.0f, ScriptF32(create));
}

// With the records switched on the map load ties each room member to its fish before the hero's
// fish comes (the client keeps the hero's model for the results by it): the client's, and the
// second player's when it is in the room.
TEST_F(MatchScriptTest, TheMapLoadTiesTheRoomMembersToTheirFish)
{
    Set("match.member_records = 1");
    const struct {
        int inRoom;
        std::vector<std::string> users;
    } cases[] = {{0, {"10001"}}, {1, {"10001", "10002"}}};
    for (const auto& c : cases) {
        Set("match.other_in_room = " + std::to_string(c.inRoom));
        const localserver::LobbyOutcome o = Answer(44, LobbyBody().U16(1).U8(0).U8(0).bytes());
        std::vector<std::string> users;
        std::vector<uint64_t> fish;
        bool heroCame = false;
        for (const localserver::LobbyReply& r : o.replies) {
            heroCame = heroCame || r.opcode == localserver::GAME_OBJECT_CREATE;
            if (r.opcode != 47)
                continue;
            EXPECT_FALSE(heroCame) << "a record after the hero's fish";
            LobbyBodyReader record(r.body);
            int32_t present = 0;
            std::string user;
            int64_t guid = 0;
            EXPECT_TRUE(record.I32(present) && record.UserId(user) && record.I64(guid));
            EXPECT_EQ(1, present);
            users.push_back(user);
            fish.push_back(uint64_t(guid));
        }
        EXPECT_EQ(c.users, users) << c.inRoom;
        ASSERT_FALSE(fish.empty());
        EXPECT_EQ(kScriptHero, fish[0]);
        if (fish.size() > 1) {
            EXPECT_EQ(localserver::MatchOtherGuid(scenario), fish[1]);
        }
    }
}

// Ready again in the waiting room after a match: the next match's map; not ready: nothing; a
// body without the flag is malformed.
TEST_F(MatchScriptTest, ReadyInTheWaitingRoomLoadsTheNextMatchsMap)
{
    EXPECT_EQ(ScriptCodes(Answer(2410, LobbyBody().U8(1).bytes())), std::vector<uint16_t>{43});
    EXPECT_TRUE(Answer(2410, LobbyBody().U8(0).bytes()).replies.empty());
    EXPECT_TRUE(Answer(2410, {}).malformed);
}

// The map load also creates a pickup carrying its item (a creature: body, game-unit and creature
// layers) and an ethereal visual (body layer, time left, spell), each whole to its last field.
TEST_F(MatchScriptTest, TheMapLoadCreatesAPickupAndAnEtherealVisual)
{
    Set("match.pickup_entry = 52");
    const localserver::LobbyOutcome o = Answer(44, LobbyBody().U16(1).U8(0).U8(0).bytes());
    ASSERT_EQ(o.replies.size(), 6u);
    // The body layer: GUID, ground query, kept value, position, facing, disable reason.
    const auto body = [](LobbyBodyReader& r, float (&at)[3]) {
        int64_t guid = 0, kept = 0;
        uint32_t query = 0, disabled = 0;
        EXPECT_TRUE(r.I64(guid) && r.U32(query) && r.I64(kept));
        for (float& v : at)
            v = ScriptF32(r);
        for (int i = 0; i < 3; ++i)
            ScriptF32(r);
        EXPECT_TRUE(r.U32(disabled));
        return uint64_t(guid);
    };
    float at[3] = {};
    LobbyBodyReader pickup(o.replies[4].body);
    EXPECT_EQ(body(pickup, at), 0x180A00000007ULL);
    EXPECT_EQ(30.0f, at[2]);
    uint32_t words[4] = {};
    int32_t ints[4] = {};
    EXPECT_TRUE(pickup.U32(words[0]) && pickup.U32(words[1]));
    for (int i = 0; i < 4; ++i)
        ScriptF32(pickup);
    uint8_t dead = 9, ai = 9;
    EXPECT_TRUE(pickup.I32(ints[0]) && pickup.I32(ints[1]) && pickup.I32(ints[2]) && pickup.I32(ints[3]));
    EXPECT_EQ(-1, ints[0]);
    EXPECT_EQ(0, ints[1]) << "an item-sized level";
    EXPECT_TRUE(pickup.U32(words[0]) && pickup.U32(words[1]) && pickup.U8(dead));
    EXPECT_EQ(0, dead);
    uint32_t items = 9, entry = 9;
    int32_t item = 0;
    EXPECT_TRUE(pickup.U32(words[0]) && pickup.U32(words[1]) && pickup.U32(words[2]) && pickup.U32(items));
    EXPECT_EQ(0u, items);
    EXPECT_TRUE(pickup.U32(entry) && pickup.I32(item) && pickup.U8(ai));
    EXPECT_EQ(52u, entry) << "the scenario's creature row";
    EXPECT_EQ(7, item);
    EXPECT_EQ(0, ai);
    EXPECT_EQ(0u, pickup.Remaining());

    LobbyBodyReader ethereal(o.replies[5].body);
    EXPECT_EQ(body(ethereal, at), 0x10200000008ULL);
    EXPECT_EQ(-30.0f, at[2]);
    int32_t left = 0;
    uint32_t spare = 0, spell = 0;
    EXPECT_TRUE(ethereal.I32(left) && ethereal.U32(spare) && ethereal.U32(spare) && ethereal.U32(spell));
    EXPECT_EQ(60000, left);
    EXPECT_EQ(22u, spell);
    EXPECT_EQ(0u, ethereal.Remaining());
}

// The scenario's further pickups follow, each with its row, its item, its place and its side
// (none unless given); a record without four or five fields is left out.
TEST_F(MatchScriptTest, FurtherPickupsComeWithTheMap)
{
    Set("match.pickups = 7010:10:8:6,7018:18:-4:10,7018:18,57:0:2:3:1,56:0:1:2:0:9");
    const localserver::LobbyOutcome o = Answer(44, LobbyBody().U16(1).U8(0).U8(0).bytes());
    ASSERT_EQ(o.replies.size(), 9u);
    const struct {
        uint64_t guid;
        float x, z;
        uint32_t entry;
        int32_t item;
        int32_t team;
    } expected[] = {{localserver::kMatchPickupsGuid, 8, 6, 7010, 10, -1},
                    {localserver::kMatchPickupsGuid + 1, -4, 10, 7018, 18, -1},
                    {localserver::kMatchPickupsGuid + 2, 2, 3, 57, 0, 1}};
    for (size_t i = 0; i < 3; ++i) {
        LobbyBodyReader r(o.replies[6 + i].body);
        int64_t guid = 0, kept = 0;
        uint32_t query = 0;
        ASSERT_TRUE(r.I64(guid) && r.U32(query) && r.I64(kept));
        EXPECT_EQ(uint64_t(guid), expected[i].guid);
        const float x = ScriptF32(r), y = ScriptF32(r), z = ScriptF32(r);
        EXPECT_EQ(x, expected[i].x);
        EXPECT_EQ(y, 0.0f);
        EXPECT_EQ(z, expected[i].z);
        // The rest is the first pickup's layout: its creature row and item end the body.
        const std::vector<uint8_t>& body = o.replies[6 + i].body;
        ASSERT_GE(body.size(), 9u);
        const std::vector<uint8_t> tail(body.end() - 9, body.end());
        LobbyBodyReader end(tail);
        uint32_t entry = 0;
        int32_t item = 0;
        uint8_t ai = 9;
        EXPECT_TRUE(end.U32(entry) && end.I32(item) && end.U8(ai));
        EXPECT_EQ(entry, expected[i].entry);
        EXPECT_EQ(item, expected[i].item);
        EXPECT_EQ(body.size(), o.replies[4].body.size());
        // After the body layer: values 5 and 6, facing, speed, then the side, level, energy and the
        // side again.
        constexpr size_t kTeamAt = 48 + 8 + 12 + 4;
        int32_t team = 0, level = 9, energy = 9, teamAgain = 0;
        const std::vector<uint8_t> unitLayer(body.begin() + kTeamAt, body.end());
        LobbyBodyReader u(unitLayer);
        EXPECT_TRUE(u.I32(team) && u.I32(level) && u.I32(energy) && u.I32(teamAgain));
        EXPECT_EQ(team, expected[i].team);
        EXPECT_EQ(teamAgain, expected[i].team);
    }
}

// The quest givers' status follows the pickups in one record, naming each by its place among them;
// records out of range or short are left out, and without any no record is sent.
TEST_F(MatchScriptTest, QuestGiversStatusFollowsThePickups)
{
    const struct {
        const char* givers;
        std::vector<std::pair<uint64_t, uint32_t>> records; // empty: no record
    } cases[] = {
        {"1:5,0:7", {{localserver::kMatchPickupsGuid + 1, 5}, {localserver::kMatchPickupsGuid, 7}}},
        {"2:4,-1:5,300:5,9", {{localserver::kMatchPickupsGuid + 2, 4}}},
        {"", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.givers);
        Set("match.pickups = 7010:10:8:6,7018:18:-4:10,7001:0:3:3");
        Set(std::string("match.quest_givers = ") + c.givers);
        const localserver::LobbyOutcome o = Answer(44, LobbyBody().U16(1).U8(0).U8(0).bytes());
        // The map's six replies and the three pickups, then the status record.
        if (c.records.empty()) {
            EXPECT_EQ(o.replies.size(), 9u);
            continue;
        }
        ASSERT_EQ(o.replies.size(), 10u);
        EXPECT_EQ(o.replies[9].opcode, localserver::MATCH_CREATURE_QUEST_STATUS);
        LobbyBodyReader r(o.replies[9].body);
        uint8_t count = 0;
        ASSERT_TRUE(r.U8(count));
        ASSERT_EQ(count, c.records.size());
        for (const auto& [guid, status] : c.records) {
            int64_t g = 0;
            uint32_t st = 0;
            ASSERT_TRUE(r.I64(g) && r.U32(st));
            EXPECT_EQ(uint64_t(g), guid);
            EXPECT_EQ(st, status);
        }
        EXPECT_EQ(r.Remaining(), 0u);
    }
}

// Ready: the count-down runs with both players on the board. A move or a turn of the hero,
// standing or moving: the second player swims. Short records are not answered.
TEST_F(MatchScriptTest, TheCountDownAndTheRelayedMovesFollowTheClient)
{
    localserver::LobbyOutcome o = Answer(2413, {});
    ASSERT_EQ(ScriptCodes(o), (std::vector<uint16_t>{2412, 2380}));
    LobbyBodyReader board(o.replies[1].body);
    int32_t players = 0;
    EXPECT_TRUE(board.I32(players));
    EXPECT_EQ(2, players);
    LobbyBodyReader state(o.replies[0].body);
    uint8_t loading = 9, over = 9, counting = 0;
    int32_t value = 0, countDown = 0, elapsed = 9, limit = 0;
    EXPECT_TRUE(state.U8(loading) && state.I32(value) && state.U8(over) && state.U8(counting) &&
                state.I32(countDown) && state.I32(elapsed) && state.I32(limit));
    EXPECT_EQ(0, loading);
    EXPECT_EQ(0, over);
    EXPECT_EQ(1, counting);
    EXPECT_EQ(3000, countDown);
    EXPECT_EQ(180000, limit);

    for (uint16_t code : {336, 337, 338, 339, 343, 344})
        for (float speed : {0.0f, 12.0f}) {
            o = Answer(code, HeroRecord(speed));
            ASSERT_EQ(ScriptCodes(o), std::vector<uint16_t>{336}) << code;
            LobbyBodyReader move(o.replies[0].body);
            int64_t unit = 0;
            ASSERT_TRUE(move.I64(unit));
            EXPECT_EQ(uint64_t(unit), localserver::MatchOtherGuid(scenario));
            EXPECT_EQ(60.0f, ScriptF32(move));
            for (int k = 0; k < 4; ++k)
                ScriptF32(move);
            uint8_t moving = 0;
            EXPECT_TRUE(move.U8(moving));
            EXPECT_EQ(1, moving);
            EXPECT_EQ(5.0f, ScriptF32(move));
            EXPECT_EQ(12u, move.Remaining()) << "the direction follows";
        }
    std::vector<uint8_t> cut = HeroRecord(12);
    cut.resize(cut.size() - 1);
    EXPECT_TRUE(Answer(336, cut).malformed);
    EXPECT_TRUE(Answer(336, {}).replies.empty());
}

// The catch: the hit on the eaten fish, the kill, the eater's score, the board with both players,
// the state with game over and the result flag, then the experience and gold earned.
TEST_F(MatchScriptTest, TheCatchEndsTheMatch)
{
    const uint64_t other = localserver::MatchOtherGuid(scenario);
    localserver::LobbyOutcome o = Answer(2383, Catch(other));
    EXPECT_EQ(o.fields, "eater=" + std::to_string(int64_t(kScriptHero)) + " eaten=" + std::to_string(other) +
                            " time=1234");
    ASSERT_EQ(ScriptCodes(o), (std::vector<uint16_t>{518, 2385, 2399, 2380, 2412, 272, 273}));
    LobbyBodyReader hit(o.replies[0].body);
    int64_t unit = 0, source = 0, target = 0, third = 9;
    int32_t type = 0, damage = 0;
    EXPECT_TRUE(hit.I64(unit) && hit.I64(source) && hit.I64(target) && hit.I64(third) && hit.I32(type) &&
                hit.I32(damage));
    EXPECT_EQ(uint64_t(unit), other);
    EXPECT_EQ(uint64_t(source), kScriptHero);
    EXPECT_EQ(uint64_t(target), other);
    EXPECT_EQ(-40, damage);

    LobbyBodyReader kill(o.replies[1].body);
    int64_t killer = 0, victim = 0;
    EXPECT_TRUE(kill.I64(killer) && kill.I64(victim));
    EXPECT_EQ(uint64_t(killer), kScriptHero);
    EXPECT_EQ(uint64_t(victim), other);

    LobbyBodyReader board(o.replies[3].body);
    int32_t members = 0, v1 = 0, kills = 0, v3 = 0, score = 0;
    std::string first;
    EXPECT_TRUE(board.I32(members) && board.UserId(first) && board.I32(v1) && board.I32(kills) && board.I32(v3) &&
                board.I32(score));
    EXPECT_EQ(2, members);
    EXPECT_EQ("10001", first);
    EXPECT_EQ(1, kills);
    EXPECT_EQ(10, score);

    LobbyBodyReader state(o.replies[4].body);
    uint8_t loading = 0, over = 0, counting = 9;
    int32_t value = 0;
    EXPECT_TRUE(state.U8(loading) && state.I32(value) && state.U8(over) && state.U8(counting));
    EXPECT_EQ(1, over);
    EXPECT_EQ(0, counting);

    // The earnings: the experience, then the client's gold.
    uint32_t exp = 0, kind = 9, gold = 0;
    EXPECT_TRUE(LobbyBodyReader(o.replies[5].body).U32(exp));
    EXPECT_EQ(45u, exp);
    LobbyBodyReader money(o.replies[6].body);
    std::string earner;
    EXPECT_TRUE(money.UserId(earner) && money.U32(kind) && money.U32(gold));
    EXPECT_EQ("10001", earner);
    EXPECT_EQ(120u, gold);

    EXPECT_TRUE(Answer(2383, LobbyBody().I64(1).I64(2).bytes()).malformed);
}

// A pickup eaten is taken and the match goes on: its death, the coins, and its item handed to the
// eater; a pickup without an item hands none. The scenario's further pickups count by their order.
TEST_F(MatchScriptTest, APickupEatenIsTakenAndTheMatchGoesOn)
{
    Set("match.pickups = 7:10:8:0,7:-1:9:0");
    struct Case {
        uint64_t pickup;
        std::vector<uint16_t> codes;
        int32_t item;
    };
    const Case cases[] = {
        {0x180A00000007ULL, {2385, 2399, 2394}, 7},
        {localserver::kMatchPickupsGuid, {2385, 2399, 2394}, 10},
        {localserver::kMatchPickupsGuid + 1, {2385, 2399}, -1},
    };
    for (const Case& c : cases) {
        Answer(2413, {});
        const localserver::LobbyOutcome o = Answer(2383, Catch(c.pickup));
        ASSERT_EQ(ScriptCodes(o), c.codes) << c.pickup;
        EXPECT_FALSE(client.matchEnded) << "a pickup does not end the match";
        LobbyBodyReader kill(o.replies[0].body);
        int64_t killer = 0, victim = 0;
        EXPECT_TRUE(kill.I64(killer) && kill.I64(victim));
        EXPECT_EQ(uint64_t(killer), kScriptHero);
        EXPECT_EQ(uint64_t(victim), c.pickup);
        if (c.item < 0)
            continue;
        LobbyBodyReader given(o.replies[2].body);
        int64_t taker = 0;
        uint32_t item = 0;
        EXPECT_TRUE(given.I64(taker) && given.U32(item));
        EXPECT_EQ(uint64_t(taker), kScriptHero);
        EXPECT_EQ(item, uint32_t(c.item));
    }
}

// A contest's board: the second player's side, the further rows with theirs, and every team's four
// counters in their order; rows or teams that do not have their fields are left out.
TEST_F(MatchScriptTest, TheBoardCarriesTheScenariosSidesAndTeams)
{
    Set("match.other_side = 1");
    Set("match.board_rows = 10003:1,10004,10005:0");
    Set("match.board_sides = 10:0:10:1,0:1:0:0,7:7");
    const localserver::LobbyOutcome o = Answer(2383, Catch(localserver::MatchOtherGuid(scenario)));
    ASSERT_GE(o.replies.size(), 4u);
    ASSERT_EQ(o.replies[3].opcode, 2380);
    LobbyBodyReader board(o.replies[3].body);
    int32_t members = 0;
    ASSERT_TRUE(board.I32(members));
    ASSERT_EQ(4, members);
    const std::pair<std::string, int32_t> rows[] = {{"10001", 0}, {"10002", 1}, {"10003", 1}, {"10005", 0}};
    for (const auto& [user, side] : rows) {
        std::string id;
        int32_t v1 = -1, kills = 0, v3 = 0, score = 0;
        ASSERT_TRUE(board.UserId(id) && board.I32(v1) && board.I32(kills) && board.I32(v3) && board.I32(score));
        EXPECT_EQ(user, id);
        EXPECT_EQ(side, v1) << user;
    }
    int32_t players = 0, second = 9, teams = 0;
    ASSERT_TRUE(board.I32(players) && board.I32(second) && board.I32(teams));
    EXPECT_EQ(4, players);
    ASSERT_EQ(2, teams);
    std::vector<int32_t> counters(8);
    for (int32_t& c : counters)
        ASSERT_TRUE(board.I32(c));
    EXPECT_EQ((std::vector<int32_t>{10, 0, 10, 1, 0, 1, 0, 0}), counters);
    EXPECT_EQ(0u, board.Remaining());
}

// A match the server ends by itself sends its last board and the game over once its time has run
// from the client's ready: the scenario's own time, else the count-down and the time limit; a
// player also hears the hero's level, what the match earned and the item it gave, a watcher (come with a watcher's key) has no row on the
// board and earns nothing. Without a time and a limit only the count-down comes.
TEST_F(MatchScriptTest, AMatchEndsByItselfAtItsTime)
{
    Set("match.other_score = 35");
    Set("match.item_count = 3");
    const struct {
        const char* key;
        int64_t ends, limit;
        unsigned at;                   // when the end comes (0: never)
        std::vector<std::string> rows; // the last board's users
    } cases[] = {
        {"local-room-key-watch", 5000, 180000, 5000, {"10002"}},
        {"local-room-key", 5000, 180000, 5000, {"10001", "10002"}},
        {"local-room-key", 0, 60000, 63000, {"10001", "10002"}},
        {"local-room-key-watch", 0, 60000, 63000, {"10002"}},
        {"local-room-key", 0, 0, 0, {}},
        {"-watch", 5000, 0, 5000, {"10001", "10002"}},
    };
    for (const auto& c : cases) {
        const std::string trace = std::string(c.key) + " " + std::to_string(c.ends) + "/" + std::to_string(c.limit);
        client = {};
        Set("match.ends_after_ms = " + std::to_string(c.ends));
        Set("match.time_limit_ms = " + std::to_string(c.limit));
        Answer(0x1303, LobbyBody().UserId("10001").Str(c.key).I32(80).Str("1.2.3").Str("EN").bytes());
        const localserver::LobbyOutcome o = Answer(2413, {});
        EXPECT_EQ(ScriptCodes(o), (std::vector<uint16_t>{2412, 2380})) << trace;
        if (!c.at) {
            EXPECT_TRUE(client.later.empty()) << trace;
            continue;
        }
        const bool player = c.rows.front() == "10001";
        std::vector<uint16_t> codes;
        for (const localserver::LaterReply& r : client.later) {
            codes.push_back(r.reply.opcode);
            EXPECT_EQ(r.ms, c.at) << trace;
            EXPECT_TRUE(r.matchEnd) << trace;
        }
        // A player's end carries the hero's level before the game over and the item after it.
        ASSERT_EQ(codes, player ? (std::vector<uint16_t>{2380, 270, 2412, 272, 273, 274})
                                : (std::vector<uint16_t>{2380, 2412}))
            << trace;
        LobbyBodyReader board(client.later[0].reply.body);
        int32_t count = 0;
        ASSERT_TRUE(board.I32(count));
        ASSERT_EQ(size_t(count), c.rows.size()) << trace;
        for (const std::string& user : c.rows) {
            std::string id;
            int32_t side = -1, kills = 0, v3 = 0, score = 0;
            ASSERT_TRUE(board.UserId(id) && board.I32(side) && board.I32(kills) && board.I32(v3) && board.I32(score));
            EXPECT_EQ(id, user) << trace;
            EXPECT_EQ(score, user == "10002" ? 35 : 0) << trace;
        }
        // The game over: loading 0, state 1, then the over flag.
        const size_t overAt = player ? 2 : 1;
        LobbyBodyReader state(client.later[overAt].reply.body);
        uint8_t loading = 9, over = 0;
        int32_t value = 0;
        ASSERT_TRUE(state.U8(loading) && state.I32(value) && state.U8(over));
        EXPECT_EQ(over, 1u);
        if (player) {
            LobbyBodyReader level(client.later[1].reply.body);
            int64_t hero = 0;
            ASSERT_TRUE(level.I64(hero));
            EXPECT_EQ(uint64_t(hero), kScriptHero);
            LobbyBodyReader item(client.later[5].reply.body);
            uint32_t id = 0, count = 0;
            ASSERT_TRUE(item.U32(id) && item.U32(count));
            EXPECT_EQ(id, 633u);
            EXPECT_EQ(count, 3u);
            LobbyBodyReader gold(client.later[4].reply.body);
            std::string user;
            uint32_t kind = 9, amount = 0;
            ASSERT_TRUE(gold.UserId(user) && gold.U32(kind) && gold.U32(amount));
            EXPECT_EQ(user, "10001");
            EXPECT_EQ(amount, 120u);
        }
    }
}

// A story level with a survive goal ends at the goal's time, as the kit's level table gives it
// (the first level: survive 90 s), the match state tells the client that limit, and lasting it
// ends the level won with its rewards; a level without that goal, a match of no level, or a
// scenario that sets the limit itself keep the scenario's limit and no level end comes.
TEST_F(MatchScriptTest, AStoryLevelEndsAtItsOwnSurviveTime)
{
    const struct {
        int32_t chapter, place;
        const char* line; // a scenario line ("" none)
        int64_t limit;    // the limit the match keeps
    } cases[] = {
        {1, 1, "", 90000},
        {1, 2, "", 180000},
        {0, 0, "", 180000},
        {9, 9, "", 180000},
        {1, 1, "match.time_limit_ms = 8000", 8000},
    };
    for (const auto& c : cases) {
        const std::string trace = std::to_string(c.chapter) + ":" + std::to_string(c.place) + " " + c.line;
        scenario = {};
        client = {};
        SetUp();
        Set("match.countdown_ms = 1000");
        if (*c.line)
            Set(c.line);
        Answer(0x1303, LobbyBody().UserId("10001").Str("local-room-key").I32(80).Str("1.2.3").Str("EN").bytes());
        client.storyChapter = c.chapter;
        client.storyPlace = c.place;
        const localserver::LobbyOutcome o = Answer(2413, {});
        ASSERT_EQ(ScriptCodes(o), (std::vector<uint16_t>{2412, 2380})) << trace;
        // The state: loading, value, over, count-down running, count-down, elapsed, limit.
        LobbyBodyReader state(o.replies[0].body);
        uint8_t loading = 0, over = 0, running = 0;
        int32_t value = 0, countDown = 0, elapsed = 0, limit = 0;
        ASSERT_TRUE(state.U8(loading) && state.I32(value) && state.U8(over) && state.U8(running) &&
                    state.I32(countDown) && state.I32(elapsed) && state.I32(limit))
            << trace;
        EXPECT_EQ(limit, c.limit) << trace;
        ASSERT_FALSE(client.later.empty()) << trace;
        const localserver::LaterReply* result = nullptr;
        for (const localserver::LaterReply& r : client.later) {
            EXPECT_EQ(r.ms, unsigned(1000 + c.limit)) << trace;
            if (r.reply.opcode == 2438)
                result = &r;
        }
        const bool survived = c.limit == 90000;
        ASSERT_EQ(result != nullptr, survived) << trace;
        if (survived)
            EXPECT_EQ(result->reply.body, (std::vector<uint8_t>{1})) << "the level won";
    }
}

// The end put off to the time limit is not sent once the match is over otherwise: the goal ended
// it, the hero left it, or he came to another match (a match he left signed out idle or lost sends
// no logout); the next match's ready puts a new one off.
TEST_F(MatchScriptTest, AMatchOverOtherwiseSendsNoPutOffEnd)
{
    const std::vector<uint8_t> hero = LobbyBody().I64(int64_t(kScriptHero)).bytes();
    const struct {
        const char* what;
        uint16_t opcode;
        std::vector<uint8_t> body;
    } cases[] = {
        {"the goal", 2383, Catch(localserver::MatchOtherGuid(scenario))},
        {"the hero's logout", 41, hero},
        {"the hero's next login", 39, hero},
        // Signed out idle, the client goes home to the aquarium room: the match's end must not follow.
        {"a login to another room", 0x1303,
         LobbyBody().UserId("10001").Str("local-room-key").I32(70).Str("1.2.3").Str("EN").bytes()},
    };
    for (const auto& c : cases) {
        client = {};
        Answer(2413, {});
        ASSERT_FALSE(client.later.empty()) << c.what;
        EXPECT_FALSE(client.matchEnded) << c.what;
        const localserver::LobbyOutcome o = Answer(c.opcode, c.body);
        if (c.opcode == 2383) {
            const std::vector<uint16_t> codes = ScriptCodes(o);
            EXPECT_NE(std::find(codes.begin(), codes.end(), 2412), codes.end()) << "no game over on the goal";
        }
        EXPECT_TRUE(client.matchEnded) << c.what;
        client.later.clear();
        Answer(2413, {});
        EXPECT_FALSE(client.matchEnded) << c.what;
        EXPECT_FALSE(client.later.empty()) << c.what;
    }
}

// The switches act after the request they name, and only after a request that read.
TEST_F(MatchScriptTest, TheSwitchesDropTheConnectionOrLetTheSecondPlayerLeave)
{
    Set("match.leave_after = 338");
    Set("match.drop_after = 2383");
    localserver::LobbyOutcome o = Answer(338, HeroRecord(0));
    ASSERT_EQ(ScriptCodes(o), (std::vector<uint16_t>{336, 0x3107, 268}));
    EXPECT_FALSE(o.closeAfter);
    LobbyBodyReader leave(o.replies[1].body);
    std::string user;
    int32_t room = 0;
    EXPECT_TRUE(leave.UserId(user) && leave.I32(room));
    EXPECT_EQ("10002", user);
    EXPECT_EQ(80, room);
    int64_t removed = 0;
    EXPECT_TRUE(LobbyBodyReader(o.replies[2].body).I64(removed));
    EXPECT_EQ(uint64_t(removed), localserver::MatchOtherGuid(scenario));

    EXPECT_FALSE(Answer(2383, {}).closeAfter) << "a request that did not read";
    o = Answer(2383, Catch(localserver::MatchOtherGuid(scenario)));
    EXPECT_TRUE(o.closeAfter);
    EXPECT_EQ(7u, o.replies.size()) << "the replies still go out first";
    EXPECT_FALSE(Answer(2413, {}).closeAfter);
}

// The spell goes out after the request it names, as the client reads a cast: caster, spell,
// visual, missile speed, the target record (kind, unit, point) and one target, the hero.
TEST_F(MatchScriptTest, TheSecondPlayerCastsAtTheHeroAfterTheNamedRequest)
{
    EXPECT_EQ(ScriptCodes(Answer(338, HeroRecord(0))), (std::vector<uint16_t>{336})) << "off by default";
    Set("match.spell_after = 338");
    Set("match.spell_speed = 40");
    Set("game.map_x = 7");
    const localserver::LobbyOutcome o = Answer(338, HeroRecord(0));
    ASSERT_EQ(ScriptCodes(o), (std::vector<uint16_t>{336, localserver::MATCH_SPELL_GO}));
    LobbyBodyReader r(o.replies[1].body);
    int64_t caster = 0, targetUnit = 0, target = 0;
    uint32_t spell = 0, visual = 0, kind = 0;
    uint8_t count = 0;
    ASSERT_TRUE(r.I64(caster) && r.U32(spell) && r.U32(visual));
    EXPECT_EQ(uint64_t(caster), localserver::MatchOtherGuid(scenario));
    EXPECT_EQ(visual, 901u);
    EXPECT_EQ(ScriptF32(r), 40.0f);
    ASSERT_TRUE(r.U32(kind) && r.I64(targetUnit));
    EXPECT_EQ(uint64_t(targetUnit), kScriptHero);
    EXPECT_EQ(ScriptF32(r), 7.0f);
    ScriptF32(r);
    ScriptF32(r);
    ASSERT_TRUE(r.U8(count) && r.I64(target));
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(uint64_t(target), kScriptHero);
    EXPECT_EQ(r.Remaining(), 0u);
    EXPECT_EQ(ScriptCodes(Answer(2413, {})), (std::vector<uint16_t>{2412, 2380})) << "another request casts nothing";
}

// The second player's position comes as the client's position sync reads it: no state change,
// moving, the unit, its point beside the hero's start, direction +x, the speed, no sprint, and no
// team word.
TEST_F(MatchScriptTest, TheSecondPlayersPositionIsRelayedAfterTheNamedRequest)
{
    LobbyBody moveBody;
    moveBody.U8(1);
    for (float v : {1.0f, 2.0f, 3.0f, 1.0f, 0.0f, 0.0f, 5.0f})
        moveBody.Raw(&v, 4);
    const std::vector<uint8_t> move = moveBody.U8(0).bytes();
    EXPECT_TRUE(ScriptCodes(Answer(2375, move)).empty()) << "off by default";
    Set("match.relay_after = 2375");
    Set("match.relay_dx = 40");
    Set("game.map_x = 7");
    const localserver::LobbyOutcome o = Answer(2375, move);
    ASSERT_EQ(ScriptCodes(o), (std::vector<uint16_t>{localserver::MATCH_SYNC_POSITION}));
    LobbyBodyReader r(o.replies[0].body);
    uint8_t stateChange = 9, moving = 9;
    int64_t unit = 0;
    ASSERT_TRUE(r.U8(stateChange) && r.U8(moving) && r.I64(unit));
    EXPECT_EQ(stateChange, 0u);
    EXPECT_EQ(moving, 1u);
    EXPECT_EQ(uint64_t(unit), localserver::MatchOtherGuid(scenario));
    EXPECT_EQ(ScriptF32(r), 47.0f);
    for (int i = 0; i < 2; ++i)
        ScriptF32(r);
    EXPECT_EQ(ScriptF32(r), 1.0f);
    for (int i = 0; i < 2; ++i)
        ScriptF32(r);
    EXPECT_EQ(ScriptF32(r), 5.0f);
    EXPECT_EQ(ScriptF32(r), 0.0f);
    EXPECT_EQ(r.Remaining(), 0u);
}

// The robot comes as a computer creature of its row, locked to face the hero, and its position:
// at its start beside and above the hero's, moving along +z at its speed.
TEST_F(MatchScriptTest, TheRobotComesLockedOnTheHeroWithItsPosition)
{
    Set("match.robot_after = 338");
    Set("match.robot_entry = 7020");
    Set("game.map_x = 7");
    const localserver::LobbyOutcome o = Answer(338, HeroRecord(0));
    ASSERT_EQ(ScriptCodes(o), (std::vector<uint16_t>{336, 258, localserver::MATCH_LOCK_DIRECTION,
                                                     localserver::MATCH_SYNC_POSITION}));
    const std::vector<uint8_t>& create = o.replies[1].body;
    ASSERT_GE(create.size(), 9u);
    EXPECT_EQ(create.back(), 1u) << "computer-controlled";
    uint32_t entry = 0;
    std::memcpy(&entry, create.data() + create.size() - 9, 4);
    EXPECT_EQ(entry, 7020u);
    LobbyBodyReader lock(o.replies[2].body);
    int64_t robot = 0, target = 0;
    ASSERT_TRUE(lock.I64(robot) && lock.I64(target));
    EXPECT_EQ(uint64_t(robot), localserver::kMatchRobot);
    EXPECT_EQ(target, scenario.Number("game.character_guid"));
    LobbyBodyReader sync(o.replies[3].body);
    uint8_t stateChange = 9, moving = 9;
    ASSERT_TRUE(sync.U8(stateChange) && sync.U8(moving) && sync.I64(robot));
    EXPECT_EQ(moving, 1u);
    EXPECT_EQ(uint64_t(robot), localserver::kMatchRobot);
    EXPECT_EQ(ScriptF32(sync), 1.0f) << "6 to the hero's left";
    EXPECT_EQ(ScriptF32(sync), float(scenario.Number("game.map_y") + 4));
    ScriptF32(sync);
    EXPECT_EQ(ScriptF32(sync), 0.0f);
    ScriptF32(sync);
    EXPECT_EQ(ScriptF32(sync), 1.0f);
    EXPECT_EQ(ScriptF32(sync), 2.0f);

    // Stopped further along its way: speed 0.
    Set("match.robot_stop_after = 2397");
    const localserver::LobbyOutcome stop = Answer(2397, LobbyBody().I64(kScriptHero).U32(52).U32(0).I64(0).U32(0).U32(0).bytes());
    ASSERT_EQ(ScriptCodes(stop), (std::vector<uint16_t>{localserver::MATCH_SYNC_POSITION}));
    LobbyBodyReader halt(stop.replies[0].body);
    ASSERT_TRUE(halt.U8(stateChange) && halt.U8(moving) && halt.I64(robot));
    ScriptF32(halt);
    ScriptF32(halt);
    EXPECT_EQ(ScriptF32(halt), float(scenario.Number("game.map_z") + 3));
    for (int i = 0; i < 3; ++i)
        ScriptF32(halt);
    EXPECT_EQ(ScriptF32(halt), 0.0f);
}

// The creatures come as two creates, a patrol of three points and a chase of the hero, then the
// second player's throw aimed at the hero's start; the hero's reports are read field by field.
TEST_F(MatchScriptTest, CreaturesAndTheThrowComeAfterTheNamedRequestAndTheHitIsRead)
{
    Set("match.creatures_after = 338");
    const localserver::LobbyOutcome o = Answer(338, HeroRecord(0));
    ASSERT_EQ(ScriptCodes(o), (std::vector<uint16_t>{336, 258, 258, localserver::MATCH_OBJECT_MOVE,
                                                     localserver::MATCH_OBJECT_MOVE, localserver::MATCH_SHOOT_BULLET}));
    int64_t guid = 0;
    uint32_t type = 0, skipped = 0, count = 0;
    LobbyBodyReader patrol(o.replies[3].body);
    ASSERT_TRUE(patrol.I64(guid) && patrol.U32(type) && patrol.U32(skipped) && patrol.U32(skipped) &&
                patrol.U32(skipped) && patrol.U32(count));
    EXPECT_EQ(uint64_t(guid), localserver::kMatchPatrolCreature);
    EXPECT_EQ(type, 33u);
    EXPECT_EQ(count, 3u);
    LobbyBodyReader chase(o.replies[4].body);
    ASSERT_TRUE(chase.I64(guid) && chase.U32(type));
    EXPECT_EQ(uint64_t(guid), localserver::kMatchChaseCreature);
    EXPECT_EQ(type, 44u);
    LobbyBodyReader thrown(o.replies[5].body);
    uint8_t flag = 0;
    uint32_t item = 0;
    ASSERT_TRUE(thrown.I64(guid) && thrown.U8(flag) && thrown.U32(item));
    EXPECT_EQ(uint64_t(guid), localserver::MatchOtherGuid(scenario));
    EXPECT_EQ(item, 52u);

    const std::vector<uint8_t> hit =
        LobbyBody().I64(int64_t(kScriptHero)).I64(0x480A00000006LL).U32(52).U32(2).U32(1).bytes();
    const localserver::LobbyOutcome verdict = Answer(localserver::MATCH_HIT_BULLET, hit);
    ASSERT_EQ(ScriptCodes(verdict), (std::vector<uint16_t>{2407, 2398, localserver::MATCH_HIT, localserver::MATCH_HIT}));
    LobbyBodyReader bullet(verdict.replies[0].body);
    int64_t thrower = 0;
    uint32_t kind = 9, id = 0;
    ASSERT_TRUE(bullet.I64(guid) && bullet.U32(item) && bullet.I64(thrower) && bullet.U32(kind) && bullet.U32(id));
    EXPECT_EQ(uint64_t(guid), kScriptHero);
    EXPECT_EQ(item, 52u);
    EXPECT_EQ(thrower, 0x480A00000006LL);
    EXPECT_EQ(kind, 0u);
    EXPECT_EQ(id, 1u) << "the bullet the hero reported";
    LobbyBodyReader started(verdict.replies[1].body);
    ASSERT_TRUE(started.I64(guid) && started.U32(item));
    EXPECT_EQ(uint64_t(guid), kScriptHero);
    EXPECT_EQ(item, 52u);
    EXPECT_EQ(started.Remaining(), 0u);
    LobbyBodyReader first(verdict.replies[2].body);
    int64_t hitUnit = 0;
    ASSERT_TRUE(first.I64(hitUnit));
    EXPECT_EQ(uint64_t(hitUnit), localserver::kMatchPatrolCreature);
    EXPECT_TRUE(Answer(localserver::MATCH_HIT_BULLET, std::vector<uint8_t>(hit.begin(), hit.end() - 1)).malformed);
    const std::vector<uint8_t> effect =
        LobbyBody().I64(int64_t(kScriptHero)).U32(52).U32(0).I64(0x480A00000006LL).U32(2).U32(100).bytes();
    EXPECT_FALSE(Answer(localserver::MATCH_TRIGGER_ITEM_EFFECT, effect).malformed);
}


// A boss mode's bosses come in at full health and are named the match's key units (two in mode 38,
// one in modes 39 to 41); the second request takes each one's health down to its share. Other modes
// get no boss.
TEST_F(MatchScriptTest, BossesComeInAsKeyUnitsAndLoseHealthAfterTheNamedRequests)
{
    Set("match.boss_after = 2435");
    Set("match.boss_hurt_after = 2436");
    Set("match.boss_hurt = 60,20");
    const struct {
        int mode;
        int bosses;
    } cases[] = {{38, 2}, {40, 1}, {2, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        Set("rooms.game_mode = " + std::to_string(c.mode));
        localserver::LobbyOutcome o = Answer(2435, LobbyBody().I32(0).bytes());
        std::vector<uint16_t> codes;
        for (int i = 0; i < c.bosses; ++i)
            codes.insert(codes.end(), {localserver::MATCH_OBJECT_CREATE, localserver::MATCH_OBJECT_VALUES});
        codes.push_back(localserver::MATCH_KEY_UNITS);
        ASSERT_EQ(ScriptCodes(o), codes);
        LobbyBodyReader keys(o.replies.back().body);
        int32_t count = -1;
        ASSERT_TRUE(keys.I32(count));
        EXPECT_EQ(count, c.bosses);
        for (int i = 0; i < c.bosses; ++i) {
            uint32_t id = 0;
            ASSERT_TRUE(keys.U32(id));
            EXPECT_EQ(id, uint32_t(localserver::kMatchBosses[i]));
        }
        EXPECT_EQ(keys.Remaining(), 0u);

        o = Answer(2436, LobbyBody().I32(0).bytes());
        ASSERT_EQ(o.replies.size(), size_t(c.bosses));
        for (int i = 0; i < c.bosses; ++i) {
            LobbyBodyReader values(o.replies[size_t(i)].body);
            int64_t guid = 0;
            uint32_t bits = 0, mask = 0, health = 0, maxHealth = 0;
            ASSERT_TRUE(values.I64(guid) && values.U32(bits) && values.U32(mask) && values.U32(health) &&
                        values.U32(maxHealth));
            EXPECT_EQ(uint64_t(guid), localserver::kMatchBosses[i]);
            EXPECT_EQ(health, localserver::kMatchBossMaxHealth * (i == 0 ? 60 : 20) / 100);
            EXPECT_EQ(maxHealth, localserver::kMatchBossMaxHealth);
        }
    }
}

// A guard asked for comes in with the bosses, at its level and full health, and is no key unit;
// the hurt takes its health down to its own share too. Without bosses there is no guard.
TEST_F(MatchScriptTest, ABossGuardComesWithTheBossesAndIsHurtWithThem)
{
    Set("match.boss_after = 2435");
    Set("match.boss_hurt_after = 2436");
    Set("match.boss_guard_level = 3");
    Set("match.boss_guard_hurt = 40");
    Set("rooms.game_mode = 40");
    Set("match.robot_dx = 5");
    Set("match.robot_dy = 2");
    localserver::LobbyOutcome o = Answer(2435, LobbyBody().I32(0).bytes());
    const std::vector<uint16_t> codes = {localserver::MATCH_OBJECT_CREATE, localserver::MATCH_OBJECT_VALUES,
                                         localserver::MATCH_OBJECT_CREATE, localserver::MATCH_OBJECT_VALUES,
                                         localserver::MATCH_KEY_UNITS};
    ASSERT_EQ(ScriptCodes(o), codes);
    LobbyBodyReader create(o.replies[2].body);
    int64_t guid = 0;
    ASSERT_TRUE(create.I64(guid));
    EXPECT_EQ(uint64_t(guid), localserver::kMatchBossGuard);
    // The guard stands where the robot comes in: beside and above the hero's start.
    uint32_t word = 0;
    int64_t wide = 0;
    ASSERT_TRUE(create.U32(word) && create.I64(wide));
    EXPECT_EQ(ScriptF32(create), float(scenario.Number("game.map_x") + 5));
    EXPECT_EQ(ScriptF32(create), float(scenario.Number("game.map_y") + 2));
    EXPECT_EQ(ScriptF32(create), float(scenario.Number("game.map_z")));
    // The level follows the facing and speed, and the synchronisation's team word.
    std::vector<uint8_t> skipped(12 + 4 + 8 + 12 + 4);
    uint32_t team = 0, level = 0;
    for (uint8_t& byte : skipped)
        ASSERT_TRUE(create.U8(byte));
    ASSERT_TRUE(create.U32(team) && create.U32(level));
    EXPECT_EQ(level, 3u);
    LobbyBodyReader keys(o.replies.back().body);
    int32_t count = -1;
    uint32_t id = 0;
    ASSERT_TRUE(keys.I32(count) && keys.U32(id));
    EXPECT_EQ(count, 1);
    EXPECT_EQ(id, uint32_t(localserver::kMatchBosses[0]));

    o = Answer(2436, LobbyBody().I32(0).bytes());
    ASSERT_EQ(o.replies.size(), 2u);
    LobbyBodyReader values(o.replies[1].body);
    uint32_t bits = 0, mask = 0, health = 0, maxHealth = 0;
    ASSERT_TRUE(values.I64(guid) && values.U32(bits) && values.U32(mask) && values.U32(health) && values.U32(maxHealth));
    EXPECT_EQ(uint64_t(guid), localserver::kMatchBossGuard);
    EXPECT_EQ(health, localserver::kMatchBossGuardMaxHealth * 40 / 100);

    Set("rooms.game_mode = 2");
    EXPECT_EQ(ScriptCodes(Answer(2435, LobbyBody().I32(0).bytes())),
              std::vector<uint16_t>{localserver::MATCH_KEY_UNITS});
}

// The update and the removal go out after the requests they name: the creature's health as an
// update-value block (bit count, mask, the values of its set bits), the second player's status
// (values 3, 7, 10, 8, 11), then one removal for each object the match made.
TEST_F(MatchScriptTest, ObjectsAreUpdatedAndRemovedAfterTheNamedRequests)
{
    Set("match.objects_update_after = 2435");
    Set("match.objects_remove_after = 2436");
    EXPECT_TRUE(ScriptCodes(Answer(338, HeroRecord(0))) == (std::vector<uint16_t>{336})) << "another request";
    localserver::LobbyOutcome o = Answer(2435, LobbyBody().I32(0).bytes());
    ASSERT_EQ(ScriptCodes(o), (std::vector<uint16_t>{localserver::MATCH_OBJECT_VALUES, localserver::MATCH_OBJECT_STATUS}));
    LobbyBodyReader values(o.replies[0].body);
    int64_t guid = 0;
    uint32_t bits = 0, mask = 0, health = 0, maxHealth = 0;
    ASSERT_TRUE(values.I64(guid) && values.U32(bits) && values.U32(mask) && values.U32(health) && values.U32(maxHealth));
    EXPECT_EQ(uint64_t(guid), localserver::kMatchPatrolCreature);
    EXPECT_EQ(bits, 9u);
    EXPECT_EQ(mask, (1u << 7) | (1u << 8));
    EXPECT_EQ(health, localserver::kMatchCreatureHealth);
    EXPECT_EQ(maxHealth, localserver::kMatchCreatureMaxHealth);
    EXPECT_EQ(values.Remaining(), 0u);
    LobbyBodyReader status(o.replies[1].body);
    uint32_t fields[5] = {};
    ASSERT_TRUE(status.I64(guid));
    for (uint32_t& f : fields)
        ASSERT_TRUE(status.U32(f));
    EXPECT_EQ(uint64_t(guid), localserver::MatchOtherGuid(scenario));
    EXPECT_EQ(fields[1], localserver::kMatchOtherHealth);
    EXPECT_EQ(fields[3], localserver::kMatchOtherMaxHealth);
    EXPECT_EQ(status.Remaining(), 0u);

    o = Answer(2436, LobbyBody().I32(0).bytes());
    const std::vector<uint64_t> expected = {localserver::kMatchPatrolCreature, localserver::kMatchChaseCreature,
                                            uint64_t(scenario.Number("match.pickup_guid")),
                                            uint64_t(scenario.Number("match.ethereal_guid")),
                                            localserver::MatchOtherGuid(scenario)};
    ASSERT_EQ(o.replies.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(o.replies[i].opcode, localserver::MATCH_OBJECT_REMOVE);
        ASSERT_TRUE(LobbyBodyReader(o.replies[i].body).I64(guid));
        EXPECT_EQ(uint64_t(guid), expected[i]);
    }
}


// The tower match's rounds go by the client's resumes: round 1's enemies held paused, the round
// played and ended paused with its result and round 2's enemies, round 2 played until the hero is
// eaten with its count-down; a pause the client asks for is held; outside the script nothing is
// answered; a resume that does not read is malformed.
TEST_F(MatchScriptTest, TheTowerMatchsResumesWalkItsRounds)
{
    const std::vector<uint8_t> resume = LobbyBody().I32(0).bytes();
    EXPECT_TRUE(Answer(2419, resume).replies.empty()) << "no tower match";
    Set("match.tower = 1");
    Set("rooms.game_mode = 19");
    Set("match.tower_round_ms = 700");
    EXPECT_EQ(ScriptCodes(Answer(2419, LobbyBody().I32(1).bytes())), (std::vector<uint16_t>{2420})) << "a pause";
    EXPECT_TRUE(Answer(2419, {}).malformed);

    struct ResumeCase {
        std::vector<uint16_t> now, later;
    };
    const ResumeCase cases[] = {
        {{2420, 2418}, {}},
        {{2420}, {2420, 2418, 2418}},
        {{2420}, {2385, 2427}},
        {{2420}, {}},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        client.later.clear();
        const localserver::LobbyOutcome o = Answer(2419, resume);
        EXPECT_EQ(ScriptCodes(o), cases[i].now) << "resume " << i + 1;
        std::vector<uint16_t> later;
        for (const localserver::LaterReply& r : client.later) {
            later.push_back(r.reply.opcode);
            EXPECT_EQ(700u, r.ms);
        }
        EXPECT_EQ(later, cases[i].later) << "resume " << i + 1;
    }

    // Round 1 starts paused: the mode, the start flag and the round.
    client = {};
    const localserver::LobbyOutcome first = Answer(2419, resume);
    ASSERT_EQ(2u, first.replies.size());
    LobbyBodyReader pause(first.replies[0].body);
    uint8_t paused = 0, second = 0;
    EXPECT_TRUE(pause.U8(paused) && pause.U8(second));
    EXPECT_EQ(1, paused);
    EXPECT_EQ(1, second);
    LobbyBodyReader round(first.replies[1].body);
    int32_t mode = 0, number = 0;
    uint8_t starts = 0;
    EXPECT_TRUE(round.I32(mode) && round.U8(starts) && round.I32(number));
    EXPECT_EQ(19, mode);
    EXPECT_EQ(1, starts);
    EXPECT_EQ(1, number);

    // The hero eaten by the second player, and its count-down.
    Answer(2419, resume);
    client.later.clear();
    Answer(2419, resume);
    ASSERT_EQ(2u, client.later.size());
    LobbyBodyReader kill(client.later[0].reply.body);
    int64_t killer = 0, victim = 0;
    EXPECT_TRUE(kill.I64(killer) && kill.I64(victim));
    EXPECT_EQ(uint64_t(killer), localserver::MatchOtherGuid(scenario));
    EXPECT_EQ(uint64_t(victim), kScriptHero);
    LobbyBodyReader countDown(client.later[1].reply.body);
    uint8_t start = 0;
    int32_t ms = 0;
    EXPECT_TRUE(countDown.U8(start) && countDown.I32(ms));
    EXPECT_EQ(1, start);
    EXPECT_EQ(10000, ms);
}

// A paid rebirth brings the hero back; a paid item slot is read and needs no answer.
TEST_F(MatchScriptTest, APaidRebirthBringsTheHeroBack)
{
    const std::vector<uint8_t> paid = LobbyBody().U8(0).I32(10).I32(19).bytes();
    const localserver::LobbyOutcome reborn = Answer(106, paid);
    ASSERT_EQ(ScriptCodes(reborn), (std::vector<uint16_t>{2382}));
    int64_t guid = 0;
    EXPECT_TRUE(LobbyBodyReader(reborn.replies[0].body).I64(guid));
    EXPECT_EQ(uint64_t(guid), kScriptHero);
    EXPECT_TRUE(Answer(106, LobbyBody().U8(0).bytes()).malformed);
    const localserver::LobbyOutcome slot = Answer(138, paid);
    EXPECT_FALSE(slot.malformed);
    EXPECT_TRUE(slot.replies.empty());
}

// The paid heal puts the hero's health back at its maximum; a short request is refused.
TEST_F(MatchScriptTest, ThePaidHealMakesTheHeroWhole)
{
    Set("match.heal_health = 150");
    const localserver::LobbyOutcome healed = Answer(153, LobbyBody().U8(1).I32(5).I32(12).bytes());
    ASSERT_EQ(ScriptCodes(healed), (std::vector<uint16_t>{localserver::MATCH_OBJECT_VALUES}));
    LobbyBodyReader values(healed.replies[0].body);
    int64_t guid = 0;
    uint32_t bits = 0, mask = 0, health = 0, maxHealth = 0;
    ASSERT_TRUE(values.I64(guid) && values.U32(bits) && values.U32(mask) && values.U32(health) && values.U32(maxHealth));
    EXPECT_EQ(uint64_t(guid), kScriptHero);
    EXPECT_EQ(health, 150u);
    EXPECT_EQ(maxHealth, 150u);
    EXPECT_TRUE(Answer(153, LobbyBody().U8(1).I32(5).bytes()).malformed);
}

// After the named request the second player is eaten into a fake death and, a while later, the
// hero rescues it; the match then allows rescue. Other requests bring neither.
TEST_F(MatchScriptTest, TheTeammateIsEatenAndRescuedAfterTheNamedRequest)
{
    Set("match.rescue_after = 336");
    Set("match.rescue_ms = 900");
    EXPECT_EQ(ScriptCodes(Answer(338, HeroRecord(0))), (std::vector<uint16_t>{336}));
    EXPECT_TRUE(client.later.empty());
    const localserver::LobbyOutcome o = Answer(336, HeroRecord(1));
    ASSERT_EQ(ScriptCodes(o), (std::vector<uint16_t>{336, 2385}));
    LobbyBodyReader kill(o.replies[1].body);
    int64_t killer = -1, victim = 0;
    EXPECT_TRUE(kill.I64(killer) && kill.I64(victim));
    EXPECT_EQ(0, killer);
    EXPECT_EQ(uint64_t(victim), localserver::MatchOtherGuid(scenario));
    ASSERT_EQ(1u, client.later.size());
    EXPECT_EQ(900u, client.later[0].ms);
    LobbyBodyReader rescue(client.later[0].reply.body);
    int64_t rescuer = 0, rescued = 0;
    EXPECT_TRUE(rescue.I64(rescuer) && rescue.I64(rescued));
    EXPECT_EQ(uint64_t(rescuer), kScriptHero);
    EXPECT_EQ(rescued, victim);
}

} // namespace

// The fish's login sends the map; a ready while that map loads (a level's room readies its
// player at once) brings no second map, which would start the match twice; a ready after the
// load, for the room's next match, brings it.
TEST_F(MatchScriptTest, AReadyWhileTheMapLoadsBringsNoSecondMap)
{
    const auto maps = [](const localserver::LobbyOutcome& o) {
        return std::count_if(o.replies.begin(), o.replies.end(),
                             [](const localserver::LobbyReply& r) { return r.opcode == 43; });
    };
    EXPECT_EQ(maps(Answer(39, LobbyBody().I64(int64_t(kScriptHero)).bytes())), 1);
    EXPECT_EQ(maps(Answer(2410, LobbyBody().U8(1).bytes())), 0);
    Answer(44, LobbyBody().U16(1).U8(0).U8(0).bytes());
    EXPECT_EQ(maps(Answer(2410, LobbyBody().U8(1).bytes())), 1);
    EXPECT_EQ(maps(Answer(2410, LobbyBody().U8(1).bytes())), 0);
}
