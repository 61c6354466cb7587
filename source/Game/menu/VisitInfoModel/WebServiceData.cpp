/*
 * Keeps the portal's latest replies and passes them on to the screens in two steps. The reply
 * callbacks copy a result into one of three groups (visits, top-up tiers, first top-up offer)
 * under that group's lock and mark it new. Update then checks each group: when a screen can take
 * it, the data is copied out under the lock, the lock is released, and only then are the screens'
 * setters called. A group that no screen can take stays marked and is tried again at the next
 * Update, and a newer reply overwrites it. The request functions pass their calls to the portal
 * and do nothing when there is none.
 */
#include "Game/menu/DlgAquarium.h"
#include "Game/menu/VisitInfoModel/WebServiceData.h"

#include "Game/Network/CGameSession.h"
#include "Game/menu/DlgFirstConsume.h"
#include "Game/menu/DlgMyMsgBoard.h"
#include "Game/menu/DlgRecharge.h"
#include "Game/menu/DlgRechargeGift.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuDialogs.h"
#include "Game/menu/MenuLGM.h"
#include "Game/menu/ReefgemPlusWebService.h"

namespace {
constexpr int kVisitCountLimit = 50;

// Null while no portal exists, so each caller tests the result before using it.
ReefgemPlusWebService* VisitPortal()
{
    return ReefgemPlusWebService::s_instance.get();
}

// Empty without a session. TakeVisits relies on that to tell "not known" from a real id.
std::string VisitOwnId()
{
    CGameSession* session = CGameSession::s_instance.get();
    return session ? session->m_client.GetCurUser().m_userId.c_str() : "";
}

// The cast yields null both for an empty slot and for a dialog of another type, so callers need
// just one null test.
template <class T>
T* VisitLobbyDlg(int slot)
{
    LGM* lgm = LGM::s_instance.get();
    return lgm ? dynamic_cast<T*>(lgm->GetDlg(slot)) : nullptr;
}

// Scoped write lock of one group.
class VisitGroupLock {
public:
    explicit VisitGroupLock(RwLock& lock) : m_lock(lock) { m_lock.Lock(); }
    ~VisitGroupLock() { m_lock.Unlock(); }
    VisitGroupLock(const VisitGroupLock&) = delete;
    VisitGroupLock& operator=(const VisitGroupLock&) = delete;

private:
    RwLock& m_lock;
};
} // namespace

// What one frame hands to the boards, copied under the lock and delivered after it.
struct WebServiceData::VisitHandOff {
    // The board pointers are set whenever the dialogs exist; the flags decide what is delivered. A
    // flag is raised only when its pointer is not null, which is why HandOffVisits uses the
    // pointers without testing them.
    DlgMessageBoard* board = nullptr;
    DlgMyMsgBoard* myBoard = nullptr;
    bool boardTakesList = false;
    bool boardTakesCount = false;
    bool myBoardTakesList = false;
    // Filled only when one of the two list flags is set; a frame that delivers just the count
    // skips the copy.
    std::vector<VisitInfo> list;
    NewYearGreetingInfo greeting;
    int count = 0;
};

// ---- requests ----

void WebServiceData::GetRecentVisitsAsync(const _UserId& owner)
{
    if (ReefgemPlusWebService* portal = VisitPortal())
        portal->getRecentVisitsAsync(owner.c_str(), kVisitCountLimit, &GetRecentVisitsCallback, nullptr);
}

void WebServiceData::GetUnreadVisitsAsync()
{
    if (ReefgemPlusWebService* portal = VisitPortal())
        portal->getUnreadMessageCountAsync(kVisitCountLimit, &GetUnreadVisitsCountCallback, nullptr);
}

void WebServiceData::VisitAquarium(const _UserId& owner)
{
    if (ReefgemPlusWebService* portal = VisitPortal())
        portal->visitAquarium(owner.c_str());
}

