/*
 * Builds the lobby's dialogs from one table, loads the movie they live in, and shows, closes and
 * releases them. Init loads the movie first; only then does InitLGM make and register the dialogs,
 * since their clips are looked up in it. A kick is reported through the overlay's message box when
 * there is one, and otherwise left in s_msgDelay for Update to show later. The start-up flow runs
 * on global flags that outlive the manager, so the methods that reset them are static and need no
 * instance.
 */
#include "Game/app/StartupFault.h"
#include "Game/menu/DlgAquarium.h"
#include "Game/menu/DlgChestShop.h"
#include "Game/menu/DlgCreatRoom.h"
#include "Game/menu/DlgFeedFish.h"
#include "Game/menu/DlgFishDance.h"
#include "Game/menu/DlgGameLevel.h"
#include "Game/menu/DlgNewGameMode.h"
#include "Game/menu/DlgMyMsgBoard.h"
#include "Game/menu/DlgTask.h"
#include "Game/menu/MenuLGM.h"

#include "Game/menu/DlgAbout.h"
#include "Game/menu/DlgLanguage.h"
#include "Game/menu/DlgLocalAquarium.h"
#include "Game/menu/DlgAcountConfig.h"
#include "Game/menu/DlgMyInformation.h"
#include "Game/menu/DlgSearchRoom.h"
#include "Game/menu/DlgSetting.h"
#include "Game/menu/DlgSettingPerformance.h"
#include "Game/menu/DlgSettingViewport.h"

#include "Common/screen/ScreenMetrics.h"
#include "Game/Network/CGameSession.h"
#include "Game/app/StartupIncludes.h"
#include "Game/engine/3d/Model.h"
#include "Game/game/entities/Entity.h"
#include "Game/ui/CallbackFunc.h"
#include "Game/menu/Channel.h"
#include "Game/menu/DlgLoginNew.h"
#include "Game/menu/DlgMsgBox.h"
#include "Game/menu/DlgRankHomepage.h"
#include "Game/menu/DlgRankHonor.h"
#include "Game/menu/DlgRankList.h"
#include "Game/menu/DlgReefgemGuide.h"
#include "Game/menu/DlgServerRegion.h"
#include "Game/menu/DlgServerSelect.h"
#include "Game/menu/DlgStoreCover.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuDialogs.h"
#include "Game/menu/MenuServices.h"
#include "Game/menu/SpecialIndicator.h"
#include "Game/menu/gallery/DlgAttributeInfo.h"
#include "Game/menu/gallery/DlgGallery.h"
#include "Game/strings/StringManager.h"
#include "eng/video/ITexture.h"
#include "fplayer/src/fplayer/character.h"
#include "fplayer/src/rezove/RezoVE.h"

#include <functional>

int LGM::s_msgDelay = 0;

