/*
 * Drives the fixed pipeline of OpenGL ES 1.1 through a shadow copy of GL's state, so that many
 * calls are sent only when a value differs. commitShader applies the vertex and fragment state of
 * a shader; drawPass then commits material and global parameters, matrices and client arrays, in
 * that order, and keeps what must be undone in Setup. GL_MODELVIEW is the resting matrix mode
 * between these steps, and code that switches to GL_TEXTURE has to see that it is put back. When
 * other code has changed GL behind the shadow, restoreShadowState sends the recorded state again.
 */
#include "eng/video/gl/CFixedGLDriver.h"

#include "eng/os/Printer.h"
#include "eng/video/CGlobalMaterialParameterManager.h"
#include "eng/video/CLight.h"
#include "eng/video/CMaterial.h"
#include "eng/video/CMaterialRenderer.h"
#include "eng/video/gl/CCommonGLDriver.inl"
#include "eng/video/gl/GLParameterSources.h"
#include "eng/video/gl/CCommonGLDriverInit.inl"
#include "eng/video/gl/COpenGLESDriver.h"

#include <cmath>
#include <cstring>

namespace eng {
namespace video {

// Must stay below the .inl includes: an explicit instantiation creates just those members whose
// definitions are visible at this point.
template class CCommonGLDriver<COpenGLESDriver, detail::CFixedGLFunctionPointerSet>;

using CFixedDriver = CFixedGLDriver<COpenGLESDriver>;

namespace {
using glparam::loadValue;
using glparam::sourceDef;
using glparam::sourceValues;

// These tables are indexed by the engine's own enum values, so their order must follow the enums.
// Entry 0 of FogModeMap is no fog mode; both places that read the table rule out EFM_NONE first.
const GLenum TexEnvModeMap[6] = {GL_MODULATE, GL_REPLACE, GL_DECAL, GL_BLEND, GL_ADD, GL_COMBINE};
const GLenum CombineModeMap[7] = {GL_MODULATE, GL_REPLACE,  GL_ADD,     GL_ADD_SIGNED,
                                  GL_INTERPOLATE, GL_SUBTRACT, GL_DOT3_RGB};
const GLenum CombineSourceMap[4] = {GL_TEXTURE, GL_CONSTANT, GL_PREVIOUS, GL_PRIMARY_COLOR};
const GLenum CombineOperandMap[4] = {GL_SRC_COLOR, GL_ONE_MINUS_SRC_COLOR, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
const GLenum FogModeMap[4] = {0, GL_LINEAR, GL_EXP, GL_EXP2};
const GLenum RenderHintMap[3] = {GL_FASTEST, GL_NICEST, GL_DONT_CARE};
const GLenum SrcRGB[3] = {GL_SRC0_RGB, GL_SRC1_RGB, GL_SRC2_RGB};
const GLenum SrcAlpha[3] = {GL_SRC0_ALPHA, GL_SRC1_ALPHA, GL_SRC2_ALPHA};
const GLenum OperandRGB[3] = {GL_OPERAND0_RGB, GL_OPERAND1_RGB, GL_OPERAND2_RGB};
const GLenum OperandAlpha[3] = {GL_OPERAND0_ALPHA, GL_OPERAND1_ALPHA, GL_OPERAND2_ALPHA};

template <std::size_t N>
GLenum mapTo(const GLenum (&table)[N], u32 v)
{
    // An out-of-range value falls back to the first entry, so TexEnvModeMap gives GL_MODULATE for
    // 9.
    return v < N ? table[v] : table[0];
}

void toFloats(SColor c, f32 out[4])
{
    // Takes the lowest byte first, as red, which is the channel order GL expects. 0xFF000080
    // becomes about 0.502, 0, 0, 1.
    for (u32 i = 0; i < 4; ++i)
        out[i] = (f32)((c.color >> (8 * i)) & 0xFFu) * (1.f / 255.f);
}

// colorf values become bytes: each channel x 255, truncated, low 8 bits kept.
SColor colorValue(const SShaderParameterDef& def, const u8* v)
{
    if (def.ValueType != ESPVT_COLORF) {
        SColor c;
        std::memcpy(&c.color, v, 4);
        return c;
    }
    f32 f[4];
    std::memcpy(f, v, sizeof(f));
    u32 bytes = 0;
    // The cast goes through s32 because converting a negative float straight to an unsigned type
    // is undefined. A channel of 0.5 gives 127; 2.0 gives 510, of which the low byte 254 remains.
    for (u32 i = 0; i < 4; ++i)
        bytes |= ((u32)(s32)(f[i] * 255.f) & 0xFFu) << (8 * i);
    return SColor(bytes);
}

bool differs(const f32* a, const f32* b, u32 n, f32 eps = 0.f)
{
    for (u32 i = 0; i < n; ++i)
        if (std::fabs(a[i] - b[i]) > eps)
            return true;
    return false;
}
} // namespace

CFixedDriver::SShadowState::SShadowState()
{
    // The shadow has to start out equal to GL's initial state. Where the two differ, the first
    // commit would find its value already recorded and skip a call that GL needs. The flags are
    // refreshed because commitTexEnv compares the whole structure byte by byte.
    for (SFixedGLShaderTexEnv& env : TexEnv) {
        // GL's own initial operand of combiner argument 2 is the source alpha.
        env.setRGBOperand(2, 2);
        env.updateTextureFlags();
    }
}

CFixedDriver::CFixedGLDriver(IDevice* device)
    : Base(device, new CFixedGLShaderManager()), MaxUserClipPlanes(0), TransformDirty(0), IdentityTextureMatrices(0),
      HasPointSprite(false), ColorGen(0), ColorGenLight(nullptr), ColorGenConstant(0, 0, 0, 255),
      ConstantVertexColor(255, 255, 255, 255)
{
}

CFixedDriver::~CFixedGLDriver() {}

u32 CFixedDriver::pipelineCapabilities(int stencilBits) const
{
    u32 caps = 0;
    const bool framebuffers = hasExtension(EGLE_EXT_framebuffer_object) || hasExtension(EGLE_ARB_framebuffer_object) ||
                              hasExtension(EGLE_OES_framebuffer_object);
    if (framebuffers)
        caps |= u32(EC_MIPMAP_GENERATION) | u32(EC_FRAMEBUFFER_OBJECT);
    // Stencil shadows need a stencil buffer from either side: bits in the window's own buffer, or
    // framebuffer objects together with one of the stencil formats.
    if ((framebuffers && (hasExtension(EGLE_OES_stencil1) || hasExtension(EGLE_OES_stencil4) ||
                          hasExtension(EGLE_OES_stencil8))) ||
        stencilBits > 0)
        caps |= EC_STENCIL_SHADOWS;
    if (hasExtension(EGLE_OES_texture_cube_map))
        caps |= 0x100;
    const bool equations = hasExtension(EGLE_OES_blend_subtract) || hasExtension(EGLE_EXT_blend_minmax);
    if (equations)
        caps |= EC_BLEND_EQUATION;
    // A separate blend function is withheld, with an error logged, when blend equations exist but
    // cannot be set separately for colour and alpha.
    if (hasExtension(EGLE_OES_blend_func_separate)) {
        if (equations && !hasExtension(EGLE_OES_blend_equation_separate))
            os::Printer::log("OpenGL|ES driver init", "separate blend func without separate blend equation not supported",
                             ELL_ERROR);
        else
            caps |= 0x80000;
    }
    return caps;
}

bool CFixedDriver::initPipeline()
{
    const u8* ext = glt().GetString(GL_EXTENSIONS);
    // GetString can return null, for instance without a current context, so the pointer is tested
    // before the search. The result also guards the point sprite calls in commitPointSprites and
    // restoreShadowState.
    HasPointSprite = ext && std::strstr((const char*)ext, "GL_OES_point_sprite");
    if (HasPointSprite)
        CapabilityFlags |= EC_POINT_SPRITE;
    return driverInit(getScreenSize());
}

bool CFixedDriver::driverInit(const core::dimension2d<s32>&)
{
    const auto& gl = glt();
    static const f32 Zero[4] = {0, 0, 0, 0};
    if (differs(Shadow.LightModelAmbient, Zero, 4, 0.000001f)) {
        std::memcpy(Shadow.LightModelAmbient, Zero, sizeof(Zero));
        gl.LightModelfv(GL_LIGHT_MODEL_AMBIENT, Zero);
    }
    gl.Hint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    // Marks the three matrices as unsent, so the first draw loads them whatever GL holds.
    TransformDirty = DIRTY_VIEW | DIRTY_WORLD | DIRTY_PROJECTION;
    RenderMode = 2;
    // Positions come from an array in each draw, so this array is enabled once here and
    // setupArrays just sets its pointer.
    gl.EnableClientState(GL_VERTEX_ARRAY);
    gl.MatrixMode(GL_MODELVIEW);
    GLint planes = 0;
    gl.GetIntegerv(GL_MAX_CLIP_PLANES, &planes);
    // Clamped to 0..MaxClipPlanes, since the count bounds the loops over Shadow.ClipPlaneEnable.
    // planes starts at 0, so a query that writes nothing leaves user clip planes unused.
    MaxUserClipPlanes = planes < 0 ? 0 : planes > (GLint)MaxClipPlanes ? MaxClipPlanes : (u32)planes;
    // GL scales a point's size by 1 / sqrt(a + b * d + c * d * d) for eye distance d. With a and b
    // at 0 the size falls off as 1 / d: at distance 2 the factor is 1 / sqrt(40.04), about 0.158.
    static const f32 Attenuation[3] = {0, 0, 10.01f};
    gl.PointParameterfv(GL_POINT_DISTANCE_ATTENUATION, Attenuation);
    gl.PointParameterf(GL_POINT_FADE_THRESHOLD_SIZE, 60.f);
    // No unit is known to hold an identity texture matrix yet, so the first identity wanted on a
    // unit is really sent.
    IdentityTextureMatrices = 0;
    return true;
}

bool CFixedDriver::swapBuffersImpl(int clear)
{
    if (clear)
        clearBuffers(clear);
    return true;
}

void CFixedDriver::setTransform(E_TRANSFORMATION_STATE state, const core::CMatrix4<float>& m)
{
    switch (state) {
    case ETS_VIEW:
        // Pending primitives were queued under the old view and have to be drawn before it is
        // replaced. The projection below follows the same order.
        flush();
        Matrices[state] = m;
        TransformDirty |= DIRTY_VIEW;
        break;
    case ETS_WORLD:
        // Every draw sends its own world transform: nothing pending depends on it.
        Matrices[state] = m;
        TransformDirty |= DIRTY_WORLD;
        break;
    case ETS_PROJECTION:
        flush();
        Matrices[state] = m;
        TransformDirty |= DIRTY_PROJECTION;
        break;
    default: break;
    }
}

// --- shader commit ------------------------------------------------------------

void CFixedDriver::commitShader(const IShader* shader)
{
    const CFixedGLShader* next = static_cast<const CFixedGLShader*>(shader);
    const CFixedGLShader* old = static_cast<const CFixedGLShader*>(CommittedShader);
    // A null shader leaves GL and the shadow as they are.
    if (!next)
        return;
    // States are compared by address, so shaders that share a state object skip its commit. A
    // switch of material under the same state is covered by commitValueBindings.
    if (!old || old->getVertexState() != next->getVertexState())
        commitVertexState(*next->getVertexState());
    if (!old || old->getFragmentState() != next->getFragmentState())
        commitFragmentState(*next->getFragmentState());
    // Picks arrays the old shader used, the new one does not, and GL still has on: old 0110, new
    // 0010 and enabled 0110 leave 0100. Newly wanted arrays wait for setupArrays, which knows
    // whether their streams exist.
    if (old)
        disableDroppedArrays(old->getClientArrayMask() & ~next->getClientArrayMask() & EnabledVertexArrays);
}

void CFixedDriver::commitVertexState(const SFixedGLShaderVertexState& v)
{
    const auto& gl = glt();
    const u32 n = std::min<u32>(v.getLightCount(), MaxLights);
    if (n > 0) {
        // The lighting switch belongs to the material, so a shader with lights still draws unlit
        // when the material turns lighting off. With no current material it is on.
        commitLighting(!CurrentMaterial || CurrentMaterial->isLightEnable());
        // Only the difference is sent. Going from 3 lights to 1 disables lights 1 and 2, and the
        // second loop does nothing; going back enables those two again.
        for (u32 i = n; i < Shadow.EnabledLights; ++i)
            gl.Disable(GL_LIGHT0 + i);
        for (u32 i = Shadow.EnabledLights; i < n; ++i)
            gl.Enable(GL_LIGHT0 + i);
        Shadow.EnabledLights = (u8)n;
        if (v.getLightModelTwoSideEnable() != Shadow.LightModelTwoSide) {
            Shadow.LightModelTwoSide = v.getLightModelTwoSideEnable();
            gl.LightModelf(GL_LIGHT_MODEL_TWO_SIDE, Shadow.LightModelTwoSide ? 1.f : 0.f);
        }
        if (v.getColorMaterialEnable() != Shadow.ColorMaterialEnable) {
            Shadow.ColorMaterialEnable = v.getColorMaterialEnable();
            if (Shadow.ColorMaterialEnable) {
                gl.Enable(GL_COLOR_MATERIAL);
            } else {
                // Colour material overwrote GL's ambient and diffuse colours.
                gl.Disable(GL_COLOR_MATERIAL);
                f32 c[4];
                toFloats(Shadow.MaterialAmbient, c);
                gl.Materialfv(GL_FRONT_AND_BACK, GL_AMBIENT, c);
                toFloats(Shadow.MaterialDiffuse, c);
                gl.Materialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, c);
            }
        }
    } else {
        // Turning off GL_LIGHTING is enough. The single lights stay enabled in GL and
        // EnabledLights keeps their number, so the next lit shader still computes the right
        // difference.
        commitLighting(false);
    }
    if (v.getNormalizeEnable() != Shadow.NormalizeEnable) {
        Shadow.NormalizeEnable = v.getNormalizeEnable();
        glEnableCap(GL_NORMALIZE, Shadow.NormalizeEnable);
    }
    if ((u32)v.getShadeModel() != Shadow.ShadeModel) {
        Shadow.ShadeModel = v.getShadeModel();
        gl.ShadeModel(Shadow.ShadeModel == ESM_FLAT ? GL_FLAT : GL_SMOOTH);
    }
    const u32 fog = v.getFogMode();
    // The hint matters only while fog is on, so a change made with fog off is left unsent and
    // unrecorded until a shader with fog arrives.
    const bool hintChanged = fog != EFM_NONE && (u32)v.getFogHint() != Shadow.FogHint;
    if (fog != Shadow.FogMode) {
        if (fog != EFM_NONE) {
            if (!Shadow.FogEnable)
                gl.Enable(GL_FOG);
            Shadow.FogEnable = true;
            gl.Fogf(GL_FOG_MODE, (f32)FogModeMap[fog]);
        } else {
            gl.Disable(GL_FOG);
            Shadow.FogEnable = false;
        }
        Shadow.FogMode = fog;
    }
    if (hintChanged) {
        Shadow.FogHint = v.getFogHint();
        gl.Hint(GL_FOG_HINT, mapTo(RenderHintMap, Shadow.FogHint));
    }
    bool textureMode = false;
    for (u32 u = 0; u < MaxUnits; ++u) {
        Shadow.TexGen[u] = v.getTexGen(u);
        // A matrix left on the unit by an earlier draw would also transform generated coordinates,
        // so a unit with generation starts from identity. Units already known to hold identity are
        // skipped, as are units the device does not have.
        if (Shadow.TexGen[u] == ETGT_NONE || u >= TextureUnitCount || ((IdentityTextureMatrices >> u) & 1u))
            continue;
        if (!textureMode)
            gl.MatrixMode(GL_TEXTURE);
        textureMode = true;
        activateUnit(u);
        gl.LoadIdentity();
        IdentityTextureMatrices |= (u8)(1u << u);
    }
    if (textureMode)
        gl.MatrixMode(GL_MODELVIEW);
    ColorGen = v.getColorGen();
    // Forgets the light and constant of the previous vertex state; the bindings committed in
    // drawPass set them again. The light is a plain pointer, so the driver does not keep it alive.
    ColorGenLight = nullptr;
    ColorGenConstant = SColor(0, 0, 0, 255);
}

void CFixedDriver::commitLighting(bool on)
{
    if (on == Shadow.LightingEnable)
        return;
    glEnableCap(GL_LIGHTING, on);
    Shadow.LightingEnable = on;
}

void CFixedDriver::commitValueBindings(const SRenderPass& pass, const CMaterial& material)
{
    // The same shader keeps its vertex state; only a material's lighting switch may differ.
    const CFixedGLShader* shader = static_cast<const CFixedGLShader*>(pass.Shader);
    const SFixedGLShaderVertexState* v = shader ? shader->getVertexState() : nullptr;
    // A shader without lights needs nothing here, because commitVertexState has already switched
    // lighting off for it.
    if (v && std::min<u32>(v->getLightCount(), MaxLights) > 0)
        commitLighting(material.isLightEnable());
}

void CFixedDriver::sendTexEnvCombiner(const SFixedGLShaderTexEnv& env, bool force)
{
    const auto& gl = glt();
    // Texture environment calls act on the active unit, so the caller must have selected the unit
    // that env belongs to; the shadow entry is looked up from that same selection. A unit beyond
    // MaxUnits falls back to entry 0.
    SFixedGLShaderTexEnv& s = Shadow.TexEnv[ActiveTextureUnit < MaxUnits ? ActiveTextureUnit : 0];
    // Engine values are compared and recorded, and mapped to GL names just for the call. With
    // force set the comparison is bypassed, which restoreShadowState needs because GL may no
    // longer match the shadow.
    auto send = [&](GLenum name, u32 want, u32 have, auto map, auto set) {
        if (force || want != have) {
            gl.TexEnvi(GL_TEXTURE_ENV, name, (GLint)map(want));
            set(want);
        }
    };
    auto mode = [](u32 v) { return mapTo(CombineModeMap, v); };
    auto source = [](u32 v) { return mapTo(CombineSourceMap, v); };
    auto operand = [](u32 v) { return mapTo(CombineOperandMap, v); };
    send(GL_COMBINE_RGB, env.getRGBMode(), s.getRGBMode(), mode, [&](u32 x) { s.setRGBMode(x); });
    send(GL_COMBINE_ALPHA, env.getAlphaMode(), s.getAlphaMode(), mode, [&](u32 x) { s.setAlphaMode(x); });
    for (u32 k = 0; k < 3; ++k) {
        send(OperandRGB[k], env.getRGBOperand(k), s.getRGBOperand(k), operand, [&](u32 x) { s.setRGBOperand(k, x); });
        send(OperandAlpha[k], env.getAlphaOperand(k), s.getAlphaOperand(k), operand,
             [&](u32 x) { s.setAlphaOperand(k, x); });
        send(SrcRGB[k], env.getRGBSource(k), s.getRGBSource(k), source, [&](u32 x) { s.setRGBSource(k, x); });
        send(SrcAlpha[k], env.getAlphaSource(k), s.getAlphaSource(k), source, [&](u32 x) { s.setAlphaSource(k, x); });
    }
    if (force || env.RGBScale != s.RGBScale) {
        gl.TexEnvf(GL_TEXTURE_ENV, GL_RGB_SCALE, env.RGBScale);
        s.RGBScale = env.RGBScale;
    }
    if (force || env.AlphaScale != s.AlphaScale) {
        gl.TexEnvf(GL_TEXTURE_ENV, GL_ALPHA_SCALE, env.AlphaScale);
        s.AlphaScale = env.AlphaScale;
    }
    s.updateTextureFlags();
}

void CFixedDriver::commitTexEnv(u32 u, const SFixedGLShaderTexEnv& env)
{
    SFixedGLShaderTexEnv& s = Shadow.TexEnv[u];
    // Covers the whole structure, cached flags included, so both sides need up-to-date flags to
    // compare equal. A false mismatch is harmless: the fields are compared again one by one before
    // anything is sent.
    const bool same = std::memcmp(&env, &s, sizeof(env)) == 0;
    if (same && u < Shadow.EnabledTextureUnits)
        return;
    activateUnit(u);
    // Texturing is enabled per unit, and units below EnabledTextureUnits already have it on. This
    // is why commitFragmentState updates that count after its loops.
    if (u >= Shadow.EnabledTextureUnits)
        glt().Enable(GL_TEXTURE_2D);
    if (same)
        return;
    if (env.EnvMode != s.EnvMode) {
        glt().TexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, (GLint)mapTo(TexEnvModeMap, env.EnvMode));
        s.EnvMode = env.EnvMode;
        s.updateTextureFlags();
    }
    // GL ignores the combiner settings in other modes, so they are neither sent nor recorded then.
    // The shadow keeps what GL really holds, and a later switch to ETEM_COMBINE sends the right
    // differences.
    if (env.EnvMode == ETEM_COMBINE)
        sendTexEnvCombiner(env, false);
}

void CFixedDriver::commitFragmentState(const SFixedGLShaderFragmentState& f)
{
    // The shader may name more units than the device or the shadow arrays have, so the smallest of
    // the three limits applies. With 3 units on before and 1 now, units 1 and 2 are disabled
    // below.
    const u32 a = std::min(std::min(f.getActiveUnitCount(), TextureUnitCount), MaxUnits);
    for (u32 u = 0; u < a; ++u)
        commitTexEnv(u, f.TexEnv[u]);
    for (u32 u = a; u < Shadow.EnabledTextureUnits; ++u) {
        activateUnit(u);
        glt().Disable(GL_TEXTURE_2D);
    }
    Shadow.EnabledTextureUnits = a;
    if (f.getAlphaTestEnable() != Shadow.AlphaTestEnable) {
        Shadow.AlphaTestEnable = f.getAlphaTestEnable();
        glEnableCap(GL_ALPHA_TEST, Shadow.AlphaTestEnable);
    }
    commitClipPlanes(f);
    commitPointSprites(f);
}

// Plane k of the shader is GL plane k, the same number its equation is sent to.
void CFixedDriver::commitClipPlanes(const SFixedGLShaderFragmentState& f)
{
    for (u32 k = 0; k < MaxUserClipPlanes; ++k) {
        const bool on = f.getClipPlaneEnable(k);
        if (on == Shadow.ClipPlaneEnable[k])
            continue;
        glEnableCap(GL_CLIP_PLANE0 + k, on);
        Shadow.ClipPlaneEnable[k] = on;
    }
}

// Coordinate replacement is state of the active unit: each unit is selected before its value is sent.
void CFixedDriver::commitPointSprites(const SFixedGLShaderFragmentState& f)
{
    // Without the extension GL does not know these enums and would raise an error for each call.
    if (!HasPointSprite)
        return;
    const u32 a = std::min(f.getActiveUnitCount(), 7u);
    u8 m = 0;
    for (u32 u = 0; u <= a && u < MaxUnits; ++u)
        if (f.getCoordReplace(u))
            m |= (u8)(1u << u);
    if (m != 0) {
        if (!Shadow.PointSpriteEnable)
            glt().Enable(GL_POINT_SPRITE_OES);
        Shadow.PointSpriteEnable = true;
        for (u32 b = 0; b < MaxUnits && b < TextureUnitCount; ++b) {
            // The exclusive or picks the units whose setting changed: a new mask of 011 against a
            // recorded 001 touches unit 1 alone.
            if (((m ^ Shadow.CoordReplaceMask) >> b) & 1u) {
                activateUnit(b);
                glt().TexEnvi(GL_POINT_SPRITE_OES, GL_COORD_REPLACE_OES, (m >> b) & 1u);
            }
        }
        Shadow.CoordReplaceMask = m;
    } else if (Shadow.PointSpriteEnable) {
        // The replacement mask is kept, because GL also keeps the per-unit values while point
        // sprites are off. The next enable compares against it.
        glt().Disable(GL_POINT_SPRITE_OES);
        Shadow.PointSpriteEnable = false;
    }
}

void CFixedDriver::disableDroppedArrays(u32 dropped)
{
    const auto& gl = glt();
    for (u32 u = 0; u < MaxUnits; ++u) {
        if (!((dropped >> (1 + u)) & 1u))
            continue;
        // GL keeps the switch for the coordinate array per client unit, so the unit must be
        // selected before the disable. Normals and colours have one switch each.
        selectClientUnit(u);
        gl.DisableClientState(GL_TEXTURE_COORD_ARRAY);
    }
    if (dropped & ARRAY_NORMAL)
        gl.DisableClientState(GL_NORMAL_ARRAY);
    if (dropped & ARRAY_COLOR)
        gl.DisableClientState(GL_COLOR_ARRAY);
    EnabledVertexArrays &= ~dropped;
}

void CFixedDriver::restoreClientArrays()
{
    // Sends each switch without consulting the recorded state first, since GL may disagree with
    // it. The client unit cache must already be true here, or selectClientUnit could skip a needed
    // call; restoreShadowState sends that selection just before.
    const auto& gl = glt();
    auto client = [&](GLenum array, bool on) {
        if (on)
            gl.EnableClientState(array);
        else
            gl.DisableClientState(array);
    };
    // Positions are always drawn from an array.
    client(GL_VERTEX_ARRAY, true);
    for (u32 u = 0; u < MaxUnits && u < TextureUnitCount; ++u) {
        selectClientUnit(u);
        client(GL_TEXTURE_COORD_ARRAY, (EnabledVertexArrays >> (1 + u)) & 1u);
    }
    client(GL_NORMAL_ARRAY, (EnabledVertexArrays & ARRAY_NORMAL) != 0);
    client(GL_COLOR_ARRAY, (EnabledVertexArrays & ARRAY_COLOR) != 0);
}

void CFixedDriver::selectClientUnit(u32 unit)
{
    // The client unit, which array calls refer to, is separate from the active unit that
    // activateUnit selects, so it has a cache of its own.
    if (Shadow.ClientActiveUnit == unit)
        return;
    glt().ClientActiveTexture(GL_TEXTURE0 + unit);
    Shadow.ClientActiveUnit = unit;
}

// --- parameters ---------------------------------------------------------------

bool CFixedDriver::drawPass(u8 pass, const CVertexStreams& streams, const u8* attributeMap,
                            const CPrimitiveStream& primitives)
{
    const CFixedGLShader* shader = static_cast<const CFixedGLShader*>(CommittedShader);
    if (!shader)
        return false;
    // Parameters go first because setupArrays uses what they leave behind: ConstantVertexColor,
    // ColorGenLight and ColorGenConstant.
    const u32 pushed = commitCurrentMaterialIndirectParameters(pass, &streams, attributeMap);
    // Setup takes over the pushes and owns the arrays generated next, so it has to outlive the
    // draw call. The one from the previous draw must be gone before this function runs: it would
    // otherwise be destroyed after the new pushes, and its pops would remove the new matrices.
    Setup.reset(new SDrawSetup(this, pushed));
    setupArrays(shader, &streams, attributeMap, primitives, Setup->TexCoords, Setup->Colors);
    return true;
}

u32 CFixedDriver::commitCurrentMaterialIndirectParameters(u8 passIndex, const CVertexStreams* streams,
                                                          const u8* attributeMap)
{
    const CFixedGLShader* shader = static_cast<const CFixedGLShader*>(CommittedShader);
    const SRenderPass* pass = CurrentMaterial->getMaterialRenderer()->getPass(CurrentTechnique, passIndex);
    // GL transforms a light's position and direction by the model-view matrix current at the call.
    // The lights are given in world space, so the view alone is loaded while the parameters are
    // sent. Marking the world dirty makes commitMatrices load view * world again afterwards.
    if (shader->getVertexState()->getLightCount() != 0) {
        glt().LoadMatrixf(Matrices[ETS_VIEW].pointer());
        TransformDirty |= DIRTY_WORLD;
    }
    if (pass->SortedBindings) {
        // The list holds the material's value and resource bindings first and the global ones
        // after them. With 3 value, 2 resource and 1 global binding, the material covers entries 0
        // to 4 and the global manager entry 5.
        const u32 material = (u32)pass->ValueBindingCount + pass->ResourceBindingCount;
        const u32 total = material + pass->GlobalBindingCount;
        commitCurrentMaterialParametersAux(shader, CurrentMaterial, pass->SortedBindings,
                                           pass->SortedBindings + material);
        if (GlobalMaterialParameterManager)
            commitCurrentMaterialParametersAux(shader, GlobalMaterialParameterManager, pass->SortedBindings + material,
                                               pass->SortedBindings + total);
    }
    // Comes last because it replaces the bare view matrix loaded for the lights, and because
    // texture decodes are multiplied onto the texture matrices the bindings have just loaded.
    return commitMatrices(shader, streams, attributeMap);
}

// Walks bindings that pack two ids in one word: the high 16 bits name the source's parameter and
// the low 15 bits the shader's, with bit 15 masked off. 0x00038002 joins source parameter 3 to
// shader parameter 2. An id unknown on either side is skipped. textureMode lets several texture
// matrices share one mode switch, undone after the loop.
template <class Source>
void CFixedDriver::commitCurrentMaterialParametersAux(const CFixedGLShader* shader, const Source* source,
                                                      const u32* first, const u32* last)
{
    bool textureMode = false;
    for (const u32* b = first; b != last; ++b) {
        const SShaderParameterDef* shaderDef = shader->getParameterDef((u16)(*b & 0x7FFF), ESS_VERTEX);
        const SShaderParameterDef* srcDef = sourceDef(*source, (u16)(*b >> 16));
        if (shaderDef && srcDef)
            commitValue(shader, *shaderDef, *srcDef, sourceValues(*source), textureMode);
    }
    if (textureMode)
        glt().MatrixMode(GL_MODELVIEW);
}

template void CFixedDriver::commitCurrentMaterialParametersAux(const CFixedGLShader*, const CMaterial*, const u32*,
                                                               const u32*);
template void CFixedDriver::commitCurrentMaterialParametersAux(const CFixedGLShader*,
                                                               const CGlobalMaterialParameterManager*, const u32*,
                                                               const u32*);

void CFixedDriver::sendMaterialColor(GLenum name, SColor& shadow, SColor c)
{
    if (c.color == shadow.color)
        return;
    shadow = c;
    f32 f[4];
    toFloats(c, f);
    glt().Materialfv(GL_FRONT_AND_BACK, name, f);
}

void CFixedDriver::sendFog(GLenum name, f32& shadow, f32 v)
{
    if (v == shadow)
        return;
    shadow = v;
    glt().Fogf(name, v);
}

void CFixedDriver::commitValue(const CFixedGLShader* shader, const SShaderParameterDef& shaderDef,
                               const SShaderParameterDef& srcDef, const u8* values, bool& textureMode)
{
    const auto& gl = glt();
    // The source definition gives the value's type and byte position, while the shader definition
    // gives the unit, light or plane it is meant for.
    const u8* v = values + srcDef.Index;
    const u32 unit = shaderDef.SubId;
    switch (srcDef.Type) {
    case ESPT_TEXTURE: {
        boost::intrusive_ptr<ITexture> texture = detail::getTextureParameter(values, srcDef, this);
        ITexture* use = texture.get();
        // A texture that is not ready is replaced by its low-resolution substitute, if it has one.
        // The parameters are copied first so the substitute is sampled with the same settings. A
        // null texture leaves the unit as it is.
        if (use && !use->isReady() && use->getLowResSubstitute()) {
            use->getLowResSubstitute()->copyParametersFrom(texture);
            use = use->getLowResSubstitute().get();
        }
        if (use && unit < MaxUnits)
            setTexture(unit, use, use->getType());
        break;
    }
    case ESPT_TEXTURE_MATRIX:
        if (unit < MaxUnits)
            commitTextureMatrix(unit, loadValue<const core::CMatrix4<float>*>(v), textureMode);
        break;
    case ESPT_TEXTURE_ENV_COLOR: {
        if (unit >= MaxUnits)
            break;
        const SColor c = colorValue(srcDef, v);
        if (c.color == Shadow.TexEnvColor[unit].color)
            break;
        activateUnit(unit);
        f32 f[4];
        toFloats(c, f);
        gl.TexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, f);
        Shadow.TexEnvColor[unit] = c;
        break;
    }
    case ESPT_AMBIENT_COLOR: sendMaterialColor(GL_AMBIENT, Shadow.MaterialAmbient, colorValue(srcDef, v)); break;
    case ESPT_DIFFUSE_COLOR:
        // Only a lit shader without colour material takes its diffuse colour from the GL material.
        // Otherwise the value is kept as the constant vertex colour, which setupArrays sends when
        // the shader wants colours but no stream supplies them.
        if (shader->getVertexState()->getLightCount() != 0 && !shader->getVertexState()->getColorMaterialEnable())
            sendMaterialColor(GL_DIFFUSE, Shadow.MaterialDiffuse, colorValue(srcDef, v));
        else
            ConstantVertexColor = colorValue(srcDef, v);
        break;
    case ESPT_SPECULAR_COLOR: sendMaterialColor(GL_SPECULAR, Shadow.MaterialSpecular, colorValue(srcDef, v)); break;
    case ESPT_EMISSION_COLOR: sendMaterialColor(GL_EMISSION, Shadow.MaterialEmission, colorValue(srcDef, v)); break;
    case ESPT_SHININESS: {
        const f32 s = loadValue<f32>(v);
        if (s != Shadow.MaterialShininess) {
            Shadow.MaterialShininess = s;
            gl.Materialf(GL_FRONT_AND_BACK, GL_SHININESS, s);
        }
        break;
    }
    case ESPT_ALPHA_REF: {
        const f32 ref = loadValue<f32>(v);
        const u32 func = shader->getFragmentState()->getAlphaFunc();
        // One GL call takes both the function, which comes from the shader, and the reference,
        // which comes from the material, so a change in either sends the pair.
        if (ref != Shadow.AlphaRef || func != Shadow.AlphaFunc) {
            Shadow.AlphaRef = ref;
            Shadow.AlphaFunc = func;
            gl.AlphaFunc(CompareFuncMap[func & 7u], ref);
        }
        break;
    }
    case ESPT_COLORGEN_CONSTANT_COLOR: ColorGenConstant = colorValue(srcDef, v); break;
    case ESPT_LIGHT: {
        const CLight* light = loadValue<const CLight*>(v);
        if (!light)
            break;
        // Without colour generation the light feeds a GL light. Otherwise it is just remembered,
        // and setupArrays turns it into vertex colours for the draw.
        if (ColorGen == ECG_NONE)
            commitLightParameter(shaderDef.SubId, light, (E_SHADER_PARAMETER_TYPE)shaderDef.Type);
        else
            ColorGenLight = light;
        break;
    }
    case ESPT_SCENE_AMBIENT_LIGHT: {
        f32 c[4];
        // Float colours are copied directly, since the way through colorValue would cut them to 8
        // bits per channel.
        if (srcDef.ValueType == ESPVT_COLORF)
            std::memcpy(c, v, sizeof(c));
        else
            toFloats(colorValue(srcDef, v), c);
        if (differs(c, Shadow.LightModelAmbient, 4, 0.000001f)) {
            std::memcpy(Shadow.LightModelAmbient, c, sizeof(c));
            gl.LightModelfv(GL_LIGHT_MODEL_AMBIENT, c);
        }
        break;
    }
    case ESPT_FOG_DENSITY: sendFog(GL_FOG_DENSITY, Shadow.FogDensity, loadValue<f32>(v)); break;
    case ESPT_FOG_START_END:
        sendFog(GL_FOG_START, Shadow.FogStart, loadValue<f32>(v));
        // Start and end are stored as two floats in a row, so the end lies 4 bytes further on.
        sendFog(GL_FOG_END, Shadow.FogEnd, loadValue<f32>(v + 4));
        break;
    case ESPT_FOG_COLOR: {
        const SColor c = colorValue(srcDef, v);
        if (c.color != Shadow.FogColor.color) {
            Shadow.FogColor = c;
            f32 f[4];
            toFloats(c, f);
            gl.Fogfv(GL_FOG_COLOR, f);
        }
        break;
    }
    case ESPT_CLIP_PLANE:
        // Sent without a shadow comparison: GL transforms the equation by the model-view matrix
        // current at the call, so equal numbers can describe a different plane.
        if (unit < MaxUserClipPlanes) {
            f32 eq[4];
            std::memcpy(eq, v, sizeof(eq));
            gl.ClipPlanef(GL_CLIP_PLANE0 + unit, eq);
        }
        break;
    default: break;
    }
}