bool WebServiceData::LeaveMessage(const _UserId& owner, const char* text, int type)
{
    ReefgemPlusWebService* portal = VisitPortal();
    if (!portal)
        return false;
    // The board shows a taken message once the next visit list holds it.
    const bool taken = portal->leaveMessage(owner.c_str(), text ? text : "", type);
    // The list is asked for even when the post was refused; the return value tells only about the
    // post.
    GetRecentVisitsAsync(owner);
    return taken;
}

bool WebServiceData::DeleteMessage(const _UserId& owner, int type, const char* id)
{
    ReefgemPlusWebService* portal = VisitPortal();
    return portal && portal->deleteVisitInfo(owner.c_str(), type, id ? id : "");
}

void WebServiceData::ResetNewVisitCount()
{
    WebServiceData* data = s_instance.get();
    if (!data)
        return;
    VisitGroupLock lock(data->m_visitLock);
    // The mark is left as it is, so the reset alone does not send a new count to the board.
    data->m_newVisitCount = 0;
}

// ---- stores ----

void WebServiceData::GetRecentVisitsCallback(const char* owner, int, const std::vector<VisitInfo>& list,
                                              const NewYearGreetingInfo& greeting, void*)
{
    WebServiceData* data = s_instance.get();
    if (!data)
        return;
    VisitGroupLock lock(data->m_visitLock);
    // The list and the unread count share this mark, so a reply of either kind puts both up for
    // delivery again.
    data->m_visitNew = true;
    data->m_visits = list;
    data->m_owner = owner ? owner : "";
    data->m_greeting = greeting;
}

void WebServiceData::GetUnreadVisitsCountCallback(int count, void*)
{
    WebServiceData* data = s_instance.get();
    if (!data)
        return;
    VisitGroupLock lock(data->m_visitLock);
    data->m_visitNew = true;
    data->m_newVisitCount = count;
}

void WebServiceData::CallBackRechargeInfo(const std::vector<RechargeInfo>& tiers, void*)
{
    WebServiceData* data = s_instance.get();
    if (!data)
        return;
    VisitGroupLock lock(data->m_tierLock);
    data->m_tiers = tiers;
    data->m_tierNew = true;
}

void WebServiceData::CallBackFirstRecharge(bool, const FirstRechargeInfo& offer, void*)
{
    WebServiceData* data = s_instance.get();
    if (!data)
        return;
    VisitGroupLock lock(data->m_offerLock);
    data->m_firstRecharge = offer;
    data->m_offerNew = true;
}

// ---- hand-off ----

bool WebServiceData::TakeVisits(VisitHandOff& out)
{
    VisitGroupLock lock(m_visitLock);
    if (!LGM::s_instance || !m_visitNew)
        return false;
    const std::string own = VisitOwnId();
    // The test for an empty id matters: without a session, a list stored with no owner would
    // otherwise compare equal and pass for the player's own.
    const bool ownList = !own.empty() && m_owner == own;
    out.board = VisitLobbyDlg<DlgMessageBoard>(LGM::DLG_MESSAGE_BOARD);
    if (out.board) {
        DlgAquarium* home = VisitLobbyDlg<DlgAquarium>(LGM::DLG_AQUARIUM);
        DlgOtherAquarium* visit = VisitLobbyDlg<DlgOtherAquarium>(LGM::DLG_OTHER_AQUARIUM);
        // The home aquarium takes precedence over a visited one. While it shows, the board gets
        // the unread count in any case but the list only if it is the player's own. In a visited
        // aquarium the list must belong to the owner being visited, and no count is sent.
        if (home && home->IsShow()) {
            out.boardTakesCount = true;
            // The change is made in the stored greeting, so later reads of it see it disabled too.
            if (ownList) {
                // The own board never offers a greeting.
                m_greeting.enabled = false;
                out.boardTakesList = true;
            }
        } else if (visit && visit->IsShow() && !m_owner.empty() && m_owner == visit->GetOwnerGuid().c_str()) {
            out.boardTakesList = true;
        }
    }
    out.myBoard = VisitLobbyDlg<DlgMyMsgBoard>(LGM::DLG_MY_MSG_BOARD);
    out.myBoardTakesList = out.myBoard && out.myBoard->IsShow() && ownList;
    // Only a delivered list clears the mark. If the home aquarium shows while another player's
    // list is stored, the count goes out each frame and the list goes on waiting.
    if (out.boardTakesList || out.myBoardTakesList) {
        m_visitNew = false;
        out.list = m_visits;
    }
    out.greeting = m_greeting;
    out.count = m_newVisitCount;
    return true;
}

