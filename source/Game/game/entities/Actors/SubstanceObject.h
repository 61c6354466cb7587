#pragma once
// The drawable actor base: a server object that is also a 3D entity. The least form the
// registries and units need; the actors' own code completes it in place.
#include "Game/game/entities/Entity3D.h"
#include "Game/game/entities/Actors/Object.h"
#include "eng/core/matrix4.h"
#include "eng/core/quaternion.h"
#include "eng/core/vector3d.h"

#include <cstdint>
#include <string>

class CGamePhysics;
class Model;
class ShadowMesh;
struct STerrainTile;
class TerrainTiled;

// An actor's position, facing and motion: the facing turns towards a target direction at a
// turn rate, the position steps along the velocity, and gravity bends the velocity.
struct DPhysicsInfo {
    eng::core::vector3d<float> position;
    eng::core::vector3d<float> speedDirection;
    float speed = 0;
    eng::core::vector3d<float> gravity;
    eng::core::vector3d<float> direction{0, 0, 1};
    eng::core::vector3d<float> targetDirection{0, 0, 1};
    int turnDelay = 0;
    // Degrees per second; 0 or less glides linearly towards the target in 300 ms.
    float turnRate = 720;
    float yaw = 0;
    float pitch = 0;
    eng::core::vector3d<float> extraDisplacement;
    eng::core::vector3d<float> stepDisplacement;
    eng::core::vector3d<float> nextPosition;
    bool dirty = false;
    bool enabled = true;

    bool HasGravity() const { return gravity.getLength() > 0.000001f; }
    void setGravity() { gravity = {0, -18.0f, 0}; }
    void clearGravity() { gravity = {0, 0, 0}; }
    // Turns the facing and computes the next position, dt ms ahead.
    void preUpdate(float dt);
    // Commits the next position and lets gravity act on the velocity.
    void postUpdate(float dt);
    // Yaw and pitch of the current direction.
    void UpdateAngles();
    static float YawOf(const eng::core::vector3d<float>& v);
    static float PitchOf(const eng::core::vector3d<float>& v);

private:
    void Turn(float dt);
};

// The terrain tile (column, row) under a position; false when the position is not finite or
// falls outside the range a tile index can hold.
bool TerrainTileIndexAt(float x, float z, int cellSize, int shift, int& column, int& row);

// How one shadow pass draws a body's disc: its scale in x and z, its colour (an index of the
// faction colours) and whether it is the focus ring or a plain shadow.
struct ShadowLook {
    enum Material { SHADOW_PLAIN, SHADOW_FISH, SHADOW_RING };
    float scale = 0;
    int colour = 3;
    Material material = SHADOW_PLAIN;
};

// The five disc colours (RGBA bytes) by index: relationships 0-2, plain shadow, quest.
extern const uint8_t k_faction_color[5][4];

class SubstanceObject : public Object, public Entity3D {
public:
    explicit SubstanceObject(int kind = KIND_SUBSTANCE);
    ~SubstanceObject() override;

    void Update(int) override {}
    void Render() override {}
    void RenderShadow() override;
    // The disc of this frame at a clearance above the ground (10 to 20), for a body whose
    // bounding box has that diagonal; advances the select and quest pulses.
    ShadowLook ChooseShadowLook(float clearance, float boxDiagonal);
    virtual void OnSelect(uint64_t guid) { m_selectPulse = guid == m_guid ? 1800 : 0; }
    virtual bool IsHeroQuestRelation() const { return false; }
    // Whether a shadow is drawn under this body at all (units alive and in play).
    virtual bool CastsShadow() const { return false; }
    virtual void RenderName();
    // An actor's visibility is its own flag, whether or not its model is loaded.
    void SetVisible(bool visible) override { m_visible = visible; }
    bool IsVisible() const override { return m_visible; }

