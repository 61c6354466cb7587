#pragma once
// Stand-ins for the game core's scene entities, the tiled terrain and the object
// manager: only what the game's scene manager and camera call. Their own code replaces them.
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

class SubstanceObject {
public:
    virtual ~SubstanceObject() {}
    virtual eng::core::vector3d<float> GetPosition() const { return m_position; }
    // A unit's melee reach.
    virtual float GetMeleeAttackRange() const { return m_meleeAttackRange; }
    // Update value i as a float; 0 past the values.
    float GetFloatValue(size_t i) const;
    // Update value i as an unsigned word (value 4 of the hero is its sex); 0 past the values.
    uint32_t GetUInt32Value(size_t i) const { return i < m_values.size() ? m_values[i] : 0; }

    eng::core::vector3d<float> m_position;
    float m_meleeAttackRange = 0;
    // Word 0 holds the object's type bits.
    std::vector<uint32_t> m_values;
    // A scene object's interaction range, in distance units x 100.
    unsigned m_interactRange = 0;
    // The player's name (empty for creatures and scene objects).
    std::string m_name;
};

class Unit;
class ObjectMgr {
public:
    // A unit of the match by object id, or null.
    static Unit* GetUnit(uint64_t guid);
    // The watched unit's object id (the hero's outside observer mode).
    static uint64_t GetFocusHeroGuid();
    // The local hero, or null (there is none until the actors exist).
    static SubstanceObject* GetHero() { return s_hero; }
    // Scene objects and other objects by identifier; null when unknown.
    static SubstanceObject* GetSceneObject(uint64_t guid);
    static SubstanceObject* GetObject(uint64_t guid);

    static SubstanceObject* s_hero;
    // How many creatures and players are shown, whether drawn objects update, all hidden.
    static int s_displayNpcNb;
    static int s_displayPlayerNb;
    static bool s_enable;
    static bool s_hideAll;
    static void SwitchHideAll() { s_hideAll = !s_hideAll; }
    // False until the actors exist.
    static bool s_exists;
    static std::map<uint64_t, SubstanceObject*> s_sceneObjects;
    static std::map<uint64_t, SubstanceObject*> s_objects;

    // The hero's object id the match was entered with.
    static uint64_t s_heroGuid;
    static void Update(int) {}
    static void Render() {}
    static void RenderShadow() {}
    static void RemoveAllUnits() { s_registryLog.push_back("ObjectMgr::RemoveAllUnits"); }
    static void RefreshAllUnitsName() {}
    // The registry calls in order (tests look at it).
    static std::vector<std::string> s_registryLog;
};
