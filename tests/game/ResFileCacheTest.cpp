#include "Game/engine_ext/ResFileCache.h"
#include "eng/core/IReferenceCounted.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

struct FakeFile : eng::IReferenceCounted {
    explicit FakeFile(std::string n) : name(std::move(n)) {}
    ~FakeFile() override { ++destroyed; }
    std::string name;
    // Counts destructor runs, so a test can tell a file that was really freed from one that merely
    // left the cache.
    static int destroyed;
};
int FakeFile::destroyed = 0;

// Stands for the resource-file manager: its map holds one reference per loaded file.
struct FakeManager {
    static std::map<std::string, FakeFile*> files;
    static int loads;
    static bool autoUnload;
    static bool failLoads;
    // Drops only the manager's own reference. A reference still held by a test or a cache keeps
    // its file alive, so those have to be given back first.
    static void Reset()
    {
        for (auto& [n, f] : files)
            f->drop();
        files.clear();
        loads = 0;
        autoUnload = true;
        failLoads = false;
        FakeFile::destroyed = 0;
    }
};
std::map<std::string, FakeFile*> FakeManager::files;
int FakeManager::loads = 0;
bool FakeManager::autoUnload = true;
bool FakeManager::failLoads = false;

struct Traits {
    using File = FakeFile;
    // Returns a pointer without adding a reference for the caller: the one from new belongs to the
    // map. A second load of the same name finds the entry and does not raise the load count.
    static File* Load(const char* name)
    {
        if (FakeManager::failLoads)
            return nullptr;
        auto it = FakeManager::files.find(name);
        if (it != FakeManager::files.end())
            return it->second;
        ++FakeManager::loads;
        auto* f = new FakeFile(name);
        FakeManager::files[name] = f;
        return f;
    }
    static int Unload(const char* name)
    {
        auto it = FakeManager::files.find(name);
        if (it == FakeManager::files.end())
            return 3;
        // More than one reference means somebody besides the manager holds the file, so it is
        // refused with 2. The cache therefore has to drop its own reference before it asks.
        if (it->second->getReferenceCount() > 1)
            return 2;
        it->second->drop();
        FakeManager::files.erase(it);
        return 0;
    }
    static bool AutoUnload() { return FakeManager::autoUnload; }
};

using TestResCache = TResFileCache<Traits>;

class ResFileCache : public ::testing::Test {
protected:
    void SetUp() override { FakeManager::Reset(); }
    void TearDown() override { FakeManager::Reset(); }
};

TEST_F(ResFileCache, LoadsOnceAndReturnsTheSameFile)
{
    TestResCache c;
    FakeFile* a = c.AddCacheFile("anim/a.bdae");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(c.AddCacheFile("anim/a.bdae"), a);
    EXPECT_EQ(FakeManager::loads, 1);
    // One reference is the manager's and one the cache's; the second request added none.
    EXPECT_EQ(a->getReferenceCount(), 2);
    FakeManager::failLoads = true;
    EXPECT_EQ(c.AddCacheFile("missing"), nullptr);
    EXPECT_EQ(c.GetCount(), 1u);
}

TEST_F(ResFileCache, CleanDropsOnlyUnusedFiles)
{
    TestResCache c;
    FakeFile* used = c.AddCacheFile("used");
    c.AddCacheFile("idle");
    used->grab(); // a model holds it
    EXPECT_EQ(c.CleanNoNeedCache(), 1);
    EXPECT_EQ(c.GetCount(), 1u);
    EXPECT_EQ(FakeManager::files.count("idle"), 0u); // unloaded and destroyed
    EXPECT_EQ(FakeFile::destroyed, 1);
    // The manager, the cache and the model.
    EXPECT_EQ(used->getReferenceCount(), 3);
    used->drop();

    // With unloading off the clean-up still removes the entry from the cache, but the file stays
    // loaded with the manager's single reference.
    FakeManager::autoUnload = false;
    EXPECT_EQ(c.CleanNoNeedCache(), 1);
    EXPECT_EQ(FakeManager::files.count("used"), 1u); // left with the manager
    EXPECT_EQ(FakeManager::files["used"]->getReferenceCount(), 1);
}

TEST_F(ResFileCache, ThresholdGrowsWhenACleanFreesLittle)
{
    struct Case {
        int heldByModels;
        // The file added last is the 128th and starts a clean-up. With 127 or 126 files held it
        // frees none or one, and the threshold goes up by 32 to 160. With 125 held it frees two,
        // and the threshold stays.
        unsigned threshold;
    } cases[] = {{127, 160}, {126, 160}, {125, 128}};
    for (const Case& k : cases) {
        FakeManager::Reset();
        TestResCache c;
        std::vector<FakeFile*> held;
        for (int i = 0; i < 127; ++i) {
            FakeFile* f = c.AddCacheFile(("f" + std::to_string(i)).c_str());
            if (i < k.heldByModels) {
                f->grab();
                held.push_back(f);
            }
        }
        EXPECT_EQ(c.GetThreshold(), 128u);
        FakeFile* last = c.AddCacheFile("last");
        EXPECT_EQ(c.GetThreshold(), k.threshold) << k.heldByModels;
        // The file just added survives the clean-up it triggered.
        ASSERT_EQ(FakeManager::files.count("last"), 1u);
        EXPECT_EQ(last->getReferenceCount(), 2);
        EXPECT_EQ(c.AddCacheFile("last"), last);
        for (FakeFile* f : held)
            f->drop();
    }
}

TEST_F(ResFileCache, CleanAllReleasesEverything)
{
    FakeFile* kept = nullptr;
    {
        TestResCache c;
        kept = c.AddCacheFile("kept");
        kept->grab();
        c.AddCacheFile("other");
    } // the destructor empties the cache
    EXPECT_EQ(FakeManager::files.count("other"), 0u);
    EXPECT_EQ(FakeManager::files.count("kept"), 1u);
    // The cache gave up its reference although the model still holds the file, which leaves the
    // manager's and the model's.
    EXPECT_EQ(kept->getReferenceCount(), 2);
    kept->drop();
}

} // namespace
