/*
 * Holds the tables that give the video enumerations readable names, plus the default layout of
 * each vertex attribute. A caller passes a pointer of the enumeration's type to
 * getStringsInternal, overload resolution picks the table, and the enumerator's value is the index
 * into it. Each name table ends in a null pointer, so it can be walked without knowing its length.
 * The tables are constant static data, so they need no set-up call and no locking. The vertex
 * tables at the end are indexed the same way, by attribute and by value type.
 */
#include "eng/video/EVertexAttributes.h"
#include "eng/video/EVideoTypes.h"

namespace eng {
namespace video {

namespace {

// Position is meaning in all these tables: entry i names the enumerator with value i. Inserting,
// removing or reordering an enumerator needs the same change here, and the closing nullptr must
// stay last, because the arrays carry no count to their users.
const char* const LightTypeNames[] = {"Point", "Spot", "Directional", "Ambient", nullptr};
// Entries 0 to 14 run in the order of CCommonGLDriverBase::BlendFactorMap, so "Source Alpha" at 4
// goes with GL_SRC_ALPHA. "Separate" at 15 has no GL factor in that map.
const char* const BlendFactorNames[] = {"Zero",
                                        "One",
                                        "Source Color",
                                        "1 - Source Color",
                                        "Source Alpha",
                                        "1 - Source Alpha",
                                        "Destination Color",
                                        "1 - Destination Color",
                                        "Destination Alpha",
                                        "1 - Destination Alpha",
                                        "Constant Color",
                                        "1 - Constant Color",
                                        "Constant Alpha",
                                        "1 - Constant Alpha",
                                        "Source Alpha Saturate",
                                        "Separate",
                                        nullptr};
// The first five follow BlendEquationMap. "Separate" has index 5, which the GL driver's
// setBlendEquation refuses.
const char* const BlendEquationNames[] = {"Add", "Subtract", "Reverse Subtract", "Min", "Max", "Separate", nullptr};
// Indices 0 to 7 match CompareFuncMap, for example 3, "Less or Equal", with GL_LEQUAL.
const char* const CompareFuncNames[] = {"Never",     "Less",    "Equal",    "Less or Equal", "Greater",
                                        "Not Equal", "Greater or Equal", "Always", "Separate",      nullptr};
// Indices 0 to 7 match both stencil maps of the GL driver. The two wrap names lose their wrapping
// on ES 1.1, where index 4 is sent as GL_INCR.
const char* const StencilOpNames[] = {"Keep",           "Zero",      "Replace",        "Increment", "Increment Wrap",
                                      "Decrement",      "Decrement Wrap", "Invert", "Separate",  nullptr};
const char* const FaceSideNames[] = {"Back", "Front", "Front and Back", nullptr};
// There must be exactly two, in this order: the GL driver flips a winding by computing 1 - index.
const char* const FaceWindingNames[] = {"Counterclockwise", "Clockwise", nullptr};
const char* const PolygonModeNames[] = {"Fill", "Line", "Point", nullptr};
const char* const ShadeModelNames[] = {"Flat", "Smooth", nullptr};
const char* const FogModeNames[] = {"None", "Linear", "Exp", "Exp2", nullptr};
const char* const RenderHintNames[] = {"Fastest", "Nicest", "Don't Care", nullptr};
const char* const TextureEnvModeNames[] = {"Modulate", "Replace", "Decal", "Blend", "Add", "Combine", nullptr};
const char* const TextureCombineModeNames[] = {"Modulate",    "Replace",   "Add",      "Add Signed",
                                               "Interpolate", "Substract", "DOT3 RGB", nullptr};
const char* const TextureCombineSourceNames[] = {"Texture", "Constant", "Previous", "Primary Color", nullptr};
// The wording repeats some blend factors but the indices differ: "Source Color" is 0 here and 2 in
// BlendFactorNames, so a value of one enumeration must not be looked up in the other table.
const char* const TextureCombineOperandNames[] = {"Source Color", "1 - Source Color", "Source Alpha",
                                                  "1 - Source Alpha", nullptr};
const char* const TexGenTypeNames[] = {"None", "Simple Sphere Map", "Sphere Map", nullptr};
const char* const ColorGenNames[] = {"None",
                                     "Skinned Mesh - ObjectSpace Directional Light",
                                     "Skinned Mesh - ObjectSpace Point Light",
                                     "ObjectSpace Directional Light",
                                     "ObjectSpace Point Light",
                                     "TangentSpace Directional Light",
                                     "TangentSpace Point Light ",
                                     nullptr};
const char* const TextureTypeNames[] = {"2D", "3D", "Cube Map", "Rectangle", nullptr};
const char* const TextureLayoutNames[] = {"Linear", "Linear Uniform Pitch", "Tiled 32", "Swizzled", nullptr};
// Entries 0 and 1 use no mipmaps. From 2 on, the first word is the filter inside a level and the
// last one the filter between levels, so the odd indices 1, 3 and 5 are linear inside a level.
const char* const TextureFilterTypeNames[] = {"Nearest",
                                              "Linear",
                                              "Nearest Mipmap Nearest",
                                              "Linear Mipmap Nearest",
                                              "Nearest Mipmap Linear",
                                              "Linear Mipmap Linear",
                                              nullptr};

// The order is shared with SVertexAttributeTypeInspection::Defaults below: position 0, texture
// coordinates 1 to 16, normal 17, colours 18 and 19, tangents 20 to 23, binormals 24 to 27, skin
// weights 28 and skin indices 29.
const char* const VertexAttributeNames[] = {
    "Position",   "TexCoord0",   "TexCoord1",   "TexCoord2",   "TexCoord3",   "TexCoord4",  "TexCoord5",
    "TexCoord6",  "TexCoord7",   "TexCoord8",   "TexCoord9",   "TexCoord10",  "TexCoord11", "TexCoord12",
    "TexCoord13", "TexCoord14",  "TexCoord15",  "Normal",      "Color0",      "Color1",     "Tangent0",
    "Tangent1",   "Tangent2",    "Tangent3",    "Binormal0",   "Binormal1",   "Binormal2",  "Binormal3",
    "SkinWeights", "SkinIndices", nullptr};
// Same order as ValueTypeSize below; "Float" at 6 goes with its size of 4 bytes.
const char* const VertexAttributeValueTypeNames[] = {
    "Byte", "Unsigned Byte", "Short", "Unsigned Short", "Int", "Unsigned Int", "Float", nullptr};

} // namespace

// The parameter only selects the overload and is not read, so a null pointer of the right type
// will do. The result points at static storage and must not be freed.
const char* const* getStringsInternal(E_LIGHT_TYPE*) { return LightTypeNames; }
const char* const* getStringsInternal(E_BLEND_FACTOR*) { return BlendFactorNames; }
const char* const* getStringsInternal(E_BLEND_EQUATION*) { return BlendEquationNames; }
const char* const* getStringsInternal(E_COMPARE_FUNC*) { return CompareFuncNames; }
const char* const* getStringsInternal(E_STENCIL_OP*) { return StencilOpNames; }
const char* const* getStringsInternal(E_FACE_SIDE*) { return FaceSideNames; }
const char* const* getStringsInternal(E_FACE_WINDING*) { return FaceWindingNames; }
const char* const* getStringsInternal(E_POLYGON_MODE*) { return PolygonModeNames; }
const char* const* getStringsInternal(E_SHADE_MODEL*) { return ShadeModelNames; }
const char* const* getStringsInternal(E_FOG_MODE*) { return FogModeNames; }
const char* const* getStringsInternal(E_RENDER_HINT*) { return RenderHintNames; }
const char* const* getStringsInternal(E_TEXTURE_ENV_MODE*) { return TextureEnvModeNames; }
const char* const* getStringsInternal(E_TEXTURE_COMBINE_MODE*) { return TextureCombineModeNames; }
const char* const* getStringsInternal(E_TEXTURE_COMBINE_SOURCE*) { return TextureCombineSourceNames; }
const char* const* getStringsInternal(E_TEXTURE_COMBINE_OPERAND*) { return TextureCombineOperandNames; }
const char* const* getStringsInternal(E_TEX_GEN_TYPE*) { return TexGenTypeNames; }
const char* const* getStringsInternal(E_COLOR_GEN*) { return ColorGenNames; }
const char* const* getStringsInternal(E_TEXTURE_TYPE*) { return TextureTypeNames; }
const char* const* getStringsInternal(E_TEXTURE_LAYOUT*) { return TextureLayoutNames; }
const char* const* getStringsInternal(E_TEXTURE_FILTER_TYPE*) { return TextureFilterTypeNames; }
const char* const* getStringsInternal(E_VERTEX_ATTRIBUTE*) { return VertexAttributeNames; }
const char* const* getStringsInternal(E_VERTEX_ATTRIBUTE_VALUE_TYPE*) { return VertexAttributeValueTypeNames; }

// Value type and component count for each attribute, indexed by E_VERTEX_ATTRIBUTE. Multiplied by
// ValueTypeSize they give the bytes per vertex: a position takes 3 * 4 = 12, a colour 4 * 1 = 4.
// An attribute added to the enumeration without a row here would get a zero-filled one, with no
// components.
const SVertexAttributeTypeInspection::SDefault SVertexAttributeTypeInspection::Defaults[EVA_COUNT] = {
    {EVAVT_FLOAT, 3}, // position
    {EVAVT_FLOAT, 2}, {EVAVT_FLOAT, 2}, {EVAVT_FLOAT, 2}, {EVAVT_FLOAT, 2}, {EVAVT_FLOAT, 2}, {EVAVT_FLOAT, 2},
    {EVAVT_FLOAT, 2}, {EVAVT_FLOAT, 2}, {EVAVT_FLOAT, 2}, {EVAVT_FLOAT, 2}, {EVAVT_FLOAT, 2}, {EVAVT_FLOAT, 2},
    {EVAVT_FLOAT, 2}, {EVAVT_FLOAT, 2}, {EVAVT_FLOAT, 2}, {EVAVT_FLOAT, 2}, // texture coordinates 0-15
    {EVAVT_FLOAT, 3},                                                     // normal
    {EVAVT_UBYTE, 4}, {EVAVT_UBYTE, 4},                                   // colours
    {EVAVT_FLOAT, 3}, {EVAVT_FLOAT, 3}, {EVAVT_FLOAT, 3}, {EVAVT_FLOAT, 3}, // tangents
    {EVAVT_FLOAT, 3}, {EVAVT_FLOAT, 3}, {EVAVT_FLOAT, 3}, {EVAVT_FLOAT, 3}, // binormals
    {EVAVT_FLOAT, 4},                                                     // skin weights
    {EVAVT_UBYTE, 4},                                                     // skin indices
};

// Bytes of one component, indexed by E_VERTEX_ATTRIBUTE_VALUE_TYPE.
const u8 SVertexAttributeTypeInspection::ValueTypeSize[EVAVT_COUNT] = {1, 1, 2, 2, 4, 4, 4};

} // namespace video
} // namespace eng
