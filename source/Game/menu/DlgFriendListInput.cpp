// The friend screen's touches: tabs, arrows, the name search, invitations, the camera, the web
// search page and the taps on the two grids.
#include "Game/menu/DlgFriendList.h"
#include "Game/menu/DlgSnsFriends.h"
#include "Game/menu/SnsGlue.h"

#include "Game/Network/CGameSession.h"
#include "Game/app/GameThread.h"
#include "Game/game/Game.h"
#include "Game/game/GameConfig.h"
#include "Game/menu/BaseMenu.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/CustomControl.h"
#include "Game/menu/DlgMenuBar.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuDialogs.h"
#include "Game/menu/MenuLGM.h"
#include "Game/menu/ReefgemPlusWebService.h"
#include "Game/strings/StringManager.h"
#include "Game/strings/TextFiller.h"
#include "base/http/ParamList.h"
#include "fplayer/src/fplayer/character.h"
#include "vkrn_client/User.h"
#include "vkrn_client/vkrn_client.h"

#include <cstring>

namespace {

constexpr int kMailBodyBytes = 2047;

vkrn::vkrn_client* InputClient()
{
    CGameSession* session = CGameSession::s_instance.get();
    return session ? &session->m_client : nullptr;
}

// Used to refuse actions that would lead out of a running game. The social network buttons and the
// player search show notice 330 instead.
bool InputInMatch()
{
    CGameSession* session = CGameSession::s_instance.get();
    return session && session->IsCurUserInGame();
}

// Two null pointers do not count as equal. Without that, a click with no clip would match the
// first button the menu lacks.
bool Is(const fplayer::character* ch, const fplayer::character* clip)
{
    return ch && clip && ch == clip;
}

bool Hit(fplayer::character* clip, const RoradeVO::Cursor& cursor)
{
    return clip && clip->m_visible && DlgBase::IsCursorOnChr(clip, 0, cursor);
}

// A menu without the panel counts as having it hidden, so the friend grid and the arrows keep
// working there.
bool AddPanelHidden(const fplayer::character* panel)
{
    return !panel || !panel->m_visible;
}

} // namespace

void DlgFriendList::PlayClickSfx(fplayer::character* ch, int controller, const RoradeVO::Cursor* cursor)
{
    // The scroll areas stay silent here because a touch on them may turn out to be a drag. The
    // click handlers of the grids call DlgBase::PlayClickSfx themselves once an entry or button
    // was really tapped.
    if (Is(ch, m_pFriendScroll) || Is(ch, m_pRecommendScroll) || Is(ch, m_pScrollBtn))
        return;
    DlgBase::PlayClickSfx(ch, controller, cursor);
}

bool DlgFriendList::onPressed(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor)
{
    DlgBase::onPressed(path, ch, controller, cursor);
    // The camera button shows its press on a separate background clip, so it can't share the
    // branch that switches the pressed clip itself to frame 1.
    if (Is(ch, m_pBtnCamera)) {
        StopClipOnFrame(m_pBgCamera01, 1);
    } else if (Is(ch, m_pBtnAdd) || ((Is(ch, m_pBtnLeft) || Is(ch, m_pBtnRight)) && AddPanelHidden(m_pAddPlayerPanel)) ||
               (Is(ch, m_pBtnSearch) && m_bSearchArmed) || Is(ch, m_pBtnMail) || Is(ch, m_pBtnSina) ||
               Is(ch, m_pBtnTencent) || Is(ch, m_pBtnFacebook) || Is(ch, m_pBtnTwitter)) {
        StopClipOnFrame(const_cast<fplayer::character*>(ch), 1);
    } else if (Is(ch, m_pRecommendScroll)) {
        // The book sees the touch first, to begin tracking a possible scroll, and then the entry
        // under the finger is highlighted.
        m_recommendBook.OnPressed(cursor);
        PressRecommended(cursor);
    } else if (Is(ch, m_pFriendScroll) && AddPanelHidden(m_pAddPlayerPanel)) {
        // While the add-player panel is open the friend grid takes no presses, so no pressed flags
        // are set for a tap behind it.
        m_friendBook.OnPressed(cursor);
        PressFriends(cursor);
    } else {
        for (_st_Item_List& row : m_friendRows)
            for (_st_Item* entry : {&row.m_itemA, &row.m_itemB})
                if (Is(ch, entry->m_pBtnInvite))
                    StopClipOnFrame(entry->m_pBtnInvite, 1);
    }
    // The menu bar is told about the press whichever branch ran above.
    if (m_pMenuBar)
        m_pMenuBar->onPressed(path, ch, controller, cursor);
    return true;
}

