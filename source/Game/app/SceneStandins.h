#pragma once
// Stand-ins for the game core's scene entities and the tiled terrain: only what the game's
// scene manager and camera call. Their own code replaces them.
#include "eng/core/matrix4.h"
#include "eng/core/vector3d.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class Camera;
class EntityPool;
class Model;
class TerrainTiled;
struct STerrainTile;
namespace eng {
namespace scene {
class ICameraSceneNode;
class ISceneNode;
} // namespace scene
} // namespace eng

// Base of scene entities; owns its children. One made without a parent joins the game
// scene manager's root entity when there is one.
class Entity {
public:
    explicit Entity(Entity* parent = nullptr, int id = -1);
    virtual ~Entity();
    virtual void Update(int) {}
    virtual bool IsVisible() const { return m_visible; }
    void AddChild(Entity* child);
    // Hands every child to the pool (tiles leaving the terrain window keep their objects there).
    void MoveOutChildren(EntityPool& pool);
    void SetName(const char* name) { m_name = name ? name : ""; }
    const std::string& GetName() const { return m_name; }

    int m_id;
    // 1: an entity group.
    int m_entityType = 0;
    bool m_visible = true;
    Entity* m_parent = nullptr;
    std::vector<Entity*> m_children;
    std::string m_name;
};

// The entity group of a terrain tile: the tile's objects (the ".itm" loader is not built yet:
// a load is remembered and done at once).
class EntityGroup : public Entity {
public:
    EntityGroup(Entity* parent, int x, int y);
    void HideChildren(bool hide);
    // 1 when the pending objects are loaded.
    int UpdateLoad() { return 1; }
    void Load(const char* path, bool synchronous);
    void SetVisible(bool visible) { m_visible = visible; }
    void SetVisibleAllFollowTile(bool visible) { m_childrenVisible = visible; }
    void UpdateModelLOD() {}
    void EnableModelLight(bool on) { m_modelLight = on; }
    void Destroy() { delete this; }

    int m_tileX;
    int m_tileY;
    bool m_childrenHidden = false;
    bool m_childrenVisible = true;
    bool m_modelLight = true;
    STerrainTile* m_tile = nullptr;
    std::string m_loadedPath;
};

// Objects of tiles that left the terrain window, kept for reuse; each counts the window
// moves it has waited.
class EntityPool {
public:
    EntityPool() = default;
    EntityPool(const EntityPool&) = delete;
    EntityPool& operator=(const EntityPool&) = delete;
    ~EntityPool() { CleanAll(0); }
    void Add(Entity* entity) { m_items.push_back({entity, 0}); }
    // Deletes the objects that waited at least minLife moves (all with 0).
    void CleanAll(int minLife);
    void IncreaseAllLife();
    size_t Size() const { return m_items.size(); }

private:
    struct Item {
        Entity* entity;
        int life;
    };
    std::vector<Item> m_items;
};

// The camera entity: owns one Camera.
class EntityCamera : public Entity {
public:
    explicit EntityCamera(Entity* parent = nullptr);
    ~EntityCamera() override;
    eng::scene::ICameraSceneNode* GetEngSceneNode() const;
    eng::core::vector3d<float> GetPosition() const;

    Camera* m_camera;
    eng::core::vector3d<float> m_target;
    eng::core::CMatrix4<float> m_rotMtx;
};

// Owns the world's tiled terrain; each update moves its tile window to the camera's target.
class EntityTerrain : public Entity {
public:
    explicit EntityTerrain(Entity* parent = nullptr);
    ~EntityTerrain() override;
    // Takes the current world's layout; false when the world is refused.
    bool Init();
    void Update(int dt) override;
    TerrainTiled* GetTerrainTiled() { return m_terrain; }

    TerrainTiled* m_terrain;
};

// The sky and the distant hills: two models (none until loaded) that the frame draws first.
class EntitySkybox : public Entity {
public:
    explicit EntitySkybox(Entity* parent = nullptr) : Entity(parent) {}
    ~EntitySkybox() override;
    // Hides a visible sky box (true) or shows a hidden one (false), its models with it.
    void HideSkybox(bool visible);
    // The root scene nodes of the loaded models.
    std::vector<eng::scene::ISceneNode*> GetSceneNodes() const;

    Model* m_skyModel = nullptr;
    Model* m_hillModel = nullptr;
};

class EntityHouse : public Entity {
public:
    explicit EntityHouse(Entity* parent = nullptr) : Entity(parent) {}
    // The house the hero is inside, or null.
    static EntityHouse* CurrentHeroHouse;
};

// An effect entity whose fade runs; 1 from UpdateFade when the fade ended.
class EntityEffect : public Entity {
public:
    explicit EntityEffect(Entity* parent = nullptr) : Entity(parent) {}
    virtual int UpdateFade(unsigned) { return 1; }
};
