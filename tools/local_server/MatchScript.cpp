#include "MatchScript.h"

#include "AchievementAnswers.h"
#include "MatchBoss.h"
#include "MatchCreatures.h"
#include "MatchObjects.h"
#include "MatchPlayAnswers.h"
#include "MatchRelays.h"
#include "MatchRobots.h"
#include "MatchSpells.h"
#include "MatchTeach.h"
#include "RequestFields.h"
#include "content_kit/KitTables.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

namespace localserver {

namespace {

using authoring::LobbyBody;

LobbyBody& MatchF32(LobbyBody& b, float v)
{
    return b.Raw(&v, sizeof v);
}

// The survive goal's time of the story level the client plays when it sets the match's limit (as
// the kit's level table gives it); 0 for no such level or a scenario that sets the limit itself.
int64_t LevelSurviveMs(const Scenario& s, const GameClient& c)
{
    if (c.storyChapter <= 0 || s.IsSet("match.time_limit_ms"))
        return 0;
    return kit::KitLevelSurviveMs(c.storyChapter, c.storyPlace);
}

// The match's time limit: a story level with a survive goal lasts the goal's time, else the
// scenario's limit.
int64_t MatchTimeLimit(const Scenario& s, const GameClient& c)
{
    const int64_t survive = LevelSurviveMs(s, c);
    return survive > 0 ? survive : s.Number("match.time_limit_ms");
}

// The scripted match's state: its count-down from the scenario, no time elapsed.
std::vector<uint8_t> MatchState(const Scenario& s, const GameClient& c, bool countDown, bool over)
{
    return MatchStateBody(over, countDown, countDown ? int32_t(s.Number("match.countdown_ms")) : 0, 0,
                          int32_t(MatchTimeLimit(s, c)));
}

// A movement record: the unit, its position and facing, then the moving flag with the speed and
// the direction.
std::vector<uint8_t> MatchMove(uint64_t unit, const std::array<float, 3>& at, float speed, const float (&dir)[3])
{
    LobbyBody b;
    b.I64(int64_t(unit));
    for (float v : at)
        MatchF32(b, v);
    // Facing along its way (yaw a quarter turn), level.
    MatchF32(MatchF32(b, 1.5707964f), 0.0f).U8(1);
    MatchF32(b, speed);
    for (float v : dir)
        MatchF32(b, v);
    return b.bytes();
}

// An object's GUID and body layer: no ground query, no kept value, the map's start position
// moved by `offset`, facing +z, not disabled.
void MatchBodyLayer(LobbyBody& b, uint64_t guid, const Scenario& s, const float (&offset)[3])
{
    b.I64(int64_t(guid)).U32(0).I64(0);
    MatchF32(b, float(s.Number("game.map_x")) + offset[0]);
    MatchF32(b, float(s.Number("game.map_y")) + offset[1]);
    MatchF32(b, float(s.Number("game.map_z")) + offset[2]);
    MatchF32(MatchF32(MatchF32(b, 0.0f), 0.0f), 1.0f).U32(0);
}

} // namespace

bool ReadMove(FieldLog& f)
{
    f.I64("unit").F32("x").F32("y").F32("z").F32("yaw").F32("pitch").U8("moving");
    if (f.Ok() && f.LastNumber() == 1)
        f.F32("speed").F32("dir_x").F32("dir_y").F32("dir_z");
    return f.Ok();
}

uint64_t MatchOtherGuid(const Scenario& s)
{
    return uint64_t(s.Number("match.other_guid"));
}

std::array<float, 3> MatchHeroStart(const Scenario& s, int64_t dx, int64_t dy, int64_t dz)
{
    return {float(s.Number("game.map_x") + dx), float(s.Number("game.map_y") + dy), float(s.Number("game.map_z") + dz)};
}

LobbyReply MatchOtherCreate(const Scenario& s)
{
    LobbyBody b;
    MatchBodyLayer(b, MatchOtherGuid(s), s, {float(s.Number("match.other_offset")), 0, 0});
    if (const int64_t aura = s.Number("match.other_aura")) {
        // The game-unit layer as the hero's (values 5 and 6, facing +z at rest, level 1, no
        // energy, team 0, values 7 and 8, alive, values 31 to 33, no items), then the player's:
        // no ping, nothing worn (31 values), a skipped byte and the one aura.
        b.U32(0).U32(0);
        MatchF32(MatchF32(MatchF32(MatchF32(b, 0.0f), 0.0f), 1.0f), 0.0f);
        b.U32(0).U32(1).U32(0).U32(0).U32(0).U32(0).U8(0).U32(0).U32(0).U32(0).U32(0);
        b.I32(0);
        for (int worn = 0; worn < 31; ++worn)
            b.U32(0);
        b.U8(0).I32(1).I32(int32_t(aura));
    }
    return {MATCH_OBJECT_CREATE, b.bytes()};
}

LobbyReply MatchPickup(const Scenario& s, uint64_t guid, const std::array<float, 3>& offset, uint32_t entry,
                       int32_t item, int32_t team)
{
    LobbyBody b;
    MatchBodyLayer(b, guid, s, {offset[0], offset[1], offset[2]});
    // Values 5 and 6, facing, speed, team, level, energy, team again, values 7 and 8, alive,
    // values 31 to 33 and no pending items.
    b.U32(0).U32(0);
    MatchF32(MatchF32(MatchF32(b, 0.0f), 0.0f), 1.0f);
    MatchF32(b, 0.0f).I32(team).I32(0).I32(0).I32(team).U32(0).U32(0).U8(0).U32(0).U32(0).U32(0).U32(0);
    // Its creature row, its item, not computer-controlled.
    b.U32(entry).I32(item).U8(0);
    return {MATCH_OBJECT_CREATE, b.bytes()};
}

LobbyReply MatchPickupCreate(const Scenario& s)
{
    return MatchPickup(s, uint64_t(s.Number("match.pickup_guid")), {0, 0, float(s.Number("match.other_offset"))},
                        uint32_t(s.Number("match.pickup_entry")), int32_t(s.Number("match.pickup_item")));
}

void MatchPickupsCreate(const Scenario& s, std::vector<LobbyReply>& out)
{
    uint64_t guid = kMatchPickupsGuid;
    for (const std::vector<int64_t>& p : ScenarioList(s, "match.pickups", ':')) {
        if (p.size() != 4 && p.size() != 5)
            continue;
        const int32_t team = p.size() == 5 ? int32_t(p[4]) : -1;
        out.push_back(MatchPickup(s, guid++, {float(p[2]), 0, float(p[3])}, uint32_t(p[0]), int32_t(p[1]), team));
    }
}

void MatchQuestGivers(const Scenario& s, std::vector<LobbyReply>& out)
{
    std::vector<std::vector<int64_t>> givers;
    for (std::vector<int64_t>& g : ScenarioList(s, "match.quest_givers", ':'))
        if (g.size() == 2 && g[0] >= 0 && g[0] < 256)
            givers.push_back(std::move(g));
    if (givers.empty() || givers.size() > 255)
        return;
    LobbyBody b;
    b.U8(uint8_t(givers.size()));
    for (const std::vector<int64_t>& g : givers)
        b.I64(int64_t(kMatchPickupsGuid + uint64_t(g[0]))).U32(uint32_t(g[1]));
    out.push_back({MATCH_CREATURE_QUEST_STATUS, b.bytes()});
}

LobbyReply MatchEtherealCreate(const Scenario& s)
{
    LobbyBody b;
    const float offset = float(s.Number("match.other_offset"));
    MatchBodyLayer(b, uint64_t(s.Number("match.ethereal_guid")), s, {0, 0, -offset});
    b.I32(int32_t(s.Number("match.ethereal_ms"))).U32(0).U32(0).U32(uint32_t(s.Number("match.ethereal_spell")));
    return {MATCH_OBJECT_CREATE, b.bytes()};
}

// The board: the client first (its side 0, its kills and score), then the second player and the
// scenario's further rows (each with its side); then the players, and the teams' four counters,
// by default one team (the score, 0, 0, 0).
static std::vector<uint8_t> MatchScoreBoard(const Scenario& s, const GameClient& c, int32_t kills, int32_t score)
{
    std::vector<std::vector<int64_t>> rows;
    for (std::vector<int64_t>& row : ScenarioList(s, "match.board_rows", ':'))
        if (row.size() == 2)
            rows.push_back(std::move(row));
    // A watcher has no row of its own.
    const auto count = int32_t((c.watching ? 1 : 2) + rows.size());
    LobbyBody board;
    board.I32(count);
    if (!c.watching)
        board.UserId(c.userId).I32(0).I32(kills).I32(0).I32(score);
    board.UserId(s.Text("match.other_user"))
        .I32(int32_t(s.Number("match.other_side")))
        .I32(0)
        .I32(0)
        .I32(int32_t(s.Number("match.other_score")));
    for (const std::vector<int64_t>& row : rows)
        board.UserId(std::to_string(row[0])).I32(int32_t(row[1])).I32(0).I32(0).I32(0);
    board.I32(count).I32(0);
    std::vector<std::vector<int64_t>> sides;
    for (std::vector<int64_t>& side : ScenarioList(s, "match.board_sides", ':'))
        if (side.size() == 4)
            sides.push_back(std::move(side));
    if (sides.empty())
        sides.push_back({score, 0, 0, 0});
    board.I32(int32_t(sides.size()));
    for (const std::vector<int64_t>& side : sides)
        for (const int64_t counter : side)
            board.I32(int32_t(counter));
    return board.bytes();
}

// What the match earned the client, after its game over: the experience, then the gold (its kind,
// its amount), which the settlement waits for.
void MatchEarnings(const Scenario& s, const GameClient& c, std::vector<LobbyReply>& out)
{
    out.push_back({MATCH_EXP_GAIN, LobbyBody().U32(uint32_t(s.Number("match.exp_gain"))).U8(0).bytes()});
    out.push_back({MATCH_MONEY_GAIN,
                   LobbyBody().UserId(c.userId).U32(0).U32(uint32_t(s.Number("match.gold_gain"))).bytes()});
}

std::vector<uint8_t> MatchStateBody(bool over, bool countDown, int32_t countDownMs, int32_t elapsedMs,
                                    int32_t limitMs)
{
    return LobbyBody()
        .U8(0)
        .I32(1)
        .U8(over ? 1 : 0)
        .U8(countDown ? 1 : 0)
        .I32(countDownMs)
        .I32(elapsedMs)
        .I32(limitMs)
        .U8(0)
        .U8(0)
        .I32(0)
        .I32(0)
        .I32(0)
        .U8(over ? 1 : 0)
        .I32(0)
        .bytes();
}

LobbyReply MatchOverState(const Scenario& s, const GameClient& c)
{
    return {MATCH_STATE, MatchState(s, c, false, true)};
}

// The count-down starts with both players on the board. The match ends by itself at its time limit
// after the count-down ("match.ends_after_ms" sets another time; no limit and no time: only its
// goal ends it) unless the goal ended it first: the last board, for a player the hero's level, the
// game over and, for a player, what the match earned and the item it gave.
bool MatchReady(const Scenario& s, GameClient& c, FieldLog&, std::vector<LobbyReply>& out)
{
    if (MatchPlayed(s))
        return PlayedReady(s, c, out);
    out.push_back({MATCH_STATE, MatchState(s, c, true, false)});
    c.matchEnded = false;
    if (MatchTeaching(s)) {
        // The teaching match is the player's alone and ends when the player's lessons do.
        c.teachScore = 0;
        out.push_back(MatchTeachBoard(c));
        return true;
    }
    out.push_back({MATCH_SCORE_BOARD, MatchScoreBoard(s, c, 0, 0)});
    int64_t ends = s.Number("match.ends_after_ms");
    if (const int64_t limit = MatchTimeLimit(s, c); ends <= 0 && limit > 0)
        ends = std::max<int64_t>(s.Number("match.countdown_ms"), 0) + limit;
    if (ends <= 0 || ends > INT32_MAX)
        return true;
    std::vector<LobbyReply> end = {{MATCH_SCORE_BOARD, MatchScoreBoard(s, c, 0, 0)}};
    // A player's settlement counts from the hero's level, which the game over keeps, and shows
    // the item the match gave.
    if (!c.watching)
        end.push_back(MatchLevelUpdate(uint64_t(s.Number("game.character_guid")), uint32_t(s.Number("game.character_level")),
                                       uint32_t(s.Number("match.exp_before")), uint32_t(s.Number("match.exp_next"))));
    end.push_back({MATCH_STATE, MatchState(s, c, false, true)});
    if (!c.watching) {
        MatchEarnings(s, c, end);
        if (const auto count = uint32_t(s.Number("match.item_count")); count != 0)
            end.push_back({MATCH_GET_ITEM, LobbyBody().U32(uint32_t(s.Number("match.item_id"))).U32(count).bytes()});
        // Lasting a survive level's time is its goal: the level ends with its result and rewards.
        if (LevelSurviveMs(s, c) > 0)
            LevelEnd(s, c.userId, end);
    }
    for (LobbyReply& reply : end)
        c.later.push_back({unsigned(ends), std::move(reply), true});
    return true;
}

// Every move of the hero is answered by the second player swimming along the arena's x axis.
bool MatchHeroMove(const Scenario& s, GameClient& c, FieldLog& f, std::vector<LobbyReply>& out)
{
    if (!ReadMove(f))
        return false;
    // In a played match the other fish swim by themselves.
    if (MatchTeaching(s) || c.played)
        return true;
    const std::array<float, 3> at = MatchHeroStart(s, 2 * s.Number("match.other_offset"));
    const float dir[3] = {1, 0, 0};
    const float speed = float(s.Number("match.other_speed"));
    out.push_back({MATCH_RELAYED_MOVE, MatchMove(MatchOtherGuid(s), at, speed, dir)});
    return true;
}

// The item a pickup of the scenario carries, by its GUID; -2 when the GUID is no pickup's.
static int64_t PickupItem(const Scenario& s, uint64_t guid)
{
    if (guid == uint64_t(s.Number("match.pickup_guid")))
        return s.Number("match.pickup_item");
    uint64_t next = kMatchPickupsGuid;
    for (const std::vector<int64_t>& p : ScenarioList(s, "match.pickups", ':')) {
        if (p.size() != 4 && p.size() != 5)
            continue;
        if (next++ == guid)
            return p[1];
    }
    return -2;
}

// A pickup eaten is taken: its death, the coins it gave the eater, and its item handed to the
// eater when it carries one. The match goes on.
static void MatchPickupTaken(const Scenario& s, uint64_t eater, uint64_t pickup, int64_t item,
                             std::vector<LobbyReply>& out)
{
    out.push_back({MATCH_KILL, LobbyBody().I64(int64_t(eater)).I64(int64_t(pickup)).I32(-1).U8(1).I32(0).I32(0).bytes()});
    out.push_back({MATCH_SCORE_CHANGE, LobbyBody()
                                           .I64(int64_t(eater))
                                           .I32(0)
                                           .I32(0)
                                           .I32(0)
                                           .I32(0)
                                           .I32(int32_t(s.Number("match.coins")))
                                           .bytes()});
    if (item >= 0)
        out.push_back({MATCH_NEW_ITEM, LobbyBody().I64(int64_t(eater)).U32(uint32_t(item)).bytes()});
}

// The hero ate a fish: the hit on it, the kill, the hero's score, the board, then game over. A
// pickup eaten is only taken.
bool MatchClientHit(const Scenario& s, GameClient& c, FieldLog& f, std::vector<LobbyReply>& out)
{
    f.I64("eater");
    const uint64_t eater = uint64_t(f.LastNumber());
    f.I64("eaten");
    const uint64_t eaten = uint64_t(f.LastNumber());
    f.U32("time");
    if (!f.Ok())
        return false;
    if (c.played) {
        PlayedClientHit(c, eater, eaten, out);
        return true;
    }
    if (MatchTeachCatch(s, c, eater, eaten, out))
        return true;
    if (const int64_t item = PickupItem(s, eaten); item != -2) {
        MatchPickupTaken(s, eater, eaten, item, out);
        return true;
    }
    const int32_t score = int32_t(s.Number("match.kill_score"));
    // The hit: the unit hit, source, target, third GUID, log type, value, extra value, a spare word.
    out.push_back({MATCH_HIT, LobbyBody()
                                  .I64(int64_t(eaten))
                                  .I64(int64_t(eater))
                                  .I64(int64_t(eaten))
                                  .I64(0)
                                  .I32(1)
                                  .I32(-int32_t(s.Number("match.hit_damage")))
                                  .U32(0)
                                  .U32(0)
                                  .bytes()});
    // Killer, victim, no item, slow death, no gift, no rebirth used.
    out.push_back({MATCH_KILL, LobbyBody().I64(int64_t(eater)).I64(int64_t(eaten)).I32(-1).U8(1).I32(0).I32(0).bytes()});
    // The eater's score change: change, two values, combo score and coins.
    out.push_back({MATCH_SCORE_CHANGE, LobbyBody()
                                           .I64(int64_t(eater))
                                           .I32(score)
                                           .I32(0)
                                           .I32(0)
                                           .I32(score)
                                           .I32(int32_t(s.Number("match.coins")))
                                           .bytes()});
    out.push_back({MATCH_SCORE_BOARD, MatchScoreBoard(s, c, 1, score)});
    const bool levelUp = s.Number("match.level_up") != 0;
    const auto level = uint32_t(s.Number("game.character_level"));
    // The level the game over keeps for the settlement to count from.
    if (levelUp)
        out.push_back(MatchLevelUpdate(eater, level, uint32_t(s.Number("match.exp_before")),
                                       uint32_t(s.Number("match.exp_next"))));
    out.push_back({MATCH_STATE, MatchState(s, c, false, true)});
    // The goal ended the match: its end at the time limit is not sent.
    c.matchEnded = true;
    // Then the earnings, the item the match gave and the level it raised.
    MatchEarnings(s, c, out);
    if (const auto count = uint32_t(s.Number("match.item_count")); count != 0)
        out.push_back({MATCH_GET_ITEM, LobbyBody().U32(uint32_t(s.Number("match.item_id"))).U32(count).bytes()});
    if (levelUp)
        out.push_back(MatchLevelUpdate(eater, level + 1, uint32_t(s.Number("match.exp_after")),
                                       uint32_t(s.Number("match.exp_next_after"))));
    return true;
}

bool MatchSwitches(const Scenario& s, const GameClient& c, uint16_t opcode, std::vector<LobbyReply>& out)
{
    if (opcode == 0)
        return false;
    if (opcode == s.Number("match.leave_after")) {
        out.push_back({MATCH_USER_LEAVE_ROOM,
                       LobbyBody().UserId(s.Text("match.other_user")).I32(int32_t(c.roomId)).U8(0).bytes()});
        out.push_back({MATCH_OBJECT_REMOVE, LobbyBody().I64(int64_t(MatchOtherGuid(s))).bytes()});
    }
    MatchSpellSwitch(s, opcode, out);
    MatchCreaturesSwitch(s, opcode, out);
    MatchObjectsSwitch(s, opcode, out);
    MatchBossSwitch(s, opcode, out);
    MatchRelaySwitch(s, opcode, out);
    MatchRobotSwitch(s, opcode, out);
    return opcode == s.Number("match.drop_after");
}

} // namespace localserver
