#pragma once
#include "Game/platform/linux/ClientOptions.h"
#include "Game/platform/linux/EngGLView.h"
#include "Game/platform/linux/FrameLoop.h"
#include "Game/platform/linux/GLContext.h"
#include "Game/platform/linux/PlatformPaths.h"

namespace platform {

// The reef process: paths, the GL view (a window when one can be had, else headless) and
// the shell that runs the UI thread while the game thread plays.
class ClientApp {
public:
    explicit ClientApp(const ClientOptions& options);
    ~ClientApp();

    // Returns the process exit status.
    int Run();

    const PlatformPaths& Paths() const { return m_paths; }
    GLContext& Context() { return m_view.getContext(); }
    EngGLView& View() { return m_view; }
    // The game thread's frame clock and sleep.
    FrameLoop& Loop() { return m_loop; }

private:
    ClientOptions m_options;
    PlatformPaths m_paths;
    EngGLView m_view;
    FrameLoop m_loop;
};

} // namespace platform
