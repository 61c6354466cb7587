// The start road's screens over a writer-made "ui/LGM.swf": the interruption manager's states
// and follow-ups in the overlay's message box, the login screen's buttons by region variant,
// its terms box, welcome line and resume answer, the developer switch of the world
// introduction, and the outside channel's login pages.
#include "Common/screen/ScreenMetrics.h"
#include "Game/Network/CGameSession.h"
#include "Game/app/GameThread.h"
#include "Game/app/ShellServices.h"
#include "Game/app/StartupIncludes.h"
#include "Game/engine/CCheatParser.h"
#include "Game/game/GameLevelMgr.h"
#include "Game/ui/CallbackFunc.h"
#include "Game/menu/Channel.h"
#include "Game/menu/CheatController.h"
#include "Game/menu/DataFromServer.h"
#include "Game/menu/DlgLoginNew.h"
#include "Game/menu/DlgMsgBox.h"
#include "Game/menu/DlgServerRegion.h"
#include "Game/menu/DlgServerSelect.h"
#include "Game/menu/DlgStoreCover.h"
#include "Game/menu/DlgWorldView.h"
#include "Game/menu/InterruptMgr.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuDialogs.h"
#include "Game/menu/MenuLGM.h"
#include "Game/menu/MenuServices.h"
#include "Game/menu/ReefgemPlusWebService.h"
#include "Game/menu/UINetCheck.h"
#include "authoring/MenuMovie.h"
#include "authoring/ModeSyncWriter.h"
#include "base/config/Config.h"
#include "base/data/ftable/DatabaseMgr.h"
#include "base/thread/System.h"
#include "fplayer/src/fplayer/character.h"
#include "fplayer/src/fplayer/edit_text_character.h"
#include "fplayer/src/fplayer/root.h"
#include "fplayer/src/rezove/RezoVE.h"
#include "support/FakeLobby.h"
#include "support/FirstStartKeys.h"
#include "support/MenuPackFixture.h"
#include "support/PortalResponder.h"
#include "support/UiStringsFixture.h"
#include "support/VkrnClientEnv.h"
#include "vkrn_client/ClientSettings.h"
#include "vkrn_client/DeviceIdentity.h"
#include "vkrn_client/LobbyDiscovery.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

using authoring::MenuMovie;

