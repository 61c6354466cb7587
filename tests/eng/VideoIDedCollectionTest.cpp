/*
 * Unit tests for how an id-keyed collection hands out slots, finds entries and lets go of what it
 * stores. A test inserts a name with an object, gets back an integer id, and reaches the entry by
 * that id or by the name. The flag given to insert() says who frees the name; the one given to
 * remove() says whether an object still held elsewhere may be dropped. The stored objects are
 * mainly reference-counted probes that can report their own destruction.
 */
#include "eng/video/SIDedCollection.h"

#include <gtest/gtest.h>

#include <boost/intrusive_ptr.hpp>

#include <cstring>
#include <string>
#include <thread>

namespace {
namespace test_VideoIDedCollectionTest {

using namespace eng;
using eng::core::detail::SIDedCollection;

namespace {

// Deaths may be null, and then nothing is counted. A counter that is passed must outlive the
// object, because the destructor writes through the pointer.
class Thing : public IReferenceCounted {
public:
    explicit Thing(int* deaths = nullptr) : Deaths(deaths) {}
    ~Thing() override
    {
        if (Deaths)
            ++*Deaths;
    }
    int* Deaths;
};

typedef boost::intrusive_ptr<Thing> ThingPtr;
typedef SIDedCollection<ThingPtr> Things;

// False makes the pointer adopt the reference the object is born with. Adding another would leave
// the count one too high, so the object would never be destroyed and would look shared to
// remove().
ThingPtr make(int* deaths = nullptr) { return ThingPtr(new Thing(deaths), false); }

// Allocates with new[], one byte longer than the text for the terminator. The result goes to
// insert() with true, which hands over ownership, so the caller must not delete it even when the
// insert is refused.
char* ownedName(const char* text)
{
    char* copy = new char[std::strlen(text) + 1];
    std::strcpy(copy, text);
    return copy;
}

TEST(VideoIDedCollectionTest, FreedIdsAreReusedLowestFirst)
{
    Things things;
    EXPECT_EQ(things.insert("a", make(), false), 0);
    EXPECT_EQ(things.insert("b", make(), false), 1);
    EXPECT_EQ(things.insert("c", make(), false), 2);
    EXPECT_TRUE(things.remove(1, false));
    EXPECT_EQ(things.getNextFreeId(), 1);
    EXPECT_EQ(things.insert("d", make(), false), 1);
    EXPECT_EQ(things.insert("e", make(), false), 3);
    EXPECT_EQ(things.getEntryCount(), 4);
    EXPECT_EQ(things.getId("d"), 1);
    EXPECT_STREQ(things.getName(1), "d");
    EXPECT_EQ(things.getId("b"), Things::InvalidId);

    // Removing the highest id shrinks the table to the last occupied slot.
    EXPECT_TRUE(things.remove(3, false));
    EXPECT_TRUE(things.remove(2, false));
    EXPECT_EQ(things.getSlotCount(), 2u);
    EXPECT_EQ(things.getNextFreeId(), 2);
    // Slots 0 and 1 are left here. Emptying 0 only opens a hole, since the table is cut back from
    // its end.
    EXPECT_TRUE(things.remove(0, false));
    EXPECT_EQ(things.getSlotCount(), 2u) << "slot 1 is still occupied";
    EXPECT_EQ(things.insert("f", make(), false), 0);
    EXPECT_EQ(things.insert("g", make(), false), 2);
}

TEST(VideoIDedCollectionTest, LookupsOutsideTheTableAnswerTheEmptyEntry)
{
    Things things;
    things.insert("x", make(), false);
    EXPECT_EQ(&things[5], &Things::Invalid());
    EXPECT_FALSE(things.get(0xFFFF));
    EXPECT_EQ(things.getName(7), nullptr);
    EXPECT_EQ(things.getProperties(7), nullptr);
    EXPECT_FALSE(things.remove(5, true));
    EXPECT_FALSE(things.remove(0xFFFF, true));
    EXPECT_TRUE(things.remove(0, false));
    EXPECT_FALSE(things.remove(0, true)) << "a free id cannot be removed twice";
    EXPECT_EQ(things.getId(nullptr), Things::InvalidId);
}

TEST(VideoIDedCollectionTest, SharedObjectsStayUnlessForced)
{
    // Declared before the pointers and the collection, so it still exists when their destructors
    // run at the end of the test.
    int deaths = 0;
    Things things;
    ThingPtr held = make(&deaths);
    const u16 id = things.insert("held", held, false);
    EXPECT_FALSE(things.remove(id, false));
    EXPECT_EQ(things.get(id), held);
    EXPECT_TRUE(things.remove(id, true));
    EXPECT_EQ(deaths, 0) << "the other holder keeps it alive";
    EXPECT_EQ(held->getReferenceCount(), 1);
    held.reset();
    EXPECT_EQ(deaths, 1);

    things.insert("only", make(&deaths), false);
    things.insert("two", make(&deaths), false);
    ThingPtr keep = things.get(things.getId("two"));
    things.insert("three", make(&deaths), false);
    // The objects named only and three have no other holder and die, taking deaths from 1 to 3.
    // The one named two survives because keep shares it, and it stays at id 1 instead of moving
    // down.
    EXPECT_EQ(things.removeAll(false), 2);
    EXPECT_EQ(deaths, 3);
    EXPECT_EQ(things.getEntryCount(), 1);
    EXPECT_EQ(things.getId("two"), 1);
    EXPECT_EQ(things.removeAll(true), 1);
    EXPECT_EQ(things.getEntryCount(), 0);
}

TEST(VideoIDedCollectionTest, NamesAreCaseSensitiveAndNeverRegisteredTwice)
{
    Things things;
    EXPECT_EQ(things.insert("Name", make(), false), 0);
    EXPECT_EQ(things.insert("name", make(), false), 1);
    EXPECT_EQ(things.getId("NAME"), Things::InvalidId);
    EXPECT_EQ(things.insert("Name", make(), false), Things::InvalidId);
    EXPECT_EQ(things.insert(nullptr, make(), false), Things::InvalidId);
    EXPECT_EQ(things.insert("empty", ThingPtr(), false), Things::InvalidId) << "a named slot would look free";
    EXPECT_EQ(things.getId("empty"), Things::InvalidId);
    // The refused inserts used no slot, so the count and the next id are both still 2.
    EXPECT_EQ(things.getEntryCount(), 2);
    EXPECT_EQ(things.getNextFreeId(), 2);
}

// Run under the sanitizer build: an owned name is freed exactly once, whether
// its entry is removed, refused or still there when the collection goes.
TEST(VideoIDedCollectionTest, OwnedNamesAreFreedExactlyOnce)
{
    {
        Things things;
        const u16 a = things.insert(ownedName("alpha"), make(), true);
        things.insert(ownedName("beta"), make(), true);
        EXPECT_EQ(things.insert(ownedName("beta"), make(), true), Things::InvalidId);
        EXPECT_TRUE(things.remove(a, false));
        EXPECT_EQ(things.getId("beta"), 1);
    }
    SUCCEED();
}

struct SProps {
    std::string Source = "none";
};

TEST(VideoIDedCollectionTest, PropertiesLiveWithTheirName)
{
    SIDedCollection<ThingPtr, unsigned short, false, SProps> things;
    const u16 id = things.insert("t", make(), false);
    ASSERT_NE(things.getProperties(id), nullptr);
    EXPECT_EQ(things.getProperties(id)->Source, "none");
    things.getProperties(id)->Source = "file.png";
    things.remove(id, false);
    const u16 again = things.insert("u", make(), false);
    EXPECT_EQ(again, id);
    EXPECT_EQ(things.getProperties(again)->Source, "none") << "a new name starts with default properties";
}

// Tells the collection when an int counts as an empty slot and whether it has other holders. Zero
// means empty, so the test stores 1, and nothing is shared, so an unforced remove succeeds.
struct SIntTraits {
    static bool isEmpty(int v) { return v == 0; }
    static bool isShared(int) { return false; }
};

TEST(VideoIDedCollectionTest, IdsRunOutBeforeTheNoneValue)
{
    SIDedCollection<int, unsigned short, false, eng::core::detail::sidedcollection::SEmptyProperties, SIntTraits>
        numbers;
    std::vector<std::string> names(0x10000);
    for (u32 i = 0; i < 0xFFFF; ++i) {
        names[i] = std::to_string(i);
        ASSERT_EQ(numbers.insert(names[i].c_str(), 1, false), i);
    }
    EXPECT_EQ(numbers.getNextFreeId(), 0xFFFF);
    names[0xFFFF] = "one too many";
    EXPECT_EQ(numbers.insert(names[0xFFFF].c_str(), 1, false), 0xFFFF) << "0xFFFF means none, never an id";
    EXPECT_EQ(numbers.getEntryCount(), 0xFFFF);
    EXPECT_TRUE(numbers.remove(300, false));
    // Getting 300 here also shows that the refused attempt did not leave this name registered, as
    // a duplicate would be turned down.
    EXPECT_EQ(numbers.insert(names[0xFFFF].c_str(), 1, false), 300);
}

TEST(VideoIDedCollectionTest, ConcurrentInsertAndRemoveKeepTheTableConsistent)
{
    Things things;
    std::vector<std::string> names(2000);
    for (size_t i = 0; i < names.size(); ++i)
        names[i] = "n" + std::to_string(i);
    // The two threads use separate name ranges, so no insert may fail as a duplicate. Each removes
    // its 500 odd names, which leaves 1000 of the 2000.
    auto worker = [&](size_t from) {
        for (size_t i = from; i < from + 1000; ++i) {
            const u16 id = things.insert(names[i].c_str(), make(), false);
            ASSERT_NE(id, Things::InvalidId);
            if (i % 2)
                things.remove(id, false);
        }
    };
    std::thread a(worker, 0), b(worker, 1000);
    a.join();
    b.join();
    EXPECT_EQ(things.getEntryCount(), 1000);
    // Ids depend on how the threads interleave, so the check goes from name to id and back instead
    // of expecting fixed numbers.
    for (size_t i = 0; i < names.size(); i += 2) {
        const u16 id = things.getId(names[i].c_str());
        ASSERT_NE(id, Things::InvalidId);
        EXPECT_STREQ(things.getName(id), names[i].c_str());
    }
}

} // namespace

}  // namespace test_VideoIDedCollectionTest
}  // namespace
