#include "MatchCreatures.h"

#include "MatchObjects.h"
#include "MatchScript.h"
#include "RequestFields.h"
#include "authoring/LobbyBody.h"

#include <array>

namespace localserver {

namespace {

using authoring::LobbyBody;
using Point = std::array<float, 3>;

constexpr uint32_t kCreatureEntry = 7001;
constexpr uint32_t kMovePatrol = 33;
constexpr uint32_t kMoveChase = 44;

LobbyBody& CreatureF32(LobbyBody& b, float v)
{
    return b.Raw(&v, sizeof v);
}

LobbyBody& CreaturePoint(LobbyBody& b, const Point& p)
{
    for (float v : p)
        CreatureF32(b, v);
    return b;
}

LobbyReply CreatureCreate(uint64_t guid, const Point& at)
{
    return MatchCreatureCreate(guid, at.data(), kCreatureEntry, false);
}

LobbyReply CreaturePatrol(uint64_t guid, const std::array<Point, 3>& path, float speed)
{
    LobbyBody b;
    b.I64(int64_t(guid)).U32(kMovePatrol).U32(0).U32(0).U32(0).U32(uint32_t(path.size()));
    for (const Point& p : path)
        CreaturePoint(b, p);
    b.U8(0);
    CreatureF32(CreatureF32(b, speed), 0).U8(0).U8(0).U8(0);
    return {MATCH_OBJECT_MOVE, b.bytes()};
}

LobbyReply CreatureChase(uint64_t guid, const Point& from, const Point& to, uint64_t target, float speed)
{
    LobbyBody b;
    b.I64(int64_t(guid)).U32(kMoveChase);
    CreaturePoint(b, to).I64(int64_t(target)).U32(2);
    CreaturePoint(CreaturePoint(b, from), to);
    CreatureF32(CreatureF32(b, speed), 0).U8(0);
    // Home where it starts; it swims to the hero (move mode 1) rather than appearing there.
    CreaturePoint(b, from).U8(1).U8(0);
    return {MATCH_OBJECT_MOVE, b.bytes()};
}

// The second player's throw: item, start, scale, the point aimed at, speed, bullet id, no
// parameter, no turn.
LobbyReply OtherThrow(const Scenario& s, const Point& from, const Point& at)
{
    LobbyBody b;
    b.I64(int64_t(MatchOtherGuid(s))).U8(0).U32(uint32_t(s.Number("match.throw_item")));
    CreaturePoint(b, from);
    CreaturePoint(b, {1, 1, 1});
    CreaturePoint(b, at);
    b.U32(uint32_t(s.Number("match.throw_speed"))).U32(1).U32(0).U8(0);
    return {MATCH_SHOOT_BULLET, b.bytes()};
}

// The hero's state flags (value 23) with the frozen bit: one mask word with bit 23 set.
LobbyReply HeroFrozen(uint64_t hero)
{
    enum : unsigned { kStateFlags = 23 };
    constexpr uint32_t kFrozen = 0x4;
    return {MATCH_OBJECT_VALUES,
            LobbyBody().I64(int64_t(hero)).U32(kStateFlags + 1).U32(1u << kStateFlags).U32(kFrozen).bytes()};
}

} // namespace

// A creature's create: the body layer (at `at`, facing +z), the game-unit layer (no team, level
// 1, alive, no items) and the creature layer (entry, no item, computer-controlled or not).
LobbyReply MatchCreatureCreate(uint64_t guid, const float at[3], uint32_t entry, bool computer, int32_t level,
                               int32_t item)
{
    LobbyBody b;
    b.I64(int64_t(guid)).U32(0).I64(0);
    CreaturePoint(b, {at[0], at[1], at[2]});
    CreaturePoint(b, {0, 0, 1}).U32(0);
    b.U32(0).U32(0);
    CreaturePoint(b, {0, 0, 1});
    CreatureF32(b, 0).I32(-1).I32(level).I32(0).I32(-1).U32(0).U32(0);
    b.U8(0).U32(0).U32(0).U32(0).U32(0);
    b.U32(entry).I32(item).U8(computer ? 1 : 0);
    return {MATCH_OBJECT_CREATE, b.bytes()};
}

void MatchCreaturesSwitch(const Scenario& s, uint16_t opcode, std::vector<LobbyReply>& out)
{
    if (opcode == 0 || opcode != s.Number("match.creatures_after"))
        return;
    const Point hero = MatchHeroStart(s);
    const Point patrolFrom = MatchHeroStart(s, 10, 0, 10);
    const Point chaseFrom = MatchHeroStart(s, -12, 0, 6);
    const float speed = float(s.Number("match.creature_speed"));
    out.push_back(CreatureCreate(kMatchPatrolCreature, patrolFrom));
    out.push_back(CreatureCreate(kMatchChaseCreature, chaseFrom));
    const std::array<Point, 3> patrol = {patrolFrom, MatchHeroStart(s, 20, 0, 10), MatchHeroStart(s, 20, 0, 20)};
    out.push_back(CreaturePatrol(kMatchPatrolCreature, patrol, speed));
    out.push_back(CreatureChase(kMatchChaseCreature, chaseFrom, hero, uint64_t(s.Number("game.character_guid")), speed));
    if (s.Number("match.hero_frozen") != 0)
        out.push_back(HeroFrozen(uint64_t(s.Number("game.character_guid"))));
    out.push_back(OtherThrow(s, MatchHeroStart(s, s.Number("match.other_offset")), hero));
}

// The server's verdict on the hero's report: the hit (unit, item, thrower, a plain hit, the
// bullet that ends) and the item's effect on the unit; then two quick hits of the hero on the
// patrolling creature (its combat texts then show one after the other).
bool MatchHitBullet(const Scenario& s, GameClient&, FieldLog& f, std::vector<LobbyReply>& out)
{
    f.I64("unit");
    const int64_t unit = f.LastNumber();
    f.I64("shooter");
    const int64_t shooter = f.LastNumber();
    f.U32("item");
    const uint32_t item = uint32_t(f.LastNumber());
    f.U32("timing").U32("bullet");
    const uint32_t bullet = uint32_t(f.LastNumber());
    if (!f.Ok())
        return false;
    out.push_back({MATCH_BULLET_HIT, LobbyBody().I64(unit).U32(item).I64(shooter).U32(0).U32(bullet).bytes()});
    out.push_back({MATCH_ITEM_EFFECT, LobbyBody().I64(unit).U32(item).bytes()});
    const int64_t hero = int64_t(s.Number("game.character_guid"));
    for (int32_t value : {-5, -7})
        out.push_back({MATCH_HIT, LobbyBody()
                                      .I64(int64_t(kMatchPatrolCreature))
                                      .I64(hero)
                                      .I64(int64_t(kMatchPatrolCreature))
                                      .I64(0)
                                      .I32(1)
                                      .I32(value)
                                      .U32(0)
                                      .U32(0)
                                      .bytes()});
    return true;
}

bool MatchTriggerItemEffect(const Scenario&, GameClient&, FieldLog& f, std::vector<LobbyReply>&)
{
    f.I64("unit").U32("item").U32("parameter").I64("source").U32("timing").U32("power");
    return f.Ok();
}

} // namespace localserver
