/*
 * Drives ApplicationImpl one Update() at a time and checks the state number it reaches, along with
 * an ordered text log of what it called on the way. A fake video driver, resource updater and game
 * are installed through replaceable function pointers and hooks, and they report by appending
 * strings to the vector behind g_log. Those pointers and several settings are process-wide, so the
 * fixture installs them before each test and puts them back afterwards. Tests usually call
 * Start(), step or set the state, then compare the log. The parameterised tests at the end use the
 * same fixture to check which language index the first frame settles on.
 */
#include "Game/app/ApplicationImpl.h"
#include "Game/app/ShellServices.h"
#include "Game/app/StartupIncludes.h"
#include "Game/game/ResourceUpdater.h"
#include "Game/strings/StringManager.h"
#include "eng/IDevice.h"
#include "eng/video/IVideoDriver.h"
#include "vur/src/VurEngine.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Points at the running fixture's log and is null between tests, when Record drops its text.
std::vector<std::string>* g_log = nullptr;
bool g_driverFails = false;
bool g_updaterDone = false;

void Record(const std::string& s)
{
    if (g_log)
        g_log->push_back(s);
}

class FakeDriver : public eng::video::IVideoDriver {
public:
    // The display sets the clear colour before it begins the scene.
    void setClearColor(eng::video::SColor c) override { m_colour = c; }
    bool beginScene() override
    {
        // Logs red and alpha only, so "begin 0,255" means an opaque clear colour with no red; a
        // change in green or blue would not show.
        Record("begin " + std::to_string(m_colour.getRed()) + "," + std::to_string(m_colour.getAlpha()));
        return true;
    }
    bool endScene() override
    {
        Record("end");
        return true;
    }
    const eng::core::dimension2d<eng::s32>& getScreenSize() const override { return m_size; }
    const wchar_t* getName() const override { return L"fake"; }
    eng::core::dimension2d<eng::s32> m_size;
    eng::video::SColor m_colour;
};

// A null result stands for a driver that could not be created, which makes ApplicationImpl::Init
// return 0.
eng::video::IVideoDriver* MakeDriver(eng::IDevice*)
{
    return g_driverFails ? nullptr : new FakeDriver();
}

// The resource updater: draws each frame until told the packs are current.
void FakeUpdater(eng::video::IVideoDriver* driver)
{
    // A missing driver gets its own text, so it shows up as a log mismatch.
    Record(driver ? "updater" : "updater without driver");
    // Changes the state from inside the Update() that called it, so that same frame ends in state
    // 4.
    if (g_updaterDone)
        ApplicationImpl::Instance()->SetState(ApplicationImpl::STATE_OPEN_PACKS);
}

// Logs the calls that the tests compare and leaves the other overrides empty, so a call to one of
// those goes unnoticed.
class FakeGame : public Application {
public:
    FakeGame(ApplicationImplBase* owner, Display* display) : Application(owner, display) {}
    ~FakeGame() override { Record("~game"); }
    void DoInit() override { Record("DoInit"); }
    void DoLoad(void*) override {}
    void DoFrame() override { Record("DoFrame"); }
    void DoRender() override {}
    void DoUpdateMusic() override {}
    void SetOrientation(bool) override {}
    void OnHide() override { Record("OnHide"); }
    void OnShow() override { Record("OnShow"); }
    void CleanCaches(bool all) override { Record(all ? "clean all" : "clean"); }
    void OnKeyPressed(int) override {}
    void OnKeyReleased(int) override {}
    void OnPointerDragged(int id, int x, int y) override { Touch("dragged", id, x, y); }
    void OnPointerPressed(int id, int x, int y) override { Touch("pressed", id, x, y); }
    void OnPointerReleased(int id, int x, int y) override { Touch("released", id, x, y); }
    void OnPointerCancelled(int id, int x, int y) override { Touch("cancelled", id, x, y); }
    void OnWindowSizeChanged(int, int) override {}
    // Differs from the 0 reported while no game exists, so a test can tell that the answer came
    // from the game.
    int GetLanguage() const override { return 7; }
    void OnKeyboardShow(int, int) override {}
    void OnKeyboardHide(int, int) override {}
    // Takes an int, so the fraction is already gone: 324.9 is logged as "keyboard 324".
    void OnKeyboardChange(int h) override { Record("keyboard " + std::to_string(h)); }

private:
    static void Touch(const char* what, int id, int x, int y)
    {
        Record(std::string(what) + " " + std::to_string(id) + " " + std::to_string(x) + "," + std::to_string(y));
    }
};

