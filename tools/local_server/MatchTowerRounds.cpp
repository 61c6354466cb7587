#include "MatchTowerRounds.h"

#include "MatchObjects.h"
#include "MatchPlayAnswers.h"
#include "MatchScript.h"
#include "MatchTeach.h"
#include "authoring/LobbyBody.h"
#include "authoring/MatchConfigWriter.h"

namespace localserver {

namespace {

using authoring::LobbyBody;

// Creatures of a round's batch: the client shows a round's enemies from it.
constexpr int32_t kTowerBatch = 4;

// The match held paused (both flags) or playing.
LobbyReply PauseState(bool paused)
{
    return {MATCH_GAME_PAUSE_STATE, LobbyBody().U8(paused ? 1 : 0).U8(paused ? 1 : 0).bytes()};
}

// A round starts or ends: the mode, the flag, the round, its length and the cycle (0).
LobbyReply RoundInfo(const Scenario& s, bool starts, int32_t round)
{
    return {MATCH_TIP_ROUND_INFO, LobbyBody()
                                      .I32(int32_t(s.Number("rooms.game_mode")))
                                      .U8(starts ? 1 : 0)
                                      .I32(round)
                                      .I32(int32_t(s.Number("match.tower_round_ms")))
                                      .I32(0)
                                      .bytes()};
}

// The second player eats the hero (no item, a slow death, no gift, no rebirth used yet); the
// end-game count-down starts.
void HeroEaten(const Scenario& s, std::vector<LaterReply>& later, unsigned ms)
{
    const int64_t hero = s.Number("game.character_guid");
    later.push_back({ms, {MATCH_KILL, LobbyBody().I64(int64_t(MatchOtherGuid(s))).I64(hero).I32(-1).U8(1).I32(0).I32(0).bytes()}});
    later.push_back({ms, {MATCH_END_GAME_COUNT_DOWN, LobbyBody().U8(1).I32(int32_t(s.Number("match.reborn_ms"))).bytes()}});
}

} // namespace

void MatchTowerConfig(const Scenario& s, authoring::MatchConfig& config)
{
    const int32_t reborn = int32_t(s.Number("match.reborn_cost"));
    config.rebornWithMoney = reborn > 0;
    config.rebornCost = reborn;
    config.slotCost = int32_t(s.Number("match.slot_cost"));
    config.callFuncCost = int32_t(s.Number("match.heal_cost"));
    config.callFuncUseCoin = s.Number("match.heal_coin") != 0;
    if (s.Number("match.tower") == 0)
        return;
    config.aiMaxNum = kTowerBatch;
    config.aiTolerance = 1;
    config.towerProtos[0] = int32_t(s.Number("match.tower_proto"));
}

bool MatchPauseGame(const Scenario& s, GameClient& c, FieldLog& f, std::vector<LobbyReply>& out)
{
    f.I32("pause");
    if (!f.Ok())
        return false;
    if (PlayedPause(c, f.LastNumber() != 0, out))
        return true;
    // The teaching match holds still while a lesson is explained and plays on when asked.
    if (MatchTeaching(s)) {
        out.push_back(PauseState(f.LastNumber() != 0));
        return true;
    }
    if (s.Number("match.tower") == 0)
        return true;
    // The client's own pause (the match's start) is held.
    if (f.LastNumber() != 0) {
        out.push_back(PauseState(true));
        return true;
    }
    const unsigned roundMs = unsigned(s.Number("match.tower_round_ms"));
    switch (++c.towerResumes) {
    case 1: // the slot choice is over: round 1's enemies, paused
        out.push_back(PauseState(true));
        out.push_back(RoundInfo(s, true, 1));
        break;
    case 2: // round 1 plays, then ends paused with round 2's enemies to come
        out.push_back(PauseState(false));
        c.later.push_back({roundMs, PauseState(true)});
        c.later.push_back({roundMs, RoundInfo(s, false, 1)});
        c.later.push_back({roundMs, RoundInfo(s, true, 2)});
        break;
    case 3: // round 2 plays until the hero is eaten
        out.push_back(PauseState(false));
        HeroEaten(s, c.later, roundMs);
        break;
    default:
        out.push_back(PauseState(false));
        break;
    }
    return true;
}

bool MatchTakeRebornMoney(const Scenario& s, GameClient&, FieldLog& f, std::vector<LobbyReply>& out)
{
    f.U8("coin").I32("cost").I32("mode");
    if (!f.Ok())
        return false;
    // The hero back, with the next rebirth's price and the fake death's length unchanged.
    out.push_back({MATCH_REBORN, LobbyBody()
                                     .I64(s.Number("game.character_guid"))
                                     .U32(uint32_t(s.Number("match.reborn_cost")))
                                     .U32(uint32_t(authoring::MatchConfig().fakeDeathTime))
                                     .bytes()});
    return true;
}

bool MatchAddGameItemSlot(const Scenario&, GameClient&, FieldLog& f, std::vector<LobbyReply>&)
{
    f.U8("coin").I32("cost").I32("mode");
    return f.Ok();
}

// The heal's price, the mode and the health the hero is back at.
bool MatchCallGameModeFunction(const Scenario& s, GameClient&, FieldLog& f, std::vector<LobbyReply>& out)
{
    f.U8("coin").I32("cost").I32("mode");
    if (!f.Ok())
        return false;
    const auto health = uint32_t(s.Number("match.heal_health"));
    out.push_back(HealthUpdate(uint64_t(s.Number("game.character_guid")), health, health));
    return true;
}

} // namespace localserver