void CFixedDriver::commitTextureMatrix(u32 unit, const core::CMatrix4<float>* m, bool& textureMode)
{
    const core::CMatrix4<float>& t = m ? *m : core::IdentityMatrix;
    const bool identity = t.getDefinitelyIdentityMatrix();
    // Relies on the matrix's own flag, not on its elements. An identity without the flag is loaded
    // in full, which costs a call but changes nothing on screen.
    if (identity && ((IdentityTextureMatrices >> unit) & 1u))
        return;
    activateUnit(unit);
    if (!textureMode)
        glt().MatrixMode(GL_TEXTURE);
    // Tells the caller that the mode is now GL_TEXTURE, so that it can go back to GL_MODELVIEW
    // once its last binding is done.
    textureMode = true;
    if (identity) {
        glt().LoadIdentity();
        IdentityTextureMatrices |= (u8)(1u << unit);
        return;
    }
    // The source is a 2D transform whose translation sits in the third column, at 8 and 9. GL
    // multiplies the fourth column by q, normally 1, so the translation moves to 12 and 13: t[8] =
    // 0.25 shifts s by 0.25.
    const f32 full[16] = {t[0], t[1], 0, 0, t[4], t[5], 0, 0, 0, 0, 1, 0, t[8], t[9], 0, 1};
    glt().LoadMatrixf(full);
    IdentityTextureMatrices &= (u8)~(1u << unit);
}

