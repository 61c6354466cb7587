/*
 * Runs the dialogs of a match on top of one loaded movie. The constructor loads the movie, InitIGM
 * later creates the dialogs from a table and raises m_bIGMInited, and Update and Render do nothing
 * until that flag is up. Release lowers the flag and destroys the shared target manager and
 * special indicator, so that a later InitIGM runs in full again. The remaining methods answer
 * single events: a touch, a teleport, an error text, a kick.
 */
#include "Game/menu/IGM.h"

#include "Common/screen/ScreenMetrics.h"
#include "Game/Network/CGameSession.h"
#include "Game/Network/GameSessionGlobals.h"
#include "Game/app/MatchScreens.h"
#include "Game/app/StartupIncludes.h"
#include "Game/engine/FontMgr.h"
#include "Game/game/Game.h"
#include "Game/game/entities/Actors/Hero.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/PlayerTuning.h"
#include "Game/menu/ButtonSwitch.h"
#include "Game/ui/CallbackFunc.h"
#include "Game/menu/DlgAddItemSlot.h"
#include "Game/menu/DlgBase.h"
#include "Game/menu/DlgDeathAndReborn.h"
#include "Game/menu/DlgGameBossResult.h"
#include "Game/menu/DlgGameOver.h"
#include "Game/menu/DlgGamePause.h"
#include "Game/menu/DlgGamePodium.h"
#include "Game/menu/DlgGameRank.h"
#include "Game/menu/DlgGameResult.h"
#include "Game/menu/DlgGuildMatchResult.h"
#include "Game/menu/DlgHelpTips.h"
#include "Game/menu/DlgIGRank.h"
#include "Game/menu/DlgInGameMenu.h"
#include "Game/menu/DlgMsgBox.h"
#include "Game/menu/DlgObserverResult.h"
#include "Game/menu/DlgPairmodeResult.h"
#include "Game/menu/DlgPveTarget.h"
#include "Game/menu/DlgStoryModeResult.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuLGM.h"
#include "Game/menu/MenuServices.h"
#include "Game/menu/SpecialIndicator.h"
#include "Game/strings/StringManager.h"
#include "base/thread/Logger.h"
#include "base/thread/System.h"
#include "eng/video/ITexture.h"
#include "fplayer/src/fplayer/character.h"
#include "fplayer/src/rezove/RezoVE.h"

#include <string>

