// The three batch bakers: append-buffer layout, batch materials, compatibility
// of materials, and baking a draw into the batch in world space.
#include "eng/scene/CAppendMeshBuffer.h"
#include "eng/video/CFixedGLLightBaker.h"
#include "eng/video/CFixedGLNoLightBaker.h"
#include "eng/video/CFixedGLShader.h"
#include "eng/video/CGenericBaker.h"
#include "eng/video/CMaterialRendererManager.h"
#include "support/MaterialTestSupport.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>

namespace {
namespace test_BatchBakerTest {

using namespace eng;
using namespace eng::video;
typedef detail::renderpass::SRenderState PassState;

namespace {

// Members initialise in declaration order, and that order matters: the shader manager must exist
// before the driver that takes it, and manager is read out of the finished driver.
struct BatchBakerTest : ::testing::Test {
    CFixedGLShaderManager* shaders = new CFixedGLShaderManager();
    testkit::MaterialTestDriver driver{EDT_OGLES1, 4, 6, shaders};
    CMaterialRendererManager& manager = *driver.getMaterialRendererManager();

    // A lit or unlit shader with one texture unit.
    boost::intrusive_ptr<IShader> fixedShader(u32 lights, bool colorMaterial, u32 colorGen = 0)
    {
        SFixedGLShaderVertexState vs;
        vs.setLightCount(lights);
        vs.setColorMaterialEnable(colorMaterial);
        vs.setColorGen(colorGen);
        SFixedGLShaderFragmentState fs;
        fs.setActiveUnitCount(1);
        fs.TexEnv[0].updateTextureFlags();
        return shaders->createShader("", vs, fs);
    }
    boost::intrusive_ptr<CMaterial> material(const boost::intrusive_ptr<IShader>& shader, const char* name,
                                             PassState state = PassState())
    {
        // getId answers 0xFFFF for a name not registered yet, so the renderer is built once per
        // name. A second call with that name ignores shader and state and returns another material
        // on the same renderer, which is how the tests get two distinct materials that should
        // share a batch.
        if (manager.getId(name) == 0xFFFF) {
            manager.beginMaterialRenderer(name, true);
            manager.beginTechnique("main", true);
            manager.addRenderPass(shader, state);
            manager.endTechnique(true, 0);
            manager.endMaterialRenderer();
        }
        return CMaterial::allocate(manager.get(manager.getId(name)), name);
    }
    static u16 param(const CMaterial& m, E_SHADER_PARAMETER_TYPE type)
    {
        return m.getMaterialRenderer()->getParameterID(type);
    }
    static core::CMatrix4<float> shift(float u)
    {
        // The matrix starts as the identity, so the flag is cleared along with the write; code
        // that relies on the flag could otherwise skip the transform.
        core::CMatrix4<float> m;
        m[8] = u;
        m.setDefinitelyIdentityMatrix(false);
        return m;
    }
    boost::intrusive_ptr<IBatchBaker> bakerOf(const boost::intrusive_ptr<IShader>& s) { return s->getBatchBaker(); }
};

} // namespace

TEST_F(BatchBakerTest, EachShaderKindGetsItsBaker)
{
    // dynamic_cast yields null for a baker of another class, so these checks pin the concrete type
    // for one light, for no light and for a shader that is not fixed-function.
    EXPECT_TRUE(dynamic_cast<CFixedGLLightBaker*>(bakerOf(fixedShader(1, false)).get()));
    EXPECT_TRUE(dynamic_cast<CFixedGLNoLightBaker*>(bakerOf(fixedShader(0, false)).get()));
    testkit::TableShaderManager tables;
    tables.init(&driver, false);
    boost::intrusive_ptr<IShader> programmable = tables.createShader("p", {});
    EXPECT_TRUE(dynamic_cast<CGenericBaker*>(programmable->getBatchBaker().get()));
}

TEST_F(BatchBakerTest, AppendBufferLayoutFollowsTheShaderAttributes)
{
    testkit::TableShader table(50, "t", &driver, {});
    table.setAttributes({{"p", EVA_POSITION}, {"uv", EVA_TEXCOORD0}, {"c", EVA_COLOR0}, {"w", EVA_SKIN_WEIGHTS}});
    boost::intrusive_ptr<IShader> unlitNoColour = fixedShader(0, false, 7); // position and texture coordinates
    boost::intrusive_ptr<IShader> lit = fixedShader(1, false);
    struct Case {
        const char* Name;
        boost::intrusive_ptr<IBatchBaker> Baker;
        std::vector<std::pair<u32, u32>> Offsets; // attribute, offset
        u32 Stride;
        std::vector<u32> Mapped;
    };
    // Offsets are running sums of the attribute sizes: position 12 bytes, texture coordinates 8,
    // colour 4, skin weights 16, so the generic stride is 12 + 8 + 4 + 16 = 40. The lit case has a
    // 12-byte normal instead of a colour, giving 32. The unlit case lays out a colour at offset 20
    // that is absent from Mapped, because the source vertices have none and the baker must supply
    // it.
    const std::vector<Case> cases = {
        {"generic", boost::intrusive_ptr<IBatchBaker>(new CGenericBaker(&table), false),
         {{EVA_POSITION, 0}, {EVA_TEXCOORD0, 12}, {EVA_COLOR0, 20}, {EVA_SKIN_WEIGHTS, 24}}, 40,
         {EVA_POSITION, EVA_TEXCOORD0, EVA_COLOR0, EVA_SKIN_WEIGHTS}},
        {"unlit fixed adds a colour", bakerOf(unlitNoColour), {{EVA_POSITION, 0}, {EVA_TEXCOORD0, 12}, {EVA_COLOR0, 20}},
         24, {EVA_POSITION, EVA_TEXCOORD0}},
        {"lit fixed without colour material", bakerOf(lit), {{EVA_POSITION, 0}, {EVA_TEXCOORD0, 12}, {EVA_NORMAL, 20}},
         32, {EVA_POSITION, EVA_TEXCOORD0, EVA_NORMAL}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // The false argument makes the pointer adopt the reference that new already holds instead
        // of adding a second one.
        boost::intrusive_ptr<scene::CAppendMeshBuffer> b(
            new scene::CAppendMeshBuffer(4096, 1024, &driver, EBU_MEMORY, 0xFFFFFFFFu), false);
        c.Baker->configureAppendBuffer(b);
        EXPECT_EQ(b->VertexStride, c.Stride);
        u32 configured = 0;
        for (const auto& o : c.Offsets) {
            const SVertexStream* r = b->VertexStreams->getStream((E_VERTEX_ATTRIBUTE)o.first);
            ASSERT_TRUE(r->Buffer) << o.first;
            EXPECT_EQ(r->Offset, o.second) << o.first;
            EXPECT_EQ(r->Stride, c.Stride);
            // One bit per expected attribute lets the comparison after the loop also catch an
            // attribute that was configured but not listed.
            configured |= 1u << o.first;
        }
        EXPECT_EQ(b->getConfiguredAttributes(), configured);
        const u8* map = c.Baker->getVertexAttributeMap()->getMap();
        u32 mapped = 0;
        // 0xFF marks an attribute that is not taken from the source vertices; a mapped one must
        // point to its own index.
        for (u32 a = 0; a < EVA_COUNT; ++a)
            if (map[a] != 0xFF) {
                EXPECT_EQ(map[a], a);
                mapped |= 1u << a;
            }
        u32 expected = 0;
        for (u32 a : c.Mapped)
            expected |= 1u << a;
        EXPECT_EQ(mapped, expected);
    }
}

TEST_F(BatchBakerTest, FirstBatchMaterialRegistersOneRandomRendererAndLaterOnesReuseIt)
{
    boost::intrusive_ptr<IShader> s = fixedShader(0, false);
    boost::intrusive_ptr<CMaterial> m = material(s, "stone");
    boost::intrusive_ptr<IBatchBaker> baker = bakerOf(s);
    // Counted after material() has registered "stone", so the later difference of one comes from
    // the batch renderer alone.
    const u16 before = manager.getRendererCount();
    boost::intrusive_ptr<CMaterial> batch = baker->getBatchMaterial(m, 0);
    ASSERT_TRUE(batch);
    EXPECT_EQ(manager.getRendererCount(), before + 1);
    const std::string name = batch->getMaterialRenderer()->getName();
    EXPECT_EQ(name.size(), 20u);
    for (char c : name)
        EXPECT_TRUE(std::isalnum((unsigned char)c)) << name;
    EXPECT_EQ(batch->getMaterialRenderer()->getPass(0, 0)->Shader, s.get());
    // Copied by value, so the last check can notice if the second call altered the registered
    // pass; a reference would compare the pass with itself.
    const PassState state = batch->getMaterialRenderer()->getPass(0, 0)->RenderState;
    EXPECT_EQ(baker->getBatchMaterial(material(s, "stone"), 0), batch);
    EXPECT_EQ(manager.getRendererCount(), before + 1);
    EXPECT_TRUE(batch->getMaterialRenderer()->getPass(0, 0)->RenderState == state);
}

TEST_F(BatchBakerTest, WhatTheVerticesCarryDoesNotSplitAFixedFunctionBatch)
{
    boost::intrusive_ptr<IShader> unlit = fixedShader(0, false);
    boost::intrusive_ptr<IShader> lit = fixedShader(1, false);
    struct Case {
        const char* Name;
        boost::intrusive_ptr<IShader> Shader;
        bool Generic;
        E_SHADER_PARAMETER_TYPE Differs;
        bool Compatible;
    };
    // A difference is harmless when the baker moves it into the vertices: the fixed bakers do so
    // with the texture matrix, the unlit one also with the diffuse colour. Ambient and specular
    // colour stay in the material and split a lit batch, and the generic baker counts even the
    // texture matrix as a difference.
    const std::vector<Case> cases = {
        {"unlit, texture matrix", unlit, false, ESPT_TEXTURE_MATRIX, true},
        {"unlit, diffuse colour", unlit, false, ESPT_DIFFUSE_COLOR, true},
        {"generic, texture matrix", unlit, true, ESPT_TEXTURE_MATRIX, false},
        {"lit, texture matrix", lit, false, ESPT_TEXTURE_MATRIX, true},
        {"lit, ambient colour", lit, false, ESPT_AMBIENT_COLOR, false},
        {"lit, specular colour", lit, false, ESPT_SPECULAR_COLOR, false},
        {"unlit, nothing", unlit, false, ESPT_UNKNOWN, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each pairing of shader and baker kind needs its own name, because material() returns
        // whatever renderer was first registered under it.
        boost::intrusive_ptr<CMaterial> a = material(c.Shader, c.Generic ? "g" : c.Shader == lit ? "l" : "u");
        boost::intrusive_ptr<CMaterial> b = a->clone();
        const u16 id = param(*b, c.Differs);
        if (c.Differs == ESPT_TEXTURE_MATRIX)
            b->setParameter(id, 0, shift(0.5f));
        else if (c.Differs != ESPT_UNKNOWN)
            b->setParameter(id, 0, SColor(255, 10, 20, 30));
        // The shader's own baker would be the unlit fixed one, so the generic case builds its
        // baker directly on the same shader.
        boost::intrusive_ptr<IBatchBaker> baker =
            c.Generic ? boost::intrusive_ptr<IBatchBaker>(new CGenericBaker(c.Shader.get()), false) : bakerOf(c.Shader);
        boost::intrusive_ptr<CMaterial> batch = baker->getBatchMaterial(a, 0);
        ASSERT_TRUE(batch);
        EXPECT_TRUE(baker->isCompatible(a, 0));
        EXPECT_EQ(baker->isCompatible(b, 0), c.Compatible);
        EXPECT_FALSE(baker->isCompatible(nullptr, 0));
        if (!c.Generic) {
            // EM4CONST_NOTHING leaves the elements unset, so an identity found below was written
            // by getParameter. The batch must hold the identity because the vertices already carry
            // the texture transform, which would otherwise apply twice.
            core::CMatrix4<float> m(core::CMatrix4<float>::EM4CONST_NOTHING);
            ASSERT_TRUE(batch->getParameter(param(*batch, ESPT_TEXTURE_MATRIX), 0, m));
            EXPECT_TRUE(m == core::CMatrix4<float>());
        }
        if (!c.Generic && c.Shader == unlit) {
            // Starting from 0 shows that the white comes from the batch material. White is the
            // neutral factor once the vertices carry the colour.
            SColor white(0);
            ASSERT_TRUE(batch->getParameter(param(*batch, ESPT_DIFFUSE_COLOR), 0, white));
            EXPECT_EQ(white.color, 0xFFFFFFFFu);
        }
    }
}

TEST_F(BatchBakerTest, ColourMaterialPicksTheSecondTechniqueWithTheBakersOwnShader)
{
    boost::intrusive_ptr<IShader> s = fixedShader(1, true);
    boost::intrusive_ptr<IBatchBaker> baker = bakerOf(s);
    boost::intrusive_ptr<CMaterial> batch = baker->getBatchMaterial(material(s, "cm"), 0);
    ASSERT_TRUE(batch);
    // Technique 1 keeps the source shader, whose colour material takes the colour from the
    // vertices. Technique 0 holds a separate shader with that switch off, so the technique index
    // has to travel with the batch material when it is drawn.
    EXPECT_EQ(batch->getTechnique(), 1);
    const CMaterialRenderer& r = *batch->getMaterialRenderer();
    ASSERT_EQ(r.getTechniqueCount(), 2);
    EXPECT_STREQ(r.getTechnique(0).Name.c_str(), "NoColorMaterial");
    EXPECT_STREQ(r.getTechnique(1).Name.c_str(), "ColorMaterial");
    EXPECT_EQ(r.getPass(1, 0)->Shader, s.get());
    const CFixedGLShader* other = dynamic_cast<const CFixedGLShader*>(r.getPass(0, 0)->Shader);
    ASSERT_TRUE(other);
    EXPECT_FALSE(other->getVertexState()->getColorMaterialEnable());
    EXPECT_TRUE(baker->isCompatible(material(s, "cm"), 0));
}

}  // namespace test_BatchBakerTest
}  // namespace