bool DlgFriendList::onReleased(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor)
{
    DlgBase::onReleased(path, ch, controller, cursor);
    if (m_pMenuBar)
        m_pMenuBar->onReleased(path, ch, controller, cursor);
    if (Is(ch, m_pBtnCamera)) {
        StopClipOnFrame(m_pBgCamera01, 0);
    } else if (Is(ch, m_pRecommendScroll)) {
        ReleaseRecommended();
        m_recommendBook.OnReleased(cursor);
    } else if (Is(ch, m_pFriendScroll)) {
        // Not tied to the add-player panel, unlike the press, so a highlight is still cleared if
        // the panel has opened in between.
        RedrawFriendsPlain();
        // Only a button still on its pressed frame goes back to frame 0. A search button that was
        // disabled on frame 2 therefore stays disabled.
        m_friendBook.OnReleased(cursor);
    } else if (ch && ch->get_current_frame() == 1 &&
               (Is(ch, m_pBtnAdd) || Is(ch, m_pBtnLeft) || Is(ch, m_pBtnRight) || Is(ch, m_pBtnSearch) ||
                Is(ch, m_pBtnMail) || Is(ch, m_pBtnSina) || Is(ch, m_pBtnTencent) || Is(ch, m_pBtnFacebook) ||
                Is(ch, m_pBtnTwitter))) {
        StopClipOnFrame(const_cast<fplayer::character*>(ch), 0);
    } else {
        for (_st_Item_List& row : m_friendRows)
            for (_st_Item* entry : {&row.m_itemA, &row.m_itemB})
                if (Is(ch, entry->m_pBtnInvite))
                    StopClipOnFrame(entry->m_pBtnInvite, 0);
    }
    return true;
}

bool DlgFriendList::onDragged(char*, const fplayer::character* ch, int, const RoradeVO::Cursor& cursor)
{
    if (Is(ch, m_pRecommendScroll)) {
        m_recommendBook.OnDragged(cursor);
        return true;
    }
    if (Is(ch, m_pFriendScroll)) {
        // With the panel open the drag is swallowed: the book doesn't move, but the event still
        // counts as handled.
        if (AddPanelHidden(m_pAddPlayerPanel))
            m_friendBook.OnDragged(cursor);
        return true;
    }
    return false;
}

void DlgFriendList::CommonClickEnd(char* path, const fplayer::character* ch, int controller,
                                   const RoradeVO::Cursor& cursor)
{
    // Ends an ordinary click by closing the player card. Paths that have just opened a card must
    // return without coming here, or it would vanish at once.
    HidePlayerCard();
    if (m_pMenuBar)
        m_pMenuBar->onClicked(path, ch, controller, cursor, this);
}

void DlgFriendList::OpenPortalPage(const char* page, const char* params)
{
    // The flag goes up last, when page and parameters are in place. A null params leaves the
    // parameters of an earlier call unchanged.
    g_strReefGemPage = page;
    if (params)
        g_strReefGemParams = params;
    g_showReefGemPlus = true;
}

