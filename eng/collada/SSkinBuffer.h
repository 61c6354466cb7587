#pragma once
// What a skinned mesh keeps per source buffer, and the per-bone data its four
// skinning techniques share.
#include "eng/collada/SCollada.h"
#include "eng/core/matrix4.h"
#include "eng/core/quaternion.h"
#include "eng/scene/CMeshBuffer.h"
#include "eng/video/CMaterial.h"
#include "eng/video/CMaterialVertexAttributeMap.h"
#include "eng/video/ITexture.h"

#include <boost/intrusive_ptr.hpp>

#include <vector>

namespace eng {
namespace core {
// The affine product of an engine matrix and a database matrix; B when A is the identity.
CMatrix4<f32> operator*(const CMatrix4<f32>& a, const collada::SMatrix& b);
} // namespace core

namespace collada {
namespace detail {
class IColladaSkinTechnique;
}

struct SSkinBuffer {
    // Drawn in place of the source buffer; made by the first technique initialised.
    boost::intrusive_ptr<scene::CMeshBuffer> OutputBuffer;
    boost::intrusive_ptr<video::CMaterial> Material;
    boost::intrusive_ptr<video::CMaterialVertexAttributeMap> AttributeMap;
    detail::IColladaSkinTechnique* Technique = nullptr;
    // Render techniques the choice and the initialisation were made for; 255 = never.
    u8 SeenTechnique = 255;
    u8 InitialisedTechnique = 255;
    // The SkinIndices record in the output buffer's streams; 255 until it exists.
    u8 SkinIndicesStream = 255;
};

struct SSkinCache {
    enum E_DIRTY : u32 {
        ED_SKINNING_MATRICES = 0x1,
        ED_DUAL_QUATERNIONS = 0x2,
        ED_BONE_TEXTURE = 0x4,
        ED_BOUNDING_BOX = 0x8,
        ED_BONE_POINTERS = 0x10000,
        // What an animation step invalidates.
        ED_ANIMATED = 0xFFFF
    };

    // A set bit: recompute the item before its next use.
    u32 DirtyFlags = 0;
    std::vector<core::CMatrix4<f32>> SkinningMatrices;
    // The bones' absolute transformations; null for a bone not found.
    std::vector<const core::CMatrix4<f32>*> BonePointers;
    std::vector<core::dual_quaternion> DualQuaternions;
    boost::intrusive_ptr<video::ITexture> BoneTexture;
};

} // namespace collada
} // namespace eng
