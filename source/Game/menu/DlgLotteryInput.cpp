// The lottery screen's taps on its kind page: the prize list, a chest's draw, the tap that
// hurries the chests while a draw runs and the one that leaves a result.
#include "Game/game/Game.h"
#include "Game/menu/CCardLottery.h"
#include "Game/game/GameConfig.h"
#include "Game/menu/CFlexibleMenu.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/MenuLGM.h"
#include "Game/menu/gallery/DlgGallery.h"
#include "Game/strings/TextFiller.h"
#include "base/http/ParamList.h"
#include "Game/menu/DlgLottery.h"
#include "Game/menu/DlgMenuBar.h"
#include "Game/menu/LottoPrizeList.h"
#include "Game/strings/MenuText.h"
#include "Game/menu/UIWaitMgr.h"
#include "Game/engine/3d/Model.h"
#include "fplayer/src/fplayer/character.h"

#include <cstdio>

namespace dlglotteryinput {

constexpr int kPrizeListTitle = 664;
constexpr int kLevelPrizesTitle = 1120;
// Used both for the unlock test and for the level named in the locked tip, so the two can't
// disagree.
constexpr int kCollectionFeature = 8;

} // namespace dlglotteryinput

// Looks only at chests in the current draw: btn01 gives 0, and a button beyond the count or a null
// clip gives -1.
int DlgLottery::ChestOfButton(const fplayer::character* ch)
{
    for (int k = 0; k < ChestsInDraw(); ++k) {
        if (ch && ch == FindUnder(NumberedName("bgcallbackgroup.btn%02d", k + 1).c_str()))
            return k;
    }
    return -1;
}

bool DlgLottery::TouchesRefused() const
{
    UIWaitMgr* waits = UIWaitMgr::s_instance.get();
    return (waits && waits->IsWaiting()) || EffectRunning();
}

// A draw locks the menu bar and the page's own buttons, but only on the kind page; the chest page
// isn't affected.
bool DlgLottery::MenuBarTakesTouches() const
{
    return m_onChestPage || !m_drawing;
}

bool DlgLottery::onPressed(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor)
{
    if (TouchesRefused())
        return false;
    ResetLottoListItemFrame(cursor, false);
    // The card page gets the first chance at a press on the book; if it takes it, no chest entry
    // is highlighted.
    if (ch && ch == m_kindBook.m_pTouchArea && m_kindBook.m_moveState == BookImpl::MOVE_PRESSED &&
        CardPagePressed(controller, cursor))
        return true;
    if (ch && ch == m_kindBook.m_pTouchArea && m_kindBook.m_moveState == BookImpl::MOVE_PRESSED)
        for (const _st_dl_lotto_choose_item& item : m_chooseItems)
            if (item.btn && IsCursorOnChr(item.btn, controller, cursor)) {
                SetClipFrame(item.shell, 1);
                break;
            }
    // Comes before the menu bar test because these buttons still answer while a draw runs.
    SetHeldFrames(ch, 1);
    if (!MenuBarTakesTouches())
        return false;
    if (m_pMenuBar)
        m_pMenuBar->onPressed(path, ch, controller, cursor);
    SetKindPageHeldFrames(ch, 1);
    // The base call is made for its effect; the press counts as handled whatever it returns.
    return DlgBase::onPressed(path, ch, controller, cursor) || true;
}

bool DlgLottery::onReleased(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor)
{
    if (TouchesRefused())
        return false;
    if (m_pCardLottery)
        m_pCardLottery->onReleasedBaseOnCursor(true, ch, controller, cursor);
    // Resets every entry, not just the one under the finger, because the finger may have slid off
    // the one it pressed.
    for (const _st_dl_lotto_choose_item& item : m_chooseItems)
        SetClipFrame(item.shell, 0);
    SetHeldFrames(ch, 0);
    if (!MenuBarTakesTouches())
        return false;
    if (m_pMenuBar)
        m_pMenuBar->onReleased(path, ch, controller, cursor);
    SetKindPageHeldFrames(ch, 0);
    return DlgBase::onReleased(path, ch, controller, cursor) || true;
}