namespace {

// Update writes the same two ids, 25 and 26, as plain numbers when it shows a delayed notice, so a
// change here has to be made there too.
constexpr int kLgmTextKickedAway = 25;
constexpr int kLgmTextKickedElsewhere = 26;

// The lobby's screens: slot, how to make it. Created in this order.
struct SlotMaker {
    unsigned slot;
    std::function<DlgBase*(BaseMenu*)> make;
};

// For dialogs whose constructor takes the clip name. The lambda keeps only the pointer, so clip
// must outlive the table; the string literals passed in LobbySlots do.
template <class D>
SlotMaker Slot(unsigned slot, const char* clip)
{
    return {slot, [clip](BaseMenu* menu) -> DlgBase* { return new D(menu, clip); }};
}

// For dialogs constructed from the menu alone, with no clip name passed in.
template <class D>
SlotMaker OwnClip(unsigned slot)
{
    return {slot, [](BaseMenu* menu) -> DlgBase* { return new D(menu); }};
}

// Built on the first call and kept for the life of the process. Each slot number appears once and
// must stay below LGM::DLG_COUNT, because CloseAllDlg walks only up to that count: the highest
// here is 78 and the count is 79.
const std::vector<SlotMaker>& LobbySlots()
{
    static const std::vector<SlotMaker> slots = {
        Slot<DlgLoginNew>(30, "Dlglogin"),
        Slot<DlgHall>(31, "bghallgroup"),
        Slot<DlgLocalAquarium>(32, "moudlelocalaquarium"),
        OwnClip<DlgLanguage>(18),
        Slot<DlgSetting>(23, "moduleoption"),
        Slot<DlgWaiting>(29, "waitgame"),
        Slot<DlgAquarium>(61, "moduleaquarium"),
        Slot<DlgChestShop>(35, "moduleshop"),
        Slot<DlgHeadCapturer>(36, "modephoto"),
        OwnClip<DlgSearchRoom>(37),
        Slot<DlgNewGameMode>(38, "modelchoosemode01"),
        Slot<DlgSettingViewport>(24, "moduleadjust"),
        Slot<DlgSettingPerformance>(25, "moduleperformance"),
        Slot<DlgAbout>(20, "moduleabout"),
        Slot<DlgFeedFish>(39, "modegrow"),
        Slot<DlgServerSelect>(4, "modelserver"),
        Slot<DlgCreatRoom>(41, "moudleCreatehome"),
        Slot<DlgRecharge>(42, "moduleprepaidgold"),
        Slot<DlgStoreCover>(43, "btncover"),
        Slot<DlgShopBuyList>(44, "modelshopbuy"),
        Slot<DlgTask>(45, "modeltask"),
        Slot<DlgLottery>(46, "modellottery"),
        Slot<DlgGallery>(47, "modelcollection"),
        Slot<DlgFishGallery>(48, "hecheng"),
        Slot<DlgAttributeInfo>(49, "bgfishinfo"),
        Slot<DlgAttributeNew>(50, "xintanchu"),
        Slot<DlgExchangeSure>(51, "hechengtanchu"),
        Slot<DlgReefgemGuide>(LGM::DLG_REEFGEM_GUIDE, "modelgetreefgem"),
        Slot<DlgServerRegion>(53, "modeserver"),
        Slot<DlgOtherAquarium>(55, "bgvisit"),
        Slot<DlgAfterSelectFish>(LGM::DLG_AFTER_SELECT_FISH, "ModeAfterSelectFish"),
        Slot<DlgSelectSpecialItem>(28, "specialitem"),
        Slot<DlgMessageBoard>(57, "bgMessageSystem"),
        Slot<DlgContestList>(58, "modechooseteam"),
        Slot<DlgContestEnroll>(59, "modematch"),
        Slot<DlgTrophyShow>(62, "modeltrophy"),
        Slot<DlgBreed>(63, "modelsynthetic"),
        Slot<DlgFishDance>(64, "modecurtain"),
        Slot<DlgCharacterStrengthen>(65, "modelGrowup"),
        Slot<DlgGameLevel>(77, "modelcheckpoint"),
        Slot<DlgRankList>(66, "moduleRank"),
        Slot<DlgFishExchange>(67, "ModeBreakFish"),
        Slot<DlgRankBoard>(68, "modulelist"),
        Slot<DlgSubmenu>(70, "modulemore"),
        Slot<DlgMail>(71, "moduleMail"),
        Slot<DlgMyMsgBoard>(72, "bgMessageSystem01"),
        Slot<DlgMyInformation>(73, "bginformation"),
        Slot<DlgAcountConfig>(74, "bgxingbie"),
        Slot<DlgRankHomepage>(75, "paihangbang"),
        Slot<DlgNewCompetition>(78, "bisaicaidan"),
        Slot<DlgRankHonor>(76, "gerenpaihang"),
    };
    return slots;
}

// Shown over every screen, so hidden until a screen asks for them.
const char* const kLgmHiddenClips[] = {"modulegamesetting", "moudlelSearchRoom", "moduleSign",
                                    "moduleRank",        "LGM.modechoosegame", "LGM.bg_newnew",
                                    "LGM.modulemore",    "LGM.moduleMail",     "LGM.bgMessageSystem01"};

// The overlay's message box, when the overlay has one.
DlgMsgBox* OverlayMsgBox()
{
    // The result is null in three cases: no overlay manager, an empty slot 4, or a dialog of
    // another type there. Callers have to test it.
    CGM* cgm = CGM::s_instance.get();
    return cgm ? dynamic_cast<DlgMsgBox*>(cgm->GetDlg(4)) : nullptr;
}

// The kick notice's answer: back to the start screen, no reconnecting.
void Kicked(void* arg)
{
    // Both instances are looked up when the player answers, not when the notice was opened, as
    // either may be gone by then.
    if (LGM* lgm = LGM::s_instance.get())
        lgm->SetCurDlg(LGM::DLG_KICKED, true);
    if (CGameSession* session = CGameSession::s_instance.get())
        session->DropReconnectMgr();
    // A non-null arg must point to an int, which is overwritten.
    if (arg)
        *static_cast<int*>(arg) = 104;
}

} // namespace

