#include "MatchPlayAnswers.h"

#include "AccountAnswers.h"
#include "IapAnswers.h"
#include "MatchScript.h"
#include "MatchTeach.h"
#include "MatchTowerRounds.h"
#include "PlayerRecord.h"
#include "RequestFields.h"
#include "content_kit/KitFiles.h"
#include "content_kit/KitMatchCreatures.h"
#include "content_kit/KitTables.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace localserver {

namespace {

using authoring::LobbyBody;

// A played room's count-down: the matched teams show in their seats, ready, a moment before the map.
constexpr int64_t kPlayedRoomCountDownMs = 3000;
// Faster than any fish swims, boosted or not: a reported speed above it is not believed.
constexpr float kPlayedHeroTopSpeed = 100.0f;

int64_t PlayedLimitMs(const Scenario& s, const GameClient& c)
{
    if (!s.IsSet("match.time_limit_ms") && c.storyChapter > 0)
        if (const int64_t survive = kit::KitLevelSurviveMs(c.storyChapter, c.storyPlace); survive > 0)
            return survive;
    return s.Number("match.time_limit_ms");
}

} // namespace

std::vector<PlayedSeat> PlayedSeats(const Scenario& s, const GameClient& c)
{
    if (c.storyChapter > 0 || c.roomId == 0 || c.roomId != uint64_t(s.Number("rooms.game_id")))
        return {};
    return PlayedComputerSeats(s);
}

std::vector<PlayedSeat> PlayedComputerSeats(const Scenario& s)
{
    std::vector<PlayedSeat> seats;
    if (!MatchPlayed(s))
        return seats;
    static const char* const kNames[] = {"Kelp", "Pearl", "Shoal", "Tide", "Drift", "Brine", "Sprat"};
    const int64_t count = std::clamp<int64_t>(s.Number("match.played_computers"), 0, 7);
    for (int64_t i = 0; i < count; ++i)
        // The first sits with the hero; the others make the second side.
        seats.push_back({std::to_string(20001 + i), kNames[i], kPlayedSeatGuid + uint64_t(i), i == 0 ? 0 : 1});
    return seats;
}

int64_t RoomCountDownMs(const Scenario& s, const GameClient& c)
{
    if (s.IsSet("room.ready_ms") || PlayedSeats(s, c).empty())
        return s.Number("room.ready_ms");
    return kPlayedRoomCountDownMs;
}

void PlayedSeatFishCreate(const Scenario& s, const GameClient& c, std::vector<LobbyReply>& out)
{
    const std::vector<PlayedSeat> seats = PlayedSeats(s, c);
    for (size_t i = 0; i < seats.size(); ++i) {
        PlayPoint at = MatchHeroStart(s, 6 * int64_t(i + 1), 0, int64_t(i % 2 ? 6 : -6));
        at[1] = PlayedFloorY(s);
        // The body layer (no ground query, no kept value, facing +z, not disabled) and the game-unit
        // layer (values 5 and 6, facing +z at rest, its side, level 1, no energy, its side again,
        // values 7 and 8, alive, values 31 to 33, no items); the player's layers keep their defaults.
        LobbyBody b;
        b.I64(int64_t(seats[i].guid)).U32(0).I64(0);
        for (float v : {at[0], at[1], at[2], 0.0f, 0.0f, 1.0f})
            b.Raw(&v, sizeof v);
        b.U32(0).U32(0).U32(0);
        for (float v : {0.0f, 0.0f, 1.0f, 0.0f})
            b.Raw(&v, sizeof v);
        b.I32(seats[i].team).I32(1).I32(0).I32(seats[i].team).U32(0).U32(0).U8(0).U32(0).U32(0).U32(0).U32(0);
        out.push_back({MATCH_OBJECT_CREATE, b.bytes()});
    }
}

bool MatchPlayed(const Scenario& s)
{
    return s.Number("match.played") != 0 && !MatchTeaching(s);
}

float PlayedFloorY(const Scenario& s)
{
    return s.IsSet("match.ground_y") ? float(s.Number("match.ground_y")) : kit::kSeaFloorY;
}

PlayedRules PlayedMatchRules(const Scenario& s, const GameClient& c)
{
    PlayedRules r;
    r.heroGuid = uint64_t(s.Number("game.character_guid"));
    r.heroUser = c.userId;
    r.heroLevel = 1;
    r.heroRecord = SavedPlayerLevel(s, c.ledger, c.userId);
    r.chapter = c.storyChapter;
    r.place = c.storyPlace;
    // The goals the level's card shows decide its verdict.
    if (r.chapter > 0)
        r.goals = kit::KitLevelGoals(r.chapter, r.place);
    r.timeLimitMs = PlayedLimitMs(s, c);
    if (r.chapter == 0 && s.Number("rooms.game_mode") == kit::kKitRaceMode)
        r.racePoints = kit::kKitRacePoints;
    const int64_t headStart = std::max<int64_t>(s.Number("match.played_computer_points"), 0);
    for (const PlayedSeat& seat : PlayedSeats(s, c))
        r.computers.push_back({seat.guid, seat.user, seat.team, 0, headStart});
    r.center = MatchHeroStart(s);
    r.center[1] = PlayedFloorY(s);
    r.halfWidth = r.halfDepth = float(s.Number("match.played_arena")) * 0.5f;
    const int64_t seed = s.Number("match.seed");
    r.seed = seed != 0 ? uint32_t(seed) : std::random_device()();
    // A room's match lays the map's items; a story level is the creatures' alone.
    if (r.chapter == 0)
        for (const kit::KitItemPlace& p : kit::KitItemPlaces(r.mode))
            r.itemPlaces.push_back({p.entry, p.item, p.dx, p.dz});
    const std::vector<std::vector<int64_t>> placed = ScenarioList(s, "match.played_place", ':');
    if (!placed.empty() && placed[0].size() == 3) {
        r.placedEntry = uint32_t(placed[0][0]);
        r.placedOffset = {float(placed[0][1]), 0, float(placed[0][2])};
    }
    return r;
}