namespace {

// "Dlglogin" with its splash areas, welcome box, login-mode panel (five buttons; the third
// has two frames only), the terms box with a three-frame light and the terms text at
// (100, 500) px, 100 x 20 px.
uint16_t LoginScreenClip(MenuMovie& m, uint16_t plain)
{
    // Movie coordinates are twentieths of a pixel, so this box is 100 x 40 px and the text field
    // below it 100 x 20 px.
    const uint16_t box = m.shape(0, 2000, 0, 800);
    const uint16_t text = m.textField(0, 2000, 0, 400);
    // Both button clips get this same child list. Depths 1 and 2 belong to the box and the label,
    // so the four icons take 3 to 6.
    std::vector<MenuMovie::Child> icons = {{box, "", 1}, {text, "text", 2}};
    uint16_t depth = 3;
    for (const char* icon : {"bgsina", "bgtengxun", "bgqq", "bgweixin"})
        icons.push_back({plain, icon, depth++});
    const uint16_t button = m.clip(MenuMovie::buttonFrames({}), icons);
    // With two frames there is no frame index 2, the one an unticked terms box sends a button to.
    // The terms test relies on this clip staying at frame 0.
    const uint16_t twoFrames = m.clip({MenuMovie::Frame(), MenuMovie::Frame()}, icons);
    // These two buttons sit one level deeper, inside "bg02". Offsets add up along the way: panel
    // 2000 + group 4000 puts them at stage x 300 px, and btnlanding03 at y (2000 + 4000) / 20 =
    // 300 px.
    const uint16_t group = m.clip({MenuMovie::Frame()}, {{button, "btnlanding03", 1, 0, 4000},
                                                          {button, "btnlanding04", 2, 0, 6000}});
    const uint16_t panel = m.clip({MenuMovie::Frame()}, {{text, "txtTip", 1},
                                                          {text, "txtinfo", 2, 0, 400},
                                                          {button, "btnlanding01", 3, 0, 1000},
                                                          {button, "btnlanding02", 4, 0, 2000},
                                                          {twoFrames, "btnlanding05", 5, 0, 3000},
                                                          {group, "bg02", 6, 4000, 0}});
    const uint16_t welcome = m.clip({MenuMovie::Frame()}, {{text, "text", 1}, {text, "text01", 2, 0, 400}});
    // Three frames are enough to tell a light that stops at the end (index 2) from one that starts
    // over.
    const uint16_t light = m.clip({MenuMovie::Frame(), MenuMovie::Frame(), MenuMovie::Frame()}, {{box, "", 1}});
    const uint16_t agreement = m.clip({MenuMovie::Frame()}, {{box, "", 1}, {light, "bglight", 2}});
    const uint16_t deluxe = m.clip({MenuMovie::Frame()}, {{plain, "bgDeluxe_cn", 1}, {plain, "bgDeluxe_en", 2}});
    // The terms text at (2000, 10000) covers stage x 100 to 200 and y 500 to 520 px. Taps in the
    // tests are chosen to fall inside or outside that rectangle, so moving it means changing the
    // cursor positions there and the default of Click().
    return m.clip(MenuMovie::menuFrames(), {{plain, "displaycallback_splash", 1},
                                            {plain, "displaycallback_splashen", 2},
                                            {welcome, "bgbox", 3},
                                            {panel, "bgbox02", 4, 2000, 2000},
                                            {agreement, "btnAgreement", 5, 2000, 9000},
                                            {text, "txtAgreement", 6, 2000, 10000},
                                            {plain, "bgnormal", 7},
                                            {plain, "bg01", 8},
                                            {plain, "bgboard", 9},
                                            {plain, "animtefish", 10},
                                            {deluxe, "animdeluxe", 11}});
}

// "modeserver": six 300 x 50 px rows in "bgservergroup" at stage (100, 200), the list's touch
// area over the two visible rows and a scroll-bar group.
uint16_t RegionScreenClip(MenuMovie& m, uint16_t plain)
{
    // 6000 x 1000 units are 300 x 50 px, which is also the row pitch used in the loop below; a
    // different height would make rows overlap or leave gaps between them.
    const uint16_t wide = m.shape(0, 6000, 0, 1000);
    const uint16_t text = m.textField(0, 6000, 0, 400);
    const uint16_t line = m.clip({MenuMovie::Frame(), MenuMovie::Frame()}, {{wide, "", 1}});
    const uint16_t row = m.clip({MenuMovie::Frame()}, {{line, "btnline", 1},
                                                        {text, "txtservername", 2},
                                                        {text, "txtstate", 3, 0, 500},
                                                        {plain, "bgsignal", 4}});
    // Row i starts at stage y 200 + 50 * i. The first row therefore covers 200 to 250 and the
    // second 250 to 300, which is why the list tests tap at 210 and 260.
    std::vector<MenuMovie::Child> rows;
    for (int i = 0; i < 6; ++i) {
        char name[16];
        std::snprintf(name, sizeof(name), "bgchoose%02d", i + 1);
        rows.push_back({row, name, uint16_t(i + 1), 0, i * 1000});
    }
    const uint16_t group = m.clip({MenuMovie::Frame()}, rows);
    // The touch area is 100 px high, exactly two rows. The other four row clips lie below it and
    // come into play when the list holds more entries than fit.
    const uint16_t area = m.clip({MenuMovie::Frame()}, {{m.shape(0, 6000, 0, 2000), "", 1}});
    const uint16_t thumb = m.clip({MenuMovie::Frame()}, {{m.shape(0, 200, 0, 500), "", 1}});
    // The group is placed at x 8400, or 420 px, clear of the rows, which end at 100 + 300 = 400
    // px. The thumb shape serves for both the drawn bar and its button.
    const uint16_t bar = m.clip({MenuMovie::Frame()},
                                {{m.shape(0, 200, 0, 2000), "", 1}, {thumb, "bgScrollbar", 2}, {thumb, "btnBar", 3}});
    return m.clip(MenuMovie::menuFrames(), {{plain, "btn", 1},
                                            {text, "txtname", 2},
                                            {text, "txtchoose", 3, 0, 400},
                                            {group, "bgservergroup", 4, 2000, 4000},
                                            {area, "btnscroll", 5, 2000, 4000},
                                            {bar, "bgScrollbargroup", 6, 8400, 4000}});
}

// Puts all four screens under one "LGM" clip, so the tests find them by paths such as
// "Dlglogin.bgbox.text". The login and region screens have real inner clips; the last two hold
// just a box, enough for a dialog that is shown and hidden. The stage is 960 x 640, the same size
// that ScopedMenuScreen sets.
std::string StartRoadMovie()
{
    MenuMovie m;
    const uint16_t box = m.shape(0, 2000, 0, 800);
    const uint16_t plain = m.clip({MenuMovie::Frame()}, {{box, "", 1}});
    const uint16_t screen = m.clip(MenuMovie::menuFrames(), {{box, "", 1}});
    std::vector<MenuMovie::Child> children = {{LoginScreenClip(m, plain), "Dlglogin", 1},
                                              {RegionScreenClip(m, plain), "modeserver", 2}};
    uint16_t depth = 3;
    for (const char* name : {"modelserver", "moduleoption"})
        children.push_back({screen, name, depth++});
    const uint16_t root = m.clip(MenuMovie::menuFrames(), children);
    const MenuMovie::Bytes bytes = m.movie({{root, "LGM", 1}}, {MenuMovie::Frame()}, 960, 640);
    return std::string(bytes.begin(), bytes.end());
}

// Empties the static pointer before deleting, so whatever the destructor calls finds no instance
// instead of one half destroyed. A singleton that was not created is skipped, which lets TearDown
// drop the whole set whichever of them a test used.
template <class T>
void DropInstance()
{
    if (T* p = T::s_instance.get()) {
        T::s_instance = nullptr;
        delete p;
    }
}

// The screen metrics of a 960 x 640 screen for one test; the old ones come back after.
class ScopedMenuScreen {
public:
    // The initialiser list copies the globals before the body overwrites them. The nine floats are
    // saved in the order in which the destructor's array lists them; a metric added to one list
    // has to go to the same place in the other.
    ScopedMenuScreen()
        : m_saved{scaling_X, scaling_Y, scaling_X_swf, scaling_Y_swf, res_2_screen_offset_X_swf,
                  res_2_screen_offset_Y_swf, res_2_fullscreenres_offset_X_swf, res_2_fullscreenres_offset_Y_swf,
                  Screen_Scale},
          m_width(SCREEN_WIDTH), m_height(SCREEN_HEIGHT)
    {
        SetScreenMetrics(960, 640, 1.0f);
    }
    // Writes the floats back by index and then the two integer sizes. Because this is a
    // destructor, the metrics also return when an ASSERT leaves the test early.
    ~ScopedMenuScreen()
    {
        float* metrics[] = {&scaling_X, &scaling_Y, &scaling_X_swf, &scaling_Y_swf, &res_2_screen_offset_X_swf,
                            &res_2_screen_offset_Y_swf, &res_2_fullscreenres_offset_X_swf,
                            &res_2_fullscreenres_offset_Y_swf, &Screen_Scale};
        for (size_t i = 0; i < std::size(metrics); ++i)
            *metrics[i] = m_saved[i];
        SCREEN_WIDTH = m_width;
        SCREEN_HEIGHT = m_height;
    }

private:
    float m_saved[9];
    int m_width, m_height;
};

// Sets the position and nothing else; RegionListTest::Touch adds the state its handlers are given.
RoradeVO::Cursor CursorAt(float x, float y)
{
    RoradeVO::Cursor c;
    c.x = x;
    c.y = y;
    return c;
}

// Builds the start road's singletons around the written movie and the local portal for each test.
// The raw pointers are shortcuts for the test bodies: TearDown destroys the objects through their
// singletons, and the login dialog belongs to the LGM it was fetched from.
class StartRoadTest : public testkit::MenuPackFixture {
protected:
    void SetUp() override
    {
        MenuPackFixture::SetUp();
        // The movie is mounted before LGM is created and initialised, since the dialogs and the
        // paths used by Clip() come from it.
        Mount({{"ui/LGM.swf", StartRoadMovie()}});
        // The region is a global that outlives the test. It is kept here and put back in TearDown,
        // so tests may switch it freely.
        savedRegion = _app_lobby_region;
        _app_lobby_region = "us";
        game = new Game(nullptr, nullptr);
        portal.PointLobbyHere();
        testkit::SetFirstStartKeys();
        session = CGameSession::newInstance();
        web = ReefgemPlusWebService::newInstance();
        lgm = LGM::newInstance();
        lgm->Init(0);
        interrupts = InterruptMgr::newInstance();
        waits = UIWaitMgr::newInstance();
        login = dynamic_cast<DlgLoginNew*>(lgm->GetDlg(LGM::DLG_LOGIN));
        // Comes last, so a flag raised while the singletons were being set up does not leak into
        // the test.
        ResetFlags();
    }
    void TearDown() override
    {
        // LGM is released and dropped first, while the game, the session and the portal that its
        // dialogs work with still exist. CGM, DataFromServer and CheatController are not made in
        // SetUp, but a test may have brought them to life, so they are dropped here as well.
        lgm->Release();
        DropInstance<LGM>();
        DropInstance<CGM>();
        DropInstance<InterruptMgr>();
        DropInstance<UIWaitMgr>();
        DropInstance<ReefgemPlusWebService>();
        DropInstance<CGameSession>();
        DropInstance<DataFromServer>();
        DropInstance<CheatController>();
        delete game;
        // The tables a resumed match loads go with the test.
        delete DatabaseMgr::s_instance.exchange(nullptr);
        ResetFlags();
        _app_lobby_region = savedRegion;
        MenuPackFixture::TearDown();
    }
    // Puts the globals that steer the login road into their idle state. The interruption test also
    // calls it between its cases, so a flag seen there was raised by the case at hand.
    static void ResetFlags()
    {
        g_bShowLogin = g_bConnecting = g_bHasCheckNetwork = g_bShowWelcome = false;
        g_showReefGemPlus = false;
        g_strReefGemPage.clear();
        g_strReefGemParams.clear();
        s_cheatEnable = false;
    }
    // The overlay manager with its message box (no movie: the queue alone).
    DlgMsgBox* MakeOverlayBox()
    {
        // CGM gets no Init here, so the message box has no clip behind it and tests read its queue
        // directly. The tests do not delete the returned box.
        CGM* cgm = CGM::newInstance();
        auto* box = new DlgMsgBox(cgm, "msgbox");
        cgm->SetDlg(CGM::DLG_MSGBOX, box);
        return box;
    }
    fplayer::character* Clip(const char* path) { return lgm->GetMovie()->Find(path); }
    // A path that finds nothing gives an empty string instead of a crash. The cast is unchecked,
    // so the path has to name a text field.
    std::string TextOf(const char* path)
    {
        auto* field = static_cast<fplayer::edit_text_character*>(Clip(path));
        return field ? field->get_text_value().c_str() : "";
    }
    // Calls the login screen's handler directly with the clip as the target; no hit test takes
    // place. The default position (900, 10) lies far from the terms text, which would otherwise
    // claim the tap whatever clip is passed.
    void Click(fplayer::character* ch, float x = 900, float y = 10)
    {
        login->onClicked(nullptr, ch, 0, CursorAt(x, y));
    }
    // The actions the portal's action log received, once it has `count`.
    std::vector<std::string> LoggedActions(size_t count)
    {
        std::vector<std::string> actions;
        // Requests arrive from elsewhere in their own time, so the portal is asked to wait for
        // `count` of them. The log grows over the whole test: a caller looping over cases must
        // raise the count by one each time and look at the last entry.
        for (const testkit::HttpRequestSeen& r : portal.RequestsTo("api/log_action.php", count)) {
            // 8 is the length of "&action=", so `at` is where the value starts. If no further '&'
            // follows, the huge length makes substr run to the end of the query. The query must
            // contain the parameter, as a failed find is not checked.
            const size_t at = r.query.find("&action=") + 8;
            actions.push_back(r.query.substr(at, r.query.find('&', at) - at));
        }
        return actions;
    }

