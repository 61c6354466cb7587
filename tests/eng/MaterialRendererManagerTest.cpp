/*
 * Drives CMaterialRendererManager through its construction protocol and checks the renderers, ids
 * and log lines that come out. A typical test opens a renderer, opens a technique, adds a pass,
 * closes both in reverse order and then reads the finished CMaterialRenderer through its 16-bit
 * id. The fixture joins the manager to a test driver, a shader manager and a set of global
 * parameters, and shaders come either from that shader manager or from a table of parameter specs.
 * Refusals show in return values and in the captured log, which many tests clear just before the
 * call they check. The last tests cover built-in effects and shared material instances.
 */
#include "eng/video/CFixedGLShader.h"
#include "eng/video/CGlobalMaterialParameterManager.h"
#include "eng/video/CMaterialRendererManager.h"
#include "support/MaterialTestSupport.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {
namespace test_MaterialRendererManagerTest {

using namespace eng;
using namespace eng::video;
using testkit::ParamSpec;
using testkit::TableShader;
typedef detail::renderpass::SRenderState PassState;
typedef CMaterialRendererManager::STemporaryID TempID;

namespace {

// Member order matters here: the driver is declared before the managers that take its address, and
// the material manager comes after the shader manager and globals it is pointed at, so it is
// destroyed before them.
struct ManagerFixture : ::testing::Test {
    testkit::ScopedMaterialLog log;
    testkit::MaterialTestDriver driver{EDT_OGLES1};
    CFixedGLShaderManager shaders;
    CGlobalMaterialParameterManager globals{&driver};
    boost::intrusive_ptr<CLight> light = CLight::allocate();
    CMaterialRendererManager manager{&driver};

    // Both managers are attached before a test builds anything, because closing a renderer looks
    // up globals for lights, fog and ambient and may need the shader manager for the pink fallback
    // pass.
    ManagerFixture()
    {
        shaders.init(&driver, false);
        testkit::registerDriverGlobals(globals, 4, light);
        manager.setGlobalMaterialParameterManager(&globals);
        manager.setShaderManager(&shaders);
    }
    // Runs before any member is destroyed, so renderers give up their shaders and their global
    // parameter uses while the shader manager and the globals still exist.
    ~ManagerFixture() override { manager.removeAll(true); }

