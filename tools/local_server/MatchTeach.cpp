#include "MatchTeach.h"

#include "MatchCreatures.h"
#include "MatchScript.h"
#include "RequestFields.h"
#include "authoring/LobbyBody.h"

#include <array>
#include <cstdint>
#include <vector>

namespace localserver {

namespace {

using authoring::LobbyBody;

// The kit's pickup bodies: a coin and a bean; the kit's plain creature and its robot fish.
constexpr uint32_t kCoinEntry = 7010;
constexpr uint32_t kBeanEntry = 7018;
constexpr uint32_t kFishEntry = 7001;
constexpr uint32_t kRobotEntry = 7020;

// The item whose effect the item lesson waits for, and the item the throw lesson hands over (one
// the player throws by hand).
constexpr int32_t kEffectItem = 11;
constexpr int32_t kThrowItem = 3;

constexpr int kSmallCoins = 4;
constexpr int kBigCoins = 4;
constexpr int kThrowItems = 5;
constexpr int kFood = 3;
// A big coin and a fish eaten are worth this many small coins.
constexpr int32_t kBigCoinWorth = 10;
constexpr int32_t kFoodWorth = 2;
constexpr int32_t kTeachSpawnImmortalMs = 300;

enum class Kind { None, SmallCoin, EffectItem, BigCoin, ThrowItem, Target, Food };

// Which teaching object a GUID names.
Kind KindOf(uint64_t guid)
{
    const auto within = [guid](uint64_t base, int count) { return guid >= base && guid < base + uint64_t(count); };
    if (within(kTeachSmallCoins, kSmallCoins))
        return Kind::SmallCoin;
    if (guid == kTeachEffectItem)
        return Kind::EffectItem;
    if (within(kTeachBigCoins, kBigCoins))
        return Kind::BigCoin;
    if (within(kTeachThrowItems, kThrowItems))
        return Kind::ThrowItem;
    if (guid == kTeachThrowTarget)
        return Kind::Target;
    if (within(kTeachFood, kFood))
        return Kind::Food;
    return Kind::None;
}

// `count` objects from `base` in a row across the hero's way, `distance` ahead of its start.
void Row(const Scenario& s, uint64_t base, int count, float distance, uint32_t entry, int32_t item,
         std::vector<LobbyReply>& out)
{
    for (int i = 0; i < count; ++i) {
        const float across = float(i - count / 2) * 8.0f;
        out.push_back(MatchPickup(s, base + uint64_t(i), {across, 0, distance}, entry, item));
    }
}

LobbyReply Taken(uint64_t eater, uint64_t eaten)
{
    return {MATCH_KILL, LobbyBody().I64(int64_t(eater)).I64(int64_t(eaten)).I32(-1).U8(1).I32(0).I32(0).bytes()};
}

} // namespace

bool MatchTeaching(const Scenario& s)
{
    return s.Number("match.teach") != 0;
}

int32_t MatchNpcSpawnImmortalMs(const Scenario& s)
{
    const auto ms = int32_t(s.Number("match.npc_immortal_ms"));
    return ms == 0 && MatchTeaching(s) ? kTeachSpawnImmortalMs : ms;
}

LobbyReply MatchTeachBoard(const GameClient& c)
{
    // The client's row (its side 0, no kills), the player count and one team's four counters.
    LobbyBody b;
    b.I32(1).UserId(c.userId).I32(0).I32(0).I32(0).I32(c.teachScore);
    b.I32(1).I32(0).I32(1).I32(c.teachScore).I32(0).I32(0).I32(0);
    return {MATCH_SCORE_BOARD, b.bytes()};
}

bool MatchChangeDungeonScript(const Scenario& s, GameClient&, FieldLog& f, std::vector<LobbyReply>& out)
{
    f.I32("script");
    if (!f.Ok())
        return false;
    if (!MatchTeaching(s))
        return true;
    switch (f.LastNumber()) {
    case 23:
        Row(s, kTeachSmallCoins, kSmallCoins, 20, kCoinEntry, -1, out);
        break;
    case 25:
        Row(s, kTeachEffectItem, 1, 25, kBeanEntry, kEffectItem, out);
        break;
    case 24:
        Row(s, kTeachBigCoins, kBigCoins, 30, kCoinEntry, -1, out);
        break;
    case 26: {
        Row(s, kTeachThrowItems, kThrowItems, 15, kBeanEntry, kThrowItem, out);
        const std::array<float, 3> target = MatchHeroStart(s, 0, 0, 45);
        out.push_back(MatchCreatureCreate(kTeachThrowTarget, target.data(), kRobotEntry, true));
        Row(s, kTeachFood, kFood, -20, kFishEntry, 0, out);
        break;
    }
    default:
        // Another script has nothing to bring in the teaching match.
        break;
    }
    return true;
}

bool MatchTeachCatch(const Scenario& s, GameClient& c, uint64_t eater, uint64_t eaten, std::vector<LobbyReply>& out)
{
    if (!MatchTeaching(s))
        return false;
    const Kind kind = KindOf(eaten);
    if (kind == Kind::None)
        return false;
    out.push_back(Taken(eater, eaten));
    switch (kind) {
    case Kind::SmallCoin:
        c.teachScore += int32_t(s.Number("match.teach_coin_score"));
        break;
    case Kind::BigCoin:
        c.teachScore += kBigCoinWorth * int32_t(s.Number("match.teach_coin_score"));
        break;
    case Kind::Food:
    case Kind::Target:
        c.teachScore += kFoodWorth * int32_t(s.Number("match.teach_coin_score"));
        break;
    case Kind::EffectItem:
        out.push_back({MATCH_ITEM_EFFECT, LobbyBody().I64(int64_t(eater)).U32(uint32_t(kEffectItem)).bytes()});
        return true;
    case Kind::ThrowItem:
        out.push_back({MATCH_NEW_ITEM, LobbyBody().I64(int64_t(eater)).U32(uint32_t(kThrowItem)).bytes()});
        return true;
    case Kind::None:
        return false;
    }
    out.push_back(MatchTeachBoard(c));
    return true;
}

bool MatchFinishGame(const Scenario& s, GameClient& c, FieldLog& f, std::vector<LobbyReply>& out)
{
    f.I32("result");
    if (!f.Ok())
        return false;
    if (!MatchTeaching(s) || c.matchEnded)
        return true;
    out.push_back(MatchTeachBoard(c));
    out.push_back(MatchOverState(s, c));
    c.matchEnded = true;
    MatchEarnings(s, c, out);
    return true;
}

} // namespace localserver