void CFixedDriver::commitLightParameter(u8 l, const CLight* light, E_SHADER_PARAMETER_TYPE type)
{
    // A light number beyond the shadow array or a null light is ignored, leaving that GL light as
    // it was.
    if (l >= MaxLights || !light)
        return;
    const auto& gl = glt();
    SLightShadow& s = Shadow.Lights[l];
    const GLenum name = GL_LIGHT0 + l;
    const core::CMatrix4<float>& m = light->getTransformation();
    auto sendIfChanged = [&](GLenum what, f32& shadow, f32 v) {
        if (v != shadow) {
            shadow = v;
            gl.Lightf(name, what, v);
        }
    };
    auto sendColor = [&](GLenum what, f32* shadow, const SColorf& c) {
        const f32 f[4] = {c.r, c.g, c.b, c.a};
        std::memcpy(shadow, f, sizeof(f));
        gl.Lightfv(name, what, f);
    };
    switch (type) {
    case ESPT_LIGHT_POSITION: {
        const bool directional = light->Type == ELT_DIRECTIONAL;
        // A directional light passes the third column of its matrix with w = 0, which GL takes as
        // a direction; other types pass their translation with w = 1. Position and direction are
        // sent each time, because the same numbers give another eye-space result once the view has
        // changed.
        const f32 p[4] = {directional ? m[8] : m[12], directional ? m[9] : m[13], directional ? m[10] : m[14],
                          directional ? 0.f : 1.f};
        std::memcpy(s.Position, p, sizeof(p));
        gl.Lightfv(name, GL_POSITION, p);
        break;
    }
    case ESPT_LIGHT_DIRECTION: {
        const f32 d[3] = {m[8], m[9], m[10]};
        std::memcpy(s.SpotDirection, d, sizeof(d));
        gl.Lightfv(name, GL_SPOT_DIRECTION, d);
        break;
    }
    case ESPT_LIGHT_ATTENUATION:
        sendIfChanged(GL_CONSTANT_ATTENUATION, s.Attenuation[0], light->Attenuation.X);
        sendIfChanged(GL_LINEAR_ATTENUATION, s.Attenuation[1], light->Attenuation.Y);
        sendIfChanged(GL_QUADRATIC_ATTENUATION, s.Attenuation[2], light->Attenuation.Z);
        break;
    case ESPT_LIGHT_AMBIENT_COLOR: sendColor(GL_AMBIENT, s.Ambient, light->AmbientColor); break;
    case ESPT_LIGHT_DIFFUSE_COLOR: sendColor(GL_DIFFUSE, s.Diffuse, light->DiffuseColor); break;
    case ESPT_LIGHT_SPECULAR_COLOR: sendColor(GL_SPECULAR, s.Specular, light->SpecularColor); break;
    case ESPT_LIGHT_SPOT_EXPONENT:
        // Only spot lights have a cone. For other types an exponent of 0 and a cutoff of 180 are
        // GL's values for light spreading evenly, and they also clear what a spot light left in
        // this slot.
        sendIfChanged(GL_SPOT_EXPONENT, s.SpotExponent, light->Type == ELT_SPOT ? light->Falloff : 0.f);
        break;
    case ESPT_LIGHT_SPOT_CUTOFF:
        sendIfChanged(GL_SPOT_CUTOFF, s.SpotCutoff, light->Type == ELT_SPOT ? light->OuterConeAngle : 180.f);
        break;
    default: break;
    }
}