    // The result has one shader parameter, the diffuse colour, when no texture unit is active.
    // Tests that only need some valid pass use it, and they count on a renderer made from it
    // having one parameter and a 4-byte value block.
    boost::intrusive_ptr<const IShader> unlit(u32 units = 0)
    {
        SFixedGLShaderFragmentState fs;
        fs.setActiveUnitCount(units);
        return shaders.createShader("", SFixedGLShaderVertexState(), fs);
    }
    // Makes a shader whose parameters are exactly the given specs, vertex list first. Each spec
    // reads name, type, value type, sub id, array size. This lets a test choose parameter indices
    // and mismatches freely.
    boost::intrusive_ptr<const IShader> table(const std::vector<ParamSpec>& v, const std::vector<ParamSpec>& f = {})
    {
        // The false makes the pointer adopt the reference the new object already has instead of
        // adding one, so dropping the last pointer deletes the shader.
        Tables.push_back(boost::intrusive_ptr<IShader>(new TableShader(40, "table", &driver, v, f), false));
        return Tables.back();
    }
    // One technique, one pass, automatic binding.
    u16 simple(const char* name, bool exact, const boost::intrusive_ptr<const IShader>& shader)
    {
        // With exact set, a taken name is refused; without it the manager appends letters until
        // the name is free.
        manager.beginMaterialRenderer(name, exact);
        manager.beginTechnique("main", true);
        manager.addRenderPass(shader, PassState());
        // Passing true binds the shader parameters when the technique closes, creating renderer
        // parameters where needed. Tests that bind by hand pass false and leave the remainder to
        // endMaterialRenderer.
        manager.endTechnique(true, 0);
        return manager.endMaterialRenderer();
    }
    // The pointer is dereferenced unchecked, so the id must be one that a finished construction
    // returned, not 0xFFFF.
    const CMaterialRenderer& renderer(u16 id) { return *manager.get(id); }
    // Holds a reference to every table shader until the fixture goes away, whatever the test does
    // with its own pointer.
    std::vector<boost::intrusive_ptr<IShader>> Tables;
};

} // namespace

typedef ManagerFixture MaterialRendererManagerTest;

TEST_F(MaterialRendererManagerTest, BuildsAndBindsADiffuseColour)
{
    const u16 id = simple("Water", true, unlit());
    // 0xFFFF is the "no renderer" id, so the test stops here instead of looking it up.
    ASSERT_NE(id, 0xFFFF);
    EXPECT_EQ(manager.getId("Water"), id);
    const CMaterialRenderer& r = renderer(id);
    EXPECT_STREQ(r.getName(), "Water");
    EXPECT_EQ(r.getID(), id);
    ASSERT_EQ(r.getTechniqueCount(), 1);
    EXPECT_EQ(r.getTechniqueID("main"), 0);
    ASSERT_EQ(r.getParameterCount(), 1);
    const SShaderParameterDef& d = r.getParameterDefs()[0];
    EXPECT_STREQ(d.Name.c_str(), "Diffuse Color");
    EXPECT_EQ(d.Type, ESPT_DIFFUSE_COLOR);
    EXPECT_EQ(d.ValueType, ESPVT_COLOR);
    EXPECT_EQ(d.ArraySize, 1u);
    // One ESPVT_COLOR takes four bytes, and nothing else is in the block.
    EXPECT_EQ(r.getValueBlockSize(), 4u);
    // A binding without the 0x8000 bit is an index into the renderer's own parameters; here shader
    // parameter 0 reads renderer parameter 0.
    EXPECT_EQ(r.getPass(0, 0)->Bindings[0], 0);
    EXPECT_FALSE(manager.isBuilding());
}

// A refused begin does not open a construction, but the manager remembers the renderer that owns
// the name. Code that ignores the result and runs the whole sequence has its technique and pass
// calls refused and still gets a usable id from the closing call.
TEST_F(MaterialRendererManagerTest, ExactNameTakenAnswersTheExistingRenderer)
{
    const u16 water = simple("Water", true, unlit());
    log.Log.clear();
    EXPECT_FALSE(manager.beginMaterialRenderer("Water", true));
    EXPECT_EQ(log.Log.levelOf("Material renderer name exists already Water"), ELL_INFORMATION);
    EXPECT_FALSE(manager.beginTechnique("t", true));
    EXPECT_TRUE(log.Log.contains("Trying to create a technique with no renderer in construction"));
    EXPECT_FALSE(manager.addRenderPass(unlit(), PassState()));
    EXPECT_FALSE(manager.endTechnique(false, 0));
    EXPECT_EQ(manager.endMaterialRenderer(), water);
    // The remembered id is handed out once; a second close has nothing to answer with.
    EXPECT_EQ(manager.endMaterialRenderer(), 0xFFFF);
}

// A null name falls back to "MaterialRenderer". The first one takes the bare name, numbers 1 to 26
// take A to Z, and number 27 moves on to two letters, so 29 renderers are just enough to see AA
// and AB.
TEST_F(MaterialRendererManagerTest, UnnamedRenderersGetLetterSuffixes)
{
    std::vector<std::string> names;
    for (int i = 0; i < 29; ++i)
        names.push_back(renderer(simple(nullptr, false, unlit())).getName());
    EXPECT_EQ(names[0], "MaterialRenderer");
    EXPECT_EQ(names[1], "MaterialRendererA");
    EXPECT_EQ(names[26], "MaterialRendererZ");
    EXPECT_EQ(names[27], "MaterialRendererAA");
    EXPECT_EQ(names[28], "MaterialRendererAB");
}

// Works on createUniqueName directly, with a callback that says whether a name is taken. A base
// ending in Z is the interesting case: the carry must stop at the suffix, so a taken "Z" leads to
// "ZA" and the base letter is left as it was.
TEST(MaterialRendererManagerNamesTest, SuffixSequenceCarriesWithoutTouchingTheBase)
{
    struct Case {
        std::set<std::string> taken;
        std::string expected;
    } cases[] = {
        {{}, "Z"},
        {{"Z"}, "ZA"},
        {{"Z", "ZA"}, "ZB"},
    };
    for (const Case& c : cases) {
        const std::string got = core::detail::createUniqueName("Z", 1015, [&](const char* n) { return c.taken.count(n) != 0; });
        EXPECT_EQ(got, c.expected);
    }
    // Every suffix up to the carry: A..Z, AA..AZ, BAA..BAZ, BBAA.
    std::set<std::string> taken = {"x"};
    std::vector<std::string> order;
    // 79 rounds, each adding its result to the taken set so the next round has to go one step
    // further. The last index, 78, is the first name after the BAA to BAZ run.
    for (int i = 0; i < 26 + 26 + 26 + 1; ++i) {
        const std::string n = core::detail::createUniqueName("x", 1015, [&](const char* s) { return taken.count(s) != 0; });
        order.push_back(n);
        taken.insert(n);
    }
    EXPECT_EQ(order[0], "xA");
    EXPECT_EQ(order[25], "xZ");
    EXPECT_EQ(order[26], "xAA");
    EXPECT_EQ(order[51], "xAZ");
    // The order is not that of spreadsheet columns: after AZ the suffix grows to three letters,
    // BAA, and skips BA.
    EXPECT_EQ(order[52], "xBAA");
    EXPECT_EQ(order[77], "xBAZ");
    EXPECT_EQ(order[78], "xBBAA");
    // The search ends at the length limit.
    EXPECT_EQ(core::detail::createUniqueName("abc", 5, [](const char*) { return true; }), "");
    // A base of six letters is already over the limit of five, so it is refused even though the
    // callback says every name is free. An empty result is the failure answer in both cases.
    EXPECT_EQ(core::detail::createUniqueName("abcdef", 5, [](const char*) { return false; }), "");
}

// The limit is 16 techniques per renderer. Going over it refuses only the new technique; the
// renderer stays in construction and closes normally with the 16 it has.
TEST_F(MaterialRendererManagerTest, SeventeenthTechniqueIsRefused)
{
    ASSERT_TRUE(manager.beginMaterialRenderer("Many", true));
    for (int t = 0; t < 16; ++t) {
        // A null name with exact off lets the manager choose, giving "Technique", then
        // "TechniqueA" and so on. Each technique must be closed before the next begin, which would
        // be refused otherwise.
        ASSERT_TRUE(manager.beginTechnique(nullptr, false));
        manager.addRenderPass(unlit(), PassState());
        ASSERT_TRUE(manager.endTechnique(true, 0));
    }
    log.Log.clear();
    EXPECT_FALSE(manager.beginTechnique("extra", true));
    EXPECT_TRUE(log.Log.contains(
        "creating material renderer Many: can not add technique extra, maximum number of techniques reached (16)"));
    EXPECT_EQ(log.Log.levelOf("maximum number of techniques"), ELL_MATERIAL);
    const u16 id = manager.endMaterialRenderer();
    EXPECT_EQ(renderer(id).getTechniqueCount(), 16);
    EXPECT_EQ(renderer(id).getTechniqueID("Technique"), 0);
    // Index 0 has no suffix, so index 15 gets the fifteenth letter, O.
    EXPECT_EQ(renderer(id).getTechniqueID("TechniqueO"), 15);
}

// Makes each protocol call at a moment when it is not allowed. The order of the steps is part of
// the test: the first four run with a renderer open and no technique, and the last one opens
// technique "a" itself.
TEST_F(MaterialRendererManagerTest, ProtocolOrderIsEnforced)
{
    struct Step {
        std::function<bool()> call;
        const char* line;
    };
    ASSERT_TRUE(manager.beginMaterialRenderer("Order", true));
    const std::vector<Step> steps = {
        {[&] { return manager.beginMaterialRenderer("Other", true); },
         "Trying to create a newly material renderer while already creating one"},
        {[&] { return manager.addRenderPass(unlit(), PassState()); }, "Adding a renderpass outside of technique definition"},
        {[&] { return (bool)manager.endTechnique(false, 0); }, "Ending a technique when none is begun"},
        {[&] { return manager.beginTechnique("", true); }, "Empty technique name"},
        {[&] { return manager.beginTechnique("a", true) && manager.beginTechnique("b", true); },
         "Trying to create a technique while already creating one"},
    };
    // A refused step must leave the construction as it was, because the next step relies on
    // "Order" still being open.
    for (const Step& s : steps) {
        log.Log.clear();
        EXPECT_FALSE(s.call()) << s.line;
        EXPECT_TRUE(log.Log.contains(s.line)) << s.line;
    }
    // Technique "a" is still open: in the last step the first begin succeeded and only the second
    // was refused. It needs its pass and its end before the name checks below can start.
    manager.addRenderPass(unlit(), PassState());
    manager.endTechnique(true, 0);
    log.Log.clear();
    // Names are unique within the renderer under construction. With exact set a repeat is refused;
    // with it off the second "a" becomes "aA", by the same suffix rule that renderer names follow.
    EXPECT_FALSE(manager.beginTechnique("a", true));
    EXPECT_TRUE(log.Log.contains("Technique name exists already in material renderer under construction"));
    EXPECT_TRUE(manager.beginTechnique("a", false));
    manager.addRenderPass(unlit(), PassState());
    TempID aa = manager.endTechnique(true, 0);
    ASSERT_TRUE(aa);
    EXPECT_STREQ(manager.getTechnique(aa)->Name.c_str(), "aA");
    // The temporary id is valid while the renderer is under construction, and a lookup by name
    // gives the same technique index as endTechnique did.
    EXPECT_EQ(manager.getTechniqueID("aA").Technique, aa.Technique);
    const u16 id = manager.endMaterialRenderer();
    EXPECT_EQ(renderer(id).getTechniqueCount(), 2);
}

// Materials may declare only parameters that a user can set. Texture types must go with sampler
// value types and the reverse, and types that the engine fills in, such as light parts, time or
// texture bias, belong in shaders only.
TEST_F(MaterialRendererManagerTest, ParameterDeclarationsAreChecked)
{
    ASSERT_TRUE(manager.beginMaterialRenderer("Params", true));
    struct Case {
        const char* name;
        E_SHADER_PARAMETER_TYPE type;
        E_SHADER_PARAMETER_VALUE_TYPE valueType;
        const char* line;
    } refused[] = {
        {"p1", ESPT_TEXTURE, ESPVT_FLOAT, "texture parameter type and value type mismatch"},
        {"p2", ESPT_CONSTANT, ESPVT_SAMPLER2D, "texture parameter type and value type mismatch"},
        {"p3", ESPT_LIGHT_POSITION, ESPVT_FLOAT4, "Light parameter subtypes not allowed in materials, only in shaders."},
        {"p4", ESPT_TIME, ESPVT_FLOAT, "Can not add automatic parameters to materials."},
        {"p5", ESPT_TEXTURE_BIAS, ESPVT_FLOAT, "Can not add automatically bound parameters to materials."},
    };
    for (const Case& c : refused) {
        log.Log.clear();
        EXPECT_FALSE(manager.addParameterInternal(c.name, c.type, c.valueType, 1, true)) << c.line;
        EXPECT_TRUE(log.Log.contains(c.line)) << c.line;
    }
    // An unknown value type is accepted for a texture, and it stays compatible with the sampler
    // type asked for in the next call.
    TempID tex = manager.addParameterInternal("tex", ESPT_TEXTURE, ESPVT_UNKNOWN, 1, true);
    EXPECT_TRUE(tex);
    // With exact off, declaring a matching parameter again returns the one already there, so the
    // caller need not look it up first. With exact on, as below, the same call is an error.
    EXPECT_EQ(manager.addParameterInternal("tex", ESPT_TEXTURE, ESPVT_SAMPLER2D, 1, false).Parameter, tex.Parameter);
    log.Log.clear();
    EXPECT_FALSE(manager.addParameterInternal("tex", ESPT_TEXTURE, ESPVT_SAMPLER2D, 1, true));
    EXPECT_TRUE(log.Log.contains("Duplicate parameter name :  tex"));
    // 0x7FFFFFFF floats of four bytes would need 0x1FFFFFFFC bytes, which does not fit in 32 bits.
    // The declaration has to be refused, or the block size would wrap round to a smaller value.
    EXPECT_FALSE(manager.addParameterInternal("huge", ESPT_CONSTANT, ESPVT_FLOAT, 0x7FFFFFFF, true));
    EXPECT_EQ(manager.getParameterIDInternal("tex").Parameter, tex.Parameter);
    EXPECT_EQ(manager.getParameterDef(tex)->Type, ESPT_TEXTURE);
    manager.endMaterialRenderer();
}

// A declared parameter that no pass ends up using is dropped when the renderer is closed, with a
// log line. Ids are given to the survivors, so a temporary index must not be kept as a final
// parameter id.
TEST_F(MaterialRendererManagerTest, UnusedParametersGetNoIdAndNoRoom)
{
    ASSERT_TRUE(manager.beginMaterialRenderer("Unused", true));
    manager.addParameterInternal("spare", ESPT_CONSTANT, ESPVT_FLOAT4, 1, true);
    manager.beginTechnique("t", true);
    manager.addRenderPass(unlit(), PassState());
    manager.endTechnique(true, 0);
    log.Log.clear();
    const u16 id = manager.endMaterialRenderer();
    EXPECT_TRUE(log.Log.contains("finalizing renderer Unused: unused parameter: spare"));
    EXPECT_EQ(renderer(id).getParameterCount(), 1);
    EXPECT_EQ(renderer(id).getParameterID("spare"), 0xFFFF);
    // Had "spare" been kept, its four floats would have added 16 bytes to the 4 of the diffuse
    // colour.
    EXPECT_EQ(renderer(id).getValueBlockSize(), 4u);
}

// The driver sets an automatic parameter (the matrices) every draw: a pass that binds none of
// them is not told of; a plain parameter no material binds is, and is then bound automatically.
TEST_F(MaterialRendererManagerTest, OnlyAParameterNoRuleBindsIsReportedUnbound)
{
    boost::intrusive_ptr<const IShader> s =
        table({{"WorldViewProjectionMatrix", ESPT_MODEL_VIEW_PROJECTION_MATRIX, ESPVT_FLOAT4X4, 0, 1},
               {"Time", ESPT_TIME, ESPVT_FLOAT, 0, 1},
               {"tint", ESPT_CONSTANT, ESPVT_FLOAT4, 0, 1}});
    ASSERT_TRUE(manager.beginMaterialRenderer("Late", true));
    manager.beginTechnique("t", true);
    manager.addRenderPass(s, PassState());
    // Closing without automatic binding leaves all three parameters open, so the report and the
    // late binding happen in endMaterialRenderer, after the log has been cleared.
    manager.endTechnique(false, 0);
    log.Log.clear();
    const u16 id = manager.endMaterialRenderer();
    EXPECT_TRUE(log.Log.contains("unbound parameter tint for shader table"));
    EXPECT_FALSE(log.Log.contains("unbound parameter WorldViewProjectionMatrix"));
    EXPECT_FALSE(log.Log.contains("unbound parameter Time"));
    // The report is a notice, not a failure: "tint" has been given a renderer parameter and can be
    // set by name.
    EXPECT_NE(renderer(id).getParameterID("tint"), 0xFFFF);
}

// A bias parameter has no material parameter of its own; it binds to the texture whose sampler has
// the same sub id. The two biases are listed in the opposite order to the samplers, so pairing
// them by position would fail.
TEST_F(MaterialRendererManagerTest, TextureBiasFollowsTheTextureOfItsSampler)
{
    boost::intrusive_ptr<const IShader> s = table({{"base", ESPT_TEXTURE, ESPVT_SAMPLER2D, 0, 1},
                                                   {"detail", ESPT_TEXTURE, ESPVT_SAMPLER2D, 1, 1}},
                                                  {{"detailBias", ESPT_TEXTURE_BIAS, ESPVT_FLOAT, 1, 1},
                                                   {"baseBias", ESPT_TEXTURE_BIAS, ESPVT_FLOAT, 0, 1}});
    const u16 id = simple("Biased", true, s);
    const SRenderPass* p = renderer(id).getPass(0, 0);
    ASSERT_TRUE(p && p->Bindings);
    // Bindings run through the vertex parameters and then the fragment ones: 0 is base, 1 is
    // detail, 2 is detailBias and 3 is baseBias. The bias at 2 has sub id 1 and so shares the
    // binding at 1.
    EXPECT_EQ(p->Bindings[2], p->Bindings[1]);
    EXPECT_EQ(p->Bindings[3], p->Bindings[0]);
    EXPECT_NE(p->Bindings[0], p->Bindings[1]);
    EXPECT_EQ(renderer(id).getParameterDefs()[p->Bindings[1]].SubId, 1);
}

// Light, fog and ambient parameters bind to globals instead of becoming renderer parameters. The
// shader has three lights but the driver allows two dynamic ones, so light 2 falls back to
// DynamicLight1 and the log says so.
TEST_F(MaterialRendererManagerTest, DynamicLightsFogAndAmbientBindToGlobals)
{
    // Has to come before the renderer is built, since the limit is applied while its parameters
    // are bound.
    driver.setLimits(8, 2);
    SFixedGLShaderVertexState vs;
    vs.setLightCount(3);
    vs.setFogMode(EFM_EXP);
    boost::intrusive_ptr<const IShader> s = shaders.createShader("", vs, SFixedGLShaderFragmentState());
    log.Log.clear();
    const u16 id = simple("Lit", true, s);
    EXPECT_TRUE(log.Log.contains("light ID exceeds max dynamic light count"));
    const CMaterialRenderer& r = renderer(id);
    const SRenderPass* p = r.getPass(0, 0);
    ASSERT_TRUE(p && p->Bindings);
    for (u16 i = 0; i < s->getParameterCount(ESS_VERTEX); ++i) {
        const SShaderParameterDef* sp = s->getParameterDef(i, ESS_VERTEX);
        const u16 b = p->Bindings[i];
        // The range test relies on the light part types lying together in the enum, from position
        // to spot cutoff. A type added inside that range is treated as a light part here.
        if (sp->Type >= ESPT_LIGHT_POSITION && sp->Type <= ESPT_LIGHT_SPOT_CUTOFF) {
            // The third light is clamped to the last dynamic light.
            const char* expected = sp->SubId == 0 ? "DynamicLight0" : "DynamicLight1";
            // The 0x8000 bit marks a global binding; the low 15 bits hold the global's id.
            EXPECT_EQ(b, 0x8000 | globals.getId(expected)) << sp->Name.c_str();
        } else if (sp->Type == ESPT_FOG_DENSITY)
            EXPECT_EQ(b, 0x8000 | globals.getId("FogDensity0"));
        else if (sp->Type == ESPT_FOG_COLOR)
            EXPECT_EQ(b, 0x8000 | globals.getId("FogColor0"));
        else if (sp->Type == ESPT_SCENE_AMBIENT_LIGHT)
            EXPECT_EQ(b, 0x8000 | globals.getId("SceneAmbientLight"));
        else
            EXPECT_LT(b, r.getParameterCount()) << sp->Name.c_str();
    }
    // Each binding counts as a use of its global. The parameters of lights 1 and 2 both land on
    // DynamicLight1 and make up the 16 on top of the 2 it had before; removing the renderer must
    // give exactly those back.
    EXPECT_EQ(globals.getUseCount(globals.getId("DynamicLight1")), 2u + 16u);
    manager.removeAll(true);
    EXPECT_EQ(globals.getUseCount(globals.getId("DynamicLight1")), 2u);
}

// Each case meets one rule of bindParameter and expects its own message. Shader parameters are
// addressed by index: 0 tex0, 1 colour, 2 mvp, 3 arr, 4 pair. Binding works after the technique is
// closed, as long as the renderer is still under construction.
TEST_F(MaterialRendererManagerTest, BindingRulesRefuseMismatches)
{
    boost::intrusive_ptr<const IShader> s =
        table({{"tex0", ESPT_TEXTURE, ESPVT_SAMPLER2D, 0, 1},
               {"colour", ESPT_DIFFUSE_COLOR, ESPVT_FLOAT4, 255, 1},
               {"mvp", ESPT_MODEL_VIEW_PROJECTION_MATRIX, ESPVT_FLOAT4X4, 255, 1},
               {"arr", ESPT_CONSTANT, ESPVT_FLOAT, 255, 4},
               {"pair", ESPT_CONSTANT, ESPVT_INT2, 255, 1}});
    ASSERT_TRUE(manager.beginMaterialRenderer("Rules", true));
    manager.beginTechnique("t", true);
    manager.addRenderPass(s, PassState());
    TempID t = manager.endTechnique(false, 0);
    ASSERT_TRUE(t);
    TempID f = manager.addParameterInternal("aFloat", ESPT_CONSTANT, ESPVT_FLOAT, 1, true);
    TempID c = manager.addParameterInternal("aColour", ESPT_DIFFUSE_COLOR, ESPVT_COLOR, 1, true);
    // Type, value type and array size are all left open, to be filled in by the first successful
    // binding.
    TempID loose = manager.addParameterInternal("loose", ESPT_UNKNOWN, ESPVT_UNKNOWN, 0xFFFFFFFFu, true);
    struct Case {
        TempID param;
        E_SHADER_PARAMETER_TYPE type;
        u8 pass;
        u16 shaderParameter;
        const char* line;
    } cases[] = {
        {f, ESPT_CONSTANT, 1, 0, "invalid pass"},
        {f, ESPT_CONSTANT, 0, 9, "invalid shader parameter id"},
        {f, ESPT_CONSTANT, 0, 0, "texture parameter type mismatch"},
        {f, ESPT_DIFFUSE_COLOR, 0, 3, "invalid subtype"},
        {loose, ESPT_UNKNOWN, 0, 2, "parameter type is not bindable"},
        {f, ESPT_CONSTANT, 0, 1, "subtype mismatch with shader parameter type"},
        {f, ESPT_CONSTANT, 0, 4, "parameter value type mismatch"},
        {f, ESPT_CONSTANT, 0, 3, "parameter array size mismatch"},
    };
    for (const Case& k : cases) {
        log.Log.clear();
        // A refused binding must change nothing: "loose" is refused for the matrix here and has to
        // be still untyped when it is bound to arr below.
        EXPECT_FALSE(manager.bindParameter(k.param, k.type, t, k.pass, k.shaderParameter, ESS_VERTEX)) << k.line;
        EXPECT_TRUE(log.Log.contains(k.line)) << k.line;
    }
    // A colour feeds a float4 shader parameter; an untyped parameter takes what it is bound to.
    EXPECT_TRUE(manager.bindParameter(c, ESPT_DIFFUSE_COLOR, t, 0, 1, ESS_VERTEX));
    EXPECT_TRUE(manager.bindParameter(loose, ESPT_UNKNOWN, t, 0, 3, ESS_VERTEX));
    log.Log.clear();
    // The id is outside the registered globals, so the call must be turned down before it is used
    // as an index.
    EXPECT_FALSE(manager.bindGlobalParameter(0x7000, t, 0, 0, ESS_VERTEX));
    EXPECT_TRUE(log.Log.contains("invalid global parameter"));
    const u16 id = manager.endMaterialRenderer();
    const CMaterialRenderer& r = renderer(id);
    const u16 looseId = r.getParameterID("loose");
    ASSERT_NE(looseId, 0xFFFF);
    // "loose" was bound to arr and has taken over its four elements, float value type and constant
    // type.
    EXPECT_EQ(r.getParameterDefs()[looseId].ArraySize, 4u);
    EXPECT_EQ(r.getParameterDefs()[looseId].ValueType, ESPVT_FLOAT);
    EXPECT_EQ(r.getParameterDefs()[looseId].Type, ESPT_CONSTANT);
    EXPECT_EQ(r.getPass(0, 0)->Bindings[1], r.getParameterID("aColour"));
    // aFloat appeared in refused bindings only, so it counts as unused and is dropped.
    EXPECT_EQ(r.getParameterID("aFloat"), 0xFFFF);
    // The texture was left for the finishing step, which bound it by name; the matrix stays unbound.
    EXPECT_EQ(r.getPass(0, 0)->Bindings[0], r.getParameterID("tex0"));
    EXPECT_EQ(r.getPass(0, 0)->Bindings[2], UnboundParameter);
}

// A light global can feed a shader parameter that wants just one part of a light, here its
// position, although the two types differ.
TEST_F(MaterialRendererManagerTest, LightGlobalsTakeTheShaderParameterType)
{
    boost::intrusive_ptr<const IShader> s = table({{"lightPos", ESPT_LIGHT_POSITION, ESPVT_FLOAT4, 0, 1}});
    ASSERT_TRUE(manager.beginMaterialRenderer("Explicit", true));
    manager.beginTechnique("t", true);
    manager.addRenderPass(s, PassState());
    TempID t = manager.endTechnique(false, 0);
    const u16 light2 = globals.getId("DynamicLight2");
    // The shader parameter has sub id 0, which automatic binding would send to DynamicLight0.
    // Binding DynamicLight2 by hand shows that closing the renderer keeps an explicit choice.
    EXPECT_TRUE(manager.bindGlobalParameter(light2, t, 0, 0, ESS_VERTEX));
    log.Log.clear();
    // Index 5 is past the single vertex parameter. The next call fails as well, because a
    // default-built TempID names no technique.
    EXPECT_FALSE(manager.bindGlobalParameter(light2, t, 0, 5, ESS_VERTEX));
    EXPECT_TRUE(log.Log.contains("invalib global bind parameters"));
    EXPECT_FALSE(manager.bindGlobalParameter(light2, TempID(), 0, 0, ESS_VERTEX));
    const u16 id = manager.endMaterialRenderer();
    EXPECT_EQ(renderer(id).getPass(0, 0)->Bindings[0], 0x8000 | light2);
}

// The vertex and fragment stages declare the same name with different value types and sizes, float
// of 1 against int of 2. One renderer parameter serves both, so the conflict is logged and
// construction goes on.
TEST_F(MaterialRendererManagerTest, DeductionReportsAmbiguity)
{
    boost::intrusive_ptr<const IShader> s = table({{"shared", ESPT_CONSTANT, ESPVT_FLOAT, 255, 1}},
                                                  {{"shared", ESPT_CONSTANT, ESPVT_INT, 255, 2}});
    log.Log.clear();
    const u16 id = simple("Ambiguous", true, s);
    EXPECT_TRUE(log.Log.contains("finalizing renderer Ambiguous: parameter shared array size deduction ambiguous"));
    // The first shader parameter decides.
    EXPECT_EQ(renderer(id).getParameterDefs()[0].ArraySize, 1u);
    EXPECT_EQ(renderer(id).getParameterDefs()[0].ValueType, ESPVT_FLOAT);
}

// A renderer closed without any technique still has to draw something visible, so it receives one
// technique with a pink line-mode pass and a parameter that holds the colour.
TEST_F(MaterialRendererManagerTest, EmptyRendererBecomesThePinkWireFrame)
{
    ASSERT_TRUE(manager.beginMaterialRenderer("Empty", true));
    const u16 id = manager.endMaterialRenderer();
    ASSERT_NE(id, 0xFFFF);
    const CMaterialRenderer& r = renderer(id);
    EXPECT_EQ(r.getTechniqueID("**invalid**"), 0);
    const SRenderPass* p = r.getPass(0, 0);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->RenderState.getPolygonModeFront(), EPM_LINE);
    EXPECT_EQ(shaders.getShader("Pink Bad Shader").get(), p->Shader);
    const u16 pink = r.getParameterID("invalid pink stuff");
    ASSERT_NE(pink, 0xFFFF);
    SColor c;
    // Read from the renderer itself, not from a material, so this is the default that new
    // instances start with.
    r.getParameter(pink, 0, c);
    EXPECT_EQ(c.color, SColor(204, 76, 127, 255).color);
    EXPECT_EQ(p->Bindings[0], pink);

