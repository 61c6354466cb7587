#pragma once

// The one way to stop on a programming error: the message names the source file and line, goes to
// standard error unbuffered, and the process aborts. Never for outside input: bad input is a logged
// error and a failure status.
namespace base {
[[noreturn]] void Fatal(const char* file, int line, const char* format, ...) __attribute__((format(printf, 3, 4)));
} // namespace base

// REEF_FATAL("what %d", n): always stops.
#define REEF_FATAL(...) ::base::Fatal(__FILE__, __LINE__, __VA_ARGS__)
// REEF_CHECK(cond, "what %d", n): stops when cond is false; the message says which condition failed.
#define REEF_CHECK(cond, ...) ((cond) ? (void)0 : ::base::Fatal(__FILE__, __LINE__, __VA_ARGS__))
