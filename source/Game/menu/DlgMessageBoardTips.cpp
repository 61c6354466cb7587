// The message board's to-do tips: the day's login reward, sign-in, free card draws, flirting and
// daily challenges, rebuilt in two steps (seven tips at once, the card tips once the lottery
// data is current), counted for the badges and tapped to open what settles them.
#include "Game/menu/DlgMessageBoard.h"

#include "Game/Network/CGameSession.h"
#include "Game/engine/2d/IconMgr.h"
#include "Game/engine/3d/Display.h"
#include "Game/game/Game.h"
#include "Game/game/GameModeRules.h"
#include "Game/game/GameModes.h"
#include "Game/game/LottoState.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/DlgAquarium.h"
#include "Game/menu/DlgFriendList.h"
#include "Game/menu/InterruptMgr.h"
#include "Game/menu/Marry/CMarriageMgr.h"
#include "Game/ui/MarriageConfig.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuDialogs.h"
#include "Game/menu/MenuLGM.h"
#include "Game/menu/MenuServices.h"
#include "Game/strings/MenuText.h"
#include "Game/strings/TextFiller.h"
#include "eng/IDevice.h"
#include "eng/video/C2DDriver.h"
#include "fplayer/src/fplayer/character.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <string>

namespace {

// Indexed by tip kind, 0 to 9. The last four are the challenge tips, whose icon SetTipData takes
// from the game mode instead.
const char* const kTipIcons[DlgMessageBoard::kFullTips] = {
    "texture/2d/symbol/gift.png",      "texture/2d/symbol/gift.png",       "texture/2d/symbol/greencard.png",
    "texture/2d/symbol/bluecard.png",  "texture/2d/symbol/purplecard.png", "texture/2d/symbol/heart02.png",
    "",                                "",                                 "",
    ""};
// Titles by tip kind, used by SetTipListItem when a tip carries no text of its own.
constexpr int kTipTitles[DlgMessageBoard::kFullTips] = {1235, 1850, 1823, 1824, 1825, 1826, 2031, 1967, 1970, 1972};
// The feature type each tip kind needs unlocked.
constexpr int kTipFeatures[DlgMessageBoard::kFullTips] = {1, 1, 8, 8, 8, 6, 4, 4, 4, 4};
// Lottery keys of the card tips, in the order of tip kinds 2, 3 and 4.
constexpr int kTipCardLottos[3] = {3, 4, 5};
// Game modes whose value24 equals this feed the challenge tips, kinds 6 to 9.
constexpr int kTipChallengeModeKind = 2;
constexpr int kTipOpenText = 1839;
constexpr int kTipDoneText = 1838;
constexpr int kTipLottoWait = 113;
// A tapped tip is logged as this base plus its kind, so kind 5 logs 305.
constexpr int kTipLogBase = 300;
// The frame of a line whose tip is settled; an open tip uses frame 0.
constexpr int kTipLineDone = 2;

// Null both when the manager does not exist and when the dialog in the slot is of another type, so
// callers test the one result.
DlgReward* TipRewardCentre()
{
    CGM* cgm = CGM::s_instance.get();
    return cgm ? dynamic_cast<DlgReward*>(cgm->GetDlg(CGM::DLG_REWARD)) : nullptr;
}

DlgAquarium* TipHome()
{
    LGM* lgm = LGM::s_instance.get();
    return lgm ? dynamic_cast<DlgAquarium*>(lgm->GetDlg(LGM::DLG_AQUARIUM)) : nullptr;
}

// The kind indexes the tables above without a check, so it must be 0 to 9. Progress and text keep
// the defaults of the struct until the caller fills them.
DlgMessageBoard::_st_tip_data TipOfKind(int kind)
{
    DlgMessageBoard::_st_tip_data tip;
    tip.kind = kind;
    tip.icon = kTipIcons[kind];
    return tip;
}

// Open means something is left to do: 0 of 1 is open, 1 of 1 is not, and neither is 0 of 0.
bool TipOpen(const DlgMessageBoard::_st_tip_data& tip)
{
    return tip.done < tip.total;
}

// The card tip of one lottery kind: its free draws and how many the day holds.
DlgMessageBoard::_st_tip_data CardTip(const Game& game, int tipKind, int lotto)
{
    DlgMessageBoard::_st_tip_data tip = TipOfKind(tipKind);
    const auto free = game.m_mapFreeLotto.find(lotto);
    // A lottery without a record in the map counts as not drawn yet.
    tip.done = free == game.m_mapFreeLotto.end() ? 0 : free->second.usedCount;
    const std::vector<_st_lotto_currency_info>& records = game.m_lottoAskInfo.currencyInfo;
    // Stays at its defaults when the received list is too short to hold this lottery's index.
    _st_lotto_currency_info currency;
    if (size_t(lotto) < records.size())
        currency = records[size_t(lotto)];
    if (currency.freeFlag || tip.done >= 1) {
        // With a negative limit the total becomes what was already used: one draw used gives 1 of
        // 1, a settled tip, while none used gives 0 of 0, which CompleteTipRebuild drops.
        tip.total = currency.freeDrawLimit >= 0 ? currency.freeDrawLimit : tip.done;
    } else if (free != game.m_mapFreeLotto.end() &&
               (int64_t(free->second.nextFreeTime) <= int64_t(time(nullptr)) || free->second.freeNow)) {
        // Nothing used and no free flag: the draw counts once its waiting time has passed or
        // freeNow is set, and a negative limit then means a single draw. When neither holds, the
        // total keeps its default.
        tip.total = currency.freeDrawLimit >= 0 ? currency.freeDrawLimit : 1;
    }
    return tip;
}

} // namespace

