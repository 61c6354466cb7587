#include "eng/video/CMaterial.h"
#include "eng/video/Matrix4Pool.h"
#include "support/MaterialTestSupport.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

using namespace eng;
using namespace eng::video;
using testkit::ParamSpec;
using testkit::TableShader;

namespace {

typedef boost::intrusive_ptr<CMaterialRenderer> RendererPtr;
typedef boost::intrusive_ptr<CMaterial> MaterialPtr;

// Renderer is declared last and is therefore destroyed first, while Shaders still holds its own
// reference to the shader of each pass.
struct Built {
    std::vector<boost::intrusive_ptr<IShader>> Shaders;
    RendererPtr Renderer;
};

// One parameter per shader parameter, bound in order, over `passes` passes of one technique.
Built build(IVideoDriver* driver, const std::vector<ParamSpec>& specs, u32 passes = 1, u16 shaderId = 7)
{
    Built b;
    const testkit::ParameterTable table(specs);
    detail::material_renderer_manager::STechniqueList list(1);
    list[0].Name = "materialTestTechnique";
    std::vector<u16> bindings;
    for (u32 p = 0; p < passes; ++p) {
        // Passing false makes the pointer take over the reference the new shader starts with;
        // adding another would leave the count one too high and the shader would never be freed.
        b.Shaders.push_back(boost::intrusive_ptr<IShader>(new TableShader(shaderId, "s", driver, specs), false));
        detail::material_renderer_manager::SPassDesc pd;
        pd.Shader = b.Shaders.back();
        pd.HasShaderParameters = !specs.empty();
        list[0].Passes.push_back(pd);
        // Binds shader parameter i to renderer parameter i and repeats the run for each pass. One
        // parameter over two passes gives {0, 0}; the fifteen of AllTypes over one pass give 0 to
        // 14.
        for (u16 i = 0; i < specs.size(); ++i)
            bindings.push_back(i);
    }
    b.Renderer = CMaterialRenderer::allocate(driver, 0, "materialTestRenderer", list, (u16)table.Defs.size(),
                                             table.Ptrs.data(), table.Size, (u16)bindings.size(), bindings.data());
    return b;
}

// These values are used as parameter ids and are simply positions in AllTypes, so both lists must
// keep the same order. A new entry goes at the same place in each.
enum {
    P_INT,
    P_INT2,
    P_INT3,
    P_INT4,
    P_FLOAT,
    P_FLOAT2,
    P_FLOAT3,
    P_FLOAT4,
    P_COLOR,
    P_COLORF,
    P_MATRIX,
    P_LIGHT,
    P_TEXTURE,
    P_BONES,
    P_INTS
};

// The last number of an entry is its array size. mtInt4 and mtMatrix have two elements and mtInts
// has three, so tests can reach an index other than 0 and notice a write that lands on the wrong
// element.
const std::vector<ParamSpec> AllTypes = {
    {"mtInt", ESPT_CONSTANT, ESPVT_INT, 255, 1},         {"mtInt2", ESPT_CONSTANT, ESPVT_INT2, 255, 1},
    {"mtInt3", ESPT_CONSTANT, ESPVT_INT3, 255, 1},       {"mtInt4", ESPT_CONSTANT, ESPVT_INT4, 255, 2},
    {"mtFloat", ESPT_CONSTANT, ESPVT_FLOAT, 255, 1},     {"mtFloat2", ESPT_CONSTANT, ESPVT_FLOAT2, 255, 1},
    {"mtFloat3", ESPT_CONSTANT, ESPVT_FLOAT3, 255, 1},   {"mtFloat4", ESPT_CONSTANT, ESPVT_FLOAT4, 255, 1},
    {"mtColor", ESPT_DIFFUSE_COLOR, ESPVT_COLOR, 255, 1}, {"mtColorf", ESPT_CONSTANT, ESPVT_COLORF, 255, 1},
    {"mtMatrix", ESPT_TEXTURE_MATRIX, ESPVT_FLOAT4X4, 0, 2}, {"mtLight", ESPT_LIGHT, ESPVT_LIGHT, 0, 1},
    {"mtTexture", ESPT_TEXTURE, ESPVT_SAMPLER2D, 0, 1},  {"mtBones", ESPT_BONE_MATRICES, ESPVT_FLOAT4X4, 255, 1},
    {"mtInts", ESPT_CONSTANT, ESPVT_INT, 255, 3},
};

core::CMatrix4<float> translation(float x)
{
    // Starts from a default matrix, which the hash test below treats as equal to the identity, so
    // only element 12 differs.
    core::CMatrix4<float> m;
    m[12] = x;
    // The flag is cleared explicitly because with a nonzero x the matrix is no longer the
    // identity, and the pool test relies on a matrix made here occupying a record.
    m.setDefinitelyIdentityMatrix(false);
    return m;
}

// Member order matters: `b` is built from `driver` and `m` from `b`, and destruction runs the
// other way, so the material goes before its renderer and the driver goes last.
struct MaterialTestBase : ::testing::Test {
    testkit::VideoTestDriver driver;
    Built b = build(&driver, AllTypes);
    MaterialPtr m = CMaterial::allocate(b.Renderer, "mat");
};

} // namespace

// TEST_F takes the suite name from the fixture name, so this alias is what makes the tests appear
// as MaterialTest.
typedef MaterialTestBase MaterialTest;

