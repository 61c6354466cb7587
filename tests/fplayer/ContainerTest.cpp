#include "fplayer/src/base/container.h"
#include "fplayer/src/base/smart_ptr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {
namespace test_ContainerTest {

using namespace fplayer;

TEST(ArrayTest, GrowthFromInlineToHeap)
{
    array<int> a;
    EXPECT_EQ(array<int>::N, 8);
    std::vector<int> capacities;
    for (int i = 0; i < 7; ++i) {
        a.push_back(i);
        capacities.push_back(a.capacity());
    }
    EXPECT_EQ(capacities, (std::vector<int>{1, 3, 3, 6, 6, 6, 10}));
    EXPECT_FALSE(a.is_inline());
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(a[i], i);
    // Shrunk to what fits inline, the elements move back in and the block goes.
    a.resize(3);
    a.reserve(3);
    EXPECT_TRUE(a.is_inline());
    EXPECT_EQ((std::vector<int>{a[0], a[1], a[2]}), (std::vector<int>{0, 1, 2}));
    a.clear();
    EXPECT_EQ(a.capacity(), 0);
    EXPECT_EQ(a.data(), nullptr);
}

TEST(ArrayTest, InlineCapacityFollowsElementSize)
{
    struct B12 { char c[12]; };
    struct B24 { char c[24]; };
    struct B100 { char c[100]; };
    EXPECT_EQ(array<B12>::N, 5);
    EXPECT_EQ(array<B24>::N, 2);
    EXPECT_EQ(array<ut_string>::N, 1);
    EXPECT_EQ(array<B100>::N, 0);
    // Without inline elements an array carries no room for one: a shape's style lists would.
    EXPECT_LT(sizeof(array<B100>), sizeof(B100));
    array<B100> big;
    big.push_back(B100{});
    EXPECT_FALSE(big.is_inline());
}

TEST(ArrayTest, InsertRemoveResizeWithStrings)
{
    array<ut_string> a;
    a.push_back("one");
    a.push_back(ut_string(std::string(40, 'x').c_str()));
    a.insert(0, "zero");
    a.insert(3, "three");
    a.push_back(a[0]); // an element of the array itself
    ASSERT_EQ(a.size(), 5);
    EXPECT_STREQ(a[0].c_str(), "zero");
    EXPECT_STREQ(a[1].c_str(), "one");
    EXPECT_EQ(a[2].length(), 40);
    EXPECT_STREQ(a[3].c_str(), "three");
    EXPECT_STREQ(a[4].c_str(), "zero");
    a.remove(1);
    EXPECT_STREQ(a[1].c_str(), std::string(40, 'x').c_str());
    const int cap = a.capacity();
    a.resize(2);
    EXPECT_EQ(a.capacity(), cap);
    array<ut_string> b;
    b = a;
    EXPECT_EQ(b.size(), 2);
    EXPECT_STREQ(b[0].c_str(), "zero");
}

// Movie loading keeps copies of every shape's paths: a copy holding twice its elements' room
// doubled that memory.
TEST(ArrayTest, ACopyTakesTheRoomItNeeds)
{
    array<int> grown;
    for (int i = 0; i < 20; ++i)
        grown.push_back(i);
    const array<int> copied(grown);
    array<int> assigned;
    assigned = grown;
    const array<int>* const both[] = {&copied, &assigned};
    for (const array<int>* a : both) {
        ASSERT_EQ(a->size(), 20);
        EXPECT_EQ(a->capacity(), 20);
        EXPECT_EQ((*a)[19], 19);
    }
}

// Arrays and tables that live in every clip take no inline room when asked; they still grow,
// and copies cross between arrays of either kind.
TEST(ArrayTest, WithoutRoomAnArrayLivesOnTheHeap)
{
    array<int, 0> bare;
    EXPECT_LT(sizeof(bare), sizeof(array<int>));
    EXPECT_EQ(bare.capacity(), 0);
    for (int i = 0; i < 10; ++i)
        bare.push_back(i);
    EXPECT_FALSE(bare.is_inline());
    bare.resize(1);
    bare.reserve(1); // no room to move back into: the heap block stays
    EXPECT_FALSE(bare.is_inline());
    EXPECT_EQ(bare[0], 0);
    for (int i = 1; i < 10; ++i)
        bare.push_back(i);
    array<int> roomy(bare);
    ASSERT_EQ(roomy.size(), 10);
    EXPECT_EQ(roomy[9], 9);
    roomy.resize(3);
    bare = roomy;
    ASSERT_EQ(bare.size(), 3);
    EXPECT_EQ(bare[2], 2);
    bare.clear();
    EXPECT_EQ(bare.data(), nullptr);
}

TEST(HashTest, WithoutRoomATableLivesOnTheHeap)
{
    hash<int, int, fixed_size_hash<int>, 0> bare;
    EXPECT_EQ(sizeof(bare), sizeof(void*));
    EXPECT_EQ(bare.slot_count(), 0);
    for (int i = 0; i < 40; ++i)
        bare.add(i, i * 2);
    EXPECT_FALSE(bare.uses_room());
    for (int i = 0; i < 40; ++i)
        if (i != 39)
            bare.erase(i);
    bare.set_raw_capacity(1); // as small as a table goes, and still on the heap
    EXPECT_FALSE(bare.uses_room());
    EXPECT_EQ(bare.slot_count(), 4);
    ASSERT_EQ(bare.size(), 1);
    EXPECT_FALSE(bare.get(0, nullptr));
    hash<int, int, fixed_size_hash<int>, 0> copy(bare);
    EXPECT_EQ(copy[39], 78);
}

TEST(HashTest, GrowsAtTwoThirdsFull)
{
    hash<int, int> h;
    for (int i = 0; i < 6; ++i)
        h.add(i * 7, i);
    EXPECT_EQ(h.slot_count(), 8);
    h.add(1000, 99);
    EXPECT_EQ(h.slot_count(), 16);
    for (int i = 0; i < 6; ++i) {
        int v = -1;
        EXPECT_TRUE(h.get(i * 7, &v));
        EXPECT_EQ(v, i);
    }
    EXPECT_EQ(h[1000], 99);
    EXPECT_FALSE(h.get(1, nullptr));
}

TEST(HashTest, SmallTablesUseTheInlineRoom)
{
    hash<int, int> h; // 16-byte slots: a room of 8
    EXPECT_EQ(h.N_h, 8);
    h.add(1, 1);
    EXPECT_TRUE(h.uses_room());
    for (int i = 2; i <= 7; ++i)
        h.add(i, i);
    EXPECT_FALSE(h.uses_room());
    for (int i = 1; i <= 7; ++i)
        EXPECT_EQ(h[i], i);
    h.set_raw_capacity(8); // back into the room
    EXPECT_TRUE(h.uses_room());
    EXPECT_EQ(h[7], 7);
    hash<ut_stringi, int, stringi_hash_functor> members;
    members.add("x", 1);
    EXPECT_EQ(members.slot_count(), 8);
}

namespace {
// Every key lands on slot 0 or 1 of an 8-slot table.
struct CollidingHash {
    int operator()(int k) const { return (k & 1) * 8 + (k >> 8) * 16; }
};
} // namespace

namespace {
struct counted : ref_counted {
    explicit counted(int v) : value(v) {}
    ~counted() override { ++destroyed; }
    int value;
    static int destroyed;
};
int counted::destroyed = 0;
} // namespace

TEST(SmartPtrTest, AMoveHandsTheReferenceOver)
{
    counted::destroyed = 0;
    smart_ptr<counted> a(new counted(1));
    smart_ptr<counted> b(std::move(a));
    EXPECT_EQ(a.get_ptr(), nullptr);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->get_ref_count(), 1);
    smart_ptr<counted> c(new counted(2));
    c = std::move(b); // what c held goes
    EXPECT_EQ(counted::destroyed, 1);
    EXPECT_EQ(b.get_ptr(), nullptr);
    EXPECT_EQ(c->value, 1);
    EXPECT_EQ(c->get_ref_count(), 1);
    smart_ptr<counted>& same = c;
    c = std::move(same);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->get_ref_count(), 1);
    c = nullptr;
    EXPECT_EQ(counted::destroyed, 2);
}

