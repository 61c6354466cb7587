/*
 * Checks the display names of the video enumerations and the helpers that read meaning from shader
 * parameter names. The name tables are walked or indexed and compared with expected text, so a
 * name's position must match its enumeration value. The guessing functions take a free-form name
 * and answer with a parameter type, a vertex attribute, a light name or an index, and have a set
 * answer when nothing fits. The remaining tests cover a process-wide buffer setting that the
 * helpers must leave as they found it, and the ordering of parameter definitions.
 */
#include "eng/core/ProcessBuffer.h"
#include "eng/video/EVertexAttributes.h"
#include "eng/video/EVideoTypes.h"
#include "eng/video/ShaderParameterNames.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace {
namespace test_VideoNameTablesTest {

using namespace eng;
using namespace eng::video;

namespace {

// The null E* carries no data; its type alone selects the overload. The walk stops at a null
// entry, so a table must end with one or the loop runs past it.
template <class E>
std::vector<std::string> namesOf()
{
    std::vector<std::string> out;
    for (const char* const* p = getStringsInternal(static_cast<E*>(nullptr)); *p; ++p)
        out.push_back(*p);
    return out;
}

struct SEnumTable {
    const char* Enumeration;
    std::vector<std::string> Names;
    std::vector<std::string> Expected;
};

TEST(VideoNameTablesTest, EveryEnumerationListsItsNamesInValueOrder)
{
    // Whole lists are compared, so a missing, extra, moved or respelled entry fails. The text must
    // match to the letter, spaces included.
    const SEnumTable tables[] = {
        {"E_LIGHT_TYPE", namesOf<E_LIGHT_TYPE>(), {"Point", "Spot", "Directional", "Ambient"}},
        {"E_COMPARE_FUNC",
         namesOf<E_COMPARE_FUNC>(),
         {"Never", "Less", "Equal", "Less or Equal", "Greater", "Not Equal", "Greater or Equal", "Always", "Separate"}},
        {"E_SHADE_MODEL", namesOf<E_SHADE_MODEL>(), {"Flat", "Smooth"}},
        {"E_FOG_MODE", namesOf<E_FOG_MODE>(), {"None", "Linear", "Exp", "Exp2"}},
        {"E_RENDER_HINT", namesOf<E_RENDER_HINT>(), {"Fastest", "Nicest", "Don't Care"}},
        {"E_TEXTURE_ENV_MODE", namesOf<E_TEXTURE_ENV_MODE>(), {"Modulate", "Replace", "Decal", "Blend", "Add", "Combine"}},
        {"E_TEXTURE_COMBINE_MODE",
         namesOf<E_TEXTURE_COMBINE_MODE>(),
         {"Modulate", "Replace", "Add", "Add Signed", "Interpolate", "Substract", "DOT3 RGB"}},
        {"E_TEXTURE_COMBINE_SOURCE", namesOf<E_TEXTURE_COMBINE_SOURCE>(), {"Texture", "Constant", "Previous", "Primary Color"}},
        {"E_TEXTURE_COMBINE_OPERAND",
         namesOf<E_TEXTURE_COMBINE_OPERAND>(),
         {"Source Color", "1 - Source Color", "Source Alpha", "1 - Source Alpha"}},
        {"E_TEX_GEN_TYPE", namesOf<E_TEX_GEN_TYPE>(), {"None", "Simple Sphere Map", "Sphere Map"}},
        {"E_COLOR_GEN",
         namesOf<E_COLOR_GEN>(),
         {"None", "Skinned Mesh - ObjectSpace Directional Light", "Skinned Mesh - ObjectSpace Point Light",
          "ObjectSpace Directional Light", "ObjectSpace Point Light", "TangentSpace Directional Light",
          "TangentSpace Point Light "}},
        {"E_TEXTURE_TYPE", namesOf<E_TEXTURE_TYPE>(), {"2D", "3D", "Cube Map", "Rectangle"}},
        {"E_TEXTURE_LAYOUT", namesOf<E_TEXTURE_LAYOUT>(), {"Linear", "Linear Uniform Pitch", "Tiled 32", "Swizzled"}},
        {"E_TEXTURE_FILTER_TYPE",
         namesOf<E_TEXTURE_FILTER_TYPE>(),
         {"Nearest", "Linear", "Nearest Mipmap Nearest", "Linear Mipmap Nearest", "Nearest Mipmap Linear",
          "Linear Mipmap Linear"}},
        {"E_BLEND_EQUATION", namesOf<E_BLEND_EQUATION>(), {"Add", "Subtract", "Reverse Subtract", "Min", "Max", "Separate"}},
        {"E_STENCIL_OP",
         namesOf<E_STENCIL_OP>(),
         {"Keep", "Zero", "Replace", "Increment", "Increment Wrap", "Decrement", "Decrement Wrap", "Invert", "Separate"}},
        {"E_FACE_SIDE", namesOf<E_FACE_SIDE>(), {"Back", "Front", "Front and Back"}},
        {"E_FACE_WINDING", namesOf<E_FACE_WINDING>(), {"Counterclockwise", "Clockwise"}},
        {"E_POLYGON_MODE", namesOf<E_POLYGON_MODE>(), {"Fill", "Line", "Point"}},
        {"E_VERTEX_ATTRIBUTE_VALUE_TYPE",
         namesOf<E_VERTEX_ATTRIBUTE_VALUE_TYPE>(),
         {"Byte", "Unsigned Byte", "Short", "Unsigned Short", "Int", "Unsigned Int", "Float"}},
        {"E_SHADER_PARAMETER_VALUE_TYPE",
         namesOf<E_SHADER_PARAMETER_VALUE_TYPE>(),
         {"ubyte", "int", "int2", "int3", "int4", "float", "float2", "float3", "float4", "float2x2", "float3x3",
          "float4x4", "sampler2D", "sampler3D", "samplerCUBE", "samplerRECT", "color", "colorf", "light"}},
    };
    for (const SEnumTable& t : tables)
        EXPECT_EQ(t.Names, t.Expected) << t.Enumeration;

    const std::vector<std::string> blend = namesOf<E_BLEND_FACTOR>();
    // ASSERT ends the test on a wrong size, because the lookups below index the vector without a
    // bounds check.
    ASSERT_EQ(blend.size(), (size_t)EBF_COUNT);
    EXPECT_EQ(blend[EBF_ONE_MINUS_SRC_ALPHA], "1 - Source Alpha");
    EXPECT_EQ(blend[EBF_SRC_ALPHA_SATURATE], "Source Alpha Saturate");

    const std::vector<std::string> attributes = namesOf<E_VERTEX_ATTRIBUTE>();
    ASSERT_EQ(attributes.size(), (size_t)EVA_COUNT);
    EXPECT_EQ(attributes[EVA_TEXCOORD15], "TexCoord15");
    EXPECT_EQ(attributes[EVA_NORMAL], "Normal");
    EXPECT_EQ(attributes[EVA_TANGENT3], "Tangent3");
    EXPECT_EQ(attributes[EVA_SKIN_INDICES], "SkinIndices");

    EXPECT_EQ(namesOf<E_SHADER_PARAMETER_TYPE>().size(), (size_t)ESPT_COUNT);
    EXPECT_STREQ(getStringInternal(ECF_ALWAYS), "Always");
    EXPECT_EQ(getStringInternal((E_TEXTURE_TYPE)255), nullptr) << "a value past the table has no name";
}

// Every display name, lower-cased, finds its own type; every type's name round trips.
TEST(VideoNameTablesTest, EveryShaderParameterTypeIsFoundByItsDisplayName)
{
    const char* const* names = getStringsInternal((E_SHADER_PARAMETER_TYPE*)nullptr);
    for (u32 t = 0; t < ESPT_COUNT; ++t) {
        EXPECT_EQ(guessShaderParameterType(names[t]), (E_SHADER_PARAMETER_TYPE)t) << names[t];
        std::string upper = names[t];
        // toupper is undefined for a negative char, so the value goes through unsigned char first.
        for (char& c : upper)
            c = (char)std::toupper((unsigned char)c);
        EXPECT_EQ(guessShaderParameterType(upper.c_str()), (E_SHADER_PARAMETER_TYPE)t) << upper;
    }
}

TEST(VideoNameTablesTest, ShaderParameterNamesAreClassified)
{
    // Type holds raw enumeration values: 43 is the model view projection matrix, and 255 is the
    // answer when a name fits nothing. Case, separators and an index make no difference to light
    // positions: Light0.Position, light_position, lightPos and Light[2].Position give 21. Prefixes
    // are matched narrowly, as matWVP is recognised and u_mvp is not.
    const struct {
        const char* Name;
        u32 Type;
    } cases[] = {
        {"WorldViewProjection", 43},   {"matWVP", 43},           {"u_mvp", 255},
        {"Model View Projection Matrix", 43},                     {"Light0.Position", 21},
        {"light_position", 21},        {"lightPos", 21},         {"Light", 20},
        {"texture_bias", 37},          {"sampler_bias", 37},     {"pointSize", 38},
        {"Texture[3]", 2},             {"texture3", 2},          {"DynamicLight3", 255},
        {"Light[2].Position", 21},     {"fog.start_end", 34},    {"FogColor1", 35},
        {"Color", 1},                  {"Light Cone Angles", 31}, {"emsission color", 8},
        {"Emission Color", 255},       {"bone_quat2", 14},       {"", 255},
        {"Time", 67},                  {"systemTime", 67},       {"unknownThing", 255},
    };
    for (const auto& c : cases)
        EXPECT_EQ((u32)guessShaderParameterType(c.Name), c.Type) << c.Name;
    EXPECT_EQ(guessShaderParameterType(nullptr), ESPT_UNKNOWN);
}

TEST(VideoNameTablesTest, VertexAttributeNamesAreClassified)
{
    // Texture coordinate set n gives n + 1, so texcoord1 is 2 and coord7 is 8, while TexCoord8 is
    // unknown. One prefix ending in a dot is skipped, as in.texcoord1 shows, but a_TexCoord1 and
    // a.b.position get 255. Different words may share a value: Vertex and Position are 0,
    // blendIndices and bones are 29.
    const struct {
        const char* Name;
        u32 Attribute;
    } cases[] = {
        {"Vertex", 0},         {"blendIndices", 29}, {"tangent0", 20},  {"TexCoord8", 255}, {"a_TexCoord1", 255},
        {"in.texcoord1", 2},   {"Normals", 17},      {"diffuse", 18},   {"secondaryColor", 19},
        {"binormal", 24},      {"weights", 28},      {"bones", 29},     {"coord7", 8},      {"a.b.position", 255},
        {"Position", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ((u32)guessShaderVertexAttribute(c.Name), c.Attribute) << c.Name;
    EXPECT_EQ(guessShaderVertexAttribute(nullptr), EVA_UNKNOWN);
}

TEST(VideoNameTablesTest, LightNamesAndSubIdsAreReadFromParameterNames)
{
    EXPECT_STREQ(getLightParameterName("Light2.Position").c_str(), "light2");
    EXPECT_STREQ(getLightParameterName("u_light2_dir").c_str(), "light2");
    EXPECT_STREQ(getLightParameterName("LightPos").c_str(), "light");
    // The number need not follow the word light directly: 13 comes after position, and the x
    // behind it is ignored. The result is light in lower case plus that number, or just light when
    // there is none.
    EXPECT_STREQ(getLightParameterName("light_position13x").c_str(), "light13");
    EXPECT_TRUE(getLightParameterName("FogColor").empty());
    EXPECT_EQ(getLightParameterName("Light2.Position"), core::SSharedString("light2")) << "interned";

    EXPECT_EQ(guessSubIdFromName("Texture12", ESPT_TEXTURE), 12);
    // With no digits the answer depends on the type. Textures and light positions fall back to 0,
    // as for diffuseMap and LightPos, while Light and boneQuat give 255.
    EXPECT_EQ(guessSubIdFromName("diffuseMap", ESPT_TEXTURE), 0);
    EXPECT_EQ(guessSubIdFromName("Light", ESPT_LIGHT), 255);
    EXPECT_EQ(guessSubIdFromName("Light3.Position", ESPT_LIGHT_POSITION), 3);
    EXPECT_EQ(guessSubIdFromName("LightPos", ESPT_LIGHT_POSITION), 0);
    EXPECT_EQ(guessSubIdFromName("sampler5_bias", ESPT_TEXTURE_BIAS), 5);
    EXPECT_EQ(guessSubIdFromName("clip_plane2", ESPT_CLIP_PLANE), 2);
    EXPECT_EQ(guessSubIdFromName("FogDensity1", ESPT_FOG_DENSITY), 1);
    EXPECT_EQ(guessSubIdFromName("boneQuat", ESPT_BONE_QUATERNIONS), 255);
    EXPECT_EQ(guessSubIdFromName("bone_quat4", ESPT_BONE_QUATERNIONS), 4);
    // The id is kept to 8 bits, so 300 comes back as 44.
    EXPECT_EQ(guessSubIdFromName("Texture300", ESPT_TEXTURE), 300 % 256);
    // 2^32 + 7 and 2^64 + 9: long runs are read modulo 256 without overflowing.
    EXPECT_EQ(guessSubIdFromName("Texture4294967303", "texture"), 7);
    EXPECT_EQ(guessSubIdFromName("Texture18446744073709551625", "texture"), 9);
    // This overload takes the word to look for. It gives 255 here both when the word is absent and
    // when no digits follow it.
    EXPECT_EQ(guessSubIdFromName("abc", "light"), 255);
    EXPECT_EQ(guessSubIdFromName("light", "light"), 255);
}

TEST(VideoNameTablesTest, HelpersRestoreTheProcessBufferExcessMode)
{
    // The setting is shared by the whole process, so it is saved and put back for later tests.
    // EXPECT checks do not return on failure, so the restoring line is still reached after one.
    const bool saved = core::isProcessBufferHeapExcessEnabled();
    core::setProcessBufferHeapExcessEnabled(false);
    // A name longer than the whole heap still works through the general heap.
    std::string huge(200000, 'x');
    huge += "WorldViewProjection";
    // The long name ends in one that is recognised on its own, yet that ending is not enough, so
    // the answer is unknown.
    EXPECT_EQ(guessShaderParameterType(huge.c_str()), ESPT_UNKNOWN);
    EXPECT_EQ(guessShaderParameterType("WorldViewProjection"), ESPT_MODEL_VIEW_PROJECTION_MATRIX);
    EXPECT_FALSE(core::isProcessBufferHeapExcessEnabled());
    core::setProcessBufferHeapExcessEnabled(saved);
}

TEST(VideoNameTablesTest, AutomaticParametersAreSortedFirstKeepingTheirOrder)
{
    SShaderParameterDef defs[4];
    const u16 types[4] = {ESPT_TEXTURE, ESPT_MODEL_VIEW_PROJECTION_MATRIX, ESPT_DIFFUSE_COLOR, ESPT_TIME};
    const char* names[4] = {"Texture", "WVP", "Diffuse", "Time"};
    for (int i = 0; i < 4; ++i) {
        defs[i].Type = types[i];
        defs[i].Name = names[i];
        defs[i].Index = i;
    }
    // The result is the number of automatic parameters, now at the front. WVP and Time move from 1
    // and 3 to 0 and 1, Texture and Diffuse from 0 and 2 to 2 and 3, and neither pair changes its
    // inner order. Index keeps the old position, which lets the loop below check this.
    EXPECT_EQ(sortParameters(defs, 4), 2);
    const char* expected[4] = {"WVP", "Time", "Texture", "Diffuse"};
    const u32 indices[4] = {1, 3, 0, 2};
    for (int i = 0; i < 4; ++i) {
        EXPECT_STREQ(defs[i].Name.c_str(), expected[i]);
        EXPECT_EQ(defs[i].Index, indices[i]);
    }
    EXPECT_EQ(sortParameters(defs, 0), 0);
    // A null array gives a count of 0 even though 3 elements are announced.
    EXPECT_EQ(sortParameters(nullptr, 3), 0);
}

} // namespace

}  // namespace test_VideoNameTablesTest
}  // namespace
