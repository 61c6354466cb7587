#pragma once
// Copies one draw's vertices into a batch's append buffer in the batch's vertex
// format and in world space: positions transformed, normals turned, quantised data
// decoded, texture matrices applied where the fixed pipeline would, missing
// attributes given defaults.
#include "eng/core/matrix4.h"
#include "eng/core/vector2d.h"
#include "eng/core/vector3d.h"
#include "eng/video/CVertexStreams.h"

#include <boost/intrusive_ptr.hpp>

namespace eng {
namespace video {
class CMaterial;
class IVideoDriver;
} // namespace video

namespace core {

// World matrix with the position decode (scale, offset) it may fold in.
struct STransformPositionComponent {
    CMatrix4<float> Matrix;
    const vector3d<float>* Scale = nullptr;
    const vector3d<float>* Offset = nullptr;
    // Folds the decoding into the matrix: world x (scale x value + offset) becomes one product.
    void setConvertType(void*);
};

// Rotation of normals, tangents and binormals (no renormalisation).
struct STransformNormalComponent {
    CMatrix4<float> Matrix;
};

// Texture matrix with the decode of a coordinate set; the decode is folded in once.
struct STransformTexCoordComponent {
    CMatrix4<float> Matrix;
    const float* Scale = nullptr;
    const float* Offset = nullptr;
    bool Folded = false;
};

// Texture coordinates: float or short input; answers the output after the last vertex written.
template <class Out, class T>
Out* copyComponentSF(Out* out, u32 outStride, const u8* in, u32 inStride, video::E_VERTEX_ATTRIBUTE_VALUE_TYPE type,
                     u16 count, T& t);
// Normals, tangents, binormals: float, short or byte input.
template <class Out, class T>
Out* copyComponentBSF(Out* out, u32 outStride, const u8* in, u32 inStride, video::E_VERTEX_ATTRIBUTE_VALUE_TYPE type,
                      u16 count, T& t);
// The typed loops.
template <class Out, class In, class T>
Out* copyComponent(Out* out, u32 outStride, const In* in, u32 inStride, u16 count, T& t);

// The instances that exist.
template <>
vector2d<float>* copyComponentSF<vector2d<float>, STransformTexCoordComponent>(
    vector2d<float>* out, u32 outStride, const u8* in, u32 inStride, video::E_VERTEX_ATTRIBUTE_VALUE_TYPE type,
    u16 count, STransformTexCoordComponent& t);
template <>
vector3d<float>* copyComponentBSF<vector3d<float>, STransformNormalComponent>(
    vector3d<float>* out, u32 outStride, const u8* in, u32 inStride, video::E_VERTEX_ATTRIBUTE_VALUE_TYPE type,
    u16 count, STransformNormalComponent& t);
template <>
vector3d<float>* copyComponent<vector3d<float>, vector3d<char>, STransformNormalComponent>(
    vector3d<float>* out, u32 outStride, const vector3d<char>* in, u32 inStride, u16 count,
    STransformNormalComponent& t);
template <>
vector3d<float>* copyComponent<vector3d<float>, vector3d<short>, STransformNormalComponent>(
    vector3d<float>* out, u32 outStride, const vector3d<short>* in, u32 inStride, u16 count,
    STransformNormalComponent& t);
template <>
vector3d<float>* copyComponent<vector3d<float>, vector3d<short>, STransformPositionComponent>(
    vector3d<float>* out, u32 outStride, const vector3d<short>* in, u32 inStride, u16 count,
    STransformPositionComponent& t);

// Copies vertices [firstVertex, endVertex) of source into target from targetVertex on, for
// the attributes of the material's technique's first pass shader in mask. Ranges that
// would read or write past a buffer are refused (logged) attribute by attribute.
template <bool WorldSpace, bool TextureMatrices, bool Defaults>
void overrideVertexStreams(const u8* sourceMap, const boost::intrusive_ptr<const video::CVertexStreams>& source,
                           u16 firstVertex, u16 endVertex, const u8* targetMap,
                           const boost::intrusive_ptr<video::CVertexStreams>& target, const video::CMaterial* material,
                           u8 technique, const video::IVideoDriver* driver, u16 targetVertex, u32 mask);

} // namespace core
} // namespace eng
