/*
 * Formats log lines on the calling thread and queues them for a worker, which echoes them to the
 * console and writes them to a daily file or to syslog. Log filters by rank, takes a string from a
 * small pool and lets AppendLine fill it; the queue then owns the string until Step has written it
 * and GiveBack returns it to the pool. When the thread is stopped, Log bypasses the queue and
 * prints to the console itself. Later stages learn a line's kind from its first character alone.
 */
#include "base/thread/Logger.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <syslog.h>
#include <unistd.h>

namespace {
constexpr size_t kMessageMax = 1023; // at most 1,022 characters
constexpr size_t kQueueMax = 1000;   // beyond this, ranks 3+ are dropped

const char* BaseName(const char* path)
{
    const char* slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

// Length of text[0, n) without a last character that lost its tail.
size_t WholeCharacters(const char* text, size_t n)
{
    size_t start = n;
    while (start > 0 && (static_cast<unsigned char>(text[start - 1]) & 0xC0) == 0x80)
        --start;
    if (start == 0)
        return n;
    const unsigned char lead = static_cast<unsigned char>(text[start - 1]);
    // The lead byte tells how long the character should be. With n = 10 and a text ending in E2
    // 82, the lead is at 8, 3 bytes are needed and 2 are there, so 8 is returned.
    const size_t need = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    return n - (start - 1) < need ? start - 1 : n;
}

// gmtime_r fills the caller's own struct, so logging threads and the worker can call this at the
// same time.
std::tm UtcNow()
{
    time_t now = time(nullptr);
    std::tm utc;
    gmtime_r(&now, &utc);
    return utc;
}
} // namespace

Logger::Logger() : m_colour(isatty(STDOUT_FILENO) == 1) {}

Logger::~Logger()
{
    // Stop comes first because the worker uses both the queue and the pool that are emptied next.
    Stop();
    m_queue.DrainWith([](std::string* s) { delete s; });
    for (int i = 0; i < m_poolCount; ++i)
        delete m_pool[i];
    m_poolCount = 0;
}

// A lower rank is more urgent, and Log keeps a line whose rank does not exceed the level: level 4
// keeps 'I' but drops 'D' (7) and unknown letters (5).
int Logger::Rank(char letter)
{
    switch (letter) {
    case 'S':
    case 'C': return 0;
    case 'E': return 1;
    case 'W': return 2;
    case 'N': return 3;
    case 'I': return 4;
    case 'D': return 7;
    default: return 5;
    }
}

const char* Logger::ColourOf(char letter)
{
    switch (letter) {
    case 'S': return "";
    case 'E': return "\x1b[1;34m";
    case 'W': return "\x1b[22;31m";
    case 'N':
    case 'C': return "\x1b[01;33m";
    case 'I': return "\x1b[22;32m";
    default: return "\x1b[0m";
    }
}

void Logger::AppendLine(std::string& out, char letter, const char* file, const char* function, int line,
                        const char* message, int discarded, bool withTime)
{
    if (letter != 'S') {
        // 'C' is written as 'N' because SysLogText reads the letter back from the line and knows
        // no 'C'.
        out += letter == 'C' ? 'N' : letter;
        out += '|';
        if (withTime) {
            char stamp[32];
            std::tm utc = UtcNow();
            strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &utc);
            out += stamp;
            out += '|';
        }
    }
    out.append(message, strnlen(message, kMessageMax - 1));
    if (letter == 'E') {
        char suffix[64];
        const char* base = BaseName(file ? file : "");
        out += " (FILE:";
        out += base;
        out += " FUN:";
        out += function ? function : "";
        std::snprintf(suffix, sizeof suffix, " LINE:%u)", static_cast<unsigned>(line));
        out += suffix;
    }
    if (discarded > 0) {
        char note[32];
        std::snprintf(note, sizeof note, " (discard: %d)", discarded);
        out += note;
    }
    out += '\n';
}

std::string Logger::FormatLine(char letter, const char* file, const char* function, int line, const char* message,
                               int discarded, bool withTime)
{
    std::string out;
    AppendLine(out, letter, file, function, line, message ? message : "", discarded, withTime);
    return out;
}

