#include "Game/app/AppBridges.h"
#include "Game/app/Application.h"
#include "Game/app/KeyPadProvider.h"
#include "Game/engine/CKeyPad.h"
#include "Game/app/UIColors.h"
#include "base/thread/System.h"
#include "base/thread/TaskQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

// Points at the running test's own list and does not own it. TearDown sets it back to null before
// that list is destroyed.
std::vector<std::string>* g_log = nullptr;

void Record(const std::string& s)
{
    // A destructor that runs outside a test finds null here and writes nothing.
    if (g_log)
        g_log->push_back(s);
}

// A game that records every call the shell makes.
class RecordingGame : public Application {
public:
    // Without an owner the game can live on the stack of a test. The ownership test makes one with
    // new and leaves its deletion to the platform object.
    explicit RecordingGame(ApplicationImplBase* owner = nullptr) : Application(owner, nullptr) {}
    ~RecordingGame() override { Record("~game"); }

    void DoInit() override { Record("DoInit"); }
    void DoLoad(void*) override { Record("DoLoad"); }
    // The line written depends on the clock, so a frame that came before System::Update would show
    // up in the compared list when s_realTime was zeroed beforehand.
    void DoFrame() override { Record(System::GetRealTime() != 0 ? "DoFrame" : "DoFrame-before-System::Update"); }
    void DoRender() override { Record("DoRender"); }
    void DoUpdateMusic() override { Record("DoUpdateMusic"); }
    void SetOrientation(bool) override {}
    void OnHide() override {}
    void OnShow() override {}
    void CleanCaches(bool) override {}
    void OnKeyPressed(int) override {}
    void OnKeyReleased(int) override {}
    void OnPointerDragged(int id, int x, int y) override { Touch("dragged", id, x, y); }
    void OnPointerPressed(int id, int x, int y) override { Touch("pressed", id, x, y); }
    void OnPointerReleased(int id, int x, int y) override { Touch("released", id, x, y); }
    void OnPointerCancelled(int id, int x, int y) override { Touch("cancelled", id, x, y); }
    void OnWindowSizeChanged(int, int) override {}
    int GetLanguage() const override { return 0; }
    void OnKeyboardShow(int, int) override {}
    void OnKeyboardHide(int, int) override {}
    void OnKeyboardChange(int) override {}

private:
    static void Touch(const char* what, int id, int x, int y)
    {
        Record(std::string(what) + " " + std::to_string(id) + " " + std::to_string(x) + "," + std::to_string(y));
    }
};

class RecordingTask : public Task {
public:
    explicit RecordingTask(std::string name) : m_name(std::move(name)) {}
    void Run() override { Record(System::GetRealTime() != 0 ? m_name : m_name + "-before-System::Update"); }
    // The name is written before the delete, since it goes with the object. Tasks must come from
    // new, as they delete themselves here.
    void Destroy() override
    {
        Record("destroy " + m_name);
        delete this;
    }

private:
    std::string m_name;
};

// Stands in for the game's display: the application only tests it for null.
alignas(8) char g_fakeDisplay[64];

class ApplicationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_log = &log;
        // The display and the recovery flag are global, so each test puts them back to their idle
        // values first.
        Application::m_display = nullptr;
        g_recoverFromInterrupt = false;
    }
    void TearDown() override
    {
        Application::m_display = nullptr;
        g_log = nullptr;
    }
    static void SetDisplay() { Application::m_display = reinterpret_cast<Display*>(g_fakeDisplay); }

    std::vector<std::string> log;
};

TEST_F(ApplicationTest, UpdateOrderWithDisplay)
{
    RecordingGame game;
    // Constructing the game creates the queue, so the posts below have somewhere to go.
    ASSERT_NE(Application::m_taskQueue, nullptr);
    SetDisplay();
    Application::PostToMainThread(new RecordingTask("t1"));
    Application::PostToMainThread(new RecordingTask("t2"));
    System::s_realTime = 0; // System::Update must run before the tasks and the frame
    game.Update();
    // Each task is destroyed right after it ran, before the next one starts, and the frame comes
    // last.
    EXPECT_EQ(log, (std::vector<std::string>{"t1", "destroy t1", "t2", "destroy t2", "DoFrame"}));
    log.clear();
    game.Update();
    EXPECT_EQ(log, (std::vector<std::string>{"DoFrame"}));
}

