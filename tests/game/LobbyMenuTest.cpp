// The lobby menu manager over a writer-made "ui/LGM.swf" with stand-in screens: its slot table,
// the step indicator, the start-up flow frame by frame from the lobby flags, the kick notice
// with and without the overlay's message box, and the run-time wrap.
#include "Game/Network/CGameSession.h"
#include "Game/Network/GameSessionGlobals.h"
#include "Game/app/AppBridges.h"
#include "Game/app/GameThread.h"
#include "Game/app/StartupIncludes.h"
#include "Game/engine/2d/RollTextMgr.h"
#include "Game/engine/CCheatParser.h"
#include "Game/engine/CKeyPad.h"
#include "Game/engine/CTouchPad.h"
#include "Game/menu/CustomControl.h"
#include "Game/menu/DlgAquarium.h"
#include "Game/menu/DlgChestShop.h"
#include "Game/menu/DlgMsgBox.h"
#include "Game/menu/DlgNewGameMode.h"
#include "Game/menu/DlgSearchRoom.h"
#include "Game/menu/DlgServerRegion.h"
#include "Game/menu/DlgServerSelect.h"
#include "Game/menu/DlgStoreCover.h"
#include "Game/menu/DlgWorldView.h"
#include "Game/menu/InterruptMgr.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuDialogs.h"
#include "Game/menu/MenuLGM.h"
#include "Game/menu/MenuServices.h"
#include "Game/menu/MenuWGM.h"
#include "authoring/MenuMovie.h"
#include "base/config/Config.h"
#include "fplayer/src/fplayer/character.h"
#include "fplayer/src/rezove/RezoVE.h"
#include "support/FirstStartKeys.h"
#include "support/HttpResponder.h"
#include "support/MenuPackFixture.h"
#include "support/ScopedScreenSize.h"
#include "support/UiStringsFixture.h"
#include "support/VkrnClientEnv.h"
#include "support/WorldIntroMovie.h"
#include "vkrn_client/ClientSettings.h"
#include "vkrn_client/LobbySession.h"

#include "Game/menu/DlgChatControl.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

using authoring::MenuMovie;

