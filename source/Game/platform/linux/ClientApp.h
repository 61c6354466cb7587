#pragma once
#include "Game/platform/linux/ClientOptions.h"
#include "Game/platform/linux/FrameLoop.h"
#include "Game/platform/linux/GLContext.h"
#include "Game/platform/linux/PlatformPaths.h"

namespace platform {

// The reef process: paths, the GL context (a window when one can be had, else headless)
// and the frame loop.
class ClientApp {
public:
    explicit ClientApp(const ClientOptions& options);
    ~ClientApp();

    // Returns the process exit status.
    int Run();

    const PlatformPaths& Paths() const { return m_paths; }
    GLContext& Context() { return m_context; }
    FrameLoop& Loop() { return m_loop; }

private:
    bool OpenContext();
    // One frame: window events, clear, present. False once the window was closed.
    bool Frame();

    ClientOptions m_options;
    PlatformPaths m_paths;
    GLContext m_context;
    FrameLoop m_loop;
};

} // namespace platform
