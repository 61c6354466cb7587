// The home screen's touches: the gate, the pressed looks, the "more" menu's entries (picked by
// where the finger went down and still is), the button column and the click table.
#include "Game/menu/DlgAquarium.h"
#include "Game/menu/DlgGuildHomepage.h"
#include "Game/menu/DlgGuildList.h"
#include "Game/menu/DlgGuildCreat.h"
#include "Game/menu/DlgFriendList.h"

#include "Game/Network/CGameSession.h"
#include "Game/Network/GameSessionGlobals.h"
#include "Game/app/GameThread.h"
#include "Game/game/Aquarium/Aquarium.h"
#include "Game/game/Game.h"
#include "Game/menu/CFlexibleMenu.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/DlgChestShop.h"
#include "Game/menu/DlgMenuBar.h"
#include "Game/menu/DlgNoticeBoard.h"
#include "Game/menu/DlgRankList.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuDialogs.h"
#include "Game/menu/MenuLGM.h"
#include "Game/menu/MenuServices.h"
#include "Game/menu/UIWaitMgr.h"
#include "Game/menu/VisitInfoModel/WebServiceData.h"
#include "base/thread/Logger.h"

#include <algorithm>
#include <cmath>

namespace {

// Turns touches on the home screen into screen changes, menu moves and server requests. Press,
// release and click each pass TouchRefused first, then reach the menu bar and DlgBase; a drag
// skips both the gate and the menu bar. A press on the scroll area records the entry under the
// finger and the start point, drags add the distance, and the click combines them to choose an
// entry. Other clicks go through ClickTable, which compares the touched character with the known
// buttons. Dialogs are fetched by slot at each use, and a missing manager or dialog makes that
// step do nothing.
DlgBase* AquaInputLgmDlg(unsigned slot)
{
    LGM* lgm = LGM::s_instance.get();
    return lgm ? lgm->GetDlg(slot) : nullptr;
}

DlgBase* AquaInputCgmDlg(unsigned slot)
{
    CGM* cgm = CGM::s_instance.get();
    return cgm ? cgm->GetDlg(slot) : nullptr;
}

} // namespace

// Blocks touches while a wait is up or an effect plays. A missing wait manager counts as not
// waiting, so the effect alone then decides.
bool DlgAquarium::TouchRefused()
{
    UIWaitMgr* waits = UIWaitMgr::s_instance.get();
    return (waits && waits->IsWaiting()) || EffectRunning();
}

bool DlgAquarium::onPressed(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor)
{
    if (TouchRefused())
        return false;
    if (ch && ch == m_pMoreScroll)
        PressMoreMenu(controller, cursor);
    if (m_pMenuBar)
        m_pMenuBar->onPressed(path, ch, controller, cursor);
    return DlgBase::onPressed(path, ch, controller, cursor);
}

bool DlgAquarium::onReleased(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor)
{
    if (TouchRefused())
        return false;
    // Every lit entry is reset, not just the pressed one, because the finger may lift somewhere
    // else. m_pressedEntry is left alone for SetButtonGroupOnClicked.
    for (fplayer::character* entry : m_pEntries)
        if (entry && entry->get_current_frame() == 1)
            entry->goto_frame(0);
    if (m_pMenuBar)
        m_pMenuBar->onReleased(path, ch, controller, cursor);
    return DlgBase::onReleased(path, ch, controller, cursor);
}

bool DlgAquarium::onDragged(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor)
{
    // Keeps the farthest reach on either axis, not the final offset. A press at (100,100) dragged
    // to (130,90) and back still counts as 30, so a scroll that ends where it began is not taken
    // for a tap.
    if (ch && ch == m_pMoreScroll)
        m_dragDistance = std::max({m_dragDistance, std::fabs(cursor.x - m_pressX), std::fabs(cursor.y - m_pressY)});
    return DlgBase::onDragged(path, ch, controller, cursor);
}

