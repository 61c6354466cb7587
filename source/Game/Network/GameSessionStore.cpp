// Requests of the lobby's pre-match checks: the power goods, purchases, the special item taken
// into a match, challenge times and the achievements of levels and modes.
#include "Game/Network/CGameSession.h"
#include "Game/Network/GameSessionSend.h"
#include "Game/Network/GameSessionUi.h"
#include "Game/data/AchievementRecord.h"
#include "Game/menu/DlgTopTipMsg.h"
#include "Game/menu/MenuCGM.h"
#include "base/thread/Logger.h"

Store* CGameSession::GetStoreInMap(int id)
{
    const auto it = m_stores.find(id);
    return it == m_stores.end() ? nullptr : &it->second;
}

void CGameSession::HandleGetSpecificStore(INetPacket& p)
{
    if (p.Remaining() < 4)
        return;
    int32_t id = 0;
    p >> id;
    if (id == 0)
        return;
    // The record repeats its presence flag and id before its fields.
    Store store;
    if (!LoadStoreFromBody(store, p)) {
        LOG_E("CGameSession::HandleGetSpecificStore, store %d: the record does not fit a store", id);
        return;
    }
    AddNewStoreInMap(id, store);
}

// The result of an item given to another player, as a notice on the overlay's top tip.
void CGameSession::HandleAccountSendItem(INetPacket& p)
{
    if (p.Remaining() < 1) {
        LOG_E("CGameSession::HandleAccountSendItem: the packet holds no result");
        return;
    }
    uint8_t success = 0;
    p >> success;
    // On success the receiver and the item follow; the notice names neither.
    CGM* cgm = CGM::s_instance.get();
    if (auto* tip = cgm ? dynamic_cast<DlgTopTipMsg*>(cgm->GetDlg(CGM::DLG_TOP_TIP)) : nullptr)
        tip->SetTopTipMsg(sessionui::UiText(success ? 1158 : 1159).c_str(), TOP_TIP_MSG_NOTICE);
}

void CGameSession::SendGetSpecificStore(unsigned storeId)
{
    Send(127, uint32_t(storeId));
}

void CGameSession::SendBuyAccountItem(const _UserId& buyer, unsigned storeId, int option, unsigned discount,
                                      unsigned extra)
{
    Send(88, buyer, uint32_t(storeId), int32_t(option), uint32_t(discount), uint32_t(extra));
}

void CGameSession::SendSelectAccountItems(const _UserId& user, unsigned protoId)
{
    Send(143, user, uint32_t(protoId));
}

void CGameSession::SendBuyGameModeChallengeTimes(unsigned modeId)
{
    Send(243, uint32_t(modeId));
}

void CGameSession::SendGetGameLevelAchievements(int storyType)
{
    Send(191, int32_t(storyType));
}

void CGameSession::SendGetModeSpecificAchievements(int mode)
{
    Send(132, int32_t(mode));
}