// --- restore ------------------------------------------------------------------

void CFixedDriver::restoreShadowState()
{
    const auto& gl = glt();
    // The unit selections first: what follows goes through their caches.
    resendTextureUnitState();
    // Sent directly, because selectClientUnit would compare with the cache and skip the call.
    gl.ClientActiveTexture(GL_TEXTURE0 + Shadow.ClientActiveUnit);
    restoreClientArrays();
    // Foreign code may have loaded any matrix: every one is sent again at the next draw.
    gl.MatrixMode(GL_MODELVIEW);
    TransformDirty = DIRTY_VIEW | DIRTY_WORLD | DIRTY_PROJECTION;
    IdentityTextureMatrices = 0;
    glEnableCap(GL_LIGHTING, Shadow.LightingEnable);
    for (u32 i = 0; i < getMaxLightCount() && i < MaxLights; ++i)
        glEnableCap(GL_LIGHT0 + i, i < Shadow.EnabledLights);
    gl.LightModelfv(GL_LIGHT_MODEL_AMBIENT, Shadow.LightModelAmbient);
    gl.LightModelf(GL_LIGHT_MODEL_TWO_SIDE, Shadow.LightModelTwoSide ? 1.f : 0.f);
    glEnableCap(GL_NORMALIZE, Shadow.NormalizeEnable);
    glEnableCap(GL_COLOR_MATERIAL, Shadow.ColorMaterialEnable);
    gl.ShadeModel(Shadow.ShadeModel == ESM_FLAT ? GL_FLAT : GL_SMOOTH);
    glEnableCap(GL_FOG, Shadow.FogEnable);
    // With EFM_NONE there is no mode to send, and fog has just been disabled above.
    if (Shadow.FogMode != EFM_NONE)
        gl.Fogf(GL_FOG_MODE, (f32)FogModeMap[Shadow.FogMode & 3u]);
    gl.Hint(GL_FOG_HINT, mapTo(RenderHintMap, Shadow.FogHint));
    gl.Fogf(GL_FOG_START, Shadow.FogStart);
    gl.Fogf(GL_FOG_END, Shadow.FogEnd);
    gl.Fogf(GL_FOG_DENSITY, Shadow.FogDensity);
    disableTextures(0);
    for (u32 u = 0; u < TextureUnitCount && u < MaxUnits; ++u) {
        activateUnit(u);
        glEnableCap(GL_TEXTURE_2D, u < Shadow.EnabledTextureUnits);
        const SFixedGLShaderTexEnv& env = Shadow.TexEnv[u];
        gl.TexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, (GLint)mapTo(TexEnvModeMap, env.EnvMode));
        // env is the shadow entry of the active unit itself, so an ordinary comparison would find
        // no difference and send nothing. force sends the full combiner, and the write-back stores
        // the same values again.
        sendTexEnvCombiner(env, true);
        if (hasExtension(EGLE_EXT_texture_lod_bias))
            gl.TexEnvf(GL_TEXTURE_FILTER_CONTROL_EXT, GL_TEXTURE_LOD_BIAS_EXT, UnitLODBias[u]);
    }
    for (u32 k = 0; k < MaxUserClipPlanes; ++k)
        glEnableCap(GL_CLIP_PLANE0 + k, Shadow.ClipPlaneEnable[k]);
    glEnableCap(GL_ALPHA_TEST, Shadow.AlphaTestEnable);
    gl.AlphaFunc(CompareFuncMap[Shadow.AlphaFunc & 7u], Shadow.AlphaRef);
    if (HasPointSprite) {
        glEnableCap(GL_POINT_SPRITE_OES, Shadow.PointSpriteEnable);
        for (u32 u = 0; u < MaxUnits && u < TextureUnitCount; ++u) {
            activateUnit(u);
            const bool on = u < Shadow.EnabledTextureUnits && ((Shadow.CoordReplaceMask >> u) & 1u);
            gl.TexEnvi(GL_POINT_SPRITE_OES, GL_COORD_REPLACE_OES, on ? 1 : 0);
        }
    }
    restoreRenderState();
}

} // namespace video
} // namespace eng