// Starts a new gesture for the more menu. The old distance and entry are cleared first, so a press
// between entries leaves -1 and the later click does nothing.
void DlgAquarium::PressMoreMenu(int controller, const RoradeVO::Cursor& cursor)
{
    m_dragDistance = 0;
    m_pressedEntry = -1;
    for (int i = 0; i < kMoreEntries; ++i) {
        fplayer::character* entry = m_pEntries[i];
        if (entry && entry->m_visible && IsCursorOnChr(entry, controller, cursor)) {
            entry->goto_frame(1);
            m_pressedEntry = i;
            // The first visible hit wins, so where entries overlap the lower index is chosen and a
            // single entry lights up.
            break;
        }
    }
    m_pressX = cursor.x;
    m_pressY = cursor.y;
}

void DlgAquarium::PlayClickSfx(fplayer::character* ch, int controller, const RoradeVO::Cursor* cursor)
{
    // Silent here because SetButtonGroupOnClicked plays the sound itself, once it knows that an
    // entry was really chosen.
    if (ch && m_pMoreMenu && ch == Find("btn", m_pMoreMenu))
        return;
    if (ch && (ch == GetCommonBtn(2) || ch == m_pMoreClose)) {
        PlayClickCloseSound(ch);
        return;
    }
    DlgBase::PlayClickSfx(ch, controller, cursor);
}

// Returns false only when the click is refused by the gate or by the visible cover; any other
// click counts as handled, even if no button matched. The order matters: open overlays are closed
// before the table runs, and the player card and DlgBase come after it.
bool DlgAquarium::onClicked(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor)
{
    if (TouchRefused())
        return false;
    if (fplayer::character* cover = Find("btnbackground"); cover && cover->m_visible)
        return false;
    if (m_pMain && m_pMain->m_visible && ch && ch == m_pMainSet)
        OpenSubmenu(kSettingsCategory);
    if (m_pMenuBar)
        m_pMenuBar->onClicked(path, ch, controller, cursor, this);
    g_isCreateMap = false;
    g_bPlayWithFriend = false;
    // A click while the message board is open closes it first, whatever was touched. The message
    // clip returns only if the board is unlocked.
    if (DlgBase* board = AquaInputLgmDlg(LGM::DLG_MESSAGE_BOARD); board && board->IsShow()) {
        board->ShowNotEffect(false);
        SetClipVisible(m_pMessage, MessageBoardUnlocked());
    }
    if (m_pFlexibleMenu && !m_pFlexibleMenu->IsChildOf(ch))
        m_pFlexibleMenu->InitAnim();
    bool endsEarly = false;
    // The table's return value is not used here; only endsEarly stops the steps below.
    ClickTable(ch, cursor, endsEarly);
    if (endsEarly)
        return true;
    if (DlgBase* card = AquaInputCgmDlg(CGM::DLG_PLAYER_LINK); card && card->IsShow())
        card->Show(false);
    DlgBase::onClicked(path, ch, controller, cursor);
    return true;
}

void DlgAquarium::OpenSubmenu(int category)
{
    auto* submenu = dynamic_cast<DlgSubmenu*>(AquaInputLgmDlg(kSubmenuSlot));
    if (!submenu)
        return;
    submenu->SetLastDlg(this);
    submenu->SetMenuType(category);
    submenu->Show(true);
}

// Hides this screen before showing the next and records it as the one to go back to. A null screen
// returns before the hide, so the player is never left without either.
void DlgAquarium::OpenScreen(DlgBase* screen)
{
    if (!screen)
        return;
    Show(false);
    screen->SetLastDlg(this);
    screen->Show(true);
}

