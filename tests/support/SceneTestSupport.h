#pragma once
// Pieces the scene tests share: a node that records its registration and
// rendering, materials that are solid or blend, and a driver ready for a frame
// (dynamic lights and the full-screen quad helpers set up).
#include "eng/io/IFileSystem.h"
#include "eng/scene/CSceneManager.h"
#include "eng/scene/ISceneNode.h"
#include "eng/video/CMaterial.h"
#include "support/VideoTestDriver.h"

#include <string>
#include <vector>

namespace testkit {

// A driver on which a whole scene frame runs: eight dynamic lights, helper streams.
class SceneTestDriver : public VideoTestDriver {
public:
    SceneTestDriver()
    {
        init(8, 8, 8);
        initImplementationDependentData();
        clearCalls();
    }
};

// A node that registers itself in one pass and logs "<name>" when it renders.
class RecordingSceneNode : public eng::scene::ISceneNode {
public:
    RecordingSceneNode(std::string name, std::vector<std::string>* log,
                       eng::scene::E_SCENE_NODE_RENDER_PASS pass = eng::scene::RENDER_PASS_SOLID)
        : Pass(pass), Log(log)
    {
        setName(name.c_str());
    }

    bool onRegisterSceneNode() override
    {
        ++Registrations;
        if (SceneManager && Pass != eng::scene::RENDER_PASS_NONE)
            SceneManager->registerNodeForRendering(this, Material, RenderData, Pass, nullptr, Layer);
        return EnterChildren;
    }
    void render(void*) override
    {
        if (Log)
            Log->push_back(getName());
    }
    eng::s32 getRenderVertexCount(void*) const override { return VertexCount; }
    const eng::core::aabbox3d<eng::f32>& getBoundingBox() const override { return Box; }

    eng::scene::E_SCENE_NODE_RENDER_PASS Pass;
    std::vector<std::string>* Log;
    boost::intrusive_ptr<eng::video::CMaterial> Material;
    void* RenderData = nullptr;
    eng::s32 Layer = eng::scene::NODE_RENDERING_LAYER;
    eng::s32 VertexCount = -1;
    bool EnterChildren = true;
    int Registrations = 0;
    eng::core::aabbox3d<eng::f32> Box;
};

// A one-technique, one-pass material renderer whose pass blends or not.
inline boost::intrusive_ptr<eng::video::CMaterialRenderer> makeSceneRenderer(eng::video::IVideoDriver* driver,
                                                                            const char* name, bool blend)
{
    using namespace eng::video;
    detail::material_renderer_manager::STechniqueList list(1);
    list[0].Name = "t";
    detail::material_renderer_manager::SPassDesc pass;
    pass.RenderState.setBlendEnable(blend);
    list[0].Passes.push_back(pass);
    return CMaterialRenderer::allocate(driver, 0, name, list, 0, nullptr, 0, 0, nullptr);
}

inline boost::intrusive_ptr<eng::video::CMaterial> makeSceneMaterial(eng::video::IVideoDriver* driver,
                                                                    const char* name, bool blend)
{
    return eng::video::CMaterial::allocate(makeSceneRenderer(driver, name, blend), name);
}

} // namespace testkit