Application* MakeFakeGame(ApplicationImplBase* owner, Display* display)
{
    Record("create game");
    Application::m_display = display;
    return new FakeGame(owner, display);
}

class StartupStateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_log = &log;
        g_driverFails = false;
        g_updaterDone = false;
        // Must be copied before the next line overwrites the makers, or TearDown would have
        // nothing to restore.
        saved = eng::video::getVideoDriverMakers();
        // Fills all three slots with the same maker, so the fake is used whichever slot the
        // display picks.
        eng::video::getVideoDriverMakers() = {MakeDriver, MakeDriver, MakeDriver};
        ApplicationImpl::s_updateResources = &FakeUpdater;
        ApplicationImpl::s_createGame = &MakeFakeGame;
        ResetShellServices();
        ShellViewHooks hooks;
        // Captures the fixture and reads deviceLanguage when called, so a test can still change
        // the language after SetUp.
        hooks.preferredLanguage = [this] { return deviceLanguage; };
        hooks.displayIndicator = [](bool show, bool centred) {
            Record(std::string("indicator ") + (show ? "on" : "off") + (centred ? " centred" : ""));
        };
        hooks.handlePendingNotification = [] { Record("pending notification"); };
        SetShellViewHooks(hooks);
        ResetLanguageChoice();
        LGM::ReleaseLocalConfig();
        savedLanguage = CStringManager::m_nLanguage;
        CStringManager::m_nLanguage = 0;
    }
    void TearDown() override
    {
        // Comes first because destroying the application may still log, as ~FakeGame does, and
        // needs the fakes and g_log in place. Deleting null is harmless when a test made no
        // application.
        delete app;
        eng::video::getVideoDriverMakers() = saved;
        ApplicationImpl::s_updateResources = &ResourceUpdater::update;
        ApplicationImpl::s_createGame = &ApplicationImpl::CreateDefaultGame;
        ResetShellServices();
        LGM::ReleaseLocalConfig();
        ResetLanguageChoice();
        CStringManager::m_nLanguage = savedLanguage;
        // The vector dies with the fixture, so the pointer must not outlast it.
        g_log = nullptr;
    }
    // Overwrites app without deleting it, so a second call in one test needs the old one deleted
    // first. The state is 4 after construction and 0 after a successful Init. A failed ASSERT here
    // leaves only this helper, not the calling test.
    void Start()
    {
        app = new ApplicationImpl();
        ASSERT_EQ(app->GetState(), 4);
        ASSERT_EQ(app->Init(960, 640), 1);
        ASSERT_EQ(app->GetState(), 0);
    }
    bool Has(const std::string& s) const
    {
        for (const auto& l : log)
            if (l == s)
                return true;
        return false;
    }

    std::vector<std::string> log;
    eng::video::SVideoDriverMakers saved;
    std::string deviceLanguage = "en";
    int savedLanguage = 0;
    // Owned by the fixture and deleted in TearDown; a test that deletes it early must set it back
    // to null.
    ApplicationImpl* app = nullptr;
};