// Buttons held down show frame 1 and go back to 0 on release: the button, or the clip it shows.
void DlgLottery::HoldButton(const fplayer::character* ch, const char* button, int frame, const char* shown)
{
    // Matches only if the named clip exists and is the one touched. The frame may go to another
    // clip: pressing btnCancel moves its animSure child.
    if (fplayer::character* clip = ch ? FindUnder(button) : nullptr; clip && clip == ch)
        SetClipFrame(shown ? FindUnder(shown) : clip, frame);
}

// The buttons that answer even while a draw runs.
void DlgLottery::SetHeldFrames(const fplayer::character* ch, int frame)
{
    HoldButton(ch, "btnrewardshow", frame);
    HoldButton(ch, "bgnewbox.bghelpgroup.btnhelp", frame);
    HoldButton(ch, "bgnewbox.bgTreasuretip.btnCancel", frame, "bgnewbox.bgTreasuretip.btnCancel.animSure");
    // During a draw the camera answers only once the result is up; at other times
    // SetKindPageHeldFrames covers it.
    if (m_onChestPage || m_resultShown)
        HoldButton(ch, "bgcamera.btncamera", frame);
    if (m_resultShown) {
        HoldButton(ch, "bgnewbox.btnback", frame);
        HoldButton(ch, "bgnewbox.btncontinue", frame);
    }
    // Release only: the pressed frame comes from SetKindPageHeldFrames, which onReleased doesn't
    // reach while a draw runs, and the button would stay down.
    if (frame == 0)
        HoldButton(ch, "btncollect", frame);
}

// The kind page's own buttons, once no draw holds the screen.
void DlgLottery::SetKindPageHeldFrames(const fplayer::character* ch, int frame)
{
    for (const char* button : {"bgcamera.btncamera", "btnpage01", "btnpage02", "btncollect"})
        HoldButton(ch, button, frame);
}

void DlgLottery::OpenEntry(int entry)
{
    const _st_lotto_currency_info* lotto = LottoEntry(kChestLottoIds[entry]);
    if (entry < 0 || entry >= kChooseItems || (lotto && lotto->locked))
        return;
    ShowDlgChooseItem(false);
    m_drawing = false;
    // Only an entry that exists can be locked, so one without data gets here too and is shown with
    // the single money item of type 0.
    SetLottoTypeState(entry);
}

// Sorts a tap by urgency: help and prize lists first, then the camera, then leaving a result, and
// last the page itself. A wait or a running effect swallows everything after the base call.
bool DlgLottery::onClicked(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor)
{
    DlgBase::onClicked(path, ch, controller, cursor);
    if (!ch || TouchesRefused())
        return false;
    if (ch == FindUnder("btnrewardshow")) {
        if (m_pPrizeList)
            m_pPrizeList->ShowPrizeList(true, m_curKind, 0, MenuText(dlglotteryinput::kPrizeListTitle));
    } else if (int level = ProgressButtonLevel(ch); level >= 0) {
        // Levels count from 0 in the code and from 1 in the title: btn03 gives level 2 and the
        // text says 3.
        if (m_pPrizeList)
            m_pPrizeList->ShowPrizeList(
                true, m_curKind, level, FillText(MenuText(dlglotteryinput::kLevelPrizesTitle), {level + 1}).c_str());
        return false;
    } else if (ch == FindUnder("bgnewbox.bghelpgroup.btnhelp")) {
        ShowUltimateHelpInfo(true);
        return false;
    } else if (ch == FindUnder("bgnewbox.bgTreasuretip.btnCancel")) {
        ShowUltimateHelpInfo(false);
        return false;
    }
    // Remembered so that a tap on the camera shares the result without also closing it.
    const bool camera = ch == FindUnder("bgcamera.btncamera");
    if (camera)
        Share();
    if (!m_resultShown) {
        if (ch == m_kindBook.m_pTouchArea && ClickKindBook(controller, cursor))
            return true;
    } else if (!camera && m_openedTime >= kResultTapMs) {
        // A tap before kResultTapMs goes on to ClickKindPage instead, where the draw still counts
        // as running and the tap only hurries the chests.
        if (m_ultimateKind)
            LeaveUltimateResult(ch);
        else
            LeaveResult();
        return false;
    }
    return ClickKindPage(path, ch, controller, cursor);
}