bool DlgFriendList::onClicked(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor)
{
    // Clicks are refused while an effect runs, before any state is touched.
    if (EffectRunning())
        return false;
    // A click anywhere but on the name field ends text entry, and it does so before the click
    // itself is acted on.
    if (!Is(ch, m_pBtnNameField))
        FinishTyping();
    // The tip goes away with the next click. This has to come before the search branch, because
    // SearchByName may show it again.
    if (m_pSearchTip && m_pSearchTip->m_visible)
        m_pSearchTip->m_visible = false;
    if (Is(ch, m_pBtnTab01) || Is(ch, m_pBtnTab02)) {
        // The tab flag and the view are set before ShowUI is called. Both tabs lead to the same
        // view and differ only in this flag.
        m_bRecommendTab = Is(ch, m_pBtnTab01);
        m_curView = VIEW_ADD_PLAYER;
        ShowUI(VIEW_ADD_PLAYER);
    } else if (Is(ch, m_pBtnCamera)) {
        ParamList params;
        params.set(HttpStr("type"), "friendlist", true);
        if (Game* game = Game::getInstance())
            game->PhotoAndShare(params, nullptr);
        SaveCameraTipConfig(1);
    } else if ((Is(ch, m_pBtnLeft) || Is(ch, m_pBtnRight)) && AddPanelHidden(m_pAddPlayerPanel)) {
        if (m_friendBook.m_itemCount >= 1) {
            // The arrows start a paging move instead of jumping. Left runs at +1 and right at -1,
            // and the travelled distance starts again from zero.
            m_friendBook.m_moveState = BookImpl::MOVE_PAGING;
            m_friendBook.m_pagedDistance = 0;
            m_friendBook.m_speed = Is(ch, m_pBtnLeft) ? 1.0f : -1.0f;
        }
    } else if (Is(ch, m_pBtnNameField)) {
        // A second tap while the box is active changes nothing, so text already typed is kept.
        // Otherwise the old name is dropped and the search button is armed again.
        if (m_pEditBox && !m_pEditBox->IsActive()) {
            StopClipOnFrame(m_pBtnSearch, 0);
            m_bSearchArmed = true;
            m_searchName.clear();
            SetText(m_pTxtNameField, "");
            SetText(m_pTxtSearchHint, "");
            m_pEditBox->SetValue("");
            m_pEditBox->SetActive(true);
        }
    } else if (Is(ch, m_pBtnMail)) {
        InviteByMail();
    } else if (Is(ch, m_pBtnSina) || Is(ch, m_pBtnTencent)) {
        PickSnsFriends(Is(ch, m_pBtnSina) ? 0 : 1);
    } else if (Is(ch, m_pBtnFacebook)) {
        if (InputInMatch()) {
            Notice(330);
        } else {
            vkrn::vkrn_client* client = InputClient();
            const std::string text = FillText(CStringManager::GetString(1911),
                                              {client ? client->GetCurUserName() : ""}, 1023);
            TryInviteFriendsFacebookSDK(text.c_str());
        }
    } else if (Is(ch, m_pBtnTwitter)) {
        if (InputInMatch())
            Notice(330);
        else
            OpenPortalPage("invite_sns_friends_new", "sns=twitter");
    } else if (Is(ch, m_pBtnSearch)) {
        if (m_bSearchArmed)
            SearchByName();
    } else if (Is(ch, m_pBtnAdd)) {
        if (InputInMatch())
            Notice(330);
        else
            OpenPortalPage("search_player", nullptr);
    } else if (Is(ch, m_pRecommendScroll)) {
        // Three outcomes: a touch that was no tap is reported as not handled, a tap that opened a
        // card returns before CommonClickEnd can close it, and the rest falls through to the
        // common ending.
        const int taken = ClickRecommended(ch, cursor);
        if (taken == kClickNotTaken)
            return false;
        if (taken == kClickKeepsCard)
            return true;
    } else if (Is(ch, m_pFriendScroll) && AddPanelHidden(m_pAddPlayerPanel)) {
        // ClickFriends calls CommonClickEnd itself where it applies, so its result is returned
        // directly.
        return ClickFriends(ch, cursor);
    } else {
        for (_st_Item_List& row : m_friendRows)
            for (_st_Item* entry : {&row.m_itemA, &row.m_itemB})
                if (Is(ch, entry->m_pBtnInvite)) {
                    m_bRecommendTab = true;
                    m_curView = VIEW_ADD_PLAYER;
                    ShowUI(VIEW_ADD_PLAYER);
                }
    }
    CommonClickEnd(path, ch, controller, cursor);
    return true;
}

void DlgFriendList::SearchByName()
{
    // An empty name shows the tip and leaves the button armed, so the player can type and try
    // again.
    if (m_searchName.empty()) {
        SetText(RoradeVO::Find("text", m_pSearchTip ? m_pSearchTip : m_pDlgChr), CStringManager::GetString(378));
        SetClipVisible(m_pSearchTip, true);
        return;
    }
    // One search per typed name: the button is disabled before the request goes out, and tapping
    // the name field arms it again.
    StopClipOnFrame(m_pBtnSearch, 2);
    m_bSearchArmed = false;
    vkrn::vkrn_client* client = InputClient();
    if (!client)
        return;
    // The name is compared exactly, case included, with the friends already known. A match shows
    // notice 547 and sends no request.
    for (uint32_t i = 0; i < client->GetFriendCount(); ++i)
        if (const vkrn::User* known = client->GetFriendByIndex(i))
            if (const char* name = known->GetName(); name && m_searchName == name) {
                Notice(547);
                return;
            }
    if (!client->AddFriendByName(m_searchName.c_str(), false))
        Notice(327);
}