LGM::LGM() : BaseMenu() {}

// Release frees the same models, but DestoryLoginModel nulls each pointer, so running it twice
// deletes nothing twice.
LGM::~LGM()
{
    DestoryLoginModel();
}

// Prepares the manager in a fixed order: movie, dialogs, then the language page if no language is
// settled yet. Until g_gotProperLang is set, Update leaves the rest of the start-up flow alone.
void LGM::Init(unsigned)
{
    m_name = "LGM";
    m_swfPath = "ui/LGM.swf";
    m_bFlag0 = m_bFlag1 = false;
    m_runTime = 0;
    // The order of the test matters: m_rezoVE is used only after the load succeeded. A movie that
    // loads but has no clip named "LGM" counts as a failure too.
    if (!DoLoadSWF() || !m_rezoVE->Find(m_name.c_str())) {
        // No screen can be made of it; the start-up ends on the box.
        ReportBadStartFile(m_swfPath.c_str());
        // Leaves before InitLGM, so after a failed load no dialog is made.
        return;
    }
    InitLGM();
    DoInit();
    if (!g_gotProperLang)
        SetCurDlg(DLG_LANGUAGE, true);
}

void LGM::InitLGM()
{
    // Each dialog is put in its slot before its own Init runs, so a lookup made from there can
    // already find it.
    for (const SlotMaker& maker : LobbySlots()) {
        DlgBase* dlg = maker.make(this);
        SetDlg(maker.slot, dlg);
        dlg->Init();
    }
    // The store cover is fitted to the screen here and then hidden until it is wanted.
    if (DlgBase* cover = GetDlg(43)) {
        ScaleSwfAndSetPos(cover->GetDlgCharacter(), true, true);
        if (fplayer::character* clip = cover->GetDlgCharacter())
            clip->m_visible = false;
    }
    if (!m_rezoVE)
        return;
    // The names are passed to Find as written, some with the "LGM." prefix and some without; one
    // that isn't found is skipped.
    for (const char* name : kLgmHiddenClips)
        if (fplayer::character* clip = m_rezoVE->Find(name))
            clip->m_visible = false;
}

void LGM::Release()
{
    _SaveLocalConfig();
    DestoryLoginModel();
    // The indicator is a static shared by the dialogs, so the pointer is cleared with the delete
    // or a later manager would find a dead object.
    if (DlgBase::s_pSpecialIndicator) {
        delete DlgBase::s_pSpecialIndicator;
        DlgBase::s_pSpecialIndicator = nullptr;
    }
    BaseMenu::ReleaseStatics();
    m_runTime = 0;
    m_bFlag0 = m_bFlag1 = false;
    FreeTexture(m_bgTex);
}

// Switches the page through the base class, then sets the step indicator to match it. A movie
// without the "LGM.animStep" clip still switches pages.
void LGM::SetCurDlg(unsigned index, bool hideOld)
{
    BaseMenu::SetCurDlg(index, hideOld);
    fplayer::character* step = m_rezoVE ? m_rezoVE->Find("LGM.animStep") : nullptr;
    if (!step)
        return;
    // The step indicator of the four start-up pages.
    static const unsigned stepSlots[4] = {7, 8, 9, 14};
    for (int frame = 0; frame < 4; ++frame) {
        // The position in the array is the frame: slot 9 is third, so it shows frame 2. A slot
        // outside the four, such as 61, falls through to the line that hides the indicator.
        if (stepSlots[frame] == index) {
            step->m_visible = true;
            RoradeVO::GotoFrame(step, frame, false, frame);
            return;
        }
    }
    step->m_visible = false;
}

// Hides each open dialog except keep; passing null spares none. Empty slots and dialogs already
// hidden are passed over.
void LGM::CloseAllDlg(DlgBase* keep)
{
    for (unsigned i = 0; i < DLG_COUNT; ++i) {
        DlgBase* dlg = GetDlg(i);
        if (dlg && dlg != keep && dlg->IsShow())
            dlg->ShowNotEffect(false);
    }
}

void LGM::OnResize(const eng::core::dimension2d<int>& size)
{
    BaseMenu::OnResize(size);
    // The old focus point belongs to the old screen size, so it is replaced by the centre: a 960
    // by 640 screen gives 480, 320.
    if (m_focusMaskOn) {
        m_focusX = (float)SCREEN_WIDTH / 2.0f;
        m_focusY = (float)SCREEN_HEIGHT / 2.0f;
    }
}

