/*
 * Presents setups of the fixed-function pipeline as shaders. The manager's createShader stores
 * each distinct vertex and fragment state once and makes one shader for a pair of them; that
 * shader points into the stored records, so they must outlive it and stay unchanged. Its
 * constructor runs buildTables, which derives the vertex attributes and parameters that the batch
 * bakers later walk by position. A shader from createEmptyShader owns its states instead, and only
 * such a shader can be read from attributes.
 */
#include "eng/video/CFixedGLShader.h"

#include "eng/video/CFixedGLLightBaker.h"
#include "eng/video/CFixedGLNoLightBaker.h"

#include "eng/core/ProcessBuffer.h"
#include "eng/io/IAttributes.h"
#include "eng/os/Printer.h"
#include "eng/video/IVideoDriver.h"
#include "eng/video/ShaderParameterNames.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace eng {
namespace video {

namespace {

template <class E>
const char* const* literals()
{
    // The null pointer is there only for its type, which selects the overload for the enumeration.
    return getStringsInternal(static_cast<E*>(nullptr));
}

// An enumeration read back: unknown literals keep the old value.
template <class E>
bool readEnum(io::IAttributes* in, const char* key, u32 count, u32& out)
{
    const s32 v = in->getEnum(key, literals<E>());
    // On failure out is not touched, so callers may pass an uninitialised variable as long as they
    // use it only after true. A count below the number of literals shuts out the last ones.
    if (v < 0 || (u32)v >= count)
        return false;
    out = (u32)v;
    return true;
}

// Scratch text from the process-buffer heap, excess allowed while it is taken.
class CScratchName {
public:
    // The heap's earlier excess setting is put back right after the allocation. If that fails,
    // Size is 0 and format returns an empty text.
    explicit CScratchName(int size)
    {
        const bool excess = core::isProcessBufferHeapExcessEnabled();
        core::setProcessBufferHeapExcessEnabled(true);
        Text = static_cast<char*>(core::allocProcessBuffer(size));
        core::setProcessBufferHeapExcessEnabled(excess);
        Size = Text ? size : 0;
        if (Text)
            Text[0] = 0;
    }
    ~CScratchName() { core::releaseProcessBuffer(Text); }
    // Each call overwrites the same buffer, so a result holds only until the next call. Text that
    // does not fit is cut off.
    char* format(const char* fmt, const char* a, u32 n)
    {
        if (Text)
            std::snprintf(Text, (std::size_t)Size, fmt, a, n);
        return Text ? Text : const_cast<char*>("");
    }
    char* Text;
    int Size;
};

// These modes read sources 0 and 1; a third source may be set but has no effect.
bool isTwoArgumentMode(u32 mode)
{
    return mode == ETCM_MODULATE || mode == ETCM_ADD || mode == ETCM_ADD_SIGNED || mode == ETCM_SUBSTRACT ||
           mode == ETCM_DOT3_RGB;
}

// Finds out whether one half of a combiner, colour or alpha, reads the texture or the constant
// colour. Only the sources that the mode uses count: replace with the sources constant, texture,
// texture reads the constant alone.
void judgeHalf(u32 mode, const u32 sources[3], bool& texture, bool& constant)
{
    u32 args = 0;
    if (isTwoArgumentMode(mode))
        args = 2;
    else if (mode == ETCM_REPLACE)
        args = 1;
    else if (mode == ETCM_INTERPOLATE)
        args = 3;
    else {
        // A mode not listed above counts as reading the texture and not the constant colour.
        texture = true;
        constant = false;
        return;
    }
    texture = constant = false;
    for (u32 i = 0; i < args; ++i) {
        texture |= sources[i] == ETCS_TEXTURE;
        constant |= sources[i] == ETCS_CONSTANT;
    }
}

} // namespace

// --- states ---------------------------------------------------------------

void SFixedGLShaderTexEnv::updateTextureFlags()
{
    // Has to run after each change of the environment mode, a combine mode or a source, because
    // the flags are stored and not worked out on demand. Operands and scales have no influence on
    // them.
    bool texture, constant;
    // Outside combine mode the texture is read in any case, and the constant colour only by blend.
    if (EnvMode != ETEM_COMBINE) {
        texture = true;
        constant = EnvMode == ETEM_BLEND;
    } else {
        const u32 rgb[3] = {getRGBSource(0), getRGBSource(1), getRGBSource(2)};
        const u32 alpha[3] = {getAlphaSource(0), getAlphaSource(1), getAlphaSource(2)};
        bool t1, c1, t2, c2;
        // Colour and alpha are judged apart, since each half has its own mode; one half that reads
        // the texture is enough to set the flag.
        judgeHalf(getRGBMode(), rgb, t1, c1);
        judgeHalf(getAlphaMode(), alpha, t2, c2);
        texture = t1 || t2;
        constant = c1 || c2;
    }
    // Only the two flag bits are replaced. They are part of the bytes that toBytes writes, so
    // outdated flags would make equal setups count as different states.
    combiner = (combiner & ~(USES_TEXTURE | USES_CONSTANT_COLOR)) | (texture ? USES_TEXTURE : 0u) |
               (constant ? USES_CONSTANT_COLOR : 0u);
}

// The two usage flags are not written, because reading works them out again.
void SFixedGLShaderTexEnv::serializeAttributes(io::IAttributes* out, u32 unit) const
{
    out->push("TexEnv", (s32)unit);
    out->addEnum("EnvMode", (s32)EnvMode, literals<E_TEXTURE_ENV_MODE>(), false);
    out->addFloat("RGBScale", RGBScale, false);
    out->addFloat("AlphaScale", AlphaScale, false);
    out->addEnum("RGBMode", (s32)getRGBMode(), literals<E_TEXTURE_COMBINE_MODE>(), false);
    out->addEnum("AlphaMode", (s32)getAlphaMode(), literals<E_TEXTURE_COMBINE_MODE>(), false);
    for (u32 a = 0; a < 3; ++a) {
        out->push("CombinerState", (s32)a);
        out->addEnum("RGBOperand", (s32)getRGBOperand(a), literals<E_TEXTURE_COMBINE_OPERAND>(), false);
        out->addEnum("AlphaOperand", (s32)getAlphaOperand(a), literals<E_TEXTURE_COMBINE_OPERAND>(), false);
        out->addEnum("RGBSource", (s32)getRGBSource(a), literals<E_TEXTURE_COMBINE_SOURCE>(), false);
        out->addEnum("AlphaSource", (s32)getAlphaSource(a), literals<E_TEXTURE_COMBINE_SOURCE>(), false);
        out->pop();
    }
    out->pop();
}

// An absent scale or an unknown literal keeps its present value, so a partial description changes
// only what it names.
void SFixedGLShaderTexEnv::deserializeAttributes(io::IAttributes* in, u32 unit)
{
    in->push("TexEnv", (s32)unit);
    u32 v;
    if (readEnum<E_TEXTURE_ENV_MODE>(in, "EnvMode", ETEM_COUNT, v)) {
        EnvMode = v;
        updateTextureFlags();
    }
    if (in->existsAttribute("RGBScale"))
        RGBScale = in->getFloat("RGBScale");
    if (in->existsAttribute("AlphaScale"))
        AlphaScale = in->getFloat("AlphaScale");
    if (readEnum<E_TEXTURE_COMBINE_MODE>(in, "RGBMode", ETCM_COUNT, v)) {
        setRGBMode(v);
        updateTextureFlags();
    }
    if (readEnum<E_TEXTURE_COMBINE_MODE>(in, "AlphaMode", ETCM_COUNT, v)) {
        setAlphaMode(v);
        updateTextureFlags();
    }
    for (u32 a = 0; a < 3; ++a) {
        in->push("CombinerState", (s32)a);
        // No flag update is needed for operands: they change how a source is used, not which
        // source is read.
        if (readEnum<E_TEXTURE_COMBINE_OPERAND>(in, "RGBOperand", ETCO_COUNT, v))
            setRGBOperand(a, v);
        if (readEnum<E_TEXTURE_COMBINE_OPERAND>(in, "AlphaOperand", ETCO_COUNT, v))
            setAlphaOperand(a, v);
        if (readEnum<E_TEXTURE_COMBINE_SOURCE>(in, "RGBSource", ETCS_COUNT, v)) {
            setRGBSource(a, v);
            updateTextureFlags();
        }
        if (readEnum<E_TEXTURE_COMBINE_SOURCE>(in, "AlphaSource", ETCS_COUNT, v)) {
            setAlphaSource(a, v);
            updateTextureFlags();
        }
        in->pop();
    }
    in->pop();
}

void SFixedGLShaderVertexState::serializeAttributes(io::IAttributes* out) const
{
    out->addBool("ColorMaterialEnable", getColorMaterialEnable(), true);
    out->addBool("NormalizeEnable", getNormalizeEnable(), true);
    out->addEnum("ShadeModel", (s32)getShadeModel(), literals<E_SHADE_MODEL>(), true);
    out->addBool("LightModelTwoSideEnable", getLightModelTwoSideEnable(), true);
    out->addInt("LightCount", (s32)getLightCount(), true);
    out->addEnum("FogMode", (s32)getFogMode(), literals<E_FOG_MODE>(), true);
    out->addEnum("FogHint", (s32)getFogHint(), literals<E_RENDER_HINT>(), true);
    out->push("TexGen");
    char key[16];
    for (u32 u = 0; u < 4; ++u) {
        std::snprintf(key, sizeof(key), "TexCoord%u", u);
        out->addEnum(key, (s32)getTexGen(u), literals<E_TEX_GEN_TYPE>(), false);
    }
    out->pop();
    // 7 (a constant colour) has no literal: it is written empty, and reading it back keeps the old value.
    out->addEnum("ColorGen", (s32)getColorGen(), literals<E_COLOR_GEN>(), true);
}

void SFixedGLShaderVertexState::deserializeAttributes(io::IAttributes* in)
{
    if (in->existsAttribute("ColorMaterialEnable"))
        setColorMaterialEnable(in->getBool("ColorMaterialEnable"));
    if (in->existsAttribute("NormalizeEnable"))
        setNormalizeEnable(in->getBool("NormalizeEnable"));
    u32 v;
    if (readEnum<E_SHADE_MODEL>(in, "ShadeModel", ESM_COUNT, v))
        setShadeModel((E_SHADE_MODEL)v);
    if (in->existsAttribute("LightModelTwoSideEnable"))
        setLightModelTwoSideEnable(in->getBool("LightModelTwoSideEnable"));
    if (in->existsAttribute("LightCount")) {
        const s32 n = in->getInt("LightCount");
        // A value out of range is dropped, not clamped: 300 leaves the old count in place.
        if (n >= 0 && n <= 255)
            setLightCount((u32)n);
    }
    if (readEnum<E_FOG_MODE>(in, "FogMode", EFM_COUNT, v))
        setFogMode((E_FOG_MODE)v);
    if (readEnum<E_RENDER_HINT>(in, "FogHint", ERH_COUNT, v))
        setFogHint((E_RENDER_HINT)v);
    in->push("TexGen");
    char key[16];
    for (u32 u = 0; u < 4; ++u) {
        std::snprintf(key, sizeof(key), "TexCoord%u", u);
        if (readEnum<E_TEX_GEN_TYPE>(in, key, ETGT_COUNT, v))
            setTexGen(u, (E_TEX_GEN_TYPE)v);
    }
    in->pop();
    if (readEnum<E_COLOR_GEN>(in, "ColorGen", ECG_COUNT, v))
        setColorGen(v);
}

void SFixedGLShaderFragmentState::serializeAttributes(io::IAttributes* out) const
{
    for (u32 u = 0; u < 4; ++u)
        TexEnv[u].serializeAttributes(out, u);
    out->addBool("AlphaTestEnable", getAlphaTestEnable(), true);
    out->addEnum("AlphaFunc", (s32)getAlphaFunc(), literals<E_COMPARE_FUNC>(), true);
    out->addInt("ActiveUnitCount", (s32)getActiveUnitCount(), true);
    char key[24];
    for (u32 k = 0; k < 6; ++k) {
        std::snprintf(key, sizeof(key), "ClipPlaneEnable%d", (int)k);
        out->addBool(key, getClipPlaneEnable(k), true);
    }
}

void SFixedGLShaderFragmentState::deserializeAttributes(io::IAttributes* in)
{
    for (u32 u = 0; u < 4; ++u)
        TexEnv[u].deserializeAttributes(in, u);
    if (in->existsAttribute("AlphaTestEnable"))
        setAlphaTestEnable(in->getBool("AlphaTestEnable"));
    u32 v;
    // "Separate" is no alpha function.
    if (readEnum<E_COMPARE_FUNC>(in, "AlphaFunc", ECF_SEPARATE, v))
        setAlphaFunc((E_COMPARE_FUNC)v);
    if (in->existsAttribute("ActiveUnitCount")) {
        const s32 n = in->getInt("ActiveUnitCount");
        // TexEnv has four entries, so a larger count is ignored and the old one stays.
        if (n >= 0 && n <= 4) {
            const u32 old = getActiveUnitCount();
            setActiveUnitCount((u32)n);
            // Units that become active get fresh flags: going from 1 to 3 updates units 1 and 2. A
            // smaller or equal count updates none.
            for (u32 u = old; u < (u32)n; ++u)
                TexEnv[u].updateTextureFlags();
        }
    }
    char key[24];
    for (u32 k = 0; k < 6; ++k) {
        std::snprintf(key, sizeof(key), "ClipPlaneEnable%d", (int)k);
        if (in->existsAttribute(key))
            setClipPlaneEnable(k, in->getBool(key));
    }
}

void SFixedGLShaderFragmentState::toBytes(u8 out[68]) const
{
    u8* p = out;
    for (const SFixedGLShaderTexEnv& e : TexEnv) {
        std::memcpy(p, &e.EnvMode, 4);
        std::memcpy(p + 4, &e.combiner, 4);
        std::memcpy(p + 8, &e.RGBScale, 4);
        std::memcpy(p + 12, &e.AlphaScale, 4);
        p += 16;
    }
    std::memcpy(p, &Word, 4);
}

// Must mirror the layout of toBytes. The usage flags arrive inside the combiner word, so they are
// not worked out again.
void SFixedGLShaderFragmentState::fromBytes(const u8 in[68])
{
    const u8* p = in;
    for (SFixedGLShaderTexEnv& e : TexEnv) {
        std::memcpy(&e.EnvMode, p, 4);
        std::memcpy(&e.combiner, p + 4, 4);
        std::memcpy(&e.RGBScale, p + 8, 4);
        std::memcpy(&e.AlphaScale, p + 12, 4);
        p += 16;
    }
    std::memcpy(&Word, p, 4);
}

// Multiplies by 13 and adds the next byte, wrapping at 32 bits: the bytes 1, 2, 3 alone would give
// 1, 15, 198. Different states may share a hash, which the comparator allows for.
u32 SFixedGLShaderFragmentState::hash() const
{
    u8 bytes[68];
    toBytes(bytes);
    u32 h = 0;
    for (u8 b : bytes)
        h = h * 13u + b;
    return h;
}

// --- shader ---------------------------------------------------------------

CFixedGLShader::CFixedGLShader(u16 id, const char* name, const SFixedGLShaderVertexState* vs,
                               const SFixedGLShaderFragmentState* fs, IVideoDriver* driver)
    : IShader(id, name, driver), clientArrayMask(0), vertexState(const_cast<SFixedGLShaderVertexState*>(vs)),
      fragmentState(const_cast<SFixedGLShaderFragmentState*>(fs)), texMatrixUnits{0xFF, 0xFF, 0xFF, 0xFF},
      texMatrixEnd{0, 0}, ownsStates(false)
{
    // The states belong to the caller and are complete at this point, so the tables can be derived
    // at once; the destructor leaves such states alone.
    buildTables();
}

// Allocates default states of its own, which makes this the one kind of shader that
// deserializeAttributes accepts. buildTables is not run here.
CFixedGLShader::CFixedGLShader(u16 id, const char* name, IVideoDriver* driver)
    : IShader(id, name, driver), clientArrayMask(0), vertexState(new SFixedGLShaderVertexState()),
      fragmentState(new SFixedGLShaderFragmentState()), texMatrixUnits{0xFF, 0xFF, 0xFF, 0xFF},
      texMatrixEnd{0, 0}, ownsStates(true)
{
}

CFixedGLShader::~CFixedGLShader()
{
    delete[] VertexAttributes;
    // buildTables puts all parameters under the vertex stage, so this is the one list to free.
    delete[] Parameters[ESS_VERTEX];
    if (ownsStates) {
        delete vertexState;
        delete fragmentState;
    }
}

// Expects the members as the constructor leaves them: clientArrayMask starts at 0 because bits are
// only added, and unused entries of texMatrixUnits keep 0xFF.
void CFixedGLShader::buildTables()
{
    const SFixedGLShaderVertexState& vs = *vertexState;
    const SFixedGLShaderFragmentState& fs = *fragmentState;
    // Without a driver, 4 texture units, 8 lights and 6 clip planes are assumed.
    const u32 units = Driver ? Driver->getTextureUnitCount() : 4;
    const u32 n = std::min(std::min(fs.getActiveUnitCount(), units), 4u);
    const u32 maxLights = Driver ? (u32)Driver->getMaxLightCount() : 8;
    // The limit applies to the parameter records: 12 lights asked for on a device with 8 give
    // records for 8. Whether the shader is lit depends on the requested count alone.
    const u32 L = std::min(std::min(maxLights, 8u), vs.getLightCount());
    const bool lit = vs.getLightCount() != 0;
    const u32 colorGen = vs.getColorGen();

    // Vertex attributes.
    u32 mask = (1u << EVA_POSITION) | (1u << EVA_COLOR0);
    // A generated coordinate needs the normal. All four units count here, active or not.
    for (u32 u = 0; u < 4; ++u)
        if (vs.getTexGen(u) != ETGT_NONE)
            mask |= 1u << EVA_NORMAL;
    // Without colour material the lit colour comes from the material, so the vertex colour is
    // dropped. A colour generator from 1 to 6 puts it back further down.
    if (lit) {
        mask |= 1u << EVA_NORMAL;
        if (!vs.getColorMaterialEnable())
            mask &= ~(1u << EVA_COLOR0);
    }
    // Coordinate sets are numbered without gaps, over just the units that read them. If unit 0
    // generates its coordinates and unit 1 reads them, unit 1 gets EVA_TEXCOORD0, while its bit in
    // clientArrayMask still follows the unit number.
    u32 nextCoord = 0;
    u8 firstGroup[4], secondGroup[4];
    u32 firstCount = 0, secondCount = 0;
    for (u32 j = 0; j < n; ++j) {
        if (!fs.TexEnv[j].usesTexture())
            continue;
        const E_TEX_GEN_TYPE gen = vs.getTexGen(j);
        const bool replace = fs.getCoordReplace(j);
        if (gen == ETGT_NONE && !replace)
            mask |= 1u << (EVA_TEXCOORD0 + nextCoord++);
        if ((gen == ETGT_NONE && !replace) || gen != ETGT_NONE)
            clientArrayMask |= 1u << (1 + j);
        // Replaced coordinates that are not generated need neither a client array nor a place in
        // the texture matrix list.
        if (gen == ETGT_NONE && replace)
            continue;
        if (gen == ETGT_NONE || gen == ETGT_SIMPLE_SPHERE_MAP)
            firstGroup[firstCount++] = (u8)j;
        else
            secondGroup[secondCount++] = (u8)j;
    }
    // Comes after the lighting rules because it overrides them. Generator 7 supplies a constant
    // colour, so no vertex colour is read; 1 to 6 need colour and normal, and 5 and 6 also tangent
    // and binormal.
    if (colorGen == 7)
        mask &= ~(1u << EVA_COLOR0);
    else if (colorGen >= 1 && colorGen <= 6) {
        mask |= (1u << EVA_COLOR0) | (1u << EVA_NORMAL);
        if (colorGen >= 5)
            mask |= (1u << EVA_TANGENT0) | (1u << EVA_BINORMAL0);
    }
    VertexAttributeMask = mask;
    // Texture coordinate bits are left out of this mask, since the arrays of the units were
    // entered one by one above.
    clientArrayMask |= mask & ((1u << EVA_POSITION) | (1u << EVA_NORMAL) | (1u << EVA_COLOR0) |
                               (1u << EVA_TANGENT0) | (1u << EVA_BINORMAL0));
    // Units with plain coordinates or the simple sphere map come first, other generators after
    // them, and texMatrixEnd marks where each group ends. If unit 0 is plain, unit 1 uses another
    // generator and unit 2 the simple sphere map, the list is 0, 2, 1, 0xFF and the ends are 2 and
    // 3.
    for (u32 i = 0; i < firstCount; ++i)
        texMatrixUnits[i] = firstGroup[i];
    for (u32 i = 0; i < secondCount; ++i)
        texMatrixUnits[firstCount + i] = secondGroup[i];
    texMatrixEnd[0] = (u8)firstCount;
    texMatrixEnd[1] = (u8)(firstCount + secondCount);

    u32 attrCount = 0;
    for (u32 a = 0; a < 32; ++a)
        if (mask & (1u << a))
            ++attrCount;

    // Parameters: one rule list run twice, counting and then filling.
    const u32 maxPlanes = std::min(Driver ? Driver->getMaxUserClipPlanes() : 6u, 6u);
    // While this is null, add only counts. The array is allocated at the end of the first run, so
    // the second one fills it. The rules must not depend on the run, or the count would not fit
    // the array.
    SShaderParameterDef* defs = nullptr;
    u32 count = 0;
    CScratchName scratch(503);
    auto add = [&](const char* name, u16 type, u8 valueType, u8 subId) {
        if (defs) {
            SShaderParameterDef& d = defs[count];
            d.Name = name;
            d.Type = type;
            d.ValueType = valueType;
            d.SubId = subId;
            d.ArraySize = 1;
            d.Index = 0;
        }
        ++count;
    };
    auto lit_ = [&](E_SHADER_PARAMETER_TYPE t) { return getStringInternal(t); };
    for (int pass = 0; pass < 2; ++pass) {
        count = 0;
        // The order of these records matters to the bakers. The light baker expects the diffuse
        // colour at position 0 and, without colour material, the ambient colour at 1.
        add(lit_(ESPT_DIFFUSE_COLOR), ESPT_DIFFUSE_COLOR, ESPVT_COLOR, 0xFF);
        if (lit) {
            // Leaving this record out moves all later ones up by one: specular is at position 2
            // without colour material and at 1 with it.
            if (!vs.getColorMaterialEnable())
                add(lit_(ESPT_AMBIENT_COLOR), ESPT_AMBIENT_COLOR, ESPVT_COLOR, 0xFF);
            add(lit_(ESPT_SPECULAR_COLOR), ESPT_SPECULAR_COLOR, ESPVT_COLOR, 0xFF);
            add(lit_(ESPT_EMISSION_COLOR), ESPT_EMISSION_COLOR, ESPVT_COLOR, 0xFF);
            add(lit_(ESPT_SHININESS), ESPT_SHININESS, ESPVT_FLOAT, 0xFF);
            add(lit_(ESPT_SCENE_AMBIENT_LIGHT), ESPT_SCENE_AMBIENT_LIGHT, ESPVT_COLORF, 0xFF);
            static const u16 lightTypes[8] = {ESPT_LIGHT_POSITION,      ESPT_LIGHT_DIRECTION,
                                              ESPT_LIGHT_ATTENUATION,   ESPT_LIGHT_AMBIENT_COLOR,
                                              ESPT_LIGHT_DIFFUSE_COLOR, ESPT_LIGHT_SPECULAR_COLOR,
                                              ESPT_LIGHT_SPOT_EXPONENT, ESPT_LIGHT_SPOT_CUTOFF};
            static const u8 lightValues[8] = {ESPVT_FLOAT4, ESPVT_FLOAT3, ESPVT_FLOAT3, ESPVT_COLORF,
                                              ESPVT_COLORF, ESPVT_COLORF, ESPVT_FLOAT,  ESPVT_FLOAT};
            // Eight records per light, with the light's number as SubId, so two lights take 16.
            for (u32 l = 0; l < L; ++l)
                for (u32 k = 0; k < 8; ++k)
                    add(scratch.format("%s [%u]", lit_((E_SHADER_PARAMETER_TYPE)lightTypes[k]), l), lightTypes[k],
                        lightValues[k], (u8)l);
        }
        if (fs.getAlphaTestEnable())
            add(lit_(ESPT_ALPHA_REF), ESPT_ALPHA_REF, ESPVT_FLOAT, 0xFF);
        for (u32 j = 0; j < n; ++j) {
            const SFixedGLShaderTexEnv& env = fs.TexEnv[j];
            if (env.usesTexture()) {
                add(scratch.format("%s%u", lit_(ESPT_TEXTURE), j), ESPT_TEXTURE, ESPVT_SAMPLER2D, (u8)j);
                // Only coordinates read from the vertices get a matrix parameter; generated or
                // replaced ones have the texture record alone.
                if (vs.getTexGen(j) == ETGT_NONE && !fs.getCoordReplace(j))
                    add(scratch.format("%s%u", lit_(ESPT_TEXTURE_MATRIX), j), ESPT_TEXTURE_MATRIX, ESPVT_FLOAT4X4,
                        (u8)j);
            }
            if (env.usesConstantColor())
                add(scratch.format("%s%u", lit_(ESPT_TEXTURE_ENV_COLOR), j), ESPT_TEXTURE_ENV_COLOR, ESPVT_COLOR,
                    (u8)j);
        }
        // An enabled plane beyond the driver's limit gets no record.
        for (u32 k = 0; k < maxPlanes; ++k)
            if (fs.getClipPlaneEnable(k))
                add(scratch.format("%s%u", lit_(ESPT_CLIP_PLANE), k), ESPT_CLIP_PLANE, ESPVT_FLOAT4, (u8)k);
        const E_FOG_MODE fog = vs.getFogMode();
        if (fog == EFM_LINEAR)
            add(scratch.format("%s%u", lit_(ESPT_FOG_START_END), 0), ESPT_FOG_START_END, ESPVT_FLOAT2, 0);
        if (fog == EFM_EXP || fog == EFM_EXP2)
            add(scratch.format("%s%u", lit_(ESPT_FOG_DENSITY), 0), ESPT_FOG_DENSITY, ESPVT_FLOAT, 0);
        if (fog != EFM_NONE)
            add(scratch.format("%s%u", lit_(ESPT_FOG_COLOR), 0), ESPT_FOG_COLOR, ESPVT_COLOR, 0);
        // Generators 1 to 6 work from the position of light 0, so it is a parameter even when
        // lighting is off.
        if (colorGen == 7)
            add(lit_(ESPT_COLORGEN_CONSTANT_COLOR), ESPT_COLORGEN_CONSTANT_COLOR, ESPVT_COLOR, 0);
        else if (colorGen >= 1 && colorGen <= 6)
            add(scratch.format("%s [%u]", lit_(ESPT_LIGHT_POSITION), 0), ESPT_LIGHT_POSITION, ESPVT_FLOAT4, 0);
        // Both arrays are sized between the two runs, from the counts just found.
        if (pass == 0) {
            defs = count ? new SShaderParameterDef[count] : nullptr;
            if (attrCount)
                VertexAttributes = new SShaderVertexAttributeDef[attrCount];
        }
    }
    // Texture, fog and alpha records are in this list too, which is why the bakers ask for the
    // vertex stage's count.
    Parameters[ESS_VERTEX] = defs;
    ParameterCount[ESS_VERTEX] = (u16)count;

    u32 i = 0;
    // Walks the same mask that was counted for the allocation, so the entries fill the array
    // exactly, in ascending attribute order.
    for (u32 a = 0; a < 32; ++a) {
        if (!(mask & (1u << a)))
            continue;
        VertexAttributes[i].Name = getStringInternal((E_VERTEX_ATTRIBUTE)a);
        VertexAttributes[i].Attribute = (u16)a;
        VertexAttributes[i].Index = 0xFFFF;
        ++i;
    }
    VertexAttributeCount = (u8)attrCount;
    if (lit || (colorGen >= 1 && colorGen <= 6))
        LowestLightSubID = 0;
}

void CFixedGLShader::serializeAttributes(io::IAttributes* out) const
{
    if (!out)
        return;
    IShader::serializeAttributes(out);
    out->push("FixedGLShader");
    out->push("VertexAttributes");
    vertexState->serializeAttributes(out);
    out->pop();
    out->push("FragmentAttributes");
    fragmentState->serializeAttributes(out);
    out->pop();
    out->pop();
}

void CFixedGLShader::deserializeAttributes(io::IAttributes* in)
{
    if (!in)
        return;
    // Interned records belong to every shader of equal states and order the manager's sets.
    if (!ownsStates) {
        os::Printer::log("fixed-function shader: its states are shared and are not read", Name.c_str(), ELL_ERROR);
        return;
    }
    // Comes after the ownership test so that a refused read leaves the base class's part unchanged
    // as well.
    IShader::deserializeAttributes(in);
    in->push("FixedGLShader");
    in->push("VertexAttributes");
    vertexState->deserializeAttributes(in);
    in->pop();
    in->push("FragmentAttributes");
    fragmentState->deserializeAttributes(in);
    in->pop();
    in->pop();
}

// --- manager --------------------------------------------------------------

bool CFixedGLShaderManager::SFixedGLShaderStateComparator::operator()(
    const std::pair<u32, SFixedGLShaderFragmentState>& a, const std::pair<u32, SFixedGLShaderFragmentState>& b) const
{
    // The hash settles the order when it differs. When two states share a hash, the bytes decide,
    // so they remain separate records.
    if (a.first != b.first)
        return a.first < b.first;
    u8 ab[68], bb[68];
    a.second.toBytes(ab);
    b.second.toBytes(bb);
    return std::memcmp(ab, bb, 68) < 0;
}

CFixedGLShaderManager::CFixedGLShaderManager() {}

CFixedGLShaderManager::~CFixedGLShaderManager()
{
    // Shaders point into the interned records: they go first.
    Shaders.removeAll(true);
}

boost::intrusive_ptr<IShader> CFixedGLShaderManager::createShader(const char* name,
                                                                  const SFixedGLShaderVertexState& vertexState,
                                                                  const SFixedGLShaderFragmentState& fragmentState)
{
    const bool named = name && name[0];
    if (named) {
        // A known name wins: its shader is returned and the states passed in are not looked at.
        const u16 id = Shaders.getId(name);
        if (id != TShaderCollection::InvalidId)
            return Shaders.get(id);
    }
    // insert gives the stored record whether it is new or was there before, so equal states share
    // one address. The shader keeps these addresses, so records must not be removed while shaders
    // use them.
    const SFixedGLShaderVertexState* vs = &*vertexStates.insert(vertexState).first;
    const SFixedGLShaderFragmentState* fs =
        &fragmentStates.insert(std::make_pair(fragmentState.hash(), fragmentState)).first->second;
    // The key is made of the two record addresses, so an equal pair of states leads to the same
    // shader. Two numbers of 16 hex digits, the underscore and the closing zero take 34 of the 48
    // characters.
    char key[48];
    std::snprintf(key, sizeof(key), "%lx_%lx", (unsigned long)(uintptr_t)vs, (unsigned long)(uintptr_t)fs);
    const u16 existing = Shaders.getId(key);
    if (existing != TShaderCollection::InvalidId)
        return Shaders.get(existing);
    // The false makes the pointer take over the new object's first reference instead of adding
    // another.
    boost::intrusive_ptr<IShader> shader(new CFixedGLShader(Shaders.getNextFreeId(), key, vs, fs, Driver), false);
    addShader(shader);
    // The same shader is entered a second time under the caller's name, so both the key and the
    // name find it.
    if (named)
        addShader(name, shader);
    return shader;
}

// The new shader shares no states and is not entered in the collection here.
boost::intrusive_ptr<IShader> CFixedGLShaderManager::createEmptyShader(const char* name)
{
    return boost::intrusive_ptr<IShader>(new CFixedGLShader(Shaders.getNextFreeId(), name, Driver), false);
}

boost::intrusive_ptr<IBatchBaker> CFixedGLShaderManager::createBatchBaker(const IShader* shader) const
{
    const CFixedGLShader* fixed = dynamic_cast<const CFixedGLShader*>(shader);
    if (!fixed)
        return IShaderManager::createBatchBaker(shader);
    // Any light count other than 0 selects the light baker; a shader without vertex state gets the
    // unlit one. Both keep a plain pointer to the shader, which must therefore outlive its baker.
    if (fixed->getVertexState() && fixed->getVertexState()->getLightCount() != 0)
        return boost::intrusive_ptr<IBatchBaker>(new CFixedGLLightBaker(fixed), false);
    return boost::intrusive_ptr<IBatchBaker>(new CFixedGLNoLightBaker(fixed), false);
}

} // namespace video
} // namespace eng
