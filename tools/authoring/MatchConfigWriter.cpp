/*
 * Serialises a match configuration as a flat run of values without tags or padding, so position
 * alone identifies a field. Three section writers run in order over one ConfigFields, which drops
 * each value whose field number lies past the last one asked for. The numbers never fall along the
 * way, so a shorter request yields an exact prefix of the full body; a new field must keep that
 * order.
 */
#include "authoring/MatchConfigWriter.h"

#include "authoring/LobbyBody.h"

namespace authoring {

namespace {

// Appends numbered fields while they are at most the last one asked for.
class ConfigFields {
public:
    explicit ConfigFields(int last) : m_last(last) {}
    // Values sharing a field number are kept or dropped together: with a last field of 2 the whole
    // level table is written and nothing after it.
    bool Open(int field) const { return field <= m_last; }
    ConfigFields& I32(int field, int32_t v)
    {
        if (Open(field))
            m_body.I32(v);
        return *this;
    }
    ConfigFields& F32(int field, float v)
    {
        if (Open(field))
            m_body.Raw(&v, sizeof v);
        return *this;
    }
    ConfigFields& U8(int field, bool v)
    {
        if (Open(field))
            m_body.U8(v ? 1 : 0);
        return *this;
    }
    std::vector<uint8_t> bytes() const { return m_body.bytes(); }

private:
    int m_last;
    LobbyBody m_body;
};

int32_t CountOr(int32_t count, size_t size)
{
    // A count of zero or more is written as given, even where it disagrees with the list:
    // levelCount 0 with six levels still writes six level records.
    return count >= 0 ? count : int32_t(size);
}

void WriteLevelSection(ConfigFields& f, const MatchConfig& c)
{
    f.I32(1, CountOr(c.levelCount, c.levels.size()));
    // Seven 4-byte values per level, so the default six levels take 168 bytes after the count.
    for (const MatchConfigLevel& l : c.levels)
        f.F32(2, l.scale).F32(2, l.speed).I32(2, l.energyMax).I32(2, l.energyRecovery).I32(2, l.energyRecoveryIdle)
            .I32(2, l.energyCost).I32(2, l.levelUpExp);
    f.I32(3, CountOr(c.speedLevelCount, c.speedLevels.size()));
    for (float s : c.speedLevels)
        f.F32(4, s);
    f.F32(5, c.groundY).F32(6, c.width).F32(7, c.height);
    for (float v : c.center)
        f.F32(8, v);
    f.F32(9, c.defaultFishSize);
    // The fever times form a second pass over the levels, apart from the records of field 2 and
    // with no count of their own.
    for (const MatchConfigLevel& l : c.levels)
        f.I32(10, l.feverTime).I32(10, l.npcFeverTime);
    f.I32(11, c.fakeDeathTime).U8(12, c.rebornWithMoney).U8(13, c.rebornUseCoin).I32(14, c.rebornCost);
    f.I32(15, c.endScoreInTurn);
}

void WriteItemSection(ConfigFields& f, const MatchConfig& c)
{
    f.F32(16, c.scaleItem).F32(17, c.speedItem).U8(18, c.activeAttribute).I32(19, c.beans).U8(20, c.canRescue);
    f.I32(21, c.rescueTime).I32(22, c.rescueRange).I32(23, c.freeLottoCost).I32(24, c.emergencySoundTime);
    f.U8(25, c.needOverTime).U8(25, c.overTimeCanReborn).I32(26, c.overTimeDeathDelta).U8(27, c.lockMove);
    f.I32(28, c.baseProto).I32(29, c.baseShieldProto).I32(30, c.activeItemMax).U8(31, c.slotUseCoin);
    f.I32(32, c.slotCost).I32(33, c.autoAddItemLevel).U8(34, c.baseLooksLikeHero).I32(35, c.firstSpecialItemCd);
    f.I32(36, c.alphaFar).I32(37, c.alphaNear).F32(38, c.alphaChangeDist).I32(39, c.aiMaxWaves);
    f.I32(40, c.tdBossProto).I32(41, c.eliteWaveDelta).I32(42, c.eliteTypes).I32(43, c.aiMaxNum);
    f.F32(44, c.aiTolerance).I32(45, c.killA).I32(46, c.killB);
    // These three arrays go out whole, 32 entries or 128 bytes each, with no count; resizing one
    // shifts every later field.
    for (int32_t v : c.eliteNum)
        f.I32(47, v);
    for (int32_t v : c.eliteList)
        f.I32(48, v);
    for (int32_t v : c.towerProtos)
        f.I32(49, v);
    f.I32(50, c.rescueTimeIncPerMin).I32(51, c.alphaChangeDistFar).U8(52, c.callFuncUseCoin).I32(52, c.callFuncCost);
    f.I32(53, c.callFuncItem).U8(54, c.disableSpeedUp);
}

void WriteRuleSection(ConfigFields& f, const MatchConfig& c)
{
    f.F32(55, c.aiScaleRatio).U8(56, c.rebornToMaxLevel);
    // Count and pairs share field 57, so a cut cannot part them, whereas a last field of 1 leaves
    // the level count without its levels.
    f.I32(57, CountOr(c.specialItemCount, c.specialItems.size()));
    for (const auto& [id, coolDown] : c.specialItems)
        f.I32(57, int32_t(id)).I32(57, coolDown);
    f.I32(58, c.alphaTeammate).U8(59, c.hpAttribute).U8(60, c.aiHpAttribute).U8(61, c.hasGameItem);
    f.I32(62, c.protectTimeAfterHit).I32(63, c.castDelayAfterHit).I32(64, c.killsToFinish).U8(65, c.canReborn);
    f.I32(66, c.maxIdleTime).U8(67, c.spawnAiOnGround).I32(68, c.trainExpPerGame).I32(69, c.immortalPlayerSpawn);
    f.I32(70, c.immortalNpcSpawn).U8(71, c.limitRebornTimes).I32(72, c.normalRebornTimes);
    f.I32(73, c.vipRebornTimes).I32(74, c.cameraControlTime).I32(75, c.remainTimeToScore);
}

} // namespace

std::vector<uint8_t> WriteMatchConfig(const MatchConfig& config, int lastField)
{
    // A last field of 0 or less gives an empty body.
    ConfigFields fields(lastField);
    WriteLevelSection(fields, config);
    WriteItemSection(fields, config);
    WriteRuleSection(fields, config);
    return fields.bytes();
}

} // namespace authoring