void DlgMessageBoard::SetTipData()
{
    // First step of a rebuild. It puts in seven tips, login, sign-in, flirting and four
    // challenges, even where one has nothing to offer, because UpdateTipData recognises a finished
    // first step by that length. It also asks the server for the lottery data that the second step
    // waits for.
    m_tips.clear();
    m_tipRebuildPending = true;
    DlgReward* centre = TipRewardCentre();
    // Without the reward centre the login and sign-in tips stay at their default progress, yet
    // still get a total of 1.
    _st_tip_data login = TipOfKind(0);
    if (centre)
        login.done = centre->m_bLoginRewardTaken ? 1 : 0;
    login.total = 1;
    m_tips.push_back(login);
    _st_tip_data signIn = TipOfKind(1);
    if (centre)
        signIn.done = centre->IsTodayCheckIn() ? 1 : 0;
    signIn.total = 1;
    m_tips.push_back(signIn);

    Game* game = Game::getInstance();
    CGameSession* session = CGameSession::s_instance.get();
    // A request that could not go (a new login not yet in its room) has no answer to wait for.
    if (game && game->IsLottoInfoNeedRefresh() && session && session->SendAskLottoInfo())
        if (InterruptMgr* interrupts = InterruptMgr::s_instance.get())
            interrupts->SetOverTimeUIWait(kTipLottoWait, false);
    // AppendCardTips refuses to run while this map is empty, so an empty map has to be asked for
    // here.
    if (game && game->m_mapFreeLotto.empty() && session)
        session->SendGetFreeLottoInfo();

    _st_tip_data flirting = TipOfKind(5);
    CMarriageMgr* marriage = CMarriageMgr::s_instance.get();
    if (marriage && marriage->IsMarried()) {
        // The couple's flirting bits are kept per partner; comparing the user's id with the first
        // partner's picks the right half.
        const bool firstSide = session && session->m_client.GetCurUser().m_userId == marriage->m_partners[0];
        const unsigned bits = marriage->m_flirtingBits[firstSide ? 0 : 1];
        const int used = CMarriageMgr::GetCurFlirtingTime(bits, _iFlirtingTimesPerDay);
        // A negative result is taken as the whole day's allowance used, which makes the tip
        // settled rather than open.
        flirting.done = used < 0 ? _iFlirtingTimesPerDay : used;
        flirting.total = _iFlirtingTimesPerDay;
    }
    m_tips.push_back(flirting);

    // Gives the reference below an empty list to bind to when there is no game. As that list has
    // no entries, the loop does not reach its uses of game.
    static const std::vector<_st_game_mode_data> kNoModes;
    const std::vector<_st_game_mode_data>& modes = game ? game->GetGameModeInfo() : kNoModes;
    size_t next = 0;
    // Hands the matching modes out in list order: if entries 0, 3 and 5 match, kinds 6, 7 and 8
    // take them and kind 9 stays empty.
    for (int kind = 6; kind <= 9; ++kind) {
        while (next < modes.size() && modes[next].value24 != kTipChallengeModeKind)
            ++next;
        _st_tip_data tip = TipOfKind(kind);
        if (next < modes.size()) {
            const _st_game_mode_data& mode = modes[next];
            const auto times = game->m_mapChalngTimes.find(mode.modeId);
            // IsModeLocked is given the position in the list, while the challenge times are keyed
            // by modeId.
            if (!IsModeLocked(int(next)) && times != game->m_mapChalngTimes.end()) {
                tip.done = int32_t(times->second.used);
                tip.total = int32_t(times->second.limit);
                tip.text = MenuText(mode.nameKey.c_str());
                tip.icon = mode.text3.c_str();
            }
            // Moves on even when the mode was locked or had no times, so a later kind does not
            // take the same mode again.
            ++next;
        }
        m_tips.push_back(tip);
    }
}

