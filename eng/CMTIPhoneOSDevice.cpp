/*
 * Builds the device on top of the shared GL view: the constructor settles the file system,
 * prepares the view's frame buffer, then makes the cursor control, the video driver and finally
 * the GUI and scene. Failures along the way are logged and do not stop construction, so
 * createDeviceExMT checks afterwards whether a driver exists. The nested cursor control keeps its
 * own position and passes changes on to the view when there is one. The rest provides timer ticks,
 * yielding and sleeping.
 */
#include "eng/CMTIPhoneOSDevice.h"

#include "eng/CIPhoneOSDevice.h"
#include "eng/IEngGLView.h"
#include "eng/io/IFileSystem.h"
#include "eng/os/COSOperator.h"
#include "eng/os/CTimer.h"
#include "eng/os/Printer.h"
#include "eng/video/IVideoDriver.h"

#include <atomic>
#include <cerrno>
#include <ctime>
#include <sched.h>

namespace eng {

namespace {

// Float to int by truncation, held to the int range (NaN gives 0).
s32 TruncateToInt(f32 v)
{
    // NaN is the one value that differs from itself. It has to be caught first, because it fails
    // both range tests below and converting it to an integer is undefined.
    if (!(v == v))
        return 0;
    // 2147483520 is the largest float below 2^31, so this value and anything above it, infinity
    // included, become the largest int. The lower limit, -2^31, is exact as a float.
    if (v >= 2147483520.0f)
        return 2147483647;
    if (v <= -2147483648.0f)
        return (-2147483647 - 1);
    return (s32)v;
}

std::atomic<CMTIPhoneOSDevice::FileSystemMaker> GameFileSystemMaker{nullptr};

} // namespace

void CMTIPhoneOSDevice::setGameFileSystemMaker(FileSystemMaker maker) { GameFileSystemMaker.store(maker); }

CMTIPhoneOSDevice::CMTIPhoneOSDevice(const SCreationParameters& params) : IDevice(params), Running(true)
{
    // The maker's result is adopted with its one reference. With no maker, or a null result,
    // FileSystem stays as the base class left it. setGameFileSystemMaker must therefore run before
    // the device is created.
    if (FileSystemMaker maker = GameFileSystemMaker.load()) {
        if (io::IFileSystem* game = maker())
            FileSystem = boost::intrusive_ptr<io::IFileSystem>(game, false);
    }

    if (!CIPhoneOSDevice::isEngGLViewInitialized()) {
        os::Printer::log("***************************", ELL_ERROR);
        os::Printer::log("*** ATTENTION READ THIS ***", ELL_ERROR);
        os::Printer::log("***************************", ELL_ERROR);
        os::Printer::log("EngGLViewer has not been initialized ! Make sure that your EAGLView derive from "
                         "EngGLViewer as this is where the context and framebuffers MUST be created for optimal "
                         "results!.",
                         ELL_ERROR);
        os::Printer::log("***************************", ELL_ERROR);
    }

    const core::stringc version = COSOperator::getUnameVersion();
    Operator = new COSOperator(version.c_str());
    os::Printer::log(version.c_str(), ELL_INFORMATION);

    // Done before the window, driver, GUI and scene are made, so relative paths opened in those
    // steps start from the resource directory.
    const std::string resources = CIPhoneOSDevice::getResourcePath();
    if (FileSystem && !resources.empty())
        FileSystem->changeWorkingDirectoryTo(resources.c_str());

    // Comes before createDriver so that the view's frame buffer is already set up when an OpenGL
    // ES driver is made. The null driver draws nothing and needs no window.
    if (CreationParams.driverType != EDT_NULL)
        createWindow();

    CursorControl = new CCursorControl(
        core::dimension2d<s32>((s32)CreationParams.windowSize[0], (s32)CreationParams.windowSize[1]), this);

    createDriver();
    createGUIAndScene();
}

CMTIPhoneOSDevice::~CMTIPhoneOSDevice() {}

// Passes the creation parameters to the view and then asks for the frame buffer; the settings come
// first because they are requests for that buffer. With no announced view there is nothing to set
// up. Each path returns true, and a failed frame buffer is reported in the log.
bool CMTIPhoneOSDevice::createWindow()
{
    IEngGLView* view = IEngGLView::EngViewInstance();
    if (!CIPhoneOSDevice::isEngGLViewInitialized() || !view)
        return true;
    if (CreationParams.multisample && CreationParams.multisampleLevel != 0) {
        view->setActivateMSAA(true);
        const u32 level = CreationParams.multisampleLevel;
        // The level is a step and not a sample count: 1 asks for 2 samples, 2 asks for 4, and
        // other levels ask for 0.
        view->setDesiredMSAA(level == 1 ? 2 : level == 2 ? 4 : 0);
    }
    view->setScreenScaleFactor(CreationParams.screenScale);
    view->setRequestedDepthBits(CreationParams.depthBits);
    view->setRequestedStencilBits(CreationParams.stencilBuffer ? 8 : 0);
    if (!view->createFrameBuffer())
        os::Printer::log("The GL view has no complete frame buffer", ELL_ERROR);
    return true;
}

// Leaves VideoDriver null when no maker is registered, the maker gives nothing or the type is not
// supported; createDeviceExMT turns that into a failed creation.
void CMTIPhoneOSDevice::createDriver()
{
    video::SVideoDriverMakers& makers = video::getVideoDriverMakers();
    switch (CreationParams.driverType) {
    case EDT_NULL:
        if (makers.createNullDriver)
            VideoDriver = makers.createNullDriver(this);
        break;
    case EDT_OGLES:
        if (makers.createOpenGLES2Driver)
            VideoDriver = makers.createOpenGLES2Driver(this);
        // ES 1.1 is the fallback, tried when the ES 2.0 maker is absent or returned null.
        if (!VideoDriver && makers.createOpenGLES1Driver)
            VideoDriver = makers.createOpenGLES1Driver(this);
        break;
    case EDT_UNAVAILABLE_1:
    case EDT_UNAVAILABLE_2:
        os::Printer::log("This driver is not available in OSX. Try OpenGL or Software renderer.", ELL_ERROR);
        break;
    default:
        os::Printer::log("Unable to create video driver of unknown type.", ELL_ERROR);
        break;
    }
}

void CMTIPhoneOSDevice::yield() { sched_yield(); }

void CMTIPhoneOSDevice::sleep(unsigned ms, bool pauseTimer)
{
    // Split because nanosleep rejects a nanosecond part of a full second or more: 2500 ms becomes
    // 2 s and 500000000 ns.
    timespec ts;
    ts.tv_sec = (time_t)(ms / 1000);
    ts.tv_nsec = (long)(ms % 1000) * 1000000L;
    // Remembers whether this call stops the timer, so a timer that was already stopped is not
    // started again at the end.
    const bool pause = pauseTimer && Timer && !Timer->isStopped();
    if (pause)
        Timer->stop();
    // When a signal interrupts the sleep, nanosleep writes the remaining time back into ts, so the
    // next pass sleeps just the rest. Any other error ends the loop.
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
    if (pause)
        Timer->start();
}

bool CMTIPhoneOSDevice::runImpl()
{
    os::Timer::tick();
    return Running;
}

CMTIPhoneOSDevice::CCursorControl::CCursorControl(const core::dimension2d<s32>& windowSize,
                                                  CMTIPhoneOSDevice* device)
    : CursorPos(0, 0), WindowSize(windowSize), InvWindowSize(0.0f, 0.0f), ReferenceRect(0, 0, 0, 0), Device(device),
      IsVisible(true), UseReferenceRect(false)
{
    // A zero dimension keeps its inverse at 0, so there is no division by zero and the relative
    // position on that axis is 0.
    if (WindowSize.Width != 0)
        InvWindowSize.Width = 1.0f / (f32)WindowSize.Width;
    if (WindowSize.Height != 0)
        InvWindowSize.Height = 1.0f / (f32)WindowSize.Height;
}

void CMTIPhoneOSDevice::CCursorControl::setVisible(bool visible)
{
    IsVisible = visible;
    if (IEngGLView* view = IEngGLView::EngViewInstance())
        view->showCursor(visible);
}

void CMTIPhoneOSDevice::CCursorControl::setPosition(f32 x, f32 y)
{
    // Scales fractions of the window to pixels: 0.5 of a width of 480 gives 240, and 1.0 gives
    // 480, one past the last column. The arguments are integers by then, so the integer overload
    // is chosen and this one does not call itself.
    setPosition(TruncateToInt((f32)WindowSize.Width * x), TruncateToInt((f32)WindowSize.Height * y));
}

void CMTIPhoneOSDevice::CCursorControl::setPosition(const core::position2d<s32>& pos)
{
    // Skips the warp when nothing changes; the overload taking two integers warps the view's
    // cursor each time.
    if (pos.X != CursorPos.X || pos.Y != CursorPos.Y)
        setPosition(pos.X, pos.Y);
}

void CMTIPhoneOSDevice::CCursorControl::setPosition(s32 x, s32 y)
{
    CursorPos.X = x;
    CursorPos.Y = y;
    if (IEngGLView* view = IEngGLView::EngViewInstance())
        view->warpCursor(x, y);
}

core::position2d<f32> CMTIPhoneOSDevice::CCursorControl::getRelativePosition()
{
    if (!UseReferenceRect)
        return core::position2d<f32>((f32)CursorPos.X * InvWindowSize.Width,
                                     (f32)CursorPos.Y * InvWindowSize.Height);
    // The stored rectangle always has a non-zero width and height.
    return core::position2d<f32>((f32)CursorPos.X / (f32)ReferenceRect.getWidth(),
                                 (f32)CursorPos.Y / (f32)ReferenceRect.getHeight());
}

void CMTIPhoneOSDevice::CCursorControl::setReferenceRect(core::rect<s32>* rect)
{
    if (!rect) {
        UseReferenceRect = false;
        return;
    }
    // Works on a copy, so the caller's rectangle is not altered and need not outlive the call.
    ReferenceRect = *rect;
    UseReferenceRect = true;
    // An odd size grows by one to become even, 479 to 480, and 0 becomes 1, because
    // getRelativePosition divides by these sizes.
    const s32 height = ReferenceRect.getHeight();
    if (height == 0 || (height & 1) != 0)
        ReferenceRect.LowerRightCorner.Y += 1;
    const s32 width = ReferenceRect.getWidth();
    if (width == 0 || (width & 1) != 0)
        ReferenceRect.LowerRightCorner.X += 1;
}

IDevice* createDeviceExMT(const SCreationParameters& params)
{
    CMTIPhoneOSDevice* device = new CMTIPhoneOSDevice(params);
    // A missing driver is a failure unless the null type was requested. Dropping the new device
    // gives up the reference from its creation, and the caller gets null; otherwise that reference
    // passes to the caller.
    if (!device->getVideoDriver() && params.driverType != EDT_NULL) {
        device->drop();
        return nullptr;
    }
    return device;
}

} // namespace eng
