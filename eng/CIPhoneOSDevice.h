#pragma once
#include <string>

namespace eng {

// Process-wide link between the engine and the platform's GL view.
class CIPhoneOSDevice {
public:
    // Called by the GL view once its context is made.
    static void engGLViewHasBeenInitialized();
    static bool isEngGLViewInitialized();
    // Presents the frame through the shared GL view (the video drivers call it to swap).
    // Nothing happens before a view announced itself or after the last one went.
    static void flush();

    // The directory the device's file system starts in (the game's resources); the
    // platform sets it before the device is made. Empty: left as it is.
    static void setResourcePath(const char* path);
    static std::string getResourcePath();

    // Forgets that a view was initialised (tests).
    static void resetEngGLViewInitialized();
};

} // namespace eng
