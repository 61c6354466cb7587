// The tower modes' item-slot choice: options, the success reward and the count-down.
#include "Game/menu/DlgAddItemSlot.h"

#include "Game/Network/CGameSession.h"
#include "Game/menu/ScreenBoxes.h"
#include "Game/data/ShopRows.h"
#include "Game/data/WorldRows.h"
#include "Game/engine/3d/Model.h"
#include "Game/game/Game.h"
#include "Game/game/GameModeRules.h"
#include "Game/game/MatchTuning.h"
#include "Game/game/MoneyChecks.h"
#include "Game/game/PreviewModels.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/PlayGround.h"
#include "Game/game/entities/Actors/Player.h"
#include "Game/game/entities/Actors/PlayerTuning.h"
#include "Game/ui/CallbackFunc.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/DlgHUD.h"
#include "Game/menu/DlgHUDModes.h"
#include "Game/menu/DlgMsgBox.h"
#include "Game/menu/IGM.h"
#include "Game/menu/MenuDialogs.h"
#include "Game/menu/MenuServices.h"
#include "Game/strings/MenuText.h"
#include "Game/menu/ModelOperation.h"
#include "Game/menu/UIWaitMgr.h"
#include "Game/strings/StringManager.h"
#include "Game/strings/TextFiller.h"
#include "base/data/ftable/DatabaseMgr.h"
#include "eng/os/Timer.h"

#include <string>

namespace {

constexpr int kTextIntroduce = 925, kTextSlots = 922, kTextFree = 141, kTextFreeWord = 923, kTextPrice = 924;
constexpr int kTextReward = 1018, kTextSeconds = 1019, kTextWaiting = 1114;
// The language whose free-option text stands alone.
constexpr int kLanguageWithoutWord = 8;
constexpr size_t kSlotTextBytes = 256;

// The success achievement of a tower mode; 0 for other modes.
int SuccessAchievement(int mode)
{
    // A mode that falls to 0 makes GetTowerModeSuccessReward return before it opens the
    // achievement table, so its reward line stays blank.
    switch (mode) {
    case 23: return 578;
    case 19: return 642;
    case 25: return 601;
    case 20: return 643;
    default: return 0;
    }
}

// Modes where a choice closes the panel at once; the others wait for the count-down.
bool ClosesOnChoice(int mode)
{
    // Mode 23 is listed, so the next unblocked Update closes the panel after a choice. Mode 25 has
    // a reward but is not listed, so a choice there leaves the waiting text up until 8000 ms have
    // passed.
    return hudmodes::In(mode, {8, 9, 14, 15, 16, 17, 18, 19, 23, 27, 32});
}

uint32_t Now()
{
    // Show and Update must read the same clock, since the count-down is the difference of their
    // two readings; going through s_clock lets a test replace both at once.
    return DlgAddItemSlot::s_clock();
}

} // namespace

uint32_t (*DlgAddItemSlot::s_clock)() = &eng::os::Timer::getRealTime;

DlgAddItemSlot::DlgAddItemSlot(BaseMenu* menu, const char* clipName, DlgBase* parent) : DlgBase(menu, clipName, parent)
{
}

DlgAddItemSlot::~DlgAddItemSlot()
{
    ReleaseModel();
}

bool DlgAddItemSlot::Init()
{
    DlgBase::Init();
    m_pChoose01 = FindUnder("btnchoose01");
    m_pChoose02 = FindUnder("btnchoose02");
    m_pSet = FindUnder("btnset");
    for (fplayer::character* button : {m_pChoose01, m_pChoose02, m_pSet})
        SetClipFrame(button, kButtonNormal);
    SetClipVisible(FindUnder("btnchoose01.bg01"), false);
    if (m_pSet)
        RegisterChNewPos(m_pSet, ADJUST_TOP_RIGHT);
    ScaleSwfAndSetPos(FindUnder("btn"), true, true);
    _InitText();
    SetClipVisible(m_pDlgChr, false);
    return true;
}

// Init and every opening run this, so it also blanks the count and reward fields, which would
// otherwise keep the last opening's text.
void DlgAddItemSlot::_InitText()
{
    SetText(FindUnder("txtguildintroduce"), MenuText(kTextIntroduce));
    SetText(FindUnder("btnchoose01.text"), FillText(MenuText(kTextSlots), {1}, kSlotTextBytes).c_str());
    const std::string free = CStringManager::m_nLanguage == kLanguageWithoutWord
                                 ? MenuText(kTextFree)
                                 : std::string(MenuText(kTextFreeWord)) + " " + MenuText(kTextFree);
    SetText(FindUnder("btnchoose01.text01"), free.c_str());
    SetText(FindUnder("btnchoose02.text"), FillText(MenuText(kTextSlots), {3}, kSlotTextBytes).c_str());
    SetText(FindUnder("btnchoose02.text01"),
            FillText(MenuText(kTextPrice), {_add_slot_cost_num}, kSlotTextBytes).c_str());
    SetText(FindUnder("textcount"), "");
    SetText(FindUnder("textreward"), "");
}

