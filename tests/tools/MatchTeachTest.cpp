// The local server's scripted solo teaching match: the map load brings no second player, each
// dungeon script brings its lesson's objects, the hero's catches raise the score on the board or
// hand over an item or its effect, and the client's finish ends the match once.
#include "local_server/GameServerAnswers.h"
#include "local_server/MatchCreatures.h"
#include "local_server/MatchScript.h"
#include "local_server/MatchTeach.h"
#include "local_server/MatchTowerRounds.h"
#include "local_server/Scenario.h"

#include "authoring/LobbyBody.h"
#include "authoring/MatchConfigWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

using authoring::LobbyBody;
using authoring::LobbyBodyReader;

constexpr uint64_t kTeachHero = 0x480A00000005ULL;

std::vector<uint16_t> Codes(const localserver::LobbyOutcome& o)
{
    std::vector<uint16_t> codes;
    for (const localserver::LobbyReply& r : o.replies)
        codes.push_back(r.opcode);
    return codes;
}

// The GUIDs of the objects an answer creates.
std::vector<uint64_t> Created(const localserver::LobbyOutcome& o)
{
    std::vector<uint64_t> guids;
    for (const localserver::LobbyReply& r : o.replies) {
        LobbyBodyReader b(r.body);
        int64_t guid = 0;
        if (r.opcode == localserver::MATCH_OBJECT_CREATE && b.I64(guid))
            guids.push_back(uint64_t(guid));
    }
    return guids;
}

// The client's score on a board reply (its row comes first).
int32_t BoardScore(const localserver::LobbyReply& board)
{
    LobbyBodyReader b(board.body);
    int32_t count = 0, side = 0, kills = 0, spare = 0, score = -1;
    std::string user;
    EXPECT_TRUE(b.I32(count) && b.UserId(user) && b.I32(side) && b.I32(kills) && b.I32(spare) && b.I32(score));
    EXPECT_EQ(1, count) << "the teaching match's board holds the player alone";
    return score;
}

std::vector<uint8_t> Script(int32_t id)
{
    return LobbyBody().I32(id).bytes();
}

class MatchTeachTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        client.userId = "10001";
        client.roomId = 80;
        Set("match.teach = 1");
    }
    localserver::LobbyOutcome Answer(uint16_t code, const std::vector<uint8_t>& body)
    {
        return localserver::AnswerGame(scenario, client, code, body);
    }
    localserver::LobbyOutcome Catch(uint64_t eaten)
    {
        return Answer(2383, LobbyBody().I64(int64_t(kTeachHero)).I64(int64_t(eaten)).U32(1234).bytes());
    }
    void Set(const std::string& line)
    {
        std::string error;
        ASSERT_TRUE(scenario.SetLine(line, error)) << error;
    }

    localserver::Scenario scenario;
    localserver::GameClient client;
};

TEST_F(MatchTeachTest, TheMapLoadAndTheCountDownHoldThePlayerAlone)
{
    const localserver::LobbyOutcome load = Answer(44, LobbyBody().U16(9).U8(0).U8(0).bytes());
    ASSERT_FALSE(load.malformed);
    // The hero alone is created: no second player, pickup or visual.
    EXPECT_EQ(Created(load), (std::vector<uint64_t>{kTeachHero}));
    // The player's record comes before its fish, so the fish knows its row of the board.
    const std::vector<uint16_t> codes = Codes(load);
    const auto record = std::find(codes.begin(), codes.end(), uint16_t(localserver::GAME_ROOM_MEMBER));
    EXPECT_LT(record - codes.begin(),
              std::find(codes.begin(), codes.end(), uint16_t(localserver::GAME_OBJECT_CREATE)) - codes.begin());
    const localserver::LobbyOutcome ready = Answer(localserver::MATCH_READY, {});
    ASSERT_EQ(Codes(ready), (std::vector<uint16_t>{localserver::MATCH_STATE, localserver::MATCH_SCORE_BOARD}));
    EXPECT_EQ(0, BoardScore(ready.replies[1]));
    // The hero's moves bring no second player's.
    std::vector<uint8_t> move = LobbyBody().I64(int64_t(kTeachHero)).bytes();
    move.resize(move.size() + 20, 0);
    move.push_back(0);
    const localserver::LobbyOutcome moved = Answer(localserver::MATCH_RELAYED_MOVE, move);
    EXPECT_FALSE(moved.malformed);
    EXPECT_TRUE(moved.replies.empty());
}

