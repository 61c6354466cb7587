// The lottery's chest draw: paying with money or the substitute item, the request and its wait,
// the reply's prizes into the chests, the chosen chest then the others opening, the result.
#include "Game/Network/CGameSession.h"
#include "Game/Network/GameRoom.h"
#include "Game/data/CDbStringMgr.h"
#include "Game/data/StringRows.h"
#include "Game/game/Game.h"
#include "Game/game/MoneyChecks.h"
#include "Game/ui/CallbackFunc.h"
#include "Game/menu/DlgChatControl.h"
#include "Game/menu/DlgChestShop.h"
#include "Game/menu/DlgMenuBar.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/DlgLottery.h"
#include "Game/menu/DlgMsgBox.h"
#include "Game/menu/InterruptMgr.h"
#include "Game/menu/MenuCGM.h"
#include "Game/strings/MenuText.h"
#include "Game/menu/ShopItemNames.h"
#include "Game/menu/SoundUIDefine.h"
#include "Game/menu/TaskRules.h"
#include "Game/menu/UIWaitMgr.h"
#include "base/data/ftable/DatabaseMgr.h"
#include "base/thread/Logger.h"
#include "fplayer/src/fplayer/character.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace dlglotterydraw {

constexpr int kRefusedText = 680;
constexpr int kSubstituteShortText = 1449;
// The one result value on which CallBackToOrigDlgLotto acts; any other leaves the screen as it is.
constexpr int kConfirm = 10;

DlgMsgBox* MessageBox()
{
    CGM* cgm = CGM::s_instance.get();
    return cgm ? dynamic_cast<DlgMsgBox*>(cgm->GetDlg(CGM::DLG_MSGBOX)) : nullptr;
}

// Takes over the callback. With a message box it is handed on; without one it is deleted here,
// since nothing else would release it.
void ShowMessage(const char* text, CallbackFuncBase* callback)
{
    if (DlgMsgBox* box = MessageBox()) {
        box->ShowMsg(text, callback, 10, 2, 1, false, false, true, false, false, "", "", false, false);
        return;
    }
    LOG_E("lottery message '%s': no message box", text);
    delete callback;
}

} // namespace dlglotterydraw

// Returns a pointer into the game's own list, so use it at once and don't keep it past a change of
// that list. It is null for a negative kind, a kind past the end or no game, and callers rely on
// this to treat -1 as no kind.
const _st_lotto_currency_info* DlgLottery::LottoEntry(int kind)
{
    Game* game = Game::getInstance();
    if (!game || kind < 0 || size_t(kind) >= game->m_lottoAskInfo.currencyInfo.size())
        return nullptr;
    return &game->m_lottoAskInfo.currencyInfo[size_t(kind)];
}

// The first chest kind with currencyKind 0 and a positive price decides; 6 is the fallback if none
// has one.
int DlgLottery::GetKeyCurrency()
{
    for (int kind : kChestLottoIds)
        if (const _st_lotto_currency_info* entry = LottoEntry(kind))
            if (entry->currencyKind == 0 && entry->currencyType > 0)
                return entry->currencyType;
    return 6;
}

int DlgLottery::GetCurLottoInsteadItem() const
{
    Game* game = Game::getInstance();
    const bool ultimate = game && m_curKind >= game->m_lottoAskInfo.typeNum;
    // The ultimate chest has one entry per level, following its first: with typeNum 3, kind 3 and
    // step 2 this reads entry 5. With no kind chosen the lookup gets -1, and the result is 0 for
    // no item.
    const _st_lotto_currency_info* entry = LottoEntry(m_curKind < 0 ? -1 : m_curKind + (ultimate ? m_ultimateStep : 0));
    return entry ? int(entry->fragmentItemId) : 0;
}

// A count of 0 or less fails, so an entry without a fragment price can't be drawn for free.
bool DlgLottery::IsInsteadItemEnoughForLotto(unsigned itemId, int count)
{
    // The first stack of the prototype decides, not the bag's total.
    return count > 0 && GetItemStackCount(int(itemId)) >= count;
}

void DlgLottery::ShowInsteadItemNotEnoughTip(const char* text)
{
    dlglotterydraw::ShowMessage(text ? text : MenuText(dlglotterydraw::kSubstituteShortText), nullptr);
}

// Starts the wait on the UIWaitMgr that TouchesRefused asks about. The callback is bound to
// InterruptMgr and so is built only if that exists.
void DlgLottery::StartLottoWait(int id)
{
    UIWaitMgr* waits = UIWaitMgr::s_instance.get();
    if (!waits)
        return;
    InterruptMgr* interrupts = InterruptMgr::s_instance.get();
    waits->StartWait(id, uint64_t(g_iOverTime), "", nullptr, nullptr,
                     interrupts ? new CallbackFuncMember<InterruptMgr>(&InterruptMgr::LoginOverTime, interrupts)
                                : nullptr,
                     nullptr, true);
}

