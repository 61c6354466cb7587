// Dialogs bound to the clips of a writer-made menu movie: touches queued from another thread
// reach them through the manager, with their click sounds; showing and hiding, rejections,
// sub-dialogs, screen anchors, display callbacks, controller controls and button groups.
#include "Common/screen/ScreenMetrics.h"
#include "Game/data/ShopRows.h"
#include "Game/game/entities/Actors/Hero.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/SceneObjects.h"
#include "Game/game/entities/Entity.h"
#include "Game/menu/BaseMenu.h"
#include "Game/ui/CallbackFunc.h"
#include "Game/menu/DlgBase.h"
#include "Game/menu/DlgMsgBox.h"
#include "Game/menu/DlgObtainAvatar.h"
#include "Game/menu/DlgObtainGoods.h"
#include "Game/menu/DlgShowEffect.h"
#include "Game/menu/GamepadMgr.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuServices.h"
#include "Game/menu/MenuWGM.h"
#include "Game/menu/SwfHooks.h"
#include "Game/menu/UIWaitMgr.h"
#include "Game/strings/StringManager.h"
#include "authoring/MenuMovie.h"
#include "authoring/PackWriter.h"
#include "fplayer/src/fplayer/as_value.h"
#include "fplayer/src/fplayer/character.h"
#include "fplayer/src/rezove/RezoVE.h"
#include "support/ActorPackets.h"
#include "support/GameDisplayFixture.h"
#include "support/ScopedMetrics.h"
#include "support/TempDir.h"
#include "support/TutorialScript.h"

#include "support/UiSoundTable.h"

#include <gtest/gtest.h>

#include <memory>
#include <new>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

using authoring::MenuMovie;

namespace {

// Checks the dialog base class against a small Flash movie that dialogMovie() builds in memory.
// The fixture packs the movie into a zip, mounts it, loads it through DialogMenu and binds
// recording dialogs to its clips. A test queues cursor states on the menu, and Frame() runs one
// update that turns them into handler calls. Those handlers append lines to one shared log, so
// order is checked by comparing whole logs, and a test clears the log before the part it measures.
// Several managers are process-wide singletons, so each test that creates one also takes it down.
typedef std::vector<std::string> Lines;

// Root clip "TST" (a 480 x 320 stage drawn at twice its size), stage units:
// - dlgA: btnA (100, 100), btnback (10, 10), btnclose (300, 10), group_g.btnB (100, 200),
//   sub-dialog clip subS (300, 100) holding btnS and inner.btnT, displaycallback_bg (200, 200);
// - dlgB: btnC (100, 100) and a "background";
// - dlgC: the controller-control cases.
// Buttons are 100 x 40; btnSmall is 20 x 20.
std::string dialogMovie()
{
    MenuMovie m;
    // Shape bounds are in twips, 20 to a stage unit: 2000 x 800 gives the 100 x 40 button, and 400
    // x 400 the 20 x 20 one. The child positions below use the same unit, so 6000 means 300.
    const uint16_t box = m.shape(0, 2000, 0, 800);
    const uint16_t small = m.shape(0, 400, 0, 400);
    // Built with button frames, unlike the single-frame clips below, because a test reads the
    // frame number to see the pressed look (frame 1) come and go (frame 0).
    const uint16_t btn = m.clip(MenuMovie::buttonFrames({}), {{box, "", 1}});
    const uint16_t btnSmall = m.clip({MenuMovie::Frame()}, {{small, "", 1}});
    const uint16_t plain = m.clip({MenuMovie::Frame()}, {{box, "", 1}});
    const uint16_t group = m.clip({MenuMovie::Frame()}, {{btn, "btnB", 1}});
    // Offsets add up through the nesting: inner sits 50 units down inside subS and btnT another 50
    // down inside inner, so btnT lands at (300, 200) on the stage.
    const uint16_t inner = m.clip({MenuMovie::Frame()}, {{btn, "btnT", 1, 0, 1000}});
    const uint16_t sub = m.clip({MenuMovie::Frame()}, {{btn, "btnS", 1}, {inner, "inner", 2, 0, 1000}});
    const uint16_t dlgA = m.clip({MenuMovie::Frame()}, {{btn, "btnA", 1, 2000, 2000},
                                                         {btn, "btnback", 2, 200, 200},
                                                         {btn, "btnclose", 3, 6000, 200},
                                                         {group, "group_g", 4, 2000, 4000},
                                                         {sub, "subS", 5, 6000, 2000},
                                                         {plain, "displaycallback_bg", 6, 4000, 4000}});
    const uint16_t dlgB = m.clip({MenuMovie::Frame()}, {{btn, "btnC", 1, 2000, 2000}, {plain, "background", 2}});
    const uint16_t grp = m.clip({MenuMovie::Frame()}, {{btn, "btn", 1}});
    // A button-named clip that itself holds a button. The control test expects btnInner to be
    // registered and btnOuter not.
    const uint16_t outer = m.clip({MenuMovie::Frame()}, {{box, "", 1}, {btn, "btnInner", 2}});
    // The names are the test cases: two contain "empty" in different letter cases, two begin with
    // btn in the wrong case, and the rest should be accepted or looked into.
    const uint16_t dlgC = m.clip({MenuMovie::Frame()}, {{btnSmall, "btnSmall", 1, 2000, 2000},
                                                         {btn, "btnEmptyX", 2},
                                                         {btn, "btn_EMPTY2", 3},
                                                         {btn, "Btnok", 4},
                                                         {btn, "BTNok", 5},
                                                         {btn, "btnOK", 6},
                                                         {btn, "btn", 7},
                                                         {grp, "grp", 8},
                                                         {outer, "btnOuter", 9}});
    const uint16_t root = m.clip(MenuMovie::menuFrames(), {{dlgA, "dlgA", 1}, {dlgB, "dlgB", 2}, {dlgC, "dlgC", 3}});
    const MenuMovie::Bytes bytes = m.movie({{root, "TST", 1}});
    // Built from an iterator pair rather than a C string, so zero bytes inside the movie do not
    // cut it short.
    return std::string(bytes.begin(), bytes.end());
}

// Notes every touch its handlers see as "<dialog> <what> <clip name>".
class RecordingDlg : public DlgBase {
public:
    RecordingDlg(BaseMenu* menu, const char* clip, Lines* log, DlgBase* parent = nullptr)
        : DlgBase(menu, clip, parent), m_log(log)
    {
    }
    // The return value tells the dispatcher whether the touch is used up: false lets a
    // sub-dialog's parent see it as well. All three touch handlers go through note() for this.
    bool onPressed(char*, const fplayer::character* ch, int, const RoradeVO::Cursor&) override
    {
        return note("pressed", ch);
    }
    bool onReleased(char*, const fplayer::character* ch, int, const RoradeVO::Cursor&) override
    {
        return note("released", ch);
    }
    bool onClicked(char*, const fplayer::character* ch, int, const RoradeVO::Cursor&) override
    {
        return note("clicked", ch);
    }
    // Logs instead of calling the base version. The line appears when the dialog opens or closes,
    // which lets tests see that a repeated Show(true) does not count as a second opening.
    void PlayWindowOpenClose(bool open) override { m_log->push_back(m_clipName + (open ? " open" : " close")); }
    void displayCallback(int x, int y, int w, int h, int id, eng::video::SColor*) override
    {
        m_rects.push_back({x, y, w, h, id});
    }
    // Target for the member callbacks of the link test; if a callback outlives its dialog and
    // still runs, it shows up as an extra log line.
    void Answer(void*) { m_log->push_back(m_clipName + " answer"); }
    // A screen answers for its own clips only.
    bool note(const char* what, const fplayer::character* ch)
    {
        if (!IsChildOf(ch))
            return false;
        m_log->push_back(m_clipName + " " + what + " " + (ch ? ch->get_name().c_str() : "-"));
        return m_handles;
    }

