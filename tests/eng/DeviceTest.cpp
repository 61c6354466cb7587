/*
 * Drives device creation, the run step, event delivery and teardown through createDeviceExMT, with
 * fakes in place of the file system, GUI, scene manager, video drivers and GL view. The fakes
 * append short strings to the vector behind g_log, so a test checks a whole call order by
 * comparing vectors. The fixture installs the fakes in process-wide slots (driver makers, factory,
 * printer logger) before a test and takes them out afterwards. A test that wants a GL view
 * announces it before creating the device, and drops the device while that view is still alive.
 * Some tests put the engine's own makers or file system back to check real behaviour.
 */
#include "Game/platform/linux/GLContext.h"
#include "eng/CEngFactory.h"
#include "eng/CIPhoneOSDevice.h"
#include "eng/CMTIPhoneOSDevice.h"
#include "eng/IDevice.h"
#include "eng/IEngGLView.h"
#include "eng/core/InitStep.h"
#include "eng/gui/CGUIEnvironment.h"
#include "eng/io/CFileSystem.h"
#include "eng/io/IReadFile.h"
#include "eng/os/COSOperator.h"
#include "eng/os/CTimer.h"
#include "eng/os/ILogger.h"
#include "eng/os/Printer.h"
#include "eng/scene/ISceneManager.h"
#include "eng/task/CTask.h"
#include "eng/task/CTaskHandler.h"
#include "eng/task/CTaskManager.h"
#include "eng/video/C2DDriver.h"
#include "eng/video/IVideoDriver.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <cstdlib>
#include <unistd.h>
#include <cmath>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace {
namespace test_DeviceTest {

using namespace eng;

namespace {

// Everything the fakes below do lands here, in order, while a test records.
std::vector<std::string>* g_log = nullptr;

void Record(const std::string& what)
{
    // g_log is null outside the span between SetUp and TearDown, so a fake that dies later, such
    // as the logger dropped at the end of TearDown, writes nothing instead of reaching a dead
    // vector.
    if (g_log)
        g_log->push_back(what);
}

void RecordInitStep(bool initialize) { Record(initialize ? "init" : "exit"); }
// Runs during static initialisation, before a test can create a device. The comma operator
// registers the core steps first whatever the order of other translation units, then keeps the
// result of the second call, which SetUp requires to be above 0.
const int s_initStepRegistered = (core::detail::registerCoreInitSteps(), registerInitStep(RecordInitStep));

// Stores a message as the level's number, a space and the text, so a test can match level and
// wording at once: text "x" at level 3 becomes "3 x".
class RecordingLogger : public ILogger {
public:
    ~RecordingLogger() override { Record("logger-"); }
    ELOG_LEVEL getLogLevel() const override { return ELL_DEBUG; }
    void setLogLevel(ELOG_LEVEL) override {}
    void log(const char* text, ELOG_LEVEL level) override { Lines.push_back(std::to_string(level) + " " + text); }
    void log(const char* text, const char* hint, ELOG_LEVEL level) override
    {
        Lines.push_back(std::to_string(level) + " " + text + " " + hint);
    }
    void logv(ELOG_LEVEL level, const char* format, va_list args) override
    {
        // vsnprintf never writes past the buffer: a longer message is cut to 1023 characters plus
        // the terminator, so a test can match just that much of it.
        char buf[1024];
        std::vsnprintf(buf, sizeof buf, format, args);
        Lines.push_back(std::to_string(level) + " " + buf);
    }
    // Matches part anywhere in a line, not just at its start. A search for "3 text" therefore ties
    // the level to the wording, since the two stand next to each other in the stored line.
    bool Has(const std::string& part) const
    {
        for (const std::string& l : Lines)
            if (l.find(part) != std::string::npos)
                return true;
        return false;
    }
    std::vector<std::string> Lines;
};

// Keeps the real CFileSystem behaviour and adds log entries at birth and death, which is what the
// order tests compare.
class RecordingFileSystem : public io::CFileSystem {
public:
    RecordingFileSystem() { Record("fs+"); }
    ~RecordingFileSystem() override { Record("fs-"); }
};

// A type of its own, so that both the log entries and a dynamic_cast tell it apart from the file
// system the factory makes.
class GameFileSystem : public io::CFileSystem {
public:
    GameFileSystem() { Record("gamefs+"); }
    ~GameFileSystem() override { Record("gamefs-"); }
};

io::IFileSystem* MakeGameFileSystem() { return new GameFileSystem(); }

// The base is built with three null pointers, so this GUI serves for recording and identity
// checks. Absorb chooses whether an event ends here (true) or goes on to the scene manager.
class RecordingGUI : public gui::CGUIEnvironment {
public:
    RecordingGUI() : gui::CGUIEnvironment(nullptr, nullptr, nullptr) { Record("gui+"); }
    ~RecordingGUI() override { Record("gui-"); }
    bool postEventFromUser(const SEvent& e) override
    {
        // UserData1 works as the event's id in the log: an event posted with 2 shows up as
        // "gui:2".
        Record("gui:" + std::to_string(e.UserEvent.UserData1));
        return Absorb;
    }
    // Keeps the raw pointer without using it, so a test can compare it with the receiver given in
    // the creation parameters.
    void setUserEventReceiver(IEventReceiver* receiver) override { Receiver = receiver; }
    bool Absorb = false;
    IEventReceiver* Receiver = nullptr;
};

class RecordingScene : public scene::ISceneManager {
public:
    // Records the member Name, not the parameter, because the parameter has already been moved
    // from when the body runs. The name lets two scene managers share one log, as "scene" and
    // "input" do.
    explicit RecordingScene(std::string name) : Name(std::move(name)) { Record(Name + "+"); }
    ~RecordingScene() override { Record(Name + "-"); }
    bool postEventFromUser(const SEvent& e) override
    {
        Record(Name + ":" + std::to_string(e.UserEvent.UserData1));
        return true;
    }
    std::string Name;
};

class RecordingReceiver : public IEventReceiver {
public:
    bool onEvent(const SEvent& e) override
    {
        Record("user:" + std::to_string(e.UserEvent.UserData1));
        // Id 99 makes the receiver post a new 99 while it is still serving the old one, as long as
        // Device is set. Clearing Device ends the chain.
        if (Device && e.UserEvent.UserData1 == 99) {
            SEvent again;
            again.UserEvent.UserData1 = 99;
            Device->postEvent(again);
        }
        return Absorb;
    }
    bool Absorb = false;
    IDevice* Device = nullptr;
};

// Raw pointers held purely for identity checks against the device's getters; nothing is owned
// here.
struct FactoryArgs {
    video::IVideoDriver* guiDriver = nullptr;
    IOSOperator* guiOperator = nullptr;
    gui::IGUIEnvironment* sceneGui = nullptr;
    ICursorControl* sceneCursor = nullptr;
};

// Installed as the factory instance by SetUp, so device creation gets its parts from here. Args
// and LastGUI describe the latest creation and are overwritten by the next one. LastGUI is not
// owned, so use it while the device that received the GUI is alive.
class RecordingFactory : public CEngFactory {
public:
    io::IFileSystem* createFileSystem() override { return new RecordingFileSystem(); }
    scene::ISceneManager* createSceneManager(video::IVideoDriver*, const boost::intrusive_ptr<io::IFileSystem>&,
                                             ICursorControl* cursor, gui::IGUIEnvironment* gui) override
    {
        Args.sceneGui = gui;
        Args.sceneCursor = cursor;
        return new RecordingScene("scene");
    }
    gui::IGUIEnvironment* createGUIEnvironment(const boost::intrusive_ptr<io::IFileSystem>&,
                                               video::IVideoDriver* driver, IOSOperator* op) override
    {
        Args.guiDriver = driver;
        Args.guiOperator = op;
        LastGUI = new RecordingGUI();
        return LastGUI;
    }
    FactoryArgs Args;
    RecordingGUI* LastGUI = nullptr;
};

class RecordingDriver : public video::IVideoDriver {
public:
    explicit RecordingDriver(std::string name) : Name(std::move(name)) { Record("driver+" + Name); }
    ~RecordingDriver() override { Record("driver-" + Name); }
    bool beginScene(bool, bool, video::SColor) override { return true; }
    // Goes through the static device flush, so ending a scene reaches whatever view is shared at
    // that moment.
    bool endScene() override
    {
        CIPhoneOSDevice::flush();
        return true;
    }
    const core::dimension2d<s32>& getScreenSize() const override { return Size; }
    const wchar_t* getName() const override { return L"recording"; }
    std::string Name;
    core::dimension2d<s32> Size;
};

// The makers are free functions without state of their own, so a test steers their failure through
// these globals. SetUp clears both, which keeps one test's setting out of the next.
bool g_es2Fails = false;
bool g_es1Fails = false;

// Leaves no "try" entry, so choosing the null driver shows up in the log as "driver+null" alone.
video::IVideoDriver* MakeNull(IDevice*) { return new RecordingDriver("null"); }
// Records the attempt before deciding its outcome, so a failed start still leaves a trace. With
// g_es2Fails set, the log reads "try ES2", "try ES1", "driver+ES1".
video::IVideoDriver* MakeES2(IDevice*)
{
    Record("try ES2");
    return g_es2Fails ? nullptr : new RecordingDriver("ES2");
}
video::IVideoDriver* MakeES1(IDevice*)
{
    Record("try ES1");
    return g_es1Fails ? nullptr : new RecordingDriver("ES1");
}

// Turns the calls that configure a view into log entries. Both GL function tables start null; the
// recording drivers don't need them, while the engine's own GL drivers do.
class FakeView : public IEngGLView {
public:
    ~FakeView() override { Record("view-"); }
    // Sets the shared instance and then reports the view as initialised. Without this call, device
    // creation sees no view, which is the case the warning test covers.
    void announce()
    {
        setEngViewInstance(this);
        CIPhoneOSDevice::engGLViewHasBeenInitialized();
    }
    void setActivateMSAA(bool on) override { Record(std::string("view:msaa=") + (on ? "1" : "0")); }
    void setDesiredMSAA(int samples) override { Record("view:samples=" + std::to_string(samples)); }
    // Ten times the scale, cut to an integer, keeps one decimal without floating-point text: 1.0
    // is logged as 10 and 2.0 as 20.
    void setScreenScaleFactor(float scale) override { Record("view:scale=" + std::to_string((int)(scale * 10))); }
    void setRequestedDepthBits(int bits) override { Record("view:depth=" + std::to_string(bits)); }
    void setRequestedStencilBits(int bits) override { Record("view:stencil=" + std::to_string(bits)); }
    bool createFrameBuffer() override
    {
        Record("view:createFrameBuffer");
        return true;
    }
    void flush() override { Record("view:flush"); }
    // Stays 0 even where the fallback test expects a 960 by 640 driver screen, so that size cannot
    // come from the view here.
    int getBackingWidth() const override { return 0; }
    int getBackingHeight() const override { return 0; }
    unsigned getViewFramebuffer() const override { return 0; }
    const video::GLES2Functions* getGLES2() const override { return GL2; }
    const video::GLES1Functions* getGLES1() const override { return GL1; }
    void showCursor(bool visible) override { Record(std::string("view:cursor=") + (visible ? "1" : "0")); }
    void warpCursor(int x, int y) override { Record("view:warp=" + std::to_string(x) + "," + std::to_string(y)); }
    const video::GLES2Functions* GL2 = nullptr;
    const video::GLES1Functions* GL1 = nullptr;
};

class DeviceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running, as the expected logs would lack
        // "init" and "exit" without the registered step.
        ASSERT_GT(s_initStepRegistered, 0);
        g_log = &log;
        g_es2Fails = g_es1Fails = false;
        // Copied before the next line overwrites the global table through the returned reference;
        // TearDown writes the copy back.
        savedMakers = video::getVideoDriverMakers();
        video::getVideoDriverMakers() = {MakeNull, MakeES2, MakeES1};
        CEngFactory::setInstance(&factory);
        // The fixture keeps the reference that comes with new. Printer::Logger is a plain pointer
        // to the same object and has to be cleared no later than the last drop.
        logger = new RecordingLogger();
        os::Printer::Logger = logger;
        // The initialised mark and the resource path are static, so they are reset before and
        // after a test to keep its state from leaking into the next.
        CIPhoneOSDevice::resetEngGLViewInitialized();
        CIPhoneOSDevice::setResourcePath("");
    }
    void TearDown() override
    {
        video::getVideoDriverMakers() = savedMakers;
        CEngFactory::setInstance(nullptr);
        os::Printer::Logger = nullptr;
        // Cleared before the logger goes, so its "logger-" entry is not recorded here. A test that
        // wants to see that entry drops the logger itself.
        g_log = nullptr;
        // Null when a test has already given up the fixture's reference, which prevents a second
        // drop.
        if (logger)
            logger->drop();
        CIPhoneOSDevice::resetEngGLViewInitialized();
        CIPhoneOSDevice::setResourcePath("");
        // Creation and destruction must balance: a device left undropped, or a failed creation
        // that does not undo its init steps, shows up here as a count other than 0.
        EXPECT_EQ(InitializationCount, 0);
    }

