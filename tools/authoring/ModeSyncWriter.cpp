/*
 * Serialises the mode state into one untagged run of values, which a reader must take in exactly
 * this order. The leading byte selects the form: the short one holds the power values and the
 * store usage, while the full one puts its tables before the store usage and a tail after it.
 * Several lists rely on a count written earlier for another list, so their order and length must
 * stay in step.
 */
#include "authoring/ModeSyncWriter.h"

#include "authoring/LobbyBody.h"

namespace authoring {

namespace {

void WriteModeSyncRecord(LobbyBody& b, const ModeSyncRecord& r)
{
    // `value8` is left out here; the tail sends it for each record in the same order.
    b.I32(r.modeId).I32(r.requiredLevel).Str(r.nameKey).Str(r.shortNameKey).Str(r.text3);
    b.I32(r.category).I32(r.modeKind).Str(r.text4).U8(r.flag);
    b.I32(r.maxUsers).I32(r.minUsers).I32(r.extraCount).U8(r.shownInList0).U8(r.shownInList1);
    b.I32(r.value7).Str(r.text5).Str(r.text6);
}

void WriteModeSyncFullPart(LobbyBody& b, const ModeSync& s)
{
    // The number sent is two above the entries that follow, so three modes write 5. The later
    // per-mode loops have no count and depend on this one.
    b.I32(int32_t(s.modes.size() + 2));
    for (const ModeSyncModeEntry& m : s.modes)
        b.U8(m.costsPower).I32(m.powerCost).U8(m.needsPassport).U8(m.passportCurrency).I32(m.passportPrice);
    b.I32(s.powerChecks);
    for (const ModeSyncModeEntry& m : s.modes)
        b.U8(m.specialItemsEnabled);
    b.I32(int32_t(s.skills.size()));
    for (int32_t v : s.skills)
        b.I32(v);
    b.I32(int32_t(s.replacements.size()));
    for (const std::string& t : s.replacements)
        b.Str(t);
    b.I32(int32_t(s.freeGifts.size()));
    for (uint32_t v : s.freeGifts)
        b.U32(v);
    // Unlike the lists around them, these values have no count in front.
    for (int32_t v : s.freeGiftValues)
        b.I32(v);
    b.I32(int32_t(s.records.size()));
    for (const ModeSyncRecord& r : s.records)
        WriteModeSyncRecord(b, r);
    b.I32(int32_t(s.gateModes.size()));
    for (uint32_t v : s.gateModes)
        b.U32(v);
    // Each mode has its own counted list, but the number of lists is not repeated.
    for (const ModeSyncModeEntry& m : s.modes) {
        b.I32(int32_t(m.specialItems.size()));
        for (int32_t v : m.specialItems)
            b.I32(v);
    }
    b.I32(int32_t(s.honourLevels.size()));
    for (const auto& [id, points] : s.honourLevels)
        b.I32(id).I32(points);
    b.I32(int32_t(s.honourGroups.size()));
    for (int32_t v : s.honourGroups)
        b.I32(v);
    b.I32(int32_t(s.honourRanks.size()));
    for (int32_t v : s.honourRanks)
        b.I32(v);
    // Raw copies four bytes from each address, so value1 and value2 must not become narrower
    // types.
    b.Raw(&s.value1, 4).Raw(&s.value2, 4).I32(s.surviveSingleModeLevels);
    b.I32(int32_t(s.limitStores.size()));
    for (const auto& [id, limits] : s.limitStores)
        b.I32(id).I32(limits.first).I32(limits.second);
}

void WriteModeSyncTail(LobbyBody& b, const ModeSync& s)
{
    // One value per record, matched by position to the records of the full part, whose count
    // applies here too.
    for (const ModeSyncRecord& r : s.records)
        b.I32(r.value8);
    b.I32(int32_t(s.levelLimits.size()));
    for (const ModeSyncLevelLimit& l : s.levelLimits) {
        b.I32(l.levelKey).I32(l.value1).I32(l.value2).U8(l.byte1).U8(l.byte2);
        // A power entry takes 9 bytes, so a limit with two of them is 14 + 4 + 18 = 36 bytes.
        b.I32(int32_t(l.power.size()));
        for (const auto& [key, power] : l.power)
            b.I32(key).U8(power.first).I32(power.second);
    }
    b.I32(int32_t(s.rankIds.size()));
    for (uint32_t v : s.rankIds)
        b.U32(v);
    b.U8(s.rankValue);
    b.I32(int32_t(s.medals.size()));
    for (int32_t v : s.medals)
        b.I32(v);
}

} // namespace

std::vector<uint8_t> WriteModeSync(const ModeSync& s)
{
    LobbyBody b;
    b.U8(s.full ? 1 : 0).I32(s.maxPower).I32(s.curPower).I32(s.refilling);
    b.Raw(&s.refillSeconds, 8).I32(s.powerStoreId);
    if (s.full)
        WriteModeSyncFullPart(b, s);
    // Both forms carry the store usage. In the short form it starts at byte 25, so two stores make
    // a body of 25 + 4 + 16 = 45 bytes.
    b.U32(uint32_t(s.storeUsage.size()));
    for (const auto& [id, used] : s.storeUsage)
        b.U32(id).I32(used);
    if (s.full)
        WriteModeSyncTail(b, s);
    return b.bytes();
}

} // namespace authoring