    Lines* m_log;
    // False by default, so touches go on to the parent dialog; a test sets it to make a sub-dialog
    // keep them.
    bool m_handles = false;
    std::vector<std::vector<int>> m_rects;
};

// The smallest menu that can load the movie: the path must match the entry name in the fixture's
// zip, and the name matches the root clip that the clip paths start with.
class DialogMenu : public BaseMenu {
public:
    DialogMenu() : BaseMenu()
    {
        m_name = "TST";
        m_swfPath = "ui/TST.swf";
    }
    // Queues a press and then a release at the same point; nothing is dispatched until the next
    // Frame(). Coordinates are screen pixels, twice the stage units: (300, 240) is stage (150,
    // 120), the middle of btnA. As the tests use it, the last argument is 0 for a press, 1 for a
    // move and 2 for a release.
    void Tap(int cursor, float x, float y)
    {
        SetCursorState(cursor, x, y, 0, 1, 0);
        SetCursorState(cursor, x, y, 0, 0, 2);
    }
};

// Loads the movie and binds five dialogs: three top-level ones in menu slots 0 to 2, and a chain
// of sub-dialogs, t inside s inside a. The fixture does not delete the dialogs itself; its
// teardown releases the menu.
class DlgBaseTest : public testkit::GameDisplayFixture {
protected:
    testkit::UiSoundTable sounds;
    void SetUp() override
    {
        GameDisplayFixture::SetUp();
        authoring::PackWriter pack;
        pack.add("ui/TST.swf", dialogMovie());
        // The zip has to be written and mounted before DoLoadSWF(), which finds the movie by its
        // path inside it.
        ASSERT_TRUE(pack.write(dir.file("ui.zip")));
        ASSERT_TRUE(device->getFileSystem()->addZipFileArchive(dir.file("ui.zip").c_str(), true, false));
        // The capture tables and the evented menu are static, so whatever an earlier test left
        // there is dropped before this menu takes touches.
        BaseMenu::ResetCaptured();
        BaseMenu::ResetReleaseCaptured();
        BaseMenu::ResetEventedMenu();
        // Must exist before a dialog is shown: showing enters the dialog in this manager's list of
        // open dialogs.
        GamepadMgr::newInstance();
        ASSERT_TRUE(menu.DoLoadSWF());
        a = new RecordingDlg(&menu, "dlgA", &log);
        b = new RecordingDlg(&menu, "dlgB", &log);
        c = new RecordingDlg(&menu, "dlgC", &log);
        s = new RecordingDlg(&menu, "subS", &log, a);
        t = new RecordingDlg(&menu, "inner", &log, s);
        menu.SetDlg(0, a);
        menu.SetDlg(1, b);
        menu.SetDlg(2, c);
        menu.DoInit();
        // Starts with the top-level dialogs hidden. The sub-dialogs are left alone, which is why
        // subS takes touches later without being shown by the test.
        for (DlgBase* d : {a, b, c})
            d->ShowNotEffect(false);
        // Setup itself opens and closes dialogs, so its log lines and queued sounds are thrown
        // away.
        log.clear();
        testkit::UiSoundTable::TakeQueued();
    }
    void TearDown() override
    {
        // The menu is released while the controller manager still exists, because a dialog that
        // goes removes itself from that manager's open list.
        menu.Release();
        delete GamepadMgr::s_instance.get();
        GamepadMgr::s_instance = nullptr;
        BaseMenu::ResetCaptured();
        BaseMenu::ResetReleaseCaptured();
        RoradeVO::Finalize();
        GameDisplayFixture::TearDown();
    }
    void Frame()
    {
        // The queued cursor states are dispatched inside this update. The evented menu is then
        // reset, so the next frame starts without one.
        menu.DoUpdate(34);
        BaseMenu::ResetEventedMenu();
    }
    fplayer::character* Clip(const char* path) { return menu.GetMovie()->Find(path); }
    GamepadMgr* Pad() { return GamepadMgr::s_instance.get(); }

