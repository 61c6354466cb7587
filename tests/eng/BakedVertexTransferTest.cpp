// Baking a draw's vertices into a batch buffer: world transform, decoding, texture
// matrices and defaults, and never past the end of the batch buffer.
#include "eng/video/BakedVertexTransfer.h"
#include "eng/video/CFixedGLShader.h"
#include "eng/video/CMaterial.h"
#include "eng/video/CMaterialRenderer.h"
#include "eng/video/CNullDriver.h"
#include "support/GLES2Materials.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {
namespace test_BakedVertexTransferTest {

using namespace eng;
using namespace eng::video;

namespace {

// One source record: raw bytes of one attribute per vertex.
struct SSourceAttribute {
    // The attribute is also its bit position in the stream mask, so one source cannot list the
    // same attribute twice.
    E_VERTEX_ATTRIBUTE Attribute;
    E_VERTEX_ATTRIBUTE_VALUE_TYPE Type;
    // Components the decoder reads, which can be fewer than Bytes holds: the byte normals have a
    // Count of 3 and four bytes, the fourth being padding.
    u16 Count;
    // Its size becomes the stride of the stream, so padding belongs in here too.
    std::vector<u8> Bytes;
};

// T is named at each call so that integer literals are stored in the attribute's own type:
// bytesOf<float>({1, 2, 3}) gives twelve bytes of floats, not ints.
template <class T>
std::vector<u8> bytesOf(std::initializer_list<T> values)
{
    std::vector<u8> out(values.size() * sizeof(T));
    std::memcpy(out.data(), values.begin(), out.size());
    return out;
}

struct SCase {
    const char* Name;
    bool Lit;                  // the shader takes normals; otherwise colours and texture coordinates
    bool FixedInstance;        // texture matrices applied
    std::vector<SSourceAttribute> Source;
    // Pairs of scale and offset: entries 0 and 1 decode the position, 2 and 3 texture coordinate
    // set 0. A shorter list is filled up in source().
    std::vector<core::vector3d<f32>> Decode; // position record, then set 0
    // State bits that switch the decoding on: ES_QUANTIZED_BASE for the position, the same bit
    // shifted left by one for texture coordinate set 0. With 0, the Decode values must have no
    // effect.
    u16 QuantizedBits;
    core::CMatrix4<float> World;
    E_VERTEX_ATTRIBUTE Checked;
    std::vector<float> Expected; // floats of the checked attribute of the single baked vertex
};

// Relies on a default-constructed matrix being the identity. Elements 12 to 14 hold the
// translation, so (1, 2, 3) moved by (10, 20, 30) ends at (11, 22, 33).
core::CMatrix4<float> translation(float x, float y, float z)
{
    core::CMatrix4<float> m;
    m[12] = x, m[13] = y, m[14] = z;
    return m;
}

core::CMatrix4<float> scaling(float s)
{
    core::CMatrix4<float> m;
    m[0] = s, m[5] = s, m[10] = s;
    return m;
}

// Builds the three inputs of a bake: a material, source streams and target streams. material()
// must run before target(), because it stores the shader whose attribute mask decides the target's
// layout.
struct BakedVertexTransferTest : ::testing::Test {
    void SetUp() override
    {
        // The false takes over the reference that comes with the new driver instead of adding
        // another. A failed check on the next line ends SetUp, and the test body is then not run.
        Driver.reset(createNullDriver(nullptr), false);
        ASSERT_TRUE(Driver);
    }

