#pragma once
// The mesh of a morph controller: the base mesh's buffers with positions and normals computed
// as the weighted sum of the targets' into a process buffer the driver hands out.
#include "eng/collada/IMesh.h"
#include "eng/collada/SCollada.h"
#include "eng/scene/SMeshBufferList.h"

#include <boost/intrusive_ptr.hpp>

#include <vector>

namespace eng {
namespace collada {

class CColladaDatabase;
class CRootSceneNode;

class CMorphingMesh : public IMesh {
public:
    // Target 0 is the base.
    struct STarget {
        boost::intrusive_ptr<IMesh> Mesh;
        f32 Weight;
    };

    CMorphingMesh(CColladaDatabase* database, video::IVideoDriver* driver, const SController& controller,
                  CRootSceneNode* root);

    E_MESH_TYPE getType() const override { return EMT_MORPHING; }
    boost::intrusive_ptr<scene::IMesh> clone() const override { return nullptr; }
    u32 getMeshBufferCount() const override { return Buffers.size(); }
    boost::intrusive_ptr<scene::CMeshBuffer> getMeshBuffer(u32 i) const override { return Buffers.buffer(i); }
    boost::intrusive_ptr<video::CMaterial> getMaterial(u32 i) const override { return Buffers.material(i); }
    boost::intrusive_ptr<video::CMaterialVertexAttributeMap> getMaterialVertexAttributeMap(u32 i) const override
    {
        return Buffers.map(i);
    }
    void setMaterial(u32 i, const boost::intrusive_ptr<video::CMaterial>& material,
                     const boost::intrusive_ptr<video::CMaterialVertexAttributeMap>& map) override;
    const core::aabbox3d<f32>& getBoundingBox() const override;
    void setBoundingBox(const core::aabbox3d<f32>&) override {}

    // Makes the own buffers; temporary: no process buffer is held between frames.
    void init(video::IVideoDriver* driver, bool temporary) override;
    // The base mesh's answer for the same step and buffer.
    u32 onPrepareBufferForRendering(E_PREPARE_BUFFER_STEP step, video::IVideoDriver* driver, u32 buffer) override;
    void releaseProcessBuffer(video::IVideoDriver* driver, u32 buffer) override;
    // Recomputes one buffer's positions and normals from the targets' weights.
    void morph(u32 buffer);

    u32 getTargetCount() const { return (u32)Targets.size(); }
    // Animation tracks write target weights in place.
    f32* getTargetWeight(u32 target) { return target < Targets.size() ? &Targets[target].Weight : nullptr; }
    bool isHeld(u32 buffer) const { return buffer < 32 && (HeldProcessBuffers >> buffer & 1u); }

private:
    u32 attributesOf(u32 buffer) const;
    bool weightsChanged(u32 buffer) const;

    scene::SMeshBufferList Buffers;
    std::vector<STarget> Targets;
    s32 Method;
    [[maybe_unused]] CRootSceneNode* Root;
    u32 DirtyMask;
    // The weights each buffer was last morphed with.
    std::vector<std::vector<f32>> MorphedWeights;
    core::aabbox3d<f32> EmptyBox;
};

} // namespace collada
} // namespace eng
