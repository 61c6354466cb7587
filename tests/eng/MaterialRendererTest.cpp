/*
 * Checks the packed render state of a pass and the CMaterialRenderer that stores such passes. The
 * first tests run every packed field through one table of setters and getters, then fill the full
 * render state record bit by bit to see where each field ends up. The later ones build renderers
 * directly through CMaterialRenderer::allocate, without a manager, from a parameter list and
 * hand-written bindings. They cover the commit entries derived from those bindings, reference and
 * use counts, lookups, the render state change flag and the reset to identity values.
 */
#include "eng/video/CGlobalMaterialParameterManager.h"
#include "eng/video/CMaterialRenderer.h"
#include "support/MaterialTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace {
namespace test_MaterialRendererTest {

using namespace eng;
using namespace eng::video;
// The packed per-pass record. The full record it is built from has the same short name, so the
// tests write that one as video::SRenderState.
typedef eng::video::detail::renderpass::SRenderState PassState;
using testkit::ParamSpec;
using testkit::TableShader;

namespace {

// One packed field with its type hidden behind u32, so that enums, bytes and flags can go through
// the same loops. The max is the largest value the round trip writes, which may be less than the
// bits can hold: blend equation stops at 5 although three bits reach 7.
struct Field {
    const char* name;
    u32 max;
    std::function<void(PassState&, u32)> set;
    std::function<u32(const PassState&)> get;
};

// Wraps a setter and getter pair in two lambdas. CAST is the setter's argument type, needed
// because a u32 does not convert to an enum by itself.
#define FIELD(N, MAX, SETTER, GETTER, CAST)                                                                            \
    Field { N, MAX, [](PassState& s, u32 v) { s.SETTER((CAST)v); }, [](const PassState& s) { return (u32)s.GETTER(); } }

// A new packed field has to be added here to be covered, both as the one under test and as a
// neighbour that must not change. Sources refers to these entries by name, so the spelling must
// agree.
const std::vector<Field> Fields = {
    FIELD("blend src", 15, setBlendSrc, getBlendSrc, E_BLEND_FACTOR),
    FIELD("blend dst", 15, setBlendDst, getBlendDst, E_BLEND_FACTOR),
    FIELD("stencil ref", 255, setStencilRef, getStencilRef, u8),
    FIELD("stencil mask", 255, setStencilMask, getStencilMask, u8),
    FIELD("blend equation", 5, setBlendEquation, getBlendEquation, E_BLEND_EQUATION),
    FIELD("depth func", 7, setDepthFunc, getDepthFunc, E_COMPARE_FUNC),
    FIELD("cull face", 2, setCullFace, getCullFace, E_FACE_SIDE),
    FIELD("stencil func", 7, setStencilFunc, getStencilFunc, E_COMPARE_FUNC),
    FIELD("stencil fail", 7, setStencilFail, getStencilFail, E_STENCIL_OP),
    FIELD("stencil zfail", 7, setStencilZFail, getStencilZFail, E_STENCIL_OP),
    FIELD("stencil zpass", 7, setStencilZPass, getStencilZPass, E_STENCIL_OP),
    FIELD("polygon front", 2, setPolygonModeFront, getPolygonModeFront, E_POLYGON_MODE),
    FIELD("polygon back", 2, setPolygonModeBack, getPolygonModeBack, E_POLYGON_MODE),
    FIELD("blend", 1, setBlendEnable, getBlendEnable, bool),
    FIELD("cull", 1, setCullFaceEnable, getCullFaceEnable, bool),
    FIELD("front face", 1, setFrontFace, getFrontFace, E_FACE_WINDING),
    FIELD("depth test", 1, setDepthTestEnable, getDepthTestEnable, bool),
    FIELD("depth mask", 1, setDepthMask, getDepthMask, bool),
    FIELD("offset fill", 1, setPolygonOffsetFillEnable, getPolygonOffsetFillEnable, bool),
    FIELD("offset line", 1, setPolygonOffsetLineEnable, getPolygonOffsetLineEnable, bool),
    FIELD("offset point", 1, setPolygonOffsetPointEnable, getPolygonOffsetPointEnable, bool),
    FIELD("alpha to coverage", 1, setSampleAlphaToCoverageEnable, getSampleAlphaToCoverageEnable, bool),
    FIELD("coverage", 1, setSampleCoverageEnable, getSampleCoverageEnable, bool),
    FIELD("coverage invert", 1, setSampleCoverageInvert, getSampleCoverageInvert, bool),
    FIELD("stencil test", 1, setStencilTestEnable, getStencilTestEnable, bool),
};

// Where each packed field sits in the full record: byte offset, first bit, width.
struct Source {
    const char* name;
    u32 offset;
    u32 shift;
    u32 width;
};
// Example: blend equation is at byte 8, first bit 12, width 3, so it fills bits 12 to 14 of that
// word and its largest raw value is 7.
const std::vector<Source> Sources = {
    {"blend src", 0, 0, 4},        {"blend dst", 0, 4, 4},        {"stencil ref", 0, 16, 8},
    {"stencil mask", 0, 24, 8},    {"blend equation", 8, 12, 3},  {"stencil func", 8, 18, 3},
    {"stencil fail", 8, 21, 3},    {"stencil zfail", 8, 24, 3},   {"stencil zpass", 8, 27, 3},
    {"cull face", 8, 30, 2},       {"depth func", 12, 12, 3},     {"polygon front", 12, 15, 2},
    {"polygon back", 12, 17, 2},   {"blend", 12, 19, 1},          {"cull", 12, 20, 1},
    {"front face", 12, 21, 1},     {"depth test", 12, 22, 1},     {"depth mask", 12, 23, 1},
    {"offset fill", 12, 25, 1},    {"offset line", 12, 26, 1},    {"offset point", 12, 27, 1},
    {"alpha to coverage", 12, 28, 1}, {"coverage", 12, 29, 1},    {"coverage invert", 12, 30, 1},
    {"stencil test", 16, 0, 1},
};

// Returns a reference into Fields, not a copy, because callers compare addresses to leave the
// field itself out of their loops.
const Field& field(const char* name)
{
    for (const Field& f : Fields)
        if (std::string(f.name) == name)
            return f;
    // A name in Sources without a partner in Fields ends the test here instead of going unnoticed.
    throw std::runtime_error(name);
}

} // namespace

TEST(MaterialRendererTest, RenderStateFieldsRoundTripWithoutTouchingOthers)
{
    for (const Field& f : Fields) {
        // The values are the two ends and a middle one, 15 giving 7. For a one-bit field the
        // middle is 0 again, which does no harm.
        for (u32 v : {0u, f.max, f.max / 2}) {
            PassState s;
            // Every other field at its maximum, this one at v.
            for (const Field& o : Fields)
                o.set(s, o.max);
            // The field was at its maximum just before, so writing 0 also proves that the setter
            // clears the old bits and does not merely add new ones.
            f.set(s, v);
            EXPECT_EQ(f.get(s), v) << f.name;
            for (const Field& o : Fields)
                if (&o != &f) {
                    // A wrong shift or mask would spill into a neighbour and lower or raise its
                    // value.
                    EXPECT_EQ(o.get(s), o.max) << o.name << " after setting " << f.name;
                }
        }
    }
    PassState s;
    for (const Field& o : Fields)
        o.set(s, o.max);
    // The widths add up to 60 bits, which is 32 plus 28. The top four bits of Word1 therefore stay
    // clear even with every field at its maximum.
    EXPECT_EQ(s.Word1 >> 28, 0u);
}

// Sets one source field at a time to all ones and expects it in its packed field and nowhere else.
// That catches a wrong source position as well as two fields fed from the same bits.
TEST(MaterialRendererTest, FullRecordFieldsPackIntoThePassState)
{
    for (const Source& src : Sources) {
        // All bits of the width are set, even where no enum value is that large. Width 2 gives 3
        // for the cull face, so the copy must move raw bits without a range check.
        const u32 value = (1u << src.width) - 1u;
        video::SRenderState full;
        // For the stencil mask this writes 255 shifted by 24, that is 0xFF000000, at byte 0.
        full.setWord(src.offset, value << src.shift);
        PassState packed(full);
        const Field& f = field(src.name);
        EXPECT_EQ(f.get(packed), value) << src.name;
        for (const Field& o : Fields)
            if (&o != &f) {
                // Also needs a new full record to read as zero in all the other fields.
                EXPECT_EQ(o.get(packed), 0u) << o.name << " from " << src.name;
            }
    }
    video::SRenderState full;
    // The unpacked members are copied as whole words. Each gets a different value, so swapping two
    // of them would show.
    full.setWord(20, 0x11223344u);
    full.setFloat(40, 2.f);
    full.setFloat(44, 3.f);
    full.setFloat(48, 4.f);
    full.setFloat(52, 5.f);
    full.setFloat(56, 0.5f);
    PassState packed(full);
    EXPECT_EQ(packed.BlendColor, 0x11223344u);
    EXPECT_EQ(packed.LineWidth, 2.f);
    EXPECT_EQ(packed.PointSize, 3.f);
    EXPECT_EQ(packed.PolygonOffsetFactor, 4.f);
    EXPECT_EQ(packed.PolygonOffsetUnits, 5.f);
    EXPECT_EQ(packed.SampleCoverageValue, 0.5f);
}

// The fallback state is built as a full record and then packed, so this covers both steps. Lines
// are drawn on both sides with culling off, and the depth test and depth writes stay on, so the
// wire frame still sorts against the scene.
TEST(MaterialRendererTest, PinkWireFramePassState)
{
    PassState pink(makePinkWireFrameRenderState());
    EXPECT_EQ(pink.getPolygonModeFront(), EPM_LINE);
    EXPECT_EQ(pink.getPolygonModeBack(), EPM_LINE);
    EXPECT_EQ(pink.getDepthFunc(), ECF_LEQUAL);
    EXPECT_TRUE(pink.getDepthTestEnable());
    EXPECT_TRUE(pink.getDepthMask());
    EXPECT_FALSE(pink.getBlendEnable());
    EXPECT_FALSE(pink.getCullFaceEnable());
    EXPECT_FALSE(pink.getStencilTestEnable());
    EXPECT_EQ(pink.getBlendSrc(), EBF_ONE);
    EXPECT_EQ(pink.getBlendDst(), EBF_ZERO);
    EXPECT_EQ(pink.getBlendEquation(), EBE_ADD);
    EXPECT_EQ(pink.getStencilRef(), 0);
    EXPECT_EQ(pink.getStencilMask(), 0xFF);
    EXPECT_EQ(pink.getStencilFunc(), ECF_ALWAYS);
    EXPECT_EQ(pink.getStencilFail(), ESO_KEEP);
    // Culling is disabled above, so the face chosen here has no effect on drawing; it is checked
    // as part of the expected state.
    EXPECT_EQ(pink.getCullFace(), EFS_BACK);
    EXPECT_EQ(pink.getFrontFace(), EFW_CCW);
    EXPECT_FALSE(pink.getPolygonOffsetFillEnable());
    EXPECT_FALSE(pink.getSampleCoverageEnable());
    EXPECT_EQ(pink.LineWidth, 1.f);
    EXPECT_EQ(pink.PolygonOffsetUnits, 1.f);
}

namespace {

// Bindings needs one entry for each parameter of the shader, vertex parameters first and then
// fragment ones. An entry is a renderer parameter index, a global id with 0x8000 set, or
// UnboundParameter.
struct PassSpec {
    boost::intrusive_ptr<IShader> Shader;
    std::vector<u16> Bindings;
};

// Builds a renderer with a single technique. A renderer that binds globals must be given their
// manager, and that manager has to outlive it, since destroying the renderer returns the uses.
boost::intrusive_ptr<CMaterialRenderer> makeRenderer(IVideoDriver* driver, const std::vector<ParamSpec>& params,
                                                     const std::vector<PassSpec>& passes,
                                                     CGlobalMaterialParameterManager* globals = nullptr,
                                                     const char* technique = "mrTechnique")
{
    const testkit::ParameterTable table(params);
    detail::material_renderer_manager::STechniqueList list(1);
    list[0].Name = technique;
    std::vector<u16> bindings;
    for (const PassSpec& p : passes) {
        detail::material_renderer_manager::SPassDesc pd;
        pd.Shader = p.Shader;
        pd.HasShaderParameters = p.Shader->getTotalParameterCount() != 0;
        list[0].Passes.push_back(pd);
        // The bindings of all passes go into one flat array in pass order. Nothing marks where a
        // pass ends, so a list that is too short or too long for its shader would shift the passes
        // after it.
        bindings.insert(bindings.end(), p.Bindings.begin(), p.Bindings.end());
    }
    return CMaterialRenderer::allocate(driver, 3, "mrRenderer", list, (u16)table.Defs.size(), table.Ptrs.data(),
                                       table.Size, (u16)bindings.size(), bindings.data(), globals);
}

} // namespace

// A shader without parameters needs no binding storage, so the pointer is null and the three group
// counts are zero. Code that walks the bindings must go by the counts.
TEST(MaterialRendererTest, PassWithoutShaderParametersHasNoBindings)
{
    testkit::VideoTestDriver driver;
    boost::intrusive_ptr<IShader> s(new TableShader(0, "empty", &driver, {}), false);
    auto r = makeRenderer(&driver, {}, {{s, {}}});
    const SRenderPass* p = r->getPass(0, 0);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->Bindings, nullptr);
    EXPECT_EQ(p->ValueBindingCount + p->ResourceBindingCount + p->GlobalBindingCount, 0);
    // A new pass starts as changed, so its state counts as not yet applied.
    EXPECT_EQ(p->RenderStateChanged, 1);
    EXPECT_EQ(p->Shader, s.get());
    // One reference is held by the test and one by the pass, which gives its own back when the
    // renderer is destroyed.
    EXPECT_EQ(s->getReferenceCount(), 2);
    r.reset();
    EXPECT_EQ(s->getReferenceCount(), 1);
}