    // Text number N reads "uiN" in these tests, so a check such as "ui206" names the very string
    // id that was looked up.
    testkit::UiStrings strings{2100};
    // As a member the portal is destroyed after TearDown has run, so the session and the web
    // service are gone before the server they talk to.
    testkit::PortalResponder portal;
    std::string savedRegion;
    Game* game = nullptr;
    CGameSession* session = nullptr;
    ReefgemPlusWebService* web = nullptr;
    LGM* lgm = nullptr;
    InterruptMgr* interrupts = nullptr;
    UIWaitMgr* waits = nullptr;
    DlgLoginNew* login = nullptr;
};

// ---- interruptions ----

// Each entry point's text, box kind and what confirming it leads to.
TEST_F(StartRoadTest, InterruptionsShowTheirTextInTheirBoxAndLeadBackOnConfirm)
{
    // LABELLED is a single confirm button with its own caption "ui202" (style 9), CONFIRM a single
    // button with style 1, and TWO a pair of buttons (value 30) with style 1.
    enum Box { LABELLED, CONFIRM, TWO };
    // What confirming leaves behind: FULL shows the login screen with both flags down, PARTIAL
    // shows it with g_bConnecting up, LOGIN raises g_bShowLogin without showing the screen, and
    // DOWNLOAD does none of these.
    enum Follow { FULL, PARTIAL, LOGIN, DOWNLOAD };
    const struct {
        const char* name;
        // A plain function pointer is enough, as the lambdas in the table capture nothing and get
        // the manager as their argument.
        void (*raise)(InterruptMgr&);
        int state, text;
        Box box;
        Follow follow;
    } rows[] = {
        {"login time-out", [](InterruptMgr& m) { m.LoginOverTime(nullptr); }, 1, 200, LABELLED, FULL},
        {"no network", [](InterruptMgr& m) { m.NotHasNetwork(); }, 5, 189, LABELLED, FULL},
        {"lost", [](InterruptMgr& m) { m.ConnectLost(); }, 6, 206, LABELLED, FULL},
        {"no user", [](InterruptMgr& m) { m.UserNotExist(); }, 11, 198, CONFIRM, LOGIN},
        {"other place", [](InterruptMgr& m) { m.LoginAtOtherPlace(); }, 18, 195, CONFIRM, LOGIN},
        {"user full", [](InterruptMgr& m) { m.UserFull(); }, 15, 194, LABELLED, PARTIAL},
        {"room", [](InterruptMgr& m) { m.CanNotJoinRoom(); }, 22, 328, CONFIRM, PARTIAL},
        {"join failed", [](InterruptMgr& m) { m.JoinRoomFailed(); }, 27, 314, LABELLED, PARTIAL},
        {"older target", [](InterruptMgr& m) { m.TargetVersionNotMatch(false); }, 29, 755, CONFIRM, PARTIAL},
        {"new version", [](InterruptMgr& m) { m.NewVersion(); }, 14, 1020, TWO, DOWNLOAD},
    };
    DlgMsgBox* box = MakeOverlayBox();
    for (const auto& row : rows) {
        // Box, flags and login screen are reset for each row, so the follow-up of one interruption
        // cannot pass for that of the next.
        box->Clear();
        ResetFlags();
        login->ShowNotEffect(false);
        row.raise(*interrupts);
        EXPECT_EQ(row.state, interrupts->m_state) << row.name;
        ASSERT_EQ(1u, box->GetQueue().size()) << row.name;
        // This refers to an element of the queue, and confirming may empty the queue. All checks
        // on the item therefore stand before Execute, and those after it read other state.
        const DlgMsgBox::tag_MsgItem& item = box->GetQueue().back();
        EXPECT_EQ("ui" + std::to_string(row.text), item.text) << row.name;
        EXPECT_EQ(row.box == TWO ? 30 : 10, item.buttons) << row.name;
        EXPECT_EQ(row.box == LABELLED ? 9 : 1, item.style) << row.name;
        if (row.box == LABELLED) {
            EXPECT_STREQ("ui202", item.yesLabel) << row.name;
        }

        // The callback takes the answer by address, as the message box would hand it over; the
        // variable has to live until Execute returns.
        int answer = InterruptMgr::ANSWER_CONFIRM;
        item.callback->Execute(&answer);
        EXPECT_EQ(row.follow == LOGIN, g_bShowLogin) << row.name;
        EXPECT_EQ(row.follow == PARTIAL, g_bConnecting) << row.name;
        EXPECT_EQ(row.follow == PARTIAL || row.follow == FULL, login->IsShow()) << row.name;
        // -1 means that no shown interruption is pending, so the same kind can be raised again.
        EXPECT_EQ(-1, interrupts->m_lastState) << row.name;
    }
}

TEST_F(StartRoadTest, AJoinRefusalShowsTheTextOfItsReason)
{
    // Reasons -1 and 8 both lead to 934, the general text for a reason without one of its own. One
    // lies below and one above the listed values.
    const std::pair<int, int> rows[] = {{0, 890}, {1, 889}, {5, 1463}, {7, 2073}, {-1, 934}, {8, 934}};
    DlgMsgBox* box = MakeOverlayBox();
    for (const auto& [reason, text] : rows) {
        box->Clear();
        // With the box emptied and the last state back at -1, each refusal starts as if nothing
        // had been shown before it.
        interrupts->m_lastState = -1;
        interrupts->CanNotJoinGame(reason);
        ASSERT_EQ(1u, box->GetQueue().size()) << reason;
        EXPECT_EQ("ui" + std::to_string(text), box->GetQueue().back().text) << reason;
    }
}

TEST_F(StartRoadTest, AnInterruptionIsShownOnceUntilConfirmed)
{
    DlgMsgBox* box = MakeOverlayBox();
    // The second call finds the same interruption still unanswered and adds nothing, so a failure
    // that repeats does not pile up messages.
    interrupts->SendMsgFailed();
    interrupts->SendMsgFailed();
    EXPECT_EQ(1u, box->GetQueue().size());
    // Another answer than the confirmation runs nothing and keeps the message up.
    int other = 20;
    box->GetQueue().back().callback->Execute(&other);
    interrupts->SendMsgFailed();
    EXPECT_EQ(1u, box->GetQueue().size());
    // Confirming returns to the start, which empties the overlay's box; the next failure shows again.
    int confirm = InterruptMgr::ANSWER_CONFIRM;
    box->GetQueue().back().callback->Execute(&confirm);
    EXPECT_TRUE(box->GetQueue().empty());
    interrupts->SendMsgFailed();
    EXPECT_EQ(1u, box->GetQueue().size());
}

// Another screen may clear the box (closing every screen, a warning that purges unlocked
// messages) before the player answered: the next failure of the same kind must still show.
TEST_F(StartRoadTest, AnInterruptionClearedUnansweredShowsAgain)
{
    DlgMsgBox* box = MakeOverlayBox();
    interrupts->ConnectLost();
    ASSERT_EQ(1u, box->GetQueue().size());
    // The message disappears here without an answer. The remembered last state alone must
    // therefore not hold back the second ConnectLost.
    box->Clear();
    interrupts->ConnectLost();
    ASSERT_EQ(1u, box->GetQueue().size());
    EXPECT_EQ("ui206", box->GetQueue().back().text);
    // Declining a new version through the box still keeps it from nagging again.
    box->Clear();
    // Compare with the cleared message above: there the repeat is shown, while here the player has
    // answered, and the repeat stays silent.
    interrupts->NewVersion();
    ASSERT_TRUE(box->BackToLastDlg()); // the second button's answer
    EXPECT_TRUE(box->GetQueue().empty());
    interrupts->NewVersion();
    EXPECT_TRUE(box->GetQueue().empty());
}

TEST_F(StartRoadTest, WithoutTheOverlayTheStateIsStillRecorded)
{
    // No overlay manager has been created in this test, so there is no box to queue into; raising
    // the interruption must still complete and set both states.
    interrupts->RoomUserFull();
    EXPECT_EQ(25, interrupts->m_state);
    EXPECT_EQ(25, interrupts->m_lastState);
    // A state set for later shows nothing.
    interrupts->SetState(6);
    EXPECT_EQ(25, interrupts->m_lastState);
}

TEST_F(StartRoadTest, ALostConnectionEndsEveryWaitBeforeItsMessage)
{
    DlgMsgBox* box = MakeOverlayBox();
    // Raised by hand so that the check further down can see ConnectLost take it down.
    g_bStartGameOverTimerCount = true;
    // 99 cannot be mistaken for a real queue length. The queue is measured before ConnectLost,
    // which shows that starting the waits queued nothing and that the one message at the end comes
    // from the lost connection.
    size_t shownWhenTimedOut = 99;
    // A second wait that has nothing to do with the login. IsWaiting() without an id has to come
    // back false later, so ending the login wait alone would not be enough.
    waits->StartWait(7, 1000, "", nullptr, nullptr, nullptr, nullptr, true);
    interrupts->SetOverTimeUIWait(InterruptMgr::LOGIN_WAIT_ID, false);
    EXPECT_TRUE(waits->IsWaiting(InterruptMgr::LOGIN_WAIT_ID));
    shownWhenTimedOut = box->GetQueue().size();
    interrupts->ConnectLost();
    EXPECT_FALSE(waits->IsWaiting());
    EXPECT_FALSE(g_bStartGameOverTimerCount);
    EXPECT_EQ(0u, shownWhenTimedOut);
    EXPECT_EQ(1u, box->GetQueue().size());
}

TEST_F(StartRoadTest, TheLoginWaitTimesOutIntoTheLoginTimeOut)
{
    DlgMsgBox* box = MakeOverlayBox();
    // Starts the wait without a cover, as no cover dialog is set up here; the time then moves by
    // the Update calls alone.
    interrupts->SetOverTimeUIWait(InterruptMgr::LOGIN_WAIT_ID, false);
    ASSERT_TRUE(waits->IsWaiting(InterruptMgr::LOGIN_WAIT_ID));
    // Equal to the time-out is still in time; a millisecond more is not.
    waits->Update(g_iOverTime);
    EXPECT_EQ(0, interrupts->m_state);
    waits->Update(1);
    EXPECT_EQ(1, interrupts->m_state);
    ASSERT_EQ(1u, box->GetQueue().size());
    EXPECT_EQ("ui200", box->GetQueue().back().text);
    // The lobby's login reply ends the wait first.
    interrupts->m_lastState = -1;
    interrupts->m_state = 0;
    interrupts->SetOverTimeUIWait(InterruptMgr::LOGIN_WAIT_ID, false);
    session->OnLoginRet(1);
    EXPECT_FALSE(waits->IsWaiting(InterruptMgr::LOGIN_WAIT_ID));
}

// A covered login wait puts the overlay's cover up over the screen until the reply.
TEST_F(StartRoadTest, ACoveredLoginWaitShowsTheOverlaysCoverUntilTheReply)
{
    MakeOverlayBox();
    // The test movie's plain screen stands for the overlay's "btncover".
    auto* cover = new DlgStoreCover(lgm, "moduleoption");
    cover->Init();
    CGM::s_instance->SetDlg(CGM::DLG_STORE_COVER, cover);
    fplayer::character* clip = cover->GetDlgCharacter();
    ASSERT_NE(nullptr, clip);
    // Hidden by hand first, so that the checks below see the wait itself turn the cover on.
    clip->m_visible = false;
    interrupts->SetOverTimeUIWait(37, false);
    EXPECT_FALSE(clip->m_visible);
    // The uncovered wait is cancelled before the same id starts again with a cover, so the two do
    // not overlap. Cancelling the covered one must hide the clip again.
    waits->CancelWait(37);
    interrupts->SetOverTimeUIWait(37, true);
    EXPECT_TRUE(clip->m_visible);
    waits->CancelWait(37);
    EXPECT_FALSE(clip->m_visible);
}

TEST_F(StartRoadTest, ConfirmingAVersionTooLowShowsItAgain)
{
    DlgMsgBox* box = MakeOverlayBox();
    interrupts->VersionLow();
    int confirm = InterruptMgr::ANSWER_CONFIRM;
    box->GetQueue().back().callback->Execute(&confirm);
    // The first message is still queued because the callback was run directly and this
    // interruption does not return to the start, which would have emptied the box. So the count is
    // the old message plus the one raised again, and the player gets no further.
    EXPECT_EQ(2u, box->GetQueue().size());
    EXPECT_EQ("ui196", box->GetQueue().back().text);
    EXPECT_FALSE(g_bShowLogin);
    EXPECT_FALSE(login->IsShow());
}

// ---- login screen ----

TEST_F(StartRoadTest, TheLoginButtonsActByRegionVariant)
{
    // The region decides the first two buttons, while the third gives the same service in both
    // variants, even in "cn", where the screen hides it. The old-user button leads to the plain
    // login page and leaves the parameters untouched, hence "kept".
    const struct {
        const char* region;
        int button;
        const char* action;
        const char* page;
        const char* params;
    } rows[] = {
        {"us", DlgLoginNew::BTN_SNS_1, "click_login_new_facebook", "login_with_sns", "sns=facebook"},
        {"us", DlgLoginNew::BTN_SNS_2, "click_login_new_twitter", "login_with_sns", "sns=twitter"},
        {"us", DlgLoginNew::BTN_SNS_3, "click_login_new_facebook", "login_with_sns", "sns=facebook"},
        {"us", DlgLoginNew::BTN_OLD_USER, "click_login_new_olduser", "login", "kept"},
        {"cn", DlgLoginNew::BTN_SNS_1, "click_login_new_sinaweibo", "login_with_sns", "sns=sina"},
        {"cn", DlgLoginNew::BTN_SNS_2, "click_login_new_tencentweibo", "login_with_sns", "sns=tencent"},
        {"cn", DlgLoginNew::BTN_SNS_3, "click_login_new_facebook", "login_with_sns", "sns=facebook"},
    };
    size_t logged = 0;
    for (const auto& row : rows) {
        _app_lobby_region = row.region;
        // The page and the flag are wiped and the parameters set to a marker before each tap, so
        // every value checked afterwards was written, or deliberately left alone, by this tap.
        g_showReefGemPlus = false;
        g_strReefGemPage.clear();
        g_strReefGemParams = "kept";
        Click(login->GetLoginButton(row.button));
        const std::string what = std::string(row.region) + " " + std::to_string(row.button);
        const std::vector<std::string> actions = LoggedActions(++logged);
        // An ASSERT, because back() on an empty list would be undefined if the request did not
        // arrive.
        ASSERT_EQ(logged, actions.size()) << what;
        EXPECT_EQ(row.action, actions.back()) << what;
        EXPECT_TRUE(g_showReefGemPlus.load()) << what;
        EXPECT_EQ(row.page, g_strReefGemPage) << what;
        EXPECT_EQ(row.params, g_strReefGemParams) << what;
    }
}

TEST_F(StartRoadTest, ShowingTheScreenOffersTheSocialButtonsOfTheRegion)
{
    // The same dialog object goes through both regions, so each button has to be switched on as
    // well as off by Show(true); a visibility set once at creation would fail the second round.
    for (const char* region : {"cn", "us"}) {
        _app_lobby_region = region;
        login->Show(true);
        const bool china = std::string(region) == "cn";
        EXPECT_EQ(china, login->GetLoginButton(DlgLoginNew::BTN_SNS_1)->m_visible) << region;
        EXPECT_EQ(china, login->GetLoginButton(DlgLoginNew::BTN_SNS_2)->m_visible) << region;
        EXPECT_EQ(!china, login->GetLoginButton(DlgLoginNew::BTN_SNS_3)->m_visible) << region;
        EXPECT_FALSE(login->IsChooseLoginModeShown());
        login->Show(false);
    }
}

TEST_F(StartRoadTest, QuickLoginStartsTheSessionUnderTheLoginWait)
{
    login->Show(true);
    login->ShowChooseLoginMode();
    ASSERT_TRUE(login->IsChooseLoginModeShown());
    Click(login->GetLoginButton(DlgLoginNew::BTN_QUICK));
    EXPECT_EQ(std::vector<std::string>{"click_login_new_autologin"}, LoggedActions(1));
    EXPECT_TRUE(waits->IsWaiting(InterruptMgr::LOGIN_WAIT_ID));
    // The tap closes the panel itself, and the next check makes sure that quick login opens no web
    // page as the other buttons do.
    EXPECT_FALSE(login->IsChooseLoginModeShown());
    EXPECT_FALSE(g_showReefGemPlus.load());
}

TEST_F(StartRoadTest, UntickedTermsRefuseTheLoginsAndDimOnlyThreeFrameButtons)
{
    login->Show(true);
    login->ShowChooseLoginMode();
    // This first tap unticks the box, so the terms count as accepted from the start. The tap on
    // the same clip further down ticks it again.
    Click(Clip("Dlglogin.btnAgreement"));
    EXPECT_FALSE(login->IsTermsAccepted());
    // Index 2 is the dimmed look. The quick button has such a frame and goes there, while the
    // two-frame button keeps frame 0, although its login is refused as well.
    EXPECT_EQ(2, login->GetLoginButton(DlgLoginNew::BTN_QUICK)->get_current_frame());
    EXPECT_EQ(0, login->GetLoginButton(DlgLoginNew::BTN_SNS_3)->get_current_frame());

    Click(login->GetLoginButton(DlgLoginNew::BTN_QUICK));
    // That nothing was sent can be shown only by waiting for it; the last argument keeps that wait
    // short.
    EXPECT_TRUE(portal.RequestsTo("api/log_action.php", 1, 300).empty());
    EXPECT_FALSE(waits->IsWaiting(InterruptMgr::LOGIN_WAIT_ID));
    // The terms text opens the terms page, whatever was tapped on it.
    Click(login->GetLoginButton(DlgLoginNew::BTN_QUICK), 110, 505);
    // The tap at (110, 505) is inside the text's 100 x 20 px rectangle at (100, 500). The position
    // wins over the quick button passed as the target, and the page opens even while the terms are
    // unticked.
    EXPECT_EQ("terms_of_service", g_strReefGemPage);

    Click(Clip("Dlglogin.btnAgreement"));
    EXPECT_TRUE(login->IsTermsAccepted());
    EXPECT_EQ(0, login->GetLoginButton(DlgLoginNew::BTN_QUICK)->get_current_frame());
    // The light plays once up to its last frame and stays there.
    fplayer::character* light = Clip("Dlglogin.btnAgreement.bglight");
    ASSERT_NE(nullptr, light);
    // Seven steps are more than three frames need. A light that looped from frame 0 at one frame a
    // step would stand at 7 mod 3 = 1, not at 2.
    for (int i = 0; i < 7; ++i)
        lgm->GetMovie()->GetRoot()->advance(1.0f / 30);
    EXPECT_EQ(2, light->get_current_frame());
}

TEST_F(StartRoadTest, TheWelcomeLineFollowsTheConnectionAndGivesWayToThePanel)
{
    session->m_client.GetCurUser().m_name = "Nemo";
    login->Show(true);
    // Texts and visibility of the welcome box are refreshed in Update, so each change below is
    // followed by one before it is checked.
    login->Update(33);
    EXPECT_TRUE(Clip("Dlglogin.bgbox")->m_visible);
    EXPECT_EQ("Nemo  ui553", TextOf("Dlglogin.bgbox.text"));
    g_bConnecting = true;
    login->Update(33);
    // While connecting, the line goes to the second field with another text; the user's name and
    // two blanks still stand in front.
    EXPECT_EQ("Nemo  ui188", TextOf("Dlglogin.bgbox.text01"));
    login->ShowChooseLoginMode();
    login->Update(33);
    EXPECT_FALSE(Clip("Dlglogin.bgbox")->m_visible);
    login->Show(false);
    // Hiding the screen also ends the connecting state, so it does not open with the old line next
    // time.
    EXPECT_FALSE(g_bConnecting);
}

// Once the account's modes arrive, a match the lobby reported as unfinished brings up the
// question whether to resume it, answered by the login screen; without one nothing is asked.
TEST_F(StartRoadTest, TheModesBringUpTheResumeQuestionOfAnUnfinishedMatch)
{
    DlgMsgBox* box = MakeOverlayBox();
    authoring::ModeSync sync;
    sync.modes.resize(1);
    const std::vector<uint8_t> body = authoring::WriteModeSync(sync);
    for (const bool unfinished : {false, true}) {
        SCOPED_TRACE(unfinished ? "unfinished" : "none");
        box->Clear();
        game->m_bHasUnfinishedGame = unfinished;
        // 2 is a marker: asking the question sets the pending page to 0, and without an unfinished
        // match it has to stay as it was.
        game->m_pendingLobbyPage = 2;
        CNetPacket<256> p(137);
        p.Append(body.data(), body.size());
        // The packet goes straight into the session's handler, so this test needs no lobby
        // connection.
        session->HandlePacket(&p);
        EXPECT_EQ(game->m_pendingLobbyPage, unfinished ? 0 : 2);
        ASSERT_EQ(box->GetQueue().size(), unfinished ? 1u : 0u);
        if (!unfinished)
            continue;
        const DlgMsgBox::tag_MsgItem& question = box->GetQueue().front();
        EXPECT_EQ(question.text, "ui1336");
        ASSERT_NE(question.callback, nullptr);
        // The answer has to reach the login screen, whose CallbackResumeUnfinishedGame is tested
        // on its own below.
        EXPECT_EQ(question.callback->GetCallbackClass(), login);
    }
}

TEST_F(StartRoadTest, OnlyAConfirmedResumeRestartsTheUnfinishedMatch)
{
    // The screen is shown first, because its closing is what tells the confirmed answer from the
    // refused one.
    login->ShowNotEffect(true);
    game->m_unfinishedGame.room.m_roomId = 44;
    int no = 20;
    login->CallbackResumeUnfinishedGame(&no);
    EXPECT_TRUE(login->IsShow());
    // Room 44 is waiting in the unfinished match, but refusing must not copy it into the session.
    EXPECT_EQ(0u, session->m_gameRoom.m_roomId);
    int yes = InterruptMgr::ANSWER_CONFIRM;
    login->CallbackResumeUnfinishedGame(&yes);
    // The return to the start closes the lobby's screens.
    EXPECT_FALSE(login->IsShow());
}

// The resumed match's game information and whether it is a matched one, by the room kind
// (attribute 1) and the story level its attributes name (15 story type, 16 sequence index);
// the level becomes the current one and the room is joined.
TEST_F(StartRoadTest, AConfirmedResumeSetsTheMatchAndJoinsItsRoom)
{
    // Builds an attribute marked as an integer (type 1), the form in which this test passes the
    // room kind and the level numbers.
    auto intAttr = [](int v) {
        RoomAttributeValue a;
        a.m_type = 1;
        a.m_int = v;
        return a;
    };
    // Levels (story 1): sequence 3 played by two with a tutorial, sequence 4 alone.
    DatabaseMgr::GetTable<GameLevel>(false, true);
    // The rows get ids 1003 and 1004. The first has a tutorial (7) and two players, the second no
    // tutorial (-1) and one player, so each differs from the other in both respects.
    for (auto [seq, players, tuition] : {std::tuple{3, 2, 7}, std::tuple{4, 1, -1}}) {
        GameLevelRecord row;
        row.id = uint32_t(1000 + seq);
        row.Col(GameLevelRecord::COL_STORY_TYPE) = 1;
        row.Col(GameLevelRecord::COL_SEQUENCE) = seq;
        row.Col(GameLevelRecord::COL_TUITION) = tuition;
        row.c58 = uint32_t(players);
        DatabaseMgr::GetTable<GameLevel>(false)->AddEntry(&row);
    }
    GameLevelMgr levels;
    game->m_pGameLevelMgr = &levels;
    // Without a level, kinds 1 and 2 are not matched, while none, 0 and 3 are. Level 3 is played
    // by two and turns kind 2 into a matched game; level 4, played alone, leaves kinds 1 and 3 as
    // they were. Level 9 is not in the table, so kind 1 stays unmatched and no level becomes
    // current.
    const struct {
        int kind;  // room attribute 1, -1 for none
        int level; // sequence index in story 1, -1 for no level attributes, 9 for a missing level
        bool matching, tutorial;
        int curIdx;
    } rows[] = {
        {-1, -1, true, false, -1}, {0, -1, true, false, -1}, {1, -1, false, false, -1},
        {2, -1, false, false, -1}, {2, 3, true, true, 3},    {1, 4, false, false, 4},
        {3, 4, true, false, 4},    {1, 9, false, false, -1},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << "kind " << r.kind << " level " << r.level);
        // Forgets the level of the previous row; otherwise a row without a level could pass or
        // fail on what the one before it had set.
        levels.SetGameLevelStoryTypeAndIdx(-1, -1);
        // Starts from the opposite of the expected value, so the later check fails if the flag is
        // not written.
        game->m_bTutorialLevel = !r.tutorial;
        session->m_gameRoom.m_roomId = 0;
        GameInfo info;
        // Attribute 2 plays no part in the choice. Its value 5 is found again in the game's
        // information afterwards, which shows that the attributes were taken over.
        info.m_attrs[2] = intAttr(5);
        if (r.kind >= 0)
            info.m_attrs[1] = intAttr(r.kind);
        if (r.level >= 0) {
            info.m_attrs[15] = intAttr(1);
            info.m_attrs[16] = intAttr(r.level);
        }
        game->m_unfinishedGame.game = info;
        game->m_unfinishedGame.room.m_roomId = 81;
        int yes = InterruptMgr::ANSWER_CONFIRM;
        login->CallbackResumeUnfinishedGame(&yes);
        EXPECT_EQ(r.matching, game->m_bForMatching);
        EXPECT_EQ(5, RoomIntAttr(game->m_gameInfo.m_attrs, 2));
        // The tutorial flag is compared just for rows whose level exists; for the others the
        // table's value is no expectation.
        if (r.level != -1 && r.level != 9) {
            EXPECT_EQ(r.tutorial, game->m_bTutorialLevel);
        }
        EXPECT_EQ(r.curIdx, levels.GetCurGameLevelIdx());
        EXPECT_EQ(81u, session->m_gameRoom.m_roomId);
    }
    // `levels` is a local object, while the game lives on until TearDown, so the pointer has to be
    // cleared before this function ends.
    game->m_pGameLevelMgr = nullptr;
    DatabaseMgr::GetTable<GameLevel>(false, true);
}