namespace {

// Clips of the movie that no screen of a match uses.
const char* const kHiddenClips[] = {
    "IGM.reconnectscreen", "IGM.moduleplayerover", "IGM.moduleteamover", "IGM.moduleteamrank", "IGM.HUD_SHOP",
    "IGM.modulemyhead", "IGM.modulelanguage", "IGM.reefgemlogo", "IGM.moduleapstart", "IGM.moduleapover",
    "IGM.waitgame", "IGM.loadreefgem", "IGM.moduleavatar", "IGM.moduleList", "IGM.moduleinfo",
    "IGM.bggamedialogbox", "IGM.modefriend", "IGM.moduleaquarium", "IGM.moduleAPteamrank", "IGM.modeltip",
    "IGM.modellvupinfo", "IGM.modulebosssettle", "IGM.btnblackcover", "IGM.group_performence.dlgwatch",
    "IGM.group_performence.dlgreport", "IGM.chatinput", "IGM.moduleingamesetting", "IGM.modelPrivateChat",
    "IGM.modellvup", "IGM.modelteach", "IGM.moudlepause"};

// Gives each dialog class the same plain function signature, so that the table below can hold
// their constructors as function pointers.
template <class T>
DlgBase* Make(BaseMenu* menu, const char* clip)
{
    return new T(menu, clip, nullptr);
}

// One row of the creation table: the slot that SetDlg fills, the clip name handed to the
// constructor and the Make instance that builds the dialog.
struct DlgSlot {
    unsigned slot;
    const char* clip;
    DlgBase* (*make)(BaseMenu*, const char*);
    // Progress notice logged once this dialog exists (0: none).
    int notice;
};

// In creation order.
const DlgSlot kDlgSlots[] = {
    {IGM::DLG_HUD_TARGET, "bgmodetarget", &Make<DlgHudTarget>, 0},
    {IGM::DLG_HUD, "dlgHud", &Make<DlgHUD>, 0},
    {IGM::DLG_IG_RANK, "modelrank", &Make<DlgIGRank>, 0},
    {IGM::DLG_GAME_RANK, "HUD_PAIMING", &Make<DlgGameRank>, 0},
    {IGM::DLG_IN_GAME_MENU, "moduleoption", &Make<DlgInGameMenu>, 0},
    {IGM::DLG_GAME_OVER, "modulegameover", &Make<DlgGameOver>, 0},
    {IGM::DLG_GAME_RESULT, "modulesettlement", &Make<DlgGameResult>, 0},
    {IGM::DLG_GAME_BOSS_RESULT, "modulebosssettle", &Make<DlgGameBossResult>, 0},
    {IGM::DLG_GAME_PODIUM, "dlgpodium", &Make<DlgGamePodium>, 0},
    {IGM::DLG_GAME_PAUSE, "moudlepause", &Make<DlgGamePause>, 90},
    {IGM::DLG_PAIRMODE_RESULT, "modulesettlement01", &Make<DlgPairmodeResult>, 2},
    {IGM::DLG_BUTTON_SWITCH, "buttonSwitch", &Make<ButtonSwitch>, 3},
    {IGM::DLG_TOUCH_STICK, "directpad", &Make<TouchStick>, 0},
    {IGM::DLG_PVE_TARGET, "modetarget", &Make<DlgPveTarget>, 0},
    {IGM::DLG_CHAT_BUBBLE, "modelchatbubble", &Make<ChatBubbleGroup>, 0},
    {IGM::DLG_DEATH_AND_REBORN, "moduleCountdown", &Make<DlgDeathAndReborn>, 0},
    {IGM::DLG_HELP_TIPS, "modelchatbubbleicegroup", &Make<DlgHelpTips>, 0},
    {IGM::DLG_OBSERVER_RESULT, "moudelobserveresult", &Make<DlgObserverResult>, 4},
    {IGM::DLG_ADD_ITEM_SLOT, "modechoose", &Make<DlgAddItemSlot>, 0},
    {IGM::DLG_GUILD_MATCH_RESULT, "moduleFamilysettlement", &Make<DlgGuildMatchResult>, 0},
    {IGM::DLG_STORY_MODE_RESULT, "moduleSinglesettle", &Make<DlgStoryModeResult>, 200},
};

// UI texts of the kick notice, the second for a kick with the flag set.
const int kTextKickedAway = 25;
const int kTextKickedElsewhere = 26;

// The kick notice's answer: the player logs out and no reconnect is tried.
void KickedAndExit(void* arg)
{
    if (Game* game = Game::getInstance())
        game->SetLogout();
    if (CGameSession* session = CGameSession::s_instance.get())
        session->DropReconnectMgr();
    if (arg)
        *static_cast<int*>(arg) = 104;
}

void DeleteSpecialIndicator()
{
    delete DlgBase::s_pSpecialIndicator;
    // Clearing the pointer lets this run again without harm, as happens when InitIGM follows
    // Release: deleting null does nothing.
    DlgBase::s_pSpecialIndicator = nullptr;
}

} // namespace

IGM::IGM()
{
    m_bInited = false;
    m_name = "IGM";
    m_swfPath = "ui/IGM.swf";
    DoLoadSWF();
}

namespace {

// The router lives with the match menus: it holds their target panel.
void DropHudTargetMgr()
{
    // The exchange empties the pointer before the delete starts, so code reached from the
    // destructor finds null, and a second call deletes nothing.
    delete CHudTargetMgr::s_instance.exchange(nullptr);
}

} // namespace

IGM::~IGM()
{
    // Matters when the menu is destroyed without a Release; after one the pointer is already null.
    DropHudTargetMgr();
}