// A scenario "never" for the creatures' spawn protection would leave the lessons' coins uneatable
// in the teaching match, and the tutorial could not go on past its first catch.
TEST_F(MatchTeachTest, TheLessonsObjectsCanBeEatenAShortWhileAfterTheyCome)
{
    // Where the spawn protection lies in the play-ground information: the one place two
    // configurations differing only in it differ.
    authoring::MatchConfig a, b;
    b.immortalNpcSpawn = 0x01020304;
    const std::vector<uint8_t> plain = authoring::WriteMatchConfig(a), marked = authoring::WriteMatchConfig(b);
    ASSERT_EQ(plain.size(), marked.size());
    size_t at = 0;
    while (at < plain.size() && plain[at] == marked[at])
        ++at;
    ASSERT_LT(at + 4, plain.size());
    const struct {
        const char* teach;
        const char* lines;
        bool positive;
        int32_t ms;
    } cases[] = {
        {"match.teach = 1", "match.npc_immortal_ms = 0", true, 0},
        {"match.teach = 1", "match.npc_immortal_ms = 800", false, 800},
        {"match.teach = 0", "match.npc_immortal_ms = 0", false, 0},
    };
    for (const auto& c : cases) {
        Set(c.teach);
        Set(c.lines);
        const localserver::LobbyOutcome load = Answer(44, LobbyBody().U16(9).U8(0).U8(0).bytes());
        int32_t ms = -1;
        for (const localserver::LobbyReply& r : load.replies)
            if (r.opcode == localserver::GAME_PLAY_GROUND_INFO && r.body.size() >= at + 4)
                std::memcpy(&ms, r.body.data() + at, 4);
        if (c.positive)
            EXPECT_GT(ms, 0) << c.lines;
        else
            EXPECT_EQ(c.ms, ms) << c.lines;
    }
}

TEST_F(MatchTeachTest, EachScriptBringsItsLessonsObjects)
{
    using namespace localserver;
    const struct {
        int32_t script;
        std::vector<uint64_t> guids;
    } cases[] = {
        {23, {kTeachSmallCoins, kTeachSmallCoins + 1, kTeachSmallCoins + 2, kTeachSmallCoins + 3}},
        {25, {kTeachEffectItem}},
        {24, {kTeachBigCoins, kTeachBigCoins + 1, kTeachBigCoins + 2, kTeachBigCoins + 3}},
        {26, {kTeachThrowItems, kTeachThrowItems + 1, kTeachThrowItems + 2, kTeachThrowItems + 3,
              kTeachThrowItems + 4, kTeachThrowTarget, kTeachFood, kTeachFood + 1, kTeachFood + 2}},
        {7, {}},
    };
    for (const auto& c : cases) {
        const LobbyOutcome o = Answer(MATCH_CHANGE_DUNGEON_SCRIPT, Script(c.script));
        EXPECT_EQ("CHANGE_DUNGEON_SCRIPT", o.name);
        EXPECT_FALSE(o.malformed) << c.script;
        EXPECT_EQ(Created(o), c.guids) << "script " << c.script;
    }
    // Outside the teaching match a switch is only read.
    Set("match.teach = 0");
    EXPECT_TRUE(Answer(MATCH_CHANGE_DUNGEON_SCRIPT, Script(23)).replies.empty());
    EXPECT_TRUE(Answer(MATCH_CHANGE_DUNGEON_SCRIPT, {1, 2, 3}).malformed);
}

