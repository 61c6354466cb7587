#pragma once
// A corona: a textured quad facing the camera at the node's place on the screen, of a fixed
// angular size, spinning about the line of sight with the camera's distance and drawn over
// everything.
#include "eng/collada/CSceneNode.h"
#include "eng/core/dimension2d.h"
#include "eng/video/CMaterial.h"
#include "eng/video/CVertexStreams.h"

#include <boost/intrusive_ptr.hpp>

#include <string>

namespace eng {
namespace video {
class IVideoDriver;
}
namespace core {
// The value printed with "%f" (at most 32 characters).
std::string float2stringc(float value);
} // namespace core
namespace collada {

class CColladaDatabase;
class CRootSceneNode;

class CCoronasSceneNode : public CSceneNode {
public:
    // Non-zero hides the node for the frame; given the node's and the camera's absolute positions.
    typedef int (*VisibilityTest)(const core::vector3d<f32>& node, const core::vector3d<f32>& camera);

    // One vertex as the driver reads it: position, texture coordinate, normal, colour.
    struct SVertex {
        f32 Pos[3];
        f32 Tex[2];
        f32 Normal[3];
        u32 Color;
    };

    CCoronasSceneNode(CColladaDatabase* database, video::IVideoDriver* driver, const SCoronas& coronas,
                      CRootSceneNode* root);

    // Takes the scene's shared instance of the material; the last call wins.
    void setMaterial(SMaterial& material, video::IVideoDriver* driver);
    const boost::intrusive_ptr<video::CMaterial>& getCoronasMaterial() const { return Material; }
    // A zero component becomes 1.
    void setSize(const core::dimension2d<f32>& size);
    const core::dimension2d<f32>& getSize() const { return Size; }
    void setVisibilityTest(VisibilityTest test) { Visible = test; }

    bool onRegisterSceneNode() override;
    // Places the quad; draws it when data is not null.
    void render(void* data) override;
    const core::aabbox3d<f32>& getBoundingBox() const override { return Box; }
    u32 getType() const override { return 0x736E7263; }
    void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options = nullptr) const override;
    void deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options = nullptr) override;

    const SVertex* getVertices() const { return Vertices; }
    const boost::intrusive_ptr<video::CVertexStreams>& getVertexStreams() const { return Streams; }

protected:
    CRootSceneNode* Root;
    boost::intrusive_ptr<video::CMaterial> Material;

private:
    VisibilityTest Visible;
    f32 SpinRate;
    f32 SpinOffset;
    core::dimension2d<f32> Size;
    core::aabbox3d<f32> Box;
    SVertex Vertices[4];
    boost::intrusive_ptr<video::CVertexStreams> Streams;
};

} // namespace collada
} // namespace eng
