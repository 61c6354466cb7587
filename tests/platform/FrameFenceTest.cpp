/*
 * Checks when FrameFence creates, waits for and destroys its EGL fences, using a fake driver in
 * place of EGL. Create, Wait and Destroy are handed over as its call table and keep their books in
 * the FakeDriver that s_driver points to. Misuse does not stop a test at once: it is noted as text
 * in faults, which the tests expect to find empty at the end. s_driver has to be set for as long
 * as a fence may still call the driver.
 */
#include "Game/platform/linux/FrameFence.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

using platform::FenceCalls;
using platform::FrameFence;

namespace {

// A driver like llvmpipe: a wait may return while the rasteriser is still inside the fence, and
// it is out of it only once a later fence is drawn. Its newest fence it keeps a reference to.
struct FakeDriver {
    // Starts at 1 because an id of 0 would turn into the null handle, which means no fence.
    intptr_t next = 1;
    intptr_t newest = 0;
    // Fences with an id below this are done with. A wait on fence N raises it to N, so N itself is
    // not yet covered.
    intptr_t settledBelow = 1;
    std::set<intptr_t> alive;
    std::set<intptr_t> reported;
    std::set<intptr_t> failCreates; // the creates, by count, that give no fence
    int creates = 0;
    std::vector<std::string> faults;
};

// The EGL calls carry no user pointer, so the fakes reach the current driver through this.
FakeDriver* s_driver = nullptr;

EGLSyncKHR EGLAPIENTRY Create(EGLDisplay, EGLenum, const EGLint*)
{
    // Counts attempts, failed ones included, while ids advance only on success; with create 2
    // failing, the third create gives fence 2.
    if (s_driver->failCreates.count(++s_driver->creates))
        return EGL_NO_SYNC_KHR;
    const intptr_t id = s_driver->next++;
    s_driver->newest = id;
    s_driver->alive.insert(id);
    return reinterpret_cast<EGLSyncKHR>(id);
}

EGLint EGLAPIENTRY Wait(EGLDisplay, EGLSyncKHR sync, EGLint, EGLTimeKHR)
{
    const intptr_t id = reinterpret_cast<intptr_t>(sync);
    if (!s_driver->alive.count(id)) {
        s_driver->faults.push_back("wait on fence " + std::to_string(id) + ", which is gone");
        return EGL_FALSE;
    }
    s_driver->reported.insert(id);
    // The maximum keeps a wait on an older fence from lowering the mark.
    s_driver->settledBelow = std::max(s_driver->settledBelow, id);
    return EGL_CONDITION_SATISFIED_KHR;
}

EGLBoolean EGLAPIENTRY Destroy(EGLDisplay, EGLSyncKHR sync)
{
    const intptr_t id = reinterpret_cast<intptr_t>(sync);
    // erase gives 0 for an id that is not alive. The second fault is for a fence that was waited
    // for with no later one drawn: after a wait on 2 with 3 already made, destroying 1 is fine and
    // destroying 2 is not. The newest fence is exempt, as the driver holds it itself.
    if (!s_driver->alive.erase(id))
        s_driver->faults.push_back("fence " + std::to_string(id) + " destroyed twice or never made");
    else if (s_driver->reported.count(id) && id >= s_driver->settledBelow && id != s_driver->newest)
        s_driver->faults.push_back("fence " + std::to_string(id) + " destroyed while the driver is still in it");
    return EGL_TRUE;
}

class FrameFenceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        s_driver = &m_driver;
        ASSERT_TRUE(m_fence.Open(kDisplay, FenceCalls{&Create, &Wait, &Destroy}));
    }
    void TearDown() override
    {
        // Close may still destroy fences through s_driver, so the pointer is cleared after it.
        // Some tests have closed the fence already, so this can be a second Close.
        m_fence.Close();
        s_driver = nullptr;
    }

    // Only has to differ from EGL_NO_DISPLAY; the fakes never look at it.
    static inline const EGLDisplay kDisplay = reinterpret_cast<EGLDisplay>(intptr_t(0x10));
    FakeDriver m_driver;
    FrameFence m_fence;
};

std::string Faults(const FakeDriver& driver)
{
    std::string all;
    for (const std::string& fault : driver.faults)
        all += fault + "\n";
    return all;
}

} // namespace

TEST_F(FrameFenceTest, AFenceReportedDrawnStaysUntilALaterOneIsDrawn)
{
    for (int frame = 1; frame <= 6; ++frame) {
        m_fence.FrameSent();
        EXPECT_LE(m_driver.alive.size(), 3u) << "frame " << frame;
    }
    // Six frames give five waits, since no later frame follows the sixth to wait for it.
    EXPECT_EQ(m_driver.reported.size(), 5u) << "each frame waits for the one before";
    EXPECT_TRUE(m_driver.faults.empty()) << Faults(m_driver);
}

TEST_F(FrameFenceTest, CloseLetsGoOfEveryFenceSafely)
{
    for (int frames : {0, 1, 2, 5}) {
        SCOPED_TRACE(std::to_string(frames) + " frames");
        // Assigned in place, so s_driver keeps pointing at the right object while its counts start
        // afresh.
        m_driver = FakeDriver{};
        ASSERT_TRUE(m_fence.Open(kDisplay, FenceCalls{&Create, &Wait, &Destroy}));
        for (int frame = 0; frame < frames; ++frame)
            m_fence.FrameSent();
        m_fence.Close();
        EXPECT_FALSE(m_fence.IsOpen());
        EXPECT_TRUE(m_driver.alive.empty()) << m_driver.alive.size() << " fences left";
        EXPECT_TRUE(m_driver.faults.empty()) << Faults(m_driver);
    }
}

TEST_F(FrameFenceTest, AFrameWithoutAFenceLeavesNoFenceBehind)
{
    // The second frame's create fails, and so does the last one of Close (no current context).
    m_driver.failCreates = {2, 6};
    // These frames use up creates 1 to 5, which makes the sixth the one that Close asks for.
    for (int frame = 0; frame < 5; ++frame)
        m_fence.FrameSent();
    m_fence.Close();
    EXPECT_TRUE(m_driver.alive.empty()) << m_driver.alive.size() << " fences left";
    EXPECT_EQ(m_driver.faults.size(), 0u) << Faults(m_driver);
}

TEST(FrameFenceOpenTest, OpensOnlyWithADisplayAndAllThreeCalls)
{
    const EGLDisplay display = reinterpret_cast<EGLDisplay>(intptr_t(0x10));
    const struct {
        EGLDisplay display;
        FenceCalls calls;
        bool opens;
    } cases[] = {
        {display, FenceCalls{&Create, &Wait, &Destroy}, true},
        {EGL_NO_DISPLAY, FenceCalls{&Create, &Wait, &Destroy}, false},
        {display, FenceCalls{nullptr, &Wait, &Destroy}, false},
        {display, FenceCalls{&Create, nullptr, &Destroy}, false},
        {display, FenceCalls{&Create, &Wait, nullptr}, false},
    };
    FakeDriver driver;
    s_driver = &driver;
    for (const auto& c : cases) {
        FrameFence fence;
        EXPECT_EQ(fence.Open(c.display, c.calls), c.opens);
        fence.FrameSent();
        // One frame on an open fence makes exactly one create; on a fence that refused to open,
        // FrameSent must do nothing.
        EXPECT_EQ(driver.creates, c.opens ? 1 : 0) << "a closed fence makes no fence";
        fence.Close();
        // Resets the create count for the next case, after Close has finished with this one.
        driver = FakeDriver{};
    }
    s_driver = nullptr;
}