TEST_F(StartRoadTest, TheDeveloperSequenceStartsOverAfterAWrongCorner)
{
    ScopedMenuScreen screen;
    CheatController* cheat = CheatController::newInstance();
    cheat->Init();
    // Each point lies 10 px from two edges of the 960 x 640 screen set above, so the corners do
    // not depend on the metrics in force before the test.
    const RoradeVO::Cursor topLeft = CursorAt(10, 10), bottomLeft = CursorAt(10, 630), topRight = CursorAt(950, 10);
    // The sequence is bottom left twice, then top left twice. The top right touch breaks it after
    // two steps, so the next three touches count as steps one to three, and the single touch after
    // the loop completes it.
    for (const RoradeVO::Cursor& c : {bottomLeft, bottomLeft, topRight, bottomLeft, bottomLeft, topLeft})
        cheat->OnClick(c);
    EXPECT_FALSE(cheat->IsPass());
    cheat->OnClick(topLeft);
    EXPECT_TRUE(cheat->IsPass());
    EXPECT_TRUE(s_cheatEnable);
    // Later touches change nothing.
    cheat->OnClick(topRight);
    EXPECT_TRUE(cheat->IsPass());
    EXPECT_EQ(0, cheat->GetPosition());
}

TEST_F(StartRoadTest, TheWorldIntroductionEndsByTheDeveloperSwitch)
{
    ScopedMenuScreen screen;
    for (bool developer : {false, true}) {
        // Each round needs a controller that has not passed yet, so one left from earlier is
        // dropped first.
        DropInstance<CheatController>();
        CheatController* cheat = CheatController::newInstance();
        cheat->Init();
        if (developer)
            for (const RoradeVO::Cursor& c : {CursorAt(5, 635), CursorAt(5, 635), CursorAt(5, 5), CursorAt(5, 5)})
                cheat->OnClick(c);
        // The two flags start at values that show both outcomes: the developer round has to lower
        // the first, and the normal round has to raise the second.
        g_bShowConnectServerOnly = true;
        g_showLocalAquarium = false;
        {
            // The introduction's last page ends it; its screen takes the switch with it.
            DlgWorldView intro(nullptr, "modelteach");
            intro.Finish();
        }
        EXPECT_EQ(nullptr, CheatController::s_instance.get());
        EXPECT_TRUE(g_bShowServerSelect);
        EXPECT_EQ(!developer, g_bShowConnectServerOnly) << developer;
        EXPECT_EQ(!developer, g_showLocalAquarium) << developer;
    }
    // ResetFlags does not cover these globals, so they are put back here by hand.
    g_bShowConnectServerOnly = true;
    g_bShowServerSelect = g_showLocalAquarium = false;
}

