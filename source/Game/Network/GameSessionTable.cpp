// The game packets this client reads: operation code (or range of codes) to handler. Codes
// missing here are dropped; features add their rows.
#include "Game/Network/CGameSession.h"

#include "base/utils/Fatal.h"

namespace {

// Builds the lookup that takes an operation code straight to the member function reading its
// packet. Two sources feed it: a plain list of codes that share one do-nothing handler, and rows
// that give a code or a run of codes its own handler. InitPacketHandlerTable clears m_handlers,
// enters the plain list, then spreads each row over its codes, checking range and overlap as it
// goes. A code named by neither source keeps a null entry. To support a new packet, add a row and
// make sure its code is not also in the plain list.
struct HandlerRow {
    uint16_t first;
    // Inclusive: {336, 344} covers nine codes, and a row for one code repeats it in both places.
    // It must not be below first and must stay under kHandlerCount; both are checked when the
    // table is filled.
    uint16_t last;
    // A pointer to a member function, so calling it needs a session object as well as the packet.
    // The rows name the handlers through CGameSessionRows, yet a handler inherited from
    // CGameSession keeps the base class's pointer type and fits here without a cast.
    CGameSession::PacketHandler handler;
};

// Codes the server sends that the client accepts and ignores.
const uint16_t kEmptyBodyCodes[] = {
    23,   26,   27,   34,   49,   51,   52,   54,   577,  578,  586,  587,  588,  658,  659,  661,  663,
    664,  705,  707,  709,  770,  774,  776,  777,  779,  780,  805,  815,  817,  820,  823,  1026, 1043, 1047,
    1048, 1052, 1053, 1054, 1289, 1291, 1292, 1294, 1295, 1296, 1297, 1298, 1299, 1300, 1301, 1302, 1303,
    1304, 1549, 1553, 1554, 1556, 1560, 1561, 1562, 1563, 1565, 1567, 1797, 1799, 1801, 1802, 1803, 2421, 2433,
};

} // namespace

