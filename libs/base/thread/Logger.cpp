#include "base/thread/Logger.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace {
constexpr size_t kMessageMax = 1023; // at most 1,022 characters

const char* ColourOf(char letter)
{
    switch (letter) {
    case 'E': return "\x1b[1;34m";
    case 'W': return "\x1b[22;31m";
    case 'N':
    case 'C': return "\x1b[01;33m";
    case 'I': return "\x1b[22;32m";
    case 'S': return "";
    default: return "\x1b[0m";
    }
}

const char* BaseName(const char* path)
{
    const char* slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}
} // namespace

Logger::Logger() = default;
Logger::~Logger() = default;

int Logger::Rank(char letter)
{
    switch (letter) {
    case 'S':
    case 'C': return 0;
    case 'E': return 1;
    case 'W': return 2;
    case 'N': return 3;
    case 'I': return 4;
    default: return 5;
    }
}

std::string Logger::FormatLine(char letter, const char* file, const char* function, int line, const char* message,
                               int discarded, bool withTime)
{
    std::string out;
    if (letter != 'S') {
        out += letter == 'C' ? 'N' : letter;
        out += '|';
        if (withTime) {
            char stamp[32];
            time_t now = time(nullptr);
            tm utc;
            gmtime_r(&now, &utc);
            strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &utc);
            out += stamp;
            out += '|';
        }
    }
    out += message;
    if (letter == 'E') {
        char suffix[512];
        std::snprintf(suffix, sizeof suffix, " (FILE:%s FUN:%s LINE:%u)", BaseName(file ? file : ""),
                      function ? function : "", static_cast<unsigned>(line));
        out += suffix;
    }
    if (discarded > 0) {
        char note[32];
        std::snprintf(note, sizeof note, " (discard: %d)", discarded);
        out += note;
    }
    out += '\n';
    return out;
}

void Logger::Log(const char* file, const char* function, int line, char letter, const char* format, ...)
{
    Logger* self = instance();
    if (self->m_level.load(std::memory_order_relaxed) < Rank(letter))
        return;
    char message[kMessageMax];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof message, format, args);
    va_end(args);
    self->Write(file, function, line, letter, message);
}

void Logger::Write(const char* file, const char* function, int line, char letter, const char* message)
{
    int discarded = m_discarded.exchange(0);
    std::string text = FormatLine(letter, file, function, line, message, discarded, m_console);
    if (!m_console)
        return;
    std::fputs(ColourOf(letter), stdout);
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}
