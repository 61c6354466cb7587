#pragma once
// The entity that shows one model and may carry a collision geometry: the world's static
// objects, the houses and, through SubstanceObject, every actor.
#include "Game/game/entities/Entity.h"

#include <boost/intrusive_ptr.hpp>

class CPhysicsGeom;
class Model;
namespace eng::io {
class IReadFile;
}
namespace eng::video {
class IRenderTarget;
}

class Entity3D : public Entity {
public:
    Entity3D(Entity* parent, int id);
    ~Entity3D() override;

    void SetPosition(const eng::core::vector3d<float>& position) override;
    void SetRotation(const eng::core::quaternion& rotation) override;
    void SetScale(const eng::core::vector3d<float>& scale) override;
    eng::core::vector3d<float> GetPosition() const override;
    eng::core::vector3d<float> GetAbsolutePosition() const override;
    eng::core::quaternion GetRotation() const override;
    eng::core::vector3d<float> GetScale() const override;
    eng::core::aabbox3d<float> GetBoundingBox() const override;
    void SetVisible(bool visible) override;
    bool IsVisible() const override;
    bool GetIntersectionWithLine(const eng::core::vector3d<float>& origin, const eng::core::vector3d<float>& direction,
                                 eng::core::vector3d<float>& out) const override;
    const char* GetName() const override;

    virtual void RenderShadow() {}
    virtual void UpdateUnitName() {}
    virtual bool IsDead() const { return false; }
    // A model already there is replaced only once the new one loaded; its children move over.
    virtual bool LoadModel(const char* fileName, eng::io::IReadFile* file, bool, bool deferred);
    virtual void UnloadModel();
    virtual void RegisterModel(eng::scene::ISceneNode* parent);
    virtual void UnRegisterModel();
    virtual void SetPhysicsGeom(CPhysicsGeom* geom);
    void OnPhysicsGeomDropped(CPhysicsGeom* geom) override;
    // Renders the model into an icon of size (a, b) once; a failed attempt is not repeated.
    virtual bool CreateIcon(boost::intrusive_ptr<eng::video::IRenderTarget> target, int a, int b);
    virtual void UpdatePhysicsGeom(const eng::core::vector3d<float>* scale);

    void SetModel(Model* model);
    Model* GetModel() const { return m_pModel; }
    CPhysicsGeom* GetPhysicsGeom() const { return m_pPhysicsGeom; }
    bool IsRegistered() const { return m_bRegistered; }
    int GetIconKey() const { return m_iconKey; }

    Model* m_pModel = nullptr;

protected:
    // Out of every tree: its registry owns it.
    Entity3D();

    CPhysicsGeom* m_pPhysicsGeom = nullptr;
    bool m_bRegistered = false;
    int m_iconKey = 0;
};

// The interior model of a house: its own kind, otherwise a model entity.
class EntityHouseInside : public Entity3D {
public:
    EntityHouseInside(Entity* parent, int id) : Entity3D(parent, id) { m_entityType = KIND_HOUSE_INSIDE; }
};
