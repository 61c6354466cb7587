/*
 * Runs the game's main engine scene and a separate menu scene, and holds the root entity of the
 * world. Update advances the scenes, terrain, fades and houses; Render and RenderMenuSceneMgr then
 * draw. Models to be destroyed are queued and deleted at the start of a later Update or in the
 * destructor, not where they are given up. The main scene belongs to the device and may be
 * missing, so the methods test for it.
 */
#include "Game/engine/3d/SceneMgr.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/Hero.h"

#include "Common/screen/ScreenMetrics.h"
#include "Game/game/entities/Entity.h"
#include "Game/game/entities/EntityCamera.h"
#include "Game/game/entities/EntityEffect.h"
#include "Game/game/entities/EntityGroup.h"
#include "Game/game/entities/EntityHouse.h"
#include "Game/game/entities/EntitySkybox.h"
#include "Game/game/entities/EntityTerrain.h"
#include "Game/engine/3d/TerrainTiled.h"
#include "Game/engine/3d/Display.h"
#include "Game/engine/3d/Model.h"
#include "Game/engine/3d/SceneLights.h"
#include "eng/IDevice.h"
#include "eng/scene/CCameraSceneNode.h"
#include "eng/scene/CLightSceneNode.h"
#include "eng/scene/CSceneManager.h"
#include "eng/video/IRenderTarget.h"
#include "eng/video/IVideoDriver.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

// When false, Render does nothing and Update stops after the menu scene, so queued models also
// wait.
bool SceneMgr::s_renderEnable = true;

namespace {

const float kQuarterPi = 0.7853982f;

// Width over height, as floats to keep the fraction: 960 by 640 gives 1.5. The height must not be
// zero.
float AspectOf(const eng::core::rect<int>& r)
{
    return (float)(r.LowerRightCorner.X - r.UpperLeftCorner.X) / (float)(r.LowerRightCorner.Y - r.UpperLeftCorner.Y);
}

// Full screen height and 3/4 of it get pi/4; heights between widen the view up to pi/3.
float FovFor(const eng::core::rect<int>& r)
{
    const int h = r.LowerRightCorner.Y - r.UpperLeftCorner.Y;
    if (h == SCREEN_HEIGHT)
        return kQuarterPi;
    // At 9/10 of the screen height the factor is 0.9 * 4/3 = 1.2, which widens 45 degrees to 54.
    // Full height never gets here; it would give 60.
    return (float)h / (float)SCREEN_HEIGHT * 4.0f / 3.0f * kQuarterPi;
}

// One coordinate between a render target's space (reference size `ref`) and the screen
// (ref + margin); a zero margin leaves it alone.
int TargetToScreen(int v, int ref, int margin)
{
    // With ref 100 and margin 20, 50 becomes 6000.5 / 100, cut to 60. The added half keeps float
    // error from dropping an exact result by one.
    return margin == 0 || ref == 0 ? v : (int)(((float)(v * (ref + margin)) + 0.5f) / (float)ref);
}

int ScreenToTarget(int v, int ref, int margin)
{
    // The reverse step: 60 becomes 6000.5 / 120, cut to 50. The guard avoids dividing by a zero
    // screen size.
    return margin == 0 || ref + margin == 0 ? v : (int)(((float)(v * ref) + 0.5f) / (float)(ref + margin));
}

eng::core::rect<int> ConvertRect(const eng::core::rect<int>& r, const eng::video::IRenderTarget& target, bool toScreen)
{
    const auto& size = target.getSize();
    const auto& margin = target.getMargin();
    // One pointer picks the direction for both corners; X goes with the widths and Y with the
    // heights.
    auto conv = toScreen ? &TargetToScreen : &ScreenToTarget;
    return eng::core::rect<int>(conv(r.UpperLeftCorner.X, size.Width, margin.Width),
                                conv(r.UpperLeftCorner.Y, size.Height, margin.Height),
                                conv(r.LowerRightCorner.X, size.Width, margin.Width),
                                conv(r.LowerRightCorner.Y, size.Height, margin.Height));
}

eng::scene::CSceneManager* EngSceneMgrOf(Display* display)
{
    eng::IDevice* device = display ? display->GetEngDevice() : nullptr;
    // The cast is checked at run time, so a device with another kind of scene manager counts as
    // having none.
    return device ? dynamic_cast<eng::scene::CSceneManager*>(device->getSceneManager()) : nullptr;
}

void DrawScene(eng::scene::CSceneManager* sceneMgr, const eng::core::rect<int>& viewport,
               eng::scene::ICameraSceneNode* camera, std::vector<eng::scene::ISceneNode*>* nodes)
{
    eng::video::IVideoDriver* driver = sceneMgr->getVideoDriver();
    driver->setTransform(eng::video::ETS_WORLD, eng::core::IdentityMatrix);
    // The viewport comes in screen coordinates, while the target wants its own, hence the
    // conversion.
    if (eng::video::IRenderTarget* target = driver->getCurrentRenderTarget())
        target->setViewport(ConvertRect(viewport, *target, false));
    if (camera)
        camera->setAspectRatio(AspectOf(viewport));
    // A null list means draw the whole scene, not draw nothing.
    if (nodes)
        sceneMgr->drawAll(*nodes);
    else
        sceneMgr->drawAll();
}

} // namespace

