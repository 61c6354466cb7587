// The common overlay over its writer-made movie played by the real player: the dialog table,
// loading once, closing together, chat routing, the player card, whispers, and when the
// invitation pop-up and the chat icon show.
#include "Game/Network/CGameSession.h"
#include "Game/engine/3d/SceneMgr.h"
#include "Game/game/Aquarium/Aquarium.h"
#include "Game/game/Game.h"
#include "Game/game/entities/Actors/GameUnit.h"
#include "Game/menu/DlgGamepadCursor.h"
#include "Game/menu/DlgHUD.h"
#include "Game/menu/DlgInviteMsg.h"
#include "Game/menu/DlgMsgBox.h"
#include "Game/menu/DlgPlayerLink.h"
#include "Game/menu/DlgTopTipMsg.h"
#include "Game/menu/DlgWorldHorn.h"
#include "Game/menu/IGM.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuDialogs.h"
#include "Game/menu/MenuLGM.h"
#include "Game/menu/MenuServices.h"
#include "Game/menu/MenuStore.h"
#include "Game/menu/MenuWGM.h"
#include "base/proto/UserRecords.h"
#include "fplayer/src/base/smart_ptr.h"
#include "fplayer/src/fplayer/character.h"
#include "fplayer/src/rezove/RezoVE.h"
#include "support/MenuPackFixture.h"
#include "support/OverlayMovie.h"
#include "support/TutorialScript.h"
#include "support/UiStringsFixture.h"

#include "Game/menu/DlgChatControl.h"
#include "Game/menu/DlgChatText.h"
#include "support/ChatPanelLines.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

// Screens standing for the lobby's, which the chat icon and the invitation pop-up look at.
std::string LobbyStageMovie()
{
    using authoring::MenuMovie;
    MenuMovie m;
    const uint16_t box = m.shape(0, 2000, 0, 800);
    const uint16_t screen = m.clip(MenuMovie::menuFrames(), {{box, "", 1}});
    std::vector<MenuMovie::Child> children;
    // Children of one clip need different depths, since a depth holds one object at a time; a
    // repeated number would make one screen displace another.
    uint16_t depth = 1;
    // The number in each name is the dialog slot the screen stands for. MakeLobby builds the same
    // names from its own slot list, so the two lists must be changed together.
    for (const char* name : {"s53", "s18", "s4", "s30", "s37", "s77", "s74", "s61"})
        children.push_back({screen, name, depth++});
    // The waiting room takes invitations while its ready button shows.
    const uint16_t ready = m.clip(MenuMovie::menuFrames(), {{box, "", 1}});
    // This screen alone gets a child, since the waiting dialog's ready button must exist as a clip
    // for a test to show and hide it.
    children.push_back({m.clip(MenuMovie::menuFrames(), {{box, "", 1}, {ready, "btnready01", 2}}), "s29", depth++});
    const uint16_t root = m.clip(MenuMovie::menuFrames(), children);
    // The root is placed under the name "TST", so paths in this movie start with that name, as in
    // "TST.s29.btnready01".
    const MenuMovie::Bytes bytes = m.movie({{root, "TST", 1}}, {MenuMovie::Frame()}, 960, 640);
    return std::string(bytes.begin(), bytes.end());
}

// A menu with nothing of its own but a movie to load. The name has to match the root clip placed
// by LobbyStageMovie and the path has to match the file mounted in SetUp, or the dialogs bound to
// it would find no clips.
class LobbyStage : public BaseMenu {
public:
    LobbyStage()
    {
        m_name = "TST";
        m_swfPath = "ui/TST.swf";
    }
};

// Clears the instance pointer before deleting, so that code reached from the destructor finds no
// singleton instead of one that is half destroyed. Where no instance was made it does nothing,
// which lets TearDown list managers that a test may not have used.
template <class T>
void DropOverlayPeer()
{
    if (T* p = T::s_instance.get()) {
        T::s_instance = nullptr;
        delete p;
    }
}