void DlgMessageBoard::UpdateTipData()
{
    // Only a list that SetTipData built takes the card tips, so tips never pile up.
    if (!m_tipRebuildPending || m_tips.size() != size_t(kFullTips - 3))
        return;
    // While the lottery data is not ready this adds nothing, the list keeps its seven tips and the
    // rebuild stays pending, so a later call tries again.
    AppendCardTips();
    if (m_tips.size() == size_t(kFullTips))
        CompleteTipRebuild();
}

void DlgMessageBoard::AppendCardTips()
{
    // Adds the three card tips together or none, so the list is either seven or ten long.
    Game* game = Game::getInstance();
    if (!game || game->IsLottoInfoNeedRefresh() || game->m_mapFreeLotto.empty())
        return;
    for (int i = 0; i < 3; ++i)
        m_tips.push_back(CardTip(*game, 2 + i, kTipCardLottos[i]));
}

void DlgMessageBoard::CompleteTipRebuild()
{
    // Cleared because the filtered list below can happen to be seven long again, and the length
    // alone would then let UpdateTipData append the card tips a second time.
    m_tipRebuildPending = false;
    m_toDoCount = 0;
    std::vector<_st_tip_data> kept;
    for (const _st_tip_data& tip : m_tips) {
        // Drops tips with nothing to do in them and those whose feature is still locked, before
        // they can be counted for the badges.
        if (tip.total < 1 || !IsFunctionTypeUnlocked(kTipFeatures[tip.kind]))
            continue;
        if (TipOpen(tip))
            ++m_toDoCount;
        kept.push_back(tip);
    }
    std::stable_sort(kept.begin(), kept.end(), [](const _st_tip_data& a, const _st_tip_data& b) {
        // Open tips come first and kind decides within each group: open 1 and 5 with settled 0 and
        // 2 end up as 1, 5, 0, 2.
        if (TipOpen(a) != TipOpen(b))
            return TipOpen(a);
        return a.kind < b.kind;
    });
    m_tips = std::move(kept);
    // A list that is not on screen is left alone here.
    if (m_tipListClip && m_tipListClip->m_visible)
        RefreshTipListBook();
    char count[16];
    std::snprintf(count, sizeof count, "%d", m_toDoCount);
    const bool any = m_toDoCount > 0;
    if (!m_tabs.empty()) {
        SetClipVisible(m_tabs[0].badge, any);
        if (any)
            SetText(m_tabs[0].badgeText, count);
    }
    SetClipVisible(m_panelBadge, any);
    if (any)
        SetText(m_panelCountText, count);
    Game* game = Game::getInstance();
    // The badges of the board itself are already updated; the home screen's are not touched while
    // the player is in someone else's aquarium.
    if (game && game->m_bVisitingOtherAquarium)
        return;
    if (DlgAquarium* home = TipHome()) {
        // An empty text stands for no open tips, while the second call gets the number even when
        // it is 0.
        home->SetMsgBoardTipNum(any ? count : "");
        home->SetNewVisitInfoCountSWFText(m_toDoCount);
    }
}