TEST(HashTest, CountedValuesStayCountedOnceThroughGrowthAndDisplacement)
{
    std::vector<smart_ptr<counted>> objects;
    {
        hash<int, smart_ptr<counted>> grown;
        hash<int, smart_ptr<counted>, CollidingHash> crowded;
        for (int i = 0; i < 200; ++i) {
            objects.emplace_back(new counted(i));
            grown.set(i, objects.back());
            crowded.set(i << 8 | (i & 1), objects.back().get_ptr());
        }
        for (int i = 0; i < 200; ++i) {
            ASSERT_EQ(objects[(size_t)i]->get_ref_count(), 3) << i;
            EXPECT_EQ(grown.find(i)->second, objects[(size_t)i]);
            EXPECT_EQ(crowded.find(i << 8 | (i & 1))->second, objects[(size_t)i]);
        }
        // The value handed in is the very entry the new key pushes aside.
        hash<int, smart_ptr<counted>, CollidingHash> pushed;
        pushed.add(0, objects[0]);
        pushed.set(256, pushed.find(0)->second);
        EXPECT_EQ(pushed.find(0)->second, objects[0]);
        EXPECT_EQ(pushed.find(256)->second, objects[0]);
    }
    counted::destroyed = 0;
    for (const smart_ptr<counted>& o : objects)
        EXPECT_EQ(o->get_ref_count(), 1);
    objects.clear();
    EXPECT_EQ(counted::destroyed, 200);
}

