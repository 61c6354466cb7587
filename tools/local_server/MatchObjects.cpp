/*
 * Builds packets that change or remove match objects by GUID, and sends the scripted ones when the
 * client's opcode matches a trigger key. Health and level updates share one block layout, where
 * the mask alone tells the reader which value each following word is, so mask and value order must
 * agree.
 */
#include "MatchObjects.h"

#include "MatchCreatures.h"
#include "MatchScript.h"
#include "authoring/LobbyBody.h"

namespace localserver {

// An update-value block: the bit count, one mask word, then the values of the set bits in order.
LobbyReply HealthUpdate(uint64_t guid, uint32_t health, uint32_t maxHealth)
{
    enum : unsigned { kHealth = 7, kMaxHealth = 8 };
    // Bits 7 and 8 make 0x180, so health must be written before maximum health; the count of 9
    // fits one mask word.
    const uint32_t mask = (1u << kHealth) | (1u << kMaxHealth);
    return {MATCH_OBJECT_VALUES,
            authoring::LobbyBody().I64(int64_t(guid)).U32(kMaxHealth + 1).U32(mask).U32(health).U32(maxHealth).bytes()};
}

namespace {

using authoring::LobbyBody;

// A status: values 3 (status), 7 (health), 10 (power), 8 (maximum health), 11 (maximum power).
LobbyReply Status(uint64_t guid, uint32_t health, uint32_t maxHealth)
{
    return {MATCH_OBJECT_STATUS, LobbyBody().I64(int64_t(guid)).U32(0).U32(health).U32(0).U32(maxHealth).U32(0).bytes()};
}

LobbyReply Removal(uint64_t guid)
{
    return {MATCH_OBJECT_REMOVE, LobbyBody().I64(int64_t(guid)).bytes()};
}

} // namespace

LobbyReply MatchLevelUpdate(uint64_t hero, uint32_t level, uint32_t exp, uint32_t expNext)
{
    enum : unsigned { VALUE_LEVEL = 3, VALUE_EXP = 70, VALUE_EXP_NEXT = 72 };
    uint32_t mask[3] = {};
    // Value 3 sets bit 3 of word 0; values 70 and 72 set bits 6 and 8 of word 2, giving 0x8, 0 and
    // 0x140. The empty middle word is still sent, since the count of 73 spans three words.
    for (unsigned bit : {VALUE_LEVEL, VALUE_EXP, VALUE_EXP_NEXT})
        mask[bit / 32] |= 1u << (bit % 32);
    LobbyBody b;
    b.I64(int64_t(hero)).U32(VALUE_EXP_NEXT + 1);
    for (uint32_t word : mask)
        b.U32(word);
    b.U32(level).U32(exp).U32(expNext);
    return {MATCH_OBJECT_VALUES, b.bytes()};
}

void MatchObjectsSwitch(const Scenario& s, uint16_t opcode, std::vector<LobbyReply>& out)
{
    if (opcode == 0)
        return;
    // The two triggers are tested separately; if both keys name one opcode, the updates go out
    // before the removals.
    if (opcode == s.Number("match.objects_update_after")) {
        out.push_back(HealthUpdate(kMatchPatrolCreature, kMatchCreatureHealth, kMatchCreatureMaxHealth));
        out.push_back(Status(MatchOtherGuid(s), kMatchOtherHealth, kMatchOtherMaxHealth));
    }
    if (opcode == s.Number("match.objects_remove_after"))
        for (uint64_t guid : {kMatchPatrolCreature, kMatchChaseCreature, uint64_t(s.Number("match.pickup_guid")),
                              uint64_t(s.Number("match.ethereal_guid")), MatchOtherGuid(s)})
            out.push_back(Removal(guid));
}

} // namespace localserver
