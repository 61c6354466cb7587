#pragma once
// The played match: the sea's creatures come in waves, swim by their kind, eat smaller fish and
// are eaten by bigger ones, and come again; the players' fish (the hero, and computer fish that
// swim by themselves) eat, grow and score; the rules' time limit and goals decide the verdict. The
// server is the authority: the client reports an eat, the match confirms it (its kill, score and
// board) or refuses it (nothing). Time is given from outside, so a test or a benchmark runs it
// without a clock.
#include "LobbyAnswers.h"
#include "PlayerRecord.h"
#include "content_kit/KitMatchCreatures.h"

#include <array>
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace localserver {

using PlayPoint = std::array<float, 3>;

// The creatures' GUIDs, one after the other, and above them the pickups'.
constexpr uint64_t kPlayedCreatureGuid = 0x180A00001000ULL;
constexpr uint64_t kPlayedPickupGuid = 0x180A00100000ULL;
// A fish's level in the match changed (its growth, apart from the player's own level).
constexpr uint16_t kPlayedLevelChange = 2379;

struct PlayedRules {
    uint64_t heroGuid = 0;
    std::string heroUser;
    int heroLevel = 1;
    // The player's own level and experience before the match (its saved record), which the
    // verdict's experience grows.
    PlayerLevel heroRecord;
    // The other players' fish, which the match swims itself (team and versus rooms).
    struct Computer {
        uint64_t guid;
        std::string user;
        int team;
        int level = 0; // 0: the hero's
        int64_t points = 0; // what it brings into the match
    };
    std::vector<Computer> computers;
    int mode = 0;
    // A story level (0: none) and its goals; a room's match has none and is won by the best side.
    int chapter = 0, place = 0;
    std::vector<kit::KitLevelGoal> goals;
    int64_t timeLimitMs = 0;
    // A race: the first player to score this much wins it, and it ends then (0: no race).
    int64_t racePoints = 0;
    PlayPoint center = {0, 0, 0};
    float halfWidth = 50, halfDepth = 50;
    uint32_t seed = 1;
    // The sea is kept at least this full (0: the waves alone fill it), with kinds of the waves.
    size_t creatures = 0;
    // The map's item places: a pickup's creature row, the game item it stands for (a coin counts
    // coins and fills no slot) and its place from the centre.
    struct ItemPlace {
        uint32_t entry;
        int32_t item;
        float dx, dz;
    };
    std::vector<ItemPlace> itemPlaces;
    // A creature placed at the hero when play begins (0: none), at this offset.
    uint32_t placedEntry = 0;
    PlayPoint placedOffset = {0, 0, 0};
};

struct PlayedFish {
    uint64_t guid = 0;
    uint32_t entry = 0; // 0: a player's fish
    int level = 0;
    int swim = kit::KIT_SWIM_WANDER;
    float speed = 0;
    int score = 0; // what eating it scores
    // Where it is, its way, where this heartbeat takes it and where it is bound.
    PlayPoint at{}, dir{0, 0, 1}, goal{}, target{};
    int wave = -1;
    int team = -1;
    bool alive = true;
    int64_t nextTurnMs = 0;
    int64_t goneAtMs = -1; // eaten: its removal is due then
    int64_t backAtMs = -1; // an eaten computer fish: its return is due then
    // A player's fish.
    std::string user;
    int64_t points = 0;
    int eaten = 0;
    // Its points when its present life began: a reborn fish grows again from level 1.
    int64_t lifeBase = 0;
    // Its eats in a row, each within kComboMs of the one before, and when the last was.
    int combo = 0;
    int64_t lastEatMs = -1;
};

// A pickup lying at one of the map's item places.
struct PlayedPickup {
    uint64_t guid = 0;
    size_t place = 0;
    PlayPoint at{};
    bool taken = false;
    int64_t goneAtMs = -1; // taken: its removal is due then
    int64_t backAtMs = -1; // and a new one lies there then
};

enum class PlayedVerdict { Playing, Won, Lost };

class PlayedMatch {
public:
    static constexpr int64_t kStepMs = 100;
    // How often a swimming fish's way is chosen again and told to the client: the players'
    // heartbeat, which the client's glide to a synchronised position covers.
    static constexpr int64_t kTurnMs = 1000;
    static constexpr int64_t kRespawnMs = 4000;
    static constexpr int64_t kRemoveMs = 2000;
    static constexpr int kTopLevel = 5;
    // A creature that came cannot be eaten for this long (the client's spawn guard).
    static constexpr int64_t kSpawnGuardMs = 500;
    static constexpr int64_t kSpawnRestMs = 1000;
    // Eats closer together than this make a combo.
    static constexpr int64_t kComboMs = 3000;
    // The hero's item slots, which the HUD's item buttons show.
    static constexpr size_t kItemSlots = 1;
    // An eaten hero's count-down before it may be reborn (outside a story level).
    static constexpr int64_t kRebirthWaitMs = 3000;
    // How long the client guards a reborn hero, blinking, from being eaten (the client reports the
    // eats): a guard of 0 would keep it so for good.
    static constexpr int64_t kRebirthGuardMs = 3000;
    // The client reports a swimming hero at least this often; a glide past it waits for news.
    static constexpr int64_t kHeroGlideMs = 2000;

    explicit PlayedMatch(const PlayedRules& rules);

    // Runs the match up to `nowMs` after its play began (earlier times change nothing), adding what
    // the client is told to `out`: first, once play begins, the running state with the time limit.
    void Advance(int64_t nowMs, std::vector<LobbyReply>& out);
    // The hero's reported position, and its velocity (units a second) when it swims on: between
    // its client's reports the match glides it on, for at most kHeroGlideMs.
    void HeroAt(const PlayPoint& at, const PlayPoint& velocity = {});
    // A reported eat: true when the match confirms it (its packets in `out`).
    bool Eat(uint64_t eater, uint64_t eaten, std::vector<LobbyReply>& out);
    // The hero uses an item it holds: true when it held it (the emptied slots and the item's effect
    // in `out`).
    bool UseItem(uint64_t user, int32_t item, std::vector<LobbyReply>& out);
    // The eaten hero asks to be reborn: true when it may be (the rebirth in `out` once its
    // count-down has run here, else when the match reaches it).
    bool Reborn(uint64_t user, std::vector<LobbyReply>& out);
    // Whether an eaten hero may be reborn: a room's match, not a story level.
    bool Rebirths() const { return !Story(); }
    // Pauses or resumes the match's clock where it was last advanced to.
    void Pause(bool paused);
    // The score board as it stands.
    LobbyReply Board() const;
    bool Paused() const { return m_paused; }

    PlayedVerdict Verdict() const { return m_verdict; }
    bool Over() const { return m_verdict != PlayedVerdict::Playing; }
    // The time played (pauses left out).
    int64_t PlayedMs() const { return m_playedMs; }
    const PlayedFish& Hero() const { return m_fish[0]; }
    const std::vector<PlayedFish>& Fish() const { return m_fish; }
    const std::vector<PlayedPickup>& Pickups() const { return m_pickups; }
    // The items the hero holds, slot by slot (-1: empty).
    const std::vector<int32_t>& HeroItems() const { return m_heroItems; }
    int64_t HeroCoins() const { return m_coins; }
    size_t LiveCreatures() const;
    // The gold and experience the verdict earned (once over).
    int64_t Gold() const { return m_gold; }
    int64_t Exp() const { return m_exp; }
    // The player's level and experience once that experience is added (once over).
    const PlayerLevel& HeroRecordAfter() const { return m_recordAfter; }
    // The level a player's fish has at `points`.
    static int LevelOfPoints(int64_t points);
    // The size of a fish of `level` (its reach is half the sum of two sizes).
    static float SizeOfLevel(int level);

private:
    void Step(std::vector<LobbyReply>& out);
    void Spawn(const kit::KitCreatureWave& wave, int index, std::vector<LobbyReply>& out);
    void SpawnOne(uint32_t entry, const PlayPoint& at, int wave, std::vector<LobbyReply>& out);
    void Steer(PlayedFish& f, std::vector<LobbyReply>& out);
    void Move(PlayedFish& f);
    void GlideHero();
    void Bites(std::vector<LobbyReply>& out);
    void Kill(PlayedFish& eater, PlayedFish& eaten, std::vector<LobbyReply>& out);
    void Revive(PlayedFish& f, std::vector<LobbyReply>& out);
    void RebirthIfDue(std::vector<LobbyReply>& out);
    void LayPickup(size_t place, std::vector<LobbyReply>& out);
    void StepPickups(std::vector<LobbyReply>& out);
    bool TakePickup(PlayedPickup& p, std::vector<LobbyReply>& out);
    LobbyReply ItemSlots() const;
    void CheckGoals(std::vector<LobbyReply>& out);
    void End(bool won, std::vector<LobbyReply>& out);
    PlayPoint RandomPoint(const PlayPoint& near, float radius);
    PlayPoint Clamp(const PlayPoint& p) const;
    PlayedFish* Find(uint64_t guid);
    bool Story() const { return m_rules.chapter > 0; }

    PlayedRules m_rules;
    std::mt19937 m_random;
    std::vector<PlayedFish> m_fish; // the hero first, then the computers, then the creatures
    size_t m_players = 1;
    int64_t m_clockMs = 0;  // the last time advanced to
    int64_t m_playedMs = 0; // the match's own time
    bool m_paused = false;
    size_t m_nextWave = 0;
    uint64_t m_nextGuid;
    uint64_t m_nextPickupGuid;
    struct Respawn {
        int64_t atMs;
        uint32_t entry;
        int wave;
    };
    std::vector<Respawn> m_respawns;
    std::vector<PlayedPickup> m_pickups;
    std::vector<int32_t> m_heroItems = std::vector<int32_t>(kItemSlots, -1);
    PlayPoint m_heroVelocity{};   // as last reported
    int64_t m_heroReportMs = 0;   // when
    int64_t m_coins = 0;
    // The hero's eats by creature row (a player's fish under 0).
    std::map<uint32_t, int> m_heroEatenOf;
    PlayedVerdict m_verdict = PlayedVerdict::Playing;
    int64_t m_endAtMs = -1; // the hero was eaten: the end is due then
    int64_t m_heroDeadAtMs = -1; // the hero was eaten in a room's match: its rebirth waits
    bool m_rebirthAsked = false;
    bool m_started = false;  // the running state (its clock and time limit) was told
    int64_t m_gold = 0, m_exp = 0;
    PlayerLevel m_recordAfter;
};

} // namespace localserver
