#pragma once
// A textured rectangle that always faces the active camera, with a top and a bottom colour.
#include "eng/core/SColor.h"
#include "eng/core/dimension2d.h"
#include "eng/scene/IBillboardSceneNode.h"
#include "eng/video/CMaterial.h"
#include "eng/video/CVertexStreams.h"

#include <boost/intrusive_ptr.hpp>

namespace eng {
namespace video {
class IVideoDriver;
}
namespace scene {

class CBillboardSceneNode : public IBillboardSceneNode {
public:
    // One corner as the driver reads it: position, texture coordinate, normal, colour.
    struct SVertex {
        f32 Pos[3];
        f32 Tex[2];
        f32 Normal[3];
        u32 Color;
    };

    CBillboardSceneNode(video::IVideoDriver* driver, s32 id, const core::vector3d<f32>& position,
                        const core::dimension2d<f32>& size, video::SColor top = video::SColor(0xFFFFFFFF),
                        video::SColor bottom = video::SColor(0xFFFFFFFF));

    // A zero component is stored as 1; the box follows the size as given.
    virtual void setSize(const core::dimension2d<f32>& size);
    virtual const core::dimension2d<f32>& getSize() const { return Size; }
    virtual void setColor(const video::SColor& color);
    virtual void setColor(const video::SColor& top, const video::SColor& bottom);
    virtual void getColor(video::SColor& top, video::SColor& bottom) const;

    bool onRegisterSceneNode() override;
    // Rebuilds the corners from the active camera; draws them when data is not null.
    void render(void* data) override;
    const core::aabbox3d<f32>& getBoundingBox() const override { return Box; }
    const boost::intrusive_ptr<video::CMaterial>& getMaterial(u32) const override { return Material; }
    u32 getMaterialCount() const override { return 1; }
    void setMaterial(const boost::intrusive_ptr<video::CMaterial>& material) { Material = material; }
    void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options = nullptr) const override;
    void deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options = nullptr) override;
    u32 getType() const override { return ESNT_BILLBOARD; }
    ISceneNode* clone() override;

    const SVertex* getVertices() const { return Vertices; }
    const boost::intrusive_ptr<video::CVertexStreams>& getVertexStreams() const { return VertexStreams; }

private:
    void placeCorners(const core::vector3d<f32>& eye, const core::vector3d<f32>& target,
                      const core::vector3d<f32>& up);

    video::IVideoDriver* Driver;
    core::dimension2d<f32> Size;
    core::aabbox3d<f32> Box;
    boost::intrusive_ptr<video::CMaterial> Material;
    SVertex Vertices[4];
    boost::intrusive_ptr<video::CVertexStreams> VertexStreams;
};

} // namespace scene
} // namespace eng