    // A one-pass material over a fixed shader, with a diffuse colour and texture matrix 0.
    boost::intrusive_ptr<CMaterial> material(bool lit, const core::CMatrix4<float>* textureMatrix,
                                             const SColor* diffuse)
    {
        SFixedGLShaderVertexState vs;
        SFixedGLShaderFragmentState fs;
        if (lit)
            vs.setLightCount(1);
        fs.setActiveUnitCount(1);
        fs.TexEnv[0].updateTextureFlags();
        // Kept in the fixture and not just in the pass, since target() reads its attribute mask
        // later.
        Shader = Shaders.createShader(nullptr, vs, fs);
        SShaderParameterDef defs[2];
        defs[0].Name = "Diffuse Color";
        defs[0].Type = ESPT_DIFFUSE_COLOR;
        defs[0].ValueType = ESPVT_COLOR;
        defs[0].ArraySize = 1;
        defs[0].Index = 0;
        defs[1].Name = "Texture Matrix0";
        defs[1].Type = ESPT_TEXTURE_MATRIX;
        defs[1].ValueType = ESPVT_FLOAT4X4;
        defs[1].ArraySize = 1;
        defs[1].Index = 8;
        // Selects the run of definitions to declare. Both give first 0 and count 2; the diffuse
        // colour alone gives 0 and 1; the matrix alone gives 1 and 1, so pointers[0] is then the
        // matrix definition. An absent input is therefore not declared at all, rather than
        // declared with a default.
        const u32 first = diffuse ? 0 : 1, count = (diffuse ? 1 : 0) + (textureMatrix ? 1 : 0);
        const SShaderParameterDef* pointers[2] = {&defs[first], &defs[1]};
        // One entry for each shader parameter, all unbound: the material's values are not wired to
        // the shader, and the bake has to find them in the material.
        std::vector<u16> bindings(Shader->getTotalParameterCount(), UnboundParameter);
        detail::material_renderer_manager::STechniqueList list(1);
        list[0].Name = "t";
        detail::material_renderer_manager::SPassDesc pass;
        pass.RenderState = testkit::passState(false, false);
        pass.Shader = Shader;
        list[0].Passes.push_back(pass);
        boost::intrusive_ptr<CMaterialRenderer> r = CMaterialRenderer::allocate(
            Driver.get(), 0, "m", list, count, pointers, 16, (u16)bindings.size(), bindings.data(), nullptr);
        // Callers check the returned material, so a failed allocation ends the test there.
        if (!r)
            return nullptr;
        boost::intrusive_ptr<CMaterial> m = CMaterial::allocate(r, "m");
        // Set only when declared above; without a definition there is no parameter to look up.
        if (diffuse)
            m->setParameter(r->getParameterID(ESPT_DIFFUSE_COLOR), 0, *diffuse);
        if (textureMatrix)
            m->setParameter(r->getParameterID(ESPT_TEXTURE_MATRIX), 0, *textureMatrix);
        return m;
    }

    // Source streams of one vertex (or count) from the attributes, each in a buffer of its own.
    boost::intrusive_ptr<CVertexStreams> source(const SCase& c, u32 vertices = 1)
    {
        u32 mask = 0;
        for (const SSourceAttribute& a : c.Source)
            mask |= 1u << a.Attribute;
        std::vector<core::vector3d<f32>> decode = c.Decode;
        // Fills missing entries with ones, for offsets as well as scales. If they were applied to
        // an unquantized position, it would move by one on each axis, so the float cases also show
        // that decoding stays off.
        decode.resize(4, core::vector3d<f32>(1, 1, 1));
        boost::intrusive_ptr<CVertexStreams> s =
            CVertexStreams::allocate(vertices, mask, 1, (u8)c.Source.size(), nullptr, decode.data());
        for (const SSourceAttribute& a : c.Source) {
            SVertexStream* r = s->getStream(a.Attribute);
            std::vector<u8> bytes;
            // All vertices get the same record, which lets a test check any of them against one
            // expected value.
            for (u32 v = 0; v < vertices; ++v)
                bytes.insert(bytes.end(), a.Bytes.begin(), a.Bytes.end());
            // Handed to the buffer created below and not freed here.
            u8* data = new u8[bytes.size()];
            std::memcpy(data, bytes.data(), bytes.size());
            r->Buffer = Driver->createBuffer(EBT_VERTEX, EBU_MEMORY, (u32)bytes.size(), data, true);
            r->Type = (u16)a.Type;
            r->Count = a.Count;
            r->Stride = (u16)a.Bytes.size();
        }
        // Combined with the existing state so that bits set by the allocation survive.
        s->setState((u16)(s->getState() | c.QuantizedBits));
        return s;
    }