// ---- the whole road ----

// From the server list to the lobby login against a region service, the portal and a fake
// lobby: the connecting panel hands over, the network check passes, the single region is
// configured, the device registers with the portal, the login screen waits for the login; the
// lobby's first register question opens the login-mode panel (declined), quick login asks
// again and registers, and the login reply ends the wait.
TEST_F(StartRoadTest, TheRoadWalksFromTheServerListToTheLobbyLogin)
{
    testkit::FakeLobby lobby;
    testkit::ClientEnv env(lobby.Port());
    // The addresses form a chain: the configuration names /regions, its one region names
    // /discovery, and that reply names the fake lobby's port. Each link has to be served for the
    // client to reach the lobby.
    portal.http.Route("/discovery", testkit::HttpReply::Json(
                                        "{\"result\":1,\"reefgemplus\":\"" + portal.http.url("/plus/") +
                                        "\",\"lobby_servers\":[{\"address\":\"127.0.0.1\",\"port\":" +
                                        std::to_string(lobby.Port()) + "}]}"));
    portal.http.Route("/regions", testkit::HttpReply::Json("[{\"region\":\"eu\",\"name\":\"Reef\",\"url_1\":\"" +
                                                           portal.http.url("/discovery") + "\",\"url_2\":\"\"}]"));
    // The section has to carry the same name as s_selected_lobby below, because that choice
    // decides which region list is asked for.
    const std::string config = "[gold]|region_url_1 = " + portal.http.url("/regions");
    Config::instance()->UpdateConfig(config.c_str());
    s_selected_lobby = "gold";
    ShellViewHooks hooks;
    // The network check gets its answer from this hook, so the result does not depend on the
    // machine's real connection.
    hooks.reachabilityFlags = [] { return UINetCheck::kReachable; };
    SetShellViewHooks(hooks);
    UINetCheck::newInstance();
    // The world introduction is over: the lobby's start flow begins with the server list.
    const bool hadLanguage = g_gotProperLang;
    g_gotProperLang = true;
    g_bCheckServerSelect = g_bShowServerSelect = false;
    g_bShowWorldView = false;
    g_bShowConnectServerOnly = true;
    auto* select = dynamic_cast<DlgServerSelect*>(lgm->GetDlg(LGM::DLG_SERVER_SELECT));
    ASSERT_NE(nullptr, select);

    std::atomic<int> lobbyStep{0};
    std::atomic<bool> failed{false};
    std::string failure; // read once the lobby's thread has ended
    // An ASSERT may leave the test while the lobby's thread is still running, and destroying a
    // joinable std::thread ends the program. The destructor joins instead. `server` is declared
    // after the variables the thread captures by reference, so they are still alive while it
    // waits.
    struct Joined {
        std::thread t;
        ~Joined()
        {
            if (t.joinable())
                t.join();
        }
    } server;
    server.t = std::thread([&] {
        // Stores the text before raising the atomic flag. The flag lets the waiting main loop stop
        // at once instead of running into its own time limit.
        auto fail = [&](const char* what) {
            failure = what;
            failed = true;
        };
        // No login data on the device: the client connects, is asked whether to register and
        // closes at once (its handshake may never be read).
        if (!lobby.Peer().Accept(5000))
            return fail("first connection");
        lobbyStep = 1;
        if (!lobby.WaitClientClosed(5000))
            return fail("the declined registration did not close");
        // This wait has to outlast the declined first connection and the main thread's way to the
        // quick login tap, which opens the second one; hence the longer limit.
        if (!lobby.Accept(8000))
            return fail("second connection");
        testkit::wire::Packet p;
        if (!lobby.Expect(testkit::FakeLobby::REGISTER, p, 5000))
            return fail("registration");
        // Result 0 accepts the registration and gives the client its login data, with which it
        // goes on to the login served next.
        lobby.Send(testkit::FakeLobby::REGISTER_RET,
                   testkit::LobbyBody().I32(0).UserId("10001").Str("secret").Str("SN-1"));
        testkit::LoginScript login;
        if (!lobby.ServeLogin(login, 5000))
            return fail("login");
        lobbyStep = 2;
    });
    // One frame of the game as the main thread runs it. PumpUntil repeats it until its condition
    // holds, so screens and session advance nowhere but on this thread, while the lobby answers
    // from its own.
    auto frame = [&] {
        lgm->Update(33);
        session->Update(33);
    };

    lgm->Update(33);
    EXPECT_TRUE(select->IsShow());
    EXPECT_TRUE(g_showLocalAquarium);
    ASSERT_TRUE(testkit::PumpUntil(frame, [&] { return login->IsShow(); }, 5000));
    EXPECT_FALSE(select->IsShow());
    EXPECT_EQ("eu", _app_lobby_region);
    // The login wait is already running when the screen appears, because the first connection to
    // the lobby has been started behind it.
    EXPECT_TRUE(waits->IsWaiting(InterruptMgr::LOGIN_WAIT_ID));
    EXPECT_EQ(1u, portal.RequestsTo("api/register_device.php", 1).size());

    ASSERT_TRUE(testkit::PumpUntil(frame, [&] { return login->IsChooseLoginModeShown(); }, 5000));
    EXPECT_FALSE(waits->IsWaiting(InterruptMgr::LOGIN_WAIT_ID)) << "the panel ends the wait";
    Click(login->GetLoginButton(DlgLoginNew::BTN_QUICK));
    EXPECT_TRUE(waits->IsWaiting(InterruptMgr::LOGIN_WAIT_ID));
    // A failure on the lobby's side ends the loop too. The join that follows is what makes reading
    // `failure` legal, as that string has no lock.
    const bool loggedIn = testkit::PumpUntil(frame, [&] { return session->m_loginOk || failed.load(); }, 8000);
    server.t.join();
    ASSERT_TRUE(loggedIn && failure.empty()) << failure;
    EXPECT_EQ(2, lobbyStep.load());
    EXPECT_FALSE(waits->IsWaiting(InterruptMgr::LOGIN_WAIT_ID)) << "the login reply ends the wait";
    const std::vector<testkit::HttpRequestSeen> requests = portal.http.Requests();
    // The whole road, with two connections to the lobby, has to ask for the region list exactly
    // once.
    EXPECT_EQ(1, std::count_if(requests.begin(), requests.end(),
                               [](const testkit::HttpRequestSeen& r) { return r.path == "/regions"; }));
    // The client is stopped while the lobby and its settings still exist; both are locals and go
    // when the test returns.
    session->m_client.Stop();
    // The network check, the hooks and the flags below were set up by this test alone and are not
    // covered by TearDown.
    DropInstance<UINetCheck>();
    ResetShellServices();
    g_gotProperLang = hadLanguage;
    g_bCheckServerSelect = g_bShowServerSelect = false;
    g_bShowWorldView = true;
}

