/*
 * Runs menu managers on SWF movies built in memory. The fixture packs the movies into a mounted
 * zip, Start loads and shows one, Tap queues touches, and Frame updates the managers, whose
 * RecordingMenuState writes button callbacks to a log that the tests compare. Capture tables, the
 * touch owner and the event switches are global state shared by the managers, so they have to be
 * put back between tests. The remaining tests cover path, string, colour and font helpers.
 */
#include "Game/menu/BaseMenu.h"
#include "Game/menu/BaseMenuState.h"
#include "Game/menu/SwfHooks.h"
#include "fplayer/src/fplayer/as_value.h"
#include "fplayer/src/fplayer/character.h"
#include "fplayer/src/fplayer/glyph_provider.h"
#include "fplayer/src/fplayer/tag_loader.h"
#include "fplayer/src/rezove/RezoVE.h"
#include "support/GameDisplayFixture.h"
#include "authoring/MenuMovie.h"
#include "authoring/PackWriter.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

using authoring::MenuMovie;

namespace {

typedef std::vector<std::string> Lines;

// Root clip "TST": btnA at (100, 100), a group "group_g" with btnB at (100, 200), and
// btnempty at (100, 300); every button 100 x 40 stage pixels. The 480 x 320 stage shows
// at twice its size on the 960 x 640 screen.
std::string menuMovie(const char* root = "TST")
{
    MenuMovie m;
    // Sizes and places are in twips, 20 to a pixel: 2000 by 800 is the 100 by 40 button, and
    // btnB's 4000 inside the group puts it at y 200.
    const uint16_t box = m.shape(0, 2000, 0, 800);
    const uint16_t btn = m.clip(MenuMovie::buttonFrames({}), {{box, "", 1}});
    const uint16_t group = m.clip({MenuMovie::Frame()}, {{btn, "btnB", 1, 0, 4000}});
    const uint16_t screen = m.clip(MenuMovie::menuFrames(), {{btn, "btnA", 1, 2000, 2000},
                                                            {group, "group_g", 2, 2000, 0},
                                                            {btn, "btnempty", 3, 2000, 6000}});
    const MenuMovie::Bytes bytes = m.movie({{screen, root, 1}});
    return std::string(bytes.begin(), bytes.end());
}

class RecordingMenuState : public BaseMenuState {
public:
    RecordingMenuState(BaseMenu* menu, Lines* log) : BaseMenuState(menu), m_log(log) {}

protected:
    void onButtonPressed(const char* rest, fplayer::character*, int c, const RoradeVO::Event&) override
    {
        note("pressed", rest, c);
    }
    void onButtonReleased(const char* rest, fplayer::character*, int c, const RoradeVO::Event&) override
    {
        note("released", rest, c);
    }
    void onButtonClicked(const char* rest, fplayer::character*, int c, const RoradeVO::Event&) override
    {
        note("clicked", rest, c);
    }
    void onButtonReleasedOutside(const char* rest, fplayer::character*, int c, const RoradeVO::Event&) override
    {
        note("outside", rest, c);
    }

private:
    // Builds lines such as "pressed btnA 0" from the kind, the path below the root and the cursor;
    // a null path is written as "-".
    void note(const char* what, const char* rest, int c)
    {
        m_log->push_back(std::string(what) + " " + (rest ? rest : "-") + " " + std::to_string(c));
    }
    Lines* m_log;
};

class TestMenu : public BaseMenu {
public:
    TestMenu(const char* name, Lines* log) : m_log(log)
    {
        // The name picks the file, so "TST" reads ui/TST.swf, and it is also the root clip the
        // manager expects in that movie.
        m_name = name;
        m_swfPath = std::string("ui/") + name + ".swf";
    }
    // The state writes to a log owned by the test, which must outlive the menu.
    BaseMenuState* CreateMenuState() override { return new RecordingMenuState(this, m_log); }
    // Both events stay queued until the next update, which then reports a press, a release and a
    // click for an ordinary button.
    void Tap(int cursor, float x, float y)
    {
        SetCursorState(cursor, x, y, 0, 1, 0);
        SetCursorState(cursor, x, y, 0, 0, 2);
    }

private:
    Lines* m_log;
};

class MenuManagerTest : public testkit::GameDisplayFixture {
protected:
    void SetUp() override
    {
        // The base set-up has to run first, because the device that mounts the zip below comes
        // from it.
        GameDisplayFixture::SetUp();
        authoring::PackWriter pack;
        pack.add("ui/TST.swf", menuMovie());
        pack.add("ui/TS2.swf", menuMovie("TS2"));
        // The file name matches a manager called BAD but the root clip does not, which gives a
        // movie that loads without being usable.
        pack.add("ui/BAD.swf", menuMovie("OTHER"));
        ASSERT_TRUE(pack.write(dir.file("ui.zip")));
        ASSERT_TRUE(device->getFileSystem()->addZipFileArchive(dir.file("ui.zip").c_str(), true, false));
        BaseMenu::ResetCaptured();
        BaseMenu::ResetReleaseCaptured();
        BaseMenu::ResetEventedMenu();
    }
    void TearDown() override
    {
        // Put back here as well, so a test that stops at a failed assertion cannot leave its
        // countdown to the next one.
        g_disable_ui_event = -1;
        BaseMenu::ResetCaptured();
        BaseMenu::ResetReleaseCaptured();
        // The player's render handler holds this test's driver.
        RoradeVO::Finalize();
        GameDisplayFixture::TearDown();
    }
    // Loads and shows a manager's movie.
    void Start(TestMenu& menu)
    {
        ASSERT_TRUE(menu.DoLoadSWF());
        menu.DoInit();
        menu.DoUpdate(34);
    }
    // One frame of the game: the managers, then the touch owner is let go.
    void Frame(std::initializer_list<TestMenu*> menus)
    {
        for (TestMenu* m : menus)
            m->DoUpdate(34);
        // Cleared after the whole list, not between managers: the owner set by an earlier manager
        // is what keeps a later one in the same frame from taking the touch.
        BaseMenu::ResetEventedMenu();
    }