// The first match decides, and true means the touch belonged to a known button even if its dialog
// was missing. endsEarly is written only by the top-up button, so the caller must start it at
// false.
bool DlgAquarium::ClickTable(const fplayer::character* ch, const RoradeVO::Cursor& cursor, bool& endsEarly)
{
    if (!ch)
        return false;
    if (ch == m_pXiaomiBtn)
        return true;
    if (ch == m_pCurRewardBtn) {
        if (m_pOnlineReward)
            m_pOnlineReward->Show(true);
        return true;
    }
    if (ch == m_pCurRankBtn) {
        OpenScreen(AquaInputLgmDlg(kRankHomeSlot));
        return true;
    }
    if (ch == m_pGiftBtn) {
        if (CGameSession* session = CGameSession::s_instance.get())
            session->SendActionLog(kLogGift);
        OpenSubmenu(kGiftCategory);
        ClearFunctionTip(2);
        return true;
    }
    if (ch == m_pFoodBtn) {
        DlgBase* feed = AquaInputLgmDlg(kFeedSlot);
        // The more-fish button is hidden only when the feed dialog really opens; a tap while it is
        // already showing changes nothing.
        if (feed && !feed->IsShow()) {
            SetMoreFishButtonVisible(false);
            feed->Show(true);
        }
        return true;
    }
    if (ch == m_pMessageBtn) {
        DlgBase* board = AquaInputLgmDlg(LGM::DLG_MESSAGE_BOARD);
        if (board && !board->IsShow()) {
            if (DlgBase* reward = AquaInputCgmDlg(CGM::DLG_REWARD); reward && reward->IsShow())
                reward->Show(false);
            board->Show(true);
            SetClipVisible(m_pMessage, false);
        }
        return true;
    }
    if (ch == m_pProgressBtn) {
        DlgBase* task = AquaInputLgmDlg(kTaskSlot);
        if (task && !task->IsShow())
            OpenScreen(task);
        return true;
    }
    for (int i = 0; i < 2; ++i)
        if (ch == m_pPageBtn[i]) {
            if (Aquarium* tank = Aquarium::s_instance.get())
                i == 0 ? tank->PrePage() : tank->NextPage();
            // Runs after the page turn so that the page controls follow the tank's new page.
            CheckPageInfo(false);
            return true;
        }
    // Uses the same dialog slot as the progress button, but shows it over the home screen instead
    // of replacing it through OpenScreen.
    if (ch == m_pTaskBtn) {
        DlgBase* task = AquaInputLgmDlg(kTaskSlot);
        if (task && !task->IsShow())
            task->Show(true);
        ClearFunctionTip(1);
        return true;
    }
    if (ch == m_pPullBtn) {
        TogglePull();
        ClearFunctionTip(6);
        return true;
    }
    if (ch == m_pMoreClose) {
        CloseMoreMenu();
        return true;
    }
    if (ch == m_pColumnUp || ch == m_pColumnDown) {
        ScrollColumn(ch == m_pColumnUp);
        return true;
    }
    if (ch == m_pMoreScroll) {
        // Past the limit the gesture was a scroll, so no entry fires, though the touch still
        // counts as handled.
        if (m_dragDistance < kEntryDragLimit)
            SetButtonGroupOnClicked(0, cursor);
        return true;
    }
    // Visibility is part of the match: with the offer hidden, the touch falls through and ends as
    // unmatched.
    if (ch == m_pFirstTopUpBtn && m_pFirstTopUp && m_pFirstTopUp->m_visible) {
        CGM* cgm = CGM::s_instance.get();
        // Once the gift is claimed the offer leads to the reward ladder.
        WebServiceData* data = WebServiceData::s_instance.get();
        const bool claimed = data && data->CopyFirstRecharge().status == 2;
        DlgBase* gift = cgm ? cgm->GetDlg(claimed ? CGM::DLG_FIRST_CONSUME : CGM::DLG_RECHARGE_GIFT) : nullptr;
        if (gift) {
            gift->SetLastDlg(this);
            gift->Show(true);
        }
        return true;
    }
    if (ch == m_pTopUpBtn) {
        SetClipVisible(m_pPacks, false);
        GoToRecharge(this);
        ClearFunctionTip(12);
        // Makes onClicked return at once, so the player card is not closed and DlgBase does not
        // see this click.
        endsEarly = true;
        return true;
    }
    if (ch == m_pNoticeBtn) {
        if (auto* notices = dynamic_cast<DlgNoticeBoard*>(AquaInputCgmDlg(CGM::DLG_NOTICE_BOARD)))
            notices->ShowNoticeByIdx(m_curNoticeIndex);
        return true;
    }
    if (ch == m_pPackBtn) {
        // One button covers both packs, so the cursor position tells them apart. A tap on neither
        // leaves the packs showing.
        const bool onFirst = m_pPackChoice[0] && IsCursorOnChr(Find("btn", m_pPackChoice[0]), 0, cursor);
        const bool onSecond = m_pPackChoice[1] && IsCursorOnChr(Find("btn", m_pPackChoice[1]), 0, cursor);
        if (onFirst) {
            SetClipVisible(m_pPacks, false);
            GoToRecharge(this);
            ClearFunctionTip(12);
        } else if (onSecond) {
            SetClipVisible(m_pPacks, false);
            if (DlgBase* guide = AquaInputLgmDlg(kGuideSlot)) {
                // The two must not lead back to each other.
                if (GetLastDlg() == guide)
                    SetLastDlg(nullptr);
                else
                    guide->SetLastDlg(this);
                guide->Show(true);
            }
        }
        return true;
    }
    return false;
}