bool DlgLottery::ClickKindPage(char* path, const fplayer::character* ch, int controller,
                               const RoradeVO::Cursor& cursor)
{
    if (m_pMenuBar && MenuBarTakesTouches())
        m_pMenuBar->onClicked(path, ch, controller, cursor, this);
    // While a draw runs any tap that gets this far skips the animation and does nothing else, so
    // no second draw or page change can start from here.
    if (m_drawing) {
        if (m_ultimateKind) {
            m_ultimateChest.Skip();
        } else {
            for (int k = 0; k < ChestsInDraw(); ++k)
                m_chests[k].Skip();
        }
        return false;
    }
    if (ch == FindUnder("btnpage01") || ch == FindUnder("btnpage02")) {
        TurnKindBook(ch == FindUnder("btnpage01") ? 1.0f : -1.0f);
    } else if (ch == FindUnder("btncollect")) {
        OpenCollection();
    } else if (ch == m_currency.switchBtn) {
        // The switch only shows how the draw is paid; ShowSubstituteSwitch decides that from the
        // count held, not from a tap.
        return false;
    } else if (ch == FindUnder("bgnewbox.btn_box")) {
        DrawUltimate();
    } else if (ch == m_stripBook.m_pTouchArea) {
        HighlightGoods(controller, cursor);
    } else if (const int chest = ChestOfButton(ch); chest >= 0 && !m_ultimateKind) {
        // The ultimate chest has its own button, so the numbered chest buttons are ignored for it.
        DrawChest(chest);
    }
    return true;
}

int DlgLottery::ProgressButtonLevel(const fplayer::character* ch)
{
    for (int j = 0; j < 5; ++j)
        if (ch && ch == FindUnder(NumberedName("bgnewbox.bgprogress.btn%02d", j + 1).c_str()))
            return j;
    return -1;
}

// The order matters: m_drawing is still true while a result is shown, so the result must be tested
// first or it could not be shared.
const char* DlgLottery::ShareType() const
{
    if (m_onChestPage)
        return "chooselotto";
    if (m_resultShown)
        return "lottery";
    if (m_drawing)
        return "";
    return m_curKind == kChestLottoIds[3] ? "showultimatechest" : "showlottochest";
}

void DlgLottery::Share()
{
    const std::string type = ShareType();
    Game* game = Game::getInstance();
    // The type is empty while a draw runs without a result, and then no picture is taken.
    if (game && !type.empty()) {
        ParamList params;
        params.set("type", type.c_str(), true);
        if (m_resultShown)
            params.set("rewardName", m_rewardName.c_str(), true);
        game->PhotoAndShare(params, nullptr);
    }
    SaveCameraTipConfig(1);
}

// Swaps this screen for the gallery only once the feature is unlocked and the gallery is found;
// otherwise this screen stays up.
void DlgLottery::OpenCollection()
{
    if (!IsButtonUnlocked(dlglotteryinput::kCollectionFeature)) {
        ShowLockedTip(GetUnlockedLevel(dlglotteryinput::kCollectionFeature));
        return;
    }
    LGM* lgm = LGM::s_instance.get();
    auto* gallery = lgm ? dynamic_cast<DlgGallery*>(lgm->GetDlg(LGM::DLG_GALLERY)) : nullptr;
    if (!gallery)
        return;
    Show(false);
    // Gives the gallery this screen as the one it came from, before it is shown.
    gallery->SetLastDlg(this);
    gallery->SetShowTabIdx(1);
    gallery->Show(true);
}
