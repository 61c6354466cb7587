#pragma once
// The node of the world's entity tree: a parent, owned children in order, a name, an id, a
// kind, and an optional static positional sound.
#include "eng/core/aabbox3d.h"
#include "eng/core/quaternion.h"
#include "eng/core/vector3d.h"

#include <cstdint>
#include <string>
#include <vector>

class CPhysicsGeom;
class EntityPool;
struct STerrainTile;
namespace eng::scene {
class ISceneNode;
}

class Entity {
public:
    // Kinds of the tree's classes.
    enum {
        KIND_ENTITY = 0,
        KIND_GROUP = 1,
        KIND_3D = 2,
        KIND_CAMERA = 3,
        KIND_TERRAIN = 6,
        KIND_SKYBOX = 7,
        KIND_EFFECT = 8,
        KIND_HOUSE = 15,
        KIND_HOUSE_INSIDE = 16,
    };
    enum {
        EF_INSIDE_TILE = 2,
        EF_UNLIT = 4,
    };

    // A null parent means the scene's root, once the scene manager has one.
    explicit Entity(Entity* parent = nullptr, int id = -1);
    Entity(const Entity&) = delete;
    Entity& operator=(const Entity&) = delete;
    virtual ~Entity();

    virtual void Update(int) {}
    virtual void Render() {}
    // The tile that held this entity's collision shape is going and deletes the shape with it.
    virtual void OnPhysicsGeomDropped(CPhysicsGeom*) {}
    virtual void SetPosition(const eng::core::vector3d<float>&) {}
    virtual void SetRotation(const eng::core::quaternion&) {}
    virtual void SetScale(const eng::core::vector3d<float>&) {}
    virtual eng::core::vector3d<float> GetPosition() const { return {0, 0, 0}; }
    virtual eng::core::vector3d<float> GetAbsolutePosition() const { return {0, 0, 0}; }
    virtual eng::core::quaternion GetRotation() const { return {}; }
    virtual eng::core::vector3d<float> GetScale() const { return {1, 1, 1}; }
    virtual eng::core::aabbox3d<float> GetBoundingBox() const;
    virtual void SetVisible(bool) {}
    virtual bool IsVisible() const { return true; }
    eng::core::vector3d<float> GetSpawnPosition() const { return GetPosition(); }
    eng::core::quaternion GetSpawnRotation() const { return GetRotation(); }
    eng::core::vector3d<float> GetSpawnScale() const { return GetScale(); }
    virtual eng::scene::ISceneNode* GetEngSceneNode() const { return nullptr; }
    virtual void AddChild(Entity* child);
    virtual bool GetIntersectionWithLine(const eng::core::vector3d<float>&, const eng::core::vector3d<float>&,
                                         eng::core::vector3d<float>&) const
    {
        return false;
    }
    virtual const char* GetName() const { return m_name.empty() ? nullptr : m_name.c_str(); }

    // Leaves the old parent's children first, so that no entity sits in two lists.
    void SetParent(Entity* parent);
    // Keeps the order of the other children; nothing when child is not one of them.
    void DetachChild(Entity* child);
    void SetName(const char* name);
    // Re-registers the static sound at the current absolute position (none when its id is 0).
    void AddStaticSound();
    void RemoveStaticSound();
    // Hands the model children (kinds 2 and 16) to the pool; the number moved.
    int MoveOutChildren(EntityPool& pool);

    bool IsEntityKind(int kind) const { return m_entityType == kind; }
    bool IsModelKind() const { return m_entityType == KIND_3D || m_entityType == KIND_HOUSE_INSIDE; }

    int m_id;
    int m_entityType = KIND_ENTITY;
    std::string m_name;
    uint32_t m_poolKey = 0;
    uint32_t m_flags = EF_INSIDE_TILE;
    STerrainTile* m_tile = nullptr;
    Entity* m_parent = nullptr;
    std::vector<Entity*> m_children;
    unsigned m_staticSoundId = 0;
    int m_staticSound = 0;

protected:
    struct Detached {};
    // An entity that joins no tree (actors, which their registries own; the root itself).
    Entity(Detached, int id) : m_id(id) {}
};