// Runs the real overlay on a movie made in memory, with a game and a signed-in session behind it.
// Other managers are not created here; a test that needs the lobby, the match menu or the aquarium
// makes it itself, and TearDown drops whichever exist.
class MenuCGMTest : public testkit::MenuPackFixture {
protected:
    void SetUp() override
    {
        MenuPackFixture::SetUp();
        // The lobby starts on the world view; these tests want the lobby's own screens.
        savedWorldView = g_bShowWorldView;
        g_bShowWorldView = false;
        // Both movies must be mounted before the overlay's Init, which loads its own at once. The
        // lobby's movie waits until a test calls MakeLobby.
        Mount({{"ui/CGM.swf", testkit::OverlayMovie()}, {"ui/TST.swf", LobbyStageMovie()}});
        game = new Game(nullptr, nullptr);
        session = CGameSession::newInstance();
        // This id is the player's own. The player card test depends on it to tell oneself from
        // others.
        session->m_client.GetCurUser().m_userId = "10001";
        cgm = CGM::newInstance();
        cgm->Init(0);
        ASSERT_NE(nullptr, cgm->GetMovie());
    }
    void TearDown() override
    {
        // The overlay goes first, as it looks into the other managers. The stage is released after
        // the lobby and match managers, because their dialogs are bound to clips of its movie, and
        // the game goes after the session and the menus.
        DropOverlayPeer<CGM>();
        DropOverlayPeer<LGM>();
        DropOverlayPeer<IGM>();
        DropOverlayPeer<STOREM>();
        DropOverlayPeer<WGM>();
        DropOverlayPeer<Aquarium>();
        DropOverlayPeer<TuitionMgr>();
        DropOverlayPeer<CGameSession>();
        stage.Release();
        delete game;
        // The flag is a global that SetUp and one of the tests change, so the value found at the
        // start is put back for whatever runs next.
        g_bShowWorldView = savedWorldView;
        MenuPackFixture::TearDown();
    }
    // Gives null both for an empty slot and for a dialog of another class, so a plain null check
    // in a test also checks the class.
    template <class D>
    D* Dlg(unsigned slot)
    {
        return dynamic_cast<D*>(cgm->GetDlg(slot));
    }
    bool Shown(unsigned slot) { return cgm->GetDlg(slot) && cgm->GetDlg(slot)->IsShow(); }
    fplayer::character* Clip(const char* path) { return cgm->GetMovie()->Find(path); }
    // A lobby manager whose dialogs in the given slots are bound to the stage's screens "s<slot>".
    LGM* MakeLobby()
    {
        EXPECT_TRUE(stage.DoLoadSWF());
        LGM* lgm = LGM::newInstance();
        for (unsigned slot : {53u, 18u, 4u, 30u, 37u, 77u, 74u, 61u}) {
            auto* dlg = new DlgBase(&stage, ("s" + std::to_string(slot)).c_str());
            dlg->Init();
            // The dialogs start hidden without their closing effect, so the first check of a test
            // does not catch a screen still fading.
            dlg->ShowNotEffect(false);
            lgm->SetDlg(slot, dlg);
        }
        // Slot 29 needs the real waiting dialog and not a plain one, because the invitation pop-up
        // depends on whether the room takes invitations, and that follows its ready button.
        waiting = new DlgWaiting(&stage, "s29", nullptr);
        waiting->Init();
        lgm->SetDlg(29, waiting);
        return lgm;
    }
    // Delivers a line directly to the overlay, past the network, so a test has full control of
    // type, channel and sender.
    void Chat(int type, int channel, const char* sender, const char* text)
    {
        MsgInfo msg;
        msg.type = type;
        msg.channel = channel;
        msg.sender = sender;
        msg.text = text;
        cgm->ReceiveMsg(msg);
    }

    testkit::UiStrings strings;
    LobbyStage stage;
    Game* game = nullptr;
    bool savedWorldView = false;
    CGameSession* session = nullptr;
    CGM* cgm = nullptr;
    DlgWaiting* waiting = nullptr;
};

