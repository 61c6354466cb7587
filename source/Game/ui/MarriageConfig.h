#pragma once
// The marriage rules the game server sends (flirting, proposals, levels, divorce); the marriage
// screens read them. Each list holds at most kMarriageConfigSlots entries.
#include <cstdint>

constexpr int kMarriageConfigSlots = 64;

inline int _iFlirtingTypeNum = 0;
inline int _iFlirtingCost[kMarriageConfigSlots] = {};
inline int _iFlirtingCurrency[kMarriageConfigSlots] = {};
inline int _iFlirtingAddGoodwill[kMarriageConfigSlots] = {};
inline int _iFlirtingPunishDay = 0;
inline int _iFlirtingPunishPercentage = 0;
inline int _iDivorcePunishPercentage = 0;
inline int _iMarriageRequestDuration[kMarriageConfigSlots] = {};
inline int _iProposalTypeNum = 0;
inline int _iProposalCostItem[kMarriageConfigSlots] = {};
inline int _iProposalRewardGoodwill[kMarriageConfigSlots] = {};
inline int _iProposalCostItemStoreId[kMarriageConfigSlots] = {};
inline int _iMarriageLevelNum = 0;
inline int _iMarriageLevel[kMarriageConfigSlots] = {};
inline int _iMarriageLevelSkill[kMarriageConfigSlots] = {};
inline int _iFlirtingTimesPerDay = 0;
inline int _iDivorceForceCost = 0;
