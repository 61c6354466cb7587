// The flower page's touches: pressed looks, tabs, cards, the ranking page, and the offer's
// confirmation, send and refusals.
#include "Game/menu/DlgSendFlowers.h"

#include "Game/Network/CGameSession.h"
#include "Game/app/GameThread.h"
#include "Game/game/AccountChecks.h"
#include "Game/game/Game.h"
#include "Game/game/MoneyChecks.h"
#include "Game/menu/BaseMenu.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/DlgFriendList.h"
#include "Game/menu/DlgTopTipMsg.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/ReefgemPlusWebService.h"
#include "Game/menu/UIWaitMgr.h"
#include "Game/strings/StringManager.h"
#include "Game/strings/TextFiller.h"
#include "base/http/ParamList.h"
#include "eng/core/rect.h"
#include "fplayer/src/fplayer/character.h"

#include <cstdio>

namespace {

constexpr int kTextConfirmTitle = 1026;
constexpr int kTextSent = 1027;
constexpr int kTextNotEnough = 1028;
constexpr int kTextRefused = 1029;
constexpr int kTextOfferInfo = 1033;
constexpr int kTextLevelLimit = 1933;

// An id without a string gives "", because callers build std::string objects from the result and
// doing that from a null pointer is undefined.
const char* UiText(int id)
{
    const char* text = CStringManager::GetString(id);
    return text ? text : "";
}

// The offer's price in its currency, as the send buttons show it.
std::string OfferPrice(const FlowerItem& offer)
{
    int kind = offer.money_type;
    // The conversion works on a local copy, so the offer keeps its store money type, which
    // SendSelected later tests against the range 0 to 2.
    ChangedStoreMoneyTypeToARPVType(kind);
    return GetMoneyTextOrAvatarName(kind, offer.price).c_str();
}

_UserId OwnId()
{
    CGameSession* session = CGameSession::s_instance.get();
    return session ? session->m_client.GetCurUser().m_userId : _UserId();
}

} // namespace

// An empty own id gives false even when the target is empty too, so a page without a logged-in
// user is not taken for the player's own.
bool DlgSendFlowers::IsOwnPage() const
{
    const _UserId own = OwnId();
    return !own.empty() && std::string(own.c_str()) == m_target.c_str();
}

// The press, release and click handlers ask this first and drop the touch while a wait is pending
// or an effect runs. Without a wait manager the effect alone decides.
bool DlgSendFlowers::TouchBlocked()
{
    UIWaitMgr* waits = UIWaitMgr::s_instance.get();
    return (waits && waits->IsWaiting()) || EffectRunning();
}

int DlgSendFlowers::SendButtonOf(const fplayer::character* ch) const
{
    // A missing button is stored as null, so a null ch has to be ruled out before the comparison
    // or it would match that button.
    for (int k = 0; ch && k < kSendButtons; ++k)
        if (ch == m_sendBtns[k].m_pBtn)
            return k;
    return -1;
}

int DlgSendFlowers::SenderRowOf(const fplayer::character* ch) const
{
    for (int i = 0; ch && i < kSenderRows; ++i)
        if (ch == m_senders[i].m_pBtn)
            return i;
    return -1;
}

// Maps the touched clip to the clip that shows the press, or null when there is none. onPressed
// puts the result on frame 1 and onReleased puts it back on frame 0.
fplayer::character* DlgSendFlowers::PressedLook(const fplayer::character* ch, bool releasing) const
{
    if (!ch)
        return nullptr;
    for (fplayer::character* control : {m_pBtnClose, m_pBtnRank, m_tip.m_pBtnOk, m_tip.m_pBtnYes, m_tip.m_pBtnNo})
        if (ch == control)
            return control;
    for (const _st_tab& tab : m_tabs)
        if (ch == tab.m_pBtn)
            return tab.m_pRootClip;
    const int k = SendButtonOf(ch);
    // A press on a send button takes no look on one's own page; a release always restores it.
    if (k >= 0 && (releasing || !IsOwnPage()))
        return m_sendBtns[k].m_pBtn;
    return nullptr;
}