TEST_F(MaterialTest, EachValueTypeSetsAndGetsItsOwnType)
{
    // A table of setter/getter pairs; each also refuses a wrong id and an index past the array.
    struct Case {
        const char* what;
        // The setter gets the id as an argument instead of using its own, so the loop below can
        // aim the same value at a parameter of another type.
        std::function<bool(CMaterial&, u16, u32)> set;
        std::function<bool(const CMaterial&, u16, u32)> check;
        u16 id;
    };
    // The fractions used here, such as 2.5 and 0.75, are exact in binary, so the checks can
    // compare with == after a round trip.
    const std::vector<Case> cases = {
        {"int", [](CMaterial& x, u16 id, u32 i) { return x.setParameter(id, i, 42); },
         [](const CMaterial& x, u16 id, u32 i) { int v = 0; return x.getParameter(id, i, v) && v == 42; }, P_INT},
        {"int2", [](CMaterial& x, u16 id, u32 i) { return x.setParameter(id, i, core::vector2d<int>(1, -2)); },
         [](const CMaterial& x, u16 id, u32 i) { core::vector2d<int> v; return x.getParameter(id, i, v) && v.X == 1 && v.Y == -2; }, P_INT2},
        {"int3", [](CMaterial& x, u16 id, u32 i) { return x.setParameter(id, i, core::vector3d<int>(1, 2, 3)); },
         [](const CMaterial& x, u16 id, u32 i) { core::vector3d<int> v; return x.getParameter(id, i, v) && v.Z == 3; }, P_INT3},
        {"int4", [](CMaterial& x, u16 id, u32 i) { return x.setParameter(id, i, core::vector4d<int>(1, 2, 3, 4)); },
         [](const CMaterial& x, u16 id, u32 i) { core::vector4d<int> v; return x.getParameter(id, i, v) && v.W == 4; }, P_INT4},
        {"float", [](CMaterial& x, u16 id, u32 i) { return x.setParameter(id, i, 2.5f); },
         [](const CMaterial& x, u16 id, u32 i) { float v = 0; return x.getParameter(id, i, v) && v == 2.5f; }, P_FLOAT},
        {"float2", [](CMaterial& x, u16 id, u32 i) { return x.setParameter(id, i, core::vector2d<float>(1.5f, 2)); },
         [](const CMaterial& x, u16 id, u32 i) { core::vector2d<float> v; return x.getParameter(id, i, v) && v.X == 1.5f; }, P_FLOAT2},
        {"float3", [](CMaterial& x, u16 id, u32 i) { return x.setParameter(id, i, core::vector3d<float>(1, 2, 3.5f)); },
         [](const CMaterial& x, u16 id, u32 i) { core::vector3d<float> v; return x.getParameter(id, i, v) && v.Z == 3.5f; }, P_FLOAT3},
        {"float4", [](CMaterial& x, u16 id, u32 i) { return x.setParameter(id, i, core::vector4d<float>(1, 2, 3, 4.5f)); },
         [](const CMaterial& x, u16 id, u32 i) { core::vector4d<float> v; return x.getParameter(id, i, v) && v.W == 4.5f; }, P_FLOAT4},
        {"color", [](CMaterial& x, u16 id, u32 i) { return x.setParameter(id, i, SColor(1, 2, 3, 4)); },
         [](const CMaterial& x, u16 id, u32 i) { SColor v; return x.getParameter(id, i, v) && v.color == SColor(1, 2, 3, 4).color; }, P_COLOR},
        {"colorf", [](CMaterial& x, u16 id, u32 i) { return x.setParameter(id, i, SColorf(0.25f, 0.5f, 0.75f, 1)); },
         [](const CMaterial& x, u16 id, u32 i) { SColorf v; return x.getParameter(id, i, v) && v.g == 0.5f && v.b == 0.75f; }, P_COLORF},
        {"float4x4", [](CMaterial& x, u16 id, u32 i) { return x.setParameter(id, i, translation(3)); },
         [](const CMaterial& x, u16 id, u32 i) { core::CMatrix4<float> v; return x.getParameter(id, i, v) && v[12] == 3.f; }, P_MATRIX},
    };
    for (const Case& c : cases) {
        const SShaderParameterDef* def = m->getDef(c.id);
        // Must stop the test on failure, because the next line reads ArraySize through this
        // pointer.
        ASSERT_TRUE(def) << c.what;
        // Using the last element covers the upper bound: mtInt4 has ArraySize 2, so index 1 must
        // work and index 2 must be refused. For single-element parameters this is index 0.
        const u32 last = def->ArraySize - 1;
        EXPECT_TRUE(c.set(*m, c.id, last)) << c.what;
        EXPECT_TRUE(c.check(*m, c.id, last)) << c.what;
        EXPECT_FALSE(c.set(*m, c.id, def->ArraySize)) << c.what << " past the array";
        // Ids run from 0 to 14 here, so 200 lies outside the table.
        EXPECT_FALSE(c.set(*m, 200, 0)) << c.what << " unknown id";
        // Every other type refuses the value.
        for (const Case& other : cases)
            if (other.id != c.id) {
                // Index 0 exists in each of these parameters, so a refusal can only come from the
                // type. Eleven cases against the ten others give 110 refused pairs, including
                // close ones such as int into float and colour into colorf.
                EXPECT_FALSE(c.set(*m, other.id, 0)) << c.what << " into " << other.what;
            }
    }
}