// Bindings are sorted into plain values, then resources (textures and lights), then globals, each
// group keeping the order of the shader parameters. The seven bindings give six entries, because
// the unbound clip plane gets none.
TEST(MaterialRendererTest, CommitEntriesComeInThreeGroupsInShaderOrder)
{
    testkit::VideoTestDriver driver;
    CGlobalMaterialParameterManager globals(&driver);
    const u16 fog = globals.addParameter("mrFog", ESPT_FOG_COLOR, ESPVT_COLOR, 1, 255);
    const u16 amb = globals.addParameter("mrAmbient", ESPT_SCENE_AMBIENT_LIGHT, ESPVT_COLORF, 1, 255);
    boost::intrusive_ptr<IShader> s(new TableShader(0, "s", &driver,
                                                    {{"mrTex", ESPT_TEXTURE, ESPVT_SAMPLER2D, 0, 1},
                                                     {"mrFogColor", ESPT_FOG_COLOR, ESPVT_COLOR, 0, 1},
                                                     {"mrDiffuse", ESPT_DIFFUSE_COLOR, ESPVT_COLOR, 255, 1}},
                                                    {{"mrLight", ESPT_LIGHT_POSITION, ESPVT_FLOAT4, 0, 1},
                                                     {"mrAlpha", ESPT_ALPHA_REF, ESPVT_FLOAT, 255, 1},
                                                     {"mrAmb", ESPT_SCENE_AMBIENT_LIGHT, ESPVT_COLORF, 255, 1},
                                                     {"mrClip", ESPT_CLIP_PLANE, ESPVT_FLOAT4, 0, 1}}),
                                    false);
    const std::vector<ParamSpec> params = {{"pTex", ESPT_TEXTURE, ESPVT_SAMPLER2D, 0, 1},
                                           {"pDiffuse", ESPT_DIFFUSE_COLOR, ESPVT_COLOR, 255, 1},
                                           {"pLight", ESPT_LIGHT, ESPVT_LIGHT, 0, 1},
                                           {"pAlpha", ESPT_ALPHA_REF, ESPVT_FLOAT, 255, 1}};
    auto r = makeRenderer(&driver, params,
                          {{s, {0, (u16)(0x8000 | fog), 1, 2, 3, (u16)(0x8000 | amb), UnboundParameter}}}, &globals);
    const SRenderPass* p = r->getPass(0, 0);
    ASSERT_TRUE(p && p->Bindings);
    EXPECT_EQ(p->ValueBindingCount, 2);
    EXPECT_EQ(p->ResourceBindingCount, 2);
    EXPECT_EQ(p->GlobalBindingCount, 2);
    // The low half of an entry is the shader parameter index within its stage, with 0x8000 added
    // for the fragment stage. The high half is the source: a renderer parameter, or in the third
    // group a global id without its flag. So pAlpha, parameter 3 for fragment parameter 1, becomes
    // 0x00038001.
    const std::vector<u32> expected = {
        2u | (1u << 16),            // vertex 2 <- pDiffuse
        (0x8000u | 1u) | (3u << 16), // fragment 1 <- pAlpha
        0u | (0u << 16),            // vertex 0 <- pTex
        (0x8000u | 0u) | (2u << 16), // fragment 0 <- pLight
        1u | ((u32)fog << 16),      // vertex 1 <- global fog
        (0x8000u | 2u) | ((u32)amb << 16),
    };
    for (u32 k = 0; k < expected.size(); ++k)
        EXPECT_EQ(p->SortedBindings[k], expected[k]) << k;
    // One use comes from registering the global and one from the binding, and the second must go
    // when the renderer does.
    EXPECT_EQ(globals.getUseCount(fog), 2u);
    r.reset();
    EXPECT_EQ(globals.getUseCount(fog), 1u);
    EXPECT_EQ(globals.getUseCount(amb), 1u);
}