// Only screens that are open are refreshed; a hidden hall or buy list is left as it was.
void LGM::RefreshFriendList()
{
    if (auto* hall = dynamic_cast<DlgHall*>(GetDlg(DLG_HALL)); hall && hall->IsShow())
        hall->RefreshFriendList();
    if (auto* buy = dynamic_cast<DlgShopBuyList*>(GetDlg(DLG_BUY_LIST)); buy && buy->IsShow())
        buy->RefreshFriendList();
}

// Update applies the same condition to SceneMgr::s_renderEnable, though there it can only switch
// rendering off.
bool LGM::Is3dRenderEnable() const
{
    return !g_bShowWorldView;
}

// Ends the pending waits, then takes one of two ways. With a message box the player stays until
// the notice is answered and Kicked runs; without one the logout is immediate and the notice
// follows later.
void LGM::ReceivePlayerKicked(bool flag)
{
    if (UIWaitMgr* waits = UIWaitMgr::s_instance.get())
        waits->TerminateAll(true);
    const int text = flag ? kLgmTextKickedElsewhere : kLgmTextKickedAway;
    if (DlgMsgBox* box = OverlayMsgBox()) {
        box->ShowMsg(CStringManager::GetString(text), new CallbackFuncGlobal(&Kicked), 10, 2, 1, false, false, true,
                     false, false, "", "", false, false);
        // Applies to the message shown last, so it has to follow ShowMsg directly.
        box->SetLastMsgLocked(true);
        return;
    }
    // No box to answer: the notice waits for one and the player leaves at once.
    s_msgDelay = flag ? 2 : 1;
    if (Game* game = Game::getInstance())
        game->SetLogout();
}

// Passing true also closes the queue page if it is open; passing false only records the state and
// opens nothing.
void LGM::SetPlayerQueueOver(bool over)
{
    m_queueOver = over;
    DlgBase* queue = GetDlg(DLG_QUEUE);
    if (over && queue && queue->IsShow())
        queue->Show(false);
}

void LGM::DestoryLoginModel()
{
    // Iterates by reference so that the null assignment lands in the array itself, not in a copy.
    for (Model*& model : m_loginModels) {
        if (!model)
            continue;
        model->DestoryModel();
        delete model;
        model = nullptr;
    }
}

// Clearing g_bCheckServerSelect lets CheckServerSelectOnce run again, and setting g_bShowWorldView
// makes the world introduction the first step once more. The start values are not all false:
// connect-only mode, the world view and g_beforeLogin begin as true.
void LGM::ResetLobbyFlowFlags()
{
    g_mainMenuIsOver = false;
    g_bCheckServerSelect = false;
    g_bShowServerSelect = false;
    g_bShowConnectServerOnly = true;
    g_bShowWorldView = true;
    g_bShowResponbility = false;
    g_showLocalAquarium = false;
    g_bHasCheckNetwork = false;
    g_beforeLogin = true;
    g_bShowLogin = false;
    g_bConnecting = false;
    g_bInAquariumRoom = false;
    g_isCurrentAquarium = false;
    g_bChooseGameMode = false;
    g_bChooseFish = false;
    g_bChooseAquarium = false;
    g_bToShopMenuDirectly = false;
    g_bToGameHallDirectly = false;
    g_bToGameModeDirectly = false;
    g_bJoinGameFromFriendList = false;
    g_enableAdwall = false;
    g_enableChinaUnionPay = false;
    g_bCreatRoom = false;
    g_isCreateMap = false;
    // Drops a kick notice not yet shown, or it would appear in the next game.
    s_msgDelay = 0;
}

// A smaller reset than ResetLobbyFlowFlags: the login and connection flags keep their values. With
// g_bInAquariumRoom still set, the flow resumes at UpdateEnteringLobby, because
// g_isCurrentAquarium is cleared.
void LGM::ResetLGMParams(bool)
{
    g_bCreatRoom = false;
    g_mainMenuIsOver = false;
    g_isCurrentAquarium = false;
    g_bChooseFish = false;
    g_bChooseGameMode = false;
    g_isCreateMap = false;
    g_bChooseAquarium = true;
}

// An empty slot counts as not shown, so callers need no null test.
bool LGM::IsShown(unsigned slot) const
{
    DlgBase* dlg = GetDlg(slot);
    return dlg && dlg->IsShow();
}