    // The batch format: every attribute of the shader as float (colours as bytes), interleaved.
    boost::intrusive_ptr<CVertexStreams> target(u32 vertices, u32& stride)
    {
        // The layout follows the shader, not the source: an attribute the source lacks still gets
        // a place in the target, and the bake must fill it with a default.
        const u32 mask = Shader->getVertexAttributeMask();
        u32 records = 0;
        for (u32 a = 0; a < EVA_COUNT; ++a)
            records += (mask >> a) & 1u;
        boost::intrusive_ptr<CVertexStreams> t = CVertexStreams::allocate(vertices, mask, 1, (u8)records, nullptr, nullptr);
        stride = 0;
        // Sizes in bytes: four for the colour, two floats for texture coordinates, three floats
        // for anything else. Position, colour and set 0 together make 12 + 4 + 8 = 24.
        for (u32 a = 0; a < EVA_COUNT; ++a)
            if ((mask >> a) & 1u)
                stride += a == EVA_COLOR0 ? 4 : a == EVA_TEXCOORD0 ? 8 : 12;
        // The empty parentheses zero the memory, so the contents before a bake are defined and can
        // be compared.
        boost::intrusive_ptr<IBuffer> buffer =
            Driver->createBuffer(EBT_VERTEX, EBU_MEMORY, stride * vertices, new u8[stride * vertices](), true);
        u32 offset = 0;
        // Must visit the attributes in the same order and with the same sizes as the stride loop,
        // so that the records tile one vertex exactly and the last offset ends at the stride.
        for (u32 a = 0; a < EVA_COUNT; ++a) {
            if (!((mask >> a) & 1u))
                continue;
            SVertexStream* r = t->getStream((E_VERTEX_ATTRIBUTE)a);
            r->Buffer = buffer;
            r->Offset = offset;
            r->Type = a == EVA_COLOR0 ? EVAVT_UBYTE : EVAVT_FLOAT;
            r->Count = a == EVA_COLOR0 ? 4 : a == EVA_TEXCOORD0 ? 2 : 3;
            r->Stride = (u16)stride;
            offset += a == EVA_COLOR0 ? 4 : a == EVA_TEXCOORD0 ? 8 : 12;
        }
        return t;
    }

    // Maps each attribute to the index of its record in iteration order, with 0xFF for an absent
    // one. If the normal is the second record, map[EVA_NORMAL] is 1.
    static void mapOf(const CVertexStreams& s, u8 map[EVA_COUNT])
    {
        std::memset(map, 0xFF, EVA_COUNT);
        u8 i = 0;
        for (const SVertexStream& r : s)
            map[r.Attribute] = i++;
    }

    // Bakes the source vertices from first up to but not including end, writing from vertex at of
    // the target. The world matrix is not an argument: it comes from the driver, so a test sets it
    // there beforehand.
    void bake(const boost::intrusive_ptr<const CVertexStreams>& from, u16 first, u16 end,
              const boost::intrusive_ptr<CVertexStreams>& to, const CMaterial* m, bool fixedInstance, u16 at)
    {
        u8 sourceMap[EVA_COUNT], targetMap[EVA_COUNT];
        mapOf(*from, sourceMap);
        mapOf(*to, targetMap);
        // Template arguments must be known at compile time, so the run-time flag picks between two
        // instances that differ in the second argument alone, the one that applies texture
        // matrices.
        if (fixedInstance)
            core::overrideVertexStreams<true, true, true>(sourceMap, from, first, end, targetMap, to, m, 0,
                                                          Driver.get(), at, 0xFFFFFFFFu);
        else
            core::overrideVertexStreams<true, false, true>(sourceMap, from, first, end, targetMap, to, m, 0,
                                                           Driver.get(), at, 0xFFFFFFFFu);
    }

