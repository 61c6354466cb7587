#pragma once
// The game's scene manager: the engine scene of the world with the game's root entity,
// camera, terrain and sky box, the 3D viewport, deferred model deletes, fades and houses;
// and a private scene for 3D previews inside menus.
#include "eng/core/line3d.h"
#include "eng/core/matrix4.h"
#include "eng/core/rect.h"
#include "eng/core/vector2d.h"
#include "eng/core/vector3d.h"

#include <vector>

class Display;
class Entity;
class EntityCamera;
class EntityEffect;
class EntityGroup;
class EntityHouse;
class EntitySkybox;
class EntityTerrain;
class Model;
class TerrainTiled;
namespace eng {
namespace scene {
class CSceneManager;
class ICameraSceneNode;
class ISceneNode;
} // namespace scene
} // namespace eng

class SceneMgr {
public:
    // While false the world is neither updated nor drawn (a full-screen menu is up).
    static bool s_renderEnable;

    explicit SceneMgr(Display* display);
    ~SceneMgr();

    void CreateRootEntity();
    void DestroyRootEntity();
    void SetViewPort(const eng::core::rect<int>& viewport);
    void SetMenuSceneViewPort(const eng::core::rect<int>& viewport) { m_menuViewport = viewport; }
    const eng::core::rect<int>& GetViewPort() const { return m_viewport; }

    void SetActiveCamera(EntityCamera* camera);
    EntityCamera* GetActiveCamera() const { return m_activeCamera; }
    eng::scene::ICameraSceneNode* GetActiveCameraSceneNode() const;
    const eng::core::CMatrix4<float>* GetCameraRotMtx() const;

    void SetTerrain(EntityTerrain* terrain) { m_terrain = terrain; }
    EntityTerrain* GetTerrain() const { return m_terrain; }
    void SetSkybox(EntitySkybox* skybox) { m_skybox = skybox; }
    EntitySkybox* GetSkybox() const { return m_skybox; }
    TerrainTiled* GetTerrainTiled() const;

    // A model already queued is not queued again.
    void AddToDeleteModel(Model* model);
    // Effects whose fade runs; each listed once.
    void AddFadingEffect(EntityEffect* effect);
    void RemoveFadingEffect(EntityEffect* effect);
    void RegisterHouse(EntityHouse* house);
    void UnregisterHouse(EntityHouse* house);
    void HideOutside(bool hide);
    EntityGroup* GetEntityGroup(int x, int y) const;
    EntityGroup* AddEntityGroup(int x, int y);

    void Update(int dt);
    void Render(std::vector<eng::scene::ISceneNode*>* nodes);
    void RenderMenuSceneMgr();

    eng::scene::CSceneManager* GetEngSceneMgr() const { return m_sceneMgr; }
    // The world scene's root node, null without a scene.
    eng::scene::ISceneNode* GetRootSceneNode() const;
    eng::scene::CSceneManager* GetMenuSceneMgr() const { return m_menuSceneMgr; }

    std::vector<Model*> m_modelsToDelete;
    Display* m_display;
    Entity* m_rootEntity;
    eng::scene::CSceneManager* m_sceneMgr;
    eng::scene::CSceneManager* m_menuSceneMgr;
    EntityCamera* m_activeCamera;
    EntityTerrain* m_terrain;
    EntitySkybox* m_skybox;
    eng::core::rect<int> m_viewport;
    eng::core::rect<int> m_menuViewport;
    std::vector<Model*> m_fadingModels;
    std::vector<EntityEffect*> m_fadingEffects;
    std::vector<EntityHouse*> m_houses;

private:
    void CreateMenuSceneMgr();
    void ApplyProjection(eng::scene::ICameraSceneNode* camera, const eng::core::rect<int>& viewport) const;
};

// Screen points are pixels of the game's viewport; all go through the active camera. Each
// works on the game's scene manager, or on the one given.
void GetRayFrom2DPoint(const SceneMgr& sceneMgr, eng::core::vector2d<float> p, eng::core::line3d<float>& ray);
bool Get3DPositionFrom2DPoint(const SceneMgr& sceneMgr, eng::core::vector2d<float> p, eng::core::vector3d<float>& out);
bool GetPlane3DPositionFrom2DPoint(const SceneMgr& sceneMgr, eng::core::vector2d<float> p,
                                   eng::core::vector3d<float>& out, float offset);
bool Get2DPointFrom3DPosition(const SceneMgr& sceneMgr, const eng::core::vector3d<float>& v,
                              eng::core::vector2d<float>& out);
void GetRayFrom2DPoint(eng::core::vector2d<float> p, eng::core::line3d<float>& ray);
// The screen point of v with the active camera aimed at `at` from eye for the projection
// only: the camera keeps its placement. False without a camera or behind it.
bool Get2DPointFrom3DPositionAimed(const SceneMgr& sceneMgr, const eng::core::vector3d<float>& eye,
                                   const eng::core::vector3d<float>& at, const eng::core::vector3d<float>& v,
                                   eng::core::vector2d<float>& out);
// The same through any camera drawing into viewport vp: the ray, and where it meets the
// horizontal plane through target (false when that lies behind the camera).
void GetRayFrom2DPoint(eng::scene::ICameraSceneNode& camera, const eng::core::rect<int>& vp,
                       eng::core::vector2d<float> p, eng::core::line3d<float>& ray);
bool Get3DPositionFrom2DPoint(eng::scene::ICameraSceneNode& camera, const eng::core::rect<int>& vp,
                              const eng::core::vector3d<float>& target, eng::core::vector2d<float> p,
                              eng::core::vector3d<float>& out);
// Where the point's ray meets the horizontal plane through the camera's target.
bool Get3DPositionFrom2DPoint(eng::core::vector2d<float> p, eng::core::vector3d<float>& out);
// Where the point's ray meets the plane facing the camera at near + offset.
bool GetPlane3DPositionFrom2DPoint(eng::core::vector2d<float> p, eng::core::vector3d<float>& out, float offset);
// The screen point of a world position; false behind the camera.
bool Get2DPointFrom3DPosition(const eng::core::vector3d<float>& v, eng::core::vector2d<float>& out);
bool Get2DPointFrom3DPositionAimed(const eng::core::vector3d<float>& eye, const eng::core::vector3d<float>& at,
                                   const eng::core::vector3d<float>& v, eng::core::vector2d<float>& out);