FirstRechargeInfo WebServiceData::CopyFirstRecharge()
{
    VisitGroupLock lock(m_offerLock);
    return m_firstRecharge;
}

bool WebServiceData::TakeTiers(std::vector<RechargeInfo>& out)
{
    VisitGroupLock lock(m_tierLock);
    // The reward centre takes the tiers first: until it exists they wait, shown screens or not.
    CGM* cgm = CGM::s_instance.get();
    // Returning here leaves the mark set, so the tiers are offered again at the next Update.
    if (!m_tierNew || !cgm || !cgm->GetDlg(CGM::DLG_REWARD))
        return false;
    m_tierNew = false;
    out = m_tiers;
    return true;
}

bool WebServiceData::TakeOffer(FirstRechargeInfo& out)
{
    VisitGroupLock lock(m_offerLock);
    CGM* cgm = CGM::s_instance.get();
    if (!m_offerNew || !cgm || !cgm->GetDlg(CGM::DLG_RECHARGE_GIFT))
        return false;
    m_offerNew = false;
    out = m_firstRecharge;
    return true;
}

void WebServiceData::Update(int)
{
    // Each group is copied under its lock and handed over after it: a screen that asks the
    // portal again from its setter must not find its own group locked.
    HandOffVisits();
    std::vector<RechargeInfo> tiers;
    if (TakeTiers(tiers)) {
        // TakeTiers succeeded just above, which it does only with a CGM present, so the pointer is
        // not tested again.
        CGM* cgm = CGM::s_instance.get();
        if (auto* reward = dynamic_cast<DlgReward*>(cgm->GetDlg(CGM::DLG_REWARD)))
            reward->SetRechargeInfo(tiers);
        // This screen and the next are optional. The mark is already cleared, so one that does not
        // exist now gets nothing from this reply.
        if (auto* ladder = dynamic_cast<DlgFirstConsume*>(cgm->GetDlg(CGM::DLG_FIRST_CONSUME)))
            ladder->SetRechargeInfo(tiers);
        if (auto* recharge = VisitLobbyDlg<DlgRecharge>(LGM::DLG_RECHARGE))
            recharge->SetRechargeInfo(tiers);
    }
    FirstRechargeInfo offer;
    if (TakeOffer(offer)) {
        auto* gift = dynamic_cast<DlgRechargeGift*>(CGM::s_instance.get()->GetDlg(CGM::DLG_RECHARGE_GIFT));
        if (gift) {
            gift->SetRechargeInfo(offer);
            // Called after the offer is set, and only on a dialog that is showing; a hidden one
            // just keeps the offer.
            if (gift->IsShow())
                gift->GetRecentReward();
        }
    }
}

void WebServiceData::HandOffVisits()
{
    VisitHandOff handOff;
    if (!TakeVisits(handOff))
        return;
    if (handOff.boardTakesList) {
        handOff.board->SetVisitInfos(handOff.list);
        handOff.board->RefreshMsgBook();
        handOff.board->SetNewYearGreetingInfo(handOff.greeting);
    }
    if (handOff.boardTakesCount)
        handOff.board->SetNewVisitInfoCountSWFText(handOff.count);
    if (handOff.myBoardTakesList) {
        handOff.myBoard->SetVisitInfos(handOff.list);
        handOff.myBoard->RefreshBook();
    }
}
