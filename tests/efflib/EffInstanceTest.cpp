/*
 * Checks the shared effect library: which material a blend type gets, what replaces it when the
 * material file is absent or short, and how the file cache fills, wraps and refuses entries. A Rig
 * on the stack sets the instance up, and the tests then reach it through EffInstance::Get(), which
 * is null without one. The instance, the particle pool and the counters are static state shared by
 * all tests of the process, so one test must not leave them set up for the next.
 */
#include "support/ResFileManagerListener.h"
#include "EfflibRig.h"

#include "eng/io/CMemoryReadFile.h"
#include "eng/video/CMaterialRenderer.h"
#include "support/MaterialTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

using efftest::Rig;

namespace {

std::string rendererName(const boost::intrusive_ptr<eng::video::CMaterial>& m)
{
    return m && m->getMaterialRenderer() ? m->getMaterialRenderer()->getName() : std::string("none");
}

int addFile(const std::string& name, const std::string& bytes)
{
    // The cache tests pass temporary strings as bytes and read the entry back after those are
    // gone, so the cached data must not point into the caller's buffer.
    eng::io::CMemoryReadFile* file = new eng::io::CMemoryReadFile(bytes.data(), (long)bytes.size(), name.c_str(), false);
    const int index = EffInstance::Get()->AddToCache(file);
    file->drop();
    return index;
}

} // namespace

TEST(EffInstanceTest, BlendTypesTakeTheFourEffectsOfTheMaterialFile)
{
    Rig rig;
    EffInstance* lib = EffInstance::Get();
    ASSERT_NE(lib, nullptr);
    const struct {
        int blend;
        const char* effect;
    } cases[] = {{0, "efflib_textured"}, {1, "efflib_textured_blend"}, {2, "efflib_textured_tint"}, {-1, "efflib_vertex_colour"}};
    for (const auto& c : cases)
        EXPECT_EQ(rendererName(lib->GetMaterial(c.blend)), c.effect) << c.blend;
    // Each call is a new instance over the same renderer.
    EXPECT_NE(lib->GetMaterial(1), lib->GetMaterial(1));
    // Blend types run from -1 to 2; the values just outside give a null material instead of a
    // fallback one.
    EXPECT_FALSE(lib->GetMaterial(3));
    EXPECT_FALSE(lib->GetMaterial(-2));
}

TEST(EffInstanceTest, MissingOrShortMaterialFilesFallBackAndAreLogged)
{
    // -1 stands for a material file that cannot be opened, 2 for one that opens but holds just two
    // effects.
    for (int effects : {-1, 2}) {
        testkit::ScopedMaterialLog log;
        const std::string name = "short" + std::to_string(effects) + ".bdae";
        Rig rig(effects > 0 ? name.c_str() : "nowhere.bdae", effects);
        EffInstance* lib = EffInstance::Get();
        for (int blend : {0, 1, 2, -1}) {
            // With two effects in the file, blends 0 and 1 find theirs while 2 and -1 must fall
            // back; with no file all four do.
            const bool real = effects == 2 && (blend == 0 || blend == 1);
            const std::string renderer = rendererName(lib->GetMaterial(blend));
            if (real)
                EXPECT_NE(renderer.find("efflib_textured"), std::string::npos);
            else
                EXPECT_TRUE(renderer == "EfflibFallback" || renderer == "none") << renderer;
        }
        EXPECT_TRUE(log.Log.contains(effects > 0 ? "short2.bdae\" missing" : "cannot open \"nowhere.bdae\""));
        // An unreadable file also reports effect 1 as absent, but the short file has that effect
        // and must not.
        EXPECT_EQ(log.Log.contains("effect 1 of"), effects < 0);
    }
}

TEST(EffInstanceTest, SecondInitKeepsTheFirstContext)
{
    Rig rig;
    EffInstance* first = EffInstance::Get();
    EffInstance::Init(&rig.device, rig.materialPath.c_str(), "other/", nullptr);
    EXPECT_EQ(EffInstance::Get(), first);
    EXPECT_EQ(first->GetTexturePath(), "texture/");
}