    testkit::TempDir dir;
    Lines log;
    DialogMenu menu;
    RecordingDlg* a = nullptr;
    RecordingDlg* b = nullptr;
    RecordingDlg* c = nullptr;
    RecordingDlg* s = nullptr;
    RecordingDlg* t = nullptr;
};

using testkit::ScopedMetrics;

TEST_F(DlgBaseTest, TouchesFromAnotherThreadReachTheBoundDialogWithTheirSounds)
{
    a->Show(true);
    EXPECT_EQ(nullptr, menu.GetCurDlg()); // slot 149 is empty
    log.clear();
    std::thread ui([this] { menu.Tap(0, 300, 240); });
    // Joining first means that press and release are both queued before the update, and that the
    // log is written by the test thread alone.
    ui.join();
    Frame();
    EXPECT_EQ((Lines{"dlgA pressed btnA", "dlgA released btnA", "dlgA clicked btnA"}), log);
    EXPECT_EQ(std::vector<int>{8}, testkit::UiSoundTable::TakeQueued());

    log.clear();
    std::thread back([this] { menu.Tap(1, 120, 60); }); // btnback
    back.join();
    Frame();
    EXPECT_FALSE(a->IsShow());
    EXPECT_EQ(std::vector<int>{64}, testkit::UiSoundTable::TakeQueued());
    // There is no clicked line for btnback: the click closes the dialog instead of reaching
    // onClicked.
    EXPECT_EQ((Lines{"dlgA pressed btnback", "dlgA released btnback", "dlgA close"}), log);
}

TEST_F(DlgBaseTest, BindingFindsTheCommonButtonsAndHidesClose)
{
    EXPECT_EQ(Clip("TST.dlgA.btnclose"), a->GetCommonBtn(0));
    // Index 0 is the close button and 2 the back button; dlgA has no clip for index 1, so the
    // lookup gives null.
    EXPECT_EQ(nullptr, a->GetCommonBtn(1));
    EXPECT_EQ(Clip("TST.dlgA.btnback"), a->GetCommonBtn(2));
    EXPECT_FALSE(a->GetCommonBtn(0)->m_visible);
    // Both flags are turned the wrong way round on purpose, to show that Show(true) sets them
    // again: close hidden, back visible.
    a->GetCommonBtn(0)->m_visible = true;
    a->GetCommonBtn(2)->m_visible = false;
    a->Show(true);
    EXPECT_FALSE(a->GetCommonBtn(0)->m_visible);
    EXPECT_TRUE(a->GetCommonBtn(2)->m_visible);

    // A clip name that is not in the movie leaves the dialog without a character, and showing it
    // then has no effect.
    RecordingDlg missing(&menu, "nothere", &log);
    EXPECT_EQ(nullptr, missing.GetDlgCharacter());
    missing.Show(true);
    EXPECT_FALSE(missing.IsShow());
    DlgBase unbound;
    EXPECT_FALSE(unbound.IsChildOf(Clip("TST.dlgA")));
    EXPECT_EQ(nullptr, unbound.FindChildCharacter("btnA"));
}

TEST_F(DlgBaseTest, RejectionsCloseAndRestoreByType)
{
    struct Case {
        RejectionParam::RejectionType type;
        bool otherShown;
        bool shownAfterClose;
    };
    // Restoring needs both the type and a dialog that was open: in the last row b was already
    // hidden when a opened, so closing a must not bring it up.
    const Case cases[] = {{RejectionParam::CLOSE, true, false},
                          {RejectionParam::CLOSE_AND_RESTORE, true, true},
                          {RejectionParam::CLOSE_AND_RESTORE, false, false}};
    for (const Case& k : cases) {
        b->ShowNotEffect(k.otherShown);
        // Registered anew each round. The second round expects b back although the first
        // registered a plain CLOSE, so an entry must not outlive the closing of a.
        a->RegisterRejection(b, k.type);
        a->RegisterRejection(b, RejectionParam::CLOSE); // the first registration stays
        a->Show(true);
        EXPECT_FALSE(b->IsShow());
        a->Show(false);
        EXPECT_EQ(k.shownAfterClose, b->IsShow()) << k.type << " " << k.otherShown;
        b->ShowNotEffect(false);
    }
}

// Closing the other dialog shows this one again from inside its own rejection walk (the other
// restores it): the walk goes on over its own list, without touching freed nodes.
TEST_F(DlgBaseTest, ARejectionThatShowsThisDialogAgainIsSafe)
{
    a->RegisterRejection(b, RejectionParam::CLOSE_AND_RESTORE);
    a->RegisterRejection(c, RejectionParam::CLOSE);
    b->ShowNotEffect(true);
    c->ShowNotEffect(true);
    b->RegisterRejection(a, RejectionParam::CLOSE_AND_RESTORE);
    a->Show(true);
    EXPECT_TRUE(a->IsShow());
    EXPECT_FALSE(b->IsShow());
    // c is registered after b, so finding it closed shows that the walk went on past the entry
    // that called back into this dialog.
    EXPECT_FALSE(c->IsShow());
    a->Show(false);
    EXPECT_TRUE(b->IsShow()) << "the kept entry restores it";
}

TEST_F(DlgBaseTest, ShowingTwiceKeepsRejectionsAndSoundButMovesToTheEnd)
{
    a->Show(true);
    b->Show(true);
    EXPECT_EQ((std::vector<DlgBase*>{a, b}), Pad()->m_openDlgs);
    log.clear();
    c->Show(true);
    // Registered while a is already open. The second Show(true) must not run the rejection or log
    // another opening; it just moves a from the front of the open list to its end.
    a->RegisterRejection(c, RejectionParam::CLOSE);
    a->Show(true);
    EXPECT_TRUE(c->IsShow());
    EXPECT_EQ((Lines{"dlgC open"}), log);
    EXPECT_EQ((std::vector<DlgBase*>{b, c, a}), Pad()->m_openDlgs);
    a->Show(false);
    a->Show(false); // hiding a hidden dialog changes nothing
    EXPECT_EQ((std::vector<DlgBase*>{b, c}), Pad()->m_openDlgs);
}

TEST_F(DlgBaseTest, SubDialogsAndCurrentDialog)
{
    // The innermost dialog whose clip holds the character wins: btnT gives t, btnS gives s. A null
    // character falls back to the dialog that was asked.
    EXPECT_EQ(t, a->FindSubDlg(Clip("TST.dlgA.subS.inner.btnT")));
    EXPECT_EQ(s, a->FindSubDlg(Clip("TST.dlgA.subS.btnS")));
    EXPECT_EQ(a, a->FindSubDlg(Clip("TST.dlgA.btnA")));
    EXPECT_EQ(a, a->FindSubDlg(nullptr));
    a->Show(true);
    EXPECT_EQ(t, menu.FindCommonDialog(Clip("TST.dlgA.subS.inner.btnT")));
    // The menu's search leaves out hidden dialogs: b is bound to this clip but is not open, so the
    // answer is null.
    EXPECT_EQ(nullptr, menu.FindCommonDialog(Clip("TST.dlgB.btnC")));

    menu.SetCurDlg(0, true);
    // Switching the current slot closes the dialog of the previous one.
    menu.SetCurDlg(1, true);
    EXPECT_FALSE(a->IsShow());
    EXPECT_TRUE(b->IsShow());
    EXPECT_EQ(b, menu.GetCurDlg());
    b->ShowNotEffect(false);
    // b was hidden without the menu knowing. Choosing the slot that is already current must still
    // show it again.
    menu.SetCurDlg(1, false);
    EXPECT_TRUE(b->IsShow());
    menu.SetCurDlg(150, true); // past the table: nothing
    EXPECT_EQ(b, menu.GetCurDlg());
}

TEST_F(DlgBaseTest, ShownSubDialogTakesThePressBeforeItsParent)
{
    a->Show(true);
    log.clear();
    s->m_handles = true;
    // Pixel (620, 240) is stage (310, 120), inside btnS, which covers 300 to 400 across and 100 to
    // 140 down.
    menu.Tap(0, 620, 240); // btnS
    Frame();
    EXPECT_EQ((Lines{"subS pressed btnS", "subS released btnS", "subS clicked btnS"}), log);
    log.clear();
    s->m_handles = false;
    menu.Tap(0, 620, 240);
    Frame();
    // The hand-over happens per event, not per touch: the sub-dialog and then its parent see the
    // press, then both the release, then both the click.
    EXPECT_EQ((Lines{"subS pressed btnS", "dlgA pressed btnS", "subS released btnS", "dlgA released btnS",
                     "subS clicked btnS", "dlgA clicked btnS"}),
              log);
}

TEST_F(DlgBaseTest, ClickSoundsByClipName)
{
    a->Show(true);
    const RoradeVO::Cursor cursor;
    struct Case {
        fplayer::character* ch;
        std::vector<int> sounds;
    };
    const Case cases[] = {{Clip("TST.dlgA.btnA"), {8}},
                          {Clip("TST.dlgA.btnback"), {64}},
                          {Clip("TST.dlgA.btnclose"), {64}},
                          {nullptr, {8}}};
    for (const Case& k : cases) {
        // Called directly, without a touch, so that a null character can be tried too.
        // TakeQueued() empties the queue, so each case sees its own sound.
        a->PlayClickSfx(k.ch, 0, &cursor);
        EXPECT_EQ(k.sounds, testkit::UiSoundTable::TakeQueued()) << (k.ch ? k.ch->get_name().c_str() : "null");
    }
    // The tutorial holds clicks back unless they hit its characters.
    log.clear();
    TuitionMgr* tuition = TuitionMgr::newInstance();
    CGM* cgm = CGM::newInstance();
    testkit::StartTutorial(9);
    std::vector<fplayer::character*> response{Clip("TST.dlgA.group_g.btnB")};
    // Makes btnB the one clip the running tutorial answers to. The tap on btnA that follows leaves
    // nothing in the log, while the one on btnB passes through in full.
    tuition->InitResponseCh(9, 0, a, response[0], &response, {0, 0}, false, false, false, {0, 0}, true, false, {0, 0});
    menu.Tap(0, 300, 240);
    Frame();
    menu.Tap(0, 300, 440);
    Frame();
    EXPECT_EQ((Lines{"dlgA pressed btnB", "dlgA released btnB", "dlgA clicked btnB"}), log);
    EXPECT_EQ(1, tuition->GetCurTuitionStep()) << "the click on the tutorial's character moves it on";
    // The instance pointer is cleared before the delete, so code that runs during destruction
    // finds no manager.
    CGM::s_instance = nullptr;
    delete cgm;
    TuitionMgr::s_instance = nullptr;
    delete tuition;
}

TEST_F(DlgBaseTest, HidingTheOverlaysFriendListEndsItsTutorialOnly)
{
    TuitionMgr* tuition = TuitionMgr::newInstance();
    CGM* cgm = CGM::newInstance();
    // The overlay's friend list over the same clip as a.
    auto* friends = new DlgBase(&menu, "dlgA");
    friends->Init();
    cgm->SetDlg(CGM::DLG_FRIEND_LIST, friends);
    // The match goes by clip, not by object: a is not the overlay's own dialog but shares its clip
    // and ends tutorial 396. Another tutorial, or a dialog on another clip, ends nothing.
    const struct {
        DlgBase* hidden;
        int type;
        int finished;
    } cases[] = {{a, 396, 1}, {a, 395, 0}, {s, 396, 0}};
    testkit::AddTutorialSteps({testkit::TutorialStep(3951, 0, 395), testkit::TutorialStep(3961, 0, 396)});
    // This c is the table row and hides the fixture's dialog of the same name.
    for (const auto& c : cases) {
        // Stopping first keeps the finished state of one round from counting in the next.
        testkit::StopTutorial();
        testkit::StartTutorial(c.type);
        c.hidden->Show(true);
        c.hidden->Show(false);
        EXPECT_EQ(c.finished == 1, tuition->IsFinish()) << "type " << c.type;
    }
    CGM::s_instance = nullptr;
    delete cgm;
    TuitionMgr::s_instance = nullptr;
    delete tuition;
}

// A screen of a manager that goes (the lobby's when a match starts) leaves no link behind in
// the screens, message box, waits and open list that stay. Its storage is taken by another
// screen at once, as freed memory is taken: a link left behind reaches that one.
TEST_F(DlgBaseTest, AScreenThatIsGoneLeavesNoLinkBehind)
{
    CGM* cgm = CGM::newInstance();
    UIWaitMgr* waits = UIWaitMgr::newInstance();
    auto* friends = new RecordingDlg(&menu, "dlgB", &log);
    cgm->SetDlg(CGM::DLG_FRIEND_LIST, friends);
    auto* box = new DlgMsgBox(&menu, "nothere");
    cgm->SetDlg(CGM::DLG_MSGBOX, box);
    auto* avatar = new DlgObtainAvatar(&menu, "nothere");
    cgm->SetDlg(CGM::DLG_OBTAIN_AVATAR, avatar);
    auto* goods = new DlgObtainGoods(&menu, "nothere");
    cgm->SetDlg(CGM::DLG_OBTAIN_GOODS, goods);
    typedef CallbackFuncMember<RecordingDlg> Answer;

    // Raw, aligned storage lets a second dialog be built at exactly the address of the first, so a
    // stale pointer would reach a live object and leave a trace instead of crashing by chance.
    alignas(RecordingDlg) unsigned char storage[sizeof(RecordingDlg)];
    auto* gone = new (storage) RecordingDlg(&menu, "dlgC", &log);
    gone->Show(true);
    friends->SetLastDlg(gone);
    friends->AddCloseWithMe(gone);
    friends->RegisterRejection(gone, RejectionParam::CLOSE_AND_RESTORE);
    box->ShowMsg("sure?", new Answer(&RecordingDlg::Answer, gone), 10, 2, 1, false, false, true, false, false, "", "",
                 false, false);
    // The same dialog is given three callbacks here, so all of the wait's callback slots hold a
    // link to it.
    waits->StartWait(7, 1000, "", nullptr, new Answer(&RecordingDlg::Answer, gone),
                     new Answer(&RecordingDlg::Answer, gone), new Answer(&RecordingDlg::Answer, gone), false);
    avatar->SetCallBack(new Answer(&RecordingDlg::Answer, gone));
    Store prize;
    goods->ShowObtainStore(&prize, "", "", new Answer(&RecordingDlg::Answer, gone), nullptr);
    // Makes sure the link is there before the dialog goes; otherwise the null check further down
    // would prove nothing.
    ASSERT_NE(nullptr, goods->GetOkCallback());
    // Destroyed by hand because the object lies in a local array, which delete must not be used
    // on.
    gone->~RecordingDlg();
    const std::vector<DlgBase*>& open = Pad()->m_openDlgs;
    // Compares addresses only. The cast relies on the DlgBase part lying at the start of
    // RecordingDlg.
    EXPECT_EQ(open.end(), std::find(open.begin(), open.end(), static_cast<DlgBase*>(static_cast<void*>(storage))));

    auto* next = new (storage) RecordingDlg(&menu, "dlgC", &log);
    next->Show(true);
    log.clear();
    EXPECT_EQ(nullptr, friends->GetLastDlg());
    EXPECT_TRUE(box->GetQueue().empty());
    EXPECT_EQ(nullptr, avatar->GetCallBack());
    EXPECT_EQ(nullptr, goods->GetOkCallback());
    // Opening and closing friends would run a leftover rejection, last-dialog or close-with-me
    // link, and cancelling the wait a leftover callback. Any of them would hide next or add a dlgC
    // line to the log.
    friends->Show(true);
    friends->Show(false);
    waits->CancelWait(7);
    EXPECT_TRUE(next->IsShow());
    EXPECT_EQ((Lines{"dlgB open", "dlgB close"}), log);

    // Also by hand, and while the managers it may be linked to still exist.
    next->~RecordingDlg();
    CGM::s_instance = nullptr;
    delete cgm;
    UIWaitMgr::s_instance = nullptr;
    delete waits;
}

// A background screen of a manager that stays took the controls of a screen that then goes: it
// gives none of them back to the controller manager when it closes.
TEST_F(DlgBaseTest, ABackgroundGivesBackNoControlOfAScreenThatIsGone)
{
    CGM* cgm = CGM::newInstance();
    // Uses dlgB because that clip has a "background" child, which is what makes a dialog take over
    // the controls of the others.
    auto* modal = new DlgBase(&menu, "dlgB");
    cgm->SetDlg(CGM::DLG_FRIEND_LIST, modal);
    auto* gone = new DlgBase(&menu, "dlgA");
    // Kept as a plain address for the comparison at the end; it is not followed after the delete.
    const void* goneAt = gone;
    auto ctl = boost::shared_ptr<NeighborOfCtl>(new NeighborOfCtl);
    ctl->m_pDlg = gone;
    Pad()->m_ctls.push_back(ctl);
    modal->Show(true);
    ASSERT_EQ(1u, modal->GetSavedCtls().size());
    // The destructor has to reach into another dialog's saved list, since the control was moved
    // there when modal opened.
    delete gone;
    EXPECT_TRUE(modal->GetSavedCtls().empty());
    modal->Show(false);
    for (const boost::shared_ptr<NeighborOfCtl>& entry : Pad()->m_ctls)
        EXPECT_NE(goneAt, static_cast<const void*>(entry->m_pDlg));
    CGM::s_instance = nullptr;
    delete cgm;
}

// A manager's release forgets what of it would outlive it elsewhere: the clips of its movie in
// the touch capture tables and under waits still open, and its name as the texture loader's.
TEST_F(DlgBaseTest, ReleasingAManagerForgetsItsClipsInTheCaptureTablesAndWaits)
{
    UIWaitMgr* waits = UIWaitMgr::newInstance();
    a->Show(true);
    // A press without a release, so the capture of cursor 0 is still held when the menu is
    // released.
    menu.SetCursorState(0, 300, 240, 0, 1, 0); // a finger held on btnA
    Frame();
    ASSERT_EQ(Clip("TST.dlgA.btnA"), BaseMenu::GetCapture(0));
    ASSERT_STREQ("TST", s_curSwfName);
    // Set by hand to cover the second table, for another cursor, without playing a whole touch.
    BaseMenu::s_released_capture[1] = Clip("TST.dlgA.btnback");
    waits->StartWait(3, 1000, "", Clip("TST.dlgB"), nullptr, nullptr, nullptr, false);
    menu.Release();
    EXPECT_EQ(nullptr, BaseMenu::GetCapture(0));
    EXPECT_EQ(nullptr, BaseMenu::GetCaptureReleased(1));
    EXPECT_EQ(0, BaseMenu::GetFirstNotCapturedCursorID());
    // The wait itself stays open; it just loses the clip it was placed on.
    EXPECT_EQ(nullptr, waits->m_waits.front().m_anchor);
    EXPECT_STREQ("", s_curSwfName); // not the name of a manager that may go
    waits->CancelWait(3); // hides no clip of the movie that is gone
    UIWaitMgr::s_instance = nullptr;
    delete waits;
}

TEST_F(DlgBaseTest, AnchorsMoveClipsIntoTheExtraSpace)
{
    struct Case {
        int w, h;
        _ADJUST_CH_POS pos;
        float dx, dy;
    };
    // Offsets are half the extra space, in stage units. At 1136 x 640 the scale is 1 and 1136 -
    // 960 = 176 is left over, so 88 to a side. At 1024 x 768 the scale is 1024 / 960, the height
    // is 768 / 1.0667 = 720, and 720 - 640 = 80 gives 40. An edge without extra space on its axis
    // moves nothing.
    const Case cases[] = {{1136, 640, ADJUST_TOP_LEFT, -88, 0},  {1136, 640, ADJUST_RIGHT, 88, 0},
                          {1136, 640, ADJUST_TOP, 0, 0},         {1136, 640, ADJUST_CENTER, 0, 0},
                          {1024, 768, ADJUST_TOP_LEFT, 0, -40},  {1024, 768, ADJUST_BOTTOM, 0, 40},
                          {1024, 768, ADJUST_LEFT, 0, 0},        {960, 640, ADJUST_BOTTOM_RIGHT, 0, 0},
                          {1136, 640, (_ADJUST_CH_POS)10, 0, 0}};
    fplayer::character* clip = Clip("TST.dlgA.subS.inner");
    // Doubling the parent's width means that a stage offset of 88 needs a local one of 44; the
    // parent's scale has to be divided out.
    Clip("TST.dlgA.subS")->set_member("_xscale", fplayer::as_value(200.0));
    const fplayer::matrix original = *clip->get_matrix();
    for (const Case& k : cases) {
        ScopedMetrics metrics(k.w, k.h);
        const fplayer::matrix before = clip->get_world_matrix();
        a->RegisterChNewPos(clip, k.pos);
        // Under a parent drawn twice as wide the clip still moves by the offset on the stage.
        const fplayer::matrix& after = clip->get_world_matrix();
        // Matrix translations are in twips, hence the factor of 20.
        EXPECT_NEAR(k.dx * 20, after.m_[0][2] - before.m_[0][2], 0.01) << k.w << "x" << k.h << " " << k.pos;
        EXPECT_NEAR(k.dy * 20, after.m_[1][2] - before.m_[1][2], 0.01) << k.w << "x" << k.h << " " << k.pos;
        EXPECT_FLOAT_EQ(before.m_[0][0], after.m_[0][0]);
        // Puts the clip back, or the moves of the cases would add up.
        clip->store_matrix(original);
    }
}

TEST_F(DlgBaseTest, PositionQueriesAndCursorEdges)
{
    fplayer::character* btnA = Clip("TST.dlgA.btnA");
    EXPECT_EQ(100.0f, DlgBase::GetChrSwfX(btnA));
    EXPECT_EQ(100.0f, DlgBase::GetChrSwfY(btnA));
    // The middle of btnA: 100 + 100 / 2 across and 100 + 40 / 2 down.
    EXPECT_EQ(150.0f, DlgBase::GetChrCenterSwfX(btnA));
    EXPECT_EQ(120.0f, DlgBase::GetChrCenterSwfY(btnA));
    EXPECT_EQ(0, DlgBase::GetCharacterWorldPosX(nullptr));
    EXPECT_EQ(0.0f, DlgBase::GetChrCenterSwfY(nullptr));
    RoradeVO::Cursor cursor;
    // Both side edges count as inside, and y = 140 is the bottom edge, which counts too; half a
    // unit further right does not. The cursor here is in stage units, not in the pixels that Tap()
    // takes.
    for (float x : {100.0f, 200.0f}) {
        cursor.x = x;
        cursor.y = 140;
        EXPECT_TRUE(DlgBase::IsCursorOnChr(btnA, 0, cursor)) << x;
    }
    cursor.x = 200.5f;
    EXPECT_FALSE(DlgBase::IsCursorOnChr(btnA, 0, cursor));
    EXPECT_FALSE(DlgBase::IsCursorOnChr(nullptr, 0, cursor));
    // These two calls have no result to check: the test passes if a null clip is simply ignored.
    a->_AdjustCharacterWidthToFitScreen(nullptr);
    DlgBase::SetChrSwfPos(nullptr, eng::core::vector2d<float>(1, 1));
}

TEST_F(DlgBaseTest, BackgroundMaskRecordAndTheNormalRectangle)
{
    a->RegisterBgMask(&BaseMenu::SWFDisplayCallback, 7);
    b->RegisterBgMask(&BaseMenu::SWFDisplayCallback, 7); // no "displaycallback_bg"
    EXPECT_EQ(1u, a->GetDisplayCallbackCount());
    EXPECT_EQ(0u, b->GetDisplayCallbackCount());
    ScopedMetrics metrics(1136, 640);
    a->Show(true);
    menu.DoRender();
    ASSERT_EQ(1u, a->m_rects.size());
    // (200, 200) on the stage, 100 x 40, at the design's scale of one stage unit per pixel
    // and 88 pixels of letterbox.
    EXPECT_EQ((std::vector<int>{288, 200, 100, 40, 7}), a->m_rects[0]);
    a->ShowNotEffect(false);
    menu.DoRender();
    // A hidden dialog gets no display callback, so the count stays at one after the second render.
    EXPECT_EQ(1u, a->m_rects.size());
}

TEST_F(DlgBaseTest, ControlsFromTheClipTree)
{
    c->Show(true);
    std::set<std::string> names;
    for (const auto& ctl : c->GetCtls())
        names.insert(ctl->m_pCtl->get_name().c_str());
    // Names containing "empty" and those not starting with lower-case btn are left out, while
    // btnOK passes. Two clips are called btn, one directly in dlgC and one inside grp; the set
    // merges them, so this does not count them.
    EXPECT_EQ((std::set<std::string>{"btnSmall", "btnOK", "btn", "btnInner"}), names);
    const boost::shared_ptr<NeighborOfCtl> small = *std::find_if(c->GetCtls().begin(), c->GetCtls().end(), [](const auto& e) {
        return e->m_pCtl->get_name() == "btnSmall";
    });
    EXPECT_EQ((std::vector<int>{115, 115, 116, 116}),
              std::vector<int>(small->m_rect, small->m_rect + 4));
    EXPECT_EQ(nullptr, c->RegisterCtl(small->m_pCtl, nullptr).get()); // twice: refused
    // Refused because dlgA, named as the container, has no control in this dialog. The next call
    // names btnSmall, which has one, and the new control is linked to it.
    EXPECT_EQ(nullptr, c->RegisterCtl(Clip("TST.dlgC.Btnok"), Clip("TST.dlgA")).get());
    const auto contained = c->RegisterCtl(Clip("TST.dlgC.BTNok"), small->m_pCtl);
    ASSERT_NE(nullptr, contained.get());
    EXPECT_EQ(small, contained->m_scroll);
    // Dropping them settles the focus on the first node left.
    const auto waiting = boost::shared_ptr<NeighborOfCtl>(new NeighborOfCtl);
    // A node that belongs to no dialog here, so it survives the removal and is the one the focus
    // can settle on.
    Pad()->m_ctls.push_back(waiting);
    Pad()->m_focus.reset();
    c->DelelteAllCtlAndOthers(true, true);
    EXPECT_TRUE(c->GetCtls().empty());
    EXPECT_EQ(waiting, Pad()->m_focus);
    // The hand-made node is taken out again before the fixture tears the menu down.
    Pad()->m_ctls.clear();
    Pad()->m_focus.reset();
}

TEST_F(DlgBaseTest, BackgroundTakesTheOtherDialogsControlsWhileOpen)
{
    auto foreign = boost::shared_ptr<NeighborOfCtl>(new NeighborOfCtl);
    foreign->m_pDlg = a;
    Pad()->m_ctls.push_back(foreign);
    Pad()->m_focus = foreign;
    b->Show(true);
    EXPECT_TRUE(b->HasBackground());
    // The dialog's own control is in its own list, while the manager's list is empty at the same
    // moment: the foreign control has moved to the saved list and the focus has been dropped.
    EXPECT_EQ(1u, b->GetCtls().size()); // btnC
    ASSERT_EQ(1u, b->GetSavedCtls().size());
    EXPECT_EQ(foreign, b->GetSavedCtls()[0]);
    EXPECT_TRUE(Pad()->m_ctls.empty());
    EXPECT_FALSE(Pad()->m_focus);
    b->Show(false);
    EXPECT_TRUE(b->GetSavedCtls().empty());
    s->CompAllCtlRAuto(true); // a sub-dialog without a background builds none
    EXPECT_TRUE(s->GetCtls().empty());
}

TEST_F(DlgBaseTest, PressOnASlideToBReleaseClicksB)
{
    a->Show(true);
    log.clear();
    fplayer::character* btnA = Clip("TST.dlgA.btnA");
    fplayer::character* btnB = Clip("TST.dlgA.group_g.btnB");
    a->GetBtnGroup().Insert(btnA, btnA, nullptr, &menu);
    a->GetBtnGroup().Insert(btnB, btnB, nullptr, &menu);
    menu.SetCursorState(0, 300, 240, 0, 1, 0);
    // A drag with the finger still down, from btnA to stage (150, 220) inside btnB. The pressed
    // state follows the finger: A returns to 0 and B goes to 2.
    menu.SetCursorState(0, 300, 440, 0, -1, 1);
    Frame();
    EXPECT_EQ(0, a->GetBtnGroup().Get(btnA)->state);
    EXPECT_EQ(2, a->GetBtnGroup().Get(btnB)->state);
    EXPECT_EQ(1, btnB->get_current_frame());
    log.clear();
    menu.SetCursorState(0, 300, 440, 0, 0, 2);
    Frame();
    EXPECT_NE(log.end(), std::find(log.begin(), log.end(), "dlgA clicked btnB"));
    EXPECT_EQ(log.end(), std::find(log.begin(), log.end(), "dlgA clicked btnA"));
    EXPECT_EQ(0, btnB->get_current_frame());

    log.clear();
    menu.Tap(0, 300, 240); // press and release on A: an ordinary click
    Frame();
    // No pressed line: for a clip in the button group the press is taken by the group and does not
    // reach the handler, while release and click do.
    EXPECT_EQ((Lines{"dlgA released btnA", "dlgA clicked btnA"}), log);
}

// The hero walks away from the world object a dialog belongs to.
TEST_F(DlgBaseTest, InteractionEndsOutOfReach)
{
    testkit::PlaceTestHero({0, 0, 0})->m_meleeAttackRange = 10; // reach 6.6
    ObjectMgr* objects = ObjectMgr::instance();
    // The upper half of the id tells what kind of object it is, and so which registry and which
    // reach apply.
    const uint64_t sceneGuid = 0x080Aull << 32 | 1, fishGuid = 0x000Aull << 32 | 2;
    SceneObject scene;
    scene.m_interactRange = 500; // 5 units
    scene.SetGUID(sceneGuid);
    objects->AddSceneObject(&scene);
    auto fish = std::make_unique<GameUnit>(KIND_NPC);
    fish->SetGUID(fishGuid);
    objects->AddUnit(fish.get());
    struct Case {
        uint64_t guid;
        float distance;
        uint32_t bits;
        bool stays;
    };
    // Scene objects use their own range: 4.9 is within 5 and 5.1 is not. For the unit the plain
    // reach of 6.6 keeps 6.0 and drops 7.0. With bits 0x180A it grows to 6.6 + 2 x 5 + 10 = 26.6,
    // so 26.0 stays and 27.0 closes. The last id is of neither kind and is left alone at any
    // distance.
    const Case cases[] = {{sceneGuid, 4.9f, 0, true}, {sceneGuid, 5.1f, 0, false}, {fishGuid, 6.0f, 0, true},
                          {fishGuid, 7.0f, 0, false}, {fishGuid, 7.0f, 0x480A, true}, {fishGuid, 26.0f, 0x180A, true}, {fishGuid, 27.0f, 0x180A, false},
                          {0x0001ull << 32, 99.0f, 0, true}};
    for (const Case& k : cases) {
        fish->SetU32Value(0, k.bits);
        fish->SetF32Value(53, 2.0f); // reach grows by 2 x 5 + 10
        fish->SetF32Value(54, 5.0f);
        scene.SetPosition(k.distance, 0, 0);
        fish->SetPosition(k.distance, 0, 0);
        a->ShowNotEffect(true);
        a->SetInteractiveGuid(k.guid);
        a->UpdateInteractive();
        EXPECT_EQ(k.stays, a->IsShow()) << std::hex << k.guid << " " << k.distance;
        // Closing by distance also forgets the object, so later updates have nothing left to
        // measure.
        EXPECT_EQ(k.stays ? k.guid : 0, a->GetInteractiveGuid());
    }
    fish.reset();
    a->SetInteractiveGuid(fishGuid); // the object is gone: the dialog forgets it and stays
    a->UpdateInteractive();
    EXPECT_TRUE(a->IsShow());
    EXPECT_EQ(0u, a->GetInteractiveGuid());
    // The scene object is a local variable, so it has to leave the registry before the test
    // returns.
    objects->RemoveSceneObject(&scene);
    testkit::DropActorRegistries();
}

TEST_F(DlgBaseTest, ScreenHelpers)
{
    ScopedMetrics metrics(1136, 640);
    fplayer::character* btnA = Clip("TST.dlgA.btnA");
    DlgBase::SetScreenPosition_Y(btnA, 300);
    // The button is 40 high and one stage unit is one pixel at this size, so its top ends up at
    // 300 - 40 = 260.
    EXPECT_NEAR(260.0, DlgBase::GetChrSwfY(btnA), 0.5); // bottom edge on row 300
    fplayer::as_value x;
    btnA->get_member("_x", &x);
    ScaleSwfAndSetPos(btnA, true, false);
    fplayer::as_value width, x2;
    btnA->get_member("_width", &width);
    btnA->get_member("_x", &x2);
    EXPECT_NEAR(1136 * 1.6, width.to_number(), 1.0); // the player keeps whole units
    // The extra 60 percent of width is split between both sides, 1136 x 0.3 = 340.8, and the 88
    // pixels of letterbox come on top: x goes from 100 to -328.8.
    EXPECT_NEAR(x.to_number() - (88 + 1136 * 0.3), x2.to_number(), 0.01);

    a->_AdjustCharacterWidthToFitScreen(btnA);
    btnA->get_member("_width", &width);
    // Adds the letterbox of both sides to the present width: 1817.6 + 2 x 88 = 1993.6.
    EXPECT_NEAR(1136 * 1.6 + 176, width.to_number(), 1.0);
}

TEST_F(DlgBaseTest, LanguageButtonsAndTexts)
{
    struct Case {
        int language;
        bool cn, en;
    };
    fplayer::character* btn = Clip("TST.dlgA.btnA");
    fplayer::character* other = Clip("TST.dlgA.btnback");
    // Language 8 keeps the "bgname_cn" clip, 0 keeps "bgname_en", and 3 leaves both visible.
    for (const Case& k : {Case{8, true, false}, Case{0, false, true}, Case{3, true, true}}) {
        const int saved = CStringManager::m_nLanguage;
        CStringManager::m_nLanguage = k.language;
        other->m_visible = true;
        btn->m_visible = true;
        // The two name children stand in as "bgname_cn" and "bgname_en" by renaming.
        btn->set_name("bgname_cn");
        other->set_name("bgname_en");
        DlgBase::ChangeButtonLanguage(Clip("TST.dlgA"));
        EXPECT_EQ(k.cn, btn->m_visible) << k.language;
        EXPECT_EQ(k.en, other->m_visible) << k.language;
        CStringManager::m_nLanguage = saved;
        // The names must go back, since the lookups after the loop search for "btnA" again.
        btn->set_name("btnA");
        other->set_name("btnback");
    }
    DlgBase::ChangeButtonLanguage(nullptr);
    fplayer::character* found = nullptr;
    a->InitButtonChr(found, "btnA", nullptr, false, ADJUST_NONE);
    EXPECT_EQ(btn, found);
    EXPECT_FALSE(btn->m_visible);
    // A name that is not found overwrites the pointer with null, even though it still held btnA
    // from the call before.
    a->InitButtonChr(found, "nothere", nullptr, true, ADJUST_TOP);
    EXPECT_EQ(nullptr, found);
    EXPECT_EQ(btn, a->add_Btn(3, "btnA"));
    EXPECT_EQ(btn, a->get_Btn(3));
    // Buttons and texts are kept in separate tables, so index 3 being taken by a button leaves the
    // text at 3 empty.
    EXPECT_EQ(nullptr, a->get_Txt(3));
}

// Runs until told to stop; notes what the dialog asks of it.
class FakeEffect : public DlgShowEffect {
public:
    explicit FakeEffect(Lines* log) : m_log(log) {}
    // Does nothing, so the effect cannot end by itself; the test decides when it stops.
    void update(int) override {}
    void begin(bool show) override
    {
        m_running = true;
        m_log->push_back(show ? "effect in" : "effect out");
    }
    void restart() override { m_log->push_back("effect again"); }
    bool isIdle() const override { return !m_running; }

