// The lobby's per-frame update: the run time, a waiting kick notice, and the start-up flow
// from language and server choice to the home aquarium, read from the lobby flags.
#include "Common/screen/ScreenMetrics.h"
#include "Game/Network/CGameSession.h"
#include "Game/app/AppBridges.h"
#include "Game/app/GameThread.h"
#include "Game/app/StartupIncludes.h"
#include "Game/engine/3d/SceneMgr.h"
#include "Game/engine/CCheatParser.h"
#include "Game/engine/CKeyPad.h"
#include "Game/engine/CTouchPad.h"
#include "Game/menu/Channel.h"
#include "Game/menu/DlgAquarium.h"
#include "Game/menu/DlgChestShop.h"
#include "Game/menu/DlgLoginNew.h"
#include "Game/menu/DlgMsgBox.h"
#include "Game/menu/DlgServerRegion.h"
#include "Game/menu/DlgServerSelect.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuDialogs.h"
#include "Game/menu/MenuLGM.h"
#include "Game/menu/MenuServices.h"
#include "Game/menu/ReefgemPlusWebService.h"
#include "Game/strings/StringManager.h"
#include "vkrn_client/ClientSettings.h"

#include <cstdlib>
#include <initializer_list>

namespace {

// Passing the limit sets the run time to 0 and drops the remainder: 299990 plus 33 becomes 0, not
// 23. Exactly 300000 is kept.
constexpr int kRunTimeWrap = 300000;
// The game key that, held at start-up, leaves connect-only mode (Shift on a desktop keyboard).
constexpr int kDeveloperKey = 11;

// The lobby's and the overlay's screens that keep the home aquarium from being current.
const unsigned kMainScreens[] = {35, 42, 23, 21, 18, 20, 53, 30, 31, 24, 25, 52, 46, 47, 48,
                                 49, 38, 63, 65, 66, 67, 36, 70, 71, 72, 73, 75, 78, 76};
// These numbers index the overlay's slots, not this manager's. The two ranges overlap: 20 is a
// screen of its own in each, so the lists can't be merged.
const unsigned kOverlayMainScreens[] = {3, 2, 8, 15, 16, 17};
const unsigned kOverlayFriendList = 3;
const unsigned kOverlayMsgBox = 4;
// Kept out of the list above because only UpdateInLobby counts it, through MainScreenShown(true).
const unsigned kOverlayAbout = 20;
// Screens during which the home aquarium waits; the visit overlay (55) among them, or the home
// would come back over a visited aquarium on the next frame and end the visit.
const unsigned kAquariumBlockers[] = {61, 56, 58, 59, 29, 42, 53, 55};

// The overlay's counterpart of IsShown: a missing overlay or an empty slot reads as not shown.
bool OverlayShown(unsigned slot)
{
    CGM* cgm = CGM::s_instance.get();
    DlgBase* dlg = cgm ? cgm->GetDlg(slot) : nullptr;
    return dlg && dlg->IsShow();
}

// The hidden developer gesture: two fingers, one in the top-left and one in the bottom-right
// quarter of the screen, in either order.
bool DeveloperGesture()
{
    // Exactly two touches are required; a third finger cancels the gesture.
    if (CTouchPad::GetCurrentTouchedPoints() != 2)
        return false;
    bool topLeft = false, bottomRight = false;
    // The two touches may sit in any of the slots, so all are searched. x and y hold values only
    // when GetTouchPoint succeeds.
    for (int slot = 0; slot < CTouchPad::kSlots; ++slot) {
        int x, y;
        if (!CTouchPad::GetTouchPoint(slot, x, y))
            continue;
        // The quarters don't overlap: on a 960 by 640 screen 479, 319 is top-left and 480, 320 is
        // bottom-right. One finger can't satisfy both, so a true result needs two.
        topLeft |= x < SCREEN_WIDTH / 2 && y < SCREEN_HEIGHT / 2;
        bottomRight |= x >= SCREEN_WIDTH / 2 && y >= SCREEN_HEIGHT / 2;
    }
    return topLeft && bottomRight;
}

// Reached on each frame after the server choice; once the instance is null the call does nothing.
void DestroyWorldMenu()
{
    if (WGM* wgm = WGM::s_instance.get()) {
        WGM::s_instance = nullptr;
        wgm->Release();
        delete wgm;
    }
}

} // namespace

