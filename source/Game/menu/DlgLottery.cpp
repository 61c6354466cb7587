/*
 * Sets up the lottery screen and steps its chests. Init makes the sub-dialogs and the menu bar,
 * binds the numbered clips, sets the starting look and anchors the parts to the screen edges,
 * leaving the dialog hidden. The chests are rebuilt separately from the stored count and entry,
 * and m_ultimateKind decides which page's chests get the time step. The destructor withdraws this
 * screen's callback from the shared message box.
 */
#include "Game/menu/DlgLottery.h"

#include "Game/ui/CallbackFunc.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/DlgMsgBox.h"
#include "Game/menu/MenuCGM.h"
#include "Game/strings/MenuText.h"
#include "Game/menu/DlgMenuBar.h"
#include "Game/menu/LottoPrizeList.h"
#include "fplayer/src/fplayer/character.h"

#include <algorithm>
#include <cstdio>

DlgLottery::DlgLottery(BaseMenu* menu, const char* clipName, DlgBase* parent) : DlgBase(menu, clipName, parent)
{
    // The background takes the taps that leave a result; it makes no click sound.
    m_initChildName = "btn";
}

DlgLottery::~DlgLottery()
{
    // The overlay's message box outlives the lobby: a refusal's OK must not reach this screen.
    if (CGM* cgm = CGM::s_instance.get())
        if (auto* box = dynamic_cast<DlgMsgBox*>(cgm->GetDlg(CGM::DLG_MSGBOX)))
            for (const auto& item : box->GetQueue())
                if (item.callback && item.callback->GetCallbackClass() == this) {
                    // CancelMsg is given this screen, not the item. The loop ends right after it,
                    // so it never walks on through a queue the call may have changed.
                    box->CancelMsg(this);
                    break;
                }
}

bool DlgLottery::Init()
{
    DlgBase::Init();
    m_pPrizeList = new LottoPrizeList(m_pMenu, "bglottoinfo", this);
    m_pPrizeList->Init();
    InitCardPages();
    if (fplayer::character* bar = FindUnder("bghallbar")) {
        m_pMenuBar = std::make_unique<MenuBar>(this, bar, m_pMenu, nullptr, 2);
        m_pMenuBar->Init();
        m_pMenuBar->InitText();
    }
    BindChooseItems();
    InitLottoTypeBook();
    char path[64];
    for (int k = 0; k < kGoodsSlots; ++k) {
        // Clip names count from 01 and slots from 0: slot 0 is bggoodsname01 and slot 11 is
        // bggoodsname12.
        std::snprintf(path, sizeof path, "bggoodsgroup.bggoodsname%02d", k + 1);
        m_goodsSlots[k] = FindUnder(path);
        SetClipFrame(m_goodsSlots[k], 0);
        // Searched inside its own slot, since the draw areas all share one name.
        m_goodsDraw[k] = m_goodsSlots[k] ? FindUnder("displaycallback", m_goodsSlots[k]) : nullptr;
    }
    for (int k = 0; k < kUltimateSlots; ++k) {
        std::snprintf(path, sizeof path, "bgnewbox.bggoodsgroup%02d", k + 1);
        m_ultimateSlots[k] = FindUnder(path);
    }
    m_currency.clip = FindUnder("bgmoneygroup");
    m_currency.init(m_pMenu);
    SetClipFrame(FindUnder("btncollect"), 0);
    SetClipVisible(FindUnder("bgnewbox.bgTreasuretip"), false);
    // The ultimate page's cover would take the taps meant for its chest.
    SetClipVisible(FindUnder("bgnewbox.btn"), false);
    SetClipFrame(FindUnder("bgnewbox.bgTreasuretip.btnCancel.animSure"), 0);
    for (const char* cover : {"bgnewbox.bgTreasuretip.background", "bgnewbox.bgTreasuretip.btn",
                              "bglottoinfo.background", "bglottoinfo.btn"})
        ScaleSwfAndSetPos(FindUnder(cover), true, true);
    ShowStepProgressStatus(0);
    // Must follow the slot binding above: RegisterAnchors skips null entries, so the ultimate
    // slots would otherwise get no anchor.
    RegisterAnchors();
    if (m_pDlgChr)
        m_pDlgChr->m_visible = false;
    return true;
}

void DlgLottery::InitChests()
{
    // A count of 9 builds six chests and a negative one none. Chests from the count upwards are
    // not reset and keep their former state.
    const int count = std::clamp(m_chestCount, 0, kChestClips);
    for (int k = 0; k < count; ++k) {
        m_chests[k].Reset();
        m_chests[k].InitChestModel(m_chestEntry, LotteryChest::IDLE, true);
    }
}

void DlgLottery::UpdateLottoChests(int ms)
{
    // One page's chests advance at a time; those of the other page stand still until
    // m_ultimateKind changes.
    if (m_ultimateKind) {
        m_ultimateChest.Update(ms);
        return;
    }
    // Steps all the chest clips, including those beyond m_chestCount.
    for (LotteryChest& chest : m_chests)
        chest.Update(ms);
}

void DlgLottery::RegisterAnchors()
{
    const struct {
        const char* clip;
        _ADJUST_CH_POS anchor;
    } anchors[] = {
        {"btncollect", ADJUST_TOP_LEFT},          {"bggoodslist", ADJUST_BOTTOM},
        {"btnpage01", ADJUST_LEFT},               {"btnpage02", ADJUST_RIGHT},
        {"bgnewbox.bgprogress", ADJUST_TOP},      {"bgnewbox.bghelpgroup", ADJUST_TOP_RIGHT},
        {"bgnewbox.btnback", ADJUST_LEFT},        {"bgnewbox.btncontinue", ADJUST_RIGHT},
        {"bgmoneygroup", ADJUST_TOP_RIGHT},       {"bgback", ADJUST_TOP_LEFT},
        {"bgcamera.btncamera", ADJUST_TOP_RIGHT}, {"bgopen01", ADJUST_TOP_RIGHT},
    };
    // A clip the movie lacks is passed over, so one absent name does not stop the rest from being
    // anchored.
    for (const auto& a : anchors)
        if (fplayer::character* clip = FindUnder(a.clip))
            RegisterChNewPos(clip, a.anchor);
    for (fplayer::character* slot : m_ultimateSlots)
        if (slot)
            RegisterChNewPos(slot, ADJUST_BOTTOM);
}
