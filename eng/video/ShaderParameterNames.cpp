/*
 * Turns shader uniform and attribute names into enumeration values, light names and sub-indices,
 * and reorders parameter definitions. The two type lookups normalise the incoming name into a
 * scratch buffer and search a text-ordered map for the whole result, so a name with an additional
 * prefix is not found. Both maps are filled from the static tables on first use and stay unchanged
 * afterwards. The scratch buffers and the copy made while sorting use the process-buffer heap,
 * whose excess flag is shared state: it is switched on for the work and put back only after the
 * memory has been released.
 */
#include "eng/video/ShaderParameterNames.h"

#include "eng/core/ProcessBuffer.h"

#include <cctype>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace eng {
namespace video {

namespace {

// Indexed by the enumerator's value, so the order must follow E_SHADER_PARAMETER_TYPE, and the
// null entry ends the list for callers that walk it. The texts are also lower-cased into the
// lookup map, so changing a spelling here changes which names are recognised.
const char* const ShaderParameterTypeNames[ESPT_COUNT + 1] = {
    "Constant", "Color", "Texture", "Texture Matrix", "Texture Env Color", "Ambient Color", "Diffuse Color",
    "Specular Color", "Emsission Color", "Shininess", "Alpha Ref", "Bone Matrices", "Bone Texture",
    "Bone Texture Params", "Bone Quaternions", "Weight Mask", "ColorGen Constant Color", "Materail Ka",
    "Materail Kd", "Materail Ks", "Light", "Light Position", "Light Position in Object Space", "Light Direction",
    "Light Direction in Object Space", "Light Attenuation", "Light Ambient Color", "Light Diffuse Color",
    "Light Specular Color", "Light Spot Exponent", "Light Spot Cutoff", "Light Cone Angles", "Scene Ambient Light",
    "Fog Density", "Fog Start End", "Fog Color", "Clip Plane", "Texture Bias", "Point Size", "Model Matrix",
    "View Matrix", "Projection Matrix", "Model View Matrix", "Model View Projection Matrix", "Model Matrix Inverse",
    "View Matrix Inverse", "View Projection Matrix Inverse", "Model View Inverse", "Model View Projection Inverse",
    "Model Matrix Inverse Transpose", "View Matrix Inverse Transpose", "View Projection Matrix Inverse Transpose",
    "Model View Matrix Inverse Transpose", "Model View Projection Inverse Transpose", "Model Matrix Transpose",
    "View Matrix Transpose", "Model View Matrix Transpose", "Model View Projection Matrix Transpose",
    "Projection Matrix Inverse", "Projection Matrix Transpose", "Projection Matrix Inverse Transpose",
    "Camera Near and Far", "Eye Position", "Eye Position in Object Space", "Viewport", "Viewport Dimensions",
    "Viewport Dimensions Inverse", "Time", nullptr};

// Indexed by E_SHADER_PARAMETER_VALUE_TYPE in the same way, with a closing null. These texts take
// no part in the name lookups.
const char* const ShaderParameterValueTypeNames[ESPVT_COUNT + 1] = {
    "ubyte",  "int",      "int2",     "int3",      "int4",        "float",       "float2",
    "float3", "float4",   "float2x2", "float3x3",  "float4x4",    "sampler2D",   "sampler3D",
    "samplerCUBE", "samplerRECT", "color", "colorf", "light", nullptr};

// One accepted spelling and the enumerator it stands for, held as a plain number. Which
// enumeration the number belongs to depends on the table the entry is in.
struct SNameAndValue {
    const char* Name;
    u8 Value;
};

// Values are indices into ShaderParameterTypeNames, for example 21 for "Light Position", so
// inserting an enumerator means renumbering here. Keys must be lower case and free of digits and
// brackets, because guessShaderParameterType strips those from the name before searching; a key
// such as "texture0" could not match.
const SNameAndValue ParameterAliases[] = {
    {"constant", 0},
    {"texture", 2},
    {"sampler", 2},
    {"mattexcoord", 3},
    {"texture_matrix", 3},
    {"texturematrix", 3},
    {"textureenvcolor", 4},
    {"ambientcolormaterial", 5},
    {"ambientcolor", 5},
    {"diffusecolormaterial", 6},
    {"diffusecolor", 6},
    {"specularcolormaterial", 7},
    {"specularcolor", 7},
    {"emissioncolormaterial", 8},
    {"emissioncolor", 8},
    {"shininesscolormaterial", 9},
    {"shininess", 9},
    {"specularpower", 9},
    {"material_shininess", 9},
    {"alpharef", 10},
    {"alpha_ref", 10},
    {"bone_matrices", 11},
    {"bonematrices", 11},
    {"bone_texture", 12},
    {"bonetexture", 12},
    {"bone_texture_params", 13},
    {"bonetextureparams", 13},
    {"bone_quat", 14},
    {"bonequat", 14},
    {"weightmask", 15},
    {"weight_mask", 15},
    {"colorgencolor", 16},
    {"material_ka", 17},
    {"material_kd", 18},
    {"material_ks", 19},
    {"lightpos", 21},
    {"light.position", 21},
    {"light_position", 21},
    {"lightposition", 21},
    {"lightposos", 22},
    {"light.positionos", 22},
    {"light_positionos", 22},
    {"lightpositionos", 22},
    {"lightdir", 23},
    {"light.direction", 23},
    {"light_direction", 23},
    {"lightdirection", 23},
    {"lightdiros", 24},
    {"light.directionos", 24},
    {"light_directionos", 24},
    {"lightdirectionos", 24},
    {"light.attenuation", 25},
    {"lightattenuation", 25},
    {"light_attenuation", 25},
    {"light.ambientcolor", 26},
    {"light.ambient_color", 26},
    {"lightambientcolor", 26},
    {"light_ambient_color", 26},
    {"lightcolor", 27},
    {"light.diffusecolor", 27},
    {"light.diffuse_color", 27},
    {"lightdiffusecolor", 27},
    {"light_diffuse_color", 27},
    {"light.specularcolor", 28},
    {"light.specular_color", 28},
    {"lightspecularcolor", 28},
    {"light_specular_color", 28},
    {"light.spotexponent", 29},
    {"light.spot_exponent", 29},
    {"lightspotexponent", 29},
    {"light_spot_exponent", 29},
    {"light.spotcutoff", 30},
    {"light.spot_cutoff", 30},
    {"lightspotcutoff", 30},
    {"light_spot_cutoff", 30},
    {"sceneambientlight", 32},
    {"scene_ambient_light", 32},
    {"sceneambient", 32},
    {"scene_ambient", 32},
    {"ambientlightmodel", 32},
    {"ambient_light_model", 32},
    {"ambientlight", 32},
    {"ambient_light", 32},
    {"fogdensity", 33},
    {"fog_density", 33},
    {"fog.density", 33},
    {"fogstartend", 34},
    {"fog_startend", 34},
    {"fog_start_end", 34},
    {"fog.startend", 34},
    {"fog.start_end", 34},
    {"fogcolor", 35},
    {"fog_color", 35},
    {"fog.color", 35},
    {"clipplane", 36},
    {"clip_plane", 36},
    {"texture_bias", 37},
    {"sampler_bias", 37},
    {"pointsize", 38},
    {"matmodel", 39},
    {"matworld", 39},
    {"worldmatrix", 39},
    {"world", 39},
    {"viewmatrix", 40},
    {"matview", 40},
    {"view", 40},
    {"matprojection", 41},
    {"projectionmatrix", 41},
    {"projection", 41},
    {"matmodelview", 42},
    {"matworldview", 42},
    {"worldviewmatrix", 42},
    {"worldview", 42},
    {"modelviewmatrix", 42},
    {"modelview", 42},
    {"wvp", 43},
    {"matwvp", 43},
    {"matmodelviewprojection", 43},
    {"matworldviewprojection", 43},
    {"worldviewprojectionmatrix", 43},
    {"modelviewprojection", 43},
    {"worldviewprojection", 43},
    {"matworldi", 44},
    {"matworldinv", 44},
    {"matmodeli", 44},
    {"matmodelinv", 44},
    {"worldi", 44},
    {"worldinv", 44},
    {"worldinverse", 44},
    {"modeli", 44},
    {"modelinv", 44},
    {"modelinverse", 44},
    {"matviewi", 45},
    {"matviewinv", 45},
    {"viewi", 45},
    {"viewinv", 45},
    {"viewinverse", 45},
    {"matviewprojectioni", 46},
    {"matviewprojectioninv", 46},
    {"viewprojectioni", 46},
    {"viewprojectioninv", 46},
    {"viewprojectioninverse", 46},
    {"matmodelviewi", 47},
    {"matmodelviewinv", 47},
    {"matworldviewi", 47},
    {"matworldviewinv", 47},
    {"modelviewi", 47},
    {"modelviewinv", 47},
    {"modelviewinverse", 47},
    {"worldviewi", 47},
    {"worldviewinv", 47},
    {"worldviewinverse", 47},
    {"matmodelviewprojectioni", 48},
    {"matmodelviewprojectioninv", 48},
    {"matworldviewprojectioni", 48},
    {"matworldviewprojectioninv", 48},
    {"modelviewprojectioni", 48},
    {"modelviewprojectioninv", 48},
    {"modelviewprojectioninverse", 48},
    {"worldviewprojectioni", 48},
    {"worldviewprojectioninv", 48},
    {"worldviewprojectioninverse", 48},
    {"matmodelit", 49},
    {"matworldit", 49},
    {"worldit", 49},
    {"modelinversetransposed", 49},
    {"worldinversetransposed", 49},
    {"matviewit", 50},
    {"viewit", 50},
    {"viewinversetransposed", 50},
    {"matviewprojectionit", 51},
    {"viewprojectionit", 51},
    {"viewprojectioninversetransposed", 51},
    {"matmodelviewit", 52},
    {"matworldviewit", 52},
    {"modelviewit", 52},
    {"modelviewinversetransposed", 52},
    {"worldviewit", 52},
    {"worldviewinversetransposed", 52},
    {"matmodelviewprojectionit", 53},
    {"matworldviewprojectionit", 53},
    {"modelviewprojectionit", 53},
    {"modelviewprojectioninversetransposed", 53},
    {"worldviewprojectionit", 53},
    {"worldviewprojectioninversetransposed", 53},
    {"matmodelt", 54},
    {"matmodeltrans", 54},
    {"matworldt", 54},
    {"matworldtrans", 54},
    {"modelt", 54},
    {"modeltrans", 54},
    {"modeltransposed", 54},
    {"worldt", 54},
    {"worldtrans", 54},
    {"worldtransposed", 54},
    {"matviewt", 55},
    {"matviewtrans", 55},
    {"viewt", 55},
    {"viewtrans", 55},
    {"matmodelviewt", 56},
    {"matmodelviewtrans", 56},
    {"matworldviewt", 56},
    {"matworldviewtrans", 56},
    {"modelviewt", 56},
    {"modelviewtrans", 56},
    {"modelviewtransposed", 56},
    {"worldviewt", 56},
    {"worldviewtrans", 56},
    {"worldviewtransposed", 56},
    {"wvpt", 57},
    {"matmodelviewprojectiont", 57},
    {"matmodelviewprojectiontrans", 57},
    {"matworldviewprojectiont", 57},
    {"matworldviewprojectiontrans", 57},
    {"modelviewprojectiont", 57},
    {"modelviewprojectiontrans", 57},
    {"modelviewprojectiontransposed", 57},
    {"worldviewprojectiont", 57},
    {"worldviewprojectiontrans", 57},
    {"worldviewprojectiontransposed", 57},
    {"matprojectioni", 58},
    {"matprojectioninv", 58},
    {"projectioni", 58},
    {"projectioninv", 58},
    {"projectioninverse", 58},
    {"matprojectiont", 59},
    {"matprojectiontrans", 59},
    {"projectiont", 59},
    {"projectiontrans", 59},
    {"projectiontransposed", 59},
    {"matprojectionit", 60},
    {"projectionit", 60},
    {"projectioninversetransposed", 60},
    {"camnearandfar", 61},
    {"eyepos", 62},
    {"eye_pos", 62},
    {"eyeposition", 62},
    {"eye_position", 62},
    {"cameraposition", 62},
    {"camerapos", 62},
    {"camera_position", 62},
    {"camera_pos", 62},
    {"eyeposos", 63},
    {"eye_posos", 63},
    {"eyepositionos", 63},
    {"eye_positionos", 63},
    {"camerapositionos", 63},
    {"cameraposos", 63},
    {"camera_positionos", 63},
    {"camera_posos", 63},
    {"viewport", 64},
    {"viewportdimension", 65},
    {"viewportsize", 65},
    {"viewportdimensioni", 66},
    {"viewportdimensioninv", 66},
    {"time", 67},
    {"systemtime", 67},
};

// Values are E_VERTEX_ATTRIBUTE numbers. Digits are significant in these keys, unlike in
// ParameterAliases: "texcoord" and "texcoord0" both give 1, while "texcoord1" gives 2. Keys must
// be lower case.
const SNameAndValue VertexAttributeAliases[] = {
    {"vertex", 0},
    {"pos", 0},
    {"position", 0},
    {"vertices", 0},
    {"coord", 1},
    {"coord0", 1},
    {"texcoord", 1},
    {"texcoord0", 1},
    {"coord1", 2},
    {"texcoord1", 2},
    {"coord2", 3},
    {"texcoord2", 3},
    {"coord3", 4},
    {"texcoord3", 4},
    {"coord4", 5},
    {"texcoord4", 5},
    {"coord5", 6},
    {"texcoord5", 6},
    {"coord6", 7},
    {"texcoord6", 7},
    {"coord7", 8},
    {"texcoord7", 8},
    {"normal", 17},
    {"normals", 17},
    {"diffuse", 18},
    {"color", 18},
    {"color0", 18},
    {"color1", 19},
    {"secondarycolor", 19},
    {"alternatecolor", 19},
    {"tangent", 20},
    {"tangents", 20},
    {"tangent0", 20},
    {"tangent1", 21},
    {"tangent2", 22},
    {"tangent3", 23},
    {"binormal", 24},
    {"binormals", 24},
    {"binormal0", 24},
    {"binormal1", 25},
    {"binormal2", 26},
    {"binormal3", 27},
    {"skinweights", 28},
    {"skinweight", 28},
    {"weights", 28},
    {"blendweight", 28},
    {"skinindices", 29},
    {"skinindex", 29},
    {"bones", 29},
    {"blendindices", 29},
};

// Orders keys by their text. The default ordering of a const char* key would compare addresses,
// and a name in a scratch buffer would then never equal a table entry.
struct SStrLess {
    bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) < 0; }
};
// Stores only the key pointers, so the text behind each key has to outlive the map and stay
// unmodified.
typedef std::map<const char*, u8, SStrLess> TNameMap;