    // Asks for a GL ES driver in a 960 by 640 window. The cursor test's expected numbers are
    // computed from this size, so changing it changes them too.
    static SCreationParameters GameParams()
    {
        SCreationParameters p;
        p.driverType = EDT_OGLES;
        p.windowSize[0] = 960;
        p.windowSize[1] = 640;
        return p;
    }

    std::vector<std::string> log;
    RecordingFactory factory;
    RecordingLogger* logger = nullptr;
    video::SVideoDriverMakers savedMakers{};
};

TEST_F(DeviceTest, CreatesAndDestroysInItsFixedOrder)
{
    FakeView view;
    view.announce();
    IDevice* device = createDeviceExMT(GameParams());
    ASSERT_NE(device, nullptr);
    // The order follows what each part needs: the view is configured before its frame buffer is
    // created, the driver starts after that, the GUI is given the driver, and the scene manager is
    // given the GUI. ES1 is not tried because ES2 started.
    EXPECT_EQ(log, std::vector<std::string>({"init", "fs+", "view:scale=10", "view:depth=16", "view:stencil=0",
                                             "view:createFrameBuffer", "try ES2", "driver+ES2", "gui+", "scene+"}));
    EXPECT_EQ(device->getReferenceCount(), 1);
    ASSERT_NE(device->get2DDriver(), nullptr);
    EXPECT_EQ(device->get2DDriver()->getVideoDriver(), device->getVideoDriver());
    EXPECT_EQ(factory.Args.guiDriver, device->getVideoDriver());
    EXPECT_EQ(factory.Args.guiOperator, device->getOSOperator());
    EXPECT_EQ(factory.Args.sceneGui, device->getGUIEnvironment());
    EXPECT_EQ(factory.Args.sceneCursor, device->getCursorControl());
    ASSERT_NE(device->getTimer(), nullptr);
    ASSERT_NE(device->getOSOperator(), nullptr);
    EXPECT_EQ(core::stringw(device->getOSOperator()->getOperationSystemVersion()),
              core::stringc2stringw(COSOperator::getUnameVersion().c_str()));
    EXPECT_EQ(device->getLogger(), logger);
    // One reference belongs to the fixture and one to the device. After the device is dropped, the
    // count must be back at 1.
    EXPECT_EQ(logger->getReferenceCount(), 2);
    const u32 handlerId = device->getGraphicsTaskHandler()->getID();
    // The handler's id is tested as a bit: it must be set in HandlersMask while the device lives,
    // and clear in UsedID after the drop so that it can be given out again.
    EXPECT_TRUE(task::CCpuGraphicsTaskHandler::HandlersMask.load() & handlerId);

    log.clear();
    device->drop();
    // Scene manager, GUI and driver go in the reverse of their creation. The file system goes
    // after the exit steps, so it is still there while they run.
    EXPECT_EQ(log, std::vector<std::string>({"scene-", "gui-", "driver-ES2", "exit", "fs-"}));
    EXPECT_FALSE(task::CTaskHandler::UsedID.load() & handlerId);
    EXPECT_EQ(logger->getReferenceCount(), 1);
    EXPECT_EQ(os::Printer::Logger, logger);
}

