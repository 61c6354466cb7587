/*
 * Drives the in-match menu manager over a small movie that is written here, packed into an archive
 * and mounted, with a driver that records its calls. The archive has to be mounted before the
 * manager is constructed, because construction already loads the movie. InitIGM then fills the
 * dialog slots, Update brings in the target router and Render draws; the tests judge them by
 * slots, clip visibility and recorded calls. A derived fixture adds the game, session and wait
 * state that a kicked player affects. Much of this is reached through static pointers, so the
 * teardowns delete the objects and clear the pointers for the next test.
 */
#include "Game/Network/CGameSession.h"
#include "Game/app/MatchScreens.h"
#include "Game/app/StartupIncludes.h"
#include "Game/engine/FontMgr.h"
#include "Game/game/entities/Actors/Hero.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/menu/DlgMsgBox.h"
#include "Game/menu/IGM.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuLGM.h"
#include "Game/menu/MenuServices.h"
#include "authoring/MenuMovie.h"
#include "authoring/PackWriter.h"
#include "base/thread/System.h"
#include "fplayer/src/fplayer/character.h"
#include "fplayer/src/fplayer/root.h"
#include "fplayer/src/rezove/RezoVE.h"
#include "support/ActorPackets.h"
#include "support/GameDisplayFixture.h"
#include "support/TempDir.h"
#include "support/UiStringsFixture.h"
#include "vkrn_client/User.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using authoring::MenuMovie;

namespace {

// "ui/IGM.swf": root clip "IGM" holding a few of the manager's dialog clips and two clips
// that a match hides.
std::string igmMovie()
{
    MenuMovie m;
    const uint16_t box = m.shape(0, 2000, 0, 800);
    const uint16_t panel = m.clip({MenuMovie::Frame()}, {{box, "", 1}});
    std::vector<MenuMovie::Child> children;
    // A display list holds one clip per depth, so each child takes the next one, from dlgHud at 1
    // to chatinput at 9. The names are lookup keys and must match the manager's spelling letter
    // for letter, "moudlepause" included.
    uint16_t depth = 1;
    for (const char* name : {"dlgHud", "directpad", "moduleoption", "moudlepause", "modulesettlement", "HUD_PAIMING",
                             "reconnectscreen", "bgmodetarget", "chatinput"})
        children.push_back({panel, name, depth++});
    const uint16_t root = m.clip(MenuMovie::menuFrames(), children);
    const MenuMovie::Bytes bytes = m.movie({{root, "IGM", 1}});
    // Built from a range and not from a C string, since movie data contains zero bytes.
    return std::string(bytes.begin(), bytes.end());
}

class IGMTest : public testkit::GameDisplayFixture {
protected:
    void SetUp() override
    {
        GameDisplayFixture::SetUp();
        authoring::PackWriter pack;
        pack.add("ui/IGM.swf", igmMovie());
            ASSERT_TRUE(pack.write(dir.file("igm.zip")));
        ASSERT_TRUE(device->getFileSystem()->addZipFileArchive(dir.file("igm.zip").c_str(), true, false));
        igm = new IGM();
        ASSERT_NE(igm->GetMovie(), nullptr);
    }
    void TearDown() override
    {
        // May be null already, when a test has let the menus go itself; deleting null does
        // nothing.
        delete igm;
        // The router exists only if a test got as far as an Update after InitIGM.
        if (CHudTargetMgr* targets = CHudTargetMgr::s_instance.get()) {
            CHudTargetMgr::s_instance = nullptr;
            delete targets;
        }
        testkit::DropActorRegistries();
        // Exchange clears the pointer and returns the old session in one step. After the kick
        // tests it finds null, as their own TearDown has removed the session.
        delete CGameSession::s_instance.exchange(nullptr);
        RoradeVO::Finalize();
        GameDisplayFixture::TearDown();
    }
    // The path must name a clip that igmMovie places, because the result is used unchecked.
    bool Visible(const char* path) { return igm->GetMovie()->Find(path)->m_visible; }
    // The background's texture is asked for with mip-maps off before the movie draws (whose
    // drawing begins by turning option 0x100 off).
    bool BackgroundAsked()
    {
        // The second search ends where the movie starts drawing. Calls of "0x10 off, 0x100 off"
        // give true; in the reverse order the searched range is empty and the answer is false. If
        // the movie never drew, the whole record is searched.
        const auto movie = std::find(driver->Calls.begin(), driver->Calls.end(), "option 0x100 off");
        return std::find(driver->Calls.begin(), movie, "option 0x10 off") != movie;
    }

