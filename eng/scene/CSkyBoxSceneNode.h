#pragma once
// Six textured faces of a cube centred on the camera, drawn before all other geometry; an
// orthogonal camera sees only the face in its viewing direction, over the whole screen.
#include "eng/scene/ISceneNode.h"
#include "eng/video/CMaterial.h"
#include "eng/video/CMaterialVertexAttributeMap.h"
#include "eng/video/CVertexStreams.h"
#include "eng/video/ITexture.h"

#include <boost/intrusive_ptr.hpp>

namespace eng {
namespace video {
class IVideoDriver;
}
namespace scene {

class ICameraSceneNode;

class CSkyBoxSceneNode : public ISceneNode {
public:
    typedef boost::intrusive_ptr<video::ITexture> TexturePtr;

    CSkyBoxSceneNode(video::IVideoDriver* driver, const TexturePtr& top, const TexturePtr& bottom,
                     const TexturePtr& left, const TexturePtr& right, const TexturePtr& front,
                     const TexturePtr& back, s32 id = -1);
    ~CSkyBoxSceneNode() override;

    bool onRegisterSceneNode() override;
    void render(void* data) override;
    const core::aabbox3d<f32>& getBoundingBox() const override { return Box; }
    const boost::intrusive_ptr<video::CMaterial>& getMaterial(u32 index) const override;
    u32 getMaterialCount() const override { return 6; }
    u32 getType() const override { return ESNT_SKY_BOX; }
    ISceneNode* clone() override { return clone(nullptr, nullptr); }
    // newParent plays no part; the copy shares the face materials.
    ISceneNode* clone(ISceneNode* newParent, CSceneManager* newManager);

    // The face an orthogonal camera looking along look shows.
    static u32 faceInView(const core::vector3d<f32>& look);
    // The face's texture, or null.
    TexturePtr getFaceTexture(u32 face) const;

private:
    void drawFaces(video::IVideoDriver* driver, const ICameraSceneNode& camera);
    void drawOrthogonal(video::IVideoDriver* driver, const ICameraSceneNode& camera);
    void buildVertices(video::IVideoDriver* driver);

    core::aabbox3d<f32> Box;
    boost::intrusive_ptr<video::CVertexStreams> VertexStreams;
    boost::intrusive_ptr<video::CMaterial> Materials[6];
    boost::intrusive_ptr<video::CMaterialVertexAttributeMap> AttributeMap;
    u16 TextureParameter;
};

} // namespace scene
} // namespace eng
