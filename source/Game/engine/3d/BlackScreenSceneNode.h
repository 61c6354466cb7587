#pragma once
// The translucent black quad the home tank draws behind the fish that came forward: it spans
// the tank's x and y with a margin, just behind that fish (or behind the tank without one).
#include "Game/engine/TTFMgr.h"
#include "eng/core/aabbox3d.h"
#include "eng/scene/ISceneNode.h"
#include "eng/video/CVertexStreams.h"

#include <boost/intrusive_ptr.hpp>

#include <vector>

namespace eng {
namespace video {
class CMaterial;
}
namespace scene {

class BlackScreenSceneNode : public ISceneNode {
public:
    static constexpr u8 kAlpha = 125;
    static constexpr float kMargin = 20;

    BlackScreenSceneNode();
    ~BlackScreenSceneNode() override;

    bool onRegisterSceneNode() override;
    void render(void* renderData) override;
    const core::aabbox3d<f32>& getBoundingBox() const override { return m_box; }
    const boost::intrusive_ptr<video::CMaterial>& getMaterial(u32 index) const override;
    u32 getMaterialCount() const override { return 1; }

    // The plane the quad is drawn in: just behind the chosen fish, else behind the tank.
    static float QuadDepth();
    const std::vector<TTFVertex>& Vertices() const { return m_vertices; }

private:
    void PlaceVertices(float z);

    boost::intrusive_ptr<video::CMaterial> m_material;
    std::vector<TTFVertex> m_vertices;
    std::vector<u16> m_indices;
    boost::intrusive_ptr<video::CVertexStreams> m_streams;
    video::CPrimitiveStream m_triangles;
    core::aabbox3d<f32> m_box{-1, -1, -1, 1, 1, 1};
};

} // namespace scene
} // namespace eng