    testkit::TempDir dir;
    IGM* igm = nullptr;
};

TEST_F(IGMTest, NothingRunsBeforeInitIGM)
{
    EXPECT_EQ(IGM::s_instance.get(), igm);
    RezoVE* movie = igm->GetMovie();
    igm->Init(0);
    EXPECT_EQ(igm->GetMovie(), movie) << "the movie is loaded once";
    igm->Update(34);
    EXPECT_EQ(CHudTargetMgr::s_instance.get(), nullptr);
    // The record is emptied so that only the calls of this one Render are judged.
    driver->clearCalls();
    igm->Render();
    EXPECT_FALSE(BackgroundAsked());
    EXPECT_EQ(igm->GetDlg(IGM::DLG_HUD), nullptr);
}

TEST_F(IGMTest, InitIGMCreatesTheSlotsOnceAndHidesUnusedClips)
{
    // A hero in the pull scheme.
    auto* hero = new Hero(KIND_HERO);
    hero->SetGUID(MakeGuid(KIND_HERO, 1));
    hero->SetMoveCtrlSolution(Hero::MOVE_PULL);
    fplayer::root* root = igm->GetMovie()->GetRoot();
    ASSERT_NE(root, nullptr);
    root->set_display_viewport(0, 0, 10, 10); // as if the display had changed since the movie loaded
    ObjectMgr* mgr = ObjectMgr::instance();
    // The manager learns which GUID is the hero's before the unit arrives, so the arrival can be
    // recognised as the hero's.
    mgr->SetHeroGuid(hero->GetGUID());
    mgr->AddUnit(hero); // the hero's arrival sets the in-match screens up
    // InitIGM was not called by the test; the hero's arrival alone must have led to it.
    ASSERT_TRUE(igm->IsIGMInited());
    const auto screen = device->getVideoDriver()->getScreenSize();
    int x, y, w, h;
    root->get_display_bounds(&x, &y, &w, &h);
    EXPECT_EQ(screen.Width, w) << "the movie fills the display again";
    EXPECT_EQ(screen.Height, h);
    struct Slot {
        unsigned slot;
        const char* clip;
    } slots[] = {{0, "dlgHud"},          {1, "modetarget"},          {2, "directpad"},
                 {3, "buttonSwitch"},     {82, "modelrank"},          {83, "HUD_PAIMING"},
                 {84, "moduleoption"},    {85, "modulegameover"},     {86, "modulesettlement"},
                 {87, "modulebosssettle"}, {88, "dlgpodium"},          {89, "modulesettlement01"},
                 {90, "moudlepause"},     {92, "modelchatbubble"},    {93, "moduleCountdown"},
                 {95, "modelchatbubbleicegroup"}, {96, "moudelobserveresult"}, {97, "modechoose"},
                 {100, "bgmodetarget"},   {101, "moduleFamilysettlement"}, {102, "moduleSinglesettle"}};
    // The count catches a slot filled beyond the table, the loop after it a slot that is missing
    // or bound to another clip. Together they pin the set to these 21.
    int filled = 0;
    for (unsigned i = 0; i < BaseMenu::kDlgs; ++i)
        filled += igm->GetDlg(i) != nullptr;
    EXPECT_EQ(filled, (int)(sizeof(slots) / sizeof(slots[0])));
    for (const Slot& s : slots) {
        DlgBase* dlg = igm->GetDlg(s.slot);
        ASSERT_NE(dlg, nullptr) << s.slot;
        EXPECT_EQ(dlg->GetClipName(), s.clip) << s.slot;
    }
    EXPECT_NE(dynamic_cast<DlgHUD*>(igm->GetDlg(0)), nullptr);
    EXPECT_NE(dynamic_cast<TouchStick*>(igm->GetDlg(2)), nullptr);
    EXPECT_NE(igm->GetDlg(0)->GetDlgCharacter(), nullptr) << "the HUD binds its clip";
    EXPECT_EQ(igm->GetDlg(85)->GetDlgCharacter(), nullptr) << "a clip the movie lacks binds nothing";

    // The clips reconnectscreen and chatinput belong to no slot in the table, so no dialog hides
    // them and the set-up has to do it.
    EXPECT_FALSE(Visible("IGM.reconnectscreen"));
    EXPECT_FALSE(Visible("IGM.moudlepause"));
    EXPECT_FALSE(Visible("IGM.chatinput"));
    EXPECT_FALSE(Visible("IGM.dlgHud")) << "the HUD waits for the start of play";

    DlgBase* hud = igm->GetDlg(0);
    igm->InitIGM();
    EXPECT_EQ(igm->GetDlg(0), hud) << "a second call does nothing";

    igm->Update(34);
    ASSERT_NE(CHudTargetMgr::s_instance.get(), nullptr);
    EXPECT_EQ(igm->GetDlg(IGM::DLG_HUD_TARGET), CHudTargetMgr::s_instance->GetPanel())
        << "the target panel's set-up hands it to the router";
}

TEST_F(IGMTest, ReportErrorDrawsAtMostOncePerTwoSeconds)
{
    FontMgr* fonts = Singleton<FontMgr>::newInstance();
    auto used = [fonts] {
        int n = 0;
        // A non-zero serial marks a text slot as taken, so the count grows by one for each message
        // really drawn.
        for (int i = 0; i < FontMgr::kAutoTexts; ++i)
            n += fonts->Slot(i).serial != 0;
        return n;
    };
    // Time is measured from this static start, so moving it back makes the clock read later
    // without waiting. "second" comes after 1,500 ms and is dropped, "third" after 2,100 ms and is
    // drawn. A dropped message must not restart the two seconds, or "third" would come only 600 ms
    // into them.
    const int64_t start = System::s_appStartTime;
    igm->ReportError(nullptr);
    EXPECT_EQ(used(), 0);
    igm->ReportError("first");
    EXPECT_EQ(used(), 1);
    EXPECT_STREQ(fonts->Slot(0).text, "first");
    EXPECT_EQ(fonts->Slot(0).colour.getRed(), 255u);
    System::s_appStartTime -= 1500; // 1,500 ms later
    igm->ReportError("second");
    EXPECT_EQ(used(), 1);
    System::s_appStartTime -= 600;
    igm->ReportError("third");
    EXPECT_EQ(used(), 2);
    System::s_appStartTime = start;
    FontMgr::s_instance = nullptr;
    delete fonts;
}

TEST_F(IGMTest, ResultScreensGetTheBackgroundAndThePauseScreenDoesNot)
{
    igm->InitIGM();
    // Slots 83 and 86 hold the HUD_PAIMING and modulesettlement clips. They are hidden so that
    // neither can account for a background while the pause screen is up.
    for (unsigned slot : {83u, 86u})
        igm->GetDlg(slot)->ShowNotEffect(false);
    igm->GetDlg(IGM::DLG_GAME_PAUSE)->ShowNotEffect(true);
    driver->clearCalls();
    igm->Render();
    EXPECT_FALSE(BackgroundAsked());
    igm->GetDlg(IGM::DLG_GAME_RESULT)->ShowNotEffect(true);
    // Makes sure the screen is really up, so a missing background below cannot be blamed on a
    // failed show.
    ASSERT_TRUE(igm->GetDlg(IGM::DLG_GAME_RESULT)->IsShow());
    driver->clearCalls();
    igm->Render();
    EXPECT_TRUE(BackgroundAsked());
}

TEST_F(IGMTest, CloseAllDlgKeepsOne)
{
    igm->InitIGM();
    DlgBase* hud = igm->GetDlg(IGM::DLG_HUD);
    // Shown first, so that its being hidden afterwards is the work of CloseAllDlg.
    igm->GetDlg(IGM::DLG_IN_GAME_MENU)->ShowNotEffect(true);
    hud->Show(true);
    igm->CloseAllDlg(hud);
    EXPECT_TRUE(hud->IsShow());
    EXPECT_FALSE(igm->GetDlg(IGM::DLG_IN_GAME_MENU)->IsShow());
    EXPECT_FALSE(igm->GetDlg(IGM::DLG_GAME_RESULT)->IsShow());
}

// The in-match menus go as a match ends, the way the game lets them go: no finger is left holding,
// or counted as having let go of, one of their clips.
TEST_F(IGMTest, TheInMatchMenusGoingLeaveNoFingerOnTheirClips)
{
    igm->InitIGM();
    fplayer::character* hud = igm->GetDlg(IGM::DLG_HUD)->GetDlgCharacter();
    ASSERT_NE(hud, nullptr);
    // Finger 0 holds the clip and finger 3 has let go of it. Both tables keep plain pointers,
    // which would dangle once the movie is gone.
    BaseMenu::s_captured[0] = hud;
    BaseMenu::s_released_capture[3] = hud;
    igm->Release();
    delete igm;
    // Cleared so that TearDown does not delete the manager a second time.
    igm = nullptr;
    EXPECT_EQ(nullptr, BaseMenu::GetCapture(0));
    EXPECT_EQ(nullptr, BaseMenu::GetCaptureReleased(3));
    EXPECT_EQ(0, BaseMenu::GetFirstNotCapturedCursorID());
}

class IGMKickTest : public IGMTest {
protected:
    void SetUp() override
    {
        IGMTest::SetUp();
        game = new Game(nullptr, nullptr);
        session = CGameSession::newInstance();
        // A wait is left running, so finding none later shows that the kick ended it.
        UIWaitMgr::newInstance()->StartWait(7, 30000, "", nullptr, nullptr, nullptr, nullptr, false);
        LGM::s_msgDelay = 0;
    }
    void TearDown() override
    {
        // Null unless a CGM was made; the test without a message box makes none itself.
        delete CGM::s_instance.get();
        CGM::s_instance = nullptr;
        delete UIWaitMgr::s_instance.get();
        UIWaitMgr::s_instance = nullptr;
        delete session;
        CGameSession::s_instance = nullptr;
        delete game;
        LGM::s_msgDelay = 0;
        IGMTest::TearDown();
    }