    // A null shader stands for the pink pass and is reported as a failure.
    ASSERT_TRUE(manager.beginMaterialRenderer("NullShader", true));
    manager.beginTechnique("t", true);
    // The false result reports the null shader, but the pass is still added with the pink shader,
    // so the technique can be closed and the renderer stays usable.
    EXPECT_FALSE(manager.addRenderPass(nullptr, PassState()));
    manager.endTechnique(false, 0);
    const u16 nullId = manager.endMaterialRenderer();
    EXPECT_EQ(renderer(nullId).getPass(0, 0)->Shader, p->Shader);

    boost::intrusive_ptr<CMaterialRenderer> named = manager.createPinkWireFrameMaterialRenderer("Fallback");
    ASSERT_TRUE(named);
    // The fallback made on request names its technique "invalid", without the asterisks used for a
    // renderer that was closed empty.
    EXPECT_EQ(named->getTechniqueID("invalid"), 0);
    // Asking again with the same name returns the renderer already made, not a second one with a
    // suffix.
    EXPECT_EQ(manager.createPinkWireFrameMaterialRenderer("Fallback"), named);
}

// With the null driver no pink technique is added, so the renderer ends with none at all. It must
// still be registered once under its own name, and the construction must be closed. No shader
// manager is attached here, so this path has to work without one.
TEST(MaterialRendererManagerNullDriverTest, RendererWithoutAnyPassEndsOnce)
{
    testkit::ScopedMaterialLog log;
    testkit::MaterialTestDriver driver(EDT_NULL);
    CMaterialRendererManager manager(&driver);
    ASSERT_TRUE(manager.beginMaterialRenderer("Nothing", true));
    const u16 id = manager.endMaterialRenderer();
    EXPECT_TRUE(log.Log.contains("MaterialRenderer is not valid, using pink wireframe."));
    ASSERT_NE(id, 0xFFFF);
    EXPECT_EQ(manager.get(id)->getTechniqueCount(), 0);
    EXPECT_STREQ(manager.get(id)->getName(), "Nothing");
    EXPECT_FALSE(manager.isBuilding());
    EXPECT_EQ(manager.getRendererCount(), 1);
}