TEST_F(MaterialTest, StoringAnUnchangedValueLeavesTheHashClean)
{
    // Both masks have one bit per technique. The two writes give known values, and the two calls
    // after them clear bit 0 of each mask, leaving the other fifteen set, which is the 0xFFFE
    // expected below.
    m->setParameter(P_FLOAT, 0, 1.f);
    m->setParameter(P_COLORF, 0, SColorf(0.5f, 0.5f, 0.5f, 0.5f));
    m->getHashCode(0);
    m->clearParametersHashDirty(0);
    EXPECT_EQ(m->getHashCodeDirty() & 1, 0);
    EXPECT_EQ(m->getParametersHashDirty() & 1, 0);
    EXPECT_TRUE(m->setParameter(P_FLOAT, 0, 1.f));
    // Adding 5e-7 to 0.5 gives a different float, about eight steps away, yet it must count as
    // unchanged. Float colours are thus compared with a tolerance, while the setter still reports
    // success.
    EXPECT_TRUE(m->setParameter(P_COLORF, 0, SColorf(0.5f + 5e-7f, 0.5f, 0.5f, 0.5f)));
    EXPECT_EQ(m->getHashCodeDirty(), 0xFFFE);
    EXPECT_EQ(m->getParametersHashDirty(), 0xFFFE);
    // A real change sets bit 0 again in both masks, turning 0xFFFE into 0xFFFF.
    EXPECT_TRUE(m->setParameter(P_FLOAT, 0, 2.f));
    EXPECT_EQ(m->getHashCodeDirty(), 0xFFFF);
    EXPECT_EQ(m->getParametersHashDirty(), 0xFFFF);
}

TEST_F(MaterialTest, IdentityMatricesCostNoRecord)
{
    // Taken before any matrix is stored, while the elements of mtMatrix are still at their
    // identity default.
    const std::size_t freeBefore = memory::Matrix4Pool::getFreeCount();
    EXPECT_TRUE(m->setParameter(P_MATRIX, 1, translation(2)));
    core::CMatrix4<float> out;
    EXPECT_TRUE(m->getParameter(P_MATRIX, 1, out));
    EXPECT_EQ(out[12], 2.f);
    EXPECT_FALSE(out.getDefinitelyIdentityMatrix());
    const std::size_t freeWithRecord = memory::Matrix4Pool::getFreeCount();
    // Overwriting a stored matrix with the identity must give its record back, so the free count
    // rises by exactly one. The element then reads as the identity without owning a record.
    EXPECT_TRUE(m->setParameter(P_MATRIX, 1, core::IdentityMatrix));
    EXPECT_EQ(memory::Matrix4Pool::getFreeCount(), freeWithRecord + 1);
    EXPECT_TRUE(m->getParameter(P_MATRIX, 1, out));
    EXPECT_TRUE(out.getDefinitelyIdentityMatrix());
    // `out` still held 2 from the earlier read, so a 0 here shows that the getter writes the whole
    // matrix and not just the flag.
    EXPECT_EQ(out[12], 0.f);
    // Not an equality, because a pool that grew to serve the first request may end with more free
    // records than it began with.
    EXPECT_GE(memory::Matrix4Pool::getFreeCount(), freeBefore);
}

TEST_F(MaterialTest, ConvertingSetters)
{
    // Float to int drops the fraction towards zero: 2.9 becomes 2 and, below, -2.9 becomes -2,
    // where rounding down would give -3.
    EXPECT_TRUE(m->setParameterCvt(P_INT, 0, 2.9f));
    int i = 0;
    m->getParameter(P_INT, 0u, i);
    EXPECT_EQ(i, 2);
    EXPECT_TRUE(m->setParameterCvt(P_INT, 0, -2.9f));
    m->getParameter(P_INT, 0u, i);
    EXPECT_EQ(i, -2);

    // Bytes are divided by 255 and land in the order red, green, blue, alpha, so 128 in alpha
    // arrives in W as 128/255, about 0.502.
    EXPECT_TRUE(m->setParameterCvt(P_FLOAT4, 0, SColor(255, 0, 0, 128)));
    core::vector4d<float> f;
    m->getParameter(P_FLOAT4, 0, f);
    EXPECT_FLOAT_EQ(f.X, 1.f);
    EXPECT_FLOAT_EQ(f.Y, 0.f);
    EXPECT_FLOAT_EQ(f.W, 128.f / 255.f);

    // The way back multiplies by 255 and cuts off the fraction: 0.5 gives 127.5 and is stored as
    // 127, and 0.999 gives 254.745 and is stored as 254.
    EXPECT_TRUE(m->setParameterCvt(P_COLOR, 0, SColorf(1.f, 0.5f, 0.f, 0.999f)));
    SColor c;
    m->getParameter(P_COLOR, 0, c);
    EXPECT_EQ(c.getRed(), 255u);
    EXPECT_EQ(c.getGreen(), 127u);
    EXPECT_EQ(c.getAlpha(), 254u);

    // A colour into a colour keeps every byte (a trip through floats would turn 128 into 127).
    EXPECT_TRUE(m->setParameterCvt(P_COLOR, 0, SColor(128, 1, 254, 77)));
    m->getParameter(P_COLOR, 0, c);
    EXPECT_EQ(c.color, SColor(128, 1, 254, 77).color);

    EXPECT_TRUE(m->setParameterCvt(P_COLORF, 0, core::vector4d<float>(0.1f, 0.2f, 0.3f, 0.4f)));
    // Conversion does not change the number of components: one float is not spread over a float2,
    // and a float2 is not cut down to a float. Matrices and lights refuse these sources as well.
    EXPECT_FALSE(m->setParameterCvt(P_FLOAT2, 0, 1.f));
    EXPECT_FALSE(m->setParameterCvt(P_FLOAT, 0, core::vector2d<float>(1, 2)));
    EXPECT_FALSE(m->setParameterCvt(P_MATRIX, 0, SColor(1, 2, 3, 4)));
    EXPECT_FALSE(m->setParameterCvt(P_LIGHT, 0, 1.f));
}