void IGM::Init(unsigned)
{
    m_name = "IGM";
    m_swfPath = "ui/IGM.swf";
    // Loading again would only put a second copy over the first.
    if (!m_rezoVE)
        DoLoadSWF();
}

void IGM::InitIGM()
{
    // A second call must not build the dialogs over the first ones; Release clears the flag for
    // the next match.
    if (m_bIGMInited)
        return;
    DeleteSpecialIndicator();
    Singleton<CHudTargetMgr>::newInstance();
    LOG_N("IGM dlg 50.");
    if (m_rezoVE) {
        // A path the movie does not contain is skipped, so the list may name more clips than there
        // are.
        for (const char* path : kHiddenClips)
            if (fplayer::character* clip = m_rezoVE->Find(path))
                clip->m_visible = false;
    }
    LOG_N("IGM dlg 80.");
    // Each dialog is put in its slot before its Init runs, so Init can already look up itself and
    // the dialogs of earlier rows. Reordering the table changes what is there at that moment: slot
    // 100 (DLG_HUD_TARGET) is filled before slot 0 (DLG_HUD).
    for (const DlgSlot& s : kDlgSlots) {
        DlgBase* dlg = s.make(this, s.clip);
        SetDlg(s.slot, dlg);
        dlg->Init();
        if (s.notice)
            LOG_N("IGM dlg %d.", s.notice);
    }
    // Raised before DoInit, so code called from there already sees IsIGMInited as true; m_bInited
    // follows only after the movie has been fitted to the display.
    m_bIGMInited = true;
    DoInit();
    // The display may have changed size since the movie was loaded at match entry.
    ViewportToDisplay();
    m_bInited = true;
    // Comes last because the HUD dialogs the hero is bound to exist only now. Without a hero
    // nothing is bound here.
    if (Hero* hero = ObjectMgr::FindHero())
        hero->BindHud();
}

void IGM::Release()
{
    DropHudTargetMgr();
    DeleteSpecialIndicator();
    m_bIGMInited = false;
    m_bDrawInk = false;
    // Lets the first error after a release show at once, even within 2,000 ms of the last one.
    m_errorReported = false;
    BaseMenu::ReleaseStatics();
}

void IGM::Update(int dt)
{
    if (!m_bIGMInited)
        return;
    // Runs ahead of DoUpdate, so whatever is read from the target manager there already belongs to
    // this frame.
    if (CHudTargetMgr* targets = CHudTargetMgr::s_instance.get())
        targets->Update(dt);
    DoUpdate(dt);
}

void IGM::CloseAllDlg(DlgBase* keep)
{
    // Empty slots among the 103 are normal and are skipped. A null keep closes every shown dialog.
    for (unsigned i = 0; i < DLG_NUM; ++i) {
        DlgBase* dlg = GetDlg(i);
        if (dlg && dlg != keep && dlg->IsShow())
            dlg->ShowNotEffect(false);
    }
}

void IGM::CloseUIWhenTeleport()
{
    // Either slot may be empty. The clip's own visible flag decides here, not IsShow as in
    // CloseAllDlg.
    for (unsigned slot : {38u, 54u}) {
        DlgBase* dlg = GetDlg(slot);
        fplayer::character* clip = dlg ? dlg->GetDlgCharacter() : nullptr;
        if (clip && clip->m_visible)
            dlg->Show(false);
    }
}

void IGM::ReportError(const char* text)
{
    if (!text)
        return;
    const uint32_t now = System::GetAppTime();
    // The unsigned difference stays right when the clock wraps: a last error at 0xFFFFFF00 and now
    // at 0x100 give 512 ms, still too soon. The flag is needed because the initial time of 0 would
    // otherwise swallow errors in the clock's first 2,000 ms.
    if (m_errorReported && now - m_lastErrorTime < kReportErrorIntervalMS)
        return;
    // Stamped before the font manager is checked, so a text that could not be drawn starts the
    // pause as well.
    m_errorReported = true;
    m_lastErrorTime = now;
    FontMgr* fonts = FontMgr::s_instance.get();
    if (!fonts)
        return;
    fonts->autoDraw2dText(text, eng::core::vector3d<float>(240 * scaling_X, 100 * scaling_Y, 0),
                          eng::video::SColor(255, 0, 0, 255), 20, 0.96f, FontMgr::MODE2D_NONE, FontMgr::FONT_TTF,
                          FONT_STYLE_OUTLINE, eng::video::SColor(0, 0, 0, 255), false, 0);
}