    testkit::TempDir dir;
    Lines log;
};

TEST_F(MenuManagerTest, TouchesFromAnotherThreadReachTheRootByGroupFreePath)
{
    TestMenu menu("TST", &log);
    Start(menu);
    std::thread ui([&menu] {
        // Screen points are halved to reach the stage: (300, 240) is (150, 120), inside btnA's 100
        // to 200 by 100 to 140, and (300, 440) is (150, 220), inside btnB.
        menu.Tap(0, 300, 240);
        menu.Tap(1, 300, 440);
        menu.Tap(0, 300, 620); // btnempty
    });
    // Joined before the frame, so all six events are queued and the log has one possible order.
    ui.join();
    Frame({&menu});
    // btnB is reported without its group_g level, and btnempty leaves no line at all.
    const Lines expected = {"pressed btnA 0", "released btnA 0", "clicked btnA 0",
                            "pressed btnB 1", "released btnB 1", "clicked btnB 1"};
    EXPECT_EQ(expected, log);
    EXPECT_EQ(0, menu.GetCurCursor()); // the btnempty touch, though it goes no further
    EXPECT_EQ(nullptr, BaseMenu::GetCapture(0));
    EXPECT_NE(nullptr, BaseMenu::GetCaptureReleased(1));
}

TEST_F(MenuManagerTest, OnlyTheFirstManagerOfAFrameTakesTheTouch)
{
    Lines other;
    TestMenu a("TST", &log);
    TestMenu b("TS2", &other);
    Start(a);
    Start(b);
    a.Tap(0, 300, 240);
    b.Tap(0, 300, 240);
    Frame({&a, &b});
    EXPECT_EQ(3u, log.size());
    EXPECT_TRUE(other.empty());
    // Cursor 0 is still in the released table after the first tap. With the tables cleared, b logs
    // its own three lines, which shows that its movie works and that only a's ownership held it
    // back.
    BaseMenu::ResetCaptured();
    BaseMenu::ResetReleaseCaptured();
    b.Tap(0, 300, 240);
    Frame({&b});
    EXPECT_EQ(3u, other.size());
}

TEST_F(MenuManagerTest, DebugSwitchAndDisabledEventsHoldTouchesBack)
{
    TestMenu menu("TST", &log);
    Start(menu);
    g_disable_ui_event = 2; // the press and the release go on; then everything stops
    menu.Tap(0, 300, 240);
    menu.Tap(0, 300, 240);
    Frame({&menu});
    // The countdown drops by one per event, so the first tap uses up both. Its release logs two
    // lines, released and clicked, which makes three with the press.
    EXPECT_EQ(3u, log.size());
    EXPECT_EQ(0, g_disable_ui_event);
    g_disable_ui_event = -1;
    BaseMenu::s_enableMenuEvent = false;
    log.clear();
    menu.Tap(0, 300, 240);
    Frame({&menu});
    // TearDown does not restore this static flag, so it goes back to true right after the frame.
    BaseMenu::s_enableMenuEvent = true;
    EXPECT_TRUE(log.empty());
}

// A movie missing from the packs, and one without the manager's root clip.
TEST_F(MenuManagerTest, BadMoviesLeaveTheManagerInert)
{
    struct Case {
        const char* name;
        bool loads;
    };
    for (const Case& c : {Case{"NONE", false}, Case{"BAD", true}}) {
        TestMenu menu(c.name, &log);
        EXPECT_EQ(c.loads, menu.DoLoadSWF()) << c.name;
        // The remaining calls are made even after a failed load, since each has to cope with a
        // missing movie or root clip.
        menu.DoInit();
        menu.Tap(0, 300, 240);
        EXPECT_EQ(0, menu.DoUpdate(34));
        menu.DoRender();
        EXPECT_TRUE(log.empty()) << c.name;
    }
}

TEST_F(MenuManagerTest, SwfTextWrapsColourAndSetsAlpha)
{
    TestMenu menu("TST", &log);
    Start(menu);
    fplayer::character* ch = menu.GetMovie()->Find("TST.btnA");
    ASSERT_NE(nullptr, ch);
    // The fourth colour argument drives the clip's alpha, as a percentage: 128 / 255 * 100 =
    // 50.196.
    menu.SetSWFText(ch, "hi", eng::video::SColor(255, 0, 16, 128));
    fplayer::as_value alpha;
    ASSERT_TRUE(ch->get_member("_alpha", &alpha));
    EXPECT_NEAR(50.196, alpha.to_number(), 0.001);
    menu.SetSWFText(ch, "hi", eng::video::SColor(0, 0, 0, 255));
    ASSERT_TRUE(ch->get_member("_alpha", &alpha));
    EXPECT_NEAR(50.196, alpha.to_number(), 0.001); // opaque leaves it
}

TEST(MenuManager, PathsLoseTheirGroupLevels)
{
    struct Case {
        const char* in;
        const char* out;
    };
    // Only group levels straight after the root are cut, however many follow each other; one below
    // another clip, such as dlg, stays.
    const Case cases[] = {{"LGM.group_a.btn", "LGM.btn"},
                          {"LGM.group_a.group_b.btn", "LGM.btn"},
                          {"LGM.dlg.group_a.btn", "LGM.dlg.group_a.btn"},
                          {"LGM.group_a", "LGM"},
                          {"LGM", "LGM"}};
    for (const Case& c : cases) {
        char path[64];
        // The path is shortened in place, so the literal is first copied into a writable buffer.
        std::snprintf(path, sizeof(path), "%s", c.in);
        BaseMenuState::removeMaskString(path, "group_");
        EXPECT_STREQ(c.out, path) << c.in;
    }
}

TEST(MenuManager, SmallHelpers)
{
    char text[] = "12:34";
    // The separator is overwritten with a terminator and the result points into the same array, so
    // the text must be writable. With nothing after the separator, or no separator, the result is
    // null.
    EXPECT_STREQ("34", BaseMenu::trimString(text, ':'));
    EXPECT_STREQ("12", text);
    char tail[] = "ab:";
    EXPECT_EQ(nullptr, BaseMenu::trimString(tail, ':'));
    char none[] = "ab";
    EXPECT_EQ(nullptr, BaseMenu::trimString(none, ':'));
    EXPECT_EQ(230u, BaseMenu::GetQualityColor(3)->getGreen());
    // Compares addresses: an unknown quality shares the entry of quality 2.
    EXPECT_EQ(BaseMenu::GetQualityColor(2), BaseMenu::GetQualityColor(99));
}

// The player asks the game which font file, texture and face stand for a movie's font.
TEST_F(MenuManagerTest, LoadingRegistersTheFontHooks)
{
    // Emptied first, so the lookup below can succeed only through what DoLoadSWF registers. It is
    // emptied again at the end because the registration is global to the player.
    fplayer::register_fontfile_callback(nullptr);
    TestMenu menu("TST", &log);
    ASSERT_TRUE(menu.DoLoadSWF());
    fplayer::ut_string path;
    ASSERT_TRUE(fplayer::get_fontfile("Fontin", path, true, false));
    EXPECT_STREQ("ui/fontin.ttf", path.c_str());
    EXPECT_EQ(&swf_font_loader, fplayer::get_font_loader_callback());
    EXPECT_EQ(&SwfIconLoader, fplayer::get_icon_loader_callback());
    fplayer::register_fontfile_callback(nullptr);
}

} // namespace
