/*
 * Tests shared and weak ownership with an object that counts its own destruction. Strong pointers
 * raise the object's count; weak pointers share a proxy that can outlive the object and tells them
 * it is gone. Freed proxies go to a static pool, so tests that count its blocks empty it first.
 */
#include "fplayer/src/base/smart_ptr.h"

#include <gtest/gtest.h>

namespace {
namespace test_RefCountTest {

using namespace fplayer;

namespace {
struct Tracked : ref_counted {
    explicit Tracked(int* deaths) : m_deaths(deaths) {}
    ~Tracked() override { ++*m_deaths; }
    int* m_deaths;
};
} // namespace

TEST(RefCountTest, SmartPointersOwn)
{
    int deaths = 0;
    {
        smart_ptr<Tracked> a = new (swf::MEMHINT_DEFAULT) Tracked(&deaths);
        EXPECT_EQ(a->get_ref_count(), 1);
        smart_ptr<Tracked> b = a;
        EXPECT_EQ(a->get_ref_count(), 2);
        b = a.get_ptr(); // the same object: unchanged
        EXPECT_EQ(a->get_ref_count(), 2);
        b = nullptr;
        EXPECT_EQ(a->get_ref_count(), 1);
        EXPECT_EQ(deaths, 0);
    }
    EXPECT_EQ(deaths, 1);
}

TEST(RefCountTest, WeakPointerIsClearedWhenTheObjectDies)
{
    weak_proxy::ClearMemPool();
    int deaths = 0;
    weak_ptr<Tracked> w1, w2;
    {
        smart_ptr<Tracked> a = new Tracked(&deaths);
        w1 = a;
        // The object itself holds one count on its proxy and w1 the other.
        EXPECT_EQ(a->get_weak_proxy()->m_count, 2);
        w2 = a.get_ptr();
        EXPECT_EQ(a->get_weak_proxy()->m_count, 3);
        EXPECT_EQ(w1.get_ptr(), a.get_ptr());
    }
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(w1.get_ptr(), nullptr);
    EXPECT_EQ(weak_proxy::pooled_count(), 0); // w2 still holds the proxy
    // Reading w2 after the object died drops its hold, the last one, and only then does the block
    // reach the pool.
    EXPECT_EQ(w2.get_ptr(), nullptr);
    EXPECT_EQ(weak_proxy::pooled_count(), 1);
}

TEST(RefCountTest, WeakPointerGoneLeavesTheObjectItsProxy)
{
    int deaths = 0;
    smart_ptr<Tracked> a = new Tracked(&deaths);
    {
        weak_ptr<Tracked> w(a.get_ptr());
        EXPECT_EQ(a->get_weak_proxy()->m_count, 2);
    }
    EXPECT_EQ(a->get_weak_proxy()->m_count, 1);
}

TEST(RefCountTest, DetachMakesWeakPointersReadDead)
{
    int deaths = 0;
    smart_ptr<Tracked> a = new Tracked(&deaths);
    weak_ptr<Tracked> w(a.get_ptr());
    a->detach_weak_proxy();
    EXPECT_EQ(w.get_ptr(), nullptr);
    EXPECT_EQ(deaths, 0);
    // The object is still alive, so a new weak pointer to it works although w stays dead.
    weak_ptr<Tracked> fresh(a.get_ptr());
    EXPECT_EQ(fresh.get_ptr(), a.get_ptr());
}

TEST(RefCountTest, ProxyPoolHoldsEightBlocks)
{
    weak_proxy::ClearMemPool();
    int deaths = 0;
    {
        std::vector<smart_ptr<Tracked>> objs;
        std::vector<weak_ptr<Tracked>> weaks;
        for (int i = 0; i < 9; ++i) {
            objs.push_back(new Tracked(&deaths));
            weaks.emplace_back(objs.back().get_ptr());
        }
        // With the weak pointers gone, the proxies are held by their objects alone and are freed
        // with them; of nine blocks the pool keeps eight.
        weaks.clear();
    }
    EXPECT_EQ(deaths, 9);
    EXPECT_EQ(weak_proxy::pooled_count(), 8);
    weak_proxy::ClearMemPool();
    EXPECT_EQ(weak_proxy::pooled_count(), 0);
}

}  // namespace test_RefCountTest
}  // namespace