TEST_F(MenuCGMTest, InitMakesTheTableOnceAndHidesTheSpareClips)
{
    EXPECT_EQ(28, cgm->GetDlgNum());
    const auto& clips = testkit::OverlayDialogClips();
    // The slot number is the position in the clip list, so this pins the order of the table: a
    // dialog put in the middle would shift the ones after it and break code that uses slot
    // numbers.
    for (unsigned slot = 0; slot < clips.size(); ++slot) {
        DlgBase* dlg = cgm->GetDlg(slot);
        ASSERT_NE(nullptr, dlg) << slot;
        ASSERT_NE(nullptr, dlg->GetDlgCharacter()) << slot;
        EXPECT_EQ(clips[slot], dlg->GetDlgCharacter()->get_name().c_str()) << slot;
    }
    // A few slots by class: the ones other screens look into.
    EXPECT_NE(nullptr, Dlg<DlgMsgBox>(CGM::DLG_MSGBOX));
    EXPECT_NE(nullptr, Dlg<DlgChatText>(CGM::DLG_CHAT_TEXT));
    EXPECT_NE(nullptr, Dlg<DlgChatControl>(CGM::DLG_CHAT_CONTROL));
    EXPECT_NE(nullptr, Dlg<DlgTopTipMsg>(CGM::DLG_TOP_TIP));
    EXPECT_NE(nullptr, Dlg<DlgInviteMsg>(CGM::DLG_INVITE_MSG));
    EXPECT_NE(nullptr, Dlg<DlgWorldHorn>(CGM::DLG_WORLD_HORN));
    EXPECT_NE(nullptr, Dlg<DlgObtainGoods>(CGM::DLG_OBTAIN_GOODS));
    auto* cursor = Dlg<DlgGamepadCursor>(CGM::DLG_GAMEPAD_CURSOR);
    ASSERT_NE(nullptr, cursor);
    for (int i = 0; i < 4; ++i)
        EXPECT_NE(nullptr, cursor->GetCorner(i)) << i;
    EXPECT_FALSE(cursor->IsShow());
    // These clips of the movie must be hidden by Init itself, or they would lie over the screen
    // from the first frame.
    for (const char* path : {"CGM.moduleconsume1", "CGM.bganimegroup", "CGM.bgvip", "CGM.focuszu", "CGM.btncover"})
        EXPECT_FALSE(Clip(path)->m_visible) << path;

    // A second Init keeps the movie and the dialogs.
    RezoVE* movie = cgm->GetMovie();
    DlgBase* box = cgm->GetDlg(CGM::DLG_MSGBOX);
    cgm->Init(0);
    EXPECT_EQ(movie, cgm->GetMovie());
    EXPECT_EQ(box, cgm->GetDlg(CGM::DLG_MSGBOX));
}

TEST_F(MenuCGMTest, AfterReleaseNothingRunsUntilInitLoadsAgain)
{
    // One frame runs first, so the release is tried on an overlay that has been in use and not
    // just loaded.
    cgm->Update(16);
    cgm->Release();
    // No weak proxy may remain after the release; one left over would mean that something still
    // holds a reference to a clip of the movie.
    EXPECT_EQ(0, fplayer::weak_proxy::pooled_count());
    EXPECT_FALSE(cgm->IsInited());
    EXPECT_EQ(nullptr, cgm->GetMovie());
    EXPECT_EQ(nullptr, cgm->GetDlg(CGM::DLG_MSGBOX));
    // The game loop may go on calling these after a release, so both must return quietly without a
    // movie or dialogs. Only Init brings them back.
    cgm->Update(16);
    cgm->Render();
    cgm->Init(0);
    EXPECT_TRUE(cgm->IsInited());
    EXPECT_NE(nullptr, cgm->GetMovie());
    EXPECT_NE(nullptr, cgm->GetDlg(CGM::DLG_GAMEPAD_CURSOR));
}

TEST_F(MenuCGMTest, CloseAllKeepsItsExceptionsAndTheBoxQueueWhenKept)
{
    auto* box = Dlg<DlgMsgBox>(CGM::DLG_MSGBOX);
    const unsigned open[] = {CGM::DLG_FRIEND_LIST, CGM::DLG_GUILD_LIST, CGM::DLG_TOP_TIP, CGM::DLG_WORLD_HORN,
                             CGM::DLG_CHAT_CONTROL};
    // Opens the same five dialogs and queues one message each time, so the two calls to
    // CloseAllDlg start from the same state.
    auto openAll = [&] {
        for (unsigned slot : open)
            cgm->GetDlg(slot)->ShowNotEffect(true);
        box->ShowMsg("kept?", nullptr, 10, 2, 1, false, false, false, false, false, "", "", false, false);
    };
    openAll();
    // The argument names a dialog to leave open. The top tip and the world horn stay open without
    // being named, while the chat control closes and the message box loses both its window and its
    // queue.
    cgm->CloseAllDlg(cgm->GetDlg(CGM::DLG_GUILD_LIST));
    EXPECT_TRUE(Shown(CGM::DLG_GUILD_LIST));
    EXPECT_TRUE(Shown(CGM::DLG_TOP_TIP));
    EXPECT_TRUE(Shown(CGM::DLG_WORLD_HORN));
    EXPECT_FALSE(Shown(CGM::DLG_FRIEND_LIST));
    EXPECT_FALSE(Shown(CGM::DLG_CHAT_CONTROL));
    EXPECT_TRUE(box->GetQueue().empty());
    EXPECT_FALSE(box->IsShow());

    openAll();
    // Naming the message box keeps its queue as well. The count is 1 and not 2 because the first
    // call had already emptied it. The guild list, spared before, now closes with the rest.
    cgm->CloseAllDlg(box);
    EXPECT_EQ(1u, box->GetQueue().size());
    EXPECT_TRUE(box->IsShow());
    EXPECT_FALSE(Shown(CGM::DLG_GUILD_LIST));
    EXPECT_TRUE(Shown(CGM::DLG_TOP_TIP));
}