SceneMgr::SceneMgr(Display* display)
    : m_display(display), m_rootEntity(nullptr), m_sceneMgr(EngSceneMgrOf(display)), m_menuSceneMgr(nullptr),
      m_activeCamera(nullptr), m_terrain(nullptr), m_skybox(nullptr), m_viewport(-1, -1, -1, -1),
      m_menuViewport(0, 0, 0, 0)
{
    // The viewport starts at -1, so the first SetViewPort counts as a change. There is no terrain
    // yet to be told of it. The menu scene borrows the main scene's driver.
    CreateRootEntity();
    SetViewPort(eng::core::rect<int>(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT));
    CreateMenuSceneMgr();
}

SceneMgr::~SceneMgr()
{
    // Queued models go first: their nodes still call on the scene managers dropped below.
    // A model leaves the queue as it dies: delete from a copy.
    std::vector<Model*> doomed;
    doomed.swap(m_modelsToDelete);
    for (Model* model : doomed)
        delete model;
    delete m_rootEntity;
    m_rootEntity = nullptr;
    // These pointers do not own what they name, so they are cleared and not deleted. m_sceneMgr is
    // not dropped either, as it was only borrowed from the device.
    m_activeCamera = nullptr;
    m_terrain = nullptr;
    m_skybox = nullptr;
    if (m_menuSceneMgr)
        m_menuSceneMgr->drop();
    m_houses.clear();
}

void SceneMgr::AddToDeleteModel(Model* model)
{
    // A model queued twice would be deleted twice, so repeats are ignored, as is null.
    if (model && std::find(m_modelsToDelete.begin(), m_modelsToDelete.end(), model) == m_modelsToDelete.end())
        m_modelsToDelete.push_back(model);
}

void SceneMgr::CreateMenuSceneMgr()
{
    if (!m_sceneMgr)
        return;
    // m_display is not tested because m_sceneMgr can only be set when there was a display with a
    // device.
    eng::IDevice* device = m_display->GetEngDevice();
    m_menuSceneMgr = new eng::scene::CSceneManager(m_sceneMgr->getVideoDriver(), device->getFileSystem(), nullptr,
                                                   nullptr, nullptr);
    eng::scene::ICameraSceneNode* camera = scenelights::AddCamera(m_menuSceneMgr);
    camera->setFOV(kQuarterPi);
    camera->setNearValue(0.1f);
    // The camera stands half a unit in front of the origin at height 1.6 and looks level along
    // negative Z.
    camera->setTarget(eng::core::vector3d<float>(0, 1.6f, 0));
    camera->setPosition(eng::core::vector3d<float>(0, 1.6f, 0.5f));
    eng::scene::CLightSceneNode* light = scenelights::AddLight(m_menuSceneMgr);
    scenelights::SetupDirectional(light->getLight().get(), eng::video::SColorf(1, 1, 1, 1),
                                  eng::video::SColorf(1, 1, 1, 1));
    scenelights::PointLight(light, eng::core::vector3d<float>(0, 0.707f, 0.707f));
}

void SceneMgr::CreateRootEntity()
{
    // Does nothing while a root exists; after DestroyRootEntity it can make a new one.
    if (m_rootEntity)
        return;
    // Made before it is the root: it must not attach itself to anything.
    Entity* root = new Entity(nullptr, -1);
    if (root->m_parent)
        root->m_parent->DetachChild(root);
    root->SetName("Root");
    m_rootEntity = root;
}

