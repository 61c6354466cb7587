/*
 * Checks how packed vertex and fragment states are turned into shared fixed-function shaders. The
 * manager keeps one record for equal states and hands back the shader already built for them; a
 * new shader derives its parameter list, vertex attributes and texture unit order from the two
 * states. Most tests fill in the states, call make and compare those derived tables. The driver's
 * light and clip plane limits feed into them, so a test sets the limits before it creates the
 * shader. The last tests pass states through attributes and check what is refused.
 */
#include "eng/io/CAttributes.h"
#include "eng/video/CFixedGLShader.h"
#include "support/MaterialTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {
namespace test_FixedFunctionShaderTest {

using namespace eng;
using namespace eng::video;

namespace {

// Members are destroyed in reverse order: Held lets go of the shaders first, then the manager
// goes, then the driver it was given by address.
struct FixedFunctionShaderTest : ::testing::Test {
    testkit::MaterialTestDriver driver{EDT_OGLES1};
    CFixedGLShaderManager manager;
    FixedFunctionShaderTest() { manager.init(&driver, false); }

    CFixedGLShader* make(const SFixedGLShaderVertexState& vs, const SFixedGLShaderFragmentState& fs,
                         const char* name = "")
    {
        // The reference is stored before a plain pointer is returned, so the pointer stays good
        // until the fixture ends. Growth of the vector moves the references, not the shaders.
        Held.push_back(manager.createShader(name, vs, fs));
        return static_cast<CFixedGLShader*>(Held.back().get());
    }
    std::vector<boost::intrusive_ptr<IShader>> Held;
};

// Names in index order from the vertex stage, where these shaders list their parameters; the lit
// shader test checks that its fragment stage has none.
std::vector<std::string> parameterNames(const IShader* s)
{
    std::vector<std::string> out;
    for (u16 i = 0; i < s->getParameterCount(ESS_VERTEX); ++i)
        out.push_back(s->getParameterDef(i, ESS_VERTEX)->Name.c_str());
    return out;
}

// Builds a combine unit that uses the same three sources for colour and alpha. The list needs at
// least three entries, since indices 0 to 2 are read without a check.
SFixedGLShaderTexEnv combine(u32 rgbMode, u32 alphaMode, std::vector<u32> sources)
{
    SFixedGLShaderTexEnv e;
    e.EnvMode = ETEM_COMBINE;
    e.setRGBMode(rgbMode);
    e.setAlphaMode(alphaMode);
    for (u32 a = 0; a < 3; ++a) {
        e.setRGBSource(a, sources[a]);
        e.setAlphaSource(a, sources[a]);
    }
    // Runs last because the texture and constant flags are worked out from the mode and sources
    // set above.
    e.updateTextureFlags();
    return e;
}

} // namespace

TEST_F(FixedFunctionShaderTest, EqualStatesShareOneShaderAndOneByteMakesAnother)
{
    SFixedGLShaderVertexState vs;
    vs.setLightCount(1);
    SFixedGLShaderFragmentState fs;
    fs.setActiveUnitCount(1);
    IShader* a = make(vs, fs);
    IShader* b = make(vs, fs);
    EXPECT_EQ(a, b);
    EXPECT_EQ(manager.getVertexStateCount(), 1u);
    SFixedGLShaderFragmentState other = fs;
    // Unit 3 is not active here, as the unit count is 1, but the comparison covers the whole
    // record. A difference in an unused unit still makes a second fragment state and a second
    // shader.
    other.TexEnv[3].RGBScale = 2.f;
    IShader* c = make(vs, other);
    EXPECT_NE(a, c);
    EXPECT_EQ(manager.getFragmentStateCount(), 2u);
    // Compares pointers: equal states must end up at the same stored record, not at two equal
    // copies.
    EXPECT_EQ(static_cast<CFixedGLShader*>(a)->getFragmentState(), static_cast<CFixedGLShader*>(b)->getFragmentState());
    // The key names the interned records.
    EXPECT_EQ(manager.getShader(a->getName()).get(), a);
    EXPECT_EQ(a->getID(), manager.getId(a->getName()));
}

TEST_F(FixedFunctionShaderTest, ATakenNameAnswersItsShaderWhateverTheStates)
{
    SFixedGLShaderVertexState vs;
    SFixedGLShaderFragmentState fs;
    IShader* named = make(vs, fs, "Named");
    SFixedGLShaderVertexState lit;
    lit.setLightCount(2);
    // The name is looked up first, so the two lights in these states are ignored and no lit shader
    // is made.
    EXPECT_EQ(make(lit, fs, "Named"), named);
    EXPECT_EQ(manager.getShader("Named").get(), named);
    // Unnamed requests with equal states find the same shader by its key.
    EXPECT_EQ(make(vs, fs), named);
}

TEST_F(FixedFunctionShaderTest, FragmentHashRunsOverTheSixtyEightBytes)
{
    SFixedGLShaderFragmentState fs;
    u8 bytes[68];
    fs.toBytes(bytes);
    // Starts at 0 and takes the bytes in order, wrapping at 32 bits: bytes 1, 2 would give 1 * 13
    // + 2 = 15. Changing the byte layout changes the hash.
    u32 h = 0;
    for (u8 b : bytes)
        h = h * 13u + b;
    EXPECT_EQ(fs.hash(), h);
    // Bytes 4 to 7 hold the combiner as 00 A0 62 58; checking both ends is enough to show the byte
    // order.
    EXPECT_EQ(bytes[4], 0x00);
    EXPECT_EQ(bytes[7], 0x58); // combiner 0x5862A000, little-endian
}

TEST_F(FixedFunctionShaderTest, LightParametersFollowTheDriverLimit)
{
    // The expected count is the smallest of the lights asked for, the driver's limit and 8. For 12
    // lights on a driver with 16 that is 8.
    struct Case {
        u32 lights;
        u16 driverLights;
        u32 expectedLights;
    } cases[] = {{3, 2, 2}, {12, 8, 8}, {12, 16, 8}, {1, 8, 1}, {0, 8, 0}};
    for (const Case& c : cases) {
        driver.setLimits(c.driverLights, 8);
        // A new manager for each case: the two rows with 12 lights have equal states, so a shared
        // manager would answer the second with the shader built under the first limit.
        CFixedGLShaderManager m;
        m.init(&driver, false);
        SFixedGLShaderVertexState vs;
        vs.setLightCount(c.lights);
        boost::intrusive_ptr<IShader> s = m.createShader("", vs, SFixedGLShaderFragmentState());
        u32 lightParams = 0;
        for (u16 i = 0; i < s->getParameterCount(ESS_VERTEX); ++i) {
            const u16 t = s->getParameterDef(i, ESS_VERTEX)->Type;
            // Adds 1 when the type lies in the run from light position to spot cutoff, since the
            // comparison yields true or false.
            lightParams += t >= ESPT_LIGHT_POSITION && t <= ESPT_LIGHT_SPOT_CUTOFF;
        }
        // Each light brings eight parameters: position, direction, attenuation, three colours,
        // spot exponent and spot cutoff. Three lights on a driver with two give 16.
        EXPECT_EQ(lightParams, c.expectedLights * 8) << c.lights << " on " << c.driverLights;
        // 255 stands for a shader that uses no light; otherwise numbering starts at light 0.
        EXPECT_EQ(s->getLowestLightSubID(), c.lights ? 0 : 255);
    }
}

TEST_F(FixedFunctionShaderTest, LitShaderParameterOrderAndNames)
{
    SFixedGLShaderVertexState vs;
    vs.setLightCount(1);
    vs.setFogMode(EFM_LINEAR);
    SFixedGLShaderFragmentState fs;
    fs.setAlphaTestEnable(true);
    fs.setClipPlaneEnable(1, true);
    IShader* s = make(vs, fs);
    // The order is part of the contract: material, scene ambient, the lights, alpha reference,
    // clip planes, then fog. The names are compared letter by letter, so their spelling here has
    // to match the engine's.
    const std::vector<std::string> expected = {
        "Diffuse Color",           "Ambient Color",           "Specular Color",
        "Emsission Color",         "Shininess",               "Scene Ambient Light",
        "Light Position [0]",      "Light Direction [0]",     "Light Attenuation [0]",
        "Light Ambient Color [0]", "Light Diffuse Color [0]", "Light Specular Color [0]",
        "Light Spot Exponent [0]", "Light Spot Cutoff [0]",   "Alpha Ref",
        "Clip Plane1",             "Fog Start End0",          "Fog Color0"};
    EXPECT_EQ(parameterNames(s), expected);
    // Index 6 is the light position and index 5 the scene ambient light in the list above, so a
    // change of order breaks these two checks as well.
    EXPECT_EQ(s->getParameterDef(6, ESS_VERTEX)->ValueType, ESPVT_FLOAT4);
    EXPECT_EQ(s->getParameterDef(5, ESS_VERTEX)->ValueType, ESPVT_COLORF);
    EXPECT_EQ(s->getParameterCount(ESS_FRAGMENT), 0);
    EXPECT_EQ(s->getAutomaticParameterCount(ESS_VERTEX), 0);
    // Lit without colour material: no vertex colour.
    EXPECT_EQ(s->getVertexAttributeMask(), (1u << EVA_POSITION) | (1u << EVA_NORMAL));
}

TEST_F(FixedFunctionShaderTest, ClipPlanesAreCappedByTheDriver)
{
    // With room for one plane, plane 0 keeps its parameter and the enabled plane 3 gets none.
    driver.ClipPlanes = 1;
    SFixedGLShaderFragmentState fs;
    fs.setClipPlaneEnable(0, true);
    fs.setClipPlaneEnable(3, true);
    EXPECT_EQ(parameterNames(make(SFixedGLShaderVertexState(), fs)),
              (std::vector<std::string>{"Diffuse Color", "Clip Plane0"}));
}

TEST_F(FixedFunctionShaderTest, CombinerFlagsDecideTexturesAndEnvironmentColours)
{
    // The flags count just the sources that a mode reads. Replace reads the first, so a texture in
    // second place does not count; modulate reads two, so it does; interpolate reads three, so a
    // constant in third place counts. In the last row mode 7 reports a texture although no source
    // names one.
    struct Case {
        SFixedGLShaderTexEnv env;
        bool texture;
        bool constant;
    } cases[] = {
        {SFixedGLShaderTexEnv(), true, false},
        {combine(ETCM_MODULATE, ETCM_MODULATE, {ETCS_PREVIOUS, ETCS_PRIMARY_COLOR, ETCS_PRIMARY_COLOR}), false, false},
        {combine(ETCM_INTERPOLATE, ETCM_REPLACE, {ETCS_PREVIOUS, ETCS_PRIMARY_COLOR, ETCS_CONSTANT}), false, true},
        {combine(ETCM_REPLACE, ETCM_REPLACE, {ETCS_PREVIOUS, ETCS_TEXTURE, ETCS_CONSTANT}), false, false},
        {combine(ETCM_MODULATE, ETCM_REPLACE, {ETCS_PREVIOUS, ETCS_TEXTURE, ETCS_CONSTANT}), true, false},
        {combine(7, ETCM_REPLACE, {ETCS_PREVIOUS, ETCS_PREVIOUS, ETCS_PREVIOUS}), true, false},
    };
    for (std::size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        EXPECT_EQ(cases[i].env.usesTexture(), cases[i].texture) << i;
        EXPECT_EQ(cases[i].env.usesConstantColor(), cases[i].constant) << i;
    }
    SFixedGLShaderTexEnv blend;
    // Blend mode mixes the texture with the environment colour, so both flags are set without any
    // combine sources.
    blend.EnvMode = ETEM_BLEND;
    blend.updateTextureFlags();
    EXPECT_TRUE(blend.usesTexture());
    EXPECT_TRUE(blend.usesConstantColor());

    // Untextured combine unit: no texture, no coordinates; interpolate with constant: environment colour.
    SFixedGLShaderFragmentState fs;
    // Both units are active, so the missing texture parameters come from the flags and not from
    // the unit count. The colour's name carries its unit number, here 1.
    fs.setActiveUnitCount(2);
    fs.TexEnv[0] = cases[1].env;
    fs.TexEnv[1] = cases[2].env;
    IShader* s = make(SFixedGLShaderVertexState(), fs);
    EXPECT_EQ(parameterNames(s), (std::vector<std::string>{"Diffuse Color", "Texture Env Color1"}));
    EXPECT_EQ(s->getVertexAttributeMask(), (1u << EVA_POSITION) | (1u << EVA_COLOR0));
}

TEST_F(FixedFunctionShaderTest, TexGenUnitsTakeNoCoordinatesAndOrderTheMatrixUnits)
{
    SFixedGLShaderVertexState vs;
    vs.setTexGen(1, ETGT_SPHERE_MAP);
    SFixedGLShaderFragmentState fs;
    fs.setActiveUnitCount(3);
    CFixedGLShader* s = make(vs, fs);
    // Unit 1 generates its coordinates from the normal and uses no coordinate set. Units 0 and 2
    // take sets 0 and 1, so set 2 does not appear in the mask.
    EXPECT_EQ(s->getVertexAttributeMask(), (1u << EVA_POSITION) | (1u << EVA_COLOR0) | (1u << EVA_NORMAL) |
                                               (1u << EVA_TEXCOORD0) | (1u << EVA_TEXCOORD1));
    // The unit list has two runs: entries 0 and 1 are the units with supplied coordinates, 0 and
    // 2, and entry 2 is the generated unit 1. The first run's units are also the ones with a
    // matrix parameter below.
    ASSERT_EQ(s->getTexMatrixFirstEnd(), 2);
    ASSERT_EQ(s->getTexMatrixSecondEnd(), 3);
    EXPECT_EQ(s->getTexMatrixUnits()[0], 0);
    EXPECT_EQ(s->getTexMatrixUnits()[1], 2);
    EXPECT_EQ(s->getTexMatrixUnits()[2], 1);
    EXPECT_EQ(parameterNames(s), (std::vector<std::string>{"Diffuse Color", "Texture0", "Texture Matrix0", "Texture1",
                                                           "Texture2", "Texture Matrix2"}));
    // Here the texture bits go by unit, at bit 1 + unit, and not by coordinate set. Units 0, 1 and
    // 2 are all present, the generated one included.
    EXPECT_EQ(s->getClientArrayMask(), (1u << 1) | (1u << 2) | (1u << 3) | (1u << EVA_POSITION) |
                                           (1u << EVA_COLOR0) | (1u << EVA_NORMAL));
    // Attribute table in ascending order, named by the attribute literals.
    ASSERT_EQ(s->getVertexAttributeCount(), 5);
    EXPECT_STREQ(s->getVertexAttributes()[0].Name.c_str(), getStringInternal(EVA_POSITION));
    EXPECT_EQ(s->getVertexAttributes()[4].Attribute, EVA_COLOR0);
    EXPECT_EQ(s->getVertexAttributes()[4].Index, 0xFFFF);
}

TEST_F(FixedFunctionShaderTest, CoordinateReplacementKeepsTheTextureOnly)
{
    for (u32 unit = 0; unit < 4; ++unit) {
        SFixedGLShaderFragmentState fs;
        // The replaced unit is the last active one. For unit 2, units 0 and 1 take coordinate sets
        // 0 and 1, and set 2 must stay clear.
        fs.setActiveUnitCount(unit + 1);
        fs.setCoordReplace(unit, true);
        CFixedGLShader* s = make(SFixedGLShaderVertexState(), fs);
        const std::string tex = "Texture" + std::to_string(unit);
        const std::string mat = "Texture Matrix" + std::to_string(unit);
        const std::vector<std::string> names = parameterNames(s);
        EXPECT_NE(std::find(names.begin(), names.end(), tex), names.end()) << unit;
        EXPECT_EQ(std::find(names.begin(), names.end(), mat), names.end()) << unit;
        // Units before it take TexCoord0.. in order; the replaced unit takes none.
        EXPECT_EQ(s->getVertexAttributeMask() & (1u << (EVA_TEXCOORD0 + unit)), 0u) << unit;
        // A replaced unit also loses its client array bit, unlike a generated unit, which keeps
        // it.
        EXPECT_EQ(s->getClientArrayMask() & (1u << (1 + unit)), 0u) << unit;
    }
}

TEST_F(FixedFunctionShaderTest, ColorGenerationChangesAttributesAndParameters)
{
    SFixedGLShaderVertexState constant;
    // This colour generation takes the colour from a constant parameter, so the vertex colour
    // leaves the attribute mask and position alone remains.
    constant.setColorGen(7);
    IShader* c = make(constant, SFixedGLShaderFragmentState());
    EXPECT_EQ(c->getVertexAttributeMask(), 1u << EVA_POSITION);
    EXPECT_EQ(parameterNames(c), (std::vector<std::string>{"Diffuse Color", "ColorGen Constant Color"}));
    SFixedGLShaderVertexState tangent;
    // Working in tangent space needs normal, tangent and binormal on top of position and colour.
    tangent.setColorGen(ECG_TANGENTSPACE_POINT_LIGHT);
    IShader* t = make(tangent, SFixedGLShaderFragmentState());
    EXPECT_EQ(t->getVertexAttributeMask(), (1u << EVA_POSITION) | (1u << EVA_COLOR0) | (1u << EVA_NORMAL) |
                                               (1u << EVA_TANGENT0) | (1u << EVA_BINORMAL0));
    // The light position is listed although the state's light count is zero, so the shader reports
    // light 0 as its lowest.
    EXPECT_EQ(parameterNames(t), (std::vector<std::string>{"Diffuse Color", "Light Position [0]"}));
    EXPECT_EQ(t->getLowestLightSubID(), 0);
}

namespace {

// Writes the states of one shader to attributes, reads them into another and compares both packed
// forms in full, so a field lost on either side shows up. The label tells the two callers apart in
// a failure.
void roundTrip(CFixedGLShaderManager& manager, const SFixedGLShaderVertexState& vs,
               const SFixedGLShaderFragmentState& fs, const char* what)
{
    boost::intrusive_ptr<IShader> source = manager.createShader("", vs, fs);
    io::CAttributes* attrs = new io::CAttributes(nullptr);
    source->serializeAttributes(attrs);
    // The target has to come from createEmptyShader: a shader from createShader refuses to read
    // attributes because its states are shared.
    boost::intrusive_ptr<IShader> target = manager.createEmptyShader("target");
    target->deserializeAttributes(attrs);
    attrs->drop();
    const CFixedGLShader* t = static_cast<const CFixedGLShader*>(target.get());
    EXPECT_EQ(t->getVertexState()->Word, vs.Word) << what;
    u8 a[68], b[68];
    t->getFragmentState()->toBytes(a);
    fs.toBytes(b);
    EXPECT_EQ(std::memcmp(a, b, 68), 0) << what;
}

} // namespace

TEST_F(FixedFunctionShaderTest, StatesRoundTripThroughAttributes)
{
    // Default states first, to show that reading back adds nothing of its own.
    roundTrip(manager, SFixedGLShaderVertexState(), SFixedGLShaderFragmentState(), "empty");

    // Sets many fields away from their defaults, because a field left at its default would pass
    // even if it were not written. Texture units 0 and 3 and clip planes 0 and 5 are used so that
    // mix-ups between indices show.
    SFixedGLShaderVertexState vs;
    vs.setColorMaterialEnable(true);
    vs.setNormalizeEnable(true);
    vs.setShadeModel(ESM_SMOOTH);
    vs.setLightModelTwoSideEnable(true);
    vs.setLightCount(5);
    vs.setFogMode(EFM_EXP2);
    vs.setFogHint(ERH_DONT_CARE);
    vs.setTexGen(0, ETGT_SIMPLE_SPHERE_MAP);
    vs.setTexGen(3, ETGT_SPHERE_MAP);
    vs.setColorGen(ECG_OBJECTSPACE_POINT_LIGHT);
    SFixedGLShaderFragmentState fs;
    fs.setAlphaTestEnable(true);
    fs.setAlphaFunc(ECF_GEQUAL);
    fs.setActiveUnitCount(4);
    fs.setClipPlaneEnable(0, true);
    fs.setClipPlaneEnable(5, true);
    fs.TexEnv[1] = combine(ETCM_DOT3_RGB, ETCM_SUBSTRACT, {ETCS_CONSTANT, ETCS_PRIMARY_COLOR, ETCS_PREVIOUS});
    fs.TexEnv[1].setRGBOperand(2, ETCO_ONE_MINUS_SRC_ALPHA);
    fs.TexEnv[1].setAlphaOperand(1, ETCO_ONE_MINUS_SRC_COLOR);
    fs.TexEnv[1].RGBScale = 2.f;
    fs.TexEnv[2].EnvMode = ETEM_BLEND;
    // EnvMode is assigned directly, which leaves the derived flags untouched, so they are
    // refreshed by hand. Stale flags would make the state differ from the one read back.
    fs.TexEnv[2].updateTextureFlags();
    fs.TexEnv[3].AlphaScale = 4.f;
    roundTrip(manager, vs, fs, "full");
}

TEST_F(FixedFunctionShaderTest, UnknownLiteralsKeepTheFieldsTheyName)
{
    boost::intrusive_ptr<IShader> target = manager.createEmptyShader("t");
    io::IAttributes* attrs = new io::CAttributes(nullptr);
    attrs->push("FixedGLShader");
    attrs->push("VertexAttributes");
    // None of the three values can be used: the text is no fog mode, and both counts are too large
    // for their fields. They must be skipped, not cut down to fit.
    attrs->addString("FogMode", "Fog of war");
    attrs->addInt("LightCount", 100000);
    attrs->pop();
    attrs->push("FragmentAttributes");
    attrs->addInt("ActiveUnitCount", 9);
    attrs->pop();
    attrs->pop();
    // The pushes and pops are balanced by now, so reading starts at the root and finds the groups
    // by name.
    target->deserializeAttributes(attrs);
    attrs->drop();
    const CFixedGLShader* t = static_cast<const CFixedGLShader*>(target.get());
    // The whole packed word is compared, so neither the fog mode nor any part of 100000 may have
    // reached a neighbouring field.
    EXPECT_EQ(t->getVertexState()->Word, 0u);
    EXPECT_EQ(t->getFragmentState()->getActiveUnitCount(), 0u);
}

// A shader from createShader points at records every equal shader shares: reading attributes into it
// would rewrite them under the manager's ordering and under the tables built from them.
TEST_F(FixedFunctionShaderTest, ReadingAttributesLeavesSharedStatesAlone)
{
    // Set up before the shader is touched, so that the error from the refused read is caught for
    // the last check.
    testkit::ScopedMaterialLog log;
    const SFixedGLShaderVertexState vs;
    const SFixedGLShaderFragmentState fs;
    boost::intrusive_ptr<IShader> shared = manager.createShader("", vs, fs);
    const u32 parameters = shared->getParameterCount(ESS_VERTEX);
    io::IAttributes* attrs = new io::CAttributes(nullptr);
    attrs->push("FixedGLShader");
    attrs->push("VertexAttributes");
    // Three lights is a usable value, so the unchanged state below comes from the refusal and not
    // from a range check.
    attrs->addInt("LightCount", 3);
    attrs->pop();
    attrs->push("FragmentAttributes");
    attrs->addBool("AlphaTestEnable", true);
    attrs->pop();
    attrs->pop();
    shared->deserializeAttributes(attrs);
    attrs->drop();
    const CFixedGLShader* fixed = static_cast<const CFixedGLShader*>(shared.get());
    EXPECT_EQ(fixed->getVertexState()->Word, 0u);
    EXPECT_FALSE(fixed->getFragmentState()->getAlphaTestEnable());
    EXPECT_EQ(shared->getParameterCount(ESS_VERTEX), parameters);
    // Had the shared record been rewritten, the same states would no longer match it and a second
    // shader would be made. The count of one below confirms that no new vertex record appeared.
    EXPECT_EQ(manager.createShader("", vs, fs), shared) << "equal states still find their shader";
    EXPECT_EQ(manager.getVertexStateCount(), 1u);
    // The refusal is reported as an error and not dropped silently; the message is found by the
    // word "shared" in its text.
    EXPECT_EQ(log.Log.levelOf("shared"), (int)ELL_ERROR);
}

}  // namespace test_FixedFunctionShaderTest
}  // namespace
