/*
 * Hooks the movie player's global log and file-opening callbacks for the lifetime of a test
 * object. The callbacks are plain functions without an object, so captured lines, movies and open
 * counts live in function-local statics that the constructors clear.
 */
#include "support/PlayerTestKit.h"

#include "fplayer/src/base/ut_file.h"
#include "fplayer/src/base/ut_misc.h"
#include "fplayer/src/fplayer/player.h"

namespace testkit {

namespace {
void capture(bool error, const char* message)
{
    PlayerLog::lines().push_back(std::string(error ? "E:" : "M:") + message);
}
} // namespace

PlayerLog::PlayerLog()
{
    // Clearing here rather than in the destructor drops an earlier test's lines yet leaves them
    // readable after the capture ends.
    lines().clear();
    fplayer::register_log_callback(capture);
}

PlayerLog::~PlayerLog()
{
    fplayer::register_log_callback(fplayer::standard_logger);
}

std::vector<std::string>& PlayerLog::lines()
{
    static std::vector<std::string> s;
    return s;
}

int PlayerLog::errors() const
{
    int n = 0;
    // Searching backwards from position 0 matches only a leading "E:", not one inside a message.
    for (const auto& l : lines())
        n += l.rfind("E:", 0) == 0;
    return n;
}

int PlayerLog::count(const std::string& text) const
{
    int n = 0;
    for (const auto& l : lines())
        n += l.find(text) != std::string::npos;
    return n;
}

MemoryMovies::MemoryMovies()
{
    files().clear();
    openCounts().clear();
    fplayer::register_file_opener_callback(open);
}

MemoryMovies::~MemoryMovies()
{
    fplayer::register_file_opener_callback(nullptr);
}

std::map<std::string, SwfWriter::Bytes>& MemoryMovies::files()
{
    static std::map<std::string, SwfWriter::Bytes> s;
    return s;
}

std::map<std::string, int>& MemoryMovies::openCounts()
{
    static std::map<std::string, int> s;
    return s;
}

fplayer::ut_file* MemoryMovies::open(const char* path)
{
    // An unknown path gives null and is not counted as an open.
    auto it = files().find(path);
    if (it == files().end())
        return nullptr;
    openCounts()[path]++;
    return new fplayer::ut_file(fplayer::ut_file::memory_buffer, (int)it->second.size(), it->second.data());
}

} // namespace testkit