bool DlgSendFlowers::onPressed(char* path, const fplayer::character* ch, int controller,
                               const RoradeVO::Cursor& cursor)
{
    if (TouchBlocked())
        return false;
    fplayer::character* look = PressedLook(ch, false);
    // On one's own page a press without a look stops here and does not reach the base class.
    if (!look && IsOwnPage())
        return false;
    StopClipOnFrame(look, 1);
    const bool taken = DlgBase::onPressed(path, ch, controller, cursor);
    // The base class has already handled the press; a control with a look counts as taken whatever
    // the base answered.
    return look ? true : taken;
}

bool DlgSendFlowers::onReleased(char* path, const fplayer::character* ch, int controller,
                                const RoradeVO::Cursor& cursor)
{
    if (TouchBlocked())
        return false;
    fplayer::character* look = PressedLook(ch, true);
    StopClipOnFrame(look, 0);
    const bool taken = DlgBase::onReleased(path, ch, controller, cursor);
    return look ? true : taken;
}

// The tabs exclude each other: true puts tab 0 on frame 1 and tab 1 on frame 0, false does the
// reverse.
void DlgSendFlowers::SelectTab(bool main)
{
    m_bMainTab = main;
    SetUserFlowersInfo();
    StopClipOnFrame(m_tabs[0].m_pRootClip, main ? 1 : 0);
    StopClipOnFrame(m_tabs[1].m_pRootClip, main ? 0 : 1);
    SetTabText();
}

void DlgSendFlowers::OpenCard(const _UserId& id, const char* name)
{
    CGM* cgm = CGM::s_instance.get();
    // Tested before the page is hidden, so that a missing player link dialog leaves the page open.
    if (!cgm || !cgm->GetDlg(CGM::DLG_PLAYER_LINK))
        return;
    Show(false);
    eng::core::rect<int> rect;
    DlgPlayerLink::SetPlayerLinkPlacedMiddle(rect);
    cgm->AddFriend(rect, id, name, this, true, false);
}

// The first matching branch wins. The own-page test stands before the send buttons, which keeps
// players from sending to themselves while the tabs, the ranking and the cards still work there. A
// sender row returns false at once, without the base call that the other handled clicks reach.
bool DlgSendFlowers::onClicked(char* path, const fplayer::character* ch, int controller,
                               const RoradeVO::Cursor& cursor)
{
    if (TouchBlocked())
        return false;
    if (ch && ch == m_pBtnClose) {
        Show(false);
    } else if (ch && ch == m_pBtnRank) {
        if (IsCanAccessReefgem()) {
            g_strReefGemPage = "ranking";
            g_strReefGemParams = "id=" + m_leaderboardId;
            g_showReefGemPlus = true;
        }
    } else if (ch && ch == m_tabs[0].m_pBtn) {
        SelectTab(true);
    } else if (ch && ch == m_tabs[1].m_pBtn) {
        SelectTab(false);
    } else if (ch && (ch == m_tip.m_pBtnOk || ch == m_tip.m_pBtnNo)) {
        SetClipVisible(m_tip.m_pRootClip, false);
    } else if (ch && ch == m_tip.m_pBtnYes) {
        SendSelected();
    } else if (ch && ch == m_cards[1].m_pBtnInfo && std::string(m_cards[1].m_id.c_str()) != OwnId().c_str()) {
        if (m_cards[1].m_name[0])
            OpenCard(m_cards[1].m_id, m_cards[1].m_name);
    } else if (const int row = SenderRowOf(ch); row >= 0 && size_t(row) < ShownGivers().size() &&
                                                 ShownGivers()[size_t(row)].uid != OwnId().c_str()) {
        // The copy keeps the id and name alive through OpenCard, which hides the page while it
        // still uses them.
        const GiverInfo giver = ShownGivers()[size_t(row)];
        OpenCard(_UserId(giver.uid.c_str()), giver.nickname.c_str());
        return false;
    } else if (IsOwnPage()) {
        return false;
    } else if (const int k = SendButtonOf(ch); k >= 0) {
        ConfirmOffer(k);
    }
    DlgBase::onClicked(path, ch, controller, cursor);
    return true;
}