TEST_F(MaterialTest, ArraySettersConvertElementByElement)
{
    const float data[3] = {1.9f, -3.5f, 7.f};
    // No count is passed; the number of elements comes from the parameter, three for mtInts, so
    // the source must hold at least that many. A stride of 0 means the elements are tightly
    // packed.
    EXPECT_TRUE(m->setParameterCvt(P_INTS, data, 0));
    int v[3];
    for (u32 k = 0; k < 3; ++k)
        m->getParameter(P_INTS, k, v[k]);
    EXPECT_EQ(v[0], 1);
    EXPECT_EQ(v[1], -3);
    EXPECT_EQ(v[2], 7);

    // A strided block of ints copies element by element.
    const int strided[6] = {10, 0, 20, 0, 30, 0};
    // The stride is in bytes. With four-byte ints, 8 steps over every second entry, so 10, 20 and
    // 30 are read and the zeros between them are skipped.
    EXPECT_TRUE(m->setParameterCvt(P_INTS, strided, 8));
    m->getParameter(P_INTS, 2, v[2]);
    EXPECT_EQ(v[2], 30);

    const core::vector4d<int> quads[2] = {core::vector4d<int>(1, 2, 3, 4), core::vector4d<int>(5, 6, 7, 8)};
    // This form takes untyped memory and trusts the given value type for its layout, so the type
    // must match what the pointer really holds.
    EXPECT_TRUE(m->setParameterCvt(P_INT4, ESPVT_INT4, quads, 0));
    core::vector4d<int> q;
    m->getParameter(P_INT4, 1, q);
    EXPECT_EQ(q.W, 8);
    EXPECT_FALSE(m->setParameterCvt(P_INT3, ESPVT_INT4, quads, 0));
    const u8 bytes[4] = {};
    // Neither source type can be converted to an int. The refusal has to come before the data is
    // read, since `bytes` is four bytes long and a 3x3 float matrix would take 36.
    EXPECT_FALSE(m->setParameterCvt(P_INT, ESPVT_UBYTE, bytes, 0));
    EXPECT_FALSE(m->setParameterCvt(P_INT, ESPVT_FLOAT3X3, bytes, 0));

    // 68-byte matrix records: the identity flag releases the record.
    u8 records[2][68] = {};
    // Builds each record as sixteen floats followed by a flag. The diagonal is at elements 0, 5,
    // 10 and 15, that is bytes 0, 20, 40 and 60; memcpy is used because a byte array has no
    // guaranteed float alignment.
    float one = 1.f, five = 5.f;
    for (int r = 0; r < 2; ++r)
        for (int d = 0; d < 4; ++d)
            std::memcpy(&records[r][(d * 5) * 4], &one, 4);
    std::memcpy(&records[1][12 * 4], &five, 4);
    // Byte 64 follows the sixteen floats and marks record 0 as identity. Record 1 keeps a zero
    // there, so its floats are used and element 12, at byte 48, reads back as 5.
    records[0][64] = 1;
    EXPECT_TRUE(m->setParameterCvt(P_MATRIX, ESPVT_FLOAT4X4, records, 0));
    core::CMatrix4<float> out;
    m->getParameter(P_MATRIX, 0, out);
    EXPECT_TRUE(out.getDefinitelyIdentityMatrix());
    m->getParameter(P_MATRIX, 1, out);
    EXPECT_EQ(out[12], 5.f);
}

TEST_F(MaterialTest, LightsAreCountedByTheMaterialsThatHoldThem)
{
    boost::intrusive_ptr<CLight> light = CLight::allocate();
    // Counts are compared with this starting value, so the test does not depend on the count a new
    // light begins with.
    const u32 before = light->getReferenceCount();
    EXPECT_TRUE(m->setParameter(P_LIGHT, 0, light));
    EXPECT_EQ(light->getReferenceCount(), before + 1);
    MaterialPtr copy = m->clone(nullptr);
    EXPECT_EQ(light->getReferenceCount(), before + 2);
    boost::intrusive_ptr<CLight> out;
    EXPECT_TRUE(copy->getParameter(P_LIGHT, 0, out));
    EXPECT_EQ(out, light);
    // `out` owns a reference too, so it must let go before the final count. After that the clone
    // gives up its reference by being destroyed and `m` by going back to its defaults.
    out.reset();
    copy.reset();
    m->reset();
    EXPECT_EQ(light->getReferenceCount(), before);
}

TEST_F(MaterialTest, NullTexturesFitEverySampler)
{
    // The getter's result says whether id, index and type fit, not whether a texture is present:
    // reading a stored null succeeds and yields null. A colour parameter refuses even a null
    // texture, so the type check does not depend on the pointer.
    EXPECT_TRUE(m->setParameter(P_TEXTURE, 0, boost::intrusive_ptr<ITexture>()));
    boost::intrusive_ptr<ITexture> out;
    EXPECT_TRUE(m->getParameter(P_TEXTURE, 0, out));
    EXPECT_FALSE(out);
    EXPECT_FALSE(m->setParameter(P_COLOR, 0, boost::intrusive_ptr<ITexture>()));
    EXPECT_FALSE(m->getParameter(P_COLOR, 0, out));
}