// Limits the configured count to the clips on screen, so loops over m_chests stay in range; a
// negative count gives no chests.
int DlgLottery::ChestsInDraw() const
{
    return std::clamp(m_chestCount, 0, kChestClips);
}

// Switches the page to one of the four entries: first the currency panel, then either the ultimate
// ladder, which returns early, or the row of ordinary chests. An entry out of range changes
// nothing.
void DlgLottery::SetLottoTypeState(int entry)
{
    if (entry < 0 || entry >= 4)
        return;
    m_chosenEntry = entry;
    m_curKind = kChestLottoIds[entry];
    m_selectedChest = -1;
    const _st_lotto_currency_info* lotto = LottoEntry(m_curKind);
    if (lotto) {
        const int kind = lotto->currencyKind;
        // Only kinds 0 to 2 have a store type; anything else is shown as type 0.
        const int type = kind >= 0 && kind <= 2 ? LottoStoreMoneyType(kind) : 0;
        const int substitute = int(lotto->fragmentItemId);
        SetLottoCurrency(type, type, substitute != 0, substitute != 0, substitute);
    } else {
        SetLottoCurrency(0, 0, false, false, 0);
    }
    // SetLottoCurrency refreshes the flag only for an entry with a substitute, so without one a
    // value left by the previous kind has to be cleared here.
    if (!lotto || lotto->fragmentItemId == 0)
        m_useSubstitute = false;
    Game* game = Game::getInstance();
    // Kinds from typeNum upward belong to the ultimate chest: with typeNum 3, kinds 0 to 2 are
    // ordinary and 3 is its first level.
    m_ultimateKind = game && m_curKind >= game->m_lottoAskInfo.typeNum;
    SetLottoCurrencyTipVisible(true);
    fplayer::character* prizeList = FindUnder("btnrewardshow");
    SetClipVisible(prizeList, m_curKind >= 0 && m_curKind <= 2);
    const char* const boxes[] = {"bggoldbox", "bgreefgembox", "bgkeybox"};
    for (int k = 0; k < 3; ++k)
        SetClipVisible(prizeList ? FindUnder(boxes[k], prizeList) : nullptr, k == m_curKind);
    if (m_ultimateKind) {
        SetClipVisible(FindUnder("bgnewbox"), true);
        m_chestEntry = entry;
        // Set before the page, title and progress calls, because they work from m_ultimateStep.
        m_ultimateStep = DlgChestShop::GetUltimateLottoMaxPermitStep();
        InitUltimateLottoPageShow(true);
        RefreshWaitPickUpLotto();
        InitUltimateLottoTitleText();
        ShowStepProgressStatus(m_ultimateStep);
        // The panel was refreshed before the step was read, so it may have chosen fragments, which
        // don't pay above the first level.
        if (m_ultimateStep > 0)
            m_useSubstitute = false;
        return;
    }
    // Left true, it would make Update take the next draw's reply as arrived at once and open the
    // chest on old prizes.
    m_rewardArrived = false;
    HidePlatesAndLights();
    m_chestCount = game ? game->m_lottoAskInfo.shellNum : 0;
    m_chestEntry = entry;
    InitChests();
    SetCommonLottoElementsVisible(true);
    SetLottoListInfo();
    InitLottoListBook();
}

// Checks run from cheap to visible: no draw under way, a chest in range, room in the aquarium,
// then payment. Nothing is sent and no state changes to drawing until all have passed.
void DlgLottery::DrawChest(int chest)
{
    if (m_drawing || m_ultimateKind || chest < 0 || chest >= ChestsInDraw())
        return;
    Game* game = Game::getInstance();
    const _st_lotto_currency_info* lotto = LottoEntry(m_curKind);
    if (!game || !lotto || !game->IsAquariumCapacityEnough(this))
        return;
    if (m_useSubstitute) {
        if (!IsInsteadItemEnoughForLotto(lotto->fragmentItemId, lotto->fragmentNum)) {
            ShowInsteadItemNotEnoughTip(nullptr);
            // The next tap then pays with money instead of failing on the fragments again.
            m_useSubstitute = false;
            return;
        }
    } else if (!IsMoneyEnough(LottoStoreMoneyType(lotto->currencyKind), lotto->currencyType, true, this,
                              nullptr)) {
        return;
    }
    setAnimFrame(GetCommonBtn(2), 2);
    SetLottoCurrencyTipVisible(false);
    if (CGameSession* session = CGameSession::s_instance.get())
        session->SendGetLotto(chest, m_curKind, false, m_useSubstitute);
    StartLottoWait(kDrawWait);
    m_selectedChest = chest;
    // Half of the handshake with SetLottoReward: Update opens the chest only when this and
    // m_rewardArrived are both set.
    m_replyPending = true;
    m_drawing = true;
    for (int k = 0; k < ChestsInDraw(); ++k)
        m_chests[k].SetChestStatus(k == chest ? LotteryChest::SHAKING : LotteryChest::STOPPED);
}