void Logger::Log(const char* file, const char* function, int line, char letter, const char* format, ...)
{
    Logger* self = instance();
    const int rank = Rank(letter);
    if (self->m_level.load(std::memory_order_relaxed) < rank)
        return;
    // Errors and warnings (ranks 0 to 2) are queued however long the backlog is; the rest are only
    // counted.
    if (rank >= 3 && self->m_queue.Size() > kQueueMax) {
        self->m_discarded.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    // Read and zeroed in one step, so each drop is reported once, by the next line that gets
    // through: after three drops it ends in " (discard: 3)".
    const int discarded = self->m_discarded.exchange(0, std::memory_order_relaxed);

    char message[kMessageMax];
    message[0] = 0;
    if (format) {
        va_list args;
        va_start(args, format);
        const int full = std::vsnprintf(message, sizeof message, format, args);
        va_end(args);
        // A cut message must not end in part of a character.
        if (full >= static_cast<int>(sizeof message))
            message[WholeCharacters(message, kMessageMax - 1)] = 0;
    }

    std::string* text = self->TakeString();
    AppendLine(*text, letter, file, function, line, message, discarded, self->m_console.load());
    // Enqueue hands the string over, so it must not be touched afterwards; on the stopped path it
    // is still ours to give back.
    if (self->GetState() != kStopped) {
        self->m_queue.Enqueue(text);
        return;
    }
    self->Console(*text, letter == 'C' ? 'N' : letter);
    self->GiveBack(text);
}

void Logger::Console(const std::string& line, char letter)
{
    if (!m_console.load())
        return;
    // The worker passes 0, having only the finished line to tell the colour from.
    if (letter == 0)
        letter = line.empty() ? 0 : line[0];
    if (m_colour.load())
        std::fputs(ColourOf(letter), stdout);
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
}

std::string* Logger::TakeString()
{
    std::string* s = nullptr;
    m_poolLock.WriteLock();
    if (m_poolCount > 0)
        s = m_pool[--m_poolCount];
    m_poolLock.WriteUnlock();
    // Allocated after the lock is released, so the lock covers only the pool's array and count.
    return s ? s : new std::string();
}

void Logger::GiveBack(std::string* s)
{
    s->clear();
    m_poolLock.WriteLock();
    if (m_poolCount < kPoolSize) {
        m_pool[m_poolCount++] = s;
        s = nullptr;
    }
    m_poolLock.WriteUnlock();
    // A pooled string has left s null, which makes this a no-op; with the pool full, the string is
    // freed here, outside the lock.
    delete s;
}

std::string Logger::LogFilePath(const std::tm& utc) const
{
    char date[32];
    strftime(date, sizeof date, "%Y_%m_%d", &utc);
    std::string path = m_directory.str();
    path += '/';
    path += m_name.str();
    path += '.';
    path += date;
    path += ".log";
    return path;
}

void Logger::SwitchFile(const std::tm& utc)
{
    if (m_logFile.is_open())
        m_logFile.close();
    // Drops error flags left by an earlier failed write or close, so they do not outlast the
    // switch.
    m_logFile.clear();
    m_logFile.open(LogFilePath(utc), std::ios::out | std::ios::app | std::ios::binary);
}

std::string Logger::SysLogText(const std::string& line, bool console, int* priority, bool* untyped)
{
    const char c = line.empty() ? 0 : line[0];
    int prio;
    bool known = true;
    switch (c) {
    case 'A':
    case 'N': prio = LOG_NOTICE; break;
    case 'D': prio = LOG_DEBUG; break;
    case 'E': prio = LOG_ERR; break;
    case 'I': prio = LOG_INFO; break;
    case 'W': prio = LOG_WARNING; break;
    default:
        prio = LOG_ERR;
        known = false;
        break;
    }
    if (priority)
        *priority = prio;
    if (untyped)
        *untyped = !known;
    // With the console on, lines carry a time stamp, which syslog adds itself, so only the part
    // after the last bar is kept: "I|time|joined" gives "joined". 'A' lines and unknown letters
    // stay whole.
    if (known && console && c != 'A') {
        size_t bar = line.rfind('|');
        if (bar != std::string::npos)
            return line.substr(bar + 1);
    }
    return line;
}

int Logger::FileStep(long waitMS)
{
    std::tm utc = UtcNow();
    // The day is the UTC day of the month. _Finish sets m_currentDay to 0, which no date has, so
    // the first step after it opens a file again.
    if (utc.tm_mday != m_currentDay) {
        SwitchFile(utc);
        m_currentDay = utc.tm_mday;
    }
    std::string* line = nullptr;
    if (m_queue.Dequeue(line, waitMS) != 0)
        return 0;
    Console(*line, 0);
    m_logFile << *line;
    m_logFile.flush();
    GiveBack(line);
    return 1;
}

int Logger::SysLogStep(long waitMS)
{
    std::string* line = nullptr;
    if (m_queue.Dequeue(line, waitMS) != 0)
        return 0;
    Console(*line, 0);
    int priority = LOG_ERR;
    bool untyped = false;
    std::string text = SysLogText(*line, m_console.load(), &priority, &untyped);
    // The text goes in as an argument, never as the format, so a percent sign in a message is
    // printed as it stands.
    if (untyped)
        syslog(priority, "(%s)%s", "error log type", text.c_str());
    else
        syslog(priority, "%s", text.c_str());
    GiveBack(line);
    return 1;
}

int Logger::Step(long waitMS) { return m_file.load() ? FileStep(waitMS) : SysLogStep(waitMS); }

int Logger::_Prepare()
{
    // openlog may keep the pointer instead of copying the name, so m_name must stay unchanged
    // until closelog.
    openlog(m_name.c_str(), LOG_PID, LOG_LOCAL0);
    return 0;
}

int Logger::_Kernel()
{
    // The wait is bounded, so control returns to the thread even when no line arrives.
    Step(1000);
    return 0;
}

int Logger::_Finish()
{
    // The thread has ended: write what is already queued without waiting.
    while (Step(0) != 0) {
    }
    if (m_logFile.is_open())
        m_logFile.close();
    m_currentDay = 0;
    // Frees strings that other threads queued after the loop above found the queue empty.
    m_queue.DrainWith([](std::string* s) { delete s; });
    m_poolLock.WriteLock();
    int count = m_poolCount;
    std::string* pool[kPoolSize];
    // The pointers are copied out and the count zeroed under the lock, so the deletes can run
    // without it.
    std::memcpy(pool, m_pool, sizeof pool);
    m_poolCount = 0;
    m_poolLock.WriteUnlock();
    for (int i = 0; i < count; ++i)
        delete pool[i];
    closelog();
    return 0;
}
