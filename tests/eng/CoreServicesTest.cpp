/*
 * Checks the engine's process-wide services: counted start-up steps, interned strings, the process
 * buffer heap, the timer, the random sequence, logging and reference counts. Much of that lives in
 * global state, so small scope objects set it up and undo it: EngineScope pairs init with exit,
 * ScopedLogger captures printed lines and FakeClock replaces the time source. Their order in a
 * test matters: a logger declared before the engine scope is still installed when exit prints its
 * complaints.
 */
#include "eng/core/IReferenceCounted.h"
#include "eng/core/InitStep.h"
#include "eng/core/ProcessBuffer.h"
#include "eng/core/SAllocator.h"
#include "eng/core/SharedString.h"
#include "eng/os/COSOperator.h"
#include "eng/os/CTimer.h"
#include "eng/os/Printer.h"
#include "eng/os/Randomizer.h"
#include "eng/os/Timer.h"

#include <boost/intrusive_ptr.hpp>
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {
namespace test_CoreServicesTest {

using namespace eng;

namespace {

// Flattens each message to level:text, or level:text|hint, so a test can compare plain strings.
// The level is stored but filters nothing here.
class RecordingLogger : public ILogger {
public:
    ELOG_LEVEL getLogLevel() const override { return level; }
    void setLogLevel(ELOG_LEVEL l) override { level = l; }
    void log(const char* text, ELOG_LEVEL l) override { lines.push_back(std::to_string(l) + ":" + text); }
    void log(const char* text, const char* hint, ELOG_LEVEL l) override
    {
        lines.push_back(std::to_string(l) + ":" + text + "|" + hint);
    }
    void logv(ELOG_LEVEL l, const char* format, va_list args) override
    {
        char buf[256];
        std::vsnprintf(buf, sizeof(buf), format, args);
        lines.push_back(std::to_string(l) + ":" + buf);
    }
    bool contains(const std::string& s) const
    {
        for (const std::string& l : lines)
            if (l.find(s) != std::string::npos)
                return true;
        return false;
    }

    ELOG_LEVEL level = ELL_INFORMATION;
    std::vector<std::string> lines;
};

// Installs a logger for one test; the object is not deleted through drop().
struct ScopedLogger {
    ScopedLogger() { os::Printer::Logger = &logger; }
    // Leaves no logger rather than the previous one, so these scopes cannot be nested.
    ~ScopedLogger() { os::Printer::Logger = nullptr; }
    RecordingLogger logger;
};

// Holds the engine's process-wide services for one test.
struct EngineScope {
    EngineScope() { eng::init(); }
    ~EngineScope() { eng::exit(); }
};

std::vector<std::string> g_steps;
void StepA(bool on) { g_steps.push_back(on ? "A+" : "A-"); }
void StepB(bool on) { g_steps.push_back(on ? "B+" : "B-"); }

} // namespace

TEST(InitStepTest, RunOnceAndUnwindInReverse)
{
    // A static initialiser runs once per process, so repeating the test does not register the
    // steps twice. The list is cleared because other engine scopes may have run the steps in
    // between.
    static const bool registered = [] {
        registerInitStep(&StepA);
        registerInitStep(&StepB);
        return true;
    }();
    (void)registered;
    g_steps.clear();
    EXPECT_TRUE(eng::init());
    // A nested init only raises the count. Two inits therefore need two exits: the first returns
    // false and leaves g_steps at 2 entries, the second unwinds.
    EXPECT_FALSE(eng::init());
    EXPECT_EQ(g_steps, (std::vector<std::string>{"A+", "B+"}));
    // The core steps ran first.
    EXPECT_TRUE(core::detail::SSharedStringHeapEntry::SData::tableExists());
    EXPECT_EQ(core::detail::processBufferHeapCapacity(), 131072u);
    EXPECT_FALSE(eng::exit());
    EXPECT_EQ(g_steps.size(), 2u);
    EXPECT_TRUE(eng::exit());
    EXPECT_EQ(g_steps, (std::vector<std::string>{"A+", "B+", "B-", "A-"}));
    EXPECT_FALSE(core::detail::SSharedStringHeapEntry::SData::tableExists());
    EXPECT_EQ(core::detail::processBufferHeapCapacity(), 0u);
    EXPECT_EQ(eng::InitializationCount, 0);
    // An unmatched exit neither runs steps nor drives the count negative.
    EXPECT_FALSE(eng::exit());
    EXPECT_EQ(g_steps.size(), 4u);
    EXPECT_EQ(eng::InitializationCount, 0);
}

TEST(SharedStringTest, EqualTextsShareOneEntry)
{
    EngineScope engine;
    using SData = core::detail::SSharedStringHeapEntry::SData;
    {
        core::SSharedString a("diffuseMap");
        // Built at run time, so its characters sit at another address than the literal; equal
        // get() pointers then prove that the text was interned.
        core::SSharedString b(std::string("diffuse").append("Map").c_str());
        EXPECT_EQ(a, b);
        EXPECT_EQ(a.get(), b.get());
        // Two handles give a count of 2, so the table's own link is not counted. That lets an
        // entry vanish with its last handle.
        EXPECT_EQ(a.getEntry()->RefCount.load(), 2);
        EXPECT_EQ(SData::get("diffuseMap", false), a.getEntry());
        EXPECT_EQ(SData::get("diffuseMap", false)->RefCount.load(), 2); // lookups add nothing
        core::SSharedString c = a;
        EXPECT_EQ(a.getEntry()->RefCount.load(), 3);
        core::SSharedString d("other");
        EXPECT_NE(a, d);
        EXPECT_TRUE(a < d);
        EXPECT_EQ(SData::tableSize(), 2u);
        d = c;
        EXPECT_EQ(SData::tableSize(), 1u); // "other" went with its last handle
    }
    EXPECT_EQ(SData::tableSize(), 0u);
    EXPECT_EQ(SData::get("diffuseMap", false), nullptr);
}

TEST(SharedStringTest, EmptyAndNullTexts)
{
    EngineScope engine;
    using SData = core::detail::SSharedStringHeapEntry::SData;
    // The empty text has one standing entry, returned even when the second argument forbids
    // creating one. It stays out of the table, and its count falls back to 1, not 0, after the
    // handles below are gone.
    EXPECT_EQ(SData::get("", true), SData::emptyEntry());
    EXPECT_EQ(SData::get("", false), SData::emptyEntry());
    EXPECT_EQ(SData::get(nullptr, true), nullptr);
    EXPECT_EQ(SData::get("never interned", false), nullptr);
    {
        core::SSharedString e("");
        core::SSharedString e2 = e;
        EXPECT_TRUE(e.empty());
        EXPECT_FALSE(e.isNull());
    }
    EXPECT_EQ(SData::emptyEntry()->RefCount.load(), 1);
    EXPECT_EQ(SData::tableSize(), 0u);
    core::SSharedString n;
    EXPECT_TRUE(n.isNull());
    EXPECT_EQ(n.get(), nullptr);
    // Null sorts before text and not after it, which keeps the ordering consistent for use as a
    // map key.
    EXPECT_TRUE(n < core::SSharedString("a"));
    EXPECT_FALSE(core::SSharedString("a") < n);

    std::map<core::SSharedString, int> m;
    m[core::SSharedString("b")] = 2;
    m[core::SSharedString("a")] = 1;
    EXPECT_STREQ(m.begin()->first.c_str(), "a");
}

TEST(SharedStringTest, ExitWithLiveStringsLogsAndLateReleaseIsSafe)
{
    using SData = core::detail::SSharedStringHeapEntry::SData;
    ScopedLogger log;
    // A raw pointer lets the handle outlive the engine scope; it is deleted by hand further down,
    // under a second engine run.
    core::SSharedString* late;
    {
        EngineScope engine;
        late = new core::SSharedString("dup");
    }
    EXPECT_TRUE(log.logger.contains("3:Shared string objects not properly cleaned up"));
    // A newer heap holds an equal text; the old entry's release must not remove it.
    EngineScope engine;
    core::SSharedString fresh("dup");
    EXPECT_NE(fresh.getEntry(), late->getEntry());
    delete late;
    EXPECT_EQ(SData::tableSize(), 1u);
    EXPECT_EQ(SData::get("dup", false), fresh.getEntry());
}

TEST(ProcessBufferTest, ReleaseInAndOutOfOrderBringsTopBack)
{
    EngineScope engine;
    using namespace core;
    ASSERT_EQ(detail::processBufferHeapUsedWords(), 0);
    for (int order = 0; order < 2; ++order) {
        void* a = allocProcessBuffer(100);
        void* b = allocProcessBuffer(20);
        ASSERT_TRUE(detail::processBufferHeapContains(a));
        ASSERT_TRUE(detail::processBufferHeapContains(b));
        EXPECT_EQ((uintptr_t)a % 16, 0u);
        EXPECT_EQ((uintptr_t)b % 16, 0u);
        EXPECT_GT(detail::processBufferHeapUsedWords(), 0);
        // Releasing a first leaves a hole under b and the top stays put. Releasing b then lets the
        // top drop over both, so either order ends at 0.
        if (order == 0) {
            releaseProcessBuffer(a);
            EXPECT_GT(detail::processBufferHeapUsedWords(), 0); // a is below the top
            releaseProcessBuffer(b);
        } else {
            releaseProcessBuffer(b);
            releaseProcessBuffer(a);
        }
        EXPECT_EQ(detail::processBufferHeapUsedWords(), 0) << "order " << order;
    }
}

TEST(ProcessBufferTest, MiddleBlocksMergeAndFreeSpaceBelowTopIsNotReused)
{
    EngineScope engine;
    using namespace core;
    void* a = allocProcessBuffer(8);
    void* b = allocProcessBuffer(8);
    void* c = allocProcessBuffer(8);
    void* d = allocProcessBuffer(8);
    // Four blocks of one size, so full / 4 is the footprint of one, header and footer included.
    // That is what must remain when only a is still held.
    const std::ptrdiff_t full = detail::processBufferHeapUsedWords();
    releaseProcessBuffer(b);
    releaseProcessBuffer(c); // merges with b
    EXPECT_EQ(detail::processBufferHeapUsedWords(), full);
    // The hole left by b and c would be big enough, but new blocks are taken from the top only.
    void* e = allocProcessBuffer(8);
    EXPECT_GT(e, d); // always at the top
    releaseProcessBuffer(e);
    releaseProcessBuffer(d); // top falls over d and the merged b+c
    EXPECT_EQ(detail::processBufferHeapUsedWords(), full / 4);
    releaseProcessBuffer(a);
    EXPECT_EQ(detail::processBufferHeapUsedWords(), 0);
    // Zero bytes still take a header and a footer.
    void* z = allocProcessBuffer(0);
    EXPECT_TRUE(detail::processBufferHeapContains(z));
    EXPECT_GE(detail::processBufferHeapUsedWords(), 2);
    releaseProcessBuffer(z);
    releaseProcessBuffer(nullptr);
    EXPECT_EQ(detail::processBufferHeapUsedWords(), 0);
}

TEST(ProcessBufferTest, OverflowFallsBackOnlyWhenExcessEnabled)
{
    EngineScope engine;
    using namespace core;
    EXPECT_TRUE(isProcessBufferHeapExcessEnabled());
    // More than the 131072-byte capacity, so with excess enabled the block comes from outside the
    // heap. Writing its last byte checks the full size.
    void* big = allocProcessBuffer(200000);
    ASSERT_NE(big, nullptr);
    EXPECT_FALSE(detail::processBufferHeapContains(big));
    static_cast<char*>(big)[199999] = 1;
    releaseProcessBuffer(big); // back to the global allocator (checked by ASan)

    setProcessBufferHeapExcessEnabled(false);
    EXPECT_EQ(allocProcessBuffer(131072), nullptr); // header and footer do not fit
    // The 16 bytes left over hold header and footer, so this block fills the heap and even 1 more
    // byte is refused.
    void* fits = allocProcessBuffer(131072 - 16);
    EXPECT_TRUE(detail::processBufferHeapContains(fits));
    EXPECT_EQ(allocProcessBuffer(1), nullptr);
    EXPECT_EQ(allocProcessBuffer(-1), nullptr);
    releaseProcessBuffer(fits);
    setProcessBufferHeapExcessEnabled(true);

    // Containers over the heap.
    std::vector<int, SProcessBufferAllocator<int>> v;
    // A growing vector takes its new block before it gives back the old one, so this also frees
    // blocks below the top.
    for (int i = 0; i < 100; ++i)
        v.push_back(i);
    EXPECT_TRUE(detail::processBufferHeapContains(v.data()));
    SScopedProcessArray<float> arr(16);
    ASSERT_TRUE(arr);
    EXPECT_TRUE(detail::processBufferHeapContains(arr.get()));
}

TEST(ProcessBufferTest, ExitListsBlocksStillHeld)
{
    ScopedLogger log;
    void* held;
    {
        EngineScope engine;
        held = core::allocProcessBuffer(40);
    }
    EXPECT_TRUE(log.logger.contains("Freeing process buffer heap would fail due to the following allocated blocks:"));
    char expect[64];
    // The log line shows the address and the 40 bytes asked for, not the larger footprint in the
    // heap.
    std::snprintf(expect, sizeof(expect), "0x%08lx: %8d", (unsigned long)(uintptr_t)held, 40);
    EXPECT_TRUE(log.logger.contains(expect)) << expect;
    EXPECT_EQ(core::detail::processBufferHeapCapacity(), 0u);
    core::releaseProcessBuffer(held); // late release is harmless
}

TEST(EngAllocatorTest, ContainersAllocateThroughHooks)
{
    std::vector<int, core::SAllocator<int>> v(1000, 7);
    EXPECT_EQ(v[999], 7);
    // std::allocator_traits cannot by itself rebind an allocator template with a non-type argument
    // such as 1024, so SAllocator has to supply its own rebind for this.
    std::basic_string<char, std::char_traits<char>, core::SAllocator<char, 1024>> s(100, 'x');
    EXPECT_EQ(s.size(), 100u);
}

namespace {
u32 g_now = 1000;
u32 FakeNow() { return g_now; }

struct FakeClock {
    // Speed and stop count are set directly because an earlier test may have left them at other
    // values. The fake source goes in before initTimer, so the clock starts from real time 1000
    // with virtual time 0.
    FakeClock()
    {
        os::Timer::setRealTimeSource(&FakeNow);
        os::Timer::VirtualTimerSpeed = 1.0f;
        os::Timer::VirtualTimerStopCounter = 0;
        g_now = 1000;
        os::Timer::initTimer();
        os::Timer::setTime(0);
    }
    ~FakeClock() { os::Timer::setRealTimeSource(nullptr); }
};
} // namespace

TEST(TimerTest, VirtualTimeMovesOnlyWithTicks)
{
    FakeClock clock;
    g_now += 500;
    EXPECT_EQ(os::Timer::getTime(), 0u); // no tick yet
    const u32 ticks = os::Timer::TickCount;
    EXPECT_EQ(os::Timer::tick(), ticks + 1);
    EXPECT_EQ(os::Timer::getTime(), 500u);
    EXPECT_EQ(os::Timer::getTime(), 500u);
    EXPECT_EQ(os::Timer::getRealTime(), 1500u);
}

TEST(TimerTest, AFrameTimeSourceDrivesTheVirtualTimeAlone)
{
    FakeClock clock;
    u32 frames = 7000;
    os::Timer::setFrameTimeSource([&frames] { return frames; });
    // Resets the base after the switch: the new source starts at 7000, not 1000, and only the 33
    // that follow may count. The same is done when switching back.
    os::Timer::setTime(0);
    g_now += 500;
    frames += 33;
    os::Timer::tick();
    EXPECT_EQ(os::Timer::getTime(), 33u);
    EXPECT_EQ(os::Timer::getRealTime(), 1500u);
    // The lambda refers to the local frames, so it has to be removed before the test returns.
    os::Timer::setFrameTimeSource(nullptr);
    os::Timer::setTime(0);
    g_now += 20;
    os::Timer::tick();
    EXPECT_EQ(os::Timer::getTime(), 20u);
}

TEST(TimerTest, StopsNestAndStoppedTimeIsNotCounted)
{
    FakeClock clock;
    g_now += 100;
    os::Timer::tick();
    os::Timer::stopTimer();
    os::Timer::stopTimer();
    EXPECT_TRUE(os::Timer::isStopped());
    g_now += 1000;
    os::Timer::tick();
    EXPECT_EQ(os::Timer::getTime(), 100u);
    // One start against two stops is not enough. The 2000 units that pass until the second start
    // are left out, giving 100 + 50 = 150.
    os::Timer::startTimer();
    EXPECT_TRUE(os::Timer::isStopped());
    g_now += 1000;
    os::Timer::tick();
    EXPECT_EQ(os::Timer::getTime(), 100u);
    os::Timer::startTimer();
    EXPECT_FALSE(os::Timer::isStopped());
    g_now += 50;
    os::Timer::tick();
    EXPECT_EQ(os::Timer::getTime(), 150u);
}

TEST(TimerTest, SpeedIsClampedAtZeroAndScalesTime)
{
    FakeClock clock;
    os::Timer::setSpeed(2.0f);
    g_now += 100;
    os::Timer::tick();
    EXPECT_EQ(os::Timer::getTime(), 200u);
    os::Timer::setSpeed(-2.0f);
    EXPECT_EQ(os::Timer::getSpeed(), 0.0f);
    g_now += 100;
    os::Timer::tick();
    EXPECT_EQ(os::Timer::getTime(), 200u);
    os::Timer::setSpeed(1.0f);

    // The device object forwards to the same clock.
    boost::intrusive_ptr<ITimer> t(new CTimer, false);
    t->setTime(40);
    g_now += 10;
    t->tick();
    EXPECT_EQ(t->getTime(), 50u);
}

TEST(RandomizerTest, MatchesExactModularSequence)
{
    os::Randomizer::reset();
    EXPECT_EQ(os::Randomizer::Seed, 252645135);
    int64_t ref = 252645135;
    // Schrage's method splits the modulus as 40692 * 52774 + 3791 to stay within 32 bits, and adds
    // the modulus back when the difference is negative. The flag makes sure the run includes such
    // a step.
    bool sawWrap = false;
    for (int i = 0; i < 10000; ++i) {
        // Schrage's intermediate goes negative exactly when 40692 * (s mod 52774) < 3791 * (s div 52774).
        if (40692LL * (ref % 52774) < 3791LL * (ref / 52774))
            sawWrap = true;
        ref = (40692LL * ref) % 2147483399LL;
        const s32 r = os::Randomizer::rand();
        ASSERT_EQ(r, (s32)ref) << "step " << i;
        // 0 would repeat for ever; a nonzero state under a prime modulus cannot reach it.
        ASSERT_GE(r, 1);
    }
    EXPECT_TRUE(sawWrap);
    os::Randomizer::reset();
}

TEST(PrinterTest, DropsEverythingWithoutLogger)
{
    ASSERT_EQ(os::Printer::Logger, nullptr);
    EXPECT_EQ(os::Printer::getLogLevel(), ELL_NONE);
    os::Printer::log("nothing");
    os::Printer::logf(ELL_ERROR, "%s", "nothing");
    os::Printer::setLogLevel(ELL_ERROR);

    ScopedLogger log;
    os::Printer::log("a", ELL_WARNING);
    os::Printer::log("b", "file.txt", ELL_ERROR);
    os::Printer::logf(ELL_INFORMATION, "n=%d", 5);
    os::Printer::setLogLevel(ELL_WARNING);
    EXPECT_EQ(os::Printer::getLogLevel(), ELL_WARNING);
    EXPECT_EQ(log.logger.lines, (std::vector<std::string>{"2:a", "3:b|file.txt", "1:n=5"}));
}

namespace {
// events is borrowed and written to from the destructor, so the vector must outlive the object.
struct Tracked : IReferenceCounted {
    explicit Tracked(std::vector<std::string>* e) : events(e) {}
    ~Tracked() override { events->push_back("dtor"); }
    void onDelete() override { events->push_back("onDelete"); }
    std::vector<std::string>* events;
};
} // namespace

TEST(ReferenceCountedTest, LastDropRunsOnDeleteThenDestructor)
{
    std::vector<std::string> events;
    Tracked* t = new Tracked(&events);
    EXPECT_EQ(t->getReferenceCount(), 1);
    t->grab();
    // drop returns true only when it destroys the object, so t must not be touched after the last
    // one.
    EXPECT_FALSE(t->drop());
    {
        boost::intrusive_ptr<Tracked> p(t); // adds a reference
        EXPECT_EQ(t->getReferenceCount(), 2);
    }
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(t->drop());
    EXPECT_EQ(events, (std::vector<std::string>{"onDelete", "dtor"}));
}

TEST(OSOperatorTest, PlatformQueries)
{
    ScopedLogger log;
    boost::intrusive_ptr<COSOperator> op(new COSOperator(COSOperator::getUnameVersion().c_str()), false);
    EXPECT_EQ(op->getOperationSystemVersion(), core::stringc2stringw(COSOperator::getUnameVersion().c_str()));
    EXPECT_EQ(log.logger.lines.size(), 1u);
    EXPECT_EQ(op->getTextFromClipboard(), nullptr);
    op->copyToClipboard("x");
    // Odd starting values show that a failed query leaves both outputs alone.
    u32 total = 7, avail = 9;
    EXPECT_FALSE(op->getSystemMemory(&total, &avail));
    EXPECT_EQ(total, 7u);
    EXPECT_EQ(avail, 9u);
    u32 hz = 0;
    EXPECT_TRUE(op->getProcessorSpeedMHz(&hz));
    EXPECT_GT(hz, 0u);
    EXPECT_TRUE(op->getProcessorSpeedMHz(nullptr));
    // A loose lower bound, 268435456 bytes, since the real amount differs by machine.
    EXPECT_GT(os::getPhysicalMemoryBytes(), (u64)256 * 1024 * 1024);
}

}  // namespace test_CoreServicesTest
}  // namespace