    eng::core::vector3d<float> GetPosition() const override { return m_physics.position; }
    void SetPosition(const eng::core::vector3d<float>& position) override;
    void SetPosition(float x, float y, float z) { SetPosition(eng::core::vector3d<float>(x, y, z)); }
    eng::core::vector3d<float> GetDirection() const { return m_physics.direction; }
    eng::core::vector3d<float> GetDirectionTar() const { return m_physics.targetDirection; }
    // Turns towards v (from the next frame on, after delay ms).
    virtual void SetDirection(const eng::core::vector3d<float>& v, int delay);
    // Faces v at once: direction and target direction, yaw and pitch.
    void SetDirectionAtOnce(const eng::core::vector3d<float>& v);
    virtual void SetSpeedDirection(const eng::core::vector3d<float>& direction) { m_physics.speedDirection = direction; }
    eng::core::vector3d<float> GetSpeedDirection() const { return m_physics.speedDirection; }
    eng::core::vector3d<float> GetVelocity() const { return m_physics.speedDirection * m_physics.speed; }
    virtual float GetSpeed() const { return m_physics.speed; }
    virtual void SetSpeed(float speed) { m_physics.speed = speed < 0 ? 0.0f : speed; }
    void SetRotateY(float radians);
    void RotateY(float radians);
    void SetRotatePitch(float radians);
    float GetRotationY() const { return m_physics.yaw; }
    float GetRotationPitch() const { return m_physics.pitch; }
    void UpdateRotationY() { m_physics.yaw = DPhysicsInfo::YawOf(m_physics.direction); }
    void UpdateRotationPitch() { m_physics.pitch = DPhysicsInfo::PitchOf(m_physics.direction); }
    void LoadFromCreatePacket(INetPacket& packet) override;
    void DisableMe(unsigned reason)
    {
        m_disableReason = reason;
        RefreshViewState();
    }
    float GetDistanceFrom(const SubstanceObject* other) const;
    // Whether the other object lies inside this one's facing cone of that many degrees.
    bool IsFacing(const SubstanceObject* other, float degrees) const;
    virtual float GetSize() const { return 1.0f; }
    // A unit's melee reach.
    virtual float GetMeleeAttackRange() const { return m_meleeAttackRange; }

    virtual void SetActive(bool active) { m_bActive = active; }
    bool IsActive() const { return m_bActive; }
    bool IsDisappear() const { return m_bDisappear; }
    virtual void Disappear();
    // Puts the model's collision shape into the terrain tile under the body; false (and no
    // collision) without a model, a shape file or a loaded tile.
    bool RegisterPhyiscs();
    // Takes the shape out of its tile again, deletes it and tells the object manager.
    void UnRegisterPhyiscs();
    // Apart from the model's place in the scene: an obstacle's shape goes into its tile while
    // the model is still to be put into the scene.
    bool IsPhysicsRegistered() const { return m_physicsRegistered; }
    void OnPhysicsGeomDropped(CPhysicsGeom* geom) override;
    STerrainTile* GetPhysicsTile() const { return m_pTile; }
    Model* GetModel() const { return m_pModel; }
    // Squared distance to the hero, the key of the display lists.
    float m_distToHero = 0;

    virtual void EndHeadIconHandle() {}
    virtual void RefreshViewState() {}
    virtual void CulledCallback(bool) {}
    // Puts the body's position and (when it turned) its facing on the model.
    virtual void UpdateModel(int dt);
    // The model's rotation for a facing: Euler angles (pitch, yaw, 0), normalised and inverted.
    static eng::core::quaternion ModelRotationFor(const eng::core::vector3d<float>& direction);
    // Loads the model and animations (registering the model under the scene root).
    virtual void LoadModelsAndAnimations() {}
    virtual void UnLoadModelsAndAnimations();

protected:
    // The terrain whose tiles take collision shapes: the game scene manager's.
    virtual TerrainTiled* GetTerrain() const;

public:

    DPhysicsInfo m_physics;
    bool m_physicsRegistered = false;
    unsigned m_disableReason = 0;
    // The create packet's second value, kept for subclasses.
    uint64_t m_createValue = 0;
    float m_driftSpeed = 0;
    uint16_t m_collisionTag = 0;
    // The create packet's first value: the mask of this object's ground-height queries.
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
    bool m_visible = true;
    // Set by the model loaders once the model is the actor's own.
    bool m_bModelFlag = false;
    bool m_bFaceTarget = false;
    // The facing turns the model; a unit clears it while a cinematic turns the model itself.
    bool m_modelFollowsDirection = true;
    bool m_bDisappear = false;
    bool m_bActive = false;
    bool m_bChanged = false;
    // Shadow pass: the ring's size, its pulses (ms) and the highlight; culling of the last pass.
    float m_footprintDiameter = 0;
    int m_selectPulse = 0;
    int m_questPulse = 0;
    int m_pulseStep = 33;
    bool m_highlighted = false;
    bool m_culled = false;
    bool m_wasCulled = false;

private:
    STerrainTile* TileUnder() const;
    // The shadow pass's steps: culling (reported when it changes), the disc's centre, its
    // transform (scaled, turned with the body, at the point) and its rim over the ground.
    bool UpdateCulled();
    eng::core::vector3d<float> ShadowCentre() const;
    eng::core::CMatrix4<float> ShadowTransform(float scale, const eng::core::vector3d<float>& at) const;
    void LayShadowRim(ShadowMesh& mesh, CGamePhysics& physics, const eng::core::CMatrix4<float>& world,
                      const eng::core::vector3d<float>& normal, float bodyY, float ground);

    // The tile holding the registered shape.
    STerrainTile* m_pTile = nullptr;
};

// Sorts nearest to the hero first.
bool ActorLowerCmpDistToHero(const SubstanceObject* a, const SubstanceObject* b);