TEST_F(StartupStateTest, WalksTheStatesFrameByFrame)
{
    Start();
    // One call takes the machine from state 0 to 2.
    app->Update();
    EXPECT_EQ(app->GetState(), 2) << "the first frame leaves the machine in the resource update";
    EXPECT_TRUE(IsIndicatorShown());
    EXPECT_FALSE(IsIndicatorCentred());
    EXPECT_TRUE(Has("indicator on"));

    log.clear();
    app->Update();
    app->Update();
    EXPECT_EQ(app->GetState(), 2) << "the updater runs until the packs are current";
    EXPECT_EQ(log, (std::vector<std::string>{"begin 0,255", "updater", "end", "begin 0,255", "updater", "end"}));

    // The updater now sets state 4 itself, but the packs are opened only by the next Update, which
    // ends in state 5.
    g_updaterDone = true;
    app->Update();
    EXPECT_EQ(app->GetState(), 4);
    EXPECT_EQ(app->GetApplication(), nullptr);

    app->Update();
    EXPECT_EQ(app->GetState(), 5);
    EXPECT_NE(VurSoundManager::s_instance.get(), nullptr) << "state 4 made the sound manager";
    EXPECT_NE(vur::VurEngine::s_vurEngine, nullptr) << "and with it the audio engine";
    ASSERT_NE(GameResMgr::s_instance.get(), nullptr);
    EXPECT_TRUE(GameResMgr::s_instance->HasOpened());
    EXPECT_TRUE(s_hasOpenResPack);

    app->Update();
    EXPECT_EQ(app->GetState(), 6);
    EXPECT_EQ(app->GetApplication(), nullptr);

    log.clear();
    app->Update();
    EXPECT_EQ(app->GetState(), 7);
    ASSERT_NE(app->GetApplication(), nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"create game", "DoInit", "indicator off", "pending notification", "DoFrame"}))
        << "the frame that creates the game handles a notification that came before it and runs its first frame";
    EXPECT_TRUE(s_hasRenderSplash.load());

    log.clear();
    app->Update();
    EXPECT_EQ(log, (std::vector<std::string>{"DoFrame"}));
    EXPECT_FALSE(app->WantToQuit());
    app->GetApplication()->RequestQuit();
    app->Update();
    EXPECT_TRUE(app->WantToQuit());
    EXPECT_TRUE(app->QuitRequested());
}

TEST_F(StartupStateTest, StatesOutsideTheMachineAndTheIdleStateDoNothing)
{
    Start();
    // State 1 is the idle state; 8 and -1 lie just outside the range 0 to 7.
    for (int state : {1, 8, -1}) {
        app->SetState(state);
        log.clear();
        app->Update();
        EXPECT_EQ(app->GetState(), state);
        EXPECT_TRUE(log.empty());
    }
}

TEST_F(StartupStateTest, StateThreeActsLikeFour)
{
    Start();
    // Skips the resource update; a single frame must then go straight to 5, as it does from 4.
    app->SetState(3);
    app->Update();
    EXPECT_EQ(app->GetState(), 5);
    EXPECT_TRUE(s_hasOpenResPack);
}

TEST_F(StartupStateTest, AFailedDisplayOpenIsReportedNotDereferenced)
{
    // Start() is not used because it asserts that Init succeeds. The state stays 4 instead of
    // moving to 0.
    g_driverFails = true;
    app = new ApplicationImpl();
    EXPECT_EQ(app->Init(960, 640), 0);
    EXPECT_EQ(app->GetState(), 4);
}

TEST_F(StartupStateTest, CallsBeforeTheGameExistsDoNothing)
{
    Start();
    EXPECT_EQ(app->HandleTouchScreenEvent(1, TOUCH_BEGAN, 10, 20), 0);
    app->Suspend();
    app->Resume();
    app->CleanCaches(true);
    app->OnKeyboardChange(100.f);
    EXPECT_EQ(app->GetLanguage(), 0);
    EXPECT_FALSE(app->WantToQuit());
    EXPECT_TRUE(log.empty());
}

TEST_F(StartupStateTest, ForwardsTouchesAndLifeCycleToTheGame)
{
    Start();
    // Jumps straight to the state that creates the game, so one Update is enough; the log is then
    // cleared of the creation entries.
    app->SetState(6);
    app->Update();
    log.clear();
    EXPECT_EQ(app->HandleTouchScreenEvent(5, TOUCH_BEGAN, 10, 20), 1);
    EXPECT_EQ(app->HandleTouchScreenEvent(5, TOUCH_MOVED, 11, 21), 1);
    EXPECT_EQ(app->HandleTouchScreenEvent(5, TOUCH_ENDED, 12, 22), 1);
    EXPECT_EQ(app->HandleTouchScreenEvent(5, TOUCH_CANCELLED, 13, 23), 1);
    // An event type of 4 is refused with 0 and must add nothing to the log compared below.
    EXPECT_EQ(app->HandleTouchScreenEvent(5, (TouchEventType)4, 13, 23), 0);
    app->Suspend();
    app->Resume();
    app->CleanCaches(false);
    app->OnKeyboardChange(324.9f);
    EXPECT_EQ(app->GetLanguage(), 7);
    EXPECT_EQ(log, (std::vector<std::string>{"pressed 5 10,20", "dragged 5 11,21", "released 5 12,22",
                                             "cancelled 5 13,23", "OnHide", "OnShow", "clean", "keyboard 324"}));
}