// ---- region list ----

uint32_t g_regionClock = 1000;
// Stands in for the application clock in the list. Time moves only when a test adds to
// g_regionClock, so drag speed and settling come out the same on a slow machine.
uint32_t RegionListClock()
{
    return g_regionClock;
}

// Adds a filled and opened region list to the start road. Touches go to the dialog's general
// handlers with the list's touch area as the target, in the order a finger would cause them, and
// time comes from the hand-driven clock.
class RegionListTest : public StartRoadTest {
protected:
    void SetUp() override
    {
        StartRoadTest::SetUp();
        BookImpl::s_clock = &RegionListClock;
        region = dynamic_cast<DlgServerRegion*>(lgm->GetDlg(LGM::DLG_SERVER_REGION));
        ASSERT_NE(nullptr, region);
        // The same number stands in the region and in its shown name, which lets RowRegionAt turn
        // "Reef 3" back into "r3".
        for (int i = 1; i <= 5; ++i) {
            vkrn::RegionConfigure entry;
            entry.region = "r" + std::to_string(i);
            entry.name = "Reef " + std::to_string(i);
            game->GetServerRegions().push_back(entry);
        }
        region->ShowNotEffect(true);
        // Showing the list binds its rows to the regions as they are now. Tests that change the
        // regions afterwards therefore call Show(true) once more.
        region->Show(true);
        area = Clip("modeserver.btnscroll");
    }
    void TearDown() override
    {
        // The clock pointer is static and would otherwise go on serving the frozen time to later
        // tests.
        BookImpl::s_clock = &System::GetAppTime;
        StartRoadTest::TearDown();
    }
    // Takes the handler as a pointer to a DlgBase member, so one helper serves press, drag,
    // release and click. x = 150 lies within the rows, which run from 100 to 400 px.
    void Touch(bool (DlgBase::*general)(char*, const fplayer::character*, int, const RoradeVO::Cursor&), float y)
    {
        RoradeVO::Cursor c = CursorAt(150, y);
        c.state = 1;
        (region->*general)(nullptr, area, 0, c);
    }
    // Drags the list by dy px over ms and lets it settle.
    void Drag(float dy, uint32_t ms)
    {
        // Drag(-150, 200) presses at 240 and moves to 202.5, 165, 127.5 and 90, each 50 ms after
        // the last. The 200 updates of 20 ms then give the list four seconds to come to rest, with
        // the clock and the update time advancing together.
        Touch(&DlgBase::onPressedGeneral, 240);
        for (int step = 1; step <= 4; ++step) {
            g_regionClock += ms / 4;
            Touch(&DlgBase::onDraggedGeneral, 240 + dy * step / 4);
        }
        Touch(&DlgBase::onReleasedGeneral, 240 + dy);
        for (int i = 0; i < 200; ++i) {
            g_regionClock += 20;
            region->Update(20);
        }
    }
    // Taps the list at stage y; the region saved afterwards (empty when none).
    std::string TapAt(float y)
    {
        // All three calls use the same point and the same clock time, so there is no movement that
        // could count as a drag. The value read afterwards is whatever is saved, which may date
        // from before the tap.
        Touch(&DlgBase::onPressedGeneral, y);
        Touch(&DlgBase::onReleasedGeneral, y);
        Touch(&DlgBase::onClickedGeneral, y);
        kqv::string_t<32> saved;
        return vkrn::LoadLoginRegion(saved) ? saved.c_str() : "";
    }
    // The region named by the shown row under stage y.
    std::string RowRegionAt(float y)
    {
        // Goes through all six row clips, since scrolling moves them and binds them to other
        // regions, so a clip's number says nothing about its entry. Hidden rows are skipped
        // because they may still carry an old name and position.
        for (int i = 1; i <= 6; ++i) {
            const std::string row = "modeserver.bgchoose0" + std::to_string(i);
            if (!Clip(row.c_str())->m_visible ||
                !DlgBase::IsCursorOnChr(Clip((row + ".btnline").c_str()), 0, CursorAt(150, y)))
                continue;
            // Takes what follows the last blank, so "Reef 12" gives "r12".
            const std::string name = TextOf((row + ".txtservername").c_str());
            return "r" + name.substr(name.rfind(' ') + 1);
        }
        return "";
    }

