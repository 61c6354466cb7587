// The ultimate chest's ladder: a level paid and drawn, the prize slots uncovered one by one, the
// won slot lit and named, then either the next level's key (taken at once, the page climbs once
// the bag holds it) or the choice to take the prize or pay to draw the same level again.
#include "Game/Network/CGameSession.h"
#include "Game/Network/GameRoom.h"
#include "Game/game/Game.h"
#include "Game/game/MoneyChecks.h"
#include "Game/ui/CallbackFunc.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/DlgChatControl.h"
#include "Game/menu/DlgChestShop.h"
#include "Game/menu/DlgLottery.h"
#include "Game/menu/DlgObtainGoods.h"
#include "Game/menu/MenuCGM.h"
#include "Game/strings/MenuText.h"
#include "Game/menu/ShopItemNames.h"
#include "Game/menu/SoundUIDefine.h"
#include "Game/strings/TextFiller.h"
#include "base/thread/Logger.h"
#include "fplayer/src/fplayer/character.h"

#include <string>

namespace dlglotteryladder {

constexpr int kCoolFanfare = 74;
constexpr int kFanfare = 68;
// Time per uncovered slot, measured from the start of the reveal and not from the slot before.
constexpr int kRevealStepMs = 200;
constexpr int kKeyPrizeTitle = 1133;
constexpr int kTakenTitle = 1134;
constexpr int kPrizeInfo = 663;
constexpr int kRetryText = 1052;
constexpr int kHelpText = 1053;
constexpr int kTitleText = 1050;
constexpr int kReefgemText = 3;
constexpr int kProgressBoxes = 5;

DlgObtainGoods* ObtainGoods()
{
    CGM* cgm = CGM::s_instance.get();
    return cgm ? dynamic_cast<DlgObtainGoods*>(cgm->GetDlg(CGM::DLG_OBTAIN_GOODS)) : nullptr;
}

// Owns onOk like the message helper of the chest draw: passed to the window if there is one,
// deleted if not.
void ShowPrize(Store* prize, int title, CallbackFuncBase* onOk)
{
    if (DlgObtainGoods* goods = ObtainGoods()) {
        goods->ShowObtainStore(prize, MenuText(title), MenuText(kPrizeInfo), onOk, nullptr);
        return;
    }
    LOG_E("lottery prize: no obtained-goods window");
    delete onOk;
}

// Converts to the text numbering first; the raw kind would name a different currency, as kind 0
// has text type 4.
std::string MoneyText(int moneyKind, int price)
{
    return GetMoneyTextOrAvatarName(LottoMoneyTextType(moneyKind), price).c_str();
}

// The ultimate draw has a single chest, so the chest index sent is 0; the kind carries the level.
void SendDraw(int kind, bool retry, bool substitute)
{
    if (CGameSession* session = CGameSession::s_instance.get())
        session->SendGetLotto(0, kind, retry, substitute);
    DlgLottery::StartLottoWait(DlgLottery::kDrawWait);
}

} // namespace dlglotteryladder

void DlgLottery::PlayFanfare()
{
    const bool cool = s_getCoolLotto;
    // Cleared as it is read, so the special sound plays for one draw and not for the next.
    s_getCoolLotto = false;
    SfxUI::Play2DSfx(SfxUI::UI_SOUND_INDEX(cool ? dlglotteryladder::kCoolFanfare : dlglotteryladder::kFanfare), nullptr,
                     0);
}