int DlgMessageBoard::SetTipListItem(int slot, int index, int)
{
    // Fills one line clip, slot, with the tip at index. Every path returns index + 1, the tip for
    // the next slot, including those that had nothing to fill.
    if (slot < 0 || slot >= int(m_tipLines.size()))
        return index + 1;
    _st_tip_item& line = m_tipLines[size_t(slot)];
    if (index < 0 || index >= int(m_tips.size())) {
        SetClipVisible(line.line, false);
        return index + 1;
    }
    const _st_tip_data& tip = m_tips[size_t(index)];
    SetText(line.title, tip.text.empty() ? MenuText(kTipTitles[tip.kind]) : tip.text.c_str());
    if (TipOpen(tip)) {
        SetClipFrame(line.line, 0);
        SetText(line.progress, FillText(MenuText(kTipOpenText), {tip.done, tip.total}, 63).c_str());
    } else {
        SetClipFrame(line.line, kTipLineDone);
        // Passing the total twice keeps a settled line even: 3 used of 2 reads as 2 and 2.
        SetText(line.progress, FillText(MenuText(kTipDoneText), {tip.total, tip.total}, 63).c_str());
    }
    SetClipVisible(line.line, true);
    return index + 1;
}

void DlgMessageBoard::ClearTipList()
{
    for (_st_tip_item& line : m_tipLines)
        SetClipVisible(line.line, false);
}

void DlgMessageBoard::RefreshTipListBook()
{
    // The tips belong to the first tab, so a refresh under another tab must not bring their list
    // up.
    if (m_tab != 0)
        return;
    const int count = int(m_tips.size());
    m_tipList.m_bNeedsRebind = 1;
    m_tipList.SetItemCount(count);
    if (count > 0) {
        SetClipVisible(m_tipListClip, true);
        // The scroll bar group appears from the fourth tip on.
        SetClipVisible(FindUnder("bgScrollbargroup"), count > 3);
    }
    // Passes the list its own first index rather than 0, so a refresh does not ask for a jump to
    // the top.
    m_tipList.SetFirstItemIdx(m_tipList.m_firstItemIdx, false);
    m_tipList.UpdateMoveScope();
    m_tipList.Rebind();
    if (m_tipList.m_pSlotClip0 && m_tipList.m_pSlotClip1) {
        // The distance between the tops of two neighbouring slots includes the gap. Slots at 10
        // and 70 give a pitch of 60, so eight tips make a view of 180 over a content of 480.
        const float pitch = GetClipMember(m_tipList.m_pSlotClip1, "_y") - GetClipMember(m_tipList.m_pSlotClip0, "_y");
        m_tipList.m_scrollBar.Init(2, m_pMenu, m_tipList.m_pScrollBarClip, pitch * 3, pitch * float(count));
    }
}

bool DlgMessageBoard::onClickedTipList(int controller, const RoradeVO::Cursor& cursor)
{
    int line = -1;
    // Hidden lines are skipped, since they can still hold an earlier tip's place.
    for (size_t i = 0; i < m_tipLines.size(); ++i)
        if (m_tipLines[i].line && m_tipLines[i].line->m_visible &&
            IsCursorOnChr(m_tipLines[i].btn, controller, cursor)) {
            line = int(i);
            break;
        }
    if (line < 0)
        return false;
    const int index = m_tipList.m_firstItemIdx + line;
    if (index < 0 || index >= int(m_tips.size()))
        return true;
    // Copied out of the list, so whatever RunTip sets off cannot change it.
    const int kind = m_tips[size_t(index)].kind;
    if (CGameSession* session = CGameSession::s_instance.get())
        session->SendActionLog(uint32_t(kTipLogBase + kind));
    RunTip(kind);
    // Folds the board's panel away after the tip has opened its screen, then lets the home screen
    // show its board handle again.
    StopClipOnFrame(m_panel, 0);
    SetClipFrame(m_openBtn, 0);
    m_animState = ANIM_CLOSED;
    if (m_ownBoard)
        Show(false);
    if (DlgAquarium* home = TipHome())
        home->ShowMessageBoardHandler(true);
    return true;
}