    Lines* m_log;
    bool m_running = false;
};

TEST_F(DlgBaseTest, ShowEffectRunsOrIsSkipped)
{
    auto* effect = new FakeEffect(&log);
    a->SetShowEffect(effect);
    a->Show(true);
    // While the effect runs, a second Show(true) restarts it and does not log another opening.
    a->Show(true); // meets the running effect
    const RoradeVO::Cursor cursor;
    // The full log at the end has no clicked line either, so the touch did not get as far as the
    // handler.
    EXPECT_FALSE(a->onClickedGeneral(nullptr, Clip("TST.dlgA.btnA"), 0, cursor)); // no touches while it runs
    effect->m_running = false;
    a->Show(false); // the clip stays until the effect ends
    EXPECT_TRUE(a->IsShow());
    // Reports the end of the closing effect by hand; this is the call that really hides the clip.
    a->ShowEffectFinish(false, nullptr);
    EXPECT_FALSE(a->IsShow());
    // Skips the effect in both directions: the log gets an open and a close with no effect line
    // between them, although the fake still counts as running.
    a->ShowNotEffect(true);
    a->ShowNotEffect(false);
    EXPECT_FALSE(a->IsShow());
    EXPECT_EQ((Lines{"dlgA open", "effect in", "effect again", "dlgA close", "effect out", "dlgA open", "dlgA close"}),
              log);
    // With an effect set, display callbacks are given the address of that effect's colour; without
    // one there is none.
    EXPECT_EQ(&effect->m_color, a->GetDPCBAlphaClr());
    EXPECT_EQ(nullptr, b->GetDPCBAlphaClr());
}

} // namespace
