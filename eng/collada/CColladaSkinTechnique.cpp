/*
 * Prepares what the skinning techniques share: bone matrices, a world-space box and the proxy
 * buffer they draw through. Bone scope ids become pointers to the bones' transformations, and
 * these become skinning matrices; both stages are skipped while their bit in the cache's
 * DirtyFlags is clear, so code that moves or replaces bones has to set the bit again. The box
 * reads the pointers but not the skinning matrices. initProxyBuffer() works apart from that cache,
 * joining the source's streams to the skin's weight buffer.
 */
#include "eng/collada/CColladaSkinTechnique.h"

#include "eng/os/Printer.h"
#include "eng/scene/ISceneNode.h"
#include "eng/video/IShader.h"
#include "eng/video/IVideoDriver.h"

#include <limits>

namespace eng {
namespace core {

// Applies b first, then a, with the translation in elements 12 to 14. Both are taken as affine: if
// a moves by (10, 0, 0) and b by (1, 2, 3), the result moves by (11, 2, 3).
CMatrix4<f32> operator*(const CMatrix4<f32>& a, const collada::SMatrix& b)
{
    CMatrix4<f32> r(CMatrix4<f32>::EM4CONST_NOTHING);
    // This shortcut copies b whole, even elements 3, 7, 11 and 15, which the path below does not
    // read but sets to 0, 0, 0 and 1.
    if (a.getDefinitelyIdentityMatrix()) {
        for (u32 i = 0; i < 16; ++i)
            r[i] = b[i];
        return r;
    }
    for (u32 c = 0; c < 3; ++c)
        for (u32 row = 0; row < 3; ++row)
            r[4 * c + row] = a[row] * b[4 * c] + a[4 + row] * b[4 * c + 1] + a[8 + row] * b[4 * c + 2];
    for (u32 row = 0; row < 3; ++row)
        r[12 + row] = a[12 + row] + a[row] * b[12] + a[4 + row] * b[13] + a[8 + row] * b[14];
    r[3] = r[7] = r[11] = 0;
    r[15] = 1;
    return r;
}

} // namespace core

namespace collada {
namespace detail {

namespace {
const u32 kProxyExtra = kSkinAttributes | (1u << video::EVA_COLOR0);
const u32 kFromSource = ~kSkinAttributes;
} // namespace

u32 techniqueAttributes(const video::STechnique& technique)
{
    u32 mask = 0;
    for (u8 p = 0; p < technique.PassCount; ++p)
        if (technique.Passes[p].Shader)
            mask |= technique.Passes[p].Shader->getVertexAttributeMask();
    return mask;
}

void IColladaSkinTechnique::preparePtrCache()
{
    if (!(Cache->DirtyFlags & SSkinCache::ED_BONE_POINTERS))
        return;
    const u32 bones = Skin->getBoneCount();
    Cache->BonePointers.assign(bones, nullptr);
    // Without a node or a matching bone the entry stays null, which boneMatrix() turns into the
    // identity. Addresses are kept rather than copies, so later bone movement shows through
    // without a new lookup.
    for (u32 i = 0; i < bones && Node; ++i)
        if (scene::ISceneNode* bone = Node->getSceneNodeFromScopeID(Skin->BoneScopeIds[i].c_str()))
            Cache->BonePointers[i] = &bone->getAbsoluteTransformation();
    Cache->DirtyFlags &= ~u32(SSkinCache::ED_BONE_POINTERS);
}

const core::CMatrix4<f32>& IColladaSkinTechnique::boneMatrix(u32 bone) const
{
    static const core::CMatrix4<f32> identity;
    const core::CMatrix4<f32>* m = bone < Cache->BonePointers.size() ? Cache->BonePointers[bone] : nullptr;
    return m ? *m : identity;
}

core::CMatrix4<f32> IColladaSkinTechnique::skinningMatrix(u32 bone) const
{
    return (boneMatrix(bone) * Skin->InverseBindMatrices[bone]) * Skin->BindShapeMatrix;
}

void IColladaSkinTechnique::prepareSkinningMatrices()
{
    if (!(Cache->DirtyFlags & SSkinCache::ED_SKINNING_MATRICES))
        return;
    // The matrices read through the bone pointers, so these have to be current first.
    preparePtrCache();
    const u32 bones = Skin->getBoneCount();
    Cache->SkinningMatrices.resize(bones);
    for (u32 i = 0; i < bones; ++i)
        Cache->SkinningMatrices[i] = skinningMatrix(i);
    Cache->DirtyFlags &= ~u32(SSkinCache::ED_SKINNING_MATRICES);
}

core::aabbox3d<f32> IColladaSkinTechnique::computeBoundingBox()
{
    preparePtrCache();
    const f32 big = std::numeric_limits<f32>::max();
    // Starts inside out so that the first point sets both corners; with no bones it is returned
    // like this.
    core::aabbox3d<f32> box(big, big, big, -big, -big, -big);
    const u32 bones = Skin->getBoneCount();
    for (u32 i = 0; i < bones; ++i) {
        const core::CMatrix4<f32>& m = boneMatrix(i);
        if (Skin->HasBoneBoxes) {
            const f32* b = &Skin->BoneBoxes[size_t(i) * 6];
            core::aabbox3d<f32> bone(b[0], b[1], b[2], b[3], b[4], b[5]);
            m.transformBox(bone);
            box.addInternalPoint(bone.MaxEdge);
            box.addInternalPoint(bone.MinEdge);
        } else {
            box.addInternalPoint(m.getTranslation());
        }
    }
    Cache->DirtyFlags &= ~u32(SSkinCache::ED_BOUNDING_BOX);
    return box;
}

scene::CMeshBuffer* IColladaSkinTechnique::initProxyBuffer(scene::CMeshBuffer* source, SSkinBuffer& buffer,
                                                            SSkin& skin, video::IVideoDriver* driver)
{
    if (!source || !source->VertexStreams)
        return nullptr;
    const boost::intrusive_ptr<video::CVertexStreams>& from = source->VertexStreams;
    // A primitive range may reach past the stream's vertex count: with a count of 100 and a
    // VertexEnd of 120, bone data for 120 vertices is required.
    const u32 vertices = std::max(from->getVertexCount(), source->PrimitiveStream.VertexEnd);
    const u32 stride = skin.getVertexStride();
    // The product is taken in 64 bits so that a large count can't wrap and pass the test.
    if (u64(vertices) * stride > skin.VertexData.size()) {
        os::Printer::logf(ELL_ERROR, "skin: %u vertices but bone data for %u", (unsigned)vertices,
                          (unsigned)(skin.VertexData.size() / stride));
        return nullptr;
    }
    if (!buffer.OutputBuffer) {
        boost::intrusive_ptr<scene::CMeshBuffer> proxy(new scene::CMeshBuffer(), false);
        proxy->VertexStreams =
            video::CVertexStreams::allocate(from->getTextureCoordinateSets(), from->getAttributeMask() | kProxyExtra);
        if (!proxy->VertexStreams)
            return nullptr;
        proxy->PrimitiveStream = source->PrimitiveStream;
        buffer.OutputBuffer = proxy;
        buffer.SkinIndicesStream = u8(proxy->VertexStreams->getStreamIndex(video::EVA_SKIN_INDICES));
    }
    scene::CMeshBuffer* proxy = buffer.OutputBuffer.get();
    video::CVertexStreams& streams = *proxy->VertexStreams;
    streams.setVertexCount(from->getVertexCount());
    // Runs on repeated calls too, so a technique that redirects streams of the proxy has to do so
    // after this function returns.
    streams.setStreams(from, kFromSource, 0, true);

    const u32 size = vertices * stride;
    // The weight buffer belongs to the skin, not to the proxy, and is remade only when this source
    // needs more bytes than it holds.
    if (!skin.WeightBuffer || skin.WeightBuffer->getSize() < size) {
        skin.WeightBuffer = driver ? driver->createBuffer(video::EBT_VERTEX, video::EBU_MEMORY, size,
                                                          skin.VertexData.data(), false)
                                   : nullptr;
        if (!skin.WeightBuffer)
            return nullptr;
    }
    video::SVertexStream* indices = streams.getStream(video::EVA_SKIN_INDICES);
    video::SVertexStream* weights = streams.getStream(video::EVA_SKIN_WEIGHTS);
    indices->Buffer = skin.WeightBuffer;
    indices->Offset = 0;
    indices->Type = video::EVAVT_UBYTE;
    indices->Count = 4;
    indices->Stride = u16(stride);
    streams.updateHomogeneityInternal(true);
    weights->Buffer = skin.WeightBuffer;
    // Each record starts with four index bytes, followed by the float weights: with 3 influences
    // these sit at bytes 4, 8 and 12.
    weights->Offset = 4;
    weights->Type = video::EVAVT_FLOAT;
    weights->Count = skin.InfluenceCount;
    weights->Stride = u16(stride);
    streams.updateHomogeneityInternal(true);
    return proxy;
}

} // namespace detail
} // namespace collada
} // namespace eng
