#pragma once
#include "fplayer/src/base/ut_string.h"

#include <cstdint>

namespace fplayer {

namespace ut_timer {
int64_t get_ticks();
// Seconds since 1970, 64 bits wide; from the hook when one is set (tests pick the time).
int64_t get_systime();
typedef int64_t (*systime_hook)();
void set_systime_hook(systime_hook hook);
int64_t get_time(int64_t t);
int get_date(int64_t t);
int get_day(int64_t t);
int get_hours(int64_t t);
int get_minutes(int64_t t);
int get_seconds(int64_t t);
int get_month(int64_t t);
int get_year(int64_t t);
int get_fullyear(int64_t t);
int get_milli(int64_t t);
} // namespace ut_timer

namespace ut_random {
uint32_t next_random();
// Back to the initial state (tests).
void reset_generator();
} // namespace ut_random

// Plug-in libraries cannot be loaded here: every instance is inert.
class ut_loadlib {
public:
    explicit ut_loadlib(const char* name);
    ~ut_loadlib() {}
    void* get_function(const char*) { return nullptr; }
    const ut_string& file_name() const { return m_file_name; }

private:
    ut_string m_file_name;
    [[maybe_unused]] void* m_handle = nullptr;
};

bool ut_types_validate();

// Player log.
typedef void (*log_callback)(bool error, const char* message);
void register_log_callback(log_callback callback);
log_callback get_log_callback();
void standard_logger(bool error, const char* message);
void log_msg(const char* format, ...) __attribute__((format(printf, 1, 2)));
void log_error(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace fplayer