    testkit::ClientEnv env{1};
    DlgServerRegion* region = nullptr;
    fplayer::character* area = nullptr;
};

TEST_F(RegionListTest, ATappedRowPicksTheRegionItShowsAfterAScroll)
{
    // Twelve regions for six row clips, so the clips have to be used again for later entries as
    // the list scrolls.
    for (int i = 6; i <= 12; ++i) {
        vkrn::RegionConfigure entry;
        entry.region = "r" + std::to_string(i);
        entry.name = "Reef " + std::to_string(i);
        game->GetServerRegions().push_back(entry);
    }
    region->Show(true);
    EXPECT_TRUE(Clip("modeserver.bgScrollbargroup")->m_visible);
    EXPECT_EQ("r1", RowRegionAt(210));
    // Far enough that the rows are bound again from a later first entry.
    for (int i = 0; i < 4 && region->GetBook().m_firstItemIdx == 0; ++i)
        Drag(-150, 200);
    // Without this the test would prove nothing: while the first entry is still 0, clip number and
    // region number agree, and a tap that ignored the scroll would pass too.
    ASSERT_GT(region->GetBook().m_firstItemIdx, 0);
    const std::string shown = RowRegionAt(210);
    ASSERT_NE("", shown);
    ASSERT_NE("r1", shown);
    // The expected region is read from the screen and not written as a fixed number, because where
    // the list comes to rest depends on its scrolling.
    EXPECT_EQ(shown, TapAt(210));
    // The restart checks the network again.
    EXPECT_FALSE(g_bHasCheckNetwork);
}

