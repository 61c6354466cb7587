/*
 * Exercises the manager that stores global shader parameters by name and number, with their values
 * packed into one growing block. Parameters are added first, which yields a 16-bit id; values, use
 * counts and definitions are then reached through that id. One test registers a driver-like set
 * through registerBuiltins and follows it through clearParameters. The others use a manager
 * without a driver to pin down refused registrations, block growth, strict value types and use
 * counting.
 */
#include "eng/video/CGlobalMaterialParameterManager.h"
#include "support/MaterialTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {
namespace test_GlobalMaterialParametersTest {

using namespace eng;
using namespace eng::video;

namespace {

// The globals a driver registers at start-up: dynamic lights, scene ambient, four fogs.
struct Builtins {
    // Ids in registration order, so the position in the vector equals the SubId given to that
    // light.
    std::vector<u16> Lights;
    // 0xFFFF is what addParameter returns on refusal, so an id that was not filled in reads as
    // invalid.
    u16 Ambient = 0xFFFF;
    u16 FogColor[4] = {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
};

// Adds each parameter, sets its value where one is wanted, then grabs it once. The ambient colour
// is deliberately given no value, which lets the caller check the default. Every light parameter
// holds the same CLight, so each one adds a reference to it.
Builtins registerBuiltins(CGlobalMaterialParameterManager& g, u32 dynamicLights,
                          const boost::intrusive_ptr<CLight>& light)
{
    Builtins b;
    char name[64];
    for (u32 i = 0; i < dynamicLights; ++i) {
        if (i == 0)
            std::snprintf(name, sizeof(name), "%s0", IVideoDriver::DynamicLightParameterNamePrefix);
        else
            std::snprintf(name, sizeof(name), "%s%u", IVideoDriver::DynamicLightParameterNamePrefix, i);
        const u16 id = g.addParameter(name, ESPT_LIGHT, ESPVT_LIGHT, 1, (u8)i);
        g.setParameter(id, 0, light);
        g.grabInternal(id);
        b.Lights.push_back(id);
    }
    b.Ambient = g.addParameter("SceneAmbientLight", ESPT_SCENE_AMBIENT_LIGHT, ESPVT_COLORF, 1, 255);
    g.grabInternal(b.Ambient);
    for (u32 f = 0; f < 4; ++f) {
        std::snprintf(name, sizeof(name), "%s%u", "FogColor", f);
        // Colour, density and start/end are added back to back for each fog; the caller relies on
        // their ids being consecutive.
        b.FogColor[f] = g.addParameter(name, ESPT_FOG_COLOR, ESPVT_COLOR, 1, 255);
        g.setParameter(b.FogColor[f], 0, SColor(255, 0, 128, 255));
        std::snprintf(name, sizeof(name), "%s%u", "FogDensity", f);
        const u16 density = g.addParameter(name, ESPT_FOG_DENSITY, ESPVT_FLOAT, 1, 255);
        g.setParameter(density, 0, 1.f);
        std::snprintf(name, sizeof(name), "%s%u", "FogStartEnd", f);
        const u16 startEnd = g.addParameter(name, ESPT_FOG_START_END, ESPVT_FLOAT2, 1, 255);
        g.setParameter(startEnd, 0, core::vector2d<float>(0, 1));
        for (u16 id : {b.FogColor[f], density, startEnd})
            g.grabInternal(id);
    }
    return b;
}

} // namespace

TEST(GlobalMaterialParametersTest, BuiltinsAreHeldOncePerDriver)
{
    testkit::VideoTestDriver driver;
    CGlobalMaterialParameterManager g(&driver);
    boost::intrusive_ptr<CLight> light = CLight::allocate();
    Builtins b = registerBuiltins(g, 4, light);
    ASSERT_EQ(b.Lights.size(), 4u);
    EXPECT_EQ(g.getId("DynamicLight3"), b.Lights[3]);
    EXPECT_EQ(g.getParameterDef(b.Lights[3])->SubId, 3);
    // One use from addParameter and one from grabInternal.
    EXPECT_EQ(g.getUseCount(b.Lights[3]), 2u);
    boost::intrusive_ptr<CLight> out;
    EXPECT_TRUE(g.getParameter(b.Lights[2], 0, out));
    EXPECT_EQ(out, light);
    // Fog parameters of one fog are consecutive.
    EXPECT_EQ(g.getId("FogDensity0"), b.FogColor[0] + 1);
    EXPECT_EQ(g.getId("FogStartEnd0"), b.FogColor[0] + 2);
    core::vector2d<float> se;
    EXPECT_TRUE(g.getParameter(g.getId("FogStartEnd0"), 0, se));
    EXPECT_EQ(se.X, 0.f);
    EXPECT_EQ(se.Y, 1.f);
    SColor fog;
    EXPECT_TRUE(g.getParameter(b.FogColor[2], 0, fog));
    EXPECT_EQ(fog.color, SColor(255, 0, 128, 255).color);
    // Starts at ones so that the zeros checked below must come from the manager, where this
    // parameter was never set.
    SColorf ambient(1, 1, 1, 1);
    EXPECT_TRUE(g.getParameter(b.Ambient, 0, ambient));
    EXPECT_EQ(ambient.r, 0.f);
    EXPECT_EQ(ambient.a, 0.f);
    // Lights are released by clearParameters; numbers stay.
    const u32 held = light->getReferenceCount();
    g.clearParameters();
    EXPECT_EQ(light->getReferenceCount(), held - 4);
    // The id still resolves after clearing, so the read succeeds but yields a null light. The fog
    // colour below keeps its value.
    EXPECT_TRUE(g.getParameter(b.Lights[0], 0, out));
    EXPECT_FALSE(out);
    EXPECT_TRUE(g.getParameter(b.FogColor[2], 0, fog));
    EXPECT_EQ(fog.color, SColor(255, 0, 128, 255).color);
}

TEST(GlobalMaterialParametersTest, RegistrationRefusals)
{
    testkit::ScopedMaterialLog log;
    CGlobalMaterialParameterManager g(nullptr);
    const u16 fog = g.addParameter("FogColor0", ESPT_FOG_COLOR, ESPVT_COLOR, 1, 255);
    ASSERT_NE(fog, 0xFFFF);
    // Drops earlier messages so that the match below can only come from the repeated registration.
    // That call returns the existing id with a warning, although its type, value type and array
    // size differ.
    log.Log.clear();
    EXPECT_EQ(g.addParameter("FogColor0", ESPT_FOG_DENSITY, ESPVT_FLOAT, 3, 0), fog);
    EXPECT_TRUE(log.Log.contains("Global parameter exists already FogColor0"));
    EXPECT_EQ(log.Log.levelOf("Global parameter exists already"), ELL_WARNING);

    struct Case {
        const char* name;
        E_SHADER_PARAMETER_TYPE type;
        E_SHADER_PARAMETER_VALUE_TYPE valueType;
        u32 arraySize;
        const char* line;
    } cases[] = {
        {nullptr, ESPT_CONSTANT, ESPVT_FLOAT, 1, "invalid parameter name"},
        {"", ESPT_CONSTANT, ESPVT_FLOAT, 1, "invalid parameter name"},
        {"g1", ESPT_UNKNOWN, ESPVT_FLOAT, 1, "unknown parameter type"},
        {"g2", ESPT_CONSTANT, ESPVT_UNKNOWN, 1, "unknown parameter value type"},
        {"g3", ESPT_CONSTANT, ESPVT_FLOAT, 0, "null array size"},
        {"g4", ESPT_CONSTANT, ESPVT_FLOAT4, 0x40000000u, "too large"},
    };
    // Each bad argument must give 0xFFFF and an error containing the given text. In the last case
    // 0x40000000 elements of 16 bytes make 2^34 bytes, which would wrap to 0 in 32 bits and look
    // like a tiny request.
    for (const Case& c : cases) {
        log.Log.clear();
        EXPECT_EQ(g.addParameter(c.name, c.type, c.valueType, c.arraySize, 255), 0xFFFF) << c.line;
        EXPECT_TRUE(log.Log.contains(c.line)) << c.line;
        EXPECT_EQ(log.Log.levelOf(c.line), ELL_ERROR) << c.line;
    }
    // Refused and repeated registrations leave no trace: just the first colour remains, taking 4
    // bytes.
    EXPECT_EQ(g.getParameterCount(), 1);
    EXPECT_EQ(g.getValueBlockSize(), 4u);
}

TEST(GlobalMaterialParametersTest, ValueBlockGrowsByPowersOfTwo)
{
    CGlobalMaterialParameterManager g(nullptr);
    // Offsets are in bytes. The float takes 0 to 3, the array of four FLOAT4 takes 64 bytes from
    // 4, and the next float lands at 68, making 72 in use. Capacity goes from 4 to 128, the first
    // power of two that holds 72.
    const u16 a = g.addParameter("gA", ESPT_CONSTANT, ESPVT_FLOAT, 1, 255);
    EXPECT_EQ(g.getValueBlockCapacity(), 4u);
    const u16 arr = g.addParameter("gArray", ESPT_CONSTANT, ESPVT_FLOAT4, 4, 255);
    const u16 next = g.addParameter("gNext", ESPT_CONSTANT, ESPVT_FLOAT, 1, 255);
    EXPECT_EQ(g.getParameterDef(a)->Index, 0u);
    EXPECT_EQ(g.getParameterDef(arr)->Index, 4u);
    EXPECT_EQ(g.getParameterDef(next)->Index, 68u);
    EXPECT_EQ(g.getValueBlockSize(), 72u);
    EXPECT_EQ(g.getValueBlockCapacity(), 128u);
    // Preset to 1 so that reading 0 proves an unset value is zeroed even in space gained by
    // growth.
    float f = 1.f;
    EXPECT_TRUE(g.getParameter(next, 0, f));
    EXPECT_EQ(f, 0.f);
}

TEST(GlobalMaterialParametersTest, SettersTakeOnlyTheExactType)
{
    CGlobalMaterialParameterManager g(nullptr);
    const u16 fog = g.addParameter("FogColor0", ESPT_FOG_COLOR, ESPVT_COLOR, 1, 255);
    const u16 density = g.addParameter("FogDensity0", ESPT_FOG_DENSITY, ESPVT_FLOAT, 2, 255);
    // A float colour is refused for an ESPVT_COLOR parameter; there is no conversion between the
    // two.
    EXPECT_FALSE(g.setParameter(fog, 0, SColorf(1, 0, 0, 1)));
    EXPECT_TRUE(g.setParameter(fog, 0, SColor(1, 2, 3, 4)));
    EXPECT_FALSE(g.setParameter(fog, 1, SColor(1, 2, 3, 4)));
    EXPECT_TRUE(g.setParameter(density, 1, 0.5f));
    // The array has two elements, so index 1 is the last one accepted.
    EXPECT_FALSE(g.setParameter(density, 2, 0.5f));
    EXPECT_FALSE(g.setParameter(density, 0, core::vector2d<float>(1, 2)));
    // Only two parameters exist, so id 9 is unknown and the call reports failure.
    EXPECT_FALSE(g.setParameter(9, 0, 0.5f));
    EXPECT_FALSE(g.setParameter(density, 0, boost::intrusive_ptr<CLight>()));
    float f = 0;
    // Element 1 still holds its value after the refused calls.
    EXPECT_TRUE(g.getParameter(density, 1, f));
    EXPECT_EQ(f, 0.5f);
}

TEST(GlobalMaterialParametersTest, UseCountsFollowGrabsAndDrops)
{
    CGlobalMaterialParameterManager g(nullptr);
    const u16 id = g.addParameter("gUse", ESPT_CONSTANT, ESPVT_FLOAT, 1, 255);
    // Registration itself counts as one use; two grabs and a drop then leave 2.
    EXPECT_EQ(g.getUseCount(id), 1u);
    g.grabInternal(id);
    g.grabInternal(id);
    g.dropInternal(id);
    EXPECT_EQ(g.getUseCount(id), 2u);
    // Three drops from a count of 2: the last finds 0 and must leave it there instead of wrapping
    // round.
    g.dropInternal(id);
    g.dropInternal(id);
    g.dropInternal(id);
    EXPECT_EQ(g.getUseCount(id), 0u);
    // Grabbing an unknown id is ignored, and its use count reads as 0.
    g.grabInternal(500);
    EXPECT_EQ(g.getUseCount(500), 0u);
}

}  // namespace test_GlobalMaterialParametersTest
}  // namespace