// The lower-cased display names stay owned by the table for the whole process,
// so the map never points at released text.
struct SParameterTable {
    // Map holds pointers into these strings, so they must not be changed once inserted, and the
    // table must not be copied: the copy's Map would still point into the original's strings.
    std::string LowerNames[ESPT_COUNT];
    TNameMap Map;

    SParameterTable()
    {
        // Aliases go in first, and emplace ignores a key that is already present, so an alias
        // takes precedence over a display name with the same text.
        for (const SNameAndValue& a : ParameterAliases)
            Map.emplace(a.Name, a.Value);
        // Adds the display names as further keys. This is what makes "color" (1) and "light" (20)
        // known, as neither is in the alias table. Names of several words keep their spaces and so
        // match only a name that contains the same spaces.
        for (u32 i = 0; i < ESPT_COUNT; ++i) {
            std::string& s = LowerNames[i];
            s = ShaderParameterTypeNames[i];
            for (char& c : s)
                c = (char)std::tolower((unsigned char)c);
            // emplace keeps an alias of the same text
            Map.emplace(s.c_str(), (u8)i);
        }
    }
};

// The function-local static is built once, on the first call, and the language guarantees that
// concurrent first calls wait for it. The returned reference stays valid until static destruction.
const TNameMap& parameterMap()
{
    static const SParameterTable table;
    return table.Map;
}