// Takes the reply along one of three ways: a card reveal, an ordinary chest draw or the ultimate
// chest. Each picks the name kept for sharing, which stays empty if the prize list doesn't reach
// the chosen index.
void DlgLottery::SetLottoReward(std::vector<Store>& prizes, bool fromDraw, bool luck)
{
    m_prizes = prizes;
    std::string name;
    if (BeginCardReveal(fromDraw, luck)) {
        if (!m_prizes.empty())
            name = StoreName(m_prizes.front());
    } else if (!m_ultimateKind) {
        // Prizes are in chest order, so the chosen chest's index is also the index of the prize
        // won.
        if (m_selectedChest >= 0 && size_t(m_selectedChest) < m_prizes.size())
            name = StoreName(m_prizes[size_t(m_selectedChest)]);
        // Only raises the flag; the chests themselves are opened by Update.
        m_rewardArrived = true;
    } else if (!m_prizes.empty()) {
        name = StoreName(m_prizes.front());
        ShowUltimatePrizes();
    }
    m_rewardName = name;
    // Only kinds 0 and 3 complete a newcomer task; 0 means there is nothing to report.
    const int task = m_curKind == 0 ? 612 : m_curKind == 3 ? 865 : 0;
    Game* game = Game::getInstance();
    GameRoomUser* user = game ? game->GetCurUser() : nullptr;
    if (task && user && !IsNewComerTaskCompleted(task))
        if (CGameSession* session = CGameSession::s_instance.get())
            session->SendCompleteNewbieQuest(user->m_userId, unsigned(task));
}

// Acts on a refusal only: the message's callback takes the player back to the choice of chests.
void DlgLottery::SetLottoSuccessOrNot(bool success)
{
    if (success)
        return;
    dlglotterydraw::ShowMessage(MenuText(dlglotterydraw::kRefusedText),
                                new CallbackFuncMember<DlgLottery>(&DlgLottery::CallBackToOrigDlgLotto, this));
}

void DlgLottery::CallBackToOrigDlgLotto(void* result)
{
    if (!result || *static_cast<int32_t*>(result) != dlglotterydraw::kConfirm)
        return;
    m_drawing = false;
    m_replyPending = false;
    m_rewardArrived = false;
    m_selectedChest = -1;
    // With -1 LottoEntry finds nothing, so no price or substitute of the refused kind stays in
    // use.
    m_curKind = -1;
    m_chosenEntry = -1;
    for (LotteryChest& chest : m_chests)
        chest.Reset();
    SetCommonLottoElementsVisible(false);
    SetClipVisible(FindUnder("bgnewbox"), false);
    ShowDlgChooseItem(true);
}

void DlgLottery::HidePlatesAndLights()
{
    for (int k = 0; k < kChestClips; ++k) {
        SetClipVisible(FindUnder(NumberedName("bgcallbackgroup.bglight%02d", k + 1).c_str()),
                                false);
        SetClipVisible(FindUnder(NumberedName("bgrewardgroup.bgreward%02d", k + 1).c_str()),
                                false);
    }
}

// Ends an ordinary result, once the chosen chest has been open for kResultTapMs. The kind is kept,
// so the same chests can be drawn again; the ultimate chest leaves through LeaveUltimateResult.
bool DlgLottery::LeaveResult()
{
    if (!m_resultShown || m_openedTime < kResultTapMs || m_ultimateKind)
        return false;
    setAnimFrame(GetCommonBtn(2), 0);
    m_resultShown = false;
    m_rewardArrived = false;
    SetCommonLottoElementsVisible(true);
    InitChests();
    SetLottoCurrencyTipVisible(true);
    m_drawing = false;
    // Also returns m_openedTime to 0 at the next Update, since no chest is selected.
    m_selectedChest = -1;
    return true;
}

