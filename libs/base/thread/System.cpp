/*
 * Supplies clocks and random numbers drawn from rand(). Application time is the current clock,
 * which can be replaced, minus a stored start value; stamp time builds on it once a stamp start is
 * set. Seeding respects a nonzero run seed, which makes the sequence repeatable. Init or
 * SetAppClock has to run first to give application time its start.
 */
#include "base/thread/System.h"

#include "base/thread/OS.h"

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <sys/time.h>
#include <unistd.h>

#include <utility>

std::atomic<int64_t> System::s_appStartTime{0};
std::atomic<int32_t> System::s_realTime{0};

namespace {
uint32_t s_runSeed = 0;
std::function<uint32_t()> s_appClock;
int64_t s_stampStart = 0;

uint32_t AppNow()
{
    return s_appClock ? s_appClock() : System::CurrentTimeMillis();
}

const char kAlphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
const char kDigits[] = "0123456789";
} // namespace

void System::Init()
{
    SRand();
    // A run's clock started the count when it was set: the start does not hang on when this runs.
    if (!s_appClock)
        s_appStartTime = static_cast<int64_t>(AppNow());
}

void System::SetRunSeed(uint32_t seed)
{
    s_runSeed = seed;
    if (seed != 0)
        srand(seed);
}

void System::SetAppClock(std::function<uint32_t()> clock)
{
    s_appClock = std::move(clock);
    // Read after the move, so the start comes from the new clock and GetAppTime begins again near
    // zero.
    s_appStartTime = static_cast<int64_t>(AppNow());
}

void System::SetStampStart(int64_t seconds)
{
    s_stampStart = seconds;
}

int64_t System::GetStampTime()
{
    if (s_stampStart == 0)
        return static_cast<int64_t>(time(nullptr));
    // Whole seconds only: a start of 1000 and 2500 ms of application time give 1002.
    return s_stampStart + GetAppTime() / 1000;
}

void System::SRandOnThreadStart()
{
    if (s_runSeed == 0)
        SRand();
}

void System::Free() {}

void System::SRand()
{
    if (s_runSeed != 0) {
        srand(s_runSeed);
        return;
    }
    timeval tv;
    gettimeofday(&tv, nullptr);
    uint32_t seed = static_cast<uint32_t>(tv.tv_sec) + static_cast<uint32_t>(tv.tv_usec);
    // If the device cannot be opened, the time of day alone makes the seed.
    int fd = open("/dev/urandom", O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        for (int i = 0; i < 512; ++i) {
            uint32_t word = 0;
            if (read(fd, &word, sizeof word) > 0)
                seed += word;
        }
        close(fd);
    }
    srand(seed);
}

void System::Update() { s_realTime = static_cast<int32_t>(time(nullptr)); }

int System::GetRealTime() { return s_realTime.load(std::memory_order_relaxed); }

uint32_t System::CurrentTimeMillis() { return OS::GetTimeMS(); }

uint32_t System::GetAppTime()
{
    // Unsigned subtraction survives the wrap: start 0xFFFFFFF0 and clock 0x10 give 32 ms.
    return AppNow() - static_cast<uint32_t>(s_appStartTime.load(std::memory_order_relaxed));
}

int System::Rand() { return rand(); }

unsigned System::Rand(unsigned a, unsigned b)
{
    if (a == b)
        return a;
    unsigned lo = a < b ? a : b;
    unsigned hi = a < b ? b : a;
    // Rand(10, 5) has lo 5 and hi 10, so a remainder of 0 to 4 yields 5 to 9. Equal bounds
    // returned above, or this would divide by zero.
    return lo + static_cast<unsigned>(rand()) % (hi - lo);
}

float System::Randf(float a, float b)
{
    float lo = a < b ? a : b;
    float hi = a < b ? b : a;
    const float k = 65535.0f / 2147483648.0f;
    // The masked value less 32767 lies in -32767 to 32768; scaled and made positive, r stays at or
    // below 65535/65536.
    float r = static_cast<float>((rand() & 0xFFFF) - 32767) * k;
    if (r < 0)
        r = -r;
    float v = lo + r * (hi - lo);
    // Rounding on wide ranges must not reach the upper bound.
    if (lo < hi && v >= hi)
        v = std::nextafter(hi, lo);
    return v;
}

std::string System::RandString(unsigned n)
{
    std::string out;
    out.reserve(n);
    for (unsigned i = 0; i < n; ++i)
        out += kAlphabet[static_cast<unsigned>(rand()) % 62u];
    return out;
}

std::string System::RandNumString(unsigned n)
{
    std::string out;
    // A remainder of 0 to 8 plus 1 picks '1' to '9'; this digit is added even when n is 0.
    out += kDigits[static_cast<unsigned>(rand()) % 9u + 1u];
    for (unsigned i = 1; i < n; ++i)
        out += kDigits[static_cast<unsigned>(rand()) % 10u];
    return out;
}