const TNameMap& attributeMap()
{
    // The keys are string literals, which live as long as the program, so unlike the parameter
    // table this map needs no companion storage for its text.
    static const TNameMap map = [] {
        TNameMap m;
        for (const SNameAndValue& a : VertexAttributeAliases)
            m.emplace(a.Name, a.Value);
        return m;
    }();
    return map;
}

// Temporary text on the process-buffer heap, with its overflow to the general
// heap enabled for the life of the object.
class CScratchText {
public:
    // Remembers the current flag before the body changes it. The length excludes the terminator,
    // for which one more character is requested.
    explicit CScratchText(std::size_t length)
        : SavedExcess(core::isProcessBufferHeapExcessEnabled())
    {
        core::setProcessBufferHeapExcessEnabled(true);
        Text.reset(length + 1);
        // The allocation can yield null, which is why users of this class test get() before
        // writing. On success the buffer starts as an empty string.
        if (Text.get())
            Text[0] = 0;
    }
    ~CScratchText()
    {
        // Released explicitly while the excess flag is still on. Left to the member destructor,
        // the release would happen after the flag has been restored. When two objects are alive,
        // the later one must go first, so that the earlier one restores the outermost value; local
        // variables give this order.
        Text.reset();
        core::setProcessBufferHeapExcessEnabled(SavedExcess);
    }
    char* get() const { return Text.get(); }

private:
    bool SavedExcess;
    core::SScopedProcessArray<char> Text;
};