// Runs the clock, then a waiting kick notice, then the start-up flow, and the movie last. The flow
// runs only between a settled language and g_mainMenuIsOver.
void LGM::Update(int dt)
{
    m_runTime += dt;
    if (m_runTime > kRunTimeWrap)
        m_runTime = 0;
    if (s_msgDelay != 0) {
        CGM* cgm = CGM::s_instance.get();
        // Without a message box s_msgDelay keeps its value and the next frame tries again. No
        // callback is passed, since ReceivePlayerKicked has already asked for the logout.
        if (auto* box = cgm ? dynamic_cast<DlgMsgBox*>(cgm->GetDlg(kOverlayMsgBox)) : nullptr) {
            if (s_msgDelay == 1 || s_msgDelay == 2)
                box->ShowMsg(CStringManager::GetString(s_msgDelay == 2 ? 26 : 25), nullptr, 10, 2, 1, false, false,
                             true, false, false, "", "", false, false);
            s_msgDelay = 0;
        }
    }
    // A false result skips the movie's update and also the render switch below it.
    if (g_gotProperLang && !g_mainMenuIsOver && !UpdateBeforeLobby())
        return;
    DoUpdate(dt);
    // Can only turn 3D rendering off, while the world view is up; turning it on is left to other
    // code.
    if (SceneMgr::s_renderEnable)
        SceneMgr::s_renderEnable = !g_bShowWorldView;
}

// Guarded by a flag that ResetLobbyFlowFlags clears, so it runs once for each pass through the
// start-up.
void LGM::CheckServerSelectOnce()
{
    if (g_bCheckServerSelect)
        return;
    g_bCheckServerSelect = true;
    // With no world introduction to show, the server choice becomes the first step.
    if (!g_bShowServerSelect && !g_bShowWorldView)
        g_bShowServerSelect = true;
    if (CKeyPad::isKeyDown(kDeveloperKey, 0))
        g_bShowConnectServerOnly = false;
    else if (g_bShowConnectServerOnly && DeveloperGesture())
        g_bShowConnectServerOnly = false;
    if (g_bShowWorldView && !WGM::s_instance)
        WGM::newInstance()->Init(0);
}

// Tests the steps in order, and each one returns while its flag holds, so a later step can't start
// early. A step ends when its flag changes, which may happen outside this method.
bool LGM::UpdateBeforeLobby()
{
    CheckServerSelectOnce();
    if (g_bShowWorldView) {
        WGM* wgm = WGM::s_instance.get();
        DlgBase* first = wgm ? wgm->GetDlg(0) : nullptr;
        if (!g_bShowResponbility && first && !first->IsShow())
            first->Show(true);
        return true;
    }
    if (g_bShowServerSelect) {
        // Shown once: its connecting panel then hands over by itself two frames later.
        auto* select = dynamic_cast<DlgServerSelect*>(GetDlg(DLG_SERVER_SELECT));
        // The test for an open page makes this run once; otherwise the connection would be started
        // again on each frame.
        if (select && !select->IsShow()) {
            select->ShowNotEffect(true);
            if (g_bShowConnectServerOnly) {
                // Opens the way to the network check further down, which needs this flag.
                g_showLocalAquarium = true;
                select->ShowConnection();
            } else {
                s_cheatEnable = true;
            }
        }
        return true;
    }
    DestroyWorldMenu();
    g_beforeLogin = false;
    auto* region = dynamic_cast<DlgServerRegion*>(GetDlg(DLG_SERVER_REGION));
    // An open region page skips this whole branch and lets the flow go on to the lobby.
    if (g_showLocalAquarium && region && !region->IsShow()) {
        if (g_bShowLogin) {
            if (_app_release_region == "tw") {
                if (g_pChannel)
                    g_pChannel->removeLocalInfo();
            } else {
                // The page is named before the flag goes up, so a reader waiting for the flag
                // finds it already set.
                g_strReefGemPage = "login";
                g_showReefGemPlus = true;
            }
            // Clears the request, so the login is asked for once.
            g_bShowLogin = false;
        } else if (g_showReefGemPlus.load() || g_inReefGemPlus.load()) {
            return false;
        } else if (!g_bHasCheckNetwork) {
            // Set before the call so that the following frames don't start the check again.
            g_bHasCheckNetwork = true;
            region->CheckNetWork();
        }
        return true;
    }
    if (!g_bInAquariumRoom)
        return true;
    if (!g_isCurrentAquarium)
        return UpdateEnteringLobby();
    if (!g_bChooseFish)
        UpdateInLobby();
    return true;
}

// True if at least one listed screen is open in either manager. The entering step passes false and
// the lobby step true.
bool LGM::MainScreenShown(bool withOverlay20) const
{
    for (unsigned slot : kMainScreens)
        if (IsShown(slot))
            return true;
    for (unsigned slot : kOverlayMainScreens)
        if (OverlayShown(slot))
            return true;
    return withOverlay20 && OverlayShown(kOverlayAbout);
}