TEST_F(ApplicationTest, BeforeTheDisplayOnlyRecoveryAndClockRun)
{
    RecordingGame game;
    // Posted while there is no display, the task stays queued through the first update and runs in
    // the later one.
    Application::PostToMainThread(new RecordingTask("early"));
    g_recoverFromInterrupt = true;
    System::s_realTime = 0;
    game.Update();
    EXPECT_FALSE(g_recoverFromInterrupt.load()); // consumed even without a display
    EXPECT_NE(System::GetRealTime(), 0);
    EXPECT_TRUE(log.empty()); // no task, no frame
    // Touches and music are also dropped while there is no display: the log stays empty after both
    // calls.
    game.TouchEvent(0, 1, 5, 5);
    game.UpdateMusic();
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(game.GetEngDevice(), nullptr);

    // Once the display is known the waiting task runs, before the frame.
    SetDisplay();
    g_recoverFromInterrupt = true;
    game.Update();
    EXPECT_FALSE(g_recoverFromInterrupt.load());
    EXPECT_EQ(log, (std::vector<std::string>{"early", "destroy early", "DoFrame"}));
    log.clear();
    game.UpdateMusic();
    game.Init();
    EXPECT_EQ(log, (std::vector<std::string>{"DoUpdateMusic", "DoInit"}));
}

TEST_F(ApplicationTest, TouchTypesDispatch)
{
    RecordingGame game;
    SetDisplay();
    // Several types lead to one handler: 1 and 7 press, 0 drags, -1 releases, and both -2 and -3
    // cancel.
    const struct {
        int type;
        const char* expect;
    } cases[] = {{1, "pressed"}, {7, "pressed"}, {0, "dragged"}, {-1, "released"}, {-2, "cancelled"}, {-3, "cancelled"}};
    for (const auto& c : cases) {
        log.clear();
        game.TouchEvent(2, c.type, 30, 40);
        // The size is asserted because the next check reads the first entry.
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log[0], std::string(c.expect) + " 2 30,40") << c.type;
    }
}