void DlgAddItemSlot::Show(bool show)
{
    if (show) {
        // These values belong to one opening. A stale m_chosen would skip the choice, and a stale
        // m_rewardShown would stop ShowReward from building the model that the last hide deleted.
        m_openTime = Now();
        m_chosen = false;
        m_rewardStoreId = -1;
        m_rewardShown = false;
        m_rewardText.clear();
        _InitText();
        const int frame = IsGameObserver() ? kButtonDisabled : kButtonNormal;
        SetClipFrame(m_pChoose01, frame);
        SetClipFrame(m_pChoose02, frame);
        // Must follow _InitText, which blanks the reward field this call may fill.
        GetTowerModeSuccessReward();
    } else {
        ReleaseModel();
    }
    DlgBase::Show(show);
}

void DlgAddItemSlot::ReleaseModel()
{
    delete m_pRewardModel;
    m_pRewardModel = nullptr;
}

void DlgAddItemSlot::GetTowerModeSuccessReward()
{
    if (IsStoryMode())
        return;
    const int achievement = SuccessAchievement(hudmodes::Mode());
    CTableCache<Achievement>* table = achievement ? DatabaseMgr::GetTable<Achievement>() : nullptr;
    const Achievement* row = table ? table->GetEntry(uint32_t(achievement)) : nullptr;
    if (!row || row->c62 != 0)
        return;
    CGameSession* session = CGameSession::s_instance.get();
    bool item = false;
    // The row keeps three rewards by column: types at 0 to 2, values at 3 to 5, amounts at 6 to 8.
    // Reward i = 1 is thus read from 1, 4 and 7.
    for (int i = 0; i < 3; ++i) {
        const uint32_t type = row->c50_59[i], value = row->c50_59[3 + i];
        const int amount = int(row->c50_59[6 + i]);
        // For type 1 the value is a store id. The store may not be in the session's map yet, so it
        // is requested here and ShowReward looks for it again on later frames.
        if (type == 1) {
            if (!m_rewardText.empty())
                m_rewardText += "\n";
            m_rewardStoreId = int(value);
            item = true;
            if (session && !session->GetStoreInMap(int(value)))
                session->SendGetSpecificStore(value);
        } else if (type == 2 && value >= 2 && value <= 4) {
            if (!m_rewardText.empty())
                m_rewardText += "\n";
            m_rewardText += GetMoneyTextOrAvatarName(int(value), amount).c_str();
        }
    }
    // With no item the text is final and gets its heading now. With an item the heading waits for
    // ShowReward; adding it here too would print it twice.
    if (!item) {
        m_rewardText = MenuText(kTextReward) + m_rewardText;
        SetText(FindUnder("textreward"), m_rewardText.c_str());
    }
}

// ---- per frame ----

bool DlgAddItemSlot::Blocked() const
{
    // Update, presses and releases do nothing while this holds, but the count-down goes on, as it
    // is measured from m_openTime: after a wait of 9 s the first free Update finds the 8 s gone
    // and closes the panel for a player.
    UIWaitMgr* waits = UIWaitMgr::s_instance.get();
    return (waits && waits->IsWaiting()) || EffectRunning();
}

void DlgAddItemSlot::ShowReward()
{
    CGameSession* session = CGameSession::s_instance.get();
    Store* store = session && m_rewardStoreId >= 1 ? session->GetStoreInMap(m_rewardStoreId) : nullptr;
    if (m_rewardShown || !store)
        return;
    // Set before the model is built, so a store that yields no model falls back to its name once
    // instead of being tried on each frame.
    m_rewardShown = true;
    ObjectMgr* objects = ObjectMgr::s_instance.get();
    ReleaseModel();
    m_pRewardModel = GetViewModel(store, objects ? objects->GetFocusHero() : nullptr, 1.0f);
    if (m_pRewardModel) {
        // Turned 40 degrees about the vertical axis; it turns about its bounding box's centre.
        m_pRewardModel->SetRotation(eng::core::quaternion(0, 0.3420201f, 0, 0.9396926f));
        // The box is recomputed after the turn and before its centre is read, or m_pivot could
        // belong to the unturned model.
        m_pRewardModel->ForceUpdateBoundingBox();
        m_pivot = m_pRewardModel->GetBoundingBox().getCenter();
    } else {
        m_rewardText += StoreName(*store);
    }
    m_rewardText = MenuText(kTextReward) + m_rewardText;
    SetText(FindUnder("textreward"), m_rewardText.c_str());
}