// The cast to unsigned char matters for bytes above 127: where char is signed they would reach
// tolower as negative values, which is undefined behaviour.
char lower(char c) { return (char)std::tolower((unsigned char)c); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The output needs strlen(in) + 1 characters; no bound is checked here, so callers size the buffer
// from the same string.
void copyLower(char* out, const char* in)
{
    while (*in)
        *out++ = lower(*in++);
    *out = 0;
}

} // namespace

// The pointer argument is not read; its type alone selects the overload, so a null pointer of the
// right type is enough.
const char* const* getStringsInternal(E_SHADER_PARAMETER_TYPE*) { return ShaderParameterTypeNames; }
const char* const* getStringsInternal(E_SHADER_PARAMETER_VALUE_TYPE*) { return ShaderParameterValueTypeNames; }

// Reduces the name to lower-case text without digits and bracketed parts, then looks for an exact
// match. "Light[0].Position" becomes "light.position" and gives 21; "Texture3" becomes "texture"
// and gives 2. The dropped number can be recovered with guessSubIdFromName.
E_SHADER_PARAMETER_TYPE guessShaderParameterType(const char* name)
{
    const TNameMap& map = parameterMap();
    if (!name)
        return ESPT_UNKNOWN;
    // Characters are only dropped or converted one for one, so the length of the name is enough
    // for the result.
    CScratchText text(std::strlen(name));
    char* out = text.get();
    if (!out)
        return ESPT_UNKNOWN;
    // Counts open brackets so that nested ones are skipped as a whole. Text is kept only at depth
    // 0; an unmatched ']' gives -1 and drops what follows until a '[' brings the count back to 0.
    int depth = 0;
    for (const char* p = name; *p; ++p) {
        const char c = *p;
        if (c == '[') {
            ++depth;
            continue;
        }
        if (c == ']') {
            --depth;
            continue;
        }
        if (depth != 0 || isDigit(c))
            continue;
        *out++ = lower(c);
    }
    *out = 0;
    // A name consisting only of digits or bracketed text arrives here as an empty string, which
    // equals no key and so gives ESPT_UNKNOWN.
    TNameMap::const_iterator it = map.find(text.get());
    return it == map.end() ? ESPT_UNKNOWN : (E_SHADER_PARAMETER_TYPE)it->second;
}