// Starts a draw at the current level from an idle chest. Key and payment are checked before
// anything is sent, so a failed check leaves the page ready for another tap.
void DlgLottery::DrawUltimate()
{
    const int state = m_ultimateChest.m_state;
    if (m_drawing || !m_ultimateKind || (state != LotteryChest::IDLE_TOP && state != LotteryChest::IDLE))
        return;
    Game* game = Game::getInstance();
    GameRoomUser* user = game ? game->GetCurUser() : nullptr;
    const int kind = m_curKind + m_ultimateStep;
    const _st_lotto_currency_info* level = LottoEntry(kind);
    if (!user || !level)
        return;
    // Levels above the first need their key in the bag: with typeNum 3 and step 2 the key is the
    // one named by entry 5.
    if (m_ultimateStep > 0) {
        const _st_lotto_currency_info* gate = LottoEntry(game->m_lottoAskInfo.typeNum + m_ultimateStep);
        if (!gate || !GetItem(int(gate->keyItemId)))
            return;
    }
    if (m_ultimateStep > 0 || !m_useSubstitute) {
        if (!IsMoneyEnough(LottoStoreMoneyType(level->currencyKind), level->currencyType, true, this, nullptr))
            return;
    } else if (!IsInsteadItemEnoughForLotto(level->fragmentItemId, level->fragmentNum)) {
        ShowInsteadItemNotEnoughTip(nullptr);
        m_useSubstitute = false;
        return;
    }
    // The substitute pays only the first level: a higher one was paid in money above.
    dlglotteryladder::SendDraw(kind, false, m_ultimateStep == 0 && m_useSubstitute);
    setAnimFrame(GetCommonBtn(2), 2);
    m_drawing = true;
    m_ultimateChest.SetChestStatus(LotteryChest::SHAKING);
}

// Called on each tick, and passes its first test only once the chest is open and until
// m_resultShown is set. The slots are therefore set again on each tick while the prize floats,
// with the same outcome.
void DlgLottery::UpdateUltimateLottoStatus()
{
    if (!m_ultimateKind || !m_drawing || m_drawnPrize < 0 || size_t(m_drawnPrize) >= m_prizes.size() ||
        m_resultShown || m_ultimateChest.m_state != LotteryChest::OPENED)
        return;
    Store& drawn = m_prizes[size_t(m_drawnPrize)];
    m_ultimatePrizeName = StoreName(drawn);
    Game* game = Game::getInstance();
    // The big light is for the last level only: with 5 levels it comes on at step 4.
    if (game && game->m_lottoAskInfo.ultimateStepNum == m_ultimateStep + 1)
        SetClipVisible(FindUnder("bgnewbox.bglight"), true);
    bool lit = false;
    for (int k = 0; k < kUltimateSlots && size_t(k) < m_prizes.size(); ++k) {
        fplayer::character* slot = m_ultimateSlots[k];
        if (!slot)
            continue;
        // Several slots may hold the same item, so only the first match is lit; later ones are
        // treated like the slots not won.
        if (!lit && m_prizes[size_t(k)].id == drawn.id) {
            lit = true;
            SetClipVisible(FindUnder("bglight", slot), true);
            SetClipVisible(FindUnder("bgname", slot), true);
            SetText(FindUnder("bgname.text", slot), m_ultimatePrizeName.c_str());
        } else {
            SetClipFrame(FindUnder("bgball", slot), 1);
        }
    }
    // A prize without a model floats nothing: its chest counts as floated at once.
    const bool floated = !m_ultimateChest.m_prize.model || m_ultimateChest.m_floatTimer >= m_ultimateChest.m_floatDuration;
    // Waits for both the float and kResultTapMs, so once the result is up LeaveUltimateResult's
    // own time test is already met.
    if (!floated || m_openedTime <= kResultTapMs - 1)
        return;
    const uint32_t key = NextLevelKeyPrize();
    // A key prize brings up no take or retry buttons. Their absence is how LeaveUltimateResult
    // later knows to climb instead of offering the choice.
    if (key != 0 && drawn.id == key)
        dlglotteryladder::ShowPrize(&drawn, dlglotteryladder::kKeyPrizeTitle, nullptr);
    else
        ShowUltimatePrizeOperate(true);
    m_useSubstitute = false;
    m_resultShown = true;
    PlayFanfare();
}

