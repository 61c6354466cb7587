// What a touch on a link of a chat line does: a name opens the player card, answers go to the
// inviter once, a watch link joins the match as an observer, a leaderboard link opens its
// details. An answered link does nothing more.
#include "Game/menu/DlgChatControl.h"

#include "Game/Network/CGameSession.h"
#include "Game/Network/GameSessionGlobals.h"
#include "Game/game/Game.h"
#include "Game/menu/CustomControl.h"
#include "Game/menu/DlgChatText.h"
#include "Game/menu/DlgPlayerLink.h"
#include "Game/menu/DlgRankHonor.h"
#include "Game/menu/DlgWaiting.h"
#include "Game/menu/HyperlinkImpl.h"
#include "Game/menu/IGM.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuDialogs.h"
#include "Game/menu/MenuLGM.h"

#include <cstdlib>

namespace {
enum ChatLinkKind {
    kLinkName = 0,
    kLinkRoomAccept = 9,
    kLinkRoomRefuse = 10,
    kLinkSender = 11,
    kLinkGuildAccept = 12,
    kLinkGuildRefuse = 13,
    kLinkLeaderboard = 14,
    kLinkFlowers = 15,
    kLinkTeamAccept = 16,
    kLinkTeamRefuse = 17,
    kLinkWatch = 18,
};

// The result points into the session object, so it must not be kept after the session is gone.
vkrn::vkrn_client* LinkClient()
{
    CGameSession* session = CGameSession::s_instance.get();
    return session ? &session->m_client : nullptr;
}

Game* LinkGame()
{
    return Game::IsHaveInstance() ? Game::getInstance() : nullptr;
}

bool IsCurrentUser(const _UserId& id)
{
    vkrn::vkrn_client* client = LinkClient();
    return client && client->GetCurUser().m_userId == id;
}

// Compares addresses and not contents, since links of one line can hold the same name and id. The
// link must therefore be the list's own element; a copy gives null.
const HyperlinkImpl::tag_TextItem* ItemOfLink(HyperlinkImpl& list, const HyperlinkImpl::tag_LinkItem& link)
{
    for (int age = 0; age < list.GetItemCount(); ++age)
        if (const HyperlinkImpl::tag_TextItem* item = list.GetItem(age))
            for (const HyperlinkImpl::tag_LinkItem& l : item->links)
                if (&l == &link)
                    return item;
    return nullptr;
}

void OpenPlayerCard(HyperlinkImpl::tag_LinkItem& link, HyperlinkImpl& list)
{
    CGM* cgm = CGM::s_instance.get();
    // The labels of system lines and guild notices carry an empty id, so touching them ends here,
    // as does touching one's own name.
    if (!cgm || link.userId.empty() || IsCurrentUser(link.userId))
        return;
    // Stays at its default value when the link is not found in the list.
    eng::core::rect<int> rect;
    if (const HyperlinkImpl::tag_TextItem* item = ItemOfLink(list, link))
        list._GetTouchRegion(*item, link, rect);
    // The native field ends its edit: the bar keeps the typed text, unsent, while the card opens.
    if (auto* bar = dynamic_cast<DlgChatText*>(cgm->GetDlg(CGM::DLG_CHAT_TEXT)); bar && bar->IsEditInputActive())
        bar->GetEditBox()->SetEditEnded();
    DlgBase* panel = cgm->GetDlg(CGM::DLG_CHAT_CONTROL);
    cgm->AddFriend(rect, link.userId, link.text.c_str(), panel, false, false);
}

void ShowLeaderboard(HyperlinkImpl::tag_LinkItem& link)
{
    CGameSession* session = CGameSession::s_instance.get();
    LGM* lgm = LGM::s_instance.get();
    Game* game = LinkGame();
    if ((session && session->IsCurUserInGame()) || !lgm || (game && game->m_bTutorialLevel))
        return;
    DlgBase* waiting = lgm->GetDlg(LGM::DLG_WAITING);
    auto* honour = dynamic_cast<DlgRankHonor*>(lgm->GetDlg(LGM::DLG_RANK_HONOR));
    // All the dialogs this needs are checked before any is closed, so a refusal leaves the screen
    // as it was.
    if (!waiting || waiting->IsShow() || !honour)
        return;
    CGM* cgm = CGM::s_instance.get();
    lgm->CloseAllDlg(nullptr);
    if (cgm)
        cgm->CloseAllDlg(nullptr);
    DlgBase* panel = cgm ? cgm->GetDlg(CGM::DLG_CHAT_CONTROL) : nullptr;
    if (panel)
        panel->SetLastDlg(lgm->GetDlg(LGM::DLG_AQUARIUM));
    // For this kind the userId field holds the leaderboard's number as text: "42" gives 42, and
    // text without leading digits gives 0.
    honour->ShowTarRankDetail(unsigned(std::atoi(link.userId.c_str())), panel, 0);
}

void SendFlowersTo(HyperlinkImpl::tag_LinkItem& link)
{
    CGM* cgm = CGM::s_instance.get();
    auto* flowers = cgm ? dynamic_cast<DlgSendFlowers*>(cgm->GetDlg(CGM::DLG_SEND_FLOWERS)) : nullptr;
    // A null cgm also leaves flowers null, so cgm can be used freely below this check.
    if (link.userId.empty() || !flowers)
        return;
    flowers->SetUser(link.userId, link.userName.c_str());
    if (auto* card = dynamic_cast<DlgPlayerLink*>(cgm->GetDlg(CGM::DLG_PLAYER_LINK)); card && card->IsShow())
        card->_Close();
}

void AnswerTeam(HyperlinkImpl::tag_LinkItem& link, bool accept)
{
    Game* game = LinkGame();
    // Accepting first takes the player back to the game start, then sends the answer. Refusing
    // leaves the current place alone.
    if (accept && game)
        game->BackToGameStart(false);
    if (CGameSession* session = CGameSession::s_instance.get())
        session->SendTeamInviteAnswer(link.userId, accept);
}

void Watch(HyperlinkImpl::tag_LinkItem& link)
{
    vkrn::vkrn_client* client = LinkClient();
    // Someone who already plays or observes cannot join another match as an observer, and no reply
    // is sent either.
    if (!client || client->GetCurUser().IsPlaying() || client->GetCurUser().IsObserver())
        return;
    client->SendInviteReply(link.userId, true);
    // Both globals are set before the join call, so the join already runs in observer mode.
    g_bObserverMode = true;
    g_bJoinGameFromFriendList = false;
    if (Game* game = LinkGame())
        game->JoinCertainGameRoom("", link.roomId, true, false);
}
} // namespace

