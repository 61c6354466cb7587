#include "Game/platform/linux/ClientApp.h"

#include "Game/platform/linux/AudioOutputs.h"
#include "Game/platform/linux/ClientShell.h"

namespace platform {

ClientApp::ClientApp(const ClientOptions& options) : m_options(options) {}

ClientApp::~ClientApp() {}

int ClientApp::Run()
{
    if (!m_paths.Init(m_options.dataDir, m_options.userDir))
        return 1;
    ShellConfig config;
    config.headless = m_options.headless;
    config.frames = m_options.frames;
    config.width = m_options.width;
    config.height = m_options.height;
    config.api = m_options.api;
    config.resourceDir = m_paths.ResourceDir();
    config.userDir = m_paths.UserDir();
    config.documentsDir = m_paths.DocumentsDir();
    config.cachesDir = m_paths.CachesDir();
    config.tmpDir = m_paths.TmpDir();
    config.model = m_options.model;
    config.now = m_loop.NowFunction();
    config.sleep = m_loop.SleepFunction();
    AudioOutputSelection audio(m_options.headless);
    ClientShell shell(m_view);
    return shell.Run(config);
}

} // namespace platform