TEST(HashTest, ErasedChainHeadKeepsTheRestFindable)
{
    hash<int, int, CollidingHash> h;
    h.add(0, 10);   // natural slot 0
    h.add(256, 20); // also slot 0: chained
    h.add(512, 30);
    h.erase(0);
    EXPECT_EQ(h.size(), 2);
    int v = 0;
    EXPECT_TRUE(h.get(256, &v));
    EXPECT_EQ(v, 20);
    EXPECT_TRUE(h.get(512, &v));
    EXPECT_FALSE(h.get(0, &v));
    h.add(0, 11); // reuses the tombstone
    EXPECT_TRUE(h.get(0, &v));
    EXPECT_EQ(v, 11);
    h.add(1, 40); // natural slot 1 holds a displaced entry of chain 0
    EXPECT_TRUE(h.get(1, &v));
    EXPECT_EQ(v, 40);
    for (int k : {0, 256, 512}) {
        EXPECT_TRUE(h.get(k, nullptr)) << k;
    }
}

namespace {
struct IdentityHash {
    int operator()(int k) const { return k; }
};
} // namespace

// Erased chain heads that are never reused can take every free slot of a small table; the next key
// that lands on a displaced entry still needs a place.
TEST(HashTest, TombstonesLeftByErasedHeadsDoNotFillTheTable)
{
    hash<int, int, IdentityHash, 0> h;
    for (int home = 0; home < 8; home += 2) {
        h.add(home + 16, 1); // takes its home slot
        h.add(home + 32, 2); // same home: the first moves one slot on
        h.erase(home + 32);  // the head becomes a tombstone linking to the moved entry
    }
    ASSERT_EQ(h.slot_count(), 8);
    ASSERT_EQ(h.size(), 4);
    h.add(1, 7); // home slot 1 holds a moved entry of another chain
    int v = 0;
    EXPECT_TRUE(h.get(1, &v));
    EXPECT_EQ(v, 7);
    for (int home = 0; home < 8; home += 2)
        EXPECT_TRUE(h.get(home + 16, nullptr)) << home;
    EXPECT_EQ(h.size(), 5);
}

TEST(HashTest, RandomAddEraseMatchesAReferenceMap)
{
    stringi_hash<int> h;
    std::map<std::string, int> ref;
    std::mt19937 rng(7);
    for (int step = 0; step < 4000; ++step) {
        const std::string key = "k" + std::to_string(rng() % 300);
        ut_stringi k(key.c_str());
        if (rng() % 3 == 0) {
            h.erase(k);
            ref.erase(key);
        } else {
            h.set(k, step);
            ref[key] = step;
        }
        ASSERT_EQ(h.size(), (int)ref.size());
    }
    for (const auto& [key, value] : ref) {
        int v = -1;
        ASSERT_TRUE(h.get(ut_stringi(key.c_str()), &v)) << key;
        EXPECT_EQ(v, value);
        // lookup ignores ASCII case
        std::string upper = key;
        upper[0] = 'K';
        EXPECT_TRUE(h.get(ut_stringi(upper.c_str()), nullptr));
    }
    int live = 0;
    for (auto it = h.begin(); it != h.end(); ++it)
        ++live;
    EXPECT_EQ(live, (int)ref.size());
    stringi_hash<int> copy;
    copy = h;
    EXPECT_EQ(copy.size(), h.size());
}

namespace {
// Few distinct hashes over many keys: chains run into each other.
struct CrowdedHash {
    int operator()(int k) const { return (k * 3) % 5 + ((k / 40) << 4); }
};
} // namespace