namespace {
// Counts loader calls across the whole process, so the test sets it to zero before use.
int g_loaderCalls = 0;
// Plays the part of the effect file reader: it builds an empty renderer named after the effect. It
// opens its own construction, so the manager must not have one open when it calls this.
boost::intrusive_ptr<CMaterialRenderer> loadEffect(CMaterialRendererManager& m, const char* file, const char* effect)
{
    ++g_loaderCalls;
    EXPECT_STREQ(file, "./DefaultEffects.bdae");
    m.beginMaterialRenderer(effect, true);
    return m.get(m.endMaterialRenderer());
}
} // namespace

// The first request for a built-in type loads all 16 effects together, and later requests find
// them ready. EMT_TODO has no renderer behind it and is refused both before and after loading.
TEST_F(MaterialRendererManagerTest, BuiltInTypesComeFromTheEffectsDatabaseInOnePass)
{
    EXPECT_FALSE(manager.createMaterialInstance(EMT_TODO));
    // The hook is static and outlives the fixture. It is set back to null at the end, and the
    // checks between are EXPECT ones, which do not leave the test early and skip that step.
    CMaterialRendererManager::BuiltInEffectLoader = &loadEffect;
    g_loaderCalls = 0;
    boost::intrusive_ptr<CMaterial> m = manager.createMaterialInstance(EMT_UNLIT_TEXTURED_BLEND);
    EXPECT_TRUE(m);
    EXPECT_EQ(g_loaderCalls, 16);
    EXPECT_FALSE(manager.createMaterialInstance(EMT_TODO));
    EXPECT_EQ(g_loaderCalls, 16);
    const u16 id = manager.getBuiltInRenderer(EMT_FORCE_COMMIT_TEXTURE);
    // The renderer carries the effect name that the loader was given, which ties the enum value to
    // its name in the database.
    EXPECT_STREQ(manager.get(id)->getName(), "Force Commit Texture");
    EXPECT_EQ(manager.getProperties(id)->BuiltInType, EMT_FORCE_COMMIT_TEXTURE);
    EXPECT_TRUE(manager.createMaterialInstance(EMT_UNLIT_NON_TEXTURED));
    EXPECT_EQ(g_loaderCalls, 16);
    // Removing a built-in renderer frees its slot.
    m.reset();
    EXPECT_TRUE(manager.remove(id, false));
    EXPECT_EQ(manager.getBuiltInRenderer(EMT_FORCE_COMMIT_TEXTURE), 0xFFFF);
    CMaterialRendererManager::BuiltInEffectLoader = nullptr;
}