TEST_F(MaterialTest, HashCodesFollowTheValues)
{
    // This material is allocated without a name while the fixture's is called "mat", so the
    // equalities below also show that the name takes no part in hash, equality or order.
    MaterialPtr other = CMaterial::allocate(b.Renderer);
    m->setParameter(P_FLOAT, 0, 3.f);
    other->setParameter(P_FLOAT, 0, 3.f);
    EXPECT_EQ(m->getHashCode(0), other->getHashCode(0));
    EXPECT_TRUE(m->equals(0, *other, 0));
    EXPECT_FALSE(*m < *other);
    EXPECT_FALSE(*other < *m);
    // The shader byte is the folded shader id.
    EXPECT_EQ(m->getHashCode(0) >> 24, (7u ^ (7u >> 8)) & 0xFFu);

    // Bone matrices do not take part in the hash; they still break equality.
    other->setParameter(P_BONES, 0, translation(9));
    EXPECT_EQ(m->getHashCode(0), other->getHashCode(0));
    EXPECT_FALSE(m->equals(0, *other, 0));
    // Being unequal means that exactly one of the two comparisons is true. Sorting needs this:
    // materials that differ must be ordered one way and not both.
    EXPECT_NE(*m < *other, *other < *m);

    other->setParameter(P_BONES, 0, core::IdentityMatrix);
    EXPECT_TRUE(m->equals(0, *other, 0));
    other->setParameter(P_INT2, 0, core::vector2d<int>(5, 6));
    EXPECT_FALSE(m->equals(0, *other, 0));
    EXPECT_NE(*m < *other, *other < *m);

    // A record equal to the identity compares as the identity; its cleared flag
    // still takes part in the hash, so the batching test stays conservative.
    core::CMatrix4<float> same;
    same.setDefinitelyIdentityMatrix(false);
    // Puts mtInt2 back to its default, so the matrix flag is the one difference left between the
    // two materials.
    other->setParameter(P_INT2, 0, core::vector2d<int>(0, 0));
    other->setParameter(P_MATRIX, 0, same);
    EXPECT_TRUE(m->areParametersEqual(0, 1, *other, 0));
    EXPECT_NE(m->getHashCode(0), other->getHashCode(0));
}

TEST_F(MaterialTest, RenderStateNibbleEntersTheHash)
{
    detail::renderpass::SRenderState rs;
    rs.setBlendSrc(EBF_SRC_ALPHA);
    rs.setBlendDst(EBF_ONE_MINUS_SRC_ALPHA);
    // The render state belongs to the renderer, not the material, so it has to be set before the
    // hash is computed.
    b.Renderer->setRenderState(0, 0, rs);
    m->setParameter(P_FLOAT, 0, 1.f);
    // Bits 8 to 11 carry the source blend factor alone; the destination factor set above must not
    // show up in them.
    EXPECT_EQ((m->getHashCode(0) >> 8) & 0xF, (u32)EBF_SRC_ALPHA);
}

TEST(MaterialHashTest, TwoPassTechniquesNeverBatch)
{
    testkit::VideoTestDriver driver;
    // The last argument asks for two passes, each bound to the same single parameter.
    Built b = build(&driver, {{"mtTwoPass", ESPT_CONSTANT, ESPVT_FLOAT, 255, 1}}, 2);
    MaterialPtr a = CMaterial::allocate(b.Renderer);
    // All ones is a marker and not a hash of the values. Two such materials would return the same
    // number although they must not be drawn together.
    EXPECT_EQ(a->getHashCode(0), 0xFFFFFFFFu);
}

TEST_F(MaterialTest, CloneKeepsNameAndSeparatesValues)
{
    m->setParameter(P_INT, 0, 5);
    MaterialPtr copy = m->clone(nullptr);
    EXPECT_EQ(copy->getName(), m->getName());
    // The temporary clone lives until the end of the full comparison, so the character pointer
    // taken from it stays valid for as long as it is needed.
    EXPECT_STREQ(m->clone("renamed")->getName().c_str(), "renamed");
    copy->setParameter(P_INT, 0, 6);
    copy->setParameter(P_MATRIX, 0, translation(4));
    int v = 0;
    m->getParameter(P_INT, 0u, v);
    EXPECT_EQ(v, 5);
    core::CMatrix4<float> out;
    m->getParameter(P_MATRIX, 0, out);
    EXPECT_TRUE(out.getDefinitelyIdentityMatrix());
    // Matrix records are not shared between a material and its clone.
    m->setParameter(P_MATRIX, 0, translation(1));
    MaterialPtr second = m->clone(nullptr);
    m->setParameter(P_MATRIX, 0, translation(2));
    second->getParameter(P_MATRIX, 0, out);
    EXPECT_EQ(out[12], 1.f);
    CMaterial* heap = m->cloneHeap(nullptr);
    ASSERT_TRUE(heap);
    // A heap clone comes back as a raw pointer with a count of zero, so no smart pointer owns it
    // and it has to be handed to destroyHeap explicitly.
    EXPECT_EQ(heap->getReferenceCount(), 0u);
    CMaterial::destroyHeap(heap);
}

