/*
 * Queues the terrain's ground and water nodes with the scene manager and, when the manager calls
 * back, forwards the drawing to the shared TerrainTiled. Registration comes first and is where the
 * ground node updates the level of detail; render then goes through DrawInWorld, which sets up and
 * restores the driver state around the draw. Without a terrain, render does nothing.
 */
#include "Game/engine/3d/impl/TerrainImpl.h"

#include "Game/engine/3d/TerrainTiled.h"
#include "eng/scene/CSceneManager.h"
#include "eng/video/IVideoDriver.h"

namespace {
// Clearing this driver option flushes the batched draws first.
const eng::u32 kOptionBatching = 0x100;
} // namespace

TerrainNodeBase::TerrainNodeBase(eng::scene::ISceneNode* parent, eng::scene::CSceneManager* sceneManager,
                                 Display* display, TerrainTiled* terrain, eng::s32 id)
    : eng::scene::ISceneNode(id), m_display(display), m_terrain(terrain)
{
    if (parent)
        parent->addChild(this);
    setSceneManager(sceneManager);
}

// The name is copied into the node, so the pointer given to setName stays valid until the next
// Initialize or the node's end. A null name becomes an empty one. The node is then handed to the
// scene root unless it already hangs there.
void TerrainNodeBase::Initialize(const char* name)
{
    m_nameBuffer = name ? name : "";
    setName(m_nameBuffer.c_str());
    eng::scene::CSceneManager* manager = getSceneManager();
    if (manager && manager->getRootSceneNode() && getParent() != manager->getRootSceneNode())
        manager->getRootSceneNode()->addChild(this);
}

// The flag has to accompany each new box, since it marks the box as stale for the node.
void TerrainNodeBase::SetBoundingBox(const eng::core::aabbox3d<float>& box)
{
    m_box = box;
    Flags |= NODE_BOX_STALE;
}

template <class Fn>
void TerrainNodeBase::DrawInWorld(Fn draw)
{
    eng::scene::CSceneManager* manager = getSceneManager();
    eng::video::IVideoDriver* driver = manager ? manager->getVideoDriver() : nullptr;
    if (!driver)
        return;
    driver->setTransform(eng::video::ETS_WORLD, eng::core::CMatrix4<float>());
    // The old setting is remembered so that a driver that had batching off does not leave with it
    // on.
    const bool batching = driver->getOption(kOptionBatching);
    driver->setOption(kOptionBatching, false);
    draw(driver, manager->getSceneNodeRenderPass());
    driver->setOption(kOptionBatching, batching);
}

TerrainImpl::TerrainImpl(eng::scene::ISceneNode* parent, eng::scene::CSceneManager* sceneManager, Display* display,
                         TerrainTiled* terrain, eng::s32 id)
    : TerrainNodeBase(parent, sceneManager, display, terrain, id)
{
    setRenderingLayer(5);
}

// An invisible node is not queued and skips the level-of-detail update as well.
bool TerrainImpl::onRegisterSceneNode()
{
    eng::scene::CSceneManager* manager = getSceneManager();
    if (!isVisible() || !manager)
        return true;
    manager->registerNodeForRendering(this, nullptr, nullptr, eng::scene::RENDER_PASS_SOLID, nullptr, 0x7FFFFFFF);
    // The second entry makes render run once per pass, which is how the two terrain layers of that
    // path get drawn separately.
    if (TerrainTiled::s_isGles1)
        manager->registerNodeForRendering(this, nullptr, nullptr, eng::scene::RENDER_PASS_TRANSPARENT, nullptr,
                                          0x7FFFFFFF);
    if (m_terrain)
        m_terrain->UpdateLod(manager->getActiveCamera());
    // The terrain's vertex and index updates do nothing beyond this first call.
    m_updateBuffers = false;
    return true;
}

void TerrainImpl::render(void*)
{
    if (!m_terrain)
        return;
    DrawInWorld([this](eng::video::IVideoDriver* driver, eng::scene::E_SCENE_NODE_RENDER_PASS pass) {
        // Outside the GLES1 path the node is queued for one pass only, so the pass need not be
        // looked at.
        if (!TerrainTiled::s_isGles1)
            m_terrain->Render(driver);
        else if (pass == eng::scene::RENDER_PASS_TRANSPARENT)
            m_terrain->RenderSecond(driver);
        else if (pass == eng::scene::RENDER_PASS_SOLID)
            m_terrain->RenderBase(driver);
    });
}

TerrainWaterImpl::TerrainWaterImpl(eng::scene::ISceneNode* parent, eng::scene::CSceneManager* sceneManager,
                                   Display* display, TerrainTiled* terrain, eng::s32 id)
    : TerrainNodeBase(parent, sceneManager, display, terrain, id)
{
}

// No level-of-detail update here; the ground node does it for the terrain both share.
bool TerrainWaterImpl::onRegisterSceneNode()
{
    eng::scene::CSceneManager* manager = getSceneManager();
    if (isVisible() && manager)
        manager->registerNodeForRendering(this, nullptr, nullptr, eng::scene::RENDER_PASS_SOLID, nullptr, 0x7FFFFFFF);
    return true;
}

void TerrainWaterImpl::render(void*)
{
    if (!m_terrain)
        return;
    DrawInWorld([this](eng::video::IVideoDriver* driver, eng::scene::E_SCENE_NODE_RENDER_PASS) {
        m_terrain->RenderWater(driver);
    });
}
