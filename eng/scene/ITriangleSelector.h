#pragma once
#include "eng/core/IReferenceCounted.h"
#include "eng/core/matrix4.h"
#include "eng/core/triangle3d.h"

namespace eng {
namespace scene {

class ISceneNode;

// The triangles of a node for collision queries; a node only holds one.
class ITriangleSelector : public IReferenceCounted {
public:
    // The most triangles one getTriangles call can return.
    virtual s32 getTriangleCount() const = 0;
    // Writes at most arraySize triangles that touch box (world space), each
    // transformed by transform when one is given, and sets outCount.
    virtual void getTriangles(core::triangle3d<f32>* triangles, s32 arraySize, s32& outCount,
                              const core::aabbox3d<f32>& box, const core::CMatrix4<f32>* transform) const = 0;
    // Called by a node whose drawn triangles changed (lod -1: every level may have moved).
    virtual void update(ISceneNode*, s32) {}
};

} // namespace scene
} // namespace eng