void DlgAquarium::SetButtonGroupOnClicked(int controller, const RoradeVO::Cursor& cursor)
{
    const int index = m_pressedEntry;
    // Needs the finger to be still on the entry it pressed; sliding onto a neighbour chooses
    // neither. The index is tested first because -1 would read outside the array.
    if (index < 0 || index >= kMoreEntries || !IsCursorOnChr(m_pEntries[index], controller, cursor))
        return;
    PlayClickNormalSound(m_pEntries[index]);
    MoreMenuEntryActs(index);
}

// A member goes to the guild's home page; anyone else to the guild list, once the guild-stone
// store it shows is known.
void DlgAquarium::OpenGuildEntry()
{
    CGameSession* session = CGameSession::s_instance.get();
    if (!session)
        return;
    // Asked for only while the list is empty, so later visits reuse what has arrived.
    if (Game* game = Game::getInstance(); game && game->m_guildUpgradeActivity.empty())
        session->SendGetGuildUpgradeActivity();
    CGM* cgm = CGM::s_instance.get();
    if (const GUILD* guild = session->m_client.GetCurUserGuild(); guild && guild->id != 0) {
        auto* home = cgm ? dynamic_cast<DlgGuildHomepage*>(cgm->GetDlg(CGM::DLG_GUILD_HOMEPAGE)) : nullptr;
        if (home && !home->IsShow())
            home->ShowMyGuildHomepage();
        // A member stops here even if the home page is missing or already open, and never falls
        // through to the guild list.
        return;
    }
    if (session->GetStoreInMap(g_guildStoneId)) {
        DlgGuildList::ShowGuildList(this);
        return;
    }
    // Set before the request goes out, so the mark already stands when the reply comes.
    m_guildListPending = true;
    session->SendGetSpecificStore(unsigned(g_guildStoneId));
}

void DlgAquarium::MoreMenuEntryActs(int index)
{
    auto openIfHidden = [this](unsigned slot) {
        DlgBase* screen = AquaInputLgmDlg(slot);
        if (screen && !screen->IsShow())
            OpenScreen(screen);
    };
    switch (index) {
    case 0: openIfHidden(kGallerySlot); break;
    case 1: openIfHidden(kSettingSlot); break;
    case 2:
        // The rank list opens on its first board, as the ranking sub-menu opens it.
        if (auto* ranks = dynamic_cast<DlgRankList*>(AquaInputLgmDlg(kRankListSlot)); ranks && !ranks->IsShow()) {
            // Does OpenScreen's steps by hand, because ShowTarRankList takes the place of the
            // plain Show(true).
            Show(false);
            ranks->SetLastDlg(this);
            ranks->ShowTarRankList(0);
        }
        break;
    case 3: LOG_N("DlgAquarium: the channel's own entry\n"); break;
    case 4: OpenPortalPage("suggest"); break;
    case 5:
        if (IsCanAccessReefgem())
            OpenPortalPage("");
        break;
    case 6: OpenGuildEntry(); break;
    case 7: openIfHidden(kGuideSlot); break;
    case 8:
        if (IsCanAccessReefgem())
            OpenPortalPage("mail");
        break;
    case 9:
        if (CGameSession* session = CGameSession::s_instance.get())
            session->SendActionLog(kLogHelp);
        OpenPortalPage("help");
        break;
    // Both entries share one shop dialog and differ only in the page chosen after it opens: 10
    // gives the shop, 11 the backpack tab. If the shop is already showing, its page is left as it
    // is.
    case 10:
    case 11:
        if (auto* shop = dynamic_cast<DlgChestShop*>(AquaInputLgmDlg(LGM::DLG_SHOP)); shop && !shop->IsShow()) {
            OpenScreen(shop);
            if (index == 10)
                shop->DisplayShop();
            else
                shop->DisplayChest(kBackpackTab);
        }
        break;
    default: break;
    }
}