TEST_F(ApplicationTest, PostsFromManyThreadsRunOnTheGameThread)
{
    RecordingGame game;
    SetDisplay();
    Application::PostToMainThread(nullptr); // ignored
    // The counter is atomic since posters capture its address and any thread could run a task by
    // mistake. The last check then tells which thread did run them.
    std::atomic<int> runs{0};
    struct CountTask : Task {
        std::atomic<int>* runs;
        std::thread::id* ranOn;
        void Run() override
        {
            ++*runs;
            *ranOn = std::this_thread::get_id();
        }
        void Destroy() override { delete this; }
    };
    std::thread::id ranOn;
    std::vector<std::thread> posters;
    // Four threads post eight tasks each, 32 in all. They are joined before the first update, so
    // every post is complete when the game starts to drain.
    for (int t = 0; t < 4; ++t)
        posters.emplace_back([&] {
            for (int i = 0; i < 8; ++i) {
                CountTask* task = new CountTask;
                task->runs = &runs;
                task->ranOn = &ranOn;
                Application::PostToMainThread(task);
            }
        });
    for (std::thread& t : posters)
        t.join();
    // 32 tasks at 16 a frame need two updates. The limit of four frames turns a lost task into a
    // failed count where an open loop would hang.
    for (int frame = 0; frame < 4 && runs < 32; ++frame)
        game.Update(); // at most one buffer of 16 per frame
    EXPECT_EQ(runs.load(), 32);
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

TEST_F(ApplicationTest, QueueLivesWithTheApplication)
{
    {
        // The inner scope ends the game while its task is still queued. The derived destructor
        // writes its line first, and the queue goes afterwards with the base class.
        RecordingGame game;
        Application::PostToMainThread(new RecordingTask("unrun"));
    }
    EXPECT_EQ(Application::m_taskQueue, nullptr);
    // The queue's destruction destroys the unrun task; a later post is not leaked either.
    Application::PostToMainThread(new RecordingTask("late"));
    EXPECT_EQ(log, (std::vector<std::string>{"~game", "destroy unrun", "destroy late"}));
}

class TestImpl : public ApplicationImplBase {
public:
    // Handing over the application also hands over its ownership: deleting the platform object
    // deletes it.
    explicit TestImpl(Application* app) { m_app = app; }
    void Run() override {}
    bool IsEditorMode() override { return false; }
};

TEST_F(ApplicationTest, PlatformObjectOwnsItsApplication)
{
    // With no application behind it, the calls that are passed on must do nothing or answer null.
    TestImpl* impl = new TestImpl(nullptr);
    impl->CleanCaches(true);
    EXPECT_EQ(impl->GetEngDevice(), nullptr);
    delete impl;
    TestImpl* owner = new TestImpl(new RecordingGame());
    delete owner;
    EXPECT_EQ(log, (std::vector<std::string>{"~game"}));
}

TEST(KeyPadProviderTest, DesktopTable)
{
    CWin32KeyboardProvider p;
    // Each pair is a desktop key code and the game key it gives, for example 87, the W key, gives
    // 2.
    const int pairs[][2] = {{65, 0}, {87, 2},  {83, 3},  {68, 1},  {81, 20}, {69, 21}, {85, 17},
                            {90, 22}, {88, 23}, {33, 6},  {34, 7},  {67, 8},  {49, 9},  {84, 18},
                            {50, 10}, {16, 11}, {73, 12}, {72, 13}, {32, 14}, {9, 16},  {8, 24}};
    for (const auto& e : pairs)
        EXPECT_EQ(p.translateKeyCode(e[0]), e[1]) << e[0];
    // These four game keys have no desktop key until one is mapped to them.
    for (int game : {4, 5, 15, 19})
        for (int key = 0; key < 256; ++key)
            EXPECT_NE(p.translateKeyCode(key), game);
    EXPECT_EQ(p.translateKeyCode(66), -1);
    p.mappingKeyCode(66, 4);
    EXPECT_EQ(p.translateKeyCode(66), 4);
    // A second mapping of the same key replaces the first, so 66 now gives 5 and no longer 4.
    p.mappingKeyCode(66, 5);
    EXPECT_EQ(p.translateKeyCode(66), 5);
}

TEST(KeyPadProviderTest, UnmappedKeysChangeNoState)
{
    CWin32KeyboardProvider p;
    signed char before[25];
    std::memcpy(before, p.keyStates(), 25);
    // 66 has no game key and -7 lies outside the table. Neither may touch the 25 states copied
    // above.
    p.keyPressed(66);
    p.keyPressed(-7);
    EXPECT_EQ(std::memcmp(before, p.keyStates(), 25), 0);
    p.keyPressed(87); // W -> game key 2
    // A press or release shows in the states only after an update: above zero while held, zero or
    // less once released.
    CKeyPad::update(0);
    EXPECT_GT(p.keyStates()[2], 0);
    p.keyReleased(87);
    CKeyPad::update(0);
    EXPECT_LE(p.keyStates()[2], 0);
    // The pad is updated through static calls, so it is reset here to leave no key state to later
    // tests.
    CKeyPad::resetKeys();
    EXPECT_NE(p.lastKeyCode(), nullptr);
    EXPECT_NE(p.lastKeyPressedTime(), nullptr);
    EXPECT_NE(p.lastKeyReleasedTime(), nullptr);
}

TEST(UIColorsTest, TablesAndConstants)
{
    eng::u8 b[4];
    EMITTER_COLOR.toBytes(b);
    // The bytes come out as red, green, blue, alpha. They are widened to int so that a failure
    // prints numbers.
    EXPECT_EQ(std::vector<int>(b, b + 4), (std::vector<int>{255, 0, 0, 255}));
    EXPECT_EQ(sizeof(FontClr) / sizeof(FontClr[0]), 19u);
    EXPECT_EQ(sizeof(QualityClr) / sizeof(QualityClr[0]), 8u);
    EXPECT_EQ(QualityClr[2], eng::video::SColor(255, 255, 255, 255));
    EXPECT_EQ(QualityClr[5], eng::video::SColor(150, 0, 255, 255));
    EXPECT_EQ(FontClr[17], eng::video::SColor(63, 116, 166, 255));
    EXPECT_EQ(g_unselected_tab_font_color, eng::video::SColor(251, 242, 198, 255));
    EXPECT_EQ(g_dark_model_color.getRed(), 65u);
}

} // namespace