TEST_F(MenuCGMTest, ChatLinesAreRoutedByChannel)
{
    testkit::ChatLines lines(Dlg<DlgChatControl>(CGM::DLG_CHAT_CONTROL));
    auto* horn = Dlg<DlgWorldHorn>(CGM::DLG_WORLD_HORN);
    // Mutes channel 6 in the player's own settings, and the friend entry below puts user 666 on
    // the black list. Each of the two is needed by one row of the table.
    Dlg<DlgChatControl>(CGM::DLG_CHAT_CONTROL)->m_channelShown[6] = false;
    FriendInfo_V3 blocked;
    blocked.m_user.m_userId = "666";
    session->m_client.OnLobbyAddFriendRet(0, blocked, true);
    // Channel 13 goes to the horn and adds no chat line: type 208 arrives there as horn type 1 and
    // type 0 as 0. The dropped rows each break one rule, for instance channel 16 lies past the end
    // and -1 before the start, and the two rows on channel 11 differ just in the observer state.
    struct Row {
        int type, channel;
        const char* sender;
        bool observer;
        bool chatLine; // the chat panel composes a line
        const char* hornLine; // null: the horn gets nothing
    } rows[] = {
        {208, 13, "5", false, false, "1 hi"}, // the special horn line
        {0, 13, "5", false, false, "0 hi"},
        {0, 16, "5", false, false, nullptr},  // past the last channel
        {0, -1, "5", false, false, nullptr},
        {0, 6, "5", false, false, nullptr},   // muted channel
        {0, 8, "666", false, false, nullptr}, // black-listed sender
        {0, 11, "5", false, false, nullptr},  // observers' channel, not an observer
        {0, 11, "5", true, true, nullptr},
        {200, 8, "5", false, true, nullptr},
    };
    for (const Row& r : rows) {
        lines.Clear();
        // Marker values that no routed line produces, so a horn that was left alone reads "-1
        // (none)" and cannot be mistaken for one that got an empty text.
        horn->m_message = "(none)";
        horn->m_type = -1;
        session->m_client.GetCurUser().m_state = r.observer ? UserInfo_V2::STATE_OBSERVER : 0;
        Chat(r.type, r.channel, r.sender, "hi");
        const std::vector<testkit::ChatLine> got = lines.Lines();
        ASSERT_EQ(r.chatLine ? 1u : 0u, got.size()) << r.channel << " " << r.sender;
        if (r.chatLine) {
            EXPECT_EQ(r.channel, got[0].channel);
            // The panel puts its own parts before the text, so just the last two characters are
            // compared with what was sent.
            EXPECT_EQ("hi", got[0].text.substr(got[0].text.size() - 2));
        }
        EXPECT_EQ(r.hornLine ? r.hornLine : "-1 (none)", std::to_string(horn->m_type) + " " + horn->m_message)
            << r.channel << " " << r.sender;
    }
}

