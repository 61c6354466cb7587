/*
 * Builds, steps and tears down the engine's root object. The constructor makes what needs no video
 * driver, such as the timer, file system and resource manager; createGUIAndScene() adds the rest
 * once VideoDriver is set. Each run() then offers queued events to the receivers, runs the
 * graphics task handler and ends in the platform's runImpl(). The destructor releases users before
 * what they use.
 */
#include "eng/IDevice.h"
#include "eng/collada/CAnimationStreamingManager.h"
#include "eng/collada/BuiltInEffectLoader.h"
#include "eng/collada/CResFileManager.h"

#include "eng/CEngFactory.h"
#include "eng/ICursorControl.h"
#include "eng/core/InitStep.h"
#include "eng/gui/IGUIEnvironment.h"
#include "eng/io/IFileSystem.h"
#include "eng/os/CTimer.h"
#include "eng/os/IOSOperator.h"
#include "eng/os/Printer.h"
#include "eng/scene/ISceneManager.h"
#include "eng/task/CTaskHandler.h"
#include "eng/video/C2DDriver.h"
#include "eng/video/IVideoDriver.h"

#include <cstring>

namespace eng {

const char* const ENGINE_VERSION = "0.1.0.2";

IDevice::IDevice(const SCreationParameters& params)
    : ResFileManager(nullptr), VideoDriver(nullptr), Driver2D(nullptr), GUIEnvironment(nullptr), SceneManager(nullptr), Timer(nullptr),
      CursorControl(nullptr), UserReceiver(params.eventReceiver), Logger(nullptr), Operator(nullptr),
      InputReceivingSceneManager(nullptr), VideoModeList(nullptr), CreationParams(params), GraphicsTaskHandler(nullptr)
{
    GraphicsTaskHandler = new task::CCpuGraphicsTaskHandler();

    eng::init();

    Timer = new CTimer();
    os::Timer::initTimer();

    // Shares the logger already installed, under a reference of its own; with none installed,
    // Logger stays null.
    if (os::Printer::Logger) {
        Logger = os::Printer::Logger;
        Logger->grab();
    }
    os::Printer::Logger = Logger;

    FileSystem = boost::intrusive_ptr<io::IFileSystem>(CEngFactory::getInstance()->createFileSystem(), false);
    ResFileManager = new collada::CResFileManager(this);
    AnimationStreaming = std::make_unique<collada::CAnimationStreamingManager>();

    os::Printer::log("Engine version", ENGINE_VERSION, ELL_INFORMATION);
    checkVersion(params.sdkVersion);
}

IDevice::~IDevice()
{
    // Cached databases hold textures and buffers of this device's driver.
    if (ResFileManager)
        ResFileManager->drop();
    ResFileManager = nullptr;
    delete GraphicsTaskHandler;
    GraphicsTaskHandler = nullptr;

    // The scene manager was given the GUI, video driver and cursor control, so it goes before
    // them; likewise Driver2D goes before the VideoDriver it was built on.
    if (SceneManager)
        SceneManager->drop();
    SceneManager = nullptr;

    if (GUIEnvironment)
        GUIEnvironment->drop();
    GUIEnvironment = nullptr;
    if (Driver2D)
        Driver2D->drop();
    Driver2D = nullptr;
    if (VideoDriver)
        VideoDriver->drop();
    VideoDriver = nullptr;

    if (InputReceivingSceneManager)
        InputReceivingSceneManager->drop();
    InputReceivingSceneManager = nullptr;
    if (CursorControl)
        CursorControl->drop();
    CursorControl = nullptr;
    if (Operator)
        Operator->drop();
    Operator = nullptr;

    if (Timer)
        Timer->drop();
    Timer = nullptr;
    AnimationStreaming.reset();

    eng::exit();

    if (Logger) {
        ILogger* logger = Logger;
        Logger = nullptr;
        // Read before drop(), which returns true when the logger was deleted. The global pointer
        // is cleared only then, so a logger that others still hold stays installed.
        const bool installed = os::Printer::Logger == logger;
        if (logger->drop() && installed)
            os::Printer::Logger = nullptr;
    }

    EventQueue.clear();
    FileSystem.reset();
}

bool IDevice::checkVersion(const char* version)
{
    if (version && std::strcmp(version, ENGINE_VERSION) == 0)
        return true;
    os::Printer::logf(ELL_WARNING,
                      "Warning: The library version of the engine (%s) does not match the version the application "
                      "was compiled with (%s). This may cause problems.",
                      ENGINE_VERSION, version ? version : "");
    return false;
}

void IDevice::createGUIAndScene()
{
    collada::installBuiltInEffectLoader();
    if (VideoDriver && !Driver2D)
        Driver2D = new video::C2DDriver(VideoDriver);

    CEngFactory* factory = CEngFactory::getInstance();
    // Made before the scene manager, whose factory call takes the GUI environment. Members already
    // set are kept, so a repeated call fills in only what is null.
    if (!GUIEnvironment)
        GUIEnvironment = factory->createGUIEnvironment(FileSystem, VideoDriver, Operator);
    if (!SceneManager)
        SceneManager = factory->createSceneManager(VideoDriver, FileSystem, CursorControl, GUIEnvironment);

    if (GUIEnvironment)
        GUIEnvironment->setUserEventReceiver(UserReceiver);
}

void IDevice::setInputReceivingSceneManager(scene::ISceneManager* sceneManager)
{
    // Grabbing before dropping keeps the object alive when the same manager is set again and this
    // device holds its only reference.
    if (sceneManager)
        sceneManager->grab();
    if (InputReceivingSceneManager)
        InputReceivingSceneManager->drop();
    InputReceivingSceneManager = sceneManager;
}

bool IDevice::run()
{
    // Events posted while delivering wait for the next step.
    size_t count = EventQueue.size();
    // With two events queued and a third posted by a handler, count starts at 2 and the third
    // stays queued.
    while (count-- > 0 && !EventQueue.empty()) {
        // Copied because pop_front() destroys the element. The user receiver is asked first, then
        // the GUI; the scene manager gets only what both declined.
        const SEvent event = EventQueue.front();
        EventQueue.pop_front();
        if (UserReceiver && UserReceiver->onEvent(event))
            continue;
        if (GUIEnvironment && GUIEnvironment->postEventFromUser(event))
            continue;
        scene::ISceneManager* inputSceneManager = InputReceivingSceneManager ? InputReceivingSceneManager
                                                                             : SceneManager;
        if (inputSceneManager)
            inputSceneManager->postEventFromUser(event);
    }

    if (GraphicsTaskHandler)
        GraphicsTaskHandler->run(false);

    return runImpl();
}

} // namespace eng
