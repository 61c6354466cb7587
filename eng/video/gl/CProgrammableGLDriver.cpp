/*
 * Feeds GLSL programs for each draw: material, global, light and transformation state become
 * uniforms, and vertex streams become attribute arrays. setTransform stores matrices and marks the
 * derived ones dirty, and getDerivedMatrix recomputes one when a parameter asks for it. Value
 * parameters go out through commitValueBindings; drawPass then sends resources, globals and
 * automatic parameters and sets up the arrays, so a shader must be committed before it.
 * EnabledVertexArrays has to mirror GL because only differences are sent, and restoreShadowState
 * re-sends the remembered state when GL no longer matches it.
 */
#include "eng/video/gl/CProgrammableGLDriver.h"

#include "eng/core/ProcessBuffer.h"
#include "eng/os/Timer.h"
#include "eng/video/CGlobalMaterialParameterManager.h"
#include "eng/video/CLight.h"
#include "eng/video/CMaterial.h"
#include "eng/video/CMaterialRenderer.h"
#include "eng/video/gl/CCommonGLDriver.inl"
#include "eng/video/gl/GLParameterSources.h"
#include "eng/video/gl/CCommonGLDriverInit.inl"

#include <cmath>
#include <cstring>
#include <limits>

namespace eng {
namespace video {

// Explicit instantiation: the base template's members for this driver are emitted here, from the
// definitions in the included .inl files.
template class CCommonGLDriver<CProgrammableGLDriverES2, detail::CProgrammableGLFunctionPointerSet>;

namespace {
using glparam::loadValue;
using glparam::sourceDef;
using glparam::sourceValues;

// Indexed by a stream's Type. The zeros at 4 and 5 name no GL type; setupArrays also uses 0 for a
// Type past the end.
const u32 VertexAttributeTypeMap[7] = {GL_BYTE, GL_UNSIGNED_BYTE, GL_SHORT, GL_UNSIGNED_SHORT, 0, 0, GL_FLOAT};

// Value of an attribute that no stream feeds.
const float* defaultAttributeValue(u32 attribute)
{
    // W is 1 in all of them, so a missing colour is opaque white and a missing position is the
    // origin as a point. Tangent, binormal and normal default to the X, Y and Z axes and so form a
    // frame together.
    static const float Point[4] = {0, 0, 0, 1}, Normal[4] = {0, 0, 1, 1}, White[4] = {1, 1, 1, 1},
                       Tangent[4] = {1, 0, 0, 1}, Binormal[4] = {0, 1, 0, 1};
    if (attribute == EVA_NORMAL)
        return Normal;
    if (attribute == EVA_COLOR0 || attribute == EVA_COLOR1)
        return White;
    if (attribute >= EVA_TANGENT0 && attribute <= EVA_TANGENT3)
        return Tangent;
    if (attribute >= EVA_BINORMAL0 && attribute <= EVA_BINORMAL3)
        return Binormal;
    return Point;
}

// The product that applies first, then second; an identity factor is not multiplied in.
core::CMatrix4<float> product(const core::CMatrix4<float>& first, const core::CMatrix4<float>& second)
{
    // The flag alone decides, not the elements, so code that edits a matrix in place has to clear
    // the flag or its change is skipped here.
    if (first.getDefinitelyIdentityMatrix())
        return second;
    if (second.getDefinitelyIdentityMatrix())
        return first;
    // The factors stand in reverse: operator* applies its right operand first.
    return second * first;
}

core::CMatrix4<float> transposed(const core::CMatrix4<float>& m)
{
    // Starts without contents; the loops below write all sixteen elements.
    core::CMatrix4<float> t(core::CMatrix4<float>::EM4CONST_NOTHING);
    for (u32 r = 0; r < 4; ++r)
        for (u32 c = 0; c < 4; ++c)
            t[4 * c + r] = m[4 * r + c];
    t.setDefinitelyIdentityMatrix(m.getDefinitelyIdentityMatrix());
    return t;
}

// Truncated toward zero, held in range: a plane that is not finite must not make the conversion undefined.
GLint truncatedInRange(float v)
{
    if (std::isnan(v))
        return 0;
    // As a float, 2147483647 rounds up to 2147483648, so this test catches the first value too
    // large for GLint, and positive infinity too. Values in range lose their fraction: 3.9 gives 3
    // and -3.9 gives -3.
    if (v >= 2147483647.f)
        return std::numeric_limits<GLint>::max();
    if (v <= -2147483648.f)
        return std::numeric_limits<GLint>::min();
    return (GLint)v;
}

} // namespace

// All dirty bits start set, so each derived matrix is computed before its first use.
CProgrammableGLDriverES2::CProgrammableGLDriver(IDevice* device)
    : Base(device, new CGLSLShaderManager()), MaxVertexAttributes(0), DirtyMask(0xFFFFFFFFu), NextSamplerUnit(0)
{
}

CProgrammableGLDriverES2::~CProgrammableGLDriver() {}

bool CProgrammableGLDriverES2::initPipeline()
{
    ShaderHandler.initShaderHandler(ShaderManager);
    // Remains 0 if the query writes nothing, and restoreShadowState then touches no attribute
    // array.
    GLint attributes = 0;
    glt().GetIntegerv(GL_MAX_VERTEX_ATTRIBS, &attributes);
    MaxVertexAttributes = attributes < 0 ? 0 : (u32)attributes;
    RenderMode = 2;
    return true;
}

bool CProgrammableGLDriverES2::swapBuffersImpl(int flags)
{
    if (flags)
        clearBuffers(flags);
    return true;
}

void CProgrammableGLDriverES2::setTransform(E_TRANSFORMATION_STATE state, const core::CMatrix4<float>& m)
{
    // Keeps the matrix exactly as passed in. World is restored from here after a quantised draw,
    // and near and far are read from the projection stored here, which the fix-up below does not
    // alter.
    if ((u32)state < 6)
        Matrices[state] = m;
    switch (state) {
    case ETS_VIEW:
        // Runs before View is replaced, so what it submits still sees the old View; the projection
        // case does the same.
        flush();
        View = m;
        DirtyMask |= ViewDirtyMask;
        break;
    case ETS_WORLD:
        World = m;
        DirtyMask |= WorldDirtyMask;
        break;
    case ETS_PROJECTION:
        flush();
        Projection = m;
        fixUpProjectionMatrix(Projection);
        DirtyMask |= ProjectionDirtyMask;
        break;
    default: break;
    }
}

// Brings GL back in line with what the driver remembers. Value parameters are sent again because
// drawPass skips them; samplers and array pointers can wait, since drawPass sets them for its pass
// anyway.
void CProgrammableGLDriverES2::restoreShadowState()
{
    restoreRenderState();
    if (const CGLSLShader* s = static_cast<const CGLSLShader*>(CommittedShader)) {
        const auto& gl = glt();
        gl.UseProgram(s->getGLProgram());
        // The enable mask has 32 bits, and shifting a 32-bit value by 32 or more is undefined.
        const u32 n = MaxVertexAttributes < 32 ? MaxVertexAttributes : 32;
        for (u32 i = 0; i < n; ++i) {
            if ((EnabledVertexArrays >> i) & 1u)
                gl.EnableVertexAttribArray(i);
            else
                gl.DisableVertexAttribArray(i);
        }
        // These indices have no bit in the mask and setupArrays never enables them, so off is
        // their known state.
        for (u32 i = 32; i < MaxVertexAttributes; ++i)
            gl.DisableVertexAttribArray(i);
    }
    disableTextures(0);
    // The technique index is checked against the renderer's count, and a technique without passes
    // has no bindings to send.
    if (CurrentMaterial && CurrentMaterial->getMaterialRenderer() &&
        CurrentTechnique < CurrentMaterial->getMaterialRenderer()->getTechniqueCount()) {
        const CMaterialRenderer& r = *CurrentMaterial->getMaterialRenderer();
        if (r.getTechnique(CurrentTechnique).PassCount)
            commitValueBindings(*r.getPass(CurrentTechnique, 0), *CurrentMaterial);
    }
}

void CProgrammableGLDriverES2::onMaterialDestroyed(CMaterial* material) { IVideoDriver::onMaterialDestroyed(material); }

void CProgrammableGLDriverES2::onShaderDestroyed(IShader* shader)
{
    if (shader == CommittedShader)
        IVideoDriver::onShaderDestroyed(shader);
}

void CProgrammableGLDriverES2::commitShader(IShader* shader)
{
    const CGLSLShader* s = static_cast<const CGLSLShader*>(shader);
    // A null shader selects program 0, which in GL means no program.
    glt().UseProgram(s ? s->getGLProgram() : 0);
}

// Sends the first ValueBindingCount entries of the pass's sorted bindings; drawPass continues from
// there, so the two ranges must meet without a gap.
void CProgrammableGLDriverES2::commitValueBindings(const SRenderPass& pass, const CMaterial& material)
{
    NextSamplerUnit = 0;
    commitCurrentMaterialParametersAux(static_cast<const CGLSLShader*>(pass.Shader), pass, material, 0,
                                       pass.ValueBindingCount);
}

bool CProgrammableGLDriverES2::drawPass(u8 passIndex, const CVertexStreams& streams, const u8* attributeMap,
                                        const CPrimitiveStream&)
{
    const CGLSLShader* shader = static_cast<const CGLSLShader*>(CommittedShader);
    // Without a program object there are no uniforms or attributes to feed, and false reports that
    // the pass was not set up.
    if (!shader || !shader->getGLProgram())
        return false;
    const SRenderPass* pass = CurrentMaterial->getMaterialRenderer()->getPass(CurrentTechnique, passIndex);
    // SortedBindings holds value, resource and global bindings in that order. With 4, 2 and 3 of
    // them, entries 0 to 3 belong to commitValueBindings, 4 and 5 are read from the material here,
    // and 6 to 8 from the globals.
    const u32 resources = (u32)pass->ValueBindingCount + pass->ResourceBindingCount;
    // One numbering of the texture units for the material's and the globals' samplers.
    NextSamplerUnit = 0;
    commitCurrentMaterialParametersAux(shader, *pass, *CurrentMaterial, pass->ValueBindingCount, resources);
    if (GlobalMaterialParameterManager)
        commitCurrentMaterialParametersAux(shader, *pass, *GlobalMaterialParameterManager, resources,
                                           resources + pass->GlobalBindingCount);
    commitCurrentMaterialAutomaticParameters(shader, &streams, attributeMap);
    setupArrays(shader, &streams, attributeMap);
    return true;
}

void CProgrammableGLDriverES2::setupArrays(const CGLSLShader* shader, const CVertexStreams* streams,
                                           const u8* attributeMap)
{
    const auto& gl = glt();
    u32 enabled = 0;
    const IBuffer* previous = nullptr;
    const u8* base = nullptr;
    const SShaderVertexAttributeDef* attributes = shader->getVertexAttributes();
    for (u32 i = 0; i < shader->getVertexAttributeCount(); ++i) {
        const SShaderVertexAttributeDef& a = attributes[i];
        // The map gives the stream index for an engine attribute, 0xFF meaning none. An attribute
        // number above 31 or an index past the record count is treated as unfed as well.
        const u8 s = a.Attribute < 32 ? attributeMap[a.Attribute] : 0xFF;
        const SVertexStream* stream = s != 0xFF && s < streams->getRecordCount() ? &(*streams)[s] : nullptr;
        IBuffer* buffer = stream ? stream->Buffer.get() : nullptr;
        // A memory buffer without data has no address to read from, so it counts as missing. GL
        // uses the constant value only while the array is disabled, which follows below because
        // the attribute's bit stays clear.
        if (!buffer || (buffer->getUsage() == EBU_MEMORY && !buffer->getData())) {
            const float* v = defaultAttributeValue(a.Attribute);
            gl.VertexAttrib4f(a.Index, v[0], v[1], v[2], v[3]);
            continue;
        }
        // Neighbouring attributes from one buffer share its binding and base. VertexAttribPointer
        // records the buffer bound at the time of the call, so the bind has to come before it.
        if (buffer != previous) {
            base = bindVertexBuffer(buffer);
            previous = buffer;
        }
        const u32 type = stream->Type < 7 ? VertexAttributeTypeMap[stream->Type] : 0;
        // Integer data is scaled to the unit range, so an unsigned byte colour of 255 reads as
        // 1.0. Positions and skin indices keep their numbers: index 3 must arrive as 3.0.
        const bool normalized = stream->Type != EVAVT_FLOAT && a.Attribute != EVA_POSITION &&
                                a.Attribute != EVA_SKIN_INDICES;
        gl.VertexAttribPointer(a.Index, stream->Count, type, normalized, stream->Stride,
                                 arrayPointer(base, stream->Offset));
        if (a.Index < 32)
            enabled |= 1u << a.Index;
    }
    // Only arrays whose state differs are switched. With 0101 wanted and 0011 enabled so far, the
    // difference is 0110: array 2 is enabled and array 1 disabled.
    const u32 changed = enabled ^ EnabledVertexArrays;
    for (u32 i = 0; i < 32; ++i) {
        if (!((changed >> i) & 1u))
            continue;
        if ((enabled >> i) & 1u)
            gl.EnableVertexAttribArray(i);
        else
            gl.DisableVertexAttribArray(i);
    }
    EnabledVertexArrays = enabled;
}

// Shared by the material and the global overload; sourceDef and sourceValues hide which of the two
// holds the parameters.
template <class Source>
void CProgrammableGLDriverES2::commitBindings(const CGLSLShader* shader, const SRenderPass& pass, const Source& source,
                                              u32 first, u32 end)
{
    if (!shader || !pass.SortedBindings)
        return;
    for (u32 i = first; i < end; ++i) {
        // The low 15 bits are the shader parameter, bit 15 picks the fragment stage and the high
        // 16 bits are the source parameter. 0x00038002 joins source parameter 3 to fragment
        // parameter 2.
        const u32 b = pass.SortedBindings[i];
        const SShaderParameterDef* shaderDef =
            shader->getParameterDef((u16)(b & 0x7FFF), (b & 0x8000) ? ESS_FRAGMENT : ESS_VERTEX);
        const SShaderParameterDef* srcDef = sourceDef(source, (u16)(b >> 16));
        // If either side has no such parameter, the binding is skipped and the uniform keeps its
        // last value.
        if (shaderDef && srcDef)
            commitValue(shader, *shaderDef, *srcDef, sourceValues(source), NextSamplerUnit);
    }
}

void CProgrammableGLDriverES2::commitCurrentMaterialParametersAux(const CGLSLShader* shader, const SRenderPass& pass,
                                                                  const CMaterial& material, u32 first, u32 end)
{
    commitBindings(shader, pass, material, first, end);
}

void CProgrammableGLDriverES2::commitCurrentMaterialParametersAux(const CGLSLShader* shader, const SRenderPass& pass,
                                                                  const CGlobalMaterialParameterManager& globals,
                                                                  u32 first, u32 end)
{
    commitBindings(shader, pass, globals, first, end);
}

void CProgrammableGLDriverES2::commitValue(const CGLSLShader* shader, const SShaderParameterDef& shaderDef,
                                           const SShaderParameterDef& srcDef, const u8* values, u32& unit)
{
    const auto& gl = glt();
    const GLint location = (GLint)shaderDef.Index;
    // An ArraySize of 0 marks a plain uniform, sent as one element.
    const GLsizei count = (GLsizei)(shaderDef.ArraySize ? shaderDef.ArraySize : 1);
    // srcDef.Index is a byte offset into the value block. The source's ValueType decides how the
    // bytes there are read, so it has to agree with the uniform's GLSL type.
    const u8* v = values + srcDef.Index;
    switch (srcDef.ValueType) {
    case ESPVT_INT: gl.Uniform1iv(location, count, (const GLint*)v); break;
    case ESPVT_INT2: gl.Uniform2iv(location, count, (const GLint*)v); break;
    case ESPVT_INT3: gl.Uniform3iv(location, count, (const GLint*)v); break;
    case ESPVT_INT4: gl.Uniform4iv(location, count, (const GLint*)v); break;
    case ESPVT_FLOAT: gl.Uniform1fv(location, count, (const GLfloat*)v); break;
    case ESPVT_FLOAT2: gl.Uniform2fv(location, count, (const GLfloat*)v); break;
    case ESPVT_FLOAT3: gl.Uniform3fv(location, count, (const GLfloat*)v); break;
    case ESPVT_FLOAT4:
    case ESPVT_COLORF: gl.Uniform4fv(location, count, (const GLfloat*)v); break;
    case ESPVT_FLOAT4X4: {
        core::SScopedProcessArray<float> floats((size_t)count * 16);
        if (!floats)
            break;
        for (GLsizei i = 0; i < count; ++i) {
            // The block stores pointers to matrices, not the matrices, so they are gathered into
            // one contiguous array for GL. A null pointer is sent as identity.
            const core::CMatrix4<float>* m = loadValue<const core::CMatrix4<float>*>(v + i * sizeof(void*));
            std::memcpy(floats.get() + 16 * i, (m ? *m : core::IdentityMatrix).pointer(), 16 * sizeof(float));
        }
        gl.UniformMatrix4fv(location, count, GL_FALSE, floats.get());
        break;
    }
    case ESPVT_SAMPLER2D:
    case ESPVT_SAMPLER3D:
    case ESPVT_SAMPLERCUBE:
    case ESPVT_SAMPLERRECT: commitSamplers(shaderDef, srcDef, values, unit); break;
    case ESPVT_COLOR: {
        core::SScopedProcessArray<float> floats((size_t)count * 4);
        if (!floats)
            break;
        // Colours are stored as four bytes each and sent as floats, 255 becoming 1.0 and 51
        // becoming 0.2.
        for (GLsizei i = 0; i < 4 * count; ++i)
            floats[i] = v[i] * (1.f / 255.f);
        gl.Uniform4fv(location, count, floats.get());
        break;
    }
    case ESPVT_LIGHT: commitLightParameter(shader, loadValue<const CLight*>(v), shaderDef); break;
    default: break;
    }
}

void CProgrammableGLDriverES2::commitSamplers(const SShaderParameterDef& shaderDef, const SShaderParameterDef& srcDef,
                                              const u8* values, u32& unit)
{
    boost::intrusive_ptr<ITexture> texture = detail::getTextureParameter(values, srcDef, this);
    const GLint location = (GLint)shaderDef.Index;
    // A bias parameter is bound to a texture but wants its LOD bias as a float, so it takes no
    // texture unit.
    if (shaderDef.Type == ESPT_TEXTURE_BIAS) {
        glt().Uniform1f(location, texture ? texture->getLODBias() : 0.f);
        return;
    }
    const u32 count = shaderDef.ArraySize ? shaderDef.ArraySize : 1;
    for (u32 i = 0; i < count; ++i) {
        ITexture* use = texture.get();
        // A texture that is not ready is replaced by its low-resolution substitute, which first
        // takes over the texture's parameters so that it is sampled the same way.
        if (use && !use->isReady() && use->getLowResSubstitute()) {
            use->getLowResSubstitute()->copyParametersFrom(texture);
            use = use->getLowResSubstitute().get();
        }
        // With no texture nothing is bound, yet the unit is still counted, so later samplers get
        // units of their own.
        if (use)
            setTexture(unit, use, use->getType());
        glt().Uniform1i(location, (GLint)unit);
        ++unit;
    }
}

const core::CMatrix4<float>& CProgrammableGLDriverES2::getDerivedMatrix(u32 k)
{
    // Computes on demand: setTransform only sets bits, so several matrix changes between draws
    // cost one recomputation for each matrix a shader reads. An index out of range falls back to
    // entry 0 as it stands.
    if (k < DerivedMatrixCount && ((DirtyMask >> k) & 1u))
        recompute(k);
    return Derived[k < DerivedMatrixCount ? k : 0];
}

void CProgrammableGLDriverES2::recompute(u32 k)
{
    DirtyMask &= ~(1u << k);
    const core::CMatrix4<float> WV = product(World, View);
    auto inverse = [&](const core::CMatrix4<float>& m, bool transpose) {
        core::CMatrix4<float> inv;
        // A matrix that cannot be inverted leaves the previous result in place. Its dirty bit is
        // already cleared, so no new attempt follows until the bit is set again.
        if (m.getInverse(inv))
            Derived[k] = transpose ? transposed(inv) : inv;
    };
    // k is the distance of the parameter type from ESPT_MODEL_VIEW_MATRIX, so these cases must
    // keep the order of that enumeration, and the dirty masks must cover every matrix a case
    // reads.
    switch (k) {
    case 0: Derived[k] = WV; break;
    case 1: Derived[k] = product(WV, Projection); break;
    case 2: inverse(World, false); break;
    case 3: inverse(View, false); break;
    case 4: inverse(product(View, Projection), false); break;
    case 5: inverse(WV, false); break;
    case 6: inverse(product(WV, Projection), false); break;
    case 7: inverse(World, true); break;
    case 8: inverse(View, true); break;
    case 9: inverse(product(View, Projection), true); break;
    case 10: inverse(WV, true); break;
    case 11: inverse(product(WV, Projection), true); break;
    case 12: Derived[k] = transposed(World); break;
    case 13: Derived[k] = transposed(View); break;
    case 14: Derived[k] = transposed(WV); break;
    case 15: Derived[k] = transposed(product(WV, Projection)); break;
    case 16: inverse(Projection, false); break;
    case 17: Derived[k] = transposed(Projection); break;
    case 18: inverse(Projection, true); break;
    default: break;
    }
}

void CProgrammableGLDriverES2::commitCurrentMaterialAutomaticParameters(const CGLSLShader* shader,
                                                                        const CVertexStreams* streams,
                                                                        const u8* attributeMap)
{
    bool worldChanged = false;
    const u8 s = attributeMap[EVA_POSITION];
    if (s != 0xFF && (streams->getState() & (CVertexStreams::ES_QUANTIZED_BASE << EVA_POSITION))) {
        // Quantised positions: scale, then offset, then the world transformation.
        const core::vector3d<f32>* d = streams->getDecode(EVA_POSITION);
        // Entry 0 holds the scale and entry 1 the offset. Folding both into World lets the shader
        // use stored positions directly: with an identity World, scale 2 and offset 10, a stored x
        // of 3 becomes 3 * 2 + 10 = 16.
        const float sc[3] = {d[0].X, d[0].Y, d[0].Z}, of[3] = {d[1].X, d[1].Y, d[1].Z};
        core::CMatrix4<float> w = World;
        // The offset goes through the unscaled rows of World, because it is added after scaling.
        // Reading from World and writing to w keeps the two loops independent.
        for (u32 c = 0; c < 4; ++c)
            w[12 + c] = World[12 + c] + of[0] * World[c] + of[1] * World[4 + c] + of[2] * World[8 + c];
        for (u32 r = 0; r < 3; ++r)
            for (u32 c = 0; c < 4; ++c)
                w[4 * r + c] = sc[r] * World[4 * r + c];
        World = w;
        // The copy may have inherited a set identity flag, and product() would then leave the
        // decoding out.
        World.setDefinitelyIdentityMatrix(false);
        DirtyMask |= WorldDirtyMask;
        worldChanged = true;
    }
    for (u32 stage = 0; stage < ESS_COUNT; ++stage) {
        // A stage's automatic parameters occupy its first parameter indices, so counting up to n
        // reaches exactly them.
        const u16 n = shader->getAutomaticParameterCount((E_SHADER_STAGE)stage);
        for (u16 i = 0; i < n; ++i)
            if (const SShaderParameterDef* def = shader->getParameterDef(i, (E_SHADER_STAGE)stage))
                commitAutomatic(*def);
    }
    // World goes back to the caller's matrix so the next draw does not decode twice, and the
    // matrices derived from the decoding one are marked dirty again.
    if (worldChanged) {
        World = Matrices[ETS_WORLD];
        DirtyMask |= WorldDirtyMask;
    }
}

void CProgrammableGLDriverES2::commitAutomatic(const SShaderParameterDef& def)
{
    const auto& gl = glt();
    const GLint location = (GLint)def.Index;
    // Elements go out in storage order, with the translation at 12 to 14 as GL's column-major
    // layout expects. ES 2.0 accepts only GL_FALSE for the transpose argument.
    auto matrix = [&](const core::CMatrix4<float>& m) { gl.UniformMatrix4fv(location, 1, GL_FALSE, m.pointer()); };
    const u32 type = def.Type;
    // These types form one unbroken run that maps straight onto the derived matrix indices.
    if (type >= ESPT_MODEL_VIEW_MATRIX && type <= ESPT_PROJECTION_MATRIX_INVERSE_TRANSPOSE) {
        matrix(getDerivedMatrix(type - ESPT_MODEL_VIEW_MATRIX));
        return;
    }
    const IRenderTarget* top = getCurrentRenderTarget();
    const core::rect<int> vp = top ? top->getViewport() : core::rect<int>(0, 0, 0, 0);
    const int vw = vp.LowerRightCorner.X - vp.UpperLeftCorner.X, vh = vp.LowerRightCorner.Y - vp.UpperLeftCorner.Y;
    switch (type) {
    case ESPT_POINT_SIZE: gl.Uniform1f(location, PointSize); break;
    case ESPT_MODEL_MATRIX: matrix(World); break;
    case ESPT_VIEW_MATRIX: matrix(View); break;
    case ESPT_PROJECTION_MATRIX: matrix(Projection); break;
    case ESPT_CAMERA_NEAR_AND_FAR: {
        const core::CMatrix4<float>& m = Matrices[ETS_PROJECTION];
        // Solves the depth terms for the two planes, using the projection before its fix-up. With
        // near 2 and far 10, m[10] is 10 / 8 = 1.25 and m[14] is -20 / 8 = -2.5, giving 2.5 / 1.25
        // = 2 and 2.5 / 0.25 = 10.
        const float zNear = -m[14] / m[10], zFar = -m[14] / (m[10] - 1.f);
        if (def.ValueType == ESPVT_INT2) {
            const GLint v[2] = {truncatedInRange(zNear), truncatedInRange(zFar)};
            gl.Uniform2iv(location, 1, v);
        } else if (def.ValueType == ESPVT_FLOAT2) {
            const GLfloat v[2] = {zNear, zFar};
            gl.Uniform2fv(location, 1, v);
        }
        break;
    }
    case ESPT_EYE_POSITION:
    case ESPT_EYE_POSITION_OS: {
        // The translation of an inverse view is the eye's position: a view that shifts by (0, 0,
        // -5) has its eye at (0, 0, 5). Index 3 gives it in world space, index 5 in object space.
        const core::CMatrix4<float>& m = getDerivedMatrix(type == ESPT_EYE_POSITION ? 3 : 5);
        if (def.ValueType == ESPVT_FLOAT4)
            gl.Uniform4fv(location, 1, m.pointer() + 12);
        else
            gl.Uniform3fv(location, 1, m.pointer() + 12);
        break;
    }
    case ESPT_VIEWPORT:
        if (def.ValueType == ESPVT_INT4) {
            const GLint v[4] = {vp.UpperLeftCorner.X, vp.UpperLeftCorner.Y, vw, vh};
            gl.Uniform4iv(location, 1, v);
        } else if (def.ValueType == ESPVT_FLOAT4) {
            const GLfloat v[4] = {(float)vp.UpperLeftCorner.X, (float)vp.UpperLeftCorner.Y, (float)vw, (float)vh};
            gl.Uniform4fv(location, 1, v);
        }
        break;
    case ESPT_VIEWPORT_DIMENSIONS:
        if (def.ValueType == ESPVT_INT2) {
            const GLint v[2] = {vw, vh};
            gl.Uniform2iv(location, 1, v);
        } else if (def.ValueType == ESPVT_FLOAT2) {
            const GLfloat v[2] = {(float)vw, (float)vh};
            gl.Uniform2fv(location, 1, v);
        }
        break;
    case ESPT_VIEWPORT_DIMENSIONS_INVERSE:
        if (def.ValueType == ESPVT_FLOAT2) {
            const GLfloat v[2] = {1.f / (float)vw, 1.f / (float)vh};
            gl.Uniform2fv(location, 1, v);
        }
        break;
    case ESPT_TIME: {
        const u32 ms = os::Timer::getTime();
        // An integer uniform receives milliseconds and a float one seconds, so 1500 arrives as
        // 1500 or 1.5.
        if (def.ValueType == ESPVT_INT) {
            const GLint v = (GLint)ms;
            gl.Uniform1iv(location, 1, &v);
        } else if (def.ValueType == ESPVT_FLOAT) {
            gl.Uniform1f(location, (float)ms / 1000.0f);
        }
        break;
    }
    default: break;
    }
}

// A three-component uniform loses w; any other value type leaves the uniform as it was.
void CProgrammableGLDriverES2::uploadVector(const SShaderParameterDef& def, const float v[4])
{
    if (def.ValueType == ESPVT_FLOAT4)
        glt().Uniform4fv((GLint)def.Index, 1, v);
    else if (def.ValueType == ESPVT_FLOAT3)
        glt().Uniform3fv((GLint)def.Index, 1, v);
}

void CProgrammableGLDriverES2::commitLightParameter(const CGLSLShader*, const CLight* light,
                                                    const SShaderParameterDef& def)
{
    if (!light)
        return;
    const core::CMatrix4<float>& T = light->getTransformation();
    const bool directional = light->Type == ELT_DIRECTIONAL;
    switch (def.Type) {
    case ESPT_LIGHT_POSITION: {
        // A directional light has no position, so its direction from elements 8 to 10 is sent with
        // w 0. Other lights send their translation with w 1, which lets a shader tell the two
        // apart by w.
        const float v[4] = {directional ? T[8] : T[12], directional ? T[9] : T[13], directional ? T[10] : T[14],
                            directional ? 0.f : 1.f};
        uploadVector(def, v);
        break;
    }
    case ESPT_LIGHT_POSITION_OS:
    case ESPT_LIGHT_DIRECTION_OS: {
        // Entry 2 is the inverse of World and takes world coordinates to object space.
        const core::CMatrix4<float>& inv = getDerivedMatrix(2);
        float v[4];
        if (directional) {
            // A direction passes through the upper three rows only; the translation in row 12 must
            // not move it.
            for (u32 c = 0; c < 3; ++c)
                v[c] = T[8] * inv[c] + T[9] * inv[4 + c] + T[10] * inv[8 + c];
            v[3] = 0.f;
        } else {
            for (u32 c = 0; c < 4; ++c)
                v[c] = T[12] * inv[c] + T[13] * inv[4 + c] + T[14] * inv[8 + c] + inv[12 + c];
            // All four components are divided by the same length, so the homogeneous point stays
            // the same: (2, 0, 0, 1) becomes about (0.894, 0, 0, 0.447), and x / w is still 2. A
            // zero vector is left alone to avoid dividing by zero.
            const float len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2] + v[3] * v[3]);
            if (len != 0.f)
                for (float& x : v)
                    x /= len;
        }
        uploadVector(def, v);
        break;
    }
    case ESPT_LIGHT_DIRECTION: {
        const float v[4] = {T[8], T[9], T[10], 0.f};
        uploadVector(def, v);
        break;
    }
    case ESPT_LIGHT_ATTENUATION: {
        const float v[3] = {light->Attenuation.X, light->Attenuation.Y, light->Attenuation.Z};
        glt().Uniform3fv((GLint)def.Index, 1, v);
        break;
    }
    case ESPT_LIGHT_AMBIENT_COLOR:
    case ESPT_LIGHT_DIFFUSE_COLOR:
    case ESPT_LIGHT_SPECULAR_COLOR: {
        const SColorf& c = def.Type == ESPT_LIGHT_AMBIENT_COLOR   ? light->AmbientColor
                           : def.Type == ESPT_LIGHT_DIFFUSE_COLOR ? light->DiffuseColor
                                                                  : light->SpecularColor;
        const float v[4] = {c.r, c.g, c.b, c.a};
        uploadVector(def, v);
        break;
    }
    // Falloff and OuterConeAngle are sent as stored, without converting units, so the shader must
    // expect the light's own.
    case ESPT_LIGHT_SPOT_EXPONENT: glt().Uniform1f((GLint)def.Index, light->Falloff); break;
    case ESPT_LIGHT_SPOT_CUTOFF: glt().Uniform1f((GLint)def.Index, light->OuterConeAngle); break;
    default: break;
    }
}

} // namespace video
} // namespace eng