TEST_F(MenuCGMTest, ThePlayerCardOpensForOthersAndForOneselfOnlyWhenAllowed)
{
    auto* card = Dlg<DlgPlayerLink>(CGM::DLG_PLAYER_LINK);
    DlgBase* upper = cgm->GetDlg(CGM::DLG_FRIEND_LIST);
    // Four different numbers, so that swapped or lost edges would show when the rectangle is read
    // back from the card.
    eng::core::rect<int> at(1, 2, 3, 4);
    // An empty id names nobody and must not open the card, even with the last argument true, which
    // is what lets one's own card open further down.
    cgm->AddFriend(at, _UserId(""), "nobody", upper, false, true);
    cgm->AddFriend(at, _UserId("10001"), "me", upper, false, false);
    EXPECT_FALSE(card->IsShow());
    // The last argument does two things: it allows the player's own card and it puts the card in
    // guild mode. The call for Ann passes false, so guild mode must be switched off again although
    // the card was already open.
    cgm->AddFriend(at, _UserId("10001"), "me", upper, false, true);
    EXPECT_TRUE(card->IsShow());
    EXPECT_EQ("me", card->GetName());
    EXPECT_TRUE(card->IsGuildMode());
    cgm->AddFriend(at, _UserId("42"), "Ann", upper, false, false);
    EXPECT_EQ(_UserId("42"), card->GetUserId());
    EXPECT_EQ("Ann", card->GetName());
    EXPECT_FALSE(card->IsGuildMode());
    EXPECT_EQ(at, card->GetRect());
    EXPECT_EQ(upper, card->GetUpperDlg());
    // The dialog that asked for the card is also its way back, so closing the card can return
    // there.
    EXPECT_EQ(upper, card->GetLastDlg());
}

TEST_F(MenuCGMTest, AWhisperClosesTheOthersAndOpensAPrivateInput)
{
    // Two of these must survive the whisper and two must close, so the test would notice both a
    // whisper that closes everything and one that closes nothing.
    for (unsigned slot : {CGM::DLG_FRIEND_LIST, CGM::DLG_GUILD_LIST, CGM::DLG_TOP_TIP, CGM::DLG_REWARD})
        cgm->GetDlg(slot)->ShowNotEffect(true);
    auto* box = Dlg<DlgMsgBox>(CGM::DLG_MSGBOX);
    box->ShowMsg("gone", nullptr, 10, 2, 1, false, false, false, false, false, "", "", false, false);
    cgm->SendWhisper(_UserId("42"), "Ann");
    EXPECT_TRUE(Shown(CGM::DLG_FRIEND_LIST));
    EXPECT_TRUE(Shown(CGM::DLG_TOP_TIP));
    EXPECT_FALSE(Shown(CGM::DLG_GUILD_LIST));
    EXPECT_FALSE(Shown(CGM::DLG_REWARD));
    EXPECT_TRUE(box->GetQueue().empty());
    EXPECT_TRUE(Shown(CGM::DLG_CHAT_CONTROL));
    auto* bar = Dlg<DlgChatText>(CGM::DLG_CHAT_TEXT);
    // Channel 0 together with a target id is the private input. Without the id the text bar would
    // have nobody to send to.
    EXPECT_EQ(0, bar->GetChannel());
    EXPECT_EQ(_UserId("42"), bar->GetTargetId());
}

TEST_F(MenuCGMTest, TheChatControlAndTheFriendScreenSwitchTheSceneOffForTheFrame)
{
    for (unsigned slot : {CGM::DLG_CHAT_CONTROL, CGM::DLG_FRIEND_LIST}) {
        for (bool shown : {false, true}) {
            cgm->GetDlg(slot)->ShowNotEffect(shown);
            // Set to true before each frame, because the overlay can only switch the scene off for
            // that frame and relies on someone else to switch it on.
            SceneMgr::s_renderEnable = true;
            cgm->Update(16);
            EXPECT_EQ(!shown, SceneMgr::s_renderEnable) << slot << " " << shown;
            EXPECT_EQ(!shown, cgm->Is3dRenderEnable()) << slot;
        }
        // Closed again before the next slot is tried; a dialog left open would keep the scene off
        // and hide a fault in the other one.
        cgm->GetDlg(slot)->ShowNotEffect(false);
    }
    // Switched off by someone else, the overlay leaves it off.
    cgm->GetDlg(CGM::DLG_CHAT_CONTROL)->ShowNotEffect(false);
    SceneMgr::s_renderEnable = false;
    cgm->Update(16);
    EXPECT_FALSE(SceneMgr::s_renderEnable);
    // The flag is a static of the scene manager and outlives the fixture, so it goes back to on
    // for later tests.
    SceneMgr::s_renderEnable = true;
}