E_VERTEX_ATTRIBUTE guessShaderVertexAttribute(const char* name)
{
    const TNameMap& map = attributeMap();
    if (!name)
        return EVA_UNKNOWN;
    // Skips a leading structure name: "IN.TexCoord1" is looked up as "texcoord1" and gives 2. Only
    // the first dot counts, so "a.b.normal" is searched as "b.normal" and stays unknown.
    const char* dot = std::strchr(name, '.');
    const char* part = dot ? dot + 1 : name;
    CScratchText text(std::strlen(part));
    if (!text.get())
        return EVA_UNKNOWN;
    copyLower(text.get(), part);
    TNameMap::const_iterator it = map.find(text.get());
    return it == map.end() ? EVA_UNKNOWN : (E_VERTEX_ATTRIBUTE)it->second;
}

// Reduces a light uniform's name to the light it belongs to, so that "uLightDir12" and
// "light12.color" both give "light12". Null names, failed scratch allocations and names without
// "light" give an empty string.
core::SSharedString getLightParameterName(const char* name)
{
    if (!name)
        return core::SSharedString();
    const std::size_t length = std::strlen(name);
    CScratchText text(length);
    if (!text.get())
        return core::SSharedString();
    copyLower(text.get(), name);
    const char* light = std::strstr(text.get(), "light");
    if (!light)
        return core::SSharedString();
    // Other characters may stand between "light" and its number, so the scan passes over them.
    // Digits before "light" are not considered: "tex2Light" gives plain "light".
    const char* p = light + 5;
    while (*p && !isDigit(*p))
        ++p;
    if (!*p)
        return core::SSharedString("light");
    // Large enough because the digits come from the part of the name after "light": at most length
    // - 5 of them, plus the five letters written first.
    CScratchText result(length + 5);
    if (!result.get())
        return core::SSharedString();
    char* out = result.get();
    std::memcpy(out, "light", 5);
    out += 5;
    // Stops at the end of the first run, so "light0.pos2" gives "light0".
    while (isDigit(*p))
        *out++ = *p++;
    *out = 0;
    return core::SSharedString(result.get());
}