    testkit::UiStrings strings;
    Game* game = nullptr;
    CGameSession* session = nullptr;
};

TEST_F(IGMKickTest, WithoutAMessageBoxTheLobbyKeepsTheNoticeAndThePlayerLogsOut)
{
    igm->ReceivePlayerKicked(true);
    EXPECT_FALSE(UIWaitMgr::s_instance->IsWaiting());
    EXPECT_EQ(LGM::s_msgDelay, 2);
    EXPECT_TRUE(game->m_bLogout);
}

TEST_F(IGMKickTest, TheCommonMessageBoxAsksAndItsAnswerLogsOut)
{
    CGM* cgm = CGM::newInstance();
    auto* box = new DlgMsgBox(cgm, "msgbox");
    // With a box in this slot the kick queues a question, and the logout waits for its answer. The
    // test above has no box, so there the logout comes at once and the delay becomes 2.
    cgm->SetDlg(IGM::CGM_DLG_MSGBOX, box);
    igm->ReceivePlayerKicked(false);
    EXPECT_FALSE(UIWaitMgr::s_instance->IsWaiting());
    ASSERT_EQ(box->GetQueue().size(), 1u);
    const DlgMsgBox::tag_MsgItem& item = box->GetQueue().back();
    EXPECT_EQ(item.text, "ui25");
    EXPECT_TRUE(item.locked);
    EXPECT_EQ(item.buttons, 10);
    EXPECT_FALSE(game->m_bLogout);
    EXPECT_EQ(LGM::s_msgDelay, 0);
    // Leaving the box counts as the answer, and only now do the logout and the session's dropped
    // reconnect show.
    box->BackToLastDlg();
    EXPECT_TRUE(game->m_bLogout);
    EXPECT_EQ(session->m_droppedReconnects, 1);
}

} // namespace