namespace {

// The screens the flow touches, a four-frame "animStep" and the clips hidden at start.
std::string LobbyMovie()
{
    MenuMovie m;
    const uint16_t box = m.shape(0, 2000, 0, 800);
    const uint16_t screen = m.clip({MenuMovie::Frame()}, {{box, "", 1}});
    const uint16_t step = m.clip({MenuMovie::Frame(), MenuMovie::Frame(), MenuMovie::Frame(), MenuMovie::Frame()},
                                 {{box, "", 1}});
    std::vector<MenuMovie::Child> children;
    uint16_t depth = 1;
    for (const char* name : {"modelserver", "modulemenulanguage", "Dlglogin", "bghallgroup", "moduleshop",
                             "moduleprepaidgold", "modeserver", "moduleaquarium", "btncover", "moduleoption",
                             "moduleSign", "modulemore", "bgMessageSystem", "chatpanel", "bgvisit"})
        children.push_back({screen, name, depth++});
    children.push_back({step, "animStep", depth++});
    const uint16_t tipText = m.textField(0, 2000, 0, 400);
    children.push_back({m.clip({MenuMovie::Frame()}, {{box, "", 1}, {tipText, "txtTipBox", 2}}), "moduleTipBox", depth++});
    const uint16_t root = m.clip(MenuMovie::menuFrames(), children);
    const MenuMovie::Bytes bytes = m.movie({{root, "LGM", 1}}, {MenuMovie::Frame()}, 960, 640);
    return std::string(bytes.begin(), bytes.end());
}

void ResetLobbyFlags()
{
    g_gotProperLang = true;
    LGM::ResetLGMParams(false);
    g_bCheckServerSelect = g_bShowServerSelect = g_bShowResponbility = g_showLocalAquarium = false;
    g_bShowConnectServerOnly = g_bShowWorldView = g_beforeLogin = true;
    g_bHasCheckNetwork = g_bShowLogin = g_bConnecting = g_bInAquariumRoom = false;
    g_bChooseAquarium = g_bToShopMenuDirectly = g_bToGameHallDirectly = g_bToGameModeDirectly = false;
    g_bJoinGameFromFriendList = g_enableAdwall = g_enableChinaUnionPay = false;
    g_showReefGemPlus = false;
    g_inReefGemPlus = false;
    g_strReefGemPage.clear();
    s_cheatEnable = false;
    LGM::s_msgDelay = 0;
}

template <class T>
void DeleteInstance()
{
    if (T* p = T::s_instance.get()) {
        T::s_instance = nullptr;
        delete p;
    }
}

class LobbyMenuTest : public testkit::MenuPackFixture {
protected:
    void SetUp() override
    {
        MenuPackFixture::SetUp();
        Mount({{"ui/LGM.swf", LobbyMovie()}, {"ui/WGM.swf", testkit::WorldIntroMovie()}});
        ResetLobbyFlags();
        game = new Game(nullptr, nullptr);
        testkit::SetFirstStartKeys();
        session = CGameSession::newInstance();
        lgm = LGM::newInstance();
        lgm->Init(0);
    }
    void TearDown() override
    {
        lgm->Release();
        DeleteInstance<LGM>();
        DeleteInstance<WGM>();
        DeleteInstance<CGM>();
        DeleteInstance<CGameSession>();
        DeleteInstance<UINetCheck>();
        delete game;
        ResetLobbyFlags();
        MenuPackFixture::TearDown();
    }
    fplayer::character* Clip(const char* path) { return lgm->GetMovie()->Find(path); }
    bool Shown(unsigned slot) { return lgm->GetDlg(slot) && lgm->GetDlg(slot)->IsShow(); }
    template <class D>
    D* Dlg(unsigned slot)
    {
        return dynamic_cast<D*>(lgm->GetDlg(slot));
    }
    // The overlay manager with its message box (no movie: the queue alone).
    DlgMsgBox* MakeOverlayBox()
    {
        CGM* cgm = CGM::newInstance();
        auto* box = new DlgMsgBox(cgm, "msgbox");
        cgm->SetDlg(4, box);
        return box;
    }