TEST_F(RegionListTest, ADragEndingOnARowPicksNothing)
{
    // Both 240 and 215 lie in the first row (200 to 250), so the press and the click hit the same
    // entry. The 25 px of movement in between is all that marks this as a drag.
    Touch(&DlgBase::onPressedGeneral, 240);
    g_regionClock += 50;
    Touch(&DlgBase::onDraggedGeneral, 215);
    Touch(&DlgBase::onReleasedGeneral, 215);
    Touch(&DlgBase::onClickedGeneral, 215);
    kqv::string_t<32> saved;
    EXPECT_FALSE(vkrn::LoadLoginRegion(saved));
}

TEST_F(RegionListTest, TheRegionInForceFromTheSettingsOnlyCloses)
{
    vkrn::SaveLoginRegion("r1");
    // A previous dialog means that the list was opened from the settings; without one, as further
    // down, it counts as the first start.
    region->SetLastDlg(lgm->GetDlg(23));
    g_bHasCheckNetwork = true;
    // "r1" was already saved, so this value alone shows little. What counts is the flag below,
    // which would be lowered if the start procedure ran again.
    EXPECT_EQ("r1", TapAt(210));
    EXPECT_FALSE(region->IsShow());
    EXPECT_TRUE(g_bHasCheckNetwork);
    // From the first start the same region restarts the start procedure.
    region->SetLastDlg(nullptr);
    region->ShowNotEffect(true);
    region->Show(true);
    EXPECT_EQ("r1", TapAt(210));
    EXPECT_FALSE(g_bHasCheckNetwork);
}

TEST_F(RegionListTest, TwoRegionsFitWithoutTheScrollBar)
{
    game->GetServerRegions().resize(2);
    region->Show(true);
    EXPECT_FALSE(Clip("modeserver.bgScrollbargroup")->m_visible);
    EXPECT_FALSE(Clip("modeserver.bgchoose03")->m_visible);
    // The second row begins at 250, so 260 falls into it. Two rows of 50 px fill the touch area
    // exactly, and nothing is left to scroll.
    EXPECT_EQ("r2", RowRegionAt(260));
}

// ---- outside channel ----

TEST_F(StartRoadTest, TheOutsideChannelOpensTheFirstLoginThenTheRelogin)
{
    testkit::ClientEnv env(1);
    // Repeated here because the call in SetUp came before this test's ClientEnv was made.
    portal.PointLobbyHere();
    portal.Answer("api/login.php", R"({"result":1})");
    ChannelVODere channel;
    channel.getCode();
    EXPECT_TRUE(g_showReefGemPlus.load());
    const std::string first = g_strReefGemPage;
    // A position of 0 means that the address begins with this text. With no stored credentials it
    // is the first login page, with a password parameter and no key.
    EXPECT_EQ(0u, first.find(std::string(ChannelVODere::kLoginServer) +
                             "/login_webpage.html?response_type=code&client_id=4820395716628403571&password="));
    EXPECT_EQ(std::string::npos, first.find("&key="));
    // 10 is the length of "&password=". The distance to the next parameter is the length of the
    // generated password, whose characters differ and are not compared.
    const size_t password = first.find("&password=") + 10;
    EXPECT_EQ(16u, first.find("&redirect_uri=") - password);
    EXPECT_NE(std::string::npos, first.find("&redirect_uri=http%3A%2F%2Fplus.reefgem.net%2Fplus%2Fapi%2Fvodere.php"));

    // A failed exchange keeps nothing; a successful one keeps the credentials.
    EXPECT_FALSE(channel.login("c0de"));
    portal.Answer("api/login.php", R"({"result":0,"data":{"vodere_uid":"77","vodere_key":"k&y"}})");
    EXPECT_TRUE(channel.login("c0de"));
    const auto logins = portal.RequestsTo("api/login.php");
    // The failed exchange is in the list as well, so the successful one is at index 1.
    ASSERT_EQ(2u, logins.size());
    EXPECT_NE(std::string::npos, logins[1].query.find("&login_method=vodere&isg_code=c0de&")) << logins[1].query;
    std::string uid, key, type;
    ASSERT_TRUE(vkrn::vkrn_client::LoadLoginData("vodere", uid, key, type));
    EXPECT_EQ("77", uid);
    EXPECT_EQ("k&y", key);
    EXPECT_EQ("", type);

    // Only the client id given: the default redirect stays.
    portal.Answer("api/get_config.php", R"({"result":0,"data":{"vodere_client_id":"42"}})");
    // Credentials are stored now, so the relogin page is opened with the key in place of a
    // password. The key "k&y" has to appear as "k%26y", since a bare '&' would cut it short and
    // start a new parameter.
    channel.getCode();
    EXPECT_EQ(std::string(ChannelVODere::kLoginServer) +
                  "/login_relogin.html?response_type=code&client_id=42&key=k%26y&redirect_uri="
                  "http%3A%2F%2Fplus.reefgem.net%2Fplus%2Fapi%2Fvodere.php",
              g_strReefGemPage);
}

} // namespace