TEST_F(MenuCGMTest, TheInvitationPopUpShowsExactlyWhenItMay)
{
    MakeLobby();
    auto* invites = Dlg<DlgInviteMsg>(CGM::DLG_INVITE_MSG);
    // One invitation in the lobby shows the pop-up, and none or being in a game hides it. With the
    // waiting room open it depends on the ready button: two invitations show while the button is
    // visible, and one stays hidden while it is not.
    const struct {
        bool inGame;
        bool waitingShown;
        bool waitingAccepts;
        int invitations;
        bool visible;
    } rows[] = {
        {false, false, false, 1, true},  {false, false, false, 0, false}, {true, false, false, 1, false},
        {false, true, true, 2, true},    {false, true, false, 1, false},
    };
    for (const auto& r : rows) {
        // A room id other than 0 means the player is in a game; the 7 itself has no further
        // meaning here.
        session->m_gameRoom.m_roomId = r.inGame ? 7 : 0;
        waiting->ShowNotEffect(r.waitingShown);
        fplayer::character* ready = stage.GetMovie()->Find("TST.s29.btnready01");
        ASSERT_NE(nullptr, ready);
        ready->m_visible = r.waitingAccepts;
        // Invitations from the row before would still be queued, and a row expecting none would
        // then show the pop-up.
        invites->Reset();
        for (int i = 0; i < r.invitations; ++i)
            invites->SetInviteMsg(1, {}, false, RoomAttributes());
        // From either state the pop-up settles in one frame.
        for (bool start : {false, true}) {
            invites->ShowNotEffect(start);
            cgm->Update(16);
            EXPECT_EQ(r.visible, invites->IsShow()) << r.inGame << r.waitingShown << r.waitingAccepts << r.invitations;
        }
    }
    session->m_gameRoom.m_roomId = 0;
}

TEST_F(MenuCGMTest, TheChatIconFollowsTheLobbyScreensAndTheTutorial)
{
    LGM* lgm = MakeLobby();
    Aquarium* tank = Aquarium::newInstance();
    // The fish needs a GUID that carries the aquarium's fish kind. It lives on the stack of this
    // test, and the rows after the last selection clear it from the aquarium, so no pointer to it
    // is left when the test ends.
    GameUnit chosen{KIND_PLAYER};
    chosen.SetGUID(Aquarium::kFishKind | 7);
    TuitionMgr::newInstance();
    // A one-step script of task tutorial 130.
    testkit::AddTutorialSteps({testkit::TutorialStep(1, 0, 130)});
    DlgBase* icon = cgm->GetDlg(CGM::DLG_CHAT_ICON);
    struct Row {
        const char* what;
        // Each row changes one condition on top of a cleared state. The lambdas refer to locals of
        // the test, which is fine because they are called before it returns.
        std::function<void()> set;
        bool shown;
    };
    const Row rows[] = {
        {"nothing", [] {}, true},
        {"server region", [&] { lgm->GetDlg(53)->ShowNotEffect(true); }, false},
        {"language", [&] { lgm->GetDlg(18)->ShowNotEffect(true); }, false},
        {"server list", [&] { lgm->GetDlg(4)->ShowNotEffect(true); }, false},
        {"login", [&] { lgm->GetDlg(30)->ShowNotEffect(true); }, false},
        {"room search", [&] { lgm->GetDlg(37)->ShowNotEffect(true); }, false},
        {"level selection", [&] { lgm->GetDlg(77)->ShowNotEffect(true); }, false},
        {"account setup", [&] { lgm->GetDlg(74)->ShowNotEffect(true); }, false},
        // Without a fish chosen the aquarium keeps the icon.
        {"aquarium", [&] { lgm->GetDlg(61)->ShowNotEffect(true); }, true},
        {"aquarium with a fish chosen",
         [&] {
             lgm->GetDlg(61)->ShowNotEffect(true);
             tank->SelectFish(&chosen);
         },
         false},
        // A chosen fish matters only while the aquarium screen shows.
        {"fish chosen behind the aquarium", [&] { tank->SelectFish(&chosen); }, true},
        {"account reloaded", [&] { game->m_bAccountReloaded = true; }, false},
        {"tutorial",
         [&] {
             testkit::StartTutorial(9);
         },
         false},
        {"task tutorial",
         [&] {
             testkit::StartTutorial(130);
         },
         true},
    };
    for (const Row& r : rows) {
        // Everything an earlier row may have set is undone before the row's own change: the
        // screens, the reloaded account, the tutorial and the chosen fish. A new condition in the
        // table needs its reset here too, or it would leak into the rows below.
        for (unsigned slot : {53u, 18u, 4u, 30u, 37u, 77u, 74u, 61u})
            lgm->GetDlg(slot)->ShowNotEffect(false);
        game->m_bAccountReloaded = false;
        testkit::StopTutorial();
        tank->ResetSelectedIdleFish();
        r.set();
        // ShowChatIcon has to reach the expected state from both sides, so it is tried with the
        // icon hidden and with it shown.
        for (bool start : {false, true}) {
            icon->ShowNotEffect(start);
            cgm->ShowChatIcon();
            EXPECT_EQ(r.shown, icon->IsShow()) << r.what;
        }
    }
}