// Moves an ordinary draw on by one stage at a time: reply arrived, chosen chest open, its prize
// floated, other chests open, result shown. Each stage waits for the chest states and flags left
// by the one before.
void DlgLottery::Update(int ms)
{
    if (m_pMenuBar)
        m_pMenuBar->Update(ms);
    if (Game* game = Game::getInstance())
        game->CheckVIPValidity(m_pMenuBar.get());
    UpdateStorePending();
    UpdateCardDraw();
    const int chests = ChestsInDraw();
    const bool selectedValid = m_selectedChest >= 0 && m_selectedChest < chests;
    if (m_replyPending && m_rewardArrived) {
        m_replyPending = false;
        if (selectedValid)
            m_chests[m_selectedChest].SetChestStatus(LotteryChest::OPEN_SELECT);
        // Stops at the shorter of chests and prizes, so a short reply leaves the last chests
        // without a new prize.
        for (int k = 0; k < chests && size_t(k) < m_prizes.size(); ++k)
            SetModelInfo(m_chests[k].m_prize, &m_prizes[size_t(k)]);
    }
    if (m_drawing && !m_othersOpening && selectedValid && !m_resultShown) {
        LotteryChest& chosen = m_chests[m_selectedChest];
        // A prize without a model has nothing to float: its chest counts as floated at once.
        const bool noPrize = !chosen.m_prize.model;
        // The light comes on past half the float: with a duration of 1000 it is still off at 500
        // and on at 501.
        if (chosen.m_state == LotteryChest::OPENED && (noPrize || chosen.m_floatTimer * 2 > chosen.m_floatDuration))
            for (int k = 0; k < kChestClips; ++k)
                SetClipVisible(
                    FindUnder(NumberedName("bgcallbackgroup.bglight%02d", k + 1).c_str()),
                    k == m_selectedChest);
        // The other chests wait for the whole float, so the player sees the won prize first.
        if (chosen.m_state == LotteryChest::OPENED && (noPrize || chosen.m_floatTimer >= chosen.m_floatDuration)) {
            for (int k = 0; k < chests; ++k)
                if (k != m_selectedChest && m_chests[k].m_state != LotteryChest::OPENED)
                    m_chests[k].SetChestStatus(LotteryChest::OPEN_NORMAL);
            // Closes this block for the rest of the draw; otherwise the other chests would be told
            // to open again on later ticks.
            m_othersOpening = true;
        }
    }
    if (m_drawing && m_othersOpening) {
        bool done = true;
        // One chest still opening or floating holds back the result; a chest without a prize model
        // has only to be open.
        for (int k = 0; k < chests; ++k)
            done = done && m_chests[k].m_state == LotteryChest::OPENED &&
                   (!m_chests[k].m_prize.model || m_chests[k].m_floatTimer >= m_chests[k].m_floatDuration);
        if (done) {
            m_othersOpening = false;
            // m_drawing stays true under the result, which keeps the menu bar from taking touches
            // until LeaveResult clears it.
            m_resultShown = true;
            PlayFanfare();
        }
    }
    UpdateLottoChests(ms);
    // Runs after the chests are updated, so one that has just opened gets its name plate before
    // the next tick can raise m_resultShown, which stops this loop.
    if (m_drawing && !m_ultimateKind && !m_resultShown)
        for (int k = 0; k < chests && size_t(k) < m_prizes.size(); ++k) {
            if (m_chests[k].m_state != LotteryChest::OPENED)
                continue;
            const std::string plate = NumberedName("bgrewardgroup.bgreward%02d", k + 1);
            const std::string name = StoreName(m_prizes[size_t(k)]);
            SetText(FindUnder((plate + ".text").c_str()), name.c_str());
            SetText(FindUnder((plate + ".text02").c_str()), name.c_str());
            SetClipVisible(FindUnder(plate.c_str()), true);
        }
    // Once the strip has scrolled, a highlight would sit on a different item, so the frames are
    // reset when the first index changes.
    if (m_stripBook.m_firstItemIdx != m_stripFirstSeen) {
        ResetLottoListItemFrame(RoradeVO::Cursor(), true);
        m_stripFirstSeen = m_stripBook.m_firstItemIdx;
    }
    ShowPageArrows();
    UpdateUltimateSteps(ms);
    // Counts only while the drawn chest is open and falls back to 0 otherwise. The waits against
    // kResultTapMs depend on that reset.
    if (m_ultimateKind)
        m_openedTime = m_ultimateChest.m_state == LotteryChest::OPENED ? m_openedTime + ms : 0;
    else
        m_openedTime = selectedValid && m_chests[m_selectedChest].m_state == LotteryChest::OPENED ? m_openedTime + ms : 0;
    DlgBase::Update(ms);
}