TEST_F(DeviceTest, DropsTheSharedLoggerForGoodWhenItHeldTheLastReference)
{
    // No view is announced, yet a device comes back, because the fixture's fake ES2 maker does not
    // look at the view.
    IDevice* device = createDeviceExMT(SCreationParameters{});
    ASSERT_NE(device, nullptr);
    logger->drop(); // the installer lets go first
    // Keeps TearDown from dropping a reference the fixture no longer holds.
    logger = nullptr;
    device->drop();
    EXPECT_EQ(log.back(), "fs-");
    // Checks presence, not position, since the line above has already fixed "fs-" as the last
    // entry.
    EXPECT_NE(std::find(log.begin(), log.end(), "logger-"), log.end());
    // The device held the last reference here, so the logger is gone and the shared pointer must
    // not go on pointing at it.
    EXPECT_EQ(os::Printer::Logger, nullptr);
}

TEST_F(DeviceTest, ChoosesTheVideoDriverByType)
{
    struct Case {
        u32 type;
        bool es2Fails, es1Fails, made;
        std::vector<std::string> tries;
        const char* message;
    };
    // A row gives the type, which makers fail, whether a device is made, the expected attempts and
    // the expected message. In the third row ES2 fails and ES1 steps in, so a device is still
    // made; in the fourth both fail and creation returns null. The last three types reach no maker
    // at all and are told apart by their message.
    const std::vector<Case> cases = {
        {EDT_NULL, false, false, true, {"driver+null"}, nullptr},
        {EDT_OGLES, false, false, true, {"try ES2", "driver+ES2"}, nullptr},
        {EDT_OGLES, true, false, true, {"try ES2", "try ES1", "driver+ES1"}, nullptr},
        {EDT_OGLES, true, true, false, {"try ES2", "try ES1"}, nullptr},
        {128, false, false, false, {}, "This driver is not available in OSX. Try OpenGL or Software renderer."},
        {256, false, false, false, {}, "This driver is not available in OSX. Try OpenGL or Software renderer."},
        {7, false, false, false, {}, "Unable to create video driver of unknown type."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        log.clear();
        logger->Lines.clear();
        g_es2Fails = c.es2Fails;
        g_es1Fails = c.es1Fails;
        SCreationParameters p = GameParams();
        p.driverType = c.type;
        IDevice* device = createDeviceExMT(p);
        EXPECT_EQ(device != nullptr, c.made);
        std::vector<std::string> tries;
        // rfind with position 0 is a starts-with test. "driver+" is kept while "driver-" and
        // entries such as "fs+" are left out, so the list holds attempts and successful starts in
        // order.
        for (const std::string& l : log)
            if (l.rfind("try", 0) == 0 || l.rfind("driver+", 0) == 0)
                tries.push_back(l);
        EXPECT_EQ(tries, c.tries);
        // The leading "3 " is the level number the logger puts in front, so the severity is
        // checked along with the text.
        if (c.message) {
            EXPECT_TRUE(logger->Has(std::string("3 ") + c.message));
        }
        // On rows without a device there is nothing to drop, and creation itself must already have
        // destroyed the file system for the check below to hold.
        if (device)
            device->drop();
        // A device given back is torn down whole.
        EXPECT_EQ(log.back(), "fs-");
    }
}

TEST_F(DeviceTest, WarnsWhenNoGLViewWasInitialised)
{
    // The recording makers would succeed without a view, so the engine's own makers are needed to
    // see creation fail.
    video::getVideoDriverMakers() = video::getMinimalVideoDriverMakers();
    IDevice* device = createDeviceExMT(SCreationParameters{});
    ASSERT_EQ(device, nullptr) << "no view: no GL driver, no device";
    EXPECT_TRUE(logger->Has("3 *** ATTENTION READ THIS ***"));
    EXPECT_TRUE(logger->Has("3 EngGLViewer has not been initialized !"));
    // No frame buffer was asked for.
    for (const std::string& l : log)
        EXPECT_EQ(l.find("view:"), std::string::npos) << l;
}

TEST_F(DeviceTest, HandsTheCreationParametersToTheGLView)
{
    struct Case {
        bool multisample;
        u32 level;
        bool stencil;
        u8 depth;
        f32 scale;
        std::vector<std::string> calls;
    };
    // Level 1 asks for 2 samples, level 2 for 4 and level 3 for 0. Level 0, or multisample
    // switched off, makes no multisampling call at all, even with a level of 2 given. Stencil
    // becomes 8 or 0 bits, and the depth is passed on unchanged.
    const std::vector<Case> cases = {
        {false, 2, false, 16, 1.0f, {"view:scale=10", "view:depth=16", "view:stencil=0"}},
        {true, 0, true, 24, 2.0f, {"view:scale=20", "view:depth=24", "view:stencil=8"}},
        {true, 1, false, 16, 1.0f, {"view:msaa=1", "view:samples=2", "view:scale=10", "view:depth=16", "view:stencil=0"}},
        {true, 2, true, 24, 1.0f, {"view:msaa=1", "view:samples=4", "view:scale=10", "view:depth=24", "view:stencil=8"}},
        {true, 3, false, 16, 1.0f, {"view:msaa=1", "view:samples=0", "view:scale=10", "view:depth=16", "view:stencil=0"}},
    };
    FakeView view;
    view.announce();
    for (const Case& c : cases) {
        log.clear();
        SCreationParameters p = GameParams();
        p.multisample = c.multisample;
        p.multisampleLevel = c.level;
        p.stencilBuffer = c.stencil;
        p.depthBits = c.depth;
        p.screenScale = c.scale;
        IDevice* device = createDeviceExMT(p);
        ASSERT_NE(device, nullptr);
        std::vector<std::string> calls;
        // Leaves out createFrameBuffer, whose place after the settings is checked by the creation
        // order test, and compares just the settings in call order.
        for (const std::string& l : log)
            if (l.rfind("view:", 0) == 0 && l != "view:createFrameBuffer")
                calls.push_back(l);
        EXPECT_EQ(calls, c.calls);
        device->drop();
    }
}

TEST_F(DeviceTest, ChecksTheVersionExactly)
{
    IDevice* device = createDeviceExMT(SCreationParameters{});
    logger->Lines.clear();
    EXPECT_TRUE(device->checkVersion("0.1.0.2"));
    EXPECT_TRUE(logger->Lines.empty());
    // The comparison neither trims nor accepts close versions: a trailing space is a mismatch. A
    // null version counts as a mismatch too and is reported as empty brackets.
    for (const char* v : {"0.1.0.3", "0.1.0.2 ", "", static_cast<const char*>(nullptr)}) {
        logger->Lines.clear();
        EXPECT_FALSE(device->checkVersion(v));
        ASSERT_EQ(logger->Lines.size(), 1u);
        EXPECT_TRUE(logger->Has("2 ")) << "a warning";
        EXPECT_TRUE(logger->Has("(0.1.0.2)"));
        // Null is replaced by an empty string because building a std::string from a null pointer
        // is undefined.
        EXPECT_TRUE(logger->Has(std::string("(") + (v ? v : "") + ")"));
        EXPECT_TRUE(logger->Has("This may cause problems."));
    }
    device->drop();

    log.clear();
    logger->Lines.clear();
    SCreationParameters p;
    p.driverType = EDT_NULL;
    // Creation makes the same check on sdkVersion, so a wrong version is logged with its text but
    // a device is still returned.
    p.sdkVersion = "9.9";
    device = createDeviceExMT(p);
    ASSERT_NE(device, nullptr) << "a mismatch only warns";
    EXPECT_TRUE(logger->Has("(9.9)"));
    EXPECT_TRUE(logger->Has("1 Engine version 0.1.0.2"));
    device->drop();
}

TEST_F(DeviceTest, ReportsFixedWindowFacts)
{
    SCreationParameters p;
    p.driverType = EDT_NULL;
    p.fullscreen = true;
    p.colorBits = 32;
    IDevice* device = createDeviceExMT(p);
    // The format stays R5G6B5 although 32 colour bits were requested; the request itself is kept
    // unchanged in the creation parameters.
    EXPECT_EQ(device->getColorFormat(), IDevice::COLOR_FORMAT_R5G6B5);
    // Pins the numeric value as well as the name, so renumbering the enumeration fails here.
    EXPECT_EQ(device->getColorFormat(), 5);
    EXPECT_TRUE(device->isFullscreen());
    EXPECT_TRUE(device->isWindowActive());
    EXPECT_TRUE(device->isWindowFocused());
    EXPECT_FALSE(device->isWindowMinimized());
    EXPECT_FALSE(device->isExitRequested());
    EXPECT_EQ(device->getVideoModeList(), nullptr);
    EXPECT_EQ(device->getCreationParameters().colorBits, 32);
    device->drop();
}

TEST_F(DeviceTest, RunsOneGraphicsTaskPerStepAndStopsAfterClose)
{
    IDevice* device = createDeviceExMT(SCreationParameters{});
    ASSERT_NE(device, nullptr);
    // Read after creation, when the device's handler has its bit in the mask, so tasks given this
    // affinity can be taken by that handler.
    const u32 mask = task::CCpuGraphicsTaskHandler::HandlersMask.load();
    std::vector<std::string> ran;
    for (const char* name : {"first", "second"}) {
        // name is captured by value because it changes with the loop, ran by reference because the
        // tasks report into it. That vector must therefore outlive the queued tasks.
        auto* t = new task::CCpuGraphicsTask(task::CCpuTask::makeFunction([&ran, name] { ran.push_back(name); }));
        t->setTaskHandlerAffinityMask(mask);
        t->setManaged(true);
        t->push();
    }
    // Taken just before the first step, so a difference of exactly 1 shows that one run call ticks
    // the clock once.
    const u32 ticks = os::Timer::TickCount;
    EXPECT_TRUE(device->run());
    EXPECT_EQ(ran, std::vector<std::string>({"first"}));
    EXPECT_EQ(os::Timer::TickCount, ticks + 1) << "each step ticks the engine clock";
    EXPECT_TRUE(device->run());
    EXPECT_EQ(ran, std::vector<std::string>({"first", "second"}));
    // With the queue empty a step still returns true and runs nothing; ran stays at two entries.
    EXPECT_TRUE(device->run());
    EXPECT_EQ(ran.size(), 2u);

    device->closeDevice();
    // A false result is the caller's signal to leave its main loop, and it comes from the first
    // step after closeDevice.
    EXPECT_FALSE(device->run());
    device->drop();
    EXPECT_EQ(task::CTaskManager::getInstance()->getQueuedCount(), 0u);
}

TEST_F(DeviceTest, DeliversEventsToTheFirstStageThatAbsorbsThem)
{
    FakeView view;
    view.announce();
    RecordingReceiver receiver;
    SCreationParameters p = GameParams();
    p.eventReceiver = &receiver;
    IDevice* device = createDeviceExMT(p);
    ASSERT_NE(device, nullptr);
    ASSERT_NE(factory.LastGUI, nullptr);
    EXPECT_EQ(factory.LastGUI->Receiver, &receiver) << "the GUI reports to the user's receiver";

    // postEvent just queues; the stages see the event during the next run. That is why the log is
    // compared after run.
    auto post = [device](int id) {
        SEvent e;
        e.UserEvent.UserData1 = id;
        device->postEvent(e);
    };
    // The receiver absorbs event 1, so neither the GUI nor the scene manager may see it.
    log.clear();
    receiver.Absorb = true;
    post(1);
    device->run();
    EXPECT_EQ(log, std::vector<std::string>({"user:1"}));

    log.clear();
    receiver.Absorb = false;
    factory.LastGUI->Absorb = true;
    post(2);
    device->run();
    EXPECT_EQ(log, std::vector<std::string>({"user:2", "gui:2"}));

    log.clear();
    factory.LastGUI->Absorb = false;
    // Two events queued before one step are both served in that step, in posting order, and event
    // 3 passes through its three stages before event 4 starts.
    post(3);
    post(4);
    device->run();
    EXPECT_EQ(log, std::vector<std::string>({"user:3", "gui:3", "scene:3", "user:4", "gui:4", "scene:4"}));

    log.clear();
    RecordingScene* input = new RecordingScene("input");
    device->setInputReceivingSceneManager(input);
    // Gives up the test's own reference. The device must hold one of its own, since this scene
    // manager still receives event 5 below.
    input->drop();
    // Removes the "input+" entry written by the constructor, so the next comparison holds delivery
    // alone.
    log.clear();
    post(5);
    device->run();
    EXPECT_EQ(log, std::vector<std::string>({"user:5", "gui:5", "input:5"}));

    // A receiver that posts while it is served does not keep the step going.
    log.clear();
    receiver.Absorb = true;
    receiver.Device = device;
    post(99);
    // Serving 99 queues another 99, but this step handles just the one that was waiting at its
    // start. The log has a single "user:99" and one event stays queued.
    device->run();
    EXPECT_EQ(log, std::vector<std::string>({"user:99"}));
    EXPECT_EQ(device->getQueuedEventCount(), 1u);
    // Without this the next step would queue yet another event and the count could not fall to 0.
    receiver.Device = nullptr;
    device->run();
    EXPECT_EQ(device->getQueuedEventCount(), 0u);
    device->drop();
}

TEST_F(DeviceTest, SleepCanLeaveVirtualTimeStill)
{
    IDevice* device = createDeviceExMT(SCreationParameters{});
    ITimer* timer = device->getTimer();
    ASSERT_FALSE(timer->isStopped());
    // Readings are taken right after a tick, so both ends of a difference are measured alike.
    timer->tick();
    const u32 real0 = timer->getRealTime();
    const u32 virt0 = timer->getTime();
    device->sleep(120, true);
    timer->tick();
    // The bounds leave room for timer and scheduler jitter: a 120 ms sleep has to show at least
    // 115 ms of real time but less than 60 ms of virtual time.
    EXPECT_GE(timer->getRealTime() - real0, 115u);
    EXPECT_LT(timer->getTime() - virt0, 60u) << "the sleep did not count";
    EXPECT_FALSE(timer->isStopped());

    const u32 virt1 = timer->getTime();
    // With false the timer keeps running, so the same sleep now counts in virtual time as well.
    device->sleep(120, false);
    timer->tick();
    EXPECT_GE(timer->getTime() - virt1, 115u);
    device->drop();
}

TEST_F(DeviceTest, GameFileSystemReplacesTheEngineDefault)
{
    CMTIPhoneOSDevice::setGameFileSystemMaker(MakeGameFileSystem);
    SCreationParameters p;
    p.driverType = EDT_NULL;
    IDevice* device = createDeviceExMT(p);
    // Cleared before the first assertion, because a failed ASSERT leaves the function at once and
    // the static maker would stay installed for later tests.
    CMTIPhoneOSDevice::setGameFileSystemMaker(nullptr);
    ASSERT_NE(device, nullptr);
    // The default file system is made first, the game's one next, and the default is destroyed
    // only after its replacement exists. No view entries appear because no view was announced.
    EXPECT_EQ(log, std::vector<std::string>({"init", "fs+", "gamefs+", "fs-", "driver+null", "gui+", "scene+"}));
    EXPECT_NE(dynamic_cast<GameFileSystem*>(device->getFileSystem().get()), nullptr);
    log.clear();
    device->drop();
    EXPECT_EQ(log.back(), "gamefs-") << "the file system goes last";
}

TEST_F(DeviceTest, FileSystemStartsInTheResourceDirectory)
{
    CEngFactory::setInstance(nullptr); // the engine's own file system
    char previous[4096];
    // The working directory belongs to the whole process and creating the device changes it, so
    // the old one is saved here and restored below.
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    {
        testkit::TempDir dir;
        authoring::WriteFileBytes(dir.path() + "/res.txt", "ok");
        char resolved[4096];
        // The temporary path may lead through symbolic links, while the working directory is
        // reported resolved, so the expected path is resolved as well.
        ASSERT_NE(realpath(dir.path().c_str(), resolved), nullptr);
        CIPhoneOSDevice::setResourcePath(dir.path().c_str());
        SCreationParameters p;
        p.driverType = EDT_NULL;
        IDevice* device = createDeviceExMT(p);
        const auto& fs = device->getFileSystem();
        ASSERT_TRUE(fs);
        EXPECT_EQ(std::string(fs->getWorkingDirectory()), std::string(resolved));
        EXPECT_TRUE(fs->existFile("res.txt"));
        EXPECT_FALSE(fs->existFile("missing.txt"));
        io::IReadFile* file = fs->createAndOpenFile("res.txt");
        ASSERT_NE(file, nullptr);
        // Matches the two bytes "ok" written above, which shows that the relative name was looked
        // up in the resource directory.
        EXPECT_EQ(file->getSize(), 2);
        file->drop();
        EXPECT_EQ(fs->createAndOpenFile("missing.txt"), nullptr);
        device->drop();
        // Must come before the end of this block, so the process is not left standing in a
        // directory that TempDir removes.
        ASSERT_EQ(chdir(previous), 0);
    }
    CEngFactory::setInstance(&factory);
}

TEST_F(DeviceTest, FlushReachesOnlyAnAnnouncedLiveView)
{
    CIPhoneOSDevice::flush(); // nothing announced: nothing to reach
    {
        FakeView view;
        view.announce();
        log.clear();
        CIPhoneOSDevice::flush();
        EXPECT_EQ(log, std::vector<std::string>({"view:flush"}));
    }
    // Drops the "view-" entry left by the destructor, so an empty log afterwards means that flush
    // reached nothing.
    log.clear();
    // FakeView has no code that clears the shared pointer, so this rests on the view's base class.
    EXPECT_EQ(IEngGLView::EngViewInstance(), nullptr) << "a view that went is no longer shared";
    CIPhoneOSDevice::flush();
    EXPECT_TRUE(log.empty());
}

TEST_F(DeviceTest, CursorControlKeepsPositionsAndReferenceRectangle)
{
    FakeView view;
    view.announce();
    IDevice* device = createDeviceExMT(GameParams());
    // static_cast does no check at run time; it is right as long as the device creates exactly
    // this cursor type.
    auto* cursor = static_cast<CMTIPhoneOSDevice::CCursorControl*>(device->getCursorControl());
    ASSERT_NE(cursor, nullptr);
    EXPECT_TRUE(cursor->isVisible());
    log.clear();
    cursor->setVisible(false);
    EXPECT_FALSE(cursor->isVisible());
    EXPECT_EQ(log, std::vector<std::string>({"view:cursor=0"}));

    // Floats are fractions of the window: 0.5 of 960 is 480 and 0.25 of 640 is 160.
    cursor->setPosition(0.5f, 0.25f);
    EXPECT_EQ(cursor->getPosition(), core::position2d<s32>(480, 160));
    // -0.0015 times 960 is -1.44 and becomes -1, where rounding down would give -2. 0.999 times
    // 640 is 639.36 and becomes 639.
    cursor->setPosition(core::position2d<f32>(-0.0015f, 0.999f));
    EXPECT_EQ(cursor->getPosition(), core::position2d<s32>(-1, 639)) << "truncated toward zero";
    // A plain float-to-int cast is undefined for such values, so the expected results are fixed
    // here: not-a-number gives 0 and an overflow gives the largest s32.
    cursor->setPosition(std::nanf(""), 1e30f);
    EXPECT_EQ(cursor->getPosition(), core::position2d<s32>(0, 2147483647));

    // Integer arguments choose the pixel overload, so this is pixel 96, 64 and not a multiple of
    // the window size.
    cursor->setPosition(96, 64);
    log.clear();
    cursor->setPosition(core::position2d<s32>(96, 64));
    EXPECT_TRUE(log.empty()) << "an unchanged position is not set again";
    cursor->setPosition(core::position2d<s32>(97, 64));
    EXPECT_EQ(log, std::vector<std::string>({"view:warp=97,64"}));

    cursor->setPosition(96, 64);
    core::position2d<f32> rel = cursor->getRelativePosition();
    EXPECT_FLOAT_EQ(rel.X, 96.0f / 960.0f);
    EXPECT_FLOAT_EQ(rel.Y, 0.1f);

    // Width 3 grows to 4 and height 0 grows to 1, which also keeps the later division away from
    // zero. The 100 by 50 rectangle further down stays as it is.
    core::rect<s32> r(0, 5, 3, 5);
    cursor->setReferenceRect(&r);
    EXPECT_EQ(cursor->getReferenceRect(), core::rect<s32>(0, 5, 4, 6));
    rel = cursor->getRelativePosition();
    EXPECT_FLOAT_EQ(rel.X, 96.0f / 4.0f) << "not offset by the rectangle's corner";
    EXPECT_FLOAT_EQ(rel.Y, 64.0f);
    core::rect<s32> even(10, 10, 110, 60);
    cursor->setReferenceRect(&even);
    EXPECT_EQ(cursor->getReferenceRect(), even);
    // Null switches the reference rectangle off.
    cursor->setReferenceRect(nullptr);
    EXPECT_FALSE(cursor->isUsingReferenceRect());
    device->drop();

    // A window of no size gives relative positions of 0, not a division by zero.
    CMTIPhoneOSDevice::CCursorControl empty(core::dimension2d<s32>(0, 0), nullptr);
    empty.setPosition(5, 5);
    EXPECT_EQ(empty.getRelativePosition(), core::position2d<f32>(0.0f, 0.0f));
}

TEST_F(DeviceTest, FallsBackToTheES1DriverWhenES2CannotStart)
{
    video::getVideoDriverMakers() = video::getMinimalVideoDriverMakers();
    // Declared before the view and the devices, so the context outlives everything that calls
    // through its function table.
    platform::GLContext ctx;
    platform::GLContextParams p;
    p.width = 960;
    p.height = 640;
    p.api = platform::GLApi::ES1;
    ASSERT_TRUE(ctx.Create(p)) << "no headless OpenGL ES 1.1 context";
    // An ES 2.0 table without glGetString is refused; the real ES 1.1 context takes over.
    video::GLES2Functions empty2;
    FakeView view;
    view.announce();
    view.GL2 = &empty2;
    view.GL1 = ctx.GLES1();
    {
        IDevice* device = createDeviceExMT(GameParams());
        ASSERT_NE(device, nullptr);
        video::IVideoDriver* driver = device->getVideoDriver();
        EXPECT_EQ(driver->getDriverType(), video::EDT_OGLES1);
        EXPECT_EQ(driver->getScreenSize(), core::dimension2d<s32>(960, 640));
        EXPECT_TRUE(driver->beginScene(true, true, video::SColor(255, 0, 51, 255)));
        u8 px[4] = {};
        // Read before endScene, straight from the real context. The clear colour's arguments come
        // back in red, green, blue order: 255 in px[0] and 51 in px[2].
        ctx.GLES1()->ReadPixels(10, 10, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
        EXPECT_EQ(px[0], 255);
        EXPECT_EQ(px[2], 51);
        EXPECT_TRUE(driver->endScene());
        device->drop();
    }

    // The view stays announced but has no function tables, so both GL drivers must refuse to
    // start. The null driver below needs neither table and still works.
    view.GL2 = nullptr;
    view.GL1 = nullptr;
    EXPECT_EQ(createDeviceExMT(GameParams()), nullptr) << "a view without a context gives no GL driver";
    SCreationParameters nullParams;
    nullParams.driverType = EDT_NULL;
    IDevice* device = createDeviceExMT(nullParams);
    ASSERT_NE(device, nullptr);
    EXPECT_TRUE(device->getVideoDriver()->beginScene(true, true, video::SColor()));
    EXPECT_TRUE(device->getVideoDriver()->endScene());
    device->drop();
}

} // namespace

}  // namespace test_DeviceTest
}  // namespace