TEST(HashTest, CrowdedChainsSurviveRandomAddAndErase)
{
    hash<int, int, CrowdedHash> h;
    std::map<int, int> ref;
    std::mt19937 rng(11);
    for (int step = 0; step < 20000; ++step) {
        const int key = (int)(rng() % 120);
        if (rng() % 2 == 0) {
            h.erase(key);
            ref.erase(key);
        } else {
            h.set(key, step);
            ref[key] = step;
        }
        if (step % 97 == 0) {
            for (int k = 0; k < 120; ++k) {
                int v = -1;
                const bool found = h.get(k, &v);
                ASSERT_EQ(found, ref.count(k) == 1) << "key " << k << " step " << step;
                if (found) {
                    ASSERT_EQ(v, ref[k]);
                }
            }
        }
    }
}

namespace {
// How many distinct home slots `count` keys first + i * stride take in a table that holds them all,
// against what a random spread gives (slots * (1 - e^(-keys/slots))).
template <class K>
void ExpectKeysSpreadOverHomeSlots(K first, K stride, int count)
{
    hash<K, int> h;
    std::set<int> homes;
    for (int i = 0; i < count; ++i)
        h.add(K(first + K(i) * stride), i);
    const int mask = h.slot_count() - 1;
    for (int i = 0; i < count; ++i)
        homes.insert(fixed_size_hash<K>()(K(first + K(i) * stride)) & mask);
    const double slots = mask + 1;
    const double random = slots * (1.0 - std::exp(-count / slots));
    EXPECT_GE((double)homes.size(), 0.9 * random)
        << "first " << (uint64_t)first << " stride " << (uint64_t)stride << " over " << slots << " slots";
    for (int i = 0; i < count; ++i)
        ASSERT_EQ(h[K(first + K(i) * stride)], i);
}
} // namespace

// Character ids come in runs; object addresses are aligned.
TEST(HashTest, SequentialAndAlignedKeysSpreadOverTheTable)
{
    struct Case {
        int64_t first, stride;
        int count;
    };
    for (const Case& c : {Case{1, 1, 2000}, Case{0, 1, 40}, Case{100000, 1, 2000}, Case{0, 256, 2000}, Case{0, 4096, 500}}) {
        ExpectKeysSpreadOverHomeSlots<int>((int)c.first, (int)c.stride, c.count);
        ExpectKeysSpreadOverHomeSlots<uint16_t>((uint16_t)c.first, (uint16_t)c.stride, std::min(c.count, 60000 / (int)c.stride));
    }
    for (uint64_t stride : {16u, 64u, 4096u})
        ExpectKeysSpreadOverHomeSlots<uint64_t>(0x7f0012345000ull, stride, 2000);
}

TEST(HashTest, CopyOfASmallMemberTableHasEightSlots)
{
    hash<stringi_pointer, int, string_pointer_hash_functor> src;
    ut_string a("alpha"), b("beta");
    src.add(&a, 1);
    src.add(&b, 2);
    hash<stringi_pointer, int, string_pointer_hash_functor> dst;
    dst = src;
    EXPECT_EQ(dst.slot_count(), 8);
    ut_string other("ALPHA");
    int v = 0;
    EXPECT_TRUE(dst.get(&other, &v));
    EXPECT_EQ(v, 1);
}

TEST(PermanentStringCacheTest, InternedStringsAreIdentical)
{
    permanent_string_cache cache;
    ut_string* a = cache.get("onRelease");
    ut_string* b = cache.get("onRelease");
    ut_string* c = cache.get("onrelease");
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c); // case-sensitive
    EXPECT_TRUE(a->is_permanent());
    EXPECT_EQ(cache.size(), 2);
    // The table grows many times over; texts long and short are each found again as the same copy.
    std::vector<ut_string*> first;
    for (int i = 0; i < 300; ++i)
        first.push_back(cache.get((std::string(i % 2 ? 40 : 3, 'k') + std::to_string(i)).c_str()));
    for (int i = 0; i < 300; ++i) {
        const std::string text = std::string(i % 2 ? 40 : 3, 'k') + std::to_string(i);
        ASSERT_EQ(cache.get(text.c_str()), first[i]) << text;
        EXPECT_STREQ(first[i]->c_str(), text.c_str());
    }
    EXPECT_EQ(cache.size(), 302);
    cache.clear();
    EXPECT_EQ(cache.size(), 0);
    EXPECT_EQ(get_static_string("x"), get_static_string("x"));
}

}  // namespace test_ContainerTest
}  // namespace
