#include "eng/os/CLogger.h"
#include "eng/os/Printer.h"

#include "base/thread/Logger.h"

#include <gtest/gtest.h>

#include <string>

namespace {
namespace test_EngineLoggerTest {

using namespace eng;

// What the client's log printed while `body` ran (the logger thread is not running in tests).
template <class F>
std::string printed(F body)
{
    testing::internal::CaptureStdout();
    body();
    return testing::internal::GetCapturedStdout();
}

// Engine messages reach the client's log: errors (and the material system's level 5) as error
// lines, warnings as warnings, information as debug lines; the logger's own level and the
// client's level both filter.
TEST(EngineLogger, EngineLevelsBecomeClientLogLines)
{
    const int saved = Logger::instance()->GetLevel();
    struct Case {
        ELOG_LEVEL message, logger;
        int clientLevel;
        const char* prefix; // null: nothing written
    };
    const Case cases[] = {
        {ELL_ERROR, ELL_INFORMATION, 6, "E|"},
        {ELL_MATERIAL, ELL_INFORMATION, 6, "E|"},
        {ELL_WARNING, ELL_INFORMATION, 6, "W|"},
        {ELL_INFORMATION, ELL_INFORMATION, 6, nullptr},
        {ELL_INFORMATION, ELL_INFORMATION, 7, "D|"},
        {ELL_WARNING, ELL_ERROR, 6, nullptr},
        {ELL_ERROR, ELL_NONE, 6, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "message " << c.message << ", logger " << c.logger << ", client "
                                        << c.clientLevel);
        Logger::instance()->SetLevel(c.clientLevel);
        CLogger logger(c.logger);
        const std::string out = printed([&] {
            logger.log("plain", c.message);
            logger.log("caption", "detail", c.message);
        });
        const std::string formatted = printed([&] {
            ILogger* previous = os::Printer::Logger;
            os::Printer::Logger = &logger;
            os::Printer::logf(c.message, "loading %s: corrupt header", "a.png");
            os::Printer::Logger = previous;
        });
        if (!c.prefix) {
            EXPECT_EQ(out, "");
            EXPECT_EQ(formatted, "");
            continue;
        }
        EXPECT_EQ(out.rfind(c.prefix, 0), 0u) << out;
        EXPECT_NE(out.find("plain"), std::string::npos) << out;
        EXPECT_NE(out.find("caption: detail"), std::string::npos) << out;
        EXPECT_EQ(formatted.rfind(c.prefix, 0), 0u) << formatted;
        EXPECT_NE(formatted.find("loading a.png: corrupt header"), std::string::npos) << formatted;
    }
    Logger::instance()->SetLevel(saved);
}

// The installer puts its logger in only where none is, and takes it out again.
TEST(EngineLogger, TheInstallerLeavesAnotherLoggerInPlace)
{
    ASSERT_EQ(os::Printer::Logger, nullptr);
    {
        os::ScopedPrinterLogger scope;
        EXPECT_TRUE(scope.installed());
        ASSERT_NE(os::Printer::Logger, nullptr);
        EXPECT_EQ(os::Printer::getLogLevel(), ELL_INFORMATION);
        ILogger* ours = os::Printer::Logger;
        {
            os::ScopedPrinterLogger nested;
            EXPECT_FALSE(nested.installed());
        }
        EXPECT_EQ(os::Printer::Logger, ours);
    }
    EXPECT_EQ(os::Printer::Logger, nullptr);
}

} // namespace test_EngineLoggerTest
} // namespace