    boost::intrusive_ptr<CNullDriver> Driver;
    CFixedGLShaderManager Shaders;
    // Declared after the manager, so it is destroyed first and the fixture's reference is gone
    // before the manager is.
    boost::intrusive_ptr<IShader> Shader;
};

const core::CMatrix4<float> Identity;

} // namespace

// Runs each case through a one-vertex bake and compares the checked attribute. The material always
// carries the texture matrix, so whether it takes effect depends on the chosen instance alone.
TEST_F(BakedVertexTransferTest, EachLayoutBakesToTheTransformedSource)
{
    core::CMatrix4<float> shift;
    // Elements 8 and 9 act as the translation of a 2D texture matrix, so coordinates (0, 0) become
    // (0.5, 0.25).
    shift[8] = 0.5f, shift[9] = 0.25f;
    // The decoded cases work out as follows. Position: 1000 * 0.01 + 5 = 15 and -2000 * 0.01 =
    // -20, then (16, -18, 3) after the move by (1, 2, 3). Texture coordinates: 100 * 0.01 + 1 = 2
    // and 200 * 0.01 = 2, then (2.5, 2.25) under the matrix. Normals: 127 and -32767 stand for 1
    // and -1.
    const std::vector<SCase> cases = {
        {"float position, identity world, bit for bit", false, false,
         {{EVA_POSITION, EVAVT_FLOAT, 3, bytesOf<float>({1.1f, -2.2f, 3.3f})}}, {}, 0, Identity, EVA_POSITION,
         {1.1f, -2.2f, 3.3f}},
        {"float position through the world", false, false,
         {{EVA_POSITION, EVAVT_FLOAT, 3, bytesOf<float>({1, 2, 3})}}, {}, 0, translation(10, 20, 30), EVA_POSITION,
         {11, 22, 33}},
        {"short position decoded", false, false,
         {{EVA_POSITION, EVAVT_SHORT, 3, bytesOf<s16>({1000, -2000, 0})}}, {{0.01f, 0.01f, 0.01f}, {5, 0, 0}},
         CVertexStreams::ES_QUANTIZED_BASE, Identity, EVA_POSITION, {15, -20, 0}},
        {"short position decoded then moved", false, false,
         {{EVA_POSITION, EVAVT_SHORT, 3, bytesOf<s16>({1000, -2000, 0})}}, {{0.01f, 0.01f, 0.01f}, {5, 0, 0}},
         CVertexStreams::ES_QUANTIZED_BASE, translation(1, 2, 3), EVA_POSITION, {16, -18, 3}},
        {"byte normal", true, false,
         {{EVA_POSITION, EVAVT_FLOAT, 3, bytesOf<float>({0, 0, 0})}, {EVA_NORMAL, EVAVT_BYTE, 3, bytesOf<s8>({127, 0, 0, 0})}},
         {}, 0, Identity, EVA_NORMAL, {1, 0, 0}},
        {"byte normal scaled by the world, not renormalised", true, false,
         {{EVA_POSITION, EVAVT_FLOAT, 3, bytesOf<float>({0, 0, 0})}, {EVA_NORMAL, EVAVT_BYTE, 3, bytesOf<s8>({127, 0, 0, 0})}},
         {}, 0, scaling(2), EVA_NORMAL, {2, 0, 0}},
        {"short normal", true, false,
         {{EVA_POSITION, EVAVT_FLOAT, 3, bytesOf<float>({0, 0, 0})}, {EVA_NORMAL, EVAVT_SHORT, 3, bytesOf<s16>({0, -32767, 0})}},
         {}, 0, Identity, EVA_NORMAL, {0, -1, 0}},
        {"missing normal gets the up vector", true, false,
         {{EVA_POSITION, EVAVT_FLOAT, 3, bytesOf<float>({0, 0, 0})}}, {}, 0, Identity, EVA_NORMAL, {0, 1, 0}},
        {"texture matrix applied by the fixed instance", false, true,
         {{EVA_POSITION, EVAVT_FLOAT, 3, bytesOf<float>({0, 0, 0})}, {EVA_TEXCOORD0, EVAVT_FLOAT, 2, bytesOf<float>({0, 0})}},
         {}, 0, Identity, EVA_TEXCOORD0, {0.5f, 0.25f}},
        {"texture matrix ignored by the generic instance", false, false,
         {{EVA_POSITION, EVAVT_FLOAT, 3, bytesOf<float>({0, 0, 0})}, {EVA_TEXCOORD0, EVAVT_FLOAT, 2, bytesOf<float>({0, 0})}},
         {}, 0, Identity, EVA_TEXCOORD0, {0, 0}},
        {"short texture coordinates decoded under the texture matrix", false, true,
         {{EVA_POSITION, EVAVT_FLOAT, 3, bytesOf<float>({0, 0, 0})}, {EVA_TEXCOORD0, EVAVT_SHORT, 2, bytesOf<s16>({100, 200})}},
         {{1, 1, 1}, {0, 0, 0}, {0.01f, 0.01f, 1}, {1, 0, 0}}, (u16)(CVertexStreams::ES_QUANTIZED_BASE << 1), Identity,
         EVA_TEXCOORD0, {2.5f, 2.25f}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const SColor white(255, 255, 255, 255);
        boost::intrusive_ptr<CMaterial> m = material(c.Lit, &shift, &white);
        ASSERT_TRUE(m);
        // Set anew for each case, because the driver is shared by the whole loop and would keep
        // the previous matrix.
        Driver->setTransform(ETS_WORLD, c.World);
        u32 stride = 0;
        boost::intrusive_ptr<CVertexStreams> to = target(1, stride);
        bake(source(c), 0, 1, to, m.get(), c.FixedInstance, 0);
        const SVertexStream* r = to->getStream(c.Checked);
        // A lookup that finds nothing yields end(), which must not be dereferenced.
        ASSERT_NE(r, to->end());
        std::vector<float> got(c.Expected.size());
        std::memcpy(got.data(), (const u8*)r->Buffer->getData() + r->Offset, got.size() * sizeof(float));
        for (std::size_t i = 0; i < got.size(); ++i)
            EXPECT_NEAR(got[i], c.Expected[i], 1e-4f) << "component " << i;
    }
}

TEST_F(BakedVertexTransferTest, MissingColourTakesTheDiffuseColourOrWhite)
{
    const SColor orange(255, 128, 0, 255);
    // The source has a position only, so the colour in the target can come from nowhere but the
    // default.
    const SCase c{"", false, false, {{EVA_POSITION, EVAVT_FLOAT, 3, bytesOf<float>({0, 0, 0})}}, {}, 0, Identity,
                  EVA_COLOR0, {}};
    // The cast gives both list elements the same pointer type; a bare nullptr would keep the
    // list's type from being deduced. The null round builds a material with no diffuse parameter.
    for (const SColor* diffuse : {&orange, (const SColor*)nullptr}) {
        boost::intrusive_ptr<CMaterial> m = material(false, nullptr, diffuse);
        ASSERT_TRUE(m);
        u32 stride = 0;
        boost::intrusive_ptr<CVertexStreams> to = target(1, stride);
        bake(source(c), 0, 1, to, m.get(), false, 0);
        const SVertexStream* r = to->getStream(EVA_COLOR0);
        u32 color = 0;
        // Copied as four raw bytes, so the comparison with the packed colour also covers the
        // channel order.
        std::memcpy(&color, (const u8*)r->Buffer->getData() + r->Offset, 4);
        EXPECT_EQ(color, diffuse ? orange.color : 0xFFFFFFFFu);
    }
}

// Checks that a range that does not fit is refused whole, not clipped, and that a range of exactly
// the buffer's size is still accepted.
TEST_F(BakedVertexTransferTest, NeverWritesPastTheBatchBuffer)
{
    const SCase c{"", false, false, {{EVA_POSITION, EVAVT_FLOAT, 3, bytesOf<float>({7, 7, 7})}}, {}, 0, Identity,
                  EVA_POSITION, {}};
    const SColor white(255, 255, 255, 255);
    boost::intrusive_ptr<CMaterial> m = material(false, nullptr, &white);
    ASSERT_TRUE(m);
    u32 stride = 0;
    boost::intrusive_ptr<CVertexStreams> to = target(2, stride);
    // The records are interleaved in one buffer, so the first record's buffer covers all
    // attributes of both vertices.
    const std::vector<u8> before((const u8*)to->begin()->Buffer->getData(),
                                 (const u8*)to->begin()->Buffer->getData() + 2 * stride);
    // Three vertices into a buffer of two, and a source range past its own end: nothing is written.
    bake(source(c, 3), 0, 3, to, m.get(), false, 0);
    // Here the target has room for two vertices, but the source holds one, so the source bound has
    // to stop the bake.
    bake(source(c, 1), 0, 2, to, m.get(), false, 0);
    const std::vector<u8> after((const u8*)to->begin()->Buffer->getData(),
                                (const u8*)to->begin()->Buffer->getData() + 2 * stride);
    // The target starts as zeros and the source position is all sevens, so even a partly written
    // position would show up.
    EXPECT_EQ(before, after);
    // Two fit.
    bake(source(c, 2), 0, 2, to, m.get(), false, 0);
    float p[3];
    // One stride further on is the second vertex, the last one that fits; its z shows that the
    // bake reached the end of the range.
    std::memcpy(p, (const u8*)to->getStream(EVA_POSITION)->Buffer->getData() + to->getStream(EVA_POSITION)->Offset +
                       stride,
                sizeof(p));
    EXPECT_EQ(p[2], 7.f);
}

}  // namespace test_BakedVertexTransferTest
}  // namespace
