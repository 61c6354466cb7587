#include "Game/app/DialogStandins.h"
#include "Game/menu/DlgFriendList.h"

#include "Game/menu/ModelInfo.h"

#include "Game/data/RaceFamilies.h"
#include "Game/data/WorldRows.h"
#include "Game/game/Game.h"
#include "base/data/ftable/DatabaseMgr.h"
#include "Game/game/GameModes.h"

#include "Game/game/Aquarium/Aquarium.h"
#include "Game/game/GameStates/GS_Menu.h"
#include "Game/menu/DlgOtherAquarium.h"
#include "Game/menu/MenuLGM.h"
#include "vkrn_client/User.h"
#include "vkrn_client/vkrn_client.h"
#include "Game/menu/BaseMenu.h"
#include "Game/menu/CallbackFunc.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/ReefgemPlusWebService.h"
#include "fplayer/src/rezove/RoradeVO.h"
#include "Game/Network/CGameSession.h"
#include "Game/game/Game.h"

#include <cstdio>

int DlgGalleryList::GetFishHalfStarNum(int raceId)
{
    CharacterRace row;
    if (CTableCache<CharacterRace>* races = DatabaseMgr::GetTable<CharacterRace>())
        races->GetEntry(raceId, &row);
    return int(row.gradeHalves);
}

int DlgGalleryList::GetColorIdx(int halfStars)
{
    if (halfStars < 5)
        return 1;
    if (halfStars <= 8)
        return 2;
    if (halfStars <= 13)
        return 0;
    if (halfStars <= 17)
        return 4;
    return 3;
}

void DlgGalleryList::ShowStar(BaseMenu*, fplayer::character* card, int halfStars)
{
    if (!card)
        return;
    const int colour = GetColorIdx(halfStars);
    for (int k = 1; k <= 9; ++k) {
        const int t = 2 * k - 1;
        char path[64];
        std::snprintf(path, sizeof path, "bgstargroup.bgstar%02d.bgstar01", k);
        if (fplayer::character* half = RoradeVO::Find(path, card))
            SetClipVisible(half, halfStars >= t);
        std::snprintf(path, sizeof path, "bgstargroup.bgstar%02d.bgstar02", k);
        if (fplayer::character* full = RoradeVO::Find(path, card))
            SetClipVisible(full, halfStars > t);
        std::snprintf(path, sizeof path, "bgstargroup.bgstar%02d.bgstar", k);
        if (fplayer::character* frame = RoradeVO::Find(path, card))
            RoradeVO::GotoFrame(frame, colour, false, -1);
    }
}

int DlgGalleryList::GetRaceFamilyIdByRaceId(int raceId)
{
    return raceId < 0 ? -1 : RaceFamilyOfRace(uint32_t(raceId));
}

void DlgNewbieReward::SendGetNewbieRewardInfo()
{
    Game* game = Game::getInstance();
    if (!game || !game->m_vecNewbieReward.empty() || !game->m_bNewbieRewardAskable)
        return;
    game->m_bNewbieRewardAskable = false;
    if (CGameSession* session = CGameSession::s_instance.get())
        session->SendAccountNewbieRewardPackageRequest(-1);
}

bool DlgNewbieReward::CheckReward()
{
    Game* game = Game::getInstance();
    m_curPackage = -1;
    if (!game)
        return false;
    if (game->m_vecNewbieReward.empty()) {
        SendGetNewbieRewardInfo();
        return false;
    }
    for (size_t k = 0; k < game->m_vecNewbieReward.size(); ++k) {
        if (game->m_vecNewbieReward[k].taken == 1)
            continue;
        m_curPackage = int(k);
        const GameRoomUser* self = game->GetCurUser();
        return self && self->m_level >= int64_t(game->m_vecNewbieReward[k].requiredLevel);
    }
    return false;
}

void DlgMarry::SyncUIwithMarriageInfoChanged()
{
    if (auto* friends = dynamic_cast<DlgFriendList*>(m_pParentDlg))
        friends->UpdateBeProposedNumber();
}