TEST(MaterialRendererTest, LookupsAndRenderStateChanges)
{
    testkit::VideoTestDriver driver;
    boost::intrusive_ptr<IShader> s(new TableShader(0, "s", &driver,
                                                    {{"mrL0", ESPT_LIGHT_POSITION, ESPVT_FLOAT4, 0, 1},
                                                     {"mrL1", ESPT_LIGHT_DIRECTION, ESPVT_FLOAT3, 0, 1}},
                                                    {{"mrL2", ESPT_LIGHT_DIFFUSE_COLOR, ESPVT_COLORF, 0, 1},
                                                     {"mrL3", ESPT_LIGHT_POSITION, ESPVT_FLOAT4, 1, 1}}),
                                    false);
    auto r = makeRenderer(&driver,
                          {{"mrLightA", ESPT_LIGHT, ESPVT_LIGHT, 0, 1},
                           {"mrLightB", ESPT_LIGHT, ESPVT_LIGHT, 1, 1},
                           {"mrValue", ESPT_CONSTANT, ESPVT_FLOAT, 255, 1}},
                          {{s, {0, 0, 0, 1}}}, nullptr, "mrLookupTechnique");
    // One light bound from both stages counts once.
    EXPECT_EQ(r->getBindedLightCount(0, 0), 2);
    // Pass 1 does not exist, and the answer is zero lights.
    EXPECT_EQ(r->getBindedLightCount(0, 1), 0);
    EXPECT_EQ(r->getTechniqueID("mrLookupTechnique"), 0);
    EXPECT_EQ(r->getTechniqueID("mrNeverInternedTechnique"), 255);
    // Looking up an unknown name must not add it to the shared string table. Passing false here
    // asks for an existing entry only, so the check itself does not create one.
    EXPECT_EQ(core::SSharedString::SData::get("mrNeverInternedTechnique", false), nullptr);
    EXPECT_EQ(r->getParameterID("mrLightB"), 1);
    // The second argument is where the search starts. mrLightA is at index 0, so a search from 1
    // does not find it.
    EXPECT_EQ(r->getParameterID("mrLightA", 1), 0xFFFF);
    EXPECT_EQ(r->getParameterID(ESPT_LIGHT, 1), 1);
    EXPECT_EQ(r->getParameterID(ESPT_TEXTURE), 0xFFFF);

    SRenderPass* p = r->getPassMutable(0, 0);
    // The flag is 1 on a new pass and is cleared by hand, so that the next calls show which of
    // them sets it.
    p->RenderStateChanged = 0;
    // Setting an equal state leaves the flag alone, which spares the driver a needless state
    // change.
    r->setRenderState(0, 0, p->RenderState);
    EXPECT_EQ(p->RenderStateChanged, 0);
    PassState changed = p->RenderState;
    changed.setDepthFunc(ECF_GREATER);
    r->setRenderState(0, 0, changed);
    EXPECT_EQ(p->RenderStateChanged, 1);
    EXPECT_EQ(p->RenderState.getDepthFunc(), ECF_GREATER);
    r->setRenderState(5, 0, changed); // no such technique: nothing happens
}

