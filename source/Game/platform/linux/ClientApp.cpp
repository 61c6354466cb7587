#include "Game/platform/linux/ClientApp.h"

#include "base/thread/Logger.h"

#include <SDL2/SDL.h>

namespace platform {

ClientApp::ClientApp(const ClientOptions& options) : m_options(options) {}

ClientApp::~ClientApp() { m_context.Destroy(); }

bool ClientApp::OpenContext()
{
    GLContextParams params;
    params.width = m_options.width;
    params.height = m_options.height;
    params.api = m_options.api;
    if (!m_options.headless) {
        params.headless = false;
        if (m_context.Create(params))
            return true;
        LOG_N("no window can be made: running headless");
    }
    params.headless = true;
    return m_context.Create(params);
}

bool ClientApp::Frame()
{
    bool open = true;
    if (!m_context.IsHeadless()) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            if (event.type == SDL_QUIT)
                open = false;
        }
    }
    if (const auto* gl = m_context.GLES2()) {
        gl->ClearColor(0.f, 0.f, 0.f, 1.f);
        gl->Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    } else if (const auto* gl1 = m_context.GLES1()) {
        gl1->ClearColor(0.f, 0.f, 0.f, 1.f);
        gl1->Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    }
    m_context.Present();
    return open;
}

int ClientApp::Run()
{
    if (!m_paths.Init(m_options.dataDir, m_options.userDir))
        return 1;
    if (!OpenContext())
        return 1;
    const uint32_t start = FrameLoop::MonotonicMS();
    const uint64_t frames = m_loop.Run([this] { return Frame(); }, m_options.frames);
    LOG_N("%llu frames in %u ms", static_cast<unsigned long long>(frames), FrameLoop::MonotonicMS() - start);
    m_context.Destroy();
    return 0;
}

} // namespace platform