TEST_F(MaterialTest, ResetReturnsToTheRendererDefaults)
{
    // Changes the default in the renderer. A new material is allocated afterwards because the
    // fixture's own was created before this call.
    b.Renderer->setParameter(P_FLOAT, 0, 8.f);
    MaterialPtr fresh = CMaterial::allocate(b.Renderer);
    float f = 0;
    fresh->getParameter(P_FLOAT, 0, f);
    EXPECT_EQ(f, 8.f);
    fresh->setParameter(P_FLOAT, 0, 1.f);
    fresh->reset();
    fresh->getParameter(P_FLOAT, 0, f);
    EXPECT_EQ(f, 8.f);
    // A reset may change any value, so the bits of all sixteen techniques must be set and the hash
    // worked out anew.
    EXPECT_EQ(fresh->getHashCodeDirty(), 0xFFFF);
}

// The lighting switch: on by default, carried by clones, back on after a reset, and two materials
// that differ only in it are not drawn as one.
TEST_F(MaterialTest, TheLightSwitchTravelsWithTheMaterialAndSeparatesEqualOnes)
{
    EXPECT_TRUE(m->isLightEnable());
    MaterialPtr twin = m->clone(nullptr);
    EXPECT_TRUE(m->equals(0, *twin, 0));
    // Clears the mark first, so that the check after the switch can only be satisfied by
    // setLightEnable itself.
    m->clearChanged(0);
    m->setLightEnable(false);
    EXPECT_FALSE(m->isLightEnable());
    EXPECT_TRUE(m->isChanged(0)) << "the driver must commit the material again";
    // Asked from both sides, since equality must not depend on which material makes the
    // comparison.
    EXPECT_FALSE(m->equals(0, *twin, 0));
    EXPECT_FALSE(twin->equals(0, *m, 0));
    m->clearChanged(0);
    m->setLightEnable(false);
    EXPECT_FALSE(m->isChanged(0)) << "an unchanged switch is no change";
    EXPECT_FALSE(m->clone(nullptr)->isLightEnable());
    CMaterial* heap = m->cloneHeap(nullptr);
    ASSERT_TRUE(heap);
    EXPECT_FALSE(heap->isLightEnable());
    CMaterial::destroyHeap(heap);
    // Once both switches are off the two are equal again, which shows that the switch was the only
    // difference.
    twin->setLightEnable(false);
    EXPECT_TRUE(m->equals(0, *twin, 0));
    m->reset();
    EXPECT_TRUE(m->isLightEnable());
}

TEST_F(MaterialTest, DestroyedMaterialTellsTheDriver)
{
    // The driver is given a bare pointer, so it does not keep the material alive.
    driver.setCurrent(m.get(), 0, nullptr);
    // This is the smart pointer's reset, which drops the last reference and destroys the material,
    // unlike m->reset(), which restores defaults. Without a notice to the driver its pointer would
    // dangle.
    m.reset();
    EXPECT_EQ(driver.getCurrentMaterial(), nullptr);
}

TEST_F(MaterialTest, CopyAndCompareParameters)
{
    MaterialPtr other = CMaterial::allocate(b.Renderer);
    m->setParameter(P_COLORF, 0, SColorf(0.1f, 0.2f, 0.3f, 0.4f));
    // Uses element 1 and leaves element 0 at the identity, so the copy and comparison below have
    // to cover the whole array.
    m->setParameter(P_MATRIX, 1, translation(6));
    EXPECT_FALSE(core::compareParameter(m, P_COLORF, other, P_COLORF));
    // The destination comes first, then the source; copyMaterialParameters below follows the same
    // order, so 77 travels from `other` to `m`.
    core::copyParameter(other, P_COLORF, m, P_COLORF);
    core::copyParameter(other, P_MATRIX, m, P_MATRIX);
    EXPECT_TRUE(core::compareParameter(m, P_COLORF, other, P_COLORF));
    EXPECT_TRUE(core::compareParameter(m, P_MATRIX, other, P_MATRIX));
    // A value-type mismatch copies nothing; differing array sizes never compare equal.
    core::copyParameter(other, P_INT, m, P_FLOAT);
    EXPECT_FALSE(core::compareParameter(m, P_INT, other, P_INTS));
    other->setParameter(P_INT, 0, 77);
    core::copyMaterialParameters(m, other);
    int v = 0;
    m->getParameter(P_INT, 0u, v);
    EXPECT_EQ(v, 77);
}

namespace {

// Owns index memory and two streams over it. The byte vectors are declared before the streams and
// so outlive them, and they must not be resized once a buffer has been created on their storage.
struct IndexBuffers {
    testkit::VideoTestDriver driver;
    std::vector<u8> srcBytes, dstBytes;
    CPrimitiveStream src, dst;

    IndexBuffers(const std::vector<u16>& indices, u32 dstTriangles)
    {
        srcBytes.resize(indices.size() * 2);
        // data() of an empty vector may be null, and memcpy must not be given a null pointer even
        // for zero bytes.
        if (!indices.empty())
            std::memcpy(srcBytes.data(), indices.data(), srcBytes.size());
        // A triangle takes three 16-bit indices, hence six bytes. The 0xEE filling makes an
        // untouched index read as 0xEEEE, so tests can tell where nothing was written.
        dstBytes.assign(dstTriangles * 6, 0xEE);
        // With no indices the stream keeps no index buffer and stands for consecutive vertices.
        // The tests then set ElementCount themselves, since it would otherwise be 0.
        if (!indices.empty()) {
            src.IndexBuffer = driver.createBuffer(EBT_INDEX, EBU_MEMORY, (u32)srcBytes.size(), srcBytes.data(), false);
            src.IndexType = EIT_16BIT;
        }
        src.ElementCount = (u32)indices.size();
        dst.IndexBuffer = driver.createBuffer(EBT_INDEX, EBU_MEMORY, (u32)dstBytes.size(), dstBytes.data(), false);
    }
    // Reads the byte vector directly, which works because the memory buffer writes straight into
    // the storage it was given.
    std::vector<u16> written() const
    {
        std::vector<u16> out(dstBytes.size() / 2);
        std::memcpy(out.data(), dstBytes.data(), dstBytes.size());
        return out;
    }
};

} // namespace