// The coins take the score past the lessons' marks (4, 16, 140) in order; the items are handed
// over or take effect on the hero without a board.
TEST_F(MatchTeachTest, CatchesRaiseTheScoreOrHandOverTheirItems)
{
    using namespace localserver;
    Answer(MATCH_READY, {});
    std::vector<int32_t> scores;
    for (uint64_t coin = kTeachSmallCoins; coin < kTeachSmallCoins + 4; ++coin) {
        const LobbyOutcome o = Catch(coin);
        ASSERT_EQ(Codes(o), (std::vector<uint16_t>{MATCH_KILL, MATCH_SCORE_BOARD}));
        scores.push_back(BoardScore(o.replies[1]));
    }
    EXPECT_EQ(scores, (std::vector<int32_t>{4, 8, 12, 16}));
    for (uint64_t coin = kTeachBigCoins; coin < kTeachBigCoins + 4; ++coin)
        scores.push_back(BoardScore(Catch(coin).replies.back()));
    EXPECT_GE(scores.back(), 140);

    const LobbyOutcome effect = Catch(kTeachEffectItem);
    ASSERT_EQ(Codes(effect), (std::vector<uint16_t>{MATCH_KILL, MATCH_ITEM_EFFECT}));
    LobbyBodyReader e(effect.replies[1].body);
    int64_t unit = 0;
    uint32_t item = 0;
    ASSERT_TRUE(e.I64(unit) && e.U32(item));
    EXPECT_EQ(int64_t(kTeachHero), unit);
    EXPECT_EQ(11u, item);

    const LobbyOutcome thrown = Catch(kTeachThrowItems);
    ASSERT_EQ(Codes(thrown), (std::vector<uint16_t>{MATCH_KILL, MATCH_NEW_ITEM}));
    LobbyBodyReader t(thrown.replies[1].body);
    ASSERT_TRUE(t.I64(unit) && t.U32(item));
    EXPECT_EQ(3u, item) << "an item thrown by hand";

    // A fish eaten counts; a GUID of no lesson is the ordinary match's catch.
    EXPECT_GT(BoardScore(Catch(kTeachFood).replies.back()), scores.back());
    EXPECT_NE(Codes(Catch(0x180A00000999ULL)).front(), MATCH_KILL);
}

TEST_F(MatchTeachTest, PausesHoldTheMatchAndResumesLetItPlay)
{
    using namespace localserver;
    for (const uint8_t pause : {1, 0}) {
        const LobbyOutcome o = Answer(MATCH_PAUSE_GAME, LobbyBody().I32(pause).bytes());
        ASSERT_EQ(Codes(o), (std::vector<uint16_t>{MATCH_GAME_PAUSE_STATE}));
        EXPECT_EQ(o.replies[0].body, (std::vector<uint8_t>{pause, pause}));
    }
}

TEST_F(MatchTeachTest, TheFinishEndsTheMatchOnce)
{
    using namespace localserver;
    Answer(MATCH_READY, {});
    Catch(kTeachSmallCoins);
    const LobbyOutcome o = Answer(MATCH_FINISH_GAME, LobbyBody().I32(1).bytes());
    EXPECT_EQ("FINISH_GAME", o.name);
    ASSERT_EQ(Codes(o), (std::vector<uint16_t>{MATCH_SCORE_BOARD, MATCH_STATE, MATCH_EXP_GAIN, MATCH_MONEY_GAIN}));
    EXPECT_EQ(4, BoardScore(o.replies[0]));
    LobbyBodyReader state(o.replies[1].body);
    uint8_t loading = 9, over = 0;
    int32_t value = 0;
    ASSERT_TRUE(state.U8(loading) && state.I32(value) && state.U8(over));
    EXPECT_EQ(1, over) << "game over";
    EXPECT_TRUE(client.matchEnded) << "the end at the time limit is not sent after it";
    EXPECT_TRUE(Answer(MATCH_FINISH_GAME, LobbyBody().I32(1).bytes()).replies.empty());
    EXPECT_TRUE(Answer(MATCH_FINISH_GAME, {1}).malformed);
}

} // namespace