// Taking the prize is offered each time; drawing again only if the level has a positive
// retryCount, which is the price of the retry and not a number of tries.
void DlgLottery::ShowUltimatePrizeOperate(bool show)
{
    fplayer::character* back = FindUnder("bgnewbox.btnback");
    fplayer::character* again = FindUnder("bgnewbox.btncontinue");
    if (!show) {
        SetClipVisible(back, false);
        SetClipVisible(again, false);
        return;
    }
    const _st_lotto_currency_info* level = LottoEntry(m_curKind + m_ultimateStep);
    const bool retry = level && level->retryCount > 0;
    if (retry) {
        const std::string price = GetMoneyTextOrAvatarName(dlglotteryladder::kReefgemText, level->retryCount).c_str();
        SetText(again ? FindUnder("text", again) : nullptr,
                FillText(MenuText(dlglotteryladder::kRetryText), {price}).c_str());
    }
    SetClipVisible(back, true);
    SetClipVisible(again, retry);
    setAnimFrame(GetCommonBtn(2), 0);
}

// Runs when the window with the taken prize is confirmed. The draw state is cleared before going
// back, so the screen doesn't return with an old result.
void DlgLottery::CallBackUltimateEndOperate(void*)
{
    setAnimFrame(GetCommonBtn(2), 0);
    m_resultShown = false;
    ShowUltimatePrizeOperate(false);
    m_drawing = false;
    BackToLastDlg();
}

// Handles three cases: take the prize, pay for a retry, or, with neither button visible, confirm
// the key and wait for the next level. Returns false if the tap did nothing.
bool DlgLottery::LeaveUltimateResult(const fplayer::character* ch)
{
    if (!m_ultimateKind || !m_resultShown || m_openedTime < kResultTapMs)
        return false;
    fplayer::character* back = FindUnder("bgnewbox.btnback");
    fplayer::character* again = FindUnder("bgnewbox.btncontinue");
    Game* game = Game::getInstance();
    CGameSession* session = CGameSession::s_instance.get();
    if (ch && ch == back && back->m_visible) {
        if (game)
            game->SetWaitLottoId(0, 0);
        if (session)
            session->SendPickLottoItem();
        // Lets UpdateUltimateSteps play the special sound if s_getCoolLotto is raised after the
        // pick.
        m_picked = true;
        Store* drawn = m_drawnPrize >= 0 && size_t(m_drawnPrize) < m_prizes.size() ? &m_prizes[size_t(m_drawnPrize)]
                                                                                   : nullptr;
        dlglotteryladder::ShowPrize(drawn, dlglotteryladder::kTakenTitle,
                                    new CallbackFuncMember<DlgLottery>(&DlgLottery::CallBackUltimateEndOperate, this));
        return true;
    }
    if (ch && ch == again && again->m_visible) {
        const _st_lotto_currency_info* level = LottoEntry(m_curKind + m_ultimateStep);
        // Too little money still counts as a handled tap, and the result stays with both choices
        // open.
        if (!level || !IsMoneyEnough(1, level->retryCount, true, this, nullptr))
            return true;
        if (game)
            game->SetWaitLottoId(0, 0);
        // Cleared before the new draw, as UpdateUltimateLottoStatus does nothing while it is set
        // and the second prize would not be shown.
        m_resultShown = false;
        InitUltimateLottoPageShow(false);
        setAnimFrame(GetCommonBtn(2), 2);
        m_drawing = true;
        m_ultimateChest.SetChestStatus(LotteryChest::SHAKING);
        // Same kind and level, marked as a retry and paid with money, not fragments.
        dlglotteryladder::SendDraw(m_curKind + m_ultimateStep, true, false);
        return true;
    }
    // With a choice on screen, a tap beside the buttons must not discard the prize.
    if ((back && back->m_visible) || (again && again->m_visible))
        return false;
    // The key prize is in hand: the result is not raised again while the page waits to climb.
    m_resultShown = false;
    // With a negative index UpdateUltimateLottoStatus returns early, although the chest may still
    // be open.
    m_drawnPrize = -1;
    m_advancePending = true;
    return true;
}

