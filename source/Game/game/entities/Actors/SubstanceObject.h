#pragma once
// The drawable actor base: a server object that is also a 3D entity. The least form the
// registries and units need; the actors' own code completes it in place.
#include "Game/app/SceneStandins.h"
#include "Game/game/entities/Actors/Object.h"
#include "eng/core/vector3d.h"

#include <cstdint>
#include <string>

class Model;

// A 3D entity of the scene (kind 2). Actors are owned by their registries, never by the
// entity tree, so one stays out of the tree.
class Entity3D : public Entity {
public:
    Entity3D();
    void SetVisible(bool visible) { m_visible = visible; }
};

// New position, speed and its direction, and gravity of an actor (its position is the actor's).
struct DPhysicsInfo {
    eng::core::vector3d<float> newPosition;
    eng::core::vector3d<float> speedDirection;
    float speed = 0;
    // (0, -18, 0) while falling or jumping, else zero; the fall speed it built up.
    eng::core::vector3d<float> gravity;
    float fallSpeed = 0;
    bool changed = false;

    bool HasGravity() const { return gravity.Y > 0.000001f || gravity.Y < -0.000001f; }
    void setGravity() { gravity = {0, -18.0f, 0}; }
    void clearGravity()
    {
        gravity = {0, 0, 0};
        fallSpeed = 0;
    }
    // The new position one step of dt ms ahead of a position.
    void preUpdate(const eng::core::vector3d<float>& from, int dt);
};

class SubstanceObject : public Object, public Entity3D {
public:
    explicit SubstanceObject(int kind = KIND_SUBSTANCE);
    ~SubstanceObject() override;

    void Update(int) override {}
    virtual void Render() {}
    virtual void RenderShadow() {}
    virtual void RenderName() {}

    virtual eng::core::vector3d<float> GetPosition() const { return m_position; }
    virtual void SetPosition(const eng::core::vector3d<float>& position)
    {
        m_position = position;
        m_physics.newPosition = position;
    }
    void SetPosition(float x, float y, float z) { SetPosition(eng::core::vector3d<float>(x, y, z)); }
    const eng::core::vector3d<float>& GetDirection() const { return m_direction; }
    virtual void SetDirection(const eng::core::vector3d<float>& direction, int) { m_direction = direction; }
    void SetSpeedDirection(const eng::core::vector3d<float>& direction) { m_physics.speedDirection = direction; }
    float GetSpeed() const { return m_physics.speed; }
    void SetSpeed(float speed) { m_physics.speed = speed; }
    float GetDistanceFrom(const SubstanceObject* other) const;
    // Whether the other object lies inside this one's facing cone of that many degrees.
    bool IsFacing(const SubstanceObject* other, float degrees) const;
    virtual float GetSize() const { return 1.0f; }
    // A unit's melee reach.
    virtual float GetMeleeAttackRange() const { return m_meleeAttackRange; }

    virtual void SetActive(bool active) { m_bActive = active; }
    bool IsActive() const { return m_bActive; }
    bool IsDisappear() const { return m_bDisappear; }
    void Disappear() { m_bDisappear = true; }
    Model* GetModel() const { return m_pModel; }
    // Squared distance to the hero, the key of the display lists.
    float m_distToHero = 0;

    virtual void EndHeadIconHandle() {}
    virtual void RefreshViewState() {}
    virtual void CulledCallback(bool) {}
    virtual void UpdateModel(int) {}
    // Loads the model and animations (registering the model under the scene root).
    virtual void LoadModelsAndAnimations() {}
    virtual void UnLoadModelsAndAnimations();

    eng::core::vector3d<float> m_position;
    eng::core::vector3d<float> m_direction;
    float m_rotateY = 0;
    float m_rotatePitch = 0;
    DPhysicsInfo m_physics;
    float m_driftSpeed = 0;
    uint16_t m_collisionTag = 0;
    uint32_t m_physicsFlags = 0;
    float m_meleeAttackRange = 0;
    // A scene object's interaction range, in distance units x 100.
    unsigned m_interactRange = 0;
    // The name and the second line of the name plate.
    std::string m_name;
    std::string m_subName;
    // -1 when idle; while 0 or more the name is drawn and the count runs down.
    int m_nameCount = -1;
    // The two 3D name texts (0 none).
    intptr_t m_nameText[2] = {0, 0};
    Model* m_pModel = nullptr;
    // Set by the model loaders once the model is the actor's own.
    bool m_bModelFlag = false;
    bool m_bFaceTarget = false;
    bool m_bDisappear = false;
    bool m_bActive = false;
    bool m_bChanged = false;
};
