#include "MatchPlay.h"

#include "MatchCreatures.h"
#include "MatchObjects.h"
#include "MatchRelays.h"
#include "MatchScript.h"
#include "MatchTowerRounds.h"
#include "authoring/LobbyBody.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace localserver {

namespace {

using authoring::LobbyBody;

// Creatures' GUIDs (the creature kind's high word), apart from the scripted match's.
// The item slots' update and an item's effect on its user.
constexpr uint16_t kPlayItemSlots = 2391;
constexpr uint16_t kPlayItemEffect = 2398;
// How far from the hero's reported position a confirmed eat may lie: the client's positions run
// between its reports.
constexpr float kPlayReportSlack = 8.0f;
// Within this a smaller fish sees a bigger one and a hunter its prey.
constexpr float kPlaySightRange = 18.0f;
// A fleeing fish speeds up by this much of its speed, a hunter after its prey by more: it
// catches up.
constexpr float kPlayFleeBoost = 1.2f;
constexpr float kPlayChaseBoost = 1.6f;
// A fish's speed when it is a player's, units a second.
constexpr float kPlayPlayerSpeed = 6.0f;
// The level-ups: the points a player's fish needs for levels 2 to 5.
constexpr int64_t kPlayLevelPoints[] = {3000, 8000, 15000, 25000};
// The font colour the results write an item's amount in: the white of the gold beside it.
constexpr int32_t kPlayRewardAmountColour = 4;

LobbyBody& PlayF32(LobbyBody& b, float v)
{
    return b.Raw(&v, sizeof v);
}

float PlayDistance(const PlayPoint& a, const PlayPoint& b)
{
    const float dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

PlayPoint PlayToward(const PlayPoint& from, const PlayPoint& to)
{
    PlayPoint d = {to[0] - from[0], 0, to[2] - from[2]};
    const float n = std::sqrt(d[0] * d[0] + d[2] * d[2]);
    if (n < 1e-4f)
        return {0, 0, 1};
    return {d[0] / n, 0, d[2] / n};
}

// The played match's state: no count-down, the time played and the limit.
LobbyReply PlayedState(bool over, int64_t elapsed, int64_t limit)
{
    return {MATCH_STATE, MatchStateBody(over, false, 0, int32_t(elapsed), int32_t(limit))};
}

// A fish grew or shrank in the match: its level, no immortality, its look as its create packet
// gave it (0), the level changed.
LobbyReply PlayedLevelChange(uint64_t guid, int level)
{
    return {kPlayedLevelChange, LobbyBody().I64(int64_t(guid)).I32(level).U32(0).U8(0).I32(0).I32(0).U8(1).bytes()};
}

// The player's own level, its experience and what the level asks, as the hero's values.
LobbyReply PlayedRecordValues(uint64_t hero, const PlayerLevel& record)
{
    return MatchLevelUpdate(hero, uint32_t(std::max(record.level, 0)), uint32_t(std::max(record.exp, 0)),
                            uint32_t(std::max(record.expNext, 0)));
}

} // namespace

PlayedMatch::PlayedMatch(const PlayedRules& rules)
    : m_rules(rules), m_random(rules.seed), m_nextGuid(kPlayedCreatureGuid), m_nextPickupGuid(kPlayedPickupGuid)
{
    PlayedFish hero;
    hero.guid = rules.heroGuid;
    hero.user = rules.heroUser;
    hero.level = rules.heroLevel;
    hero.team = 0;
    hero.at = hero.goal = rules.center;
    hero.speed = kPlayPlayerSpeed;
    m_fish.push_back(hero);
    for (const PlayedRules::Computer& c : rules.computers) {
        PlayedFish f;
        f.guid = c.guid;
        f.user = c.user;
        f.team = c.team;
        f.level = c.level > 0 ? c.level : rules.heroLevel;
        f.points = c.points;
        f.swim = kit::KIT_SWIM_CHASE;
        f.speed = kPlayPlayerSpeed * 0.8f;
        f.at = RandomPoint(rules.center, 12);
        f.goal = f.target = f.at;
        m_fish.push_back(f);
    }
    m_players = m_fish.size();
}

int PlayedMatch::LevelOfPoints(int64_t points)
{
    int level = 1;
    for (int64_t needed : kPlayLevelPoints)
        level += points >= needed;
    return level;
}

float PlayedMatch::SizeOfLevel(int level)
{
    static const float kSizes[] = {1.0f, 1.5f, 2.0f, 2.6f, 3.3f, 4.0f};
    return kSizes[std::clamp(level, 0, kTopLevel)];
}

size_t PlayedMatch::LiveCreatures() const
{
    return size_t(std::count_if(m_fish.begin() + long(m_players), m_fish.end(),
                                [](const PlayedFish& f) { return f.alive; }));
}

PlayPoint PlayedMatch::Clamp(const PlayPoint& p) const
{
    const PlayPoint& c = m_rules.center;
    return {std::clamp(p[0], c[0] - m_rules.halfWidth, c[0] + m_rules.halfWidth), c[1],
            std::clamp(p[2], c[2] - m_rules.halfDepth, c[2] + m_rules.halfDepth)};
}

PlayPoint PlayedMatch::RandomPoint(const PlayPoint& near, float radius)
{
    std::uniform_real_distribution<float> d(-radius, radius);
    return Clamp({near[0] + d(m_random), near[1], near[2] + d(m_random)});
}

PlayedFish* PlayedMatch::Find(uint64_t guid)
{
    for (PlayedFish& f : m_fish)
        if (f.guid == guid)
            return &f;
    return nullptr;
}

void PlayedMatch::HeroAt(const PlayPoint& at, const PlayPoint& velocity)
{
    // Its way is its client's: hunters aim where it was last seen.
    m_fish[0].at = m_fish[0].goal = at;
    m_heroVelocity = velocity;
    m_heroReportMs = m_playedMs;
}

// A swimming hero is reported when it turns, not on every step: where its client shows it, and
// bites from, lies on along its way.
void PlayedMatch::GlideHero()
{
    PlayedFish& hero = m_fish[0];
    if (!hero.alive || m_playedMs - m_heroReportMs > kHeroGlideMs)
        return;
    for (int i : {0, 2})
        hero.at[size_t(i)] += m_heroVelocity[size_t(i)] * float(kStepMs) / 1000.0f;
    hero.at = hero.goal = Clamp(hero.at);
}

void PlayedMatch::Pause(bool paused)
{
    m_paused = paused;
}

void PlayedMatch::Advance(int64_t nowMs, std::vector<LobbyReply>& out)
{
    if (m_paused) {
        m_clockMs = std::max(m_clockMs, nowMs);
        return;
    }
    // The count-down's state holds back the match's clock: the client times the match and shows
    // its time limit from this one.
    if (!m_started && nowMs >= 0 && !Over()) {
        m_started = true;
        out.push_back(PlayedState(false, 0, m_rules.timeLimitMs));
        // The player's record, which the game over keeps for the results to count from.
        out.push_back(PlayedRecordValues(m_fish[0].guid, m_rules.heroRecord));
    }
    while (m_clockMs + kStepMs <= nowMs && !Over()) {
        m_clockMs += kStepMs;
        m_playedMs += kStepMs;
        Step(out);
    }
    if (Over())
        m_clockMs = std::max(m_clockMs, nowMs);
}

void PlayedMatch::Step(std::vector<LobbyReply>& out)
{
    const std::vector<kit::KitCreatureWave>& waves = kit::KitCreatureWaves(m_rules.mode);
    while (m_nextWave < waves.size() && waves[m_nextWave].atMs <= m_playedMs) {
        Spawn(waves[m_nextWave], int(m_nextWave), out);
        ++m_nextWave;
    }
    if (m_playedMs == kStepMs)
        for (size_t place = 0; place < m_rules.itemPlaces.size(); ++place)
            LayPickup(place, out);
    StepPickups(out);
    RebirthIfDue(out);
    if (m_playedMs == kStepMs && m_rules.placedEntry != 0) {
        const PlayPoint& h = m_fish[0].at;
        const PlayPoint& o = m_rules.placedOffset;
        SpawnOne(m_rules.placedEntry, {h[0] + o[0], h[1] + o[1], h[2] + o[2]}, -1, out);
    }
    GlideHero();
    std::vector<Respawn> waiting;
    for (const Respawn& r : m_respawns) {
        if (r.atMs > m_playedMs) {
            waiting.push_back(r);
            continue;
        }
        SpawnOne(r.entry, RandomPoint(m_rules.center, std::min(m_rules.halfWidth, m_rules.halfDepth)), r.wave, out);
    }
    m_respawns.swap(waiting);
    if (LiveCreatures() + m_respawns.size() < m_rules.creatures && !waves.empty()) {
        const kit::KitCreatureWave& w = waves[size_t(m_random() % waves.size())];
        SpawnOne(w.entry, RandomPoint(m_rules.center, std::min(m_rules.halfWidth, m_rules.halfDepth)), -2, out);
    }
    for (size_t i = 1; i < m_fish.size(); ++i) {
        PlayedFish& f = m_fish[i];
        if (!f.alive && f.backAtMs >= 0 && f.backAtMs <= m_playedMs)
            Revive(f, out);
        if (!f.alive) {
            if (f.goneAtMs >= 0 && f.goneAtMs <= m_playedMs) {
                f.goneAtMs = -1;
                out.push_back({MATCH_OBJECT_REMOVE, LobbyBody().I64(int64_t(f.guid)).bytes()});
            }
            continue;
        }
        if (f.nextTurnMs <= m_playedMs)
            Steer(f, out);
        Move(f);
    }
    std::erase_if(m_fish, [this](const PlayedFish& f) {
        return &f - m_fish.data() >= long(m_players) && !f.alive && f.goneAtMs < 0;
    });
    Bites(out);
    CheckGoals(out);
}

void PlayedMatch::Spawn(const kit::KitCreatureWave& wave, int index, std::vector<LobbyReply>& out)
{
    const PlayPoint& c = m_rules.center;
    const PlayPoint place = Clamp({c[0] + wave.dx, c[1], c[2] + wave.dz});
    for (int i = 0; i < wave.count; ++i)
        SpawnOne(wave.entry, RandomPoint(place, 4), index, out);
}

void PlayedMatch::SpawnOne(uint32_t entry, const PlayPoint& at, int wave, std::vector<LobbyReply>& out)
{
    const kit::KitCreatureKind* kind = kit::KitFindCreatureKind(entry);
    if (!kind)
        return;
    PlayedFish f;
    f.guid = m_nextGuid++;
    f.entry = entry;
    f.level = kind->level;
    f.swim = kind->swim;
    f.speed = kind->speed;
    f.score = kind->score;
    f.at = Clamp(at);
    f.goal = f.target = f.at;
    f.wave = wave;
    // A creature rests a moment where it came, then swims; their turns are spread over the
    // heartbeat so that their syncs do not come all at once.
    f.nextTurnMs = m_playedMs + kSpawnRestMs + int64_t(f.guid % 10) * kStepMs;
    // Computer-controlled: the match swims it, and the client rings it (and marks it off screen)
    // by its size against the player's fish.
    out.push_back(MatchCreatureCreate(f.guid, f.at.data(), entry, true, f.level));
    m_fish.push_back(f);
}

void PlayedMatch::Steer(PlayedFish& f, std::vector<LobbyReply>& out)
{
    f.nextTurnMs = m_playedMs + kTurnMs;
    const PlayedFish* threat = nullptr;
    const PlayedFish* prey = nullptr;
    float threatAt = kPlaySightRange, preyAt = kPlaySightRange;
    for (const PlayedFish& o : m_fish) {
        if (&o == &f || !o.alive || (o.team >= 0 && o.team == f.team))
            continue;
        const float d = PlayDistance(o.at, f.at);
        if (o.level > f.level && d < threatAt) {
            threat = &o;
            threatAt = d;
        }
        if (o.level < f.level && d < preyAt) {
            prey = &o;
            preyAt = d;
        }
    }
    float speed = f.speed;
    bool hunting = false;
    if (threat && f.swim != kit::KIT_SWIM_CHASE) {
        const PlayPoint away = PlayToward(threat->at, f.at);
        f.target = Clamp({f.at[0] + away[0] * 10, f.at[1], f.at[2] + away[2] * 10});
        speed *= kPlayFleeBoost;
    } else if (prey && f.swim == kit::KIT_SWIM_CHASE) {
        // Where the prey's own way takes it by the next heartbeat, not where it was.
        f.target = prey->goal;
        speed *= kPlayChaseBoost;
        hunting = true;
    } else if (f.swim == kit::KIT_SWIM_SCHOOL) {
        // The school keeps to its first live member's way.
        const PlayedFish* lead = nullptr;
        for (const PlayedFish& o : m_fish)
            if (o.alive && o.wave == f.wave && o.entry == f.entry) {
                lead = &o;
                break;
            }
        if (lead && lead != &f)
            f.target = Clamp({lead->target[0] + (f.at[0] - lead->at[0]) * 0.5f, f.at[1],
                              lead->target[2] + (f.at[2] - lead->at[2]) * 0.5f});
        else if (PlayDistance(f.at, f.target) < 2)
            f.target = RandomPoint(f.at, 20);
    } else if (PlayDistance(f.at, f.target) < 2) {
        f.target = RandomPoint(f.at, 20);
    }
    f.dir = PlayToward(f.at, f.target);
    // The client glides along the way for one heartbeat at the speed told.
    // A hunter swims through the prey's spot at full speed rather than stopping on it.
    const float way = hunting ? speed : std::min(speed, PlayDistance(f.at, f.target));
    LobbyBody b;
    b.U8(0).U8(way > 0.01f ? 1 : 0).I64(int64_t(f.guid));
    for (float v : f.at)
        PlayF32(b, v);
    for (float v : f.dir)
        PlayF32(b, v);
    PlayF32(PlayF32(b, way), 0);
    out.push_back({MATCH_SYNC_POSITION, b.bytes()});
    f.goal = {f.at[0] + f.dir[0] * way, f.at[1], f.at[2] + f.dir[2] * way};
}

void PlayedMatch::Move(PlayedFish& f)
{
    // Along the way told, reaching its end at the next turn.
    const float left = PlayDistance(f.at, f.goal);
    const float step = left * float(kStepMs) / float(std::max<int64_t>(f.nextTurnMs - m_playedMs + kStepMs, kStepMs));
    if (left > 1e-4f)
        for (int i : {0, 2})
            f.at[size_t(i)] += (f.goal[size_t(i)] - f.at[size_t(i)]) * (step / left);
    f.at = Clamp(f.at);
}

// Bigger fish the match swims eat smaller ones they reach; the hero's bites are its client's to
// report.
void PlayedMatch::Bites(std::vector<LobbyReply>& out)
{
    for (size_t i = 1; i < m_fish.size(); ++i) {
        if (!m_fish[i].alive)
            continue;
        for (size_t j = 0; j < m_fish.size(); ++j) {
            PlayedFish& eater = m_fish[i];
            PlayedFish& eaten = m_fish[j];
            if (i == j || !eaten.alive || eaten.level >= eater.level || (eater.team >= 0 && eater.team == eaten.team))
                continue;
            // The hero is eaten when its client says so.
            if (j == 0)
                continue;
            if (PlayDistance(eater.at, eaten.at) < (SizeOfLevel(eater.level) + SizeOfLevel(eaten.level)) * 0.5f)
                Kill(eater, eaten, out);
        }
    }
}

void PlayedMatch::Kill(PlayedFish& eater, PlayedFish& eaten, std::vector<LobbyReply>& out)
{
    eaten.alive = false;
    // Killer, victim, no item, slow death, no gift, no rebirth used.
    out.push_back({MATCH_KILL,
                   LobbyBody().I64(int64_t(eater.guid)).I64(int64_t(eaten.guid)).I32(-1).U8(1).I32(0).I32(0).bytes()});
    if (eaten.entry != 0) {
        eaten.goneAtMs = m_playedMs + kRemoveMs;
        m_respawns.push_back({m_playedMs + kRespawnMs, eaten.entry, eaten.wave});
    } else if (&eaten != &m_fish[0]) {
        eaten.backAtMs = m_playedMs + kRespawnMs;
    }
    if (eater.entry == 0) {
        eater.points += eaten.score;
        ++eater.eaten;
        if (&eater == &m_fish[0])
            ++m_heroEatenOf[eaten.entry];
        eater.combo = eater.lastEatMs >= 0 && m_playedMs - eater.lastEatMs <= kComboMs ? eater.combo + 1 : 1;
        eater.lastEatMs = m_playedMs;
        // The eater's score change: change, two values, its eats in a row and its coins.
        out.push_back({MATCH_SCORE_CHANGE, LobbyBody()
                                               .I64(int64_t(eater.guid))
                                               .I32(eaten.score)
                                               .I32(0)
                                               .I32(0)
                                               .I32(eater.combo)
                                               .I32(int32_t(&eater == &m_fish[0] ? m_coins : 0))
                                               .bytes()});
        out.push_back(Board());
        // Eating never shrinks a fish that came in above its points' level.
        const int64_t life = eater.points - eater.lifeBase;
        const int level = std::max(eater.level, LevelOfPoints(life));
        if (level != eater.level) {
            eater.level = level;
            out.push_back(PlayedLevelChange(eater.guid, level));
        }
    }
    if (&eaten != &m_fish[0])
        return;
    m_heroVelocity = {};
    // A story level ends on the hero's death; a room's match waits for it to be reborn.
    if (Story() && m_endAtMs < 0)
        m_endAtMs = m_playedMs + 1500;
    else if (!Story())
        m_heroDeadAtMs = m_playedMs;
}

bool PlayedMatch::Reborn(uint64_t user, std::vector<LobbyReply>& out)
{
    const PlayedFish& hero = m_fish[0];
    if (Over() || m_paused || user != hero.guid || hero.alive || m_heroDeadAtMs < 0 || m_rebirthAsked)
        return false;
    // The client counts down on its own clock; the hero comes back once this match's count-down
    // has run too.
    m_rebirthAsked = true;
    RebirthIfDue(out);
    return true;
}

void PlayedMatch::RebirthIfDue(std::vector<LobbyReply>& out)
{
    if (!m_rebirthAsked || m_playedMs < m_heroDeadAtMs + kRebirthWaitMs)
        return;
    PlayedFish& hero = m_fish[0];
    hero.alive = true;
    hero.level = 1;
    hero.lifeBase = hero.points;
    hero.combo = 0;
    hero.lastEatMs = -1;
    m_heroDeadAtMs = -1;
    m_rebirthAsked = false;
    // The hero back, free of charge, with the same count-down for its next death.
    out.push_back({MATCH_REBORN, LobbyBody().I64(int64_t(hero.guid)).U32(0).U32(uint32_t(kRebirthWaitMs)).bytes()});
}

void PlayedMatch::LayPickup(size_t place, std::vector<LobbyReply>& out)
{
    const PlayedRules::ItemPlace& p = m_rules.itemPlaces[place];
    PlayedPickup pickup;
    pickup.guid = m_nextPickupGuid++;
    pickup.place = place;
    const PlayPoint& c = m_rules.center;
    pickup.at = Clamp({c[0] + p.dx, c[1], c[2] + p.dz});
    out.push_back(MatchCreatureCreate(pickup.guid, pickup.at.data(), p.entry, false, 0, p.item));
    m_pickups.push_back(pickup);
}

// A taken pickup's body leaves the sea, and a new one lies at its place a while later.
void PlayedMatch::StepPickups(std::vector<LobbyReply>& out)
{
    std::vector<size_t> again;
    for (PlayedPickup& p : m_pickups) {
        if (p.goneAtMs >= 0 && p.goneAtMs <= m_playedMs) {
            p.goneAtMs = -1;
            out.push_back({MATCH_OBJECT_REMOVE, LobbyBody().I64(int64_t(p.guid)).bytes()});
        }
        if (p.backAtMs >= 0 && p.backAtMs <= m_playedMs) {
            p.backAtMs = -1;
            again.push_back(p.place);
        }
    }
    std::erase_if(m_pickups, [](const PlayedPickup& p) { return p.taken && p.goneAtMs < 0 && p.backAtMs < 0; });
    for (size_t place : again)
        LayPickup(place, out);
}

bool PlayedMatch::TakePickup(PlayedPickup& p, std::vector<LobbyReply>& out)
{
    const PlayedFish& hero = m_fish[0];
    if (p.taken || PlayDistance(hero.at, p.at) > SizeOfLevel(hero.level) * 0.5f + 1 + kPlayReportSlack)
        return false;
    p.taken = true;
    p.goneAtMs = m_playedMs + kRemoveMs;
    p.backAtMs = m_playedMs + kRespawnMs;
    out.push_back({MATCH_KILL,
                   LobbyBody().I64(int64_t(hero.guid)).I64(int64_t(p.guid)).I32(-1).U8(1).I32(0).I32(0).bytes()});
    const int32_t item = m_rules.itemPlaces[p.place].item;
    if (item == kit::kKitCoinItem) {
        // A coin: the hero's coins, on its score change, which keeps a running combo.
        ++m_coins;
        const bool inRow = hero.lastEatMs >= 0 && m_playedMs - hero.lastEatMs <= kComboMs;
        out.push_back({MATCH_SCORE_CHANGE, LobbyBody()
                                               .I64(int64_t(hero.guid))
                                               .I32(0)
                                               .I32(0)
                                               .I32(0)
                                               .I32(inRow ? hero.combo : 0)
                                               .I32(int32_t(m_coins))
                                               .bytes()});
        return true;
    }
    // The item takes the first empty slot, or the last one when all are full.
    auto slot = std::find(m_heroItems.begin(), m_heroItems.end(), -1);
    if (slot == m_heroItems.end())
        slot = m_heroItems.end() - 1;
    *slot = item;
    out.push_back({MATCH_NEW_ITEM, LobbyBody().I64(int64_t(hero.guid)).U32(uint32_t(item)).bytes()});
    out.push_back(ItemSlots());
    return true;
}

LobbyReply PlayedMatch::ItemSlots() const
{
    LobbyBody b;
    b.I64(int64_t(m_fish[0].guid)).I32(int32_t(m_heroItems.size()));
    for (int32_t item : m_heroItems)
        b.I32(item);
    return {kPlayItemSlots, b.bytes()};
}

bool PlayedMatch::UseItem(uint64_t user, int32_t item, std::vector<LobbyReply>& out)
{
    if (Over() || m_paused || user != m_fish[0].guid || !m_fish[0].alive || item < 0)
        return false;
    const auto slot = std::find(m_heroItems.begin(), m_heroItems.end(), item);
    if (slot == m_heroItems.end())
        return false;
    *slot = -1;
    out.push_back(ItemSlots());
    out.push_back({kPlayItemEffect, LobbyBody().I64(int64_t(user)).U32(uint32_t(item)).bytes()});
    return true;
}

// An eaten computer fish comes back somewhere in the arena, keeping its points and level.
void PlayedMatch::Revive(PlayedFish& f, std::vector<LobbyReply>& out)
{
    f.alive = true;
    f.backAtMs = -1;
    f.at = f.goal = f.target = RandomPoint(m_rules.center, std::min(m_rules.halfWidth, m_rules.halfDepth));
    f.dir = {0, 0, 1};
    f.nextTurnMs = m_playedMs + kSpawnRestMs;
    // Its fish, where it comes back, facing +z, with no health or power told.
    LobbyBody b;
    b.I64(int64_t(f.guid));
    for (float v : f.at)
        PlayF32(b, v);
    for (float v : f.dir)
        PlayF32(b, v);
    b.I32(0).I32(0).I32(0).I32(0);
    out.push_back({MATCH_PLAYER_REVIVE, b.bytes()});
}

bool PlayedMatch::Eat(uint64_t eaterGuid, uint64_t eatenGuid, std::vector<LobbyReply>& out)
{
    if (!Over() && !m_paused && eaterGuid == m_fish[0].guid && m_fish[0].alive)
        for (PlayedPickup& p : m_pickups)
            if (p.guid == eatenGuid)
                return TakePickup(p, out);
    PlayedFish* eater = Find(eaterGuid);
    PlayedFish* eaten = Find(eatenGuid);
    if (Over() || m_paused || !eater || !eaten || eater == eaten || !eater->alive || !eaten->alive ||
        eaten->level >= eater->level || (eater->team >= 0 && eater->team == eaten->team))
        return false;
    // One of the two is the hero, whose client reported it where it saw it.
    if (eater != &m_fish[0] && eaten != &m_fish[0])
        return false;
    const float reach = (SizeOfLevel(eater->level) + SizeOfLevel(eaten->level)) * 0.5f + kPlayReportSlack;
    if (PlayDistance(eater->at, eaten->at) > reach)
        return false;
    Kill(*eater, *eaten, out);
    return true;
}

void PlayedMatch::CheckGoals(std::vector<LobbyReply>& out)
{
    if (m_endAtMs >= 0) {
        if (m_endAtMs <= m_playedMs)
            End(false, out);
        return;
    }
    const PlayedFish& hero = m_fish[0];
    const bool timeUp = m_rules.timeLimitMs > 0 && m_playedMs >= m_rules.timeLimitMs;
    if (!Story()) {
        if (m_rules.racePoints > 0)
            for (size_t i = 0; i < m_players; ++i)
                if (m_fish[i].points >= m_rules.racePoints) {
                    // The first home wins the race for its side.
                    End(i == 0 || (hero.team >= 0 && m_fish[i].team == hero.team), out);
                    return;
                }
        if (!timeUp)
            return;
        // A room's match is won by the side (or the player) with the most points.
        int64_t ours = 0, best = 0;
        for (size_t i = 0; i < m_players; ++i) {
            const PlayedFish& p = m_fish[i];
            int64_t side = 0;
            for (size_t k = 0; k < m_players; ++k)
                if (k == i || (p.team >= 0 && m_fish[k].team == p.team))
                    side += m_fish[k].points;
            if (i == 0)
                ours = side;
            else if (p.team != hero.team || p.team < 0)
                best = std::max(best, side);
        }
        End(ours >= best, out);
        return;
    }
    bool met = true, waitsForTime = false;
    for (const kit::KitLevelGoal& g : m_rules.goals) {
        if (g.kind == kit::kKitGoalSurvive) {
            waitsForTime = true;
            met = met && m_playedMs >= g.value * 1000;
        } else if (g.kind == kit::kKitGoalEat) {
            const int eaten = g.creature == 0 ? hero.eaten : m_heroEatenOf[g.creature];
            met = met && eaten >= g.value;
        } else if (g.kind == kit::kKitGoalScore) {
            met = met && hero.points >= g.value;
        }
    }
    if (met && (!waitsForTime || timeUp || m_rules.timeLimitMs <= 0))
        End(true, out);
    else if (timeUp)
        End(met, out);
}

LobbyReply PlayedMatch::Board() const
{
    LobbyBody b;
    b.I32(int32_t(m_players));
    // The rows in rank order: the first is the number one the HUD announces.
    std::vector<const PlayedFish*> ranked;
    for (size_t i = 0; i < m_players; ++i)
        ranked.push_back(&m_fish[i]);
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const PlayedFish* a, const PlayedFish* b) { return a->points > b->points; });
    for (const PlayedFish* p : ranked)
        b.UserId(p->user).I32(std::max(p->team, 0)).I32(p->eaten).I32(0).I32(int32_t(p->points));
    b.I32(int32_t(m_players)).I32(0);
    // The sides' counters: their points, then their rank (0 for the leading side; sides level on
    // points share a rank), which the results read as won or lost.
    const int sides = m_rules.computers.empty() ? 1 : 2;
    std::vector<int64_t> points(size_t(sides), 0);
    for (size_t i = 0; i < m_players; ++i)
        if (const int side = std::max(m_fish[i].team, 0); side < sides)
            points[size_t(side)] += m_fish[i].points;
    b.I32(sides);
    for (int side = 0; side < sides; ++side) {
        const auto ahead = std::count_if(points.begin(), points.end(), [&](int64_t p) { return p > points[size_t(side)]; });
        b.I32(int32_t(points[size_t(side)])).I32(int32_t(ahead)).I32(0).I32(0);
    }
    return {MATCH_SCORE_BOARD, b.bytes()};
}