eng::scene::ISceneNode* SceneMgr::GetRootSceneNode() const
{
    return m_sceneMgr ? m_sceneMgr->getRootSceneNode() : nullptr;
}

void SceneMgr::DestroyRootEntity()
{
    delete m_rootEntity;
    m_rootEntity = nullptr;
    // Cleared together with the root, so that later calls see null and take it as no camera,
    // terrain or skybox.
    m_activeCamera = nullptr;
    m_terrain = nullptr;
    m_skybox = nullptr;
}

void SceneMgr::ApplyProjection(eng::scene::ICameraSceneNode* camera, const eng::core::rect<int>& viewport) const
{
    camera->setAspectRatio(AspectOf(viewport));
    camera->setFOV(FovFor(viewport));
}

void SceneMgr::SetViewPort(const eng::core::rect<int>& viewport)
{
    // Only a real change asks the terrain to rebuild its detail levels. The projection below is
    // set again each time, which also covers a camera made active since the last call.
    if (viewport != m_viewport) {
        if (TerrainTiled* terrain = GetTerrainTiled())
            terrain->RequestLODUpdate();
    }
    m_viewport = viewport;
    if (m_sceneMgr && m_sceneMgr->getActiveCamera())
        ApplyProjection(m_sceneMgr->getActiveCamera(), m_viewport);
}

void SceneMgr::SetActiveCamera(EntityCamera* camera)
{
    // Null leaves the scene without an active camera, and Render then draws nothing. Aspect and
    // field of view are not set here; SetViewPort does that for the camera active at the time.
    m_activeCamera = camera;
    if (m_sceneMgr)
        m_sceneMgr->setActiveCamera(camera ? camera->GetEngSceneNode() : nullptr);
}

eng::scene::ICameraSceneNode* SceneMgr::GetActiveCameraSceneNode() const
{
    return m_activeCamera ? m_activeCamera->GetEngSceneNode() : nullptr;
}

const eng::core::CMatrix4<float>* SceneMgr::GetCameraRotMtx() const
{
    // Points into the camera entity, so it must not be kept beyond that camera's life.
    return m_activeCamera ? &m_activeCamera->m_rotMtx : nullptr;
}

TerrainTiled* SceneMgr::GetTerrainTiled() const
{
    return m_terrain ? m_terrain->GetTerrainTiled() : nullptr;
}

void SceneMgr::AddFadingEffect(EntityEffect* effect)
{
    // An effect listed twice would fade at double speed, so repeats are ignored.
    if (effect && std::find(m_fadingEffects.begin(), m_fadingEffects.end(), effect) == m_fadingEffects.end())
        m_fadingEffects.push_back(effect);
}

void SceneMgr::RemoveFadingEffect(EntityEffect* effect)
{
    m_fadingEffects.erase(std::remove(m_fadingEffects.begin(), m_fadingEffects.end(), effect), m_fadingEffects.end());
}

void SceneMgr::RegisterHouse(EntityHouse* house)
{
    if (std::find(m_houses.begin(), m_houses.end(), house) == m_houses.end())
        m_houses.push_back(house);
}

void SceneMgr::UnregisterHouse(EntityHouse* house)
{
    auto it = std::find(m_houses.begin(), m_houses.end(), house);
    if (it != m_houses.end())
        m_houses.erase(it);
    // If the hero's current house goes away, the outside is shown again; otherwise it would stay
    // hidden with no house left to bring it back.
    if (house && house == EntityHouse::CurrentHeroHouse) {
        EntityHouse::CurrentHeroHouse = nullptr;
        HideOutside(false);
    }
}

// Switches the entity groups under the root and the terrain's ground and water nodes. Other
// children of the root are left alone.
void SceneMgr::HideOutside(bool hide)
{
    if (m_rootEntity) {
        for (Entity* child : m_rootEntity->m_children)
            if (child->m_entityType == 1)
                static_cast<EntityGroup*>(child)->HideChildren(hide);
    }
    // Without a terrain there are no ground and water nodes to switch.
    if (TerrainTiled* terrain = GetTerrainTiled()) {
        if (terrain->m_groundNode)
            terrain->m_groundNode->setVisible(!hide);
        if (terrain->m_waterNode)
            terrain->m_waterNode->setVisible(!hide);
    }
}