TEST(EffInstanceTest, DestroyWithoutInitOnlyEmptiesThePools)
{
    ASSERT_EQ(EffInstance::Get(), nullptr);
    // Raw storage is taken and given back without constructing a particle; the freed block stays
    // in the pool, which gives Destroy something to empty.
    ParticleBillboard::operator delete(ParticleBillboard::operator new(sizeof(ParticleBillboard)),
                                       sizeof(ParticleBillboard));
    EXPECT_GT(ParticleBillboard::s_obj_mem_pool.Count(), 0);
    EffInstance::Destroy();
    EXPECT_EQ(ParticleBillboard::s_obj_mem_pool.Count(), 0);
    EXPECT_EQ(EffInstance::Get(), nullptr);
}

TEST(EffInstanceTest, CacheReplacesItsEntriesInTurn)
{
    Rig rig;
    EffInstance* lib = EffInstance::Get();
    // An empty entry is named "": the empty name finds the first one.
    EXPECT_EQ(lib->GetCacheIndex(""), 0);
    // File i has i + 1 bytes and goes to entry i % 20, so the 21st, e20 with 21 bytes, lands on
    // entry 0 and pushes out e0, while e19 stays in entry 19.
    for (int i = 0; i < 21; ++i)
        EXPECT_EQ(addFile("fx/e" + std::to_string(i) + ".beff", std::string(i + 1, 'x')), i % 20);
    EXPECT_EQ(lib->GetCacheIndex("fx/e0.beff"), -1);
    EXPECT_EQ(lib->GetCacheIndex("FX/E20.BEFF"), 0);
    EXPECT_EQ(lib->GetCacheIndex("fx/e19.beff"), 19);
    const SEffFileCacheEntry& entry = lib->GetCacheInfo(0);
    EXPECT_EQ(entry.size, 21);
    EXPECT_EQ(std::string((const char*)entry.data.get(), entry.size), std::string(21, 'x'));
    EXPECT_EQ(lib->GetCacheIndex(""), -1);
}

TEST(EffInstanceTest, CacheIsFilledFromTwoThreadsWithoutLosingEntries)
{
    Rig rig;
    auto fill = [](char tag) {
        // Two threads with ten names each make exactly twenty entries, the cache's capacity, so a
        // missing name means a lost entry and not a normal replacement.
        for (int i = 0; i < 10; ++i)
            addFile(std::string(1, tag) + std::to_string(i), std::string(64, tag));
    };
    std::thread loader(fill, 'a');
    fill('b');
    loader.join();
    EffInstance* lib = EffInstance::Get();
    for (int i = 0; i < 10; ++i)
        for (char tag : {'a', 'b'}) {
            const int index = lib->GetCacheIndex((std::string(1, tag) + std::to_string(i)).c_str());
            ASSERT_GE(index, 0);
            EXPECT_EQ(lib->GetCacheInfo(index).size, 64);
            // The last of the 64 bytes shows that the whole file was stored under the right name.
            EXPECT_EQ(lib->GetCacheInfo(index).data[63], tag);
        }
}

TEST(EffInstanceTest, CountersCountUpdatesAndDraws)
{
    // The counters are static and other tests may have raised them, so they start from zero here.
    EffInstance::s_emitterUpdated = 0;
    EffInstance::s_emitterRendered = 0;
    EffInstance::EmitterUpdated();
    EffInstance::EmitterUpdated();
    EffInstance::EmitterRendered();
    EXPECT_EQ(EffInstance::s_emitterUpdated.load(), 2);
    EXPECT_EQ(EffInstance::s_emitterRendered.load(), 1);
}

TEST(EffInstanceTest, CacheTakesFilesUpToItsBound)
{
    // Twenty entries of a broken pack's oversized files would hold their bytes for good.
    Rig rig;
    testkit::ScopedMaterialLog log;
    EXPECT_EQ(addFile("fx/largest.beff", std::string((size_t)k_maxEffFileBytes, 'x')), 0);
    EXPECT_EQ(addFile("fx/larger.beff", std::string((size_t)k_maxEffFileBytes + 1, 'x')), -1);
    EXPECT_TRUE(log.Log.contains("fx/larger.beff"));
    EXPECT_EQ(EffInstance::Get()->GetCacheIndex("fx/larger.beff"), -1);
    EXPECT_EQ(addFile("fx/next.beff", "x"), 1) << "the refused file took no entry";
}
