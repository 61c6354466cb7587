/*
 * Checks a texture's CPU-side state through a test double whose device memory is a plain byte
 * buffer, so no graphics device is needed. Each test builds a texture from a description, changes
 * it through its calls and reads back sizes, flags or mapped pointers. Pixels go from a mapped
 * client block to the device buffer at bind, and the dirty flags decide whether there is anything
 * to send. A new texture starts with almost all its flags dirty, so tests that look for a single
 * mark clear them first.
 */
#include "eng/video/ITexture.h"
#include "support/TestTexture.h"

#include <gtest/gtest.h>

#include <boost/intrusive_ptr.hpp>

namespace {
namespace test_TextureTest {

using namespace eng;
using namespace eng::video;
using testkit::TestTexture;

namespace {

// The false argument makes the pointer adopt the new object without adding a reference, so the
// last pointer to go releases it.
boost::intrusive_ptr<TestTexture> make(const STextureDesc& d, const char* name = "t")
{
    return boost::intrusive_ptr<TestTexture>(new TestTexture(name, d), false);
}

STextureDesc desc2D(u32 w, u32 h, bool mips, E_PIXEL_FORMAT f = EPF_R8G8B8A8)
{
    return STextureDesc(ETT_2D, f, ETL_LINEAR, 0, w, h, 1, mips);
}

} // namespace

TEST(TextureTest, LevelCountFollowsLargestSide)
{
    // With mips set, levels is floor(log2(largest side)) + 1; otherwise it is 1. A 5x3 texture
    // shrinks through 5, 2 and 1, which gives 3 levels. Depth counts as a side only for a 3D
    // texture: 4x4x16 has 5 levels as 3D but 3 as 2D.
    struct Case {
        E_TEXTURE_TYPE type;
        u32 w, h, d;
        bool mips;
        u8 levels;
    } cases[] = {
        {ETT_2D, 256, 128, 1, true, 9}, {ETT_2D, 256, 128, 1, false, 1}, {ETT_2D, 1, 1, 1, true, 1},
        {ETT_2D, 5, 3, 1, true, 3},     {ETT_3D, 4, 4, 16, true, 5},     {ETT_2D, 4, 4, 16, true, 3},
        {ETT_CUBE_MAP, 8, 8, 1, true, 4},
    };
    for (const Case& c : cases) {
        auto t = make(STextureDesc(c.type, EPF_R8G8B8A8, ETL_LINEAR, 0, c.w, c.h, c.d, c.mips));
        EXPECT_EQ(c.levels, t->getLevelCount()) << c.w << "x" << c.h << "x" << c.d;
        EXPECT_EQ((float)(c.levels - 1), t->getMaxLevel());
        // A depth given for a 2D texture is dropped, so the 4x4x16 2D case reports 1.
        EXPECT_EQ(c.type == ETT_3D ? c.d : 1u, t->getDepth());
    }
}

TEST(TextureTest, ConstructionState)
{
    auto t = make(STextureDesc(ETT_CUBE_MAP, EPF_R5G6B5, ETL_LINEAR_UNIFORM_PITCH, 3, 16, 16, 1, true, true));
    EXPECT_STREQ("t", t->getName());
    EXPECT_EQ(ETT_CUBE_MAP, t->getType());
    EXPECT_EQ(EPF_R5G6B5, t->getPixelFormat());
    EXPECT_EQ(ETL_LINEAR_UNIFORM_PITCH, t->getLayout());
    EXPECT_EQ(3u, t->getCreationHint());
    EXPECT_EQ(ETFT_LINEAR_MIPMAP_NEAREST, t->getMinFilter());
    EXPECT_EQ(ETFT_LINEAR, t->getMagFilter());
    EXPECT_EQ(ETWM_REPEAT, t->getWrapU());
    EXPECT_EQ(ETWM_REPEAT, t->getWrapV());
    EXPECT_EQ(0xFFFF, t->getTextureId());
    EXPECT_EQ(ITexture::ESF_RENDER_TARGET, t->getStateFlags());
    // 0x1FFD is bits 0 to 12 without bit 1. The same value is expected again once the driver
    // object is lost.
    EXPECT_EQ(0x1FFD, t->getDirtyFlags());
    EXPECT_EQ(1.0f, t->getMaxAnisotropy());
    EXPECT_EQ(nullptr, t->getClientData());
    for (u32 f = 0; f < 6; ++f)
        for (u8 l = 0; l < t->getLevelCount(); ++l)
            EXPECT_TRUE(t->isLevelDirty(f, l));
    // The default min filter depends on the level count: a single level has no chain to choose
    // from, so it gets the plain linear filter.
    EXPECT_EQ(ETFT_LINEAR, make(desc2D(4, 4, false))->getMinFilter());
}

TEST(TextureTest, LevelTableSumsLevelSizes)
{
    auto t = make(desc2D(8, 4, true));
    // At four bytes a pixel the levels take 8*4*4 = 128, 4*2*4 = 32, 2*1*4 = 8 and 4 bytes. Each
    // entry sums the levels before it, and the entry past the last level is the size of the whole
    // chain, 172.
    const u32 expected[] = {0, 128, 160, 168, 172};
    ASSERT_EQ(4, t->getLevelCount());
    for (u8 i = 0; i <= 4; ++i)
        EXPECT_EQ(expected[i], t->getLevelOffset(i));
    // Uniform pitch keeps level 0's row for every level.
    auto u = make(STextureDesc(ETT_2D, EPF_R8G8B8A8, ETL_LINEAR_UNIFORM_PITCH, 0, 8, 4, 1, true));
    EXPECT_EQ(128u, u->getLevelOffset(1));
    // Level 1 has two rows, and each still takes 32 bytes, so it adds 64 where the tight layout
    // adds 32.
    EXPECT_EQ(128u + 64u, u->getLevelOffset(2));
    EXPECT_EQ(32u, u->getLevelPitch(3));
}

TEST(TextureTest, CubeMapClientBlockPadsFacesTo128)
{
    auto t = make(STextureDesc(ETT_CUBE_MAP, EPF_R8G8B8, ETL_LINEAR, 0, 4, 4, 1, false));
    u8* base = (u8*)t->map(EBMA_LOCAL_WRITE, ETCMF_POSITIVE_X, 0);
    ASSERT_NE(nullptr, base);
    t->unmap();
    EXPECT_EQ(48u, t->getFaceSize());
    // A 4x4 face of three-byte pixels takes 48 bytes, and each later face starts at a multiple of
    // 128. Nothing pads the last face, so the block is 688 bytes and not 768.
    EXPECT_EQ(48u + 5 * 128u, t->getClientDataSize());
    u8* face3 = (u8*)t->map(EBMA_LOCAL_WRITE, ETCMF_NEGATIVE_Y, 0);
    EXPECT_EQ(base + 3 * 128, face3);
    t->unmap();

    // Level-0-only: faces follow each other at S.
    auto m = make(STextureDesc(ETT_CUBE_MAP, EPF_R8G8B8, ETL_LINEAR, 0, 4, 4, 1, true));
    // The mode needs a texture with more than one level, hence the mips here. The block is null,
    // so the map that follows has to provide the memory.
    m->setData(nullptr, true, true);
    u8* b = (u8*)m->map(EBMA_LOCAL_WRITE, ETCMF_POSITIVE_X, 0);
    m->unmap();
    EXPECT_EQ(6u * 48u, m->getClientDataSize());
    EXPECT_EQ(b + 3 * 48, (u8*)m->map(EBMA_LOCAL_WRITE, ETCMF_NEGATIVE_Y, 0));
    m->unmap();
}

TEST(TextureTest, NestedMapsOfOneLevel)
{
    auto t = make(desc2D(8, 8, true));
    void* p = t->map(EBMA_LOCAL_READ_WRITE, ETCMF_POSITIVE_X, 0);
    ASSERT_NE(nullptr, p);
    EXPECT_TRUE(t->hasStateFlag(ITexture::ESF_LEVEL_ZERO_MAPPED));
    EXPECT_EQ(p, t->map(EBMA_LOCAL_READ_WRITE, ETCMF_POSITIVE_X, 0));
    EXPECT_EQ(2, t->getMapNestingCount());
    // While level 0 is mapped, another level is refused. The refused call leaves the nesting count
    // alone and must not be paired with an unmap.
    EXPECT_EQ(nullptr, t->map(EBMA_LOCAL_READ_WRITE, ETCMF_POSITIVE_X, 1));
    t->unmap();
    EXPECT_EQ(1, t->getMapNestingCount());
    t->unmap();
    EXPECT_EQ(0, t->getMapNestingCount());
    EXPECT_FALSE(t->hasStateFlag(ITexture::ESF_LEVEL_ZERO_MAPPED));
    // Now another level maps, at its offset.
    EXPECT_EQ((u8*)p + t->getLevelOffset(2), t->map(EBMA_LOCAL_WRITE, ETCMF_POSITIVE_X, 2));
    t->unmap();
    // Out of range faces and levels are refused.
    EXPECT_EQ(nullptr, t->map(EBMA_LOCAL_WRITE, ETCMF_NEGATIVE_X, 0));
    EXPECT_EQ(nullptr, t->map(EBMA_LOCAL_WRITE, ETCMF_POSITIVE_X, 4));
}

TEST(TextureTest, LockIgnoresItsArgument)
{
    auto t = make(desc2D(4, 4, false));
    void* a = t->lock(true);
    t->unlock();
    void* b = t->lock(false);
    t->unlock();
    EXPECT_EQ(a, b);
    EXPECT_EQ(t->getClientData(), a);
}

TEST(TextureTest, ParameterSettersMarkOnlyChanges)
{
    auto t = make(desc2D(4, 4, false));
    // Construction leaves flags set, so the checks for zero below would fail without this clear.
    t->clearDirtyFlags(ITexture::EDF_ALL);
    // The setter returns false and keeps the old value when a mipmap filter is asked of a single
    // level.
    EXPECT_FALSE(t->setMinFilter(ETFT_LINEAR_MIPMAP_LINEAR));
    EXPECT_EQ(ETFT_LINEAR, t->getMinFilter());
    t->setMinFilter(ETFT_LINEAR);
    t->setMagFilter(ETFT_LINEAR);
    t->setWrapU(ETWM_REPEAT);
    t->setLODBias(0.0f);
    EXPECT_EQ(0, t->getDirtyFlags());
    t->setMaxAnisotropy(0.5f);
    EXPECT_EQ(1.0f, t->getMaxAnisotropy());
    EXPECT_EQ(0, t->getDirtyFlags());
    t->setMinFilter(ETFT_NEAREST);
    t->setWrapV(ETWM_MIRROR);
    t->setScaleHint(0.5f);
    EXPECT_EQ(ITexture::EDF_MIN_FILTER | ITexture::EDF_WRAP_V | ITexture::EDF_SCALE_HINT, t->getDirtyFlags());
    EXPECT_EQ(ETWM_MIRROR, t->getWrapV());

    auto m = make(desc2D(4, 4, true));
    EXPECT_TRUE(m->setMinFilter(ETFT_NEAREST_MIPMAP_LINEAR));
    EXPECT_EQ(ETFT_NEAREST_MIPMAP_LINEAR, m->getMinFilter());
}

TEST(TextureTest, CopyParametersRefusesMipmapFilterOnOneLevel)
{
    auto src = make(desc2D(4, 4, true));
    src->setMinFilter(ETFT_LINEAR_MIPMAP_LINEAR);
    src->setMagFilter(ETFT_NEAREST);
    src->setWrapU(ETWM_CLAMP_TO_EDGE);
    src->setMaxAnisotropy(4.0f);
    src->setLODBias(-1.0f);
    auto dst = make(desc2D(4, 4, false));
    // The copy keeps the setter's rule: the min filter is held back while the other parameters
    // still arrive.
    dst->copyParametersFrom(src);
    EXPECT_EQ(ETFT_LINEAR, dst->getMinFilter());
    EXPECT_EQ(ETFT_NEAREST, dst->getMagFilter());
    EXPECT_EQ(ETWM_CLAMP_TO_EDGE, dst->getWrapU());
    EXPECT_EQ(4.0f, dst->getMaxAnisotropy());
    EXPECT_EQ(-1.0f, dst->getLODBias());
    auto mdst = make(desc2D(8, 8, true));
    mdst->copyParametersFrom(src);
    EXPECT_EQ(ETFT_LINEAR_MIPMAP_LINEAR, mdst->getMinFilter());
}

TEST(TextureTest, SetDataMarksLevelsAndLevelZeroOnlyMode)
{
    auto t = make(desc2D(8, 8, true));
    t->clearAllLevelsDirty();
    t->clearDirtyFlags(ITexture::EDF_ALL);
    u8* block = new u8[t->getLevelSize(0)];
    t->setData(block, true, true);
    EXPECT_TRUE(t->isLevelZeroOnly());
    EXPECT_TRUE(t->getDirtyFlags() & ITexture::EDF_DATA);
    EXPECT_TRUE(t->isLevelDirty(0, 0));
    EXPECT_FALSE(t->isLevelDirty(0, 1));
    EXPECT_EQ(t->getLevelSize(0), t->getClientDataSize());
    // Same pointer again: nothing marked.
    t->clearAllLevelsDirty();
    t->setData(block, true, true);
    EXPECT_FALSE(t->isLevelDirty(0, 0));
    // Leaving the mode with a new block marks the whole chain.
    u8* full = new u8[t->getLevelOffset(4)];
    t->setData(full, true, false);
    EXPECT_FALSE(t->isLevelZeroOnly());
    for (u8 l = 0; l < 4; ++l)
        EXPECT_TRUE(t->isLevelDirty(0, l));
    // A single-level texture never enters the mode.
    auto one = make(desc2D(8, 8, false));
    one->setData(nullptr, true, true);
    EXPECT_FALSE(one->isLevelZeroOnly());
}

TEST(TextureTest, DroppingDataClearsPendingUploadOnlyWithDriverObject)
{
    auto t = make(desc2D(4, 4, false));
    t->setData(nullptr, true, false);
    EXPECT_TRUE(t->getDirtyFlags() & ITexture::EDF_DATA);
    t->setStateFlag(ITexture::ESF_HAS_DRIVER_OBJECT, true);
    t->setData(nullptr, true, false);
    EXPECT_FALSE(t->getDirtyFlags() & ITexture::EDF_DATA);
}

TEST(TextureTest, BindUploadsOnlyWhatIsPending)
{
    auto t = make(desc2D(2, 2, false));
    u8* p = (u8*)t->map(EBMA_LOCAL_WRITE);
    for (int i = 0; i < 16; ++i)
        p[i] = (u8)i;
    t->unmap();
    t->bind(true);
    EXPECT_EQ(1, t->Binds);
    ASSERT_EQ(16u, t->Device.size());
    EXPECT_EQ(15, t->Device[15]);
    // The upload drops the client copy, so the device buffer now holds the only pixels and the
    // next bind has nothing to send.
    EXPECT_EQ(nullptr, t->getClientData());
    t->bind(true);
    EXPECT_EQ(1, t->Binds);

    // Without a client copy a map goes to the driver, with access (a & 1) | 2.
    u8* d = (u8*)t->map(EBMA_READ_WRITE);
    EXPECT_EQ(t->Device.data(), d);
    EXPECT_EQ(3, t->LastMapImplAccess);
    // A nested map reuses the driver's pointer, and only the last unmap reaches the driver.
    EXPECT_EQ(d, t->map(EBMA_READ_WRITE));
    t->unmap();
    EXPECT_EQ(0, t->UnmapImplCalls);
    t->unmap();
    EXPECT_EQ(1, t->UnmapImplCalls);

    // Losing the driver object makes everything dirty again.
    t->unbindImpl();
    EXPECT_FALSE(t->hasStateFlag(ITexture::ESF_HAS_DRIVER_OBJECT));
    EXPECT_EQ(0x1FFD, t->getDirtyFlags());
    EXPECT_TRUE(t->isLevelDirty(0, 0));
}

TEST(TextureTest, OversizedTextureHandsOutNoMemory)
{
    // 65536 * 65536 is 2^32 pixels, one more than a u32 can hold, and 16 bytes a pixel make 2^36
    // bytes. Cut to 32 bits that size would read 0, so the map has to be refused.
    auto t = make(desc2D(65536, 65536, false, EPF_RGBA32F));
    EXPECT_EQ(0u, t->getClientDataSize());
    EXPECT_EQ(nullptr, t->map(EBMA_LOCAL_WRITE));
}

}  // namespace test_TextureTest
}  // namespace