    testkit::UiStrings strings;
    Game* game = nullptr;
    CGameSession* session = nullptr;
    LGM* lgm = nullptr;
};

TEST_F(LobbyMenuTest, CreatesItsScreensInTheirSlots)
{
    const struct {
        unsigned slot;
        const char* clip;
    } slots[] = {{4, "modelserver"},   {18, "modulemenulanguage"},  {30, "Dlglogin"},   {31, "bghallgroup"},
                 {35, "moduleshop"},   {37, "moduleTipBox"}, {43, "btncover"},  {53, "modeserver"},
                 {61, "moduleaquarium"}, {76, "gerenpaihang"},    {78, "bisaicaidan"}};
    for (const auto& s : slots) {
        ASSERT_NE(nullptr, lgm->GetDlg(s.slot)) << s.slot;
        EXPECT_EQ(s.clip, lgm->GetDlg(s.slot)->GetClipName()) << s.slot;
    }
    int filled = 0;
    for (unsigned i = 0; i < 150; ++i)
        filled += lgm->GetDlg(i) != nullptr;
    EXPECT_EQ(51, filled);
    for (unsigned empty : {0u, 2u, 11u, 79u})
        EXPECT_EQ(nullptr, lgm->GetDlg(empty)) << empty;
    EXPECT_NE(nullptr, Dlg<DlgServerSelect>(4));
    EXPECT_NE(nullptr, Dlg<DlgStoreCover>(43));
    EXPECT_EQ(79, lgm->GetDlgNum());
    // Hidden at start: the cover and the clips shown over other screens.
    EXPECT_FALSE(Clip("LGM.btncover")->m_visible);
    EXPECT_FALSE(Clip("LGM.moduleSign")->m_visible);
    EXPECT_FALSE(Clip("LGM.modulemore")->m_visible);
}

TEST_F(LobbyMenuTest, StepIndicatorFollowsTheStartUpPages)
{
    fplayer::character* step = Clip("LGM.animStep");
    ASSERT_NE(nullptr, step);
    const struct {
        unsigned slot;
        int frame; // -1: hidden
    } cases[] = {{7, 0}, {8, 1}, {9, 2}, {14, 3}, {30, -1}, {8, 1}, {61, -1}};
    for (const auto& c : cases) {
        lgm->SetCurDlg(c.slot, false);
        EXPECT_EQ(c.frame >= 0, step->m_visible) << c.slot;
        if (c.frame >= 0) {
            EXPECT_EQ(c.frame, step->get_current_frame()) << c.slot;
        }
    }
}

TEST_F(LobbyMenuTest, WithoutALanguageTheLanguageChoiceComesFirst)
{
    lgm->Release();
    DeleteInstance<LGM>();
    g_gotProperLang = false;
    lgm = LGM::newInstance();
    lgm->Init(0);
    EXPECT_TRUE(Shown(18));
    // No flow runs until the language is chosen.
    g_bShowWorldView = false;
    lgm->Update(33);
    EXPECT_FALSE(g_bCheckServerSelect);
}

TEST_F(LobbyMenuTest, StartUpFlowWalksToTheHomeAquarium)
{
    auto* select = Dlg<DlgServerSelect>(4);
    auto* region = Dlg<DlgServerRegion>(53);
    // One frame per row: the flags the screens set before it, then what the frame did.
    g_bShowWorldView = false;
    lgm->Update(33);
    EXPECT_TRUE(g_bShowServerSelect);
    EXPECT_TRUE(Shown(4));
    EXPECT_GT(select->GetFrameCounter(), 0);
    EXPECT_TRUE(g_showLocalAquarium);
    EXPECT_FALSE(s_cheatEnable);

    // The connecting panel hands over on its second frame; the network check then runs once
    // while the region screen is hidden (no network here: nothing connects).
    lgm->Update(33);
    EXPECT_FALSE(g_bShowServerSelect);
    EXPECT_EQ(0, select->GetFrameCounter());
    select->ShowNotEffect(false);
    lgm->Update(33);
    EXPECT_TRUE(g_bHasCheckNetwork);
    EXPECT_FALSE(region->IsShow());
    lgm->Update(33);
    EXPECT_FALSE(g_beforeLogin);

    // A login asked for: the web portal's login page; while it is open the movie waits.
    g_bShowLogin = true;
    lgm->Update(33);
    EXPECT_TRUE(g_showReefGemPlus.load());
    EXPECT_EQ("login", g_strReefGemPage);
    EXPECT_FALSE(g_bShowLogin);
    const int runTime = lgm->GetRunTime();
    lgm->Update(33);
    EXPECT_EQ(runTime + 33, lgm->GetRunTime());
    g_showReefGemPlus = false;

    // Logged in and in the lobby: the login screen goes, with the stored control mode sent.
    LGM::SetLocalConfig("move_ctrl_type", "2");
    g_showLocalAquarium = false;
    g_bInAquariumRoom = true;
    lgm->GetDlg(30)->ShowNotEffect(true);
    std::vector<std::string> sent;
    session->m_sendTap = [&](const INetPacket& p) {
        sent.push_back(std::to_string(p.GetOpcode()) + ":" + std::string((const char*)p.Data(), p.Size()));
    };
    lgm->Update(33);
    EXPECT_FALSE(Shown(30));
    EXPECT_EQ(std::vector<std::string>{std::string("187:\x02\0\0\0", 8)}, sent);
    EXPECT_FALSE(g_isCurrentAquarium);

    // No screen in the way: the home aquarium becomes current, then shows.
    lgm->Update(33);
    EXPECT_TRUE(g_isCurrentAquarium);
    EXPECT_TRUE(g_bChooseAquarium);
    EXPECT_FALSE(Shown(61));
    lgm->Update(33);
    EXPECT_TRUE(Shown(61));
    EXPECT_EQ(lgm->GetDlg(61), lgm->GetCurDlg());

    // A main screen over it hides it again.
    lgm->GetDlg(31)->ShowNotEffect(true);
    lgm->Update(33);
    EXPECT_FALSE(Shown(61));

    // While another player's aquarium is visited the home stays away.
    lgm->GetDlg(31)->ShowNotEffect(false);
    lgm->GetDlg(LGM::DLG_OTHER_AQUARIUM)->ShowNotEffect(true);
    ASSERT_TRUE(Shown(LGM::DLG_OTHER_AQUARIUM));
    lgm->Update(33);
    lgm->Update(33);
    EXPECT_FALSE(Shown(61));
    EXPECT_TRUE(Shown(LGM::DLG_OTHER_AQUARIUM));
    LGM::ReleaseLocalConfig();
}

TEST_F(LobbyMenuTest, DirectRequestsInTheLobby)
{
    g_bShowWorldView = false;
    g_bCheckServerSelect = true;
    g_bInAquariumRoom = g_isCurrentAquarium = true;
    struct Case {
        bool* flag;
        unsigned shown;
    };
    const Case cases[] = {{&g_bToShopMenuDirectly, 35}, {&g_bToGameHallDirectly, 31}};
    for (const Case& c : cases) {
        *c.flag = true;
        lgm->Update(33);
        EXPECT_TRUE(Shown(c.shown)) << c.shown;
        *c.flag = false;
        lgm->CloseAllDlg(nullptr);
    }
    EXPECT_TRUE(Dlg<DlgChestShop>(35)->m_isShopFace);
    g_bToGameModeDirectly = true;
    lgm->Update(33);
    EXPECT_FALSE(g_bToGameModeDirectly);
    // The home screen's road into the mode choice, on the game's current mode type.
    EXPECT_EQ(game->m_curGameModeType, Dlg<DlgNewGameMode>(38)->GetCurTab());
    EXPECT_TRUE(g_bChooseFish && g_bChooseGameMode);
    // The player leaves the mode choice again.
    Dlg<DlgNewGameMode>(38)->ShowNotEffect(false);
    g_bChooseFish = g_bChooseGameMode = false;
    // A reloaded account clears the requests and closes the screens.
    g_bToShopMenuDirectly = true;
    game->m_bAccountReloaded = true;
    lgm->GetDlg(31)->ShowNotEffect(true);
    lgm->Update(33);
    EXPECT_FALSE(Shown(31));
    EXPECT_FALSE(g_bToShopMenuDirectly);
    EXPECT_FALSE(game->m_bAccountReloaded);
    EXPECT_TRUE(Shown(61));
}

TEST_F(LobbyMenuTest, TwoFingerGestureLeavesConnectOnlyMode)
{
    CTouchPad::Init();
    CTouchPad::Start();
    CTouchPad::ResetForInterrupt();
    CTouchPad::TouchBegin(900, 600, false, 1); // bottom-right
    CTouchPad::TouchBegin(20, 30, false, 2);   // top-left
    CTouchPad::Update(0);
    g_bShowWorldView = false;
    lgm->Update(33);
    EXPECT_FALSE(g_bShowConnectServerOnly);
    EXPECT_TRUE(s_cheatEnable);
    EXPECT_FALSE(g_showLocalAquarium);
    CTouchPad::ResetForInterrupt();
    CTouchPad::Stop();
}

TEST_F(LobbyMenuTest, HeldDeveloperKeyLeavesConnectOnlyMode)
{
    CKeyPad::resetKeys();
    CKeyPad::keyPressed(11); // Shift
    CKeyPad::update(0);
    g_bShowWorldView = false;
    lgm->Update(33);
    EXPECT_FALSE(g_bShowConnectServerOnly);
    EXPECT_TRUE(s_cheatEnable);
    CKeyPad::resetKeys();
}

TEST_F(LobbyMenuTest, OtherKeysOrALateKeyKeepConnectOnlyMode)
{
    CKeyPad::resetKeys();
    CKeyPad::keyPressed(14); // Space
    CKeyPad::update(0);
    g_bShowWorldView = false;
    lgm->Update(33);
    EXPECT_TRUE(g_bShowConnectServerOnly);
    // The switch is looked at once, on the first frame of the flow.
    CKeyPad::keyPressed(11);
    CKeyPad::update(0);
    lgm->Update(33);
    EXPECT_TRUE(g_bShowConnectServerOnly);
    EXPECT_FALSE(s_cheatEnable);
    CKeyPad::resetKeys();
}

int s_localNotificationCalls = 0;
void CountLocalNotification()
{
    ++s_localNotificationCalls;
}

TEST_F(LobbyMenuTest, LeavingTheLoginSchedulesTheLocalNotificationsOnce)
{
    AppBridge_SetLocalNotificationHook(&CountLocalNotification);
    s_localNotificationCalls = 0;
    g_bShowWorldView = false;
    g_bCheckServerSelect = true;
    g_bInAquariumRoom = true;
    // While a connection is still being made the login screen only goes away.
    g_bConnecting = true;
    lgm->GetDlg(30)->ShowNotEffect(true);
    lgm->Update(33);
    EXPECT_FALSE(Shown(30));
    EXPECT_EQ(0, s_localNotificationCalls);
    g_bConnecting = false;
    lgm->GetDlg(30)->ShowNotEffect(true);
    lgm->Update(33);
    EXPECT_FALSE(Shown(30));
    EXPECT_EQ(1, s_localNotificationCalls);
    for (int i = 0; i < 3; ++i)
        lgm->Update(33);
    EXPECT_TRUE(g_isCurrentAquarium);
    EXPECT_EQ(1, s_localNotificationCalls);
    AppBridge_SetLocalNotificationHook(nullptr);
}

// An input box that notes the keyboard heights it is told.
class HeightBox : public CCustomEditBox {
public:
    HeightBox(int x, int y, int w, int h) : CCustomEditBox(x, y, w, h, false, false, false) {}
    void OnKeyboardHeightChange(int height) override { heights.push_back(height); }
    std::vector<int> heights;
};

TEST_F(LobbyMenuTest, KeyboardHeightReachesTheChatPanelAndTheActiveBox)
{
    testkit::ScopedScreenSize screen(960, 640);
    game->SetLGM(lgm);
    CGM* cgm = CGM::newInstance();
    auto* panel = new DlgChatControl(lgm, "chatpanel");
    cgm->SetDlg(CGM::DLG_CHAT_CONTROL, panel);
    panel->Show(false);
    const int closed = panel->m_panelHeight;
    HeightBox box(10, 500, 200, 40);

    // From the UI thread the height waits for the game's next frame.
    std::thread([this] { game->OnKeyboardChange(350); }).join();
    EXPECT_TRUE(game->m_bKeyboardChanged.load());
    EXPECT_EQ(closed, panel->m_panelHeight);
    // Hidden screens and no active box: nobody is told.
    game->DoFrame();
    EXPECT_FALSE(game->m_bKeyboardChanged.load());
    EXPECT_EQ(closed, panel->m_panelHeight);
    EXPECT_TRUE(box.heights.empty());

    panel->Show(true);
    box.SetActive(true);
    std::thread([this] { game->OnKeyboardChange(350); }).join();
    game->DoFrame();
    // The panel stands above the keyboard.
    EXPECT_EQ(350, panel->m_panelHeight);
    EXPECT_EQ(std::vector<int>{350}, box.heights);
    // A keyboard lower than 45 % of the screen (a desktop keyboard covers nothing) counts as
    // that much; nothing is pending afterwards.
    std::thread([this] { game->OnKeyboardChange(0); }).join();
    game->DoFrame();
    game->DoFrame();
    EXPECT_EQ((std::vector<int>{350, 288}), box.heights);
    box.SetActive(false);
    CGM::s_instance = nullptr;
    delete cgm;
    game->SetLGM(nullptr);
    DeleteInstance<RollTextMgr>(); // made by the frames
}

TEST_F(LobbyMenuTest, WorldIntroductionComesBeforeTheServers)
{
    EXPECT_FALSE(lgm->Is3dRenderEnable());
    s_selected_lobby = "beta";
    lgm->Update(33);
    // The introduction shows its first page; a tap on each of its three pages ends it as an
    // ordinary start does, asking for the server choice of section "gold".
    WGM* wgm = WGM::s_instance.get();
    ASSERT_NE(nullptr, wgm);
    auto* view = dynamic_cast<DlgWorldView*>(wgm->GetDlg(0));
    ASSERT_NE(nullptr, view);
    EXPECT_TRUE(view->IsShow());
    RoradeVO::Cursor centre{};
    centre.x = 480;
    centre.y = 320;
    for (int page = 0; page < 3; ++page) {
        lgm->Update(33);
        EXPECT_TRUE(g_bShowWorldView) << page;
        EXPECT_FALSE(g_bShowServerSelect) << page;
        EXPECT_FALSE(lgm->Is3dRenderEnable()) << page;
        wgm->Update(800);
        view->onClicked(nullptr, wgm->GetMovie()->Find("WGM.modelteach.btn"), 0, centre);
    }
    EXPECT_FALSE(g_bShowWorldView);
    EXPECT_TRUE(g_bShowServerSelect);
    EXPECT_TRUE(g_showLocalAquarium);
    EXPECT_STREQ("gold", s_selected_lobby.c_str());
    lgm->Update(33);
    EXPECT_TRUE(lgm->Is3dRenderEnable());
    // The connecting panel hands over, and the world menu goes.
    lgm->Update(33);
    lgm->Update(33);
    EXPECT_FALSE(g_bShowServerSelect);
    EXPECT_EQ(nullptr, WGM::s_instance.get());
    EXPECT_FALSE(g_beforeLogin);
}

TEST_F(LobbyMenuTest, KickWithoutAMessageBoxLogsOutAndKeepsTheNotice)
{
    UIWaitMgr::newInstance()->StartWait(7, 30000, "", nullptr, nullptr, nullptr, nullptr, false);
    lgm->ReceivePlayerKicked(true);
    EXPECT_FALSE(UIWaitMgr::s_instance->IsWaiting());
    EXPECT_EQ(2, LGM::s_msgDelay);
    EXPECT_TRUE(game->m_bLogout);
    DeleteInstance<UIWaitMgr>();

    // The notice shows once a box exists.
    DlgMsgBox* box = MakeOverlayBox();
    g_gotProperLang = false;
    lgm->Update(33);
    EXPECT_EQ(0, LGM::s_msgDelay);
    ASSERT_EQ(1u, box->GetQueue().size());
    EXPECT_EQ("ui26", box->GetQueue().back().text);
    EXPECT_EQ(nullptr, box->GetQueue().back().callback);
}

TEST_F(LobbyMenuTest, KickThroughTheOverlaysMessageBox)
{
    DlgMsgBox* box = MakeOverlayBox();
    lgm->ReceivePlayerKicked(false);
    ASSERT_EQ(1u, box->GetQueue().size());
    const DlgMsgBox::tag_MsgItem& item = box->GetQueue().back();
    EXPECT_EQ("ui25", item.text);
    EXPECT_TRUE(item.locked);
    EXPECT_EQ(10, item.buttons);
    EXPECT_FALSE(game->m_bLogout);
    // Answering takes the player back to the start and stops reconnecting.
    box->BackToLastDlg();
    EXPECT_TRUE(box->GetQueue().empty());
    EXPECT_EQ(1, session->m_droppedReconnects);
    EXPECT_EQ(0, LGM::s_msgDelay);
}

TEST_F(LobbyMenuTest, RunTimeWrapsAfterFiveMinutes)
{
    g_gotProperLang = false;
    lgm->m_runTime = 299990;
    lgm->Update(10);
    EXPECT_EQ(300000, lgm->GetRunTime());
    lgm->Update(20);
    EXPECT_EQ(0, lgm->GetRunTime());
}

TEST_F(LobbyMenuTest, ReturningToTheMainMenuResetsTheLobbyFlow)
{
    g_bCreatRoom = g_mainMenuIsOver = g_isCurrentAquarium = g_bChooseFish = g_bChooseGameMode = true;
    g_isCreateMap = true;
    g_bChooseAquarium = false;
    // Only a screen opened from the hall resets, unless forced.
    DlgBase screen(lgm, "moduleoption");
    screen.ResetTurnToMMDlgParam(false);
    EXPECT_TRUE(g_bCreatRoom);
    screen.SetLastDlg(lgm->GetDlg(31));
    screen.ResetTurnToMMDlgParam(false);
    EXPECT_FALSE(g_bCreatRoom || g_mainMenuIsOver || g_isCurrentAquarium || g_bChooseFish || g_bChooseGameMode ||
                 g_isCreateMap);
    EXPECT_TRUE(g_bChooseAquarium);
    g_bCreatRoom = true;
    screen.SetLastDlg(nullptr);
    screen.ResetTurnToMMDlgParam(true);
    EXPECT_FALSE(g_bCreatRoom);
}

// The lobby endpoints the platform client was last given.
std::string ConfiguredLobby()
{
    return vkrn::LobbySession::m_lobby_url + "|" + vkrn::LobbySession::m_lobby_url_2 + "|" +
           vkrn::LobbySession::m_lobby_addr + ":" + std::to_string(vkrn::LobbySession::m_lobby_port);
}

std::string RegionJson(int count, const std::string& base)
{
    std::string json = "[";
    for (int i = 0; i < count; ++i) {
        const std::string n = std::to_string(i + 1);
        json += std::string(i ? "," : "") + "{\"region\":\"r" + n + "\",\"name\":\"Reef " + n + "\",\"url_1\":\"" +
                base + "/d" + n + "\",\"url_2\":\"\",\"status\":1}";
    }
    return json + "]";
}

// The region screen's answer to the network check: the region service or the fixed lobby keys
// of the configuration section in force, then the login screen and the session's start.
TEST_F(LobbyMenuTest, RegionScreenConnectsFromTheConfiguredLobbyKeys)
{
    testkit::HttpResponder regions;
    regions.Route("/one", testkit::HttpReply::Json(RegionJson(1, "http://x")));
    regions.Route("/three", testkit::HttpReply::Json(RegionJson(3, "http://x")));
    regions.Route("/broken", testkit::HttpReply::Text(500, "no"));
    regions.Route("/none", testkit::HttpReply::Json("[]"));
    struct Case {
        const char* name;
        int network;
        std::string config; // keys of the case's own section
        std::string lobby;  // what the platform client is given ("" when nothing)
        bool loginShown;
        bool regionShown;
        int interrupt; // the interruption state shown, -1 none
        const char* saved = ""; // the login region saved before the case (and still after it)
        bool china = false;
    };
    const Case cases[] = {
        {"no network", 4, "region_url_1 = " + regions.url("/one"), "", false, false, 5},
        {"one region", 3, "region_url_1 = " + regions.url("/one"), "http://x/d1||:0", true, false, -1},
        // The first address is tried first only outside China; an empty one takes the other's.
        {"second address alone", 3, "region_url_2 = " + regions.url("/one"), "http://x/d1||:0", true, false, -1},
        // In China the second address comes first; without it the first is used.
        {"china, first address alone", 3, "region_url_1 = " + regions.url("/one"), "http://x/d1||:0", true, false, -1,
         "", true},
        {"saved region among several", 3, "region_url_1 = " + regions.url("/three"), "http://x/d2||:0", true, false,
         -1, "r2"},
        {"saved region not in a single entry", 3, "region_url_1 = " + regions.url("/one"), "http://x/d1||:0", true,
         false, -1, "zz"},
        // Nothing to choose from: no endpoints are given and nothing connects.
        {"empty list", 3, "region_url_1 = " + regions.url("/none"), "", false, false, -1},
        {"several regions", 3, "region_url_1 = " + regions.url("/three"), "", false, true, -1},
        {"region service fails", 3, "region_url_1 = " + regions.url("/broken"), "", false, false, 3},
        {"fixed keys", 3, "lobby_url_1_cn = http://l1|lobby_addr = 10.1.1.1|lobby_port = 70000|db = reefdb",
         "http://l1||10.1.1.1:4464", true, false, -1},
        {"fixed keys without a port", 3, "lobby_url_2_cn = http://l2|lobby_addr = 10.1.1.2", "|http://l2|10.1.1.2:0",
         true, false, -1},
    };
    testkit::ClientEnv keys(1);
    auto* region = Dlg<DlgServerRegion>(LGM::DLG_SERVER_REGION);
    ASSERT_NE(nullptr, region);
    const bool savedInChina = _app_in_china;
    const std::string savedRegion = _app_lobby_region;
    _app_in_china = false;
    _app_lobby_region = "cn";
    int section = 0;
    for (const Case& c : cases) {
        auto* interrupts = InterruptMgr::newInstance();
        _app_lobby_region = "cn";
        _app_in_china = c.china;
        vkrn::SaveLoginRegion(c.saved);
        vkrn::LobbySession::SetServerConfig(0, "", "", "", "", "", 0, "");
        // Each case reads a section of its own, so no key of another case is in the way.
        s_selected_lobby = ("case" + std::to_string(++section)).c_str();
        std::string text = "[" + std::string(s_selected_lobby.c_str()) + "]|" + c.config;
        Config::instance()->UpdateConfig(text.c_str());
        lgm->GetDlg(LGM::DLG_LOGIN)->ShowNotEffect(false);
        region->ShowNotEffect(false);

        int answer = c.network;
        region->NetCheckCallback(&answer);

        EXPECT_EQ(c.lobby.empty() ? std::string("||:0") : c.lobby, ConfiguredLobby()) << c.name;
        EXPECT_EQ(c.loginShown, Shown(LGM::DLG_LOGIN)) << c.name;
        EXPECT_EQ(c.regionShown, region->IsShow()) << c.name;
        EXPECT_EQ(c.interrupt, interrupts->m_lastState) << c.name;
        kqv::string_t<32> saved;
        vkrn::LoadLoginRegion(saved);
        EXPECT_STREQ(c.saved, saved.c_str()) << c.name;
        delete interrupts;
        InterruptMgr::s_instance = nullptr;
    }
    EXPECT_EQ(3, region->GetCurServerNum()); // the last list received is kept
    _app_in_china = savedInChina;
    _app_lobby_region = savedRegion;
    s_selected_lobby = "gold";
}

// The search tip says what is under way: a creation, a new search of the same mode (once), else
// a search; it takes every touch and the back key without closing.
TEST_F(LobbyMenuTest, TheSearchTipNamesTheRequestAndKeepsEveryTouch)
{
    auto* tip = Dlg<DlgSearchRoom>(LGM::DLG_SEARCH_ROOM);
    ASSERT_NE(nullptr, tip);
    EXPECT_FALSE(tip->IsShow());
    struct Case {
        bool creating, sameModeAgain;
        int text;
    };
    const Case cases[] = {{false, false, 269}, {false, true, 811}, {false, false, 269}, {true, true, 271}};
    for (const Case& c : cases) {
        g_bCreatRoom = c.creating;
        if (c.sameModeAgain)
            g_bSearchNewSameModeRoom = true;
        tip->Show(true);
        EXPECT_EQ(c.text, tip->GetShownTextId()) << c.creating << c.sameModeAgain;
        EXPECT_TRUE(tip->IsShow());
    }
    EXPECT_TRUE(g_bSearchNewSameModeRoom) << "a creation leaves the same-mode flag for later";
    g_bSearchNewSameModeRoom = g_bCreatRoom = false;
    RoradeVO::Cursor cursor{};
    EXPECT_TRUE(tip->onClicked(nullptr, Clip("LGM.moduleTipBox"), 0, cursor));
    EXPECT_TRUE(tip->onPressed(nullptr, Clip("LGM.moduleTipBox"), 0, cursor));
    EXPECT_FALSE(tip->BackToLastDlg());
    EXPECT_TRUE(tip->IsShow());
}

} // namespace