void DlgMessageBoard::RunTip(int kind)
{
    // Opens the screen that settles a tip. Apart from the challenges, the home screen is hidden
    // and given to the new screen as its last dialog, which is set before Show.
    DlgAquarium* home = TipHome();
    DlgReward* centre = TipRewardCentre();
    if (kind == 0 || kind == 1) {
        if (!centre)
            return;
        if (home)
            home->Show(false);
        // The page is chosen before the centre is shown. For sign-in its own dialog is then opened
        // as well.
        centre->m_curRewardType = kind == 0 ? REWARD_DAILY_LOGIN : REWARD_SIGNIN;
        centre->SetLastDlg(home);
        centre->Show(true);
        if (kind == 1 && centre->GetSignInDlg())
            centre->GetSignInDlg()->Show(true);
    } else if (kind >= 2 && kind <= 4) {
        if (home)
            home->Show(false);
        LGM* lgm = LGM::s_instance.get();
        if (DlgBase* lottery = lgm ? lgm->GetDlg(LGM::DLG_LOTTERY) : nullptr) {
            lottery->SetLastDlg(home);
            lottery->Show(true);
        }
    } else if (kind == 5) {
        if (home)
            home->Show(false);
        CGM* cgm = CGM::s_instance.get();
        if (auto* friends = cgm ? dynamic_cast<DlgFriendList*>(cgm->GetDlg(CGM::DLG_FRIEND_LIST)) : nullptr) {
            friends->SetLastDlg(home);
            friends->SetTargetTabType(1);
            friends->Show(true);
        }
    } else {
        Game* game = Game::getInstance();
        CGameSession* session = CGameSession::s_instance.get();
        // An unfinished game comes first: it is asked about and the lobby page noted, instead of
        // entering the mode page.
        if (game && game->m_bHasUnfinishedGame) {
            if (session)
                session->m_client.QueryUnfinishedGame();
            game->m_pendingLobbyPage = 1;
        } else if (home) {
            home->EnterGameModePage(this, false, false, 4);
        }
    }
}

// Tip icons, clipped to the board's mask.
void DlgMessageBoard::displayCallback(int x, int y, int w, int h, int id, eng::video::SColor*)
{
    // Ids share one range: those below kRows are the portraits of the message rows, and the next
    // kTipLines are the tip lines.
    if (id >= 0 && id < kRows) {
        ShowUserIcon(m_rows[size_t(id)].userId, x, y, w, h, m_mask, false, nullptr);
        return;
    }
    if (id < kRows || id >= kRows + kTipLines)
        return;
    // Id kRows + 1 with tip 2 on top draws the icon of tip 3.
    const int index = m_tipList.m_firstItemIdx + id - kRows;
    if (index < 0 || index >= int(m_tips.size()))
        return;
    IconMgr* icons = IconMgr::s_instance.get();
    RenderIcon* icon = icons ? icons->AddIcon(m_tips[size_t(index)].icon.c_str(), false) : nullptr;
    eng::video::IVideoDriver* driver = s_engDevice ? s_engDevice->getVideoDriver() : nullptr;
    // An icon without a texture draws nothing in this call.
    if (!icon || !icon->texture || !driver)
        return;
    const eng::core::rect<int> dest(x, y, x + w, y + h);
    const eng::core::rect<int> clip = ClipScreenRect(m_mask);
    eng::video::C2DDriver::draw2DImage(driver, icon->texture, dest, icon->srcRect, m_mask ? &clip : nullptr, nullptr,
                                       true);
}