void PlayedMatch::End(bool won, std::vector<LobbyReply>& out)
{
    m_verdict = won ? PlayedVerdict::Won : PlayedVerdict::Lost;
    const PlayedFish& hero = m_fish[0];
    if (Story()) {
        const kit::KitLevelPay pay = kit::KitLevelReward(m_rules.chapter, m_rules.place, won);
        m_gold = pay.gold;
        m_exp = pay.exp;
    } else {
        m_gold = (won ? 40 : 10) + hero.points / 500;
        m_exp = (won ? 30 : 10) + hero.points / 1000;
    }
    m_recordAfter = GrowLevel(m_rules.heroRecord, m_exp);
    out.push_back(Board());
    out.push_back(PlayedState(true, m_playedMs, m_rules.timeLimitMs));
    out.push_back({MATCH_EXP_GAIN, LobbyBody().U32(uint32_t(m_exp)).U8(0).bytes()});
    out.push_back({MATCH_MONEY_GAIN, LobbyBody().UserId(hero.user).U32(0).U32(uint32_t(m_gold)).bytes()});
    // The record grown by the experience, after the game over kept the one before: the results'
    // bar fills from one to the other, rising a level on the way where it reaches one.
    out.push_back(PlayedRecordValues(hero.guid, m_recordAfter));
    if (!Story())
        return;
    // The level's data (its first slot: the score against the score goal), its result, and what
    // each player won: the gold, and the colour its item's amount is written in (the experience
    // went above, on its own packet).
    int64_t target = 0;
    for (const kit::KitLevelGoal& g : m_rules.goals)
        if (g.kind == kit::kKitGoalScore)
            target = g.value;
    out.push_back({2439, LobbyBody().I32(1).I32(0).I32(int32_t(target)).I32(int32_t(hero.points)).I32(0).bytes()});
    out.push_back({2438, LobbyBody().U8(won ? 1 : 0).bytes()});
    out.push_back({2443, LobbyBody()
                             .I32(1)
                             .U8(1)
                             .UserId(hero.user)
                             .I32(int32_t(m_gold))
                             .U32(0)
                             .I32(kPlayRewardAmountColour)
                             .U8(0)
                             .bytes()});
}

} // namespace localserver