// The name is lower-cased but the stem is used as given, so the stem has to be lower case to
// match.
u8 guessSubIdFromName(const char* name, const char* stem)
{
    if (!name || !stem)
        return 255;
    CScratchText text(std::strlen(name));
    if (!text.get())
        return 255;
    copyLower(text.get(), name);
    const char* found = std::strstr(text.get(), stem);
    if (!found)
        return 255;
    // The number need not follow the stem directly: with the stem "light", "lightPos3" gives 3.
    const char* p = found + std::strlen(stem);
    while (*p && !isDigit(*p))
        ++p;
    if (!*p)
        return 255;
    // Reducing at every digit keeps the intermediate value below 2560, so a long run of digits
    // cannot overflow. "light300" goes through 3 and 30 to 300, which is stored as 44.
    u32 value = 0;
    while (isDigit(*p))
        value = (value * 10 + (u32)(*p++ - '0')) & 0xFF;
    return (u8)value;
}

// Chooses the stems to search for by type and decides what a missing number means: index 0 for the
// light, clip plane, fog and texture types, 255 for bone quaternions and for types without a
// sub-index.
u8 guessSubIdFromName(const char* name, E_SHADER_PARAMETER_TYPE type)
{
    u8 id;
    // Relies on the light enumerators from position to cone angles being contiguous; a type
    // inserted between them is treated as a light property too.
    if (type >= ESPT_LIGHT_POSITION && type <= ESPT_LIGHT_CONE_ANGLES) {
        id = guessSubIdFromName(name, "light");
        return id == 255 ? 0 : id;
    }
    switch (type) {
    case ESPT_BONE_QUATERNIONS:
        id = guessSubIdFromName(name, "bonequat");
        // No fallback to 0 here: a name without a number under either spelling reports 255.
        return id != 255 ? id : guessSubIdFromName(name, "bone_quat");
    case ESPT_CLIP_PLANE:
        // Both spellings in the alias table need their own search, as "clip_plane" does not
        // contain "clipplane". "clip_plane3" fails the first and gives 3 in the second.
        id = guessSubIdFromName(name, "clipplane");
        if (id == 255)
            id = guessSubIdFromName(name, "clip_plane");
        return id == 255 ? 0 : id;
    case ESPT_FOG_DENSITY:
    case ESPT_FOG_START_END:
    case ESPT_FOG_COLOR:
        id = guessSubIdFromName(name, "fog");
        return id == 255 ? 0 : id;
    case ESPT_TEXTURE:
    case ESPT_TEXTURE_BIAS:
        // The second search also runs when "sampler" is present but has no number after it:
        // "texture3_sampler" gives 255 for "sampler" and then 3 for "texture".
        id = guessSubIdFromName(name, "sampler");
        if (id == 255)
            id = guessSubIdFromName(name, "texture");
        return id == 255 ? 0 : id;
    default:
        return 255;
    }
}

// Partitions the array in place by copying it and writing it back in two passes, each in the
// original order. Types 2, 39, 33, 67 become 39, 67, 2, 33 and the result is 2, which is also the
// index of the first non-automatic entry.
u16 sortParameters(SShaderParameterDef* defs, u16 count)
{
    if (!defs || count == 0)
        return 0;
    const bool savedExcess = core::isProcessBufferHeapExcessEnabled();
    core::setProcessBufferHeapExcessEnabled(true);
    u16 automatic = 0;
    {
        // The passes read from this copy because defs is overwritten as they go. The enclosing
        // block ends the vector's life, and so frees its memory, before the excess flag is
        // restored below.
        std::vector<SShaderParameterDef, core::SProcessBufferAllocator<SShaderParameterDef>> copy(defs, defs + count);
        u16 out = 0;
        for (const SShaderParameterDef& d : copy)
            if (isAutomaticShaderParameterType(d.Type))
                defs[out++] = d;
        automatic = out;
        // Continues at the position where the first pass stopped, so the two passes together fill
        // exactly count entries.
        for (const SShaderParameterDef& d : copy)
            if (!isAutomaticShaderParameterType(d.Type))
                defs[out++] = d;
    }
    core::setProcessBufferHeapExcessEnabled(savedExcess);
    return automatic;
}

} // namespace video
} // namespace eng