EntityGroup* SceneMgr::GetEntityGroup(int x, int y) const
{
    if (!m_rootEntity)
        return nullptr;
    for (Entity* child : m_rootEntity->m_children) {
        // Type 1 marks an EntityGroup, which is what makes the cast below valid.
        if (child->m_entityType != 1)
            continue;
        auto* group = static_cast<EntityGroup*>(child);
        if (group->m_tileX == x && group->m_tileY == y)
            return group;
    }
    return nullptr;
}

// Returns the existing group for this tile if there is one, so a tile does not get a second group
// under the root.
EntityGroup* SceneMgr::AddEntityGroup(int x, int y)
{
    if (EntityGroup* group = GetEntityGroup(x, y))
        return group;
    auto* group = new EntityGroup(nullptr, x, y);
    char name[32];
    // Tile 3, 12 is named "Group_0003_0012".
    std::snprintf(name, sizeof(name), "Group_%04d_%04d", x, y);
    group->SetName(name);
    // Attached only if the constructor has not already given the group a parent.
    if (!group->m_parent && m_rootEntity)
        m_rootEntity->AddChild(group);
    return group;
}

void SceneMgr::Update(int dt)
{
    // Comes before the switch is tested, so the menu scene keeps moving while the main one is
    // stopped.
    if (m_menuSceneMgr)
        m_menuSceneMgr->update((float)dt, false);
    if (!s_renderEnable)
        return;
    // The queue is emptied by the swap before the deletes, so a model queued during them waits for
    // the next Update. Deleting first also keeps these models out of the scene update below.
    std::vector<Model*> doomed;
    doomed.swap(m_modelsToDelete);
    for (Model* model : doomed)
        delete model;
    if (m_terrain)
        m_terrain->Update(dt);
    if (m_skybox)
        m_skybox->Update(dt);
    if (m_sceneMgr)
        m_sceneMgr->update((float)dt, false);
    // Walks by index because a finished fade shrinks the list through StopFade. The index then
    // stays put, as the next model has moved into this place.
    for (size_t i = 0; i < m_fadingModels.size();) {
        Model* model = m_fadingModels[i];
        // An invisible model keeps its place in the list, but its fade clock stands still.
        if (model->IsVisible() && model->UpdateFade(dt) == 1) {
            // A finished fade takes the model off the list itself; one left behind is taken
            // off here so that the walk cannot stall.
            if (i < m_fadingModels.size() && m_fadingModels[i] == model)
                m_fadingModels.erase(m_fadingModels.begin() + (long)i);
            continue;
        }
        ++i;
    }
    for (size_t i = 0; i < m_fadingEffects.size();) {
        EntityEffect* effect = m_fadingEffects[i];
        // A result of 1 means the fade has ended; the effect is then taken off the list here.
        if (effect->IsVisible() && effect->UpdateFade((unsigned)dt) == 1) {
            m_fadingEffects.erase(m_fadingEffects.begin() + (long)i);
            continue;
        }
        ++i;
    }
    // Houses are updated only while there is a hero.
    if (ObjectMgr::FindHero()) {
        for (EntityHouse* house : m_houses)
            house->Update(dt);
    }
}

void SceneMgr::Render(std::vector<eng::scene::ISceneNode*>* nodes)
{
    if (!s_renderEnable || !m_activeCamera || !m_sceneMgr)
        return;
    eng::scene::ICameraSceneNode* camera = m_sceneMgr->getActiveCamera();
    eng::video::IVideoDriver* driver = m_sceneMgr->getVideoDriver();
    eng::video::IRenderTarget* target = driver->getCurrentRenderTarget();
    // The target's viewport is turned into screen coordinates for the comparison. If it differs,
    // for instance after something else drew with its own viewport, DrawScene sets viewport and
    // aspect again; otherwise the scene is drawn directly below.
    if (target && camera && ConvertRect(target->getViewport(), *target, true) != m_viewport) {
        camera->setFOV(FovFor(m_viewport));
        DrawScene(m_sceneMgr, m_viewport, camera, nodes);
        return;
    }
    driver->setTransform(eng::video::ETS_WORLD, eng::core::IdentityMatrix);
    if (nodes)
        m_sceneMgr->drawAll(*nodes);
    else
        m_sceneMgr->drawAll();
}

void SceneMgr::RenderMenuSceneMgr()
{
    // m_menuViewport starts empty and must be given a real size before this call, since the aspect
    // ratio divides by its height.
    if (m_menuSceneMgr)
        DrawScene(m_menuSceneMgr, m_menuViewport, m_menuSceneMgr->getActiveCamera(), nullptr);
}