void DlgLottery::UpdateUltimateSteps(int ms)
{
    // Climbs one level only when the permitted step is exactly the next one, so the page waits
    // here until the bag has caught up.
    if (m_advancePending && DlgChestShop::GetUltimateLottoMaxPermitStep() == m_ultimateStep + 1) {
        // Raised before the calls below, since the title's price and the progress boxes are taken
        // from it.
        m_ultimateStep += 1;
        InitUltimateLottoPageShow(true);
        InitUltimateLottoTitleText();
        ShowStepProgressStatus(m_ultimateStep);
        setAnimFrame(GetCommonBtn(2), 0);
        m_advancePending = false;
    }
    if (m_revealRunning) {
        m_revealTime += ms;
        Game* game = Game::getInstance();
        const int reveal = game ? game->m_lottoAskInfo.ultimateCurStep : 0;
        // Tested before the time, so with nothing to uncover the chest opens on the first tick.
        if (m_revealCount >= reveal) {
            m_revealRunning = false;
            m_ultimateChest.SetChestStatus(LotteryChest::OPEN_SELECT);
            if (m_drawnPrize >= 0 && size_t(m_drawnPrize) < m_prizes.size())
                SetModelInfo(m_ultimateChest.m_prize, &m_prizes[size_t(m_drawnPrize)]);
        } else if (m_revealTime > (m_revealCount + 1) * dlglotteryladder::kRevealStepMs) {
            // Uncovers at most one slot a tick: the first after more than 200 ms, the second after
            // more than 400. A long tick is made up on the following ones, as the time isn't
            // reset.
            m_revealCount += 1;
            for (int k = 0; k < m_revealCount && k < kUltimateSlots && size_t(k) < m_prizes.size(); ++k)
                SetClipVisible(m_ultimateSlots[k] ? FindUnder("bgsign", m_ultimateSlots[k]) : nullptr, false);
        }
    }
    UpdateUltimateLottoStatus();
    // Covers the special prize reported only after the pick, when PlayFanfare has already run for
    // this result.
    if (m_picked && m_ultimateKind && s_getCoolLotto) {
        SfxUI::Play2DSfx(SfxUI::UI_SOUND_INDEX(dlglotteryladder::kCoolFanfare), nullptr, 0);
        s_getCoolLotto = false;
        m_picked = false;
    }
}

void DlgLottery::ShowUltimateHelpInfo(bool show)
{
    fplayer::character* window = FindUnder("bgnewbox.bgTreasuretip");
    if (show) {
        Game* game = Game::getInstance();
        // Uses the kind without the step, so the help names the first level's price wherever the
        // player stands on the ladder.
        const _st_lotto_currency_info* entry = LottoEntry(m_curKind);
        const std::string money = entry ? dlglotteryladder::MoneyText(entry->currencyKind, entry->currencyType)
                                        : GetMoneyTextOrAvatarName(dlglotteryladder::kReefgemText, 5).c_str();
        const int levels = game ? game->m_lottoAskInfo.ultimateStepNum : 0;
        SetText(window ? FindUnder("txtinfo", window) : nullptr,
                FillText(MenuText(dlglotteryladder::kHelpText), {levels, money}).c_str());
    }
    SetClipVisible(window, show);
}

// Shows the price of the current level, so it has to be called again after each climb.
void DlgLottery::InitUltimateLottoTitleText()
{
    const _st_lotto_currency_info* level = LottoEntry(m_curKind + m_ultimateStep);
    const std::string money = level ? dlglotteryladder::MoneyText(level->currencyKind, level->currencyType) : "";
    SetText(FindUnder("bgnewbox.bghelpgroup.text"), FillText(MenuText(dlglotteryladder::kTitleText), {money}).c_str());
}

// Follows m_ultimateStep and not the argument, so the field must be up to date before the call.
// Step 2 puts bgbox03 on frame 0 and the others on frame 1.
void DlgLottery::ShowStepProgressStatus(int)
{
    for (int n = 1; n <= dlglotteryladder::kProgressBoxes; ++n)
        SetClipFrame(FindUnder(NumberedName("bgnewbox.bgprogress.bgbox%02d", n).c_str()), n - 1 == m_ultimateStep ? 0 : 1);
}