void DlgFriendList::InviteByMail()
{
    vkrn::vkrn_client* client = InputClient();
    // The address is emptied so that none from an earlier mail remains. Without a session the user
    // name in the body is filled in as empty text.
    g_emailAddress.clear();
    g_emailSubject = CStringManager::GetString(814);
    g_emailBody = FillText(CStringManager::GetString(815), {client ? client->GetCurUserName() : ""}, kMailBodyBytes);
    if (ReefgemPlusWebService* web = ReefgemPlusWebService::s_instance.get()) {
        ParamList config;
        std::string link;
        // The link is appended only if the service returns the configuration and the entry can be
        // read from it. The mail goes out without it otherwise.
        if (web->getConfig("download_url", config, nullptr) && config.get(HttpStr("download_url"), link, true))
            g_emailBody += "\n" + link;
    }
    // Raised after subject and body are complete, since it signals that the mail can be opened.
    g_bGoToEmail = true;
}

void DlgFriendList::PickSnsFriends(int network)
{
    if (InputInMatch()) {
        Notice(330);
        return;
    }
    CGM* cgm = CGM::s_instance.get();
    auto* sns = cgm ? dynamic_cast<DlgSnsFriends*>(cgm->GetDlg(CGM::DLG_SNS_FRIENDS)) : nullptr;
    if (!sns)
        return;
    sns->SetSnsForShare(false, nullptr, nullptr);
    // The network is 0 for the Sina button and 1 for the Tencent button. Friends are cleared and
    // loaded again only when it changes, and opening the same network twice keeps the list.
    if (sns->m_network != network) {
        sns->m_network = network;
        sns->ClearFriends();
        sns->FillFriendWithNewData();
    }
    sns->Show(true);
}

int DlgFriendList::ClickRecommended(const fplayer::character*, const RoradeVO::Cursor& cursor)
{
    m_recommendBook.OnClicked(cursor);
    // The state is read after OnClicked, which decides whether the touch was a tap. Anything else,
    // such as the end of a scroll, is left to the caller as not taken.
    if (m_recommendBook.m_moveState != BookImpl::MOVE_CLICKED)
        return kClickNotTaken;
    // Each row shows the records its refill gave it, scrolled or not.
    const int first = std::max(m_recommendBook.m_shownFirst, 0);
    for (size_t r = 0; r < m_recommendRows.size(); ++r) {
        _st_Item_List& row = m_recommendRows[r];
        // Record index of the row's first entry. With first at 4, row 1 starts at record 6 and its
        // second entry shows record 7, matching the lookup in displayCallback.
        const size_t a = size_t(first) + 2 * r;
        _st_Item* entries[2] = {&row.m_itemA, &row.m_itemB};
        // Pass 0 tries the invite buttons of both entries and pass 1 the entries themselves, so a
        // tap on a button doesn't open the card.
        for (int pass = 0; pass < 2; ++pass)
            for (int e = 0; e < 2; ++e) {
                const size_t index = a + size_t(e);
                // The last row may have only one record, and rows past the end have none.
                if (index >= m_recommended.size())
                    continue;
                const UserInfo_V2& record = m_recommended[index];
                fplayer::character* target = pass == 0 ? entries[e]->m_pBtnInvite : entries[e]->m_pClip;
                if (!Hit(target, cursor))
                    continue;
                DlgBase::PlayClickSfx(target, 0, &cursor);
                vkrn::vkrn_client* client = InputClient();
                if (pass == 0) {
                    // A request is sent only if the player is not a friend yet. The tap counts as
                    // done either way.
                    if (client && !client->GetFriend(record.m_userId))
                        client->AddFriend(record.m_userId, false);
                    return kClickDone;
                }
                if (CGM* cgm = CGM::s_instance.get()) {
                    // The rectangle comes from the last time displayCallback drew this entry's
                    // portrait.
                    eng::core::rect<int> at = entries[e]->m_rect;
                    cgm->AddFriend(at, record.m_userId, record.m_name.c_str(), this, true, false);
                }
                // The caller skips CommonClickEnd for this result in order to keep the card, so
                // the menu bar has to get the click here.
                if (m_pMenuBar)
                    m_pMenuBar->onClicked(nullptr, target, 0, cursor, this);
                return kClickKeepsCard;
            }
    }
    return kClickDone;
}