// Each renderer can keep one shared material instance. Every request returns that same object, so
// a value set through one pointer is seen through the others, and a reset reaches all holders too.
TEST_F(MaterialRendererManagerTest, SharedInstancesAreKeptUntilUnused)
{
    const u16 id = simple("Shared", true, unlit());
    // An unknown id gives a null pointer.
    EXPECT_FALSE(manager.getMaterialInstance(0xFFFF, false));
    boost::intrusive_ptr<CMaterial> a = manager.getMaterialInstance(id, false);
    ASSERT_TRUE(a);
    a->setParameter(0, 0, SColor(9, 9, 9, 9));
    boost::intrusive_ptr<CMaterial> b = manager.getMaterialInstance(id, false);
    EXPECT_EQ(a, b);
    // A reset request returns the same instance with the renderer's defaults.
    SColor c;
    EXPECT_EQ(manager.getMaterialInstance(id, true), a);
    a->getParameter(0, 0, c);
    // The colour went from 9 in each channel back to 0, the default of a renderer whose values
    // were never set.
    EXPECT_EQ(c.color, 0u);
    // Held elsewhere: kept.
    manager.clearUnusedInstance(id);
    EXPECT_TRUE(manager.getProperties(id)->Instance);
    // Both pointers must go before the instance counts as unused; then only the manager's own
    // reference is left and clearing drops it.
    a.reset();
    b.reset();
    manager.clearUnusedInstances();
    EXPECT_FALSE(manager.getProperties(id)->Instance);
    // The material held a reference to its renderer. With the material gone, the one left is the
    // manager's.
    EXPECT_EQ(manager.get(id)->getReferenceCount(), 1u);
}

}  // namespace test_MaterialRendererManagerTest
}  // namespace