// The handlers are protected members: the table lives in the class's own scope.
struct CGameSessionRows : CGameSession {
    // The derived class is what makes these addresses reachable: C++ lets a derived class form a
    // pointer to a protected member of its base only through its own name. Writing &CGameSession::
    // in a row would not compile, so new rows must use &CGameSessionRows:: too. Both functions
    // here are static, so no object of this type is needed.
    static const std::vector<HandlerRow>& Rows()
    {
        // Built on the first call and kept for later ones. The order of rows carries no meaning,
        // because each handler is stored under its code and overlaps are refused; 85 may stand
        // after 109. Ranges must leave out codes that have no handler: HandleObjectCombat takes
        // 514 to 520 and 522 to 523 as two rows, so 521 keeps its null entry. A handler may appear
        // in several rows, but a code may be covered only once.
        static const std::vector<HandlerRow> rows = {
            {5, 5, &CGameSessionRows::HandleKicked},
            {7, 7, &CGameSessionRows::HandleHelloClient},
            {18, 18, &CGameSessionRows::HandleLoginResp},
            {20, 20, &CGameSessionRows::HandleLogoutResp},
            {22, 22, &CGameSessionRows::HandleLoginQueueUpdate},
            {36, 36, &CGameSessionRows::HandleCharacterDelete},
            {38, 38, &CGameSessionRows::HandleCharacterListResp},
            {40, 40, &CGameSessionRows::HandleCharacterLoginResp},
            {42, 42, &CGameSessionRows::HandleCharacterLogoutResp},
            {43, 43, &CGameSessionRows::HandleCharacterLoadMap},
            {45, 45, &CGameSessionRows::HandleCharacterEnterMapResp},
            {46, 46, &CGameSessionRows::HandleCharacterLeaveMapResp},
            {47, 47, &CGameSessionRows::HandleGameRoomMember},
            {92, 92, &CGameSessionRows::HandleAccountCharacterAppearence},
            {93, 93, &CGameSessionRows::HandleAccountAddCharacter},
            {94, 94, &CGameSessionRows::HandleServerConfiguration},
            {95, 95, &CGameSessionRows::HandleMapList},
            {99, 99, &CGameSessionRows::HandleRoomPlayerReady},
            {100, 100, &CGameSessionRows::HandleRoomReady},
            {101, 101, &CGameSessionRows::HandleRoomInfo},
            {109, 109, &CGameSessionRows::HandleChangeRoomSeat},
            {85, 85, &CGameSessionRows::HandleGetStoreGoods},
            {87, 87, &CGameSessionRows::HandleGetAccountItems},
            {89, 89, &CGameSessionRows::HandleAccountBuyRespon},
            {91, 91, &CGameSessionRows::HandleAccountItemEquip},
            {97, 97, &CGameSessionRows::HandleAddAccountAquariumCap},
            {124, 124, &CGameSessionRows::HandleAccountDeleteItem},
            {142, 142, &CGameSessionRows::HandleAccountItemUse},
            {144, 144, &CGameSessionRows::HandleAccountItemSelect},
            {146, 146, &CGameSessionRows::HandleGetGuildUpgradeActivity},
            {167, 167, &CGameSessionRows::HandleAccountUseProductSkill},
            {786, 786, &CGameSessionRows::HandleBuyRespon},
            {788, 788, &CGameSessionRows::HandleSellRespon},
            {789, 789, &CGameSessionRows::HandleShowMerchandises},
            {814, 814, &CGameSessionRows::HandleItemStorageBank},
            {102, 102, &CGameSessionRows::HandleAccountInfo},
            {105, 105, &CGameSessionRows::HandleAccountDailyQuest},
            {111, 111, &CGameSessionRows::HandleAccountGetAchievementReward},
            {118, 118, &CGameSessionRows::HandleVIPInfo},
            {120, 120, &CGameSessionRows::HandleAccountProfile},
            {128, 128, &CGameSessionRows::HandleGetSpecificStore},
            {133, 133, &CGameSessionRows::HandleGetModeSpecificAchievements},
            {192, 192, &CGameSessionRows::HandleGetGameLevelAchievements},
            {247, 247, &CGameSessionRows::HandleGetModeAchievementLockList},
            {2374, 2374, &CGameSessionRows::HandleGetAchievement},
            {162, 162, &CGameSessionRows::HandleAccountGetMatchInfo},
            {113, 113, &CGameSessionRows::HandleAskLottoInfo},
            {115, 115, &CGameSessionRows::HandleGetLotto},
            {156, 156, &CGameSessionRows::HandleAccountLottoPick},
            {232, 232, &CGameSessionRows::HandleAccountGetFreeLottoInfo},
            {98, 98, &CGameSessionRows::HandleAccountLoginReward},
            {117, 117, &CGameSessionRows::HandleGetGalleryList},
            {126, 126, &CGameSessionRows::HandleTakeRewardSummerEdition},
            {219, 219, &CGameSessionRows::HandleAccountNewbieRewardPackage},
            {122, 122, &CGameSessionRows::HandleChatChannelConfig},
            {1025, 1025, &CGameSessionRows::HandleChatMessage},
            {1028, 1028, &CGameSessionRows::HandleChatUIConfigUpdate_Resp},
            {2365, 2365, &CGameSessionRows::HandleJoinLocalChannel},
            {2367, 2367, &CGameSessionRows::HandleLeaveLocalChannel},
            {234, 234, &CGameSessionRows::HandleAccountCheckInInfo},
            {236, 236, &CGameSessionRows::HandleAccountCheckIn},
            {238, 238, &CGameSessionRows::HandleAccountTakeCheckInReward},
            {197, 197, &CGameSessionRows::HandleAccountEnhanceCharacterAttr},
            {199, 199, &CGameSessionRows::HandleAccountChangeCharacterEnhanceState},
            {224, 224, &CGameSessionRows::HandleAccountEnhanceCharacterAttrSave},
            {226, 226, &CGameSessionRows::HandleAccountEnhanceCharacterAttrBreakLimit},
            {228, 228, &CGameSessionRows::HandleAccountGetCharacterResolveResult},
            {230, 230, &CGameSessionRows::HandleAccountGetCharacterDoResolve},
            {240, 240, &CGameSessionRows::HandleAccountChangeCharacterState},
            {171, 171, &CGameSessionRows::HandleAccountBreedFish},
            {177, 177, &CGameSessionRows::HandleAccountGetBreedFishTree},
            {242, 242, &CGameSessionRows::HandleAccountGetExchangeList},
            {249, 249, &CGameSessionRows::HandleAccountUseBreedAccelerator},
            {165, 165, &CGameSessionRows::HandleAccountELO},
            {173, 173, &CGameSessionRows::HandleGetAccountInfoPart},
            {190, 190, &CGameSessionRows::HandleAccountSaveLoadChange},
            {2438, 2438, &CGameSessionRows::HandleGameLevelResult},
            {2439, 2439, &CGameSessionRows::HandleGameLevelData},
            {2443, 2443, &CGameSessionRows::HandlePlayerGetGameReward},
            {135, 135, &CGameSessionRows::HandleGetMateAccountCharacters},
            {137, 137, &CGameSessionRows::HandleSyncAccountGameMode},
            {140, 140, &CGameSessionRows::HandleBuyGameModePassport},
            {244, 244, &CGameSessionRows::HandleBuyGameModeChallengeTimes},
            {245, 245, &CGameSessionRows::HandleAccountGameModeChallengeTimesChange},
            {131, 131, &CGameSessionRows::HandleGetAccountCharacters},
            {152, 152, &CGameSessionRows::HandleAccountSendItem},
            {155, 155, &CGameSessionRows::HandleUseEffectExpression},
            {164, 164, &CGameSessionRows::HandleGameMatchCanceled},
            {257, 257, &CGameSessionRows::HandleGError},
            {258, 258, &CGameSessionRows::HandleObjectCreate},
            {260, 260, &CGameSessionRows::HandleObjectUpdatePosition},
            {261, 261, &CGameSessionRows::HandleObjectRevive},
            {262, 262, &CGameSessionRows::HandleUpdateObjectStatus},
            {265, 265, &CGameSessionRows::HandlePlayerAttributeRespon},
            {267, 267, &CGameSessionRows::HandleChangeFaction},
            {268, 268, &CGameSessionRows::HandleObjectRemove},
            {269, 269, &CGameSessionRows::HandleObjectDisappear},
            {270, 270, &CGameSessionRows::HandleObjectValueUpdate},
            {271, 271, &CGameSessionRows::HandleSOUpdateState},
            {272, 272, &CGameSessionRows::HandleGetExp},
            {273, 273, &CGameSessionRows::HandlePlayerGetMoney},
            {266, 266, &CGameSessionRows::HandleEmote},
            {274, 274, &CGameSessionRows::HandlePlayerGetItem},
            {275, 275, &CGameSessionRows::HandlePlayEffect},
            {336, 344, &CGameSessionRows::HandlePlayerMovement},
            {345, 345, &CGameSessionRows::HandlePlayerPosition},
            {514, 520, &CGameSessionRows::HandleObjectCombat},
            {522, 523, &CGameSessionRows::HandleObjectCombat},
            {592, 592, &CGameSessionRows::HandleSpellTeleport},
            {593, 593, &CGameSessionRows::HandleSpellCharge},
            {582, 582, &CGameSessionRows::HandleSpellStart},
            {583, 583, &CGameSessionRows::HandleSpellGo},
            {585, 585, &CGameSessionRows::HandleSpellInterrupt},
            {589, 589, &CGameSessionRows::HandleSpellCastFailed},
            {590, 590, &CGameSessionRows::HandleSpellChannelStart},
            {591, 591, &CGameSessionRows::HandleSpellChannelUpdate},
            {594, 595, &CGameSessionRows::HandleSpellEat},
            {657, 657, &CGameSessionRows::HandleAuraAdd},
            {662, 662, &CGameSessionRows::HandleSpellDamageLog},
            {769, 769, &CGameSessionRows::HandleLootPrizes},
            {772, 772, &CGameSessionRows::HandleLootItemRemove},
            {773, 773, &CGameSessionRows::HandleLootState},
            {800, 800, &CGameSessionRows::HandleItemChangeSlot},
            {802, 802, &CGameSessionRows::HandleItemSwapSlot},
            {803, 803, &CGameSessionRows::HandleEquipAppearance},
            {808, 808, &CGameSessionRows::HandleEquipRespon},
            {810, 810, &CGameSessionRows::HandleItemUpdateCount},
            {811, 811, &CGameSessionRows::HandleItemUpdateBind},
            {812, 812, &CGameSessionRows::HandleItemError},
            {818, 818, &CGameSessionRows::HandleItemEnchance},
            {819, 819, &CGameSessionRows::HandleItemEnchanceRemove},
            {1290, 1290, &CGameSessionRows::HandleRequestCreatureQuestStatus},
            {1536, 1536, &CGameSessionRows::HandleTeleport},
            {1538, 1538, &CGameSessionRows::HandleUnitDead},
            {1541, 1541, &CGameSessionRows::HandleUnitStandState},
            {1540, 1540, &CGameSessionRows::HandlePlayerRevive},
            {2369, 2369, &CGameSessionRows::HandleServerInfo},
            {2368, 2368, &CGameSessionRows::HandleDisableNPC},
            {2371, 2372, &CGameSessionRows::HandleAchievement},
            {2376, 2376, &CGameSessionRows::HandleSyncPosition},
            {2379, 2379, &CGameSessionRows::HandlePlayerLevelChange},
            {2380, 2380, &CGameSessionRows::HandleSyncScore},
            {2381, 2381, &CGameSessionRows::HandleSyncLevelUpExp},
            {2382, 2382, &CGameSessionRows::HandleReborn},
            {2384, 2384, &CGameSessionRows::HandlePlayGroundInfo},
            {2385, 2385, &CGameSessionRows::HandleKillInfo},
            {2387, 2387, &CGameSessionRows::HandleSprintChange},
            {2388, 2388, &CGameSessionRows::HandleLocalTeleport},
            {2391, 2391, &CGameSessionRows::HandleSyncItemsNums},
            {2393, 2393, &CGameSessionRows::HandleShootBullet},
            {2394, 2394, &CGameSessionRows::HandleGetNewItem},
            {2395, 2395, &CGameSessionRows::HandleDestroyItem},
            {2398, 2398, &CGameSessionRows::HandleTriggerGameItemEffect},
            {2402, 2402, &CGameSessionRows::HandleSyncExpression},
            {2404, 2404, &CGameSessionRows::HandleHitUnbeatableUnit},
            {2405, 2405, &CGameSessionRows::HandleAuraHint},
            {2407, 2407, &CGameSessionRows::HandleHitBullet},
            {2440, 2440, &CGameSessionRows::HandleModifyEnergy},
            {2399, 2399, &CGameSessionRows::HandleMyScoreChange},
            {2400, 2400, &CGameSessionRows::HandleMyCoinChange},
            {2412, 2412, &CGameSessionRows::HandleAnnounceGameState},
            {2415, 2415, &CGameSessionRows::HandleGameRoomInvite},
            {2416, 2416, &CGameSessionRows::HandleModeInfo},
            {2417, 2417, &CGameSessionRows::HandleTipGhostSustainTime},
            {2418, 2418, &CGameSessionRows::HandleTipRoundInfo},
            {2428, 2428, &CGameSessionRows::HandleTipGhostTurnStart},
            {2420, 2420, &CGameSessionRows::HandleGamePause},
            {2422, 2422, &CGameSessionRows::HandleAvatarChange},
            {2425, 2425, &CGameSessionRows::HandleRescueTeammate},
            {2426, 2426, &CGameSessionRows::HandleTeammateDeath},
            {2427, 2427, &CGameSessionRows::HandleEndGameCountDown},
            {2432, 2432, &CGameSessionRows::HandleTriggerSpecialEvent},
            {2423, 2423, &CGameSessionRows::HandleSpawnNewAI},
            {2442, 2442, &CGameSessionRows::HandleKeyUnitInfo},
            {2429, 2429, &CGameSessionRows::HandleAIEnterSpeedUpState},
            {2441, 2441, &CGameSessionRows::HandleLockDirection},
        };
        // Returned by reference to the static vector, so callers walk the rows without copying
        // them and the reference stays good after the call.
        return rows;
    }
    // Supplies the one handler shared by the codes of kEmptyBodyCodes. Giving them a real entry,
    // not null, is what sets an expected packet with nothing to do apart from a code the table
    // does not know.
    static PacketHandler Empty() { return &CGameSessionRows::HandleEmptyBody; }
};