void DlgSendFlowers::SetTipText(fplayer::character* clip, const std::string& text)
{
    if (m_pMenu && clip)
        m_pMenu->SetSWFText(clip, text.c_str(), eng::video::SColor(0));
}

void DlgSendFlowers::ConfirmOffer(int k)
{
    Game* game = Game::getInstance();
    // Button k stands for entry k of the game's offers; with three offers, k = 3 does nothing.
    if (!game || k < 0 || size_t(k) >= game->m_vecFlowerItems.size())
        return;
    // This points into the game's vector and is read again after the player says yes, so the
    // vector must not be reallocated in between.
    m_pSelected = &game->m_vecFlowerItems[size_t(k)];
    SetTipText(m_tip.m_pTitle, FillText(UiText(kTextConfirmTitle), {m_targetName}, 128));
    const std::string count = GetFlowersText(m_pSelected->count, false);
    SetTipText(m_tip.m_pInfo, FillText(UiText(kTextOfferInfo), {count, OfferPrice(*m_pSelected)}, 512));
    m_tip.open(true);
}

void DlgSendFlowers::ShowNotEnough()
{
    SetTipText(m_tip.m_pTitle, UiText(kTextRefused));
    SetTipText(m_tip.m_pInfo, UiText(kTextNotEnough));
    m_tip.open(false);
}

void DlgSendFlowers::SendSelected()
{
    if (!m_pSelected) {
        ShowNotEnough();
        return;
    }
    const int type = m_pSelected->money_type;
    // Only types 0 to 2 are checked against a local balance; other types go straight to the
    // service. A balance equal to the price passes: 50 is not less than 50.
    if (type >= 0 && type <= 2 && MoneyBalance(type) < m_pSelected->price) {
        ShowNotEnough();
        return;
    }
    ReefgemPlusWebService* web = ReefgemPlusWebService::s_instance.get();
    // A portal that never answers is a failure with no code of its own.
    int code = 0;
    ParamList extra;
    // Without the service the call is skipped and code stays 0, so ShowResult decides on the same
    // path as for a failed call.
    const bool sent = web && web->sendFlower(m_target.c_str(), m_pSelected->id.c_str(), &code, &extra);
    if (!sent) {
        int level = 0;
        if (code == kLevelTooLow)
            extra.get("level_limit", level, true);
        ShowResult(code, level);
        return;
    }
    Show(false);
    CGM* cgm = CGM::s_instance.get();
    if (auto* tip = cgm ? dynamic_cast<DlgTopTipMsg*>(cgm->GetDlg(CGM::DLG_TOP_TIP)) : nullptr)
        tip->SetTopTipMsg(FillText(UiText(kTextSent), {m_targetName}, 128).c_str(), 1);
}

// Turns a failure code into the tip's two texts. A levelLimit below 1 means no limit is known, and
// the level text is then shown without filling a number in.
void DlgSendFlowers::ShowResult(int code, int levelLimit)
{
    if (code == kNotEnoughMoney) {
        ShowNotEnough();
        return;
    }
    if (code == kLevelTooLow) {
        SetTipText(m_tip.m_pTitle, UiText(kTextRefused));
        SetTipText(m_tip.m_pInfo, levelLimit >= 1 ? FillText(UiText(kTextLevelLimit), {levelLimit}, 128)
                                                  : std::string(UiText(kTextLevelLimit)));
    } else {
        SetTipText(m_tip.m_pTitle, std::string());
        SetTipText(m_tip.m_pInfo, UiText(kTextRefused));
    }
    m_tip.open(false);
}