void DlgChatControl::HyperlinkCallback(void* linkPtr, void* listPtr)
{
    if (!linkPtr || !listPtr)
        return;
    // The casts are unchecked: callers must pass exactly a tag_LinkItem and the HyperlinkImpl that
    // holds it.
    auto& link = *static_cast<HyperlinkImpl::tag_LinkItem*>(linkPtr);
    auto& list = *static_cast<HyperlinkImpl*>(listPtr);
    vkrn::vkrn_client* client = LinkClient();
    switch (link.type) {
    case kLinkName:
    case kLinkSender:
        OpenPlayerCard(link, list);
        return;
    case kLinkRoomAccept:
        if (!link.used)
            if (Game* game = LinkGame())
                game->AcceptUserInvite(link.userId, link.userName.c_str(), link.inviteValue, 0);
        return;
    case kLinkRoomRefuse:
        if (!link.used && client)
            client->SendInviteReply(link.userId, false);
        return;
    case kLinkGuildAccept:
    case kLinkGuildRefuse:
        if (!link.used && client)
            client->AcceptGuildInvatation(link.guildId, link.userId, link.type == kLinkGuildAccept);
        return;
    case kLinkLeaderboard:
        ShowLeaderboard(link);
        return;
    case kLinkFlowers:
        SendFlowersTo(link);
        return;
    case kLinkTeamAccept:
    case kLinkTeamRefuse:
        if (!link.used)
            AnswerTeam(link, link.type == kLinkTeamAccept);
        return;
    case kLinkWatch:
        if (!link.used)
            Watch(link);
        return;
    // Links parsed out of a message's text bring their own type, so unknown numbers can arrive
    // here and are ignored.
    default:
        return;
    }
}
