#pragma once
// The terrain's two engine scene nodes: the ground registers for drawing, runs the terrain's
// level-of-detail step and draws its batches; the water registers and draws nothing while
// the water stays switched off. Neither holds geometry: the terrain is drawn in world
// coordinates, so placement calls are ignored.
#include "eng/scene/ISceneNode.h"
#include "eng/video/CMaterial.h"

#include <string>

class Display;
class TerrainTiled;
namespace eng::scene {
class CSceneManager;
}

class TerrainNodeBase : public eng::scene::ISceneNode {
public:
    TerrainNodeBase(eng::scene::ISceneNode* parent, eng::scene::CSceneManager* sceneManager, Display* display,
                    TerrainTiled* terrain, eng::s32 id);
    void Initialize(const char* name);
    void SetBoundingBox(const eng::core::aabbox3d<float>& box);
    const eng::core::aabbox3d<float>& getBoundingBox() const override { return m_box; }
    eng::u32 getMaterialCount() const override { return 1; }
    const boost::intrusive_ptr<eng::video::CMaterial>& getMaterial(eng::u32) const override { return m_material; }
    void setScale(const eng::core::vector3d<float>&) override {}
    void setRotation(const eng::core::quaternion&) override {}
    void setPosition(const eng::core::vector3d<float>&) override {}

protected:
    // Sets the world transform to the identity and keeps the driver's batching off meanwhile.
    template <class Fn>
    void DrawInWorld(Fn draw);

    Display* m_display;
    TerrainTiled* m_terrain;
    bool m_updateBuffers = true;
    std::string m_nameBuffer;
    boost::intrusive_ptr<eng::video::CMaterial> m_material;
    eng::core::aabbox3d<float> m_box;
};

class TerrainImpl : public TerrainNodeBase {
public:
    TerrainImpl(eng::scene::ISceneNode* parent, eng::scene::CSceneManager* sceneManager, Display* display,
                TerrainTiled* terrain, eng::s32 id);
    bool onRegisterSceneNode() override;
    void render(void* renderData) override;
};

class TerrainWaterImpl : public TerrainNodeBase {
public:
    TerrainWaterImpl(eng::scene::ISceneNode* parent, eng::scene::CSceneManager* sceneManager, Display* display,
                     TerrainTiled* terrain, eng::s32 id);
    bool onRegisterSceneNode() override;
    void render(void* renderData) override;
};
