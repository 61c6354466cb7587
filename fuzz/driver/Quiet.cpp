// Linked into every fuzz target and replayer: the log is silenced before the first input, so a
// target spends its time parsing rather than writing lines.
#include "base/thread/Logger.h"

namespace {
const bool kQuiet = [] {
    Logger::instance()->SetLevel(-1);
    return true;
}();
} // namespace