void DlgFriendList::ClickChatButton(_st_Item& entry)
{
    // The button is used without a null check below, so callers must pass an entry that has one.
    // ClickFriends does, because its hit test has already succeeded on that clip.
    DlgBase::PlayClickSfx(entry.m_pBtnChat, 0, nullptr);
    const vkrn::User* user = entry.m_pUser;
    // The friend may have gone offline since the button was drawn, so the state is checked again
    // at the tap.
    if (!user || !user->IsOnline() || entry.m_pBtnChat->get_current_frame() == 2)
        return;
    if (entry.m_bWhisperMode) {
        // Id and name are copied before the whisper window opens, so neither depends on the friend
        // object while the screens change.
        const _UserId id = user->m_userId;
        const std::string name = user->GetName() ? user->GetName() : "";
        if (CGM* cgm = CGM::s_instance.get())
            cgm->SendWhisper(id, name.c_str());
        Show(true);
        return;
    }
    // Catches a friend who started playing after the entry was filled. The button gets the playing
    // text and is disabled instead of sending an invitation.
    if (user->IsPlaying()) {
        if (entry.m_pTxtChat && m_pMenu)
            m_pMenu->SetSWFText(entry.m_pTxtChat, CStringManager::GetString(325), eng::video::SColor(0));
        StopClipOnFrame(entry.m_pBtnChat, 2);
        return;
    }
    Game* game = Game::getInstance();
    vkrn::vkrn_client* client = InputClient();
    LGM* lgm = LGM::s_instance.get();
    DlgBase* waiting = lgm ? lgm->GetDlg(LGM::DLG_WAITING) : nullptr;
    if (!game)
        return;
    // An invitation with true needs a matching game, a visible waiting room and a local user who
    // is not an observer. Failing that, being in a game sends it with false, and otherwise nothing
    // is sent.
    if (game->IsForMatching() && client && !client->GetCurUser().IsObserver() && waiting && waiting->IsShow())
        game->SendInviteMsg(user->m_userId, true);
    else if (InputInMatch())
        game->SendInviteMsg(user->m_userId, false);
}

bool DlgFriendList::ClickFriends(const fplayer::character* ch, const RoradeVO::Cursor& cursor)
{
    m_friendBook.OnClicked(cursor);
    // A touch that ended as a scroll is reported as not handled, and no entry is examined.
    if (m_friendBook.m_moveState != BookImpl::MOVE_CLICKED)
        return false;
    for (_st_Item_List& row : m_friendRows)
        for (_st_Item* entry : {&row.m_itemA, &row.m_itemB}) {
            if (Hit(entry->m_pBtnChat, cursor)) {
                // The chat button must also have been pressed at the start of the touch. Skipping
                // to the next entry here keeps a disabled button from opening the card beneath it.
                if (!entry->m_bChatPressed)
                    continue;
                ClickChatButton(*entry);
                CommonClickEnd(nullptr, ch, 0, cursor);
                return true;
            }
            const bool onEntry = entry->m_pClip && row.m_itemA.m_pClip && row.m_itemA.m_pClip->m_visible &&
                                 DlgBase::IsCursorOnChr(entry->m_pClip, 0, cursor);
            // Sliding onto an entry is not enough: the touch must have begun on it, as recorded by
            // PressFriends.
            if (!onEntry || !entry->m_bEntryPressed)
                continue;
            DlgBase::PlayClickSfx(entry->m_pClip, 0, &cursor);
            if (entry->m_pUser) {
                if (CGM* cgm = CGM::s_instance.get()) {
                    // The position is taken from the clip at the moment of the tap, whereas the
                    // recommended grid uses a rectangle stored while drawing.
                    eng::core::rect<int> at = ClipScreenRect(entry->m_pClip);
                    const _UserId id = entry->m_pUser->m_userId;
                    const std::string name = entry->m_pUser->GetName() ? entry->m_pUser->GetName() : "";
                    cgm->AddFriend(at, id, name.c_str(), this, true, false);
                }
            } else {
                m_bRecommendTab = true;
                m_curView = VIEW_ADD_PLAYER;
                ShowUI(VIEW_ADD_PLAYER);
            }
            // Returns without CommonClickEnd, which would hide the card that was just opened.
            return true;
        }
    // The tap hit nothing usable, such as a gap or a disabled button, so it just closes an open
    // card and reaches the menu bar.
    CommonClickEnd(nullptr, ch, 0, cursor);
    return true;
}
