#include "Game/platform/linux/ClientApp.h"

#include "Game/platform/linux/AudioOutputs.h"
#include "Game/platform/linux/ClientShell.h"
#include "Game/platform/linux/LibraryLogs.h"
#include "Game/platform/linux/RasteriserThreads.h"
#include "Game/platform/linux/SimulatedTime.h"
#include "Game/platform/linux/WorkingDirectoryScope.h"
#include "Game/game/RunLogLevel.h"
#include "base/thread/Logger.h"
#include "eng/os/CLogger.h"

#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace platform {

namespace {
// The run's log level for the logger and the game's start-up; the earlier ones back afterwards
// (a test runs several clients in one process).
class RunLogLevelScope {
public:
    explicit RunLogLevelScope(int level)
        : m_loggerLevel(Logger::instance()->GetLevel()), m_gameLevel(g_runLogLevel)
    {
        Logger::instance()->SetLevel(level);
        g_runLogLevel = level;
    }
    ~RunLogLevelScope()
    {
        Logger::instance()->SetLevel(m_loggerLevel);
        g_runLogLevel = m_gameLevel;
    }
    RunLogLevelScope(const RunLogLevelScope&) = delete;
    RunLogLevelScope& operator=(const RunLogLevelScope&) = delete;

private:
    int m_loggerLevel;
    int m_gameLevel;
};

} // namespace

ClientApp::ClientApp(const ClientOptions& options) : m_options(options) {}

ClientApp::~ClientApp() {}

int ClientApp::Run()
{
    // A run on a test's frame clock animates and draws its random numbers on the run's own terms.
    std::optional<SimulatedTimeScope> simulated;
    if (m_loop.Simulated())
        simulated.emplace(m_loop.NowFunction());
    // The client works in its resource directory; the process's own is back afterwards.
    WorkingDirectoryScope workingDirectory;
    std::string warning;
    RunLogLevelScope logLevel(RunLogLevel(m_options, std::getenv("REEF_LOG_LEVEL"), warning));
    if (!warning.empty())
        LOG_W("%s", warning.c_str());
    // The engine's messages (texture loads, shaders, materials) go to this log too.
    eng::os::ScopedPrinterLogger engineLog;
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
    // SDL's and ALSA's own messages (a line per device ALSA tries without a sound card) go to
    // the debug level; the client says what matters itself.
    ScopedLibraryLogs libraryLogs;
    AudioOutputSelection audio(m_options.headless);
    FitRasteriserThreads(config.width, config.height);
    ClientShell shell(m_view);
    return shell.Run(config);
}

} // namespace platform