// Fills the whole of m_handlers from the two lists. The highest code in the rows is 2443, so
// kHandlerCount has to be at least 2444; a row with a higher code needs the array to grow with it.
void CGameSession::InitPacketHandlerTable()
{
    // Clearing comes first because the overlap check below reads a non-null entry as already
    // taken. Without it, a second run would find its own earlier handlers and report each row as a
    // duplicate.
    m_handlers.fill(nullptr);
    // Entered before the rows so that a code present in both lists is caught by the check below.
    // In the opposite order this plain assignment would silently replace the real handler. The
    // list has no range check of its own, so its codes must be kept below kHandlerCount by hand;
    // the largest is 2433.
    for (uint16_t code : kEmptyBodyCodes)
        m_handlers[code] = CGameSessionRows::Empty();
    for (const HandlerRow& row : CGameSessionRows::Rows()) {
        // Tested before the row is spread, since its codes index m_handlers directly. A reversed
        // row such as {344, 336} would otherwise run the loop zero times and leave its packets
        // without a handler unnoticed. Checking last is enough for the upper bound, as first is
        // not above it.
        REEF_CHECK(row.first <= row.last && row.last < kHandlerCount, "handler row %u-%u", row.first, row.last);
        // The counter is wider than the 16-bit codes, so stepping past last cannot wrap round to 0
        // and keep the loop going.
        for (unsigned code = row.first; code <= row.last; ++code) {
            // Catches a code covered by two rows, by overlapping ranges, or by a row and the empty
            // list. When a code from kEmptyBodyCodes gains a real handler, it must be taken out of
            // that list or this check fails.
            REEF_CHECK(!m_handlers[code], "two handlers for code %u", code);
            // Each code of a range gets its own copy of the pointer, so finding a handler is a
            // single index by code with no search through ranges.
            m_handlers[code] = row.handler;
        }
    }
}