// Only leaves a request in two globals and opens nothing itself. The page is written before the
// flag, so whoever sees the flag finds the right page; an empty string is passed on as it is.
void DlgAquarium::OpenPortalPage(const char* page)
{
    g_strReefGemPage = page;
    g_showReefGemPlus = true;
}

void DlgAquarium::TogglePull()
{
    if (!m_pMoreMenu || !m_pPullBtn)
        return;
    // The button's frame holds the open state: 0 is closed, 1 is open. Frame and visibility are
    // set together from this one value.
    const bool open = m_pPullBtn->get_current_frame() == 0;
    m_pPullBtn->goto_frame(open ? 1 : 0);
    m_pMoreMenu->m_visible = open;
}

void DlgAquarium::SetMoreListVisible(bool visible)
{
    if (visible)
        SetClipVisible(m_pMoreMenu, true);
    else
        CloseMoreMenu();
}

void DlgAquarium::CloseMoreMenu()
{
    // The frame must go back along with the menu, since TogglePull reads it. Left at 1, the next
    // tap would "close" a hidden menu and opening would take a second tap.
    SetClipFrame(m_pPullBtn, 0);
    SetClipVisible(m_pMoreMenu, false);
}

void DlgAquarium::ScrollColumn(bool up)
{
    if (!m_pColumn)
        return;
    const float y = GetClipMember(m_pColumn, "_y");
    // Up raises y and down lowers it, so m_columnTop is the larger bound. With top 0, bottom -150
    // and a page of 100, two steps down give -100 and then -150, and one step up gives -50.
    SetClipMember(m_pColumn, "_y", up ? std::min(y + m_columnPage, m_columnTop) : std::max(y - m_columnPage, m_columnBottom));
    UpdateColumnArrows();
}

void DlgAquarium::UpdateColumnArrows()
{
    if (!m_pColumn)
        return;
    const float y = GetClipMember(m_pColumn, "_y");
    // An arrow shows only while the column is more than the margin away from that end, so a tiny
    // leftover offset does not offer a scroll. With top 0 and a margin of 5, y = -3 hides the up
    // arrow and y = -50 shows it.
    SetClipVisible(m_pColumnUp, y < m_columnTop - kColumnArrowMargin);
    SetClipVisible(m_pColumnDown, y > m_columnBottom + kColumnArrowMargin);
}

void DlgAquarium::ClearFunctionTip(int id)
{
    UnlockFunctionMgr* unlocks = UnlockFunctionMgr::s_instance.get();
    const auto* button = unlocks ? unlocks->GetButtonDataThatNeedsFunctionTip() : nullptr;
    // Acts only if the waiting tip belongs to this button and the tipped progress has reached its
    // id. With tip 6 waiting, a tap that passes 2 leaves it alone; with progress at 5, even 6
    // returns here.
    if (!button || button->m_id != id || unlocks->GetFuncTippedConfig() < id)
        return;
    m_greenTip.Hide();
    unlocks->SaveFuncTippedAndClickedConfig(id, false);
    unlocks->SetForceUpdateFunction(true);
}
