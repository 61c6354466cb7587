/*
 * Gathers small services for the player: clock and calendar queries, a pseudo-random generator, a
 * library loader that loads nothing and a log with a replaceable sink. The calendar getters take
 * whole seconds and convert them to local time on each call. The hook, the generator and the log
 * sink are file-level state shared by all callers, so a change made by one is seen by the rest.
 */
#include "fplayer/src/base/ut_misc.h"

#include <sys/time.h>

#include <cstdarg>
#include <cstdio>
#include <ctime>

namespace fplayer {

namespace ut_timer {

// Wall-clock milliseconds, so the value follows changes to the system clock: 2 s and 500,000 us
// give 2500.
int64_t get_ticks()
{
    struct timeval tv;
    gettimeofday(&tv, nullptr);
    return (int64_t)tv.tv_sec * 1000 + (int64_t)tv.tv_usec / 1000;
}

namespace {
systime_hook s_systime_hook = nullptr;
}

void set_systime_hook(systime_hook hook) { s_systime_hook = hook; }

int64_t get_systime()
{
    return s_systime_hook ? s_systime_hook() : (int64_t)std::time(nullptr);
}

int64_t get_time(int64_t t)
{
    return t * 1000;
}

static struct tm local(int64_t t)
{
    const time_t tt = (time_t)t;
    struct tm out {};
    // localtime_r need not read the zone again; the zone of the moment of the call counts.
    tzset();
    localtime_r(&tt, &out);
    return out;
}

int get_date(int64_t t) { return local(t).tm_mday; }
int get_day(int64_t t) { return local(t).tm_wday; }
int get_hours(int64_t t) { return local(t).tm_hour; }
int get_minutes(int64_t t) { return local(t).tm_min; }
int get_seconds(int64_t t) { return local(t).tm_sec; }
// Counted from 0 as in struct tm, so January is 0.
int get_month(int64_t t) { return local(t).tm_mon; }
int get_year(int64_t t) { return local(t).tm_year; }
int get_fullyear(int64_t t) { return local(t).tm_year + 1900; }
// Times hold whole seconds, so there is no fraction to report.
int get_milli(int64_t) { return 0; }

} // namespace ut_timer

namespace ut_random {

namespace {
struct generator {
    uint32_t lag[8];
    uint32_t carry;
    uint32_t index;
};
const generator s_initial = {
    {0x0ECE59F5u, 0x7BE3FAADu, 0x927D4636u, 0x6DC8F60Bu, 0x123C5E6Fu, 0xA7CFA077u, 0x2BEC5B77u, 0xB0DF8DF6u},
    362436u,
    7u};
generator s_generator = s_initial;
} // namespace

// Multiply-with-carry over eight lags: the high half of each 64-bit result is carried into the
// next call. From the initial index 7, the first call wraps to lag[0].
uint32_t next_random()
{
    generator& g = s_generator;
    g.index = (g.index + 1) & 7;
    const uint64_t t = 716514398ull * g.lag[g.index] + g.carry;
    g.carry = (uint32_t)(t >> 32);
    uint32_t x = (uint32_t)t + g.carry;
    // A sum smaller than the carry just added has wrapped past 32 bits, so both x and the carry
    // are bumped.
    if (x < g.carry) {
        x += 1;
        g.carry += 1;
    }
    g.lag[g.index] = 0xFFFFFFFEu - x;
    return g.lag[g.index];
}

void reset_generator()
{
    s_generator = s_initial;
}

} // namespace ut_random

ut_loadlib::ut_loadlib(const char* name)
{
    m_file_name = ut_string("lib") + (name ? name : "");
    m_file_name += ".so";
    std::printf("can't load shared library '%s'\n", m_file_name.c_str());
}

bool ut_types_validate()
{
    return true;
}

namespace {
log_callback s_log_callback = standard_logger;
char s_buffer[500];

// Text beyond 499 characters is cut off. The callback receives a shared buffer that the next
// message overwrites.
void emit(bool error, const char* format, va_list args)
{
    if (!s_log_callback)
        return;
    std::vsnprintf(s_buffer, sizeof(s_buffer), format, args);
    s_log_callback(error, s_buffer);
}
} // namespace

void register_log_callback(log_callback callback)
{
    s_log_callback = callback;
}

log_callback get_log_callback()
{
    return s_log_callback;
}

void standard_logger(bool error, const char* message)
{
    std::fputs(message, error ? stderr : stdout);
}

void log_msg(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    emit(false, format, args);
    va_end(args);
}

void log_error(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    emit(true, format, args);
    va_end(args);
}

} // namespace fplayer