// The reset gives each value type its neutral value: floats become 1, colours opaque white,
// integers 0, matrices identity and lights null. White and 1 leave a product unchanged.
TEST(MaterialRendererTest, DefaultsResetToIdentityValues)
{
    testkit::VideoTestDriver driver;
    boost::intrusive_ptr<IShader> s(new TableShader(0, "s", &driver, {}), false);
    auto r = makeRenderer(&driver,
                          {{"mrF4", ESPT_CONSTANT, ESPVT_FLOAT4, 255, 1},
                           {"mrColor", ESPT_DIFFUSE_COLOR, ESPVT_COLOR, 255, 1},
                           {"mrInt", ESPT_CONSTANT, ESPVT_INT, 255, 1},
                           {"mrMatrix", ESPT_TEXTURE_MATRIX, ESPVT_FLOAT4X4, 0, 1},
                           {"mrLightP", ESPT_LIGHT, ESPVT_LIGHT, 0, 1}},
                          {{s, {}}});
    core::CMatrix4<float> t;
    t[12] = 1.f;
    // Marks the matrix as not known to be identity, so the check after the reset proves that the
    // flag was set again.
    t.setDefinitelyIdentityMatrix(false);
    r->setParameter(3, 0, t);
    r->setParameter(2, 0, 9);
    boost::intrusive_ptr<CLight> light = CLight::allocate();
    r->setParameter(4, 0, light);
    r->initParametersToIdentity();
    core::vector4d<float> f;
    r->getParameter(0, 0, f);
    EXPECT_EQ(f.X, 1.f);
    EXPECT_EQ(f.W, 1.f);
    SColor c;
    r->getParameter(1, 0, c);
    EXPECT_EQ(c.color, 0xFFFFFFFFu);
    // Starts at 1, so a getter that wrote nothing would be noticed.
    int i = 1;
    r->getParameter(2, 0u, i);
    EXPECT_EQ(i, 0);
    core::CMatrix4<float> m;
    r->getParameter(3, 0, m);
    EXPECT_TRUE(m.getDefinitelyIdentityMatrix());
    boost::intrusive_ptr<CLight> out;
    r->getParameter(4, 0, out);
    EXPECT_FALSE(out);
    // The pointer above was null to begin with, so this count is the real proof: the renderer has
    // let go of the light and only the test still holds it.
    EXPECT_EQ(light->getReferenceCount(), 1u);
}

}  // namespace test_MaterialRendererTest
}  // namespace