void DlgAddItemSlot::Update(int dt)
{
    DlgBase::Update(dt);
    if (Blocked())
        return;
    ShowReward();
    fplayer::character* count = FindUnder("textcount");
    // An observer follows the match, not the clock: the panel hides when the play ground is no
    // longer paused. It uses Show(false) rather than Close, so no resume request goes out from a
    // client that did not choose.
    if (IsGameObserver()) {
        SetText(count, MenuText(kTextWaiting));
        PlayGround* ground = MatchPlayGround();
        if (ground && !ground->m_paused)
            Show(false);
        return;
    }
    const bool closesNow = m_chosen && ClosesOnChoice(hudmodes::Mode());
    if (!closesNow) {
        // Unsigned difference: the clock may wrap between opening and now.
        const uint32_t elapsed = Now() - m_openTime;
        if (elapsed < kChoiceMs) {
            // Whole seconds, with one added so that the last second reads 1 rather than 0: at 2500
            // ms elapsed, 5500 / 1000 + 1 gives 6, and at 7999 ms, 1 / 1000 + 1 gives 1.
            const std::string text =
                m_chosen ? MenuText(kTextWaiting)
                         : FillText(MenuText(kTextSeconds), {int((kChoiceMs - elapsed) / 1000 + 1)}, kSlotTextBytes);
            SetText(count, text.c_str());
            return;
        }
        // Time is up. The money check names this panel as its prompt's owner, so a message still
        // open for it is cancelled before the panel closes.
        if (DlgMsgBox* box = sessionui::OverlayMsgBox())
            box->CancelMsg(this);
        m_chosen = true;
    }
    Close();
}

void DlgAddItemSlot::Close()
{
    Show(false);
    if (CGameSession* session = CGameSession::s_instance.get())
        session->SendPauseGame(0);
    IGM* igm = IGM::s_instance.get();
    if (auto* hud = igm ? dynamic_cast<DlgHUD*>(igm->GetDlg(IGM::DLG_HUD)) : nullptr)
        hud->SetHasAddItemSlot(true);
}

// ---- touches ----

bool DlgAddItemSlot::IsOption(const fplayer::character* ch) const
{
    return ch && (ch == m_pChoose01 || ch == m_pChoose02);
}

bool DlgAddItemSlot::onPressed(char*, const fplayer::character* ch, int, const RoradeVO::Cursor&)
{
    if (Blocked() || !ch)
        return false;
    // A disabled option must keep its frame; otherwise a press and release would leave it looking
    // open to choice again.
    if ((IsOption(ch) && ch->get_current_frame() != kButtonDisabled) || ch == m_pSet)
        SetClipFrame(const_cast<fplayer::character*>(ch), kButtonPressed);
    return true;
}

bool DlgAddItemSlot::onReleased(char*, const fplayer::character* ch, int, const RoradeVO::Cursor&)
{
    if (Blocked() || !ch)
        return false;
    if ((IsOption(ch) && ch->get_current_frame() != kButtonDisabled) || ch == m_pSet)
        SetClipFrame(const_cast<fplayer::character*>(ch), kButtonNormal);
    return true;
}

bool DlgAddItemSlot::onClicked(char*, const fplayer::character* ch, int, const RoradeVO::Cursor&)
{
    if (!ch || IsGameObserver())
        return false;
    if (IsOption(ch) && !m_chosen) {
        if (ch == m_pChoose02) {
            auto* callback = new CallbackFuncMember<DlgAddItemSlot>(&DlgAddItemSlot::CallbackDlgFlag, this);
            // When the money does not suffice, the click ends before m_chosen is set, so the
            // options stay open while the count-down goes on. The slot request is sent after the
            // check passes; the free option sends nothing here.
            if (!IsMoneyEnough(_b_add_slot_use_coin ? 0 : 1, _add_slot_cost_num, true, this, callback))
                return true;
            if (CGameSession* session = CGameSession::s_instance.get())
                session->SendAddGameItemSlot(_b_add_slot_use_coin, _add_slot_cost_num, hudmodes::Mode());
        }
        m_chosen = true;
        SetClipFrame(m_pChoose01, kButtonDisabled);
        SetClipFrame(m_pChoose02, kButtonDisabled);
        return true;
    }
    if (ch == m_pSet) {
        // This hides the panel without Close, so no resume request is sent and the HUD is not
        // told. The rank panel gets this one as its last dialog before it is shown.
        m_chosen = true;
        Show(false);
        IGM* igm = IGM::s_instance.get();
        if (DlgBase* rank = igm ? igm->GetDlg(IGM::DLG_GAME_RANK) : nullptr; rank && !rank->IsShow()) {
            rank->SetLastDlg(this);
            rank->Show(true);
        }
        return true;
    }
    return false;
}

// ---- drawing ----

void DlgAddItemSlot::RegisterDisplayCallback(SwfDisplayCallback callback)
{
    if (!callback)
        return;
    RegisterBgMask(callback, 0);
    if (fplayer::character* clip = FindUnder("displaycallback_model")) {
        // The 1 is the id that comes back in displayCallback for the model's clip; 0, registered
        // above, is the background mask.
        auto* params = new DisplayCallbackParams(1, m_pMenu);
        m_displayCallbacks.push_back(params);
        RoradeVO::RegisterDisplayCallback(clip, callback, params);
    }
}

void DlgAddItemSlot::displayCallback(int x, int y, int w, int h, int id, eng::video::SColor*)
{
    if (id == 0) {
        ShowBgMask();
        return;
    }
    if (id == 1 && m_pRewardModel)
        ModelOperation::TurnAndRender(m_pRewardModel, m_pivot, Game::m_frameTime, eng::core::rect<int>(x, y, x + w, y + h),
                                      eng::core::vector3d<float>(0, 3, 5), eng::core::vector3d<float>(0, -0.3f, 0));
}
