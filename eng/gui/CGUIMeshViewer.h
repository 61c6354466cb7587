#pragma once
#include "eng/gui/IGUIMeshViewer.h"

namespace eng {
namespace video {
class IVideoDriver;
}
namespace gui {

class CGUIMeshViewer : public IGUIMeshViewer {
public:
    CGUIMeshViewer(IGUIEnvironment* environment, IGUIElement* parent, s32 id, const core::rect<s32>& rectangle);
    ~CGUIMeshViewer() override;

    void setMesh(const boost::intrusive_ptr<scene::IAnimatedMesh>& mesh) override;
    boost::intrusive_ptr<scene::IAnimatedMesh> getMesh() const override;
    void setMaterial(const boost::intrusive_ptr<video::CMaterial>& material) override;
    boost::intrusive_ptr<video::CMaterial> getMaterial() const override;
    void draw() override;

    // The frame shown at engine time now; one frame every 20 ms, looping.
    static u32 frameAt(u32 now, u32 frameCount);
    // Where the mesh is drawn: the rectangle inside the frame, cut to the clipping rectangle.
    core::rect<s32> viewport() const;

private:
    void drawMesh(video::IVideoDriver* driver);

    boost::intrusive_ptr<video::CMaterial> Material;
    boost::intrusive_ptr<scene::IAnimatedMesh> Mesh;
};

} // namespace gui
} // namespace eng
