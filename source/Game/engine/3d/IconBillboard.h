#pragma once
// One icon from the atlas turned towards the camera (head icons), scaled with the node.
#include "Game/engine/TTFMgr.h"
#include "eng/core/dimension2d.h"
#include "eng/scene/IBillboardSceneNode.h"
#include "eng/video/CVertexStreams.h"

#include <string>
#include <vector>

class IconBillboard : public eng::scene::IBillboardSceneNode {
public:
    explicit IconBillboard(const char* iconName);
    ~IconBillboard() override;

    void setSize(const eng::core::dimension2d<float>& size) { m_size = size; }
    const eng::core::dimension2d<float>& getSize() const { return m_size; }
    void setColor(const eng::video::SColor&) {}
    void setColor(const eng::video::SColor&, const eng::video::SColor&) {}
    void getColor(eng::video::SColor& top, eng::video::SColor& bottom) const;

    bool onRegisterSceneNode() override;
    void render(void* renderData) override;
    const eng::core::aabbox3d<float>& getBoundingBox() const override { return m_worldBox; }
    const boost::intrusive_ptr<eng::video::CMaterial>& getMaterial(eng::u32 index) const override;
    eng::u32 getMaterialCount() const override { return 1; }
    eng::u32 getType() const override;

    const std::vector<TTFVertex>& Vertices() const { return m_vertices; }
    const std::string& IconName() const { return m_name; }
    const eng::core::aabbox3d<float>& LocalBox() const { return m_localBox; }

private:
    std::vector<TTFVertex> m_vertices;
    std::vector<eng::u16> m_indices;
    boost::intrusive_ptr<eng::video::CVertexStreams> m_streams;
    eng::video::CPrimitiveStream m_triangles;
    eng::video::SColor m_colour{0xFFFFFFFFu};
    eng::core::dimension2d<float> m_size{0.015f, 0.015f};
    eng::core::aabbox3d<float> m_worldBox;
    eng::core::aabbox3d<float> m_localBox;
    // Whole: head icons' paths ("ui/icons/head/…") are longer than a short fixed name holds, and a
    // cut name never finds its icon.
    std::string m_name;
};
