/*
 * Hands bone transforms to shaders in one of three forms: a matrix array, dual quaternions or a
 * float texture. checkAvailability tells whether a technique's first shader can take a form; at
 * the render step skin then refreshes the cached bone data and writes it into the buffer's
 * material. Quaternions and texture each have a dirty bit in the cache, so several buffers drawn
 * between two changes share one computation. Parameter ids are looked up once per key and kept in
 * Data.
 */
#include "eng/collada/CColladaHardwareSkinTechniques.h"

#include "eng/core/vector4d.h"
#include "eng/video/CTextureManager.h"
#include "eng/video/IShader.h"
#include "eng/video/IVideoDriver.h"

#include <cstring>

namespace eng {
namespace collada {
namespace detail {

namespace {
// The id that lookups return when there is no such parameter.
const u16 kNoParameter = 0xFFFF;

// The hash is taken for the technique the material uses now, so a switch of technique can lead to
// a different entry in Data.
u32 materialKey(const video::CMaterial& material) { return material.getHashCode(material.getTechnique()); }

const video::CMaterialRenderer* rendererOf(const SSkinBuffer& buffer)
{
    return buffer.Material ? buffer.Material->getMaterialRenderer().get() : nullptr;
}

// 120 gives 128, 128 stays 128, and 0 gives 1. n must not exceed 2^31, the largest power of two a
// u32 can hold.
u32 nextPowerOfTwo(u32 n)
{
    u32 p = 1;
    while (p < n)
        p <<= 1;
    return p;
}
} // namespace

bool CColladaHardwareSkinTechniqueBase::readsSkinStreams(const video::STechnique& technique)
{
    // All the skin attribute bits must be present; a plain nonzero test would accept a technique
    // that reads just some of them.
    return (techniqueAttributes(technique) & kSkinAttributes) == kSkinAttributes;
}

const video::IShader* CColladaHardwareSkinTechniqueBase::passZeroShader(const video::STechnique& technique)
{
    // Later passes are not looked at, and a technique without passes gives null.
    return technique.PassCount ? technique.Passes[0].Shader : nullptr;
}

// Although const, this changes the weight buffer the skin points to. Repeated calls return at once
// when the usage is already static, so both checkAvailability and init may call it.
void CColladaHardwareSkinTechniqueBase::useHardwareWeights() const
{
    video::IBuffer* weights = Skin->WeightBuffer.get();
    if (!weights || weights->getUsage() == video::EBU_STATIC)
        return;
    // The device copy was made under the old usage, so it is let go before the usage changes.
    if (weights->getFlags() & video::IBuffer::EF_DEVICE_COPY)
        weights->unbindImpl();
    weights->setUsage(video::EBU_STATIC);
    // Dirty makes sense just for a buffer that still has its data in memory, as there is nothing
    // else to upload from.
    if (weights->getData())
        weights->setFlags(weights->getFlags() | video::IBuffer::EF_DIRTY);
}

void CColladaHardwareSkinTechniqueBase::setWeightMask(video::CMaterial& material, u16 id) const
{
    if (id == kNoParameter)
        return;
    // One component per influence: a count of 2 gives (1, 1, 0, 0), and 4 or more gives all ones.
    // The shader can multiply by this to cancel weights the skin does not use.
    const u8 n = Skin->InfluenceCount;
    material.setParameter(id, 0, core::vector4d<f32>(n > 0 ? 1.f : 0.f, n > 1 ? 1.f : 0.f, n > 2 ? 1.f : 0.f,
                                                     n > 3 ? 1.f : 0.f));
}

int CColladaHardwareSkinTechniqueBase::init(SSkinBuffer& buffer, scene::CMeshBuffer* source,
                                            video::IVideoDriver* driver, bool)
{
    initProxyBuffer(source, buffer, *Skin, driver);
    useHardwareWeights();
    return 0;
}

u32 CColladaHardwareSkinTechniqueBase::onPrepareBufferForRendering(E_PREPARE_BUFFER_STEP step, video::IVideoDriver*,
                                                                   SSkinBuffer& buffer, scene::CMeshBuffer* source)
{
    // Other steps leave the material alone, so the bone values are written when the buffer is
    // about to be drawn.
    if (step == EPBS_RENDER)
        skin(buffer, source);
    return 16;
}

// Matrix palette.

bool CColladaHardwareMatrixSkinTechnique::checkAvailability(const video::STechnique& technique) const
{
    // The null test on the shader must stay ahead of the parameter lookup in the condition below,
    // which relies on short-circuit evaluation.
    const video::IShader* shader = passZeroShader(technique);
    if (!readsSkinStreams(technique) || !shader ||
        shader->getParameterID(video::ESPT_BONE_MATRICES, video::ESS_VERTEX) == kNoParameter)
        return false;
    // Reached after all tests have passed, so a rejected technique leaves the weight buffer as it
    // was.
    useHardwareWeights();
    return true;
}

void CColladaHardwareMatrixSkinTechnique::skin(SSkinBuffer& buffer, scene::CMeshBuffer*)
{
    prepareCache();
    const video::CMaterialRenderer* renderer = rendererOf(buffer);
    if (!renderer)
        return;
    // Keyed by the renderer's id, since both parameter ids come from the renderer; buffers with
    // the same renderer share one entry.
    auto found = Data.find(renderer->getID());
    if (found == Data.end())
        found = Data.emplace(renderer->getID(),
                             SHardwareData{renderer->getParameterID(video::ESPT_BONE_MATRICES),
                                           renderer->getParameterID(video::ESPT_WEIGHT_MASK)})
                    .first;
    // Matrix i goes to array element i, so the shader must index its array in the skin's bone
    // order.
    for (u32 i = 0; i < Cache->SkinningMatrices.size(); ++i)
        buffer.Material->setParameter(found->second.BoneMatrices, i, Cache->SkinningMatrices[i]);
    setWeightMask(*buffer.Material, found->second.WeightMask);
}

// Dual quaternions.

bool CColladaHardwareQuatSkinTechnique::checkAvailability(const video::STechnique& technique) const
{
    const video::IShader* shader = passZeroShader(technique);
    if (!readsSkinStreams(technique) || !shader)
        return false;
    const u16 first = shader->getParameterID(video::ESPT_BONE_QUATERNIONS, video::ESS_VERTEX);
    if (first == kNoParameter)
        return false;
    // Both halves of the dual quaternion have the same parameter type, so the second search starts
    // just after the first hit. Their SubIds must differ, or real and dual part could not be told
    // apart.
    const u16 second = shader->getParameterID(video::ESPT_BONE_QUATERNIONS, video::ESS_VERTEX, u16(first + 1));
    if (second == kNoParameter || shader->getParameterDef(first, video::ESS_VERTEX)->SubId ==
                               shader->getParameterDef(second, video::ESS_VERTEX)->SubId)
        return false;
    useHardwareWeights();
    return true;
}

void CColladaHardwareQuatSkinTechnique::prepareCache()
{
    if (!(Cache->DirtyFlags & SSkinCache::ED_DUAL_QUATERNIONS))
        return;
    preparePtrCache();
    const u32 bones = Skin->getBoneCount();
    Cache->DualQuaternions.resize(bones);
    for (u32 i = 0; i < bones; ++i) {
        const core::CMatrix4<f32> m = skinningMatrix(i);
        core::dual_quaternion& dq = Cache->DualQuaternions[i];
        // Takes the rotation of the matrix. A dual quaternion holds rotation and translation, so
        // scale in a bone matrix is not carried over.
        dq.real = m;
        const core::quaternion& q = dq.real;
        const f32 tx = m[12], ty = m[13], tz = m[14];
        // The dual part is half the product of the translation, taken as a quaternion with W 0,
        // and q. With no rotation, q = (0, 0, 0, 1), and translation (2, 0, 0), it becomes (1, 0,
        // 0, 0).
        dq.dual.X = 0.5f * (tx * q.W + ty * q.Z - tz * q.Y);
        dq.dual.Y = 0.5f * (ty * q.W + tz * q.X - tx * q.Z);
        dq.dual.Z = 0.5f * (tz * q.W + tx * q.Y - ty * q.X);
        dq.dual.W = -0.5f * (tx * q.X + ty * q.Y + tz * q.Z);
    }
    // Clears this form's bit and no other, so the bone texture keeps its own state.
    Cache->DirtyFlags &= ~u32(SSkinCache::ED_DUAL_QUATERNIONS);
}

void CColladaHardwareQuatSkinTechnique::skin(SSkinBuffer& buffer, scene::CMeshBuffer*)
{
    prepareCache();
    const video::CMaterialRenderer* renderer = rendererOf(buffer);
    if (!renderer)
        return;
    const u32 key = materialKey(*buffer.Material);
    auto found = Data.find(key);
    if (found == Data.end()) {
        SHardwareData data{{kNoParameter, kNoParameter}, renderer->getParameterID(video::ESPT_WEIGHT_MASK)};
        const u16 first = renderer->getParameterID(video::ESPT_BONE_QUATERNIONS);
        // The second search is skipped if the first failed, because 0xFFFF + 1 is no usable start.
        const u16 second = first == kNoParameter ? kNoParameter : renderer->getParameterID(video::ESPT_BONE_QUATERNIONS, first + 1);
        // SubId 0 is the real part and 1 the dual part. Sorting by SubId makes the order in which
        // the shader declares them irrelevant.
        for (u16 id : {first, second})
            if (id != kNoParameter && renderer->getParameterDefs()[id].SubId < 2)
                data.Quaternions[renderer->getParameterDefs()[id].SubId] = id;
        found = Data.emplace(key, data).first;
    }
    for (u32 i = 0; i < Cache->DualQuaternions.size(); ++i) {
        const core::dual_quaternion& dq = Cache->DualQuaternions[i];
        buffer.Material->setParameter(found->second.Quaternions[0], i,
                                      core::vector4d<f32>(dq.real.X, dq.real.Y, dq.real.Z, dq.real.W));
        buffer.Material->setParameter(found->second.Quaternions[1], i,
                                      core::vector4d<f32>(dq.dual.X, dq.dual.Y, dq.dual.Z, dq.dual.W));
    }
    setWeightMask(*buffer.Material, found->second.WeightMask);
}

// Bones in a texture.

bool CColladaHardwareTextureSkinTechnique::checkAvailability(const video::STechnique& technique) const
{
    const video::IShader* shader = passZeroShader(technique);
    // Either stage may read the texture, so finding the parameter in one of them is enough.
    if (!readsSkinStreams(technique) || !shader ||
        (shader->getParameterID("bone_texture", video::ESS_VERTEX) == kNoParameter &&
         shader->getParameterID("bone_texture", video::ESS_FRAGMENT) == kNoParameter))
        return false;
    useHardwareWeights();
    return true;
}

int CColladaHardwareTextureSkinTechnique::init(SSkinBuffer& buffer, scene::CMeshBuffer* source,
                                               video::IVideoDriver* driver, bool perDraw)
{
    // Kept because makeBoneTexture receives no driver. init must therefore run before the first
    // skin call, or no texture can be made.
    Driver = driver;
    return CColladaHardwareSkinTechniqueBase::init(buffer, source, driver, perDraw);
}

bool CColladaHardwareTextureSkinTechnique::makeBoneTexture()
{
    // A bone's 16 floats fill four RGBA texels, so 30 bones need 120. A texture that is already
    // wide enough is kept.
    const u32 texels = 4 * Skin->getBoneCount();
    if (Cache->BoneTexture && Cache->BoneTexture->getSize().Width >= texels)
        return true;
    video::CTextureManager* textures = Driver ? Driver->getTextureManager() : nullptr;
    video::releaseTexture(Driver, Cache->BoneTexture);
    if (!textures || !texels)
        return false;
    // The texels are raw numbers, for which averaged smaller levels are useless. The driver's
    // option is switched off for this one texture and restored before the result is tested, so a
    // failure doesn't leave it off.
    const bool mipmaps = Driver->getOption(video::IVideoDriver::EO_MIPMAP_GENERATION);
    if (mipmaps)
        Driver->setOption(video::IVideoDriver::EO_MIPMAP_GENERATION, false);
    // Where widths must be powers of two, 120 texels become 128 and the last 8 stay unused.
    const u32 width =
        Driver->hasCapability(video::IVideoDriver::EC_NON_POWER_OF_TWO_TEXTURES) ? texels : nextPowerOfTwo(texels);
    Cache->BoneTexture = textures->addTexture(core::dimension2d<int>(int(width), 1), "TextureSkin",
                                              video::EPF_RGBA32F, false);
    if (mipmaps)
        Driver->setOption(video::IVideoDriver::EO_MIPMAP_GENERATION, true);
    if (!Cache->BoneTexture)
        return false;
    // Any filtering would blend neighbouring matrix values.
    Cache->BoneTexture->setMinFilter(video::ETFT_NEAREST);
    Cache->BoneTexture->setMagFilter(video::ETFT_NEAREST);
    // The distance between texel starts in texture coordinates, 1/128 = 0.0078125 for a width of
    // 128; skin passes it to the shader.
    TexelWidth = 1.0f / f32(width);
    return true;
}

void CColladaHardwareTextureSkinTechnique::prepareCache()
{
    if (!(Cache->DirtyFlags & SSkinCache::ED_BONE_TEXTURE))
        return;
    preparePtrCache();
    // On failure here or in map, the dirty bit stays set, so the next call tries again.
    if (!makeBoneTexture())
        return;
    f32* texels = static_cast<f32*>(Cache->BoneTexture->map(video::EBMA_WRITE));
    if (!texels)
        return;
    for (u32 i = 0; i < Skin->getBoneCount(); ++i) {
        const core::CMatrix4<f32> m = skinningMatrix(i);
        // Bone 3 starts at float 48, which is texel 12.
        std::memcpy(texels + 16 * size_t(i), m.pointer(), 16 * sizeof(f32));
    }
    Cache->BoneTexture->unmap();
    Cache->DirtyFlags &= ~u32(SSkinCache::ED_BONE_TEXTURE);
}

void CColladaHardwareTextureSkinTechnique::skin(SSkinBuffer& buffer, scene::CMeshBuffer*)
{
    prepareCache();
    const video::CMaterialRenderer* renderer = rendererOf(buffer);
    if (!renderer)
        return;
    const u32 key = materialKey(*buffer.Material);
    auto found = Data.find(key);
    if (found == Data.end()) {
        // The typed parameter wins; the name is the fallback and matches what checkAvailability
        // looks for.
        u16 texture = renderer->getParameterID(video::ESPT_BONE_TEXTURE);
        if (texture == kNoParameter)
            texture = renderer->getParameterID("bone_texture");
        found = Data.emplace(key, SHardwareData{texture, renderer->getParameterID(video::ESPT_BONE_TEXTURE_PARAMS),
                                                renderer->getParameterID(video::ESPT_WEIGHT_MASK)})
                    .first;
    }
    // Without a texture both texture parameters keep their old values, while the weight mask is
    // still set.
    if (Cache->BoneTexture) {
        buffer.Material->setParameter(found->second.BoneTexture, 0, Cache->BoneTexture);
        buffer.Material->setParameter(found->second.BoneTextureParams, 0, TexelWidth);
    }
    setWeightMask(*buffer.Material, found->second.WeightMask);
}

} // namespace detail
} // namespace collada
} // namespace eng