TEST_F(MenuCGMTest, WithoutAMenuSideTheIconHidesAndTheOverlayCloses)
{
    const struct {
        const char* what;
        std::function<void()> set;
    } rows[] = {
        {"no menus", [] {}},
        {"loading screen", [] { STOREM::newInstance(); }},
        {"world introduction", [] { WGM::newInstance(); }},
        {"world view", [] { g_bShowWorldView = true; }},
    };
    for (const auto& r : rows) {
        // The managers of the row before must go first, since the mere existence of the loading
        // screen or the world introduction is what is being tested.
        DropOverlayPeer<LGM>();
        DropOverlayPeer<STOREM>();
        DropOverlayPeer<WGM>();
        g_bShowWorldView = false;
        // The other rows get a full lobby, so the icon hides for the reason the row names and not
        // because the lobby is absent.
        if (std::string(r.what) != "no menus")
            MakeLobby();
        r.set();
        cgm->GetDlg(CGM::DLG_CHAT_ICON)->ShowNotEffect(true);
        // The guild list is opened to show that more than the icon is affected: without a menu
        // side the overlay closes its other dialogs too.
        cgm->GetDlg(CGM::DLG_GUILD_LIST)->ShowNotEffect(true);
        cgm->ShowChatIcon();
        EXPECT_FALSE(Shown(CGM::DLG_CHAT_ICON)) << r.what;
        EXPECT_FALSE(Shown(CGM::DLG_GUILD_LIST)) << r.what;
    }
}

// In a match the chat button answers only while the HUD's buttons show; it must not stand there
// dead while the HUD's bar is closed.
TEST_F(MenuCGMTest, TheChatButtonShowsExactlyWhileItAnswers)
{
    MakeLobby();
    IGM* igm = IGM::newInstance();
    // The HUD only needs some clip to be bound to, so it borrows the screen of slot 53. MakeLobby
    // has to come first, as it loads the movie with that clip.
    auto* hud = new DlgHUD(&stage, "s53");
    igm->SetDlg(IGM::DLG_HUD, hud);
    DlgBase* icon = cgm->GetDlg(CGM::DLG_CHAT_ICON);
    fplayer::character* button = Clip("CGM.DlgChatIcon.btnChatIcon");
    ASSERT_NE(nullptr, button);
    // Outside a match the HUD's bar has no say, so the first two rows agree. In a match the button
    // follows the bar.
    const struct {
        bool inGame, barOpen, answers;
    } rows[] = {
        {false, true, true}, {false, false, true}, {true, true, true}, {true, false, false},
    };
    for (const auto& r : rows) {
        session->m_gameRoom.m_roomId = r.inGame ? 7 : 0;
        hud->m_menuBarOpen = r.barOpen;
        // From either state the button settles in one update.
        for (bool start : {false, true}) {
            button->m_visible = start;
            icon->ShowNotEffect(true);
            // The chat control is closed before each try, so if it is open afterwards this click
            // opened it.
            cgm->GetDlg(CGM::DLG_CHAT_CONTROL)->ShowNotEffect(false);
            icon->Update(16);
            EXPECT_EQ(r.answers, button->m_visible) << r.inGame << r.barOpen << start;
            // The click is handed to the dialog even while the button is hidden. A refused click
            // must return false and leave the chat control closed, so what is seen and what
            // answers cannot drift apart.
            EXPECT_EQ(r.answers, icon->onClicked(nullptr, button, 0, RoradeVO::Cursor()));
            EXPECT_EQ(r.answers, Shown(CGM::DLG_CHAT_CONTROL)) << r.inGame << r.barOpen;
        }
    }
    session->m_gameRoom.m_roomId = 0;
}

} // namespace
