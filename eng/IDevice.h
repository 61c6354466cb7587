#pragma once
#include "eng/IEventReceiver.h"
#include "eng/SCreationParameters.h"
#include "eng/core/IReferenceCounted.h"

#include <boost/intrusive_ptr.hpp>

#include <deque>
#include <memory>

namespace eng {

class ICursorControl;
class ILogger;
class IOSOperator;
class ITimer;

namespace collada {
class CAnimationStreamingManager;
class CResFileManager;
}
namespace gui {
class IGUIEnvironment;
}
namespace io {
class IFileSystem;
}
namespace scene {
class ISceneManager;
}
namespace task {
class CCpuGraphicsTaskHandler;
}
namespace video {
class C2DDriver;
class CVideoModeList;
class IVideoDriver;
} // namespace video

// The engine version this library is.
extern const char* const ENGINE_VERSION;

// The root object of the engine: made once by the platform device, stepped once per frame
// with run() on the thread that draws, and dropped when the display closes.
class IDevice : public IReferenceCounted {
public:
    // Pixel format code of R5G6B5 in the engine's pixel-format list.
    static constexpr int COLOR_FORMAT_R5G6B5 = 5;

    explicit IDevice(const SCreationParameters& params);
    ~IDevice() override;

    virtual void yield() = 0;
    virtual void sleep(unsigned ms, bool pauseTimer) = 0;
    virtual video::CVideoModeList* getVideoModeList() { return VideoModeList; }
    virtual void setWindowCaption(const wchar_t* text) = 0;
    virtual bool isWindowActive() const = 0;
    virtual bool isWindowFocused() const = 0;
    virtual bool isWindowMinimized() const = 0;
    virtual bool isFullscreen() const { return CreationParams.fullscreen; }
    // R5G6B5 whatever the creation parameters say.
    virtual int getColorFormat() const { return COLOR_FORMAT_R5G6B5; }
    virtual void closeDevice() = 0;
    virtual void setResizeAble(bool resize) = 0;
    virtual void setScreenCapture(bool /*on*/) {}
    virtual bool isExitRequested() const { return false; }
    // The platform's part of a step; false once the device stops running.
    virtual bool runImpl() = 0;

    // True when version is exactly the engine's; otherwise logs a warning.
    bool checkVersion(const char* version);
    // Called by the platform device once its video driver exists: the 2D driver, the GUI
    // environment and the scene manager (each may stay null).
    void createGUIAndScene();
    // One step: queued events, at most one graphics task, then runImpl().
    bool run();
    // Queues an event for the next run().
    void postEvent(const SEvent& event) { EventQueue.push_back(event); }

    video::IVideoDriver* getVideoDriver() const { return VideoDriver; }
    video::C2DDriver* get2DDriver() const { return Driver2D; }
    gui::IGUIEnvironment* getGUIEnvironment() const { return GUIEnvironment; }
    scene::ISceneManager* getSceneManager() const { return SceneManager; }
    const boost::intrusive_ptr<io::IFileSystem>& getFileSystem() const { return FileSystem; }
    ITimer* getTimer() const { return Timer; }
    ICursorControl* getCursorControl() const { return CursorControl; }
    IOSOperator* getOSOperator() const { return Operator; }
    ILogger* getLogger() const { return Logger; }
    IEventReceiver* getEventReceiver() const { return UserReceiver; }
    const SCreationParameters& getCreationParameters() const { return CreationParams; }
    task::CCpuGraphicsTaskHandler* getGraphicsTaskHandler() const { return GraphicsTaskHandler; }
    size_t getQueuedEventCount() const { return EventQueue.size(); }

    void setEventReceiver(IEventReceiver* receiver) { UserReceiver = receiver; }
    // A second scene manager that takes input instead of the main one (grabbed; null for none).
    void setInputReceivingSceneManager(scene::ISceneManager* sceneManager);

protected:
    // The scene-database cache; this device holds its first reference.
    collada::CResFileManager* ResFileManager;
    video::IVideoDriver* VideoDriver;
    video::C2DDriver* Driver2D;
    gui::IGUIEnvironment* GUIEnvironment;
    scene::ISceneManager* SceneManager;
    ITimer* Timer;
    ICursorControl* CursorControl;
    IEventReceiver* UserReceiver;
    ILogger* Logger;
    IOSOperator* Operator;
    boost::intrusive_ptr<io::IFileSystem> FileSystem;
    scene::ISceneManager* InputReceivingSceneManager;
    // This platform has no list of video modes.
    video::CVideoModeList* VideoModeList;
    SCreationParameters CreationParams;
    task::CCpuGraphicsTaskHandler* GraphicsTaskHandler;
    std::deque<SEvent> EventQueue;
    // Streamed animation data of the databases this device's scenes play.
    std::unique_ptr<collada::CAnimationStreamingManager> AnimationStreaming;
};

} // namespace eng
