/*
 * Appends the boss fight's packets to the caller's reply list when the client's opcode matches a
 * trigger key. Each creature is created before its health is sent, and the key-unit list follows.
 * No state is kept between calls, so a repeated trigger sends its packets again.
 */
#include "MatchBoss.h"

#include "MatchCreatures.h"
#include "MatchObjects.h"
#include "MatchRobots.h"
#include "MatchScript.h"
#include "authoring/LobbyBody.h"

#include <algorithm>
#include <array>

namespace localserver {

namespace {

using authoring::LobbyBody;

constexpr uint32_t kBossEntry = 7001;

LobbyReply BossKeyUnits(int count)
{
    LobbyBody b;
    b.I32(count);
    // The cast keeps the low 32 bits, so 0x180A00000201 goes out as 0x201.
    for (int i = 0; i < count; ++i)
        b.U32(uint32_t(kMatchBosses[i]));
    return {MATCH_KEY_UNITS, b.bytes()};
}

} // namespace

// Must not exceed the two entries of kMatchBosses, which the loops index by this count.
int MatchBossCount(int mode)
{
    if (mode == 38)
        return 2;
    return mode >= 39 && mode <= 41 ? 1 : 0;
}

void MatchBossSwitch(const Scenario& s, uint16_t opcode, std::vector<LobbyReply>& out)
{
    // With opcode 0 refused here, a trigger key set to 0 switches its step off.
    if (opcode == 0)
        return;
    const int count = MatchBossCount(int(s.Number("rooms.game_mode")));
    if (opcode == s.Number("match.boss_after")) {
        for (int i = 0; i < count; ++i) {
            const std::array<float, 3> at = MatchHeroStart(s, 8 * (i + 1), 0, 14);
            out.push_back(MatchCreatureCreate(kMatchBosses[i], at.data(), kBossEntry, true));
            out.push_back(HealthUpdate(kMatchBosses[i], kMatchBossMaxHealth, kMatchBossMaxHealth));
        }
        const int32_t guardLevel = int32_t(s.Number("match.boss_guard_level"));
        if (count > 0 && guardLevel > 0) {
            out.push_back(MatchCreatureCreate(kMatchBossGuard, MatchRobotPoint(s).data(), kBossEntry, true, guardLevel));
            out.push_back(HealthUpdate(kMatchBossGuard, kMatchBossGuardMaxHealth, kMatchBossGuardMaxHealth));
        }
        // Goes out even in a mode without bosses, as a count of 0.
        out.push_back(BossKeyUnits(count));
    }
    if (opcode == s.Number("match.boss_hurt_after")) {
        const std::vector<std::vector<int64_t>> shares = ScenarioList(s, "match.boss_hurt", ':');
        for (int i = 0; i < count && size_t(i) < shares.size(); ++i) {
            // An empty entry counts as 100; a share of 35 gives 100000 * 35 / 100 = 35000. A boss
            // beyond the end of the list gets no update.
            const int64_t share = std::clamp<int64_t>(shares[size_t(i)].empty() ? 100 : shares[size_t(i)][0], 0, 100);
            out.push_back(HealthUpdate(kMatchBosses[i], uint32_t(kMatchBossMaxHealth * share / 100), kMatchBossMaxHealth));
        }
        if (count > 0 && s.Number("match.boss_guard_level") > 0) {
            const int64_t share = std::clamp<int64_t>(s.Number("match.boss_guard_hurt"), 0, 100);
            out.push_back(HealthUpdate(kMatchBossGuard, uint32_t(kMatchBossGuardMaxHealth * share / 100),
                                       kMatchBossGuardMaxHealth));
        }
    }
}

} // namespace localserver