void LGM::DisplayShopDirectly()
{
    auto* shop = dynamic_cast<DlgChestShop*>(GetDlg(DLG_SHOP));
    // An open recharge page holds the shop back, so it isn't opened again on top of it.
    if (shop && !shop->IsShow() && !IsShown(DLG_RECHARGE))
        shop->DisplayShop();
}

// Closes the login page first; a later frame, with login gone, opens the requested screen or makes
// the home aquarium current.
bool LGM::UpdateEnteringLobby()
{
    DlgBase* login = GetDlg(DLG_LOGIN);
    if (login && login->IsShow()) {
        if (g_bConnecting) {
            login->Show(false);
        } else {
            char mode[16];
            CGameSession* session = CGameSession::s_instance.get();
            // The buffer is read only if the setting was found. A stored "2" is sent as 2, and
            // text that isn't a number as 0.
            if (session && GetLocalConfig("move_ctrl_type", mode))
                session->SendGameControlModeConfig(std::atoi(mode));
            if (ReefgemPlusWebService* web = ReefgemPlusWebService::s_instance.get()) {
                g_enableAdwall = web->isAdwallEnable();
                g_enableChinaUnionPay = web->isEnableChinaUnionPay();
            }
            login->Show(false);
            AppDelegate_setLocalNotification();
        }
    } else if (!g_bChooseGameMode) {
        if (g_bToShopMenuDirectly) {
            DisplayShopDirectly();
        } else if (g_bToGameHallDirectly) {
            if (DlgBase* hall = GetDlg(DLG_HALL); hall && !hall->IsShow())
                hall->Show(true);
        } else if (!MainScreenShown(false) && !g_inReefGemPlus.load()) {
            // With nothing else open, the next frame goes to UpdateInLobby. Returning here also
            // skips hiding the aquarium below.
            g_isCurrentAquarium = true;
            g_bChooseAquarium = true;
            return false;
        }
    }
    if (DlgBase* aquarium = GetDlg(DLG_AQUARIUM); aquarium && aquarium->IsShow())
        aquarium->Show(false);
    return true;
}

// Handles requests by priority: a reloaded account, shop, hall, game mode, then the friend list.
// Only when none of the first ones returned is it decided whether the home aquarium may show.
void LGM::UpdateInLobby()
{
    Game* game = Game::getInstance();
    if (game && game->m_bAccountReloaded) {
        // An account reload cancels the pending direct jumps and closes both managers' dialogs,
        // sparing the overlay's message box so that a notice stays readable.
        g_bToShopMenuDirectly = g_bToGameHallDirectly = g_bToGameModeDirectly = false;
        game->m_bAccountReloaded = false;
        CloseAllDlg(nullptr);
        if (CGM* cgm = CGM::s_instance.get())
            cgm->CloseAllDlg(cgm->GetDlg(kOverlayMsgBox));
    }
    // The shop and hall flags aren't cleared here, so they hold the flow on each frame until other
    // code drops them. The two requests after them are cleared before they are acted on and run
    // once.
    if (g_bToShopMenuDirectly) {
        DisplayShopDirectly();
        return;
    }
    if (g_bToGameHallDirectly) {
        if (DlgBase* hall = GetDlg(DLG_HALL))
            hall->Show(true);
        return;
    }
    if (g_bToGameModeDirectly) {
        g_bToGameModeDirectly = false;
        if (auto* aquarium = dynamic_cast<DlgAquarium*>(GetDlg(DLG_AQUARIUM)))
            aquarium->EnterGameModePage(nullptr, true, false, game ? game->m_curGameModeType : 0);
        return;
    }
    if (g_bJoinGameFromFriendList) {
        g_bJoinGameFromFriendList = false;
        CGM* cgm = CGM::s_instance.get();
        if (DlgBase* friends = cgm ? cgm->GetDlg(kOverlayFriendList) : nullptr)
            friends->Show(true);
    }
    const bool mainShown = MainScreenShown(true);
    bool blocked = mainShown || g_inReefGemPlus.load() || (game && game->m_bBusy);
    for (unsigned slot : kAquariumBlockers)
        blocked = blocked || IsShown(slot);
    // There are three outcomes: nothing open brings the aquarium up, a main screen hides it, and
    // another blocker leaves it as it is. Slot 61 is itself a blocker, so an open aquarium isn't
    // set again on each frame.
    if (!blocked)
        SetCurDlg(DLG_AQUARIUM, true);
    else if (mainShown)
        if (DlgBase* aquarium = GetDlg(DLG_AQUARIUM); aquarium && aquarium->IsShow())
            aquarium->Show(false);
}
