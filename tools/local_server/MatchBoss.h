#pragma once
// The scripted match's bosses: after the client's game packet of the code "match.boss_after"
// names, the match's bosses come in beside the hero at full health (one, or two in mode 38) and
// the server names them as the match's key units (2442); after the one "match.boss_hurt_after"
// names, each boss's health falls to its share of "match.boss_hurt" (per cent, comma-separated).
// With "match.boss_guard_level" above 0 a guard comes in with them: a computer creature of that
// level that is no key unit, whose health falls to "match.boss_guard_hurt" per cent with theirs.
#include "GameServerAnswers.h"

#include <cstdint>
#include <vector>

namespace localserver {

enum MatchBossPacket : uint16_t {
    MATCH_KEY_UNITS = 2442,
};

// The bosses' GUIDs: creatures (kind 0x180A); the key-unit list names their low words.
constexpr uint64_t kMatchBosses[2] = {0x180A00000201ULL, 0x180A00000202ULL};
constexpr uint32_t kMatchBossMaxHealth = 100000;
constexpr uint64_t kMatchBossGuard = 0x180A00000203ULL;
constexpr uint32_t kMatchBossGuardMaxHealth = 20000;

// How many bosses a mode fights: two in mode 38, one in the other boss modes, none elsewhere.
int MatchBossCount(int mode);

void MatchBossSwitch(const Scenario& s, uint16_t opcode, std::vector<LobbyReply>& out);

} // namespace localserver