void IGM::DoSomeThingBeforeUpdateCursor(const ControllerEvent& event, int)
{
    if (IsGameObserver())
        return;
    // The stick sits under the finger only in the stick scheme.
    const Hero* hero = ObjectMgr::FindHero();
    // A missing hero does not stop the stick; only a hero with another control scheme does.
    if (hero && hero->GetMoveCtrlSolution() != Hero::MOVE_DPAD_2)
        return;
    CGM* cgm = CGM::s_instance.get();
    DlgBase* teach = cgm ? cgm->GetDlg(CGM_DLG_TEACH) : nullptr;
    DlgBase* options = GetDlg(DLG_IN_GAME_MENU);
    // While the teaching dialog or the options are open, touches are meant for them and must not
    // move the stick.
    if ((teach && teach->IsShow()) || (options && options->IsShow()))
        return;
    TouchStick* stick = dynamic_cast<TouchStick*>(GetDlg(DLG_TOUCH_STICK));
    if (!stick)
        return;
    if (event.state == 1) {
        // The pad moves only if no touch holds it (index -1) or its current value is negative, so
        // a second finger does not pull it away from the first. A press on the auto-use item
        // leaves the pad where it is.
        const bool free = stick->GetTouchIndex() == -1 || stick->GetCurValue() < 0;
        if (free && !stick->IsPressOnAutoUseGameItem(event.x, event.y)) {
            stick->SetTouchPadPos(event.x, event.y, event.cursorIndex);
            TouchStick::s_touchStickCenterX = event.x;
            TouchStick::s_touchStickCenterY = event.y;
        }
    } else if (event.state == 0) {
        // The pad is hidden only once no touch holds it; with an index still set it stays.
        if (stick->GetTouchIndex() == -1 && stick->IsPadVisible())
            stick->ShowTouchStick(false, true);
    }
}

void IGM::ReceivePlayerKicked(bool flag)
{
    if (UIWaitMgr* waits = UIWaitMgr::s_instance.get())
        waits->TerminateAll(true);
    // With a message box the logout waits for the answer, in KickedAndExit. Without one it is
    // requested below, and LGM::s_msgDelay keeps which notice is due: 2 for a set flag, 1
    // otherwise.
    CGM* cgm = CGM::s_instance.get();
    if (auto* box = cgm ? dynamic_cast<DlgMsgBox*>(cgm->GetDlg(CGM_DLG_MSGBOX)) : nullptr) {
        box->ShowMsg(CStringManager::GetString(flag ? kTextKickedElsewhere : kTextKickedAway),
                     new CallbackFuncGlobal(&KickedAndExit), 10, 2, 1, false, flag, true, false, false, "", "", false,
                     false);
        // Has to follow ShowMsg, since it acts on the message queued last.
        box->SetLastMsgLocked(true);
        return;
    }
    // No box to answer: the lobby shows the notice later and the player leaves at once.
    LGM::s_msgDelay = flag ? 2 : 1;
    if (Game* game = Game::getInstance())
        game->SetLogout();
}

bool IGM::IsDisplayTip() const
{
    // The instance test comes first because the pointer from getInstance is used below without a
    // check of its own.
    if (g_bObserverMode || !Game::IsHaveInstance())
        return false;
    const GameRoomUser* user = Game::getInstance()->GetCurUser();
    // Level 5 still gets tips, level 6 does not, and without a current user there are none.
    return user && user->m_level < 6;
}