TEST(MaterialPrimitiveTest, OverridePrimitiveStreamWritesTriangleLists)
{
    {
        IndexBuffers b({0, 1, 2, 3, 4}, 3);
        b.src.PrimitiveType = EPT_TRIANGLE_STRIP;
        // Five strip indices make three triangles, and 10 is added to each index. The middle one,
        // 1 2 3, is written as 12 11 13: swapping two corners keeps it facing the same way as its
        // neighbours.
        EXPECT_EQ(core::overridePrimitiveStream(b.src, 0, 3, b.dst, 0, 10), 0u);
        EXPECT_EQ(b.written(), (std::vector<u16>{10, 11, 12, 12, 11, 13, 12, 13, 14}));
    }
    {
        IndexBuffers b({5, 6, 7, 8, 9, 10}, 3);
        b.src.PrimitiveType = EPT_TRIANGLES;
        // The range end is exclusive, so only triangle 1 (8, 9, 10) is taken. The destination
        // offset counts triangles: slot 2 begins at index 6, and the slots before it keep their
        // filling.
        EXPECT_EQ(core::overridePrimitiveStream(b.src, 1, 2, b.dst, 2, 0), 0u);
        const std::vector<u16> w = b.written();
        EXPECT_EQ(std::vector<u16>(w.begin() + 6, w.end()), (std::vector<u16>{8, 9, 10}));
        EXPECT_EQ(w[0], 0xEEEE);
    }
    {
        IndexBuffers b({}, 3);
        b.src.PrimitiveType = EPT_TRIANGLE_FAN;
        b.src.ElementCount = 5;
        // Without an index buffer the range 7 to 8 is ignored and the whole fan is written from
        // base vertex 4. The result is then the size in bytes: nine indices of two bytes give 18.
        // With an index buffer the result is 0.
        EXPECT_EQ(core::overridePrimitiveStream(b.src, 7, 8, b.dst, 0, 4), 18u);
        EXPECT_EQ(b.written(), (std::vector<u16>{4, 5, 6, 4, 6, 7, 4, 7, 8}));
    }
    {
        IndexBuffers b({}, 2);
        b.src.PrimitiveType = EPT_TRIANGLE_STRIP;
        b.src.ElementCount = 4;
        EXPECT_EQ(core::overridePrimitiveStream(b.src, 0, 0, b.dst, 0, 0), 12u);
        // The second triangle comes out as 1 3 2, not 2 1 3 as the indexed path would order it.
        // Both are the same cycle of corners, so the facing is the same.
        EXPECT_EQ(b.written(), (std::vector<u16>{0, 1, 2, 1, 3, 2}));
    }
}

TEST(MaterialPrimitiveTest, OverridePrimitiveStreamStaysInsideItsBuffers)
{
    testkit::ScopedMaterialLog log;
    {
        IndexBuffers b({}, 1);
        b.src.PrimitiveType = EPT_TRIANGLES;
        b.src.ElementCount = 9;
        // Nine vertices need 18 bytes and the destination has 6. Nothing is written at all, not
        // even the one triangle that would fit.
        EXPECT_EQ(core::overridePrimitiveStream(b.src, 0, 3, b.dst, 0, 0), 0u);
        EXPECT_EQ(b.written(), (std::vector<u16>{0xEEEE, 0xEEEE, 0xEEEE}));
    }
    {
        // An element count beyond the index data is refused.
        IndexBuffers b({0, 1, 2}, 4);
        b.src.PrimitiveType = EPT_TRIANGLES;
        b.src.ElementCount = 12;
        // The destination has room for all four triangles, so only the source can be the cause:
        // twelve indices are claimed and three exist. Since 0 is also the result of a successful
        // indexed call, the filling and the log have to show the refusal.
        EXPECT_EQ(core::overridePrimitiveStream(b.src, 0, 4, b.dst, 0, 0), 0u);
        EXPECT_EQ(b.written()[0], 0xEEEE);
        EXPECT_TRUE(log.Log.contains("source index range outside its buffer"));
    }
}

#include "eng/video/ITexture.h"

namespace {

// Fills in the virtual methods with bodies that do nothing. The tests need just a texture's type,
// identity and reference count, so no driver is passed either.
class StubTexture : public ITexture {
public:
    StubTexture(const char* name, E_TEXTURE_TYPE type) : ITexture(name, nullptr, STextureDesc(type)) {}
    bool bindImpl(bool) override { return false; }
    void unbindImpl() override {}
    void* mapImpl(u8, E_TEXTURE_CUBE_MAP_FACE, u8) override { return nullptr; }
    void unmapImpl() const override {}
    void* getMappedPtr() const override { return nullptr; }
    void generateMipmapsImpl() override {}
};

boost::intrusive_ptr<ITexture> stubTexture(const char* name, E_TEXTURE_TYPE type)
{
    // As with the shaders, false takes over the reference the object is created with.
    return boost::intrusive_ptr<ITexture>(new StubTexture(name, type), false);
}

} // namespace