TEST_F(StartupStateTest, AnApplicationMadeAgainChoosesItsLanguageAfresh)
{
    deviceLanguage = "en";
    Start();
    app->Update();
    ASSERT_TRUE(g_gotProperLang);
    delete app;
    app = nullptr;
    // No stored setting names French, so the flag must end up false. It was true for "en" and
    // nothing in the test resets it, so a value carried over from the first application would fail
    // here.
    deviceLanguage = "fr";
    Start();
    app->Update();
    EXPECT_FALSE(g_gotProperLang);
}

struct LanguageCase {
    const char* device;
    const char* stored; // null: no stored setting
    bool multiLang;
    bool proper;
    int language; // the string language afterwards (it starts at 0)
};

// Adds a temporary settings directory to the fixture. TearDown stops using it before the member is
// destroyed.
class LanguageChoiceTest : public StartupStateTest, public ::testing::WithParamInterface<LanguageCase> {
protected:
    void TearDown() override
    {
        Game::SetDocumentDirectory("");
        StartupStateTest::TearDown();
    }
    testkit::TempDir documents;
};

TEST_P(LanguageChoiceTest, ChoosesTheLanguage)
{
    const LanguageCase& c = GetParam();
    deviceLanguage = c.device;
    g_multiLang = c.multiLang;
    CStringManager::m_nLanguage = 0;
    // The start-up reads the stored setting from the settings file.
    Game::SetDocumentDirectory(documents.path());
    // Saved before Start() so that the first Update can find it; a null entry writes nothing.
    if (c.stored) {
        LGM::SetLocalConfig("language", c.stored);
        ASSERT_TRUE(LGM::_SaveLocalConfig());
    }
    Start();
    app->Update();
    // The index alone is not enough: 0 is both English and the untouched starting value, and the
    // flag separates the two.
    EXPECT_EQ(g_gotProperLang, c.proper);
    EXPECT_EQ(CStringManager::m_nLanguage, c.language);
}

// Each expected number is a position in the language name table. For {"en", "ja"} the stored "ja"
// beats the device's "en" and gives 6. In the last row selection is off, so neither zh-Hant (9)
// nor fr (1) is used, yet the flag is still true.
INSTANTIATE_TEST_SUITE_P(
    Cases, LanguageChoiceTest,
    ::testing::Values(LanguageCase{"fr", nullptr, true, false, 0},     // French is not offered by the device step
                      LanguageCase{"fr", "fr", true, true, 1},         // but the stored setting may name it
                      LanguageCase{"zh-Hant", nullptr, true, true, 9}, // an enabled device language
                      LanguageCase{"zh-Hans", nullptr, true, true, 8},
                      LanguageCase{"vi", nullptr, true, true, 10},
                      LanguageCase{"en", "ja", true, true, 6},         // the stored setting wins
                      LanguageCase{"de", "EN", true, false, 0},        // names match exactly
                      LanguageCase{"de", "klingon", true, false, 0},   // unknown names are ignored
                      LanguageCase{"", "ko", true, true, 7},
                      LanguageCase{"zh-Hant", "fr", false, true, 0})); // without selection: index 0

// Pins the order because the language is kept as an index: moving a name would change what a
// number such as 6 for "ja" means.
TEST(LanguageTableTest, NamesInIndexOrder)
{
    const char* expected[11] = {"en", "fr", "de", "it", "es", "br", "ja", "ko", "zh-Hans", "zh-Hant", "vi"};
    for (int i = 0; i < 11; ++i)
        EXPECT_STREQ(s_LangIphoneStr[i], expected[i]);
}

} // namespace