bool PlayedReady(const Scenario& s, GameClient& c, std::vector<LobbyReply>& out)
{
    c.matchEnded = false;
    c.played = std::make_shared<PlayedMatch>(PlayedMatchRules(s, c));
    c.playedCredited = false;
    const int64_t limit = PlayedLimitMs(s, c);
    out.push_back({MATCH_STATE, LobbyBody()
                                    .U8(0)
                                    .I32(1)
                                    .U8(0)
                                    .U8(1)
                                    .I32(int32_t(s.Number("match.countdown_ms")))
                                    .I32(0)
                                    .I32(int32_t(limit))
                                    .U8(0)
                                    .U8(0)
                                    .I32(0)
                                    .I32(0)
                                    .I32(0)
                                    .U8(0)
                                    .I32(0)
                                    .bytes()});
    // The board before anybody scored.
    out.push_back(c.played->Board());
    return true;
}

void PlayedHeroReport(GameClient& c, uint16_t opcode, const std::vector<uint8_t>& body)
{
    if (!c.played)
        return;
    authoring::LobbyBodyReader r(body);
    auto point = [&r](PlayPoint& p) {
        for (float& v : p)
            if (!r.Raw(&v, sizeof v))
                return false;
        return true;
    };
    PlayPoint at{}, dir{};
    uint8_t moving = 0;
    float speed = 0, turn[2] = {};
    if (opcode == 2375) { // a unit move: its moving flag, the place, the way and the speed
        if (!r.U8(moving) || !point(at))
            return;
        if (!point(dir) || !r.Raw(&speed, sizeof speed))
            moving = 0;
    } else { // the unit, the place, its turn and pitch, and when moving the speed and the way
        int64_t unit = 0;
        if (!r.I64(unit) || !point(at))
            return;
        if (!r.Raw(turn, sizeof turn) || !r.U8(moving) || moving != 1 || !r.Raw(&speed, sizeof speed) || !point(dir))
            moving = 0;
    }
    // A report without a sane way holds the hero where it was seen.
    PlayPoint velocity{};
    if (moving && std::isfinite(speed) && speed > 0 && speed <= kPlayedHeroTopSpeed)
        for (size_t i = 0; i < 3; ++i)
            velocity[i] = std::isfinite(dir[i]) ? std::clamp(dir[i], -1.0f, 1.0f) * speed : 0.0f;
    c.played->HeroAt(at, velocity);
}

void PlayedClientHit(GameClient& c, uint64_t eater, uint64_t eaten, std::vector<LobbyReply>& out)
{
    // A refused eat is answered by nothing: the client's bite comes to no kill.
    if (c.played)
        c.played->Eat(eater, eaten, out);
}

void PlayedUseItem(GameClient& c, const std::vector<uint8_t>& body, std::vector<LobbyReply>& out)
{
    if (!c.played)
        return;
    authoring::LobbyBodyReader r(body);
    int64_t user = 0;
    int32_t item = -1;
    // An item the hero does not hold is answered by nothing.
    if (r.I64(user) && r.I32(item))
        c.played->UseItem(uint64_t(user), item, out);
}

bool PlayedPause(GameClient& c, bool paused, std::vector<LobbyReply>& out)
{
    if (!c.played || c.played->Over())
        return false;
    c.played->Pause(paused);
    out.push_back({MATCH_GAME_PAUSE_STATE, LobbyBody().U8(paused ? 1 : 0).U8(paused ? 1 : 0).bytes()});
    return true;
}

void PlayedReborn(GameClient& c, std::vector<LobbyReply>& out)
{
    if (c.played)
        c.played->Reborn(c.played->Hero().guid, out);
}

void PlayedMatchConfig(const GameClient& c, authoring::MatchConfig& config)
{
    config.canReborn = c.storyChapter == 0;
    config.fakeDeathTime = int32_t(PlayedMatch::kRebirthWaitMs);
    config.immortalPlayerSpawn = int32_t(PlayedMatch::kRebirthGuardMs);
}

void PlayedTick(const Scenario& s, GameClient& c, int64_t sinceReadyMs, std::vector<LobbyReply>& out)
{
    if (!c.played)
        return;
    c.played->Advance(sinceReadyMs - s.Number("match.countdown_ms"), out);
    if (!c.played->Over() || c.playedCredited)
        return;
    c.playedCredited = true;
    c.matchEnded = true;
    if (c.earnings && c.played->Gold() > 0)
        c.earnings->EarnGold(c.userId, c.played->Gold());
    // The account's level and experience grow with it: the home screen's record and the next
    // match's hero are the grown ones.
    if (c.earnings && c.played->Exp() > 0)
        c.earnings->EarnExp(c.userId, c.played->Exp());
    ChargeMoney(s, c, c.userId, true, 0, out);
}

} // namespace localserver
