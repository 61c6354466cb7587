// Inputs that once broke a fuzz target, kept in fuzz/regressions/<target>/ and replayed here
// the way the target reads them.
#include "eng/video/CFixedGLShader.h"
#include "eng/video/PixelFormat.h"
#include "eng/video/PixelFormatConvert.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {
namespace test_FuzzFindingsTest {

using namespace eng;
using namespace eng::video;

namespace {

std::string Finding(const std::string& target, const std::string& file)
{
    const char* root = std::getenv("REEF_SOURCE_DIR");
    EXPECT_NE(root, nullptr) << "REEF_SOURCE_DIR is not set";
    return root ? authoring::ReadFileBytes(std::string(root) + "/fuzz/regressions/" + target + "/" + file) : "";
}

u32 Word(const std::string& b, size_t at)
{
    return (u32)(u8)b[at] | (u32)(u8)b[at + 1] << 8 | (u32)(u8)b[at + 2] << 16 | (u32)(u8)b[at + 3] << 24;
}

} // namespace

TEST(FuzzFindingsTest, InPlaceFlipOfAFormatNarrowerThanAByte)
{
    const std::string in = Finding("pixel_convert", "ubsan-null-memcpy.bin");
    ASSERT_GE(in.size(), 6u);
    // The target's reading of the header bytes.
    const E_PIXEL_FORMAT format = (E_PIXEL_FORMAT)((u8)in[0] % 40);
    const u32 width = 1 + (u8)in[2] % 64;
    const u32 height = 1 + (u8)in[3] % 64;
    ASSERT_TRUE((u8)in[4] & 1) << "flip";
    ASSERT_TRUE((u8)in[4] & 2) << "in place";
    ASSERT_EQ(format, EPF_STENCIL1);
    ASSERT_EQ(width, 1u);
    const u32 pitch = pixel_format::computePitch(format, width) + (u8)in[5] % 8;
    EXPECT_EQ(pixel_format::computePitch(format, width), 1u);

    std::vector<u8> pixels((size_t)pitch * height);
    for (u32 y = 0; y < height; ++y)
        pixels[(size_t)y * pitch] = (u8)y;
    ASSERT_TRUE(pixel_format::convert(format, pixels.data(), pitch, format, pixels.data(), pitch, width, height, true));
    for (u32 y = 0; y < height; ++y)
        EXPECT_EQ(pixels[(size_t)y * pitch], (u8)(height - 1 - y)) << "row " << y;
}

TEST(FuzzFindingsTest, TextureGenerationFieldOutsideItsType)
{
    const std::string in = Finding("video_material_states", "ubsan-texgen-enum.bin");
    // An odd first byte sends the rest to the state words; the vertex word comes first.
    ASSERT_GE(in.size(), 5u);
    ASSERT_TRUE((u8)in[0] & 1);
    SFixedGLShaderVertexState vs;
    vs.Word = Word(in, 1);
    for (u32 u = 0; u < 4; ++u) {
        const u32 raw = (vs.Word >> (16 + 3 * u)) & 7u;
        EXPECT_EQ(vs.getTexGen(u), raw < ETGT_COUNT ? (E_TEX_GEN_TYPE)raw : ETGT_NONE) << "unit " << u;
    }
    // The shader built from it, as the target goes on to do.
    SFixedGLShaderFragmentState fs;
    CFixedGLShaderManager manager;
    boost::intrusive_ptr<IShader> shader = manager.createShader("", vs, fs);
    ASSERT_TRUE(shader);
}

}  // namespace test_FuzzFindingsTest
}  // namespace