TEST(MaterialTextureTest, SamplersTakeTexturesOfTheirTypeOnly)
{
    testkit::ScopedMaterialLog log;
    testkit::VideoTestDriver driver;
    Built b = build(&driver, {{"mtTextures", ESPT_TEXTURE, ESPVT_SAMPLER2D, 0, 3},
                              {"mtCube", ESPT_TEXTURE, ESPVT_SAMPLERCUBE, 1, 1}});
    MaterialPtr m = CMaterial::allocate(b.Renderer);
    boost::intrusive_ptr<ITexture> flat = stubTexture("flat", ETT_2D);
    boost::intrusive_ptr<ITexture> cube = stubTexture("cube", ETT_CUBE_MAP);
    const s32 flatCount = flat->getReferenceCount();
    EXPECT_TRUE(m->setParameter(0, 1, flat));
    EXPECT_EQ(flat->getReferenceCount(), flatCount + 1);
    EXPECT_FALSE(m->setParameter(0, 0, cube));
    EXPECT_TRUE(m->setParameter(1, 0, cube));
    EXPECT_FALSE(m->setParameter(1, 0, flat));

    // An array set skips the texture of the wrong type, with a log line, and sets the others.
    {
        const boost::intrusive_ptr<ITexture> textures[3] = {flat, cube, boost::intrusive_ptr<ITexture>()};
        // The call reports success although the cube map in the middle is skipped, so a caller
        // cannot learn of the skipped element from the result.
        EXPECT_TRUE(m->setParameterCvt(0, textures, 0));
    }
    EXPECT_TRUE(log.Log.contains("Material Parameter Error: trying to set parameter mtTextures of type sampler2D from type samplerCUBE"));
    EXPECT_EQ(log.Log.levelOf("Material Parameter Error"), ELL_ERROR);
    boost::intrusive_ptr<ITexture> out;
    m->getParameter(0, 0, out);
    EXPECT_EQ(out, flat);
    m->getParameter(0, 1, out);
    EXPECT_EQ(out, flat); // kept its old texture
    m->getParameter(0, 2, out);
    EXPECT_FALSE(out);
    out.reset();

    // Texture handles feed the texture part of the hash and decide the order by address.
    MaterialPtr other = m->clone(nullptr);
    // The clone holds the same textures, so the hashes agree until one handle is exchanged below.
    EXPECT_EQ(m->getHashCode(0), other->getHashCode(0));
    boost::intrusive_ptr<ITexture> second = stubTexture("second", ETT_2D);
    other->setParameter(0, 0, second);
    // The mask picks bits 12 to 23, where the texture part sits. The low byte must stay the same,
    // since no other parameter has changed.
    EXPECT_NE(m->getHashCode(0) & 0x00FFF000u, other->getHashCode(0) & 0x00FFF000u);
    EXPECT_EQ(m->getHashCode(0) & 0xFFu, other->getHashCode(0) & 0xFFu);
    EXPECT_FALSE(m->equals(0, *other, 0));
    m.reset();
    other.reset();
    // Both materials must be gone before this, because each holds references of its own. The cube
    // can be compared with flatCount because both stubs start out with the same count.
    EXPECT_EQ(flat->getReferenceCount(), flatCount);
    EXPECT_EQ(cube->getReferenceCount(), flatCount);
}

// Floats from a scene file may be huge or NaN; into an int they saturate instead of wrapping.
TEST_F(MaterialTest, FloatsOutsideIntSaturate)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Converting a float outside the int range is undefined in C++, so the limits have to be
    // tested before the cast. 2147483520 is the largest float below 2^31 and must pass through
    // unchanged.
    const struct {
        float In;
        int Out;
    } cases[] = {{3e9f, std::numeric_limits<int>::max()},
                 {inf, std::numeric_limits<int>::max()},
                 {-3e9f, std::numeric_limits<int>::min()},
                 {nan, 0},
                 {2147483520.f, 2147483520},
                 {-7.9f, -7}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.In);
        // Starts at 1, which is not an expected result of any case, so a getter that wrote nothing
        // would be noticed.
        int single = 1;
        EXPECT_TRUE(m->setParameterCvt(P_INT, 0, c.In));
        m->getParameter(P_INT, 0u, single);
        EXPECT_EQ(single, c.Out);
        // Sends the same input through the array form, so that single values and arrays cannot
        // drift apart in how they saturate.
        const float data[3] = {c.In, c.In, c.In};
        EXPECT_TRUE(m->setParameterCvt(P_INTS, data, 0));
        int element = 1;
        m->getParameter(P_INTS, 2u, element);
        EXPECT_EQ(element, c.Out);
    }
    // A colour from huge floats keeps its saturated low byte rather than an arbitrary one.
    EXPECT_TRUE(m->setParameterCvt(P_COLOR, 0, SColorf(1e30f, -1e30f, nan, 1.f)));
    SColor c;
    m->getParameter(P_COLOR, 0, c);
    EXPECT_EQ(c.getRed(), 0xFFu);
    EXPECT_EQ(c.getGreen(), 0u);
    EXPECT_EQ(c.getBlue(), 0u);
    EXPECT_EQ(c.getAlpha(), 0xFFu);
}
