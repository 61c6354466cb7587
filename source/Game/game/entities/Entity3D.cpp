/*
 * Couples one owned model with a collision geometry it never deletes, and passes the entity's
 * transform, visibility and picking on to the model. Moving the model also pushes its root node's
 * transform into the geometry, so the two stay aligned. A model is loaded or set first and then
 * attached to a scene node with RegisterModel; replacing it detaches the old one, and the new one
 * has to be registered again. Without a model the setters do nothing and the getters fall back to
 * defaults.
 */
#include "Game/game/entities/Entity3D.h"

#include "Game/engine/3d/Model.h"
#include "Game/engine/physics/PhysicsGeom.h"
#include "eng/core/line3d.h"
#include "eng/scene/ISceneNode.h"
#include "eng/video/IRenderTarget.h"

Entity3D::Entity3D(Entity* parent, int id) : Entity(parent, id)
{
    m_entityType = KIND_3D;
}

Entity3D::Entity3D() : Entity(Detached{}, -1)
{
    m_entityType = KIND_3D;
}

Entity3D::~Entity3D()
{
    m_bRegistered = false;
    if (m_pModel) {
        m_pModel->RemoveModelNode();
        delete m_pModel;
        m_pModel = nullptr;
    }
    SetPhysicsGeom(nullptr);
    m_id = -1;
}

void Entity3D::SetPosition(const eng::core::vector3d<float>& position)
{
    if (!m_pModel)
        return;
    m_pModel->SetPosition(position);
    if (m_pPhysicsGeom && m_pModel->GetRootNode())
        UpdatePhysicsGeom(nullptr);
}

void Entity3D::SetRotation(const eng::core::quaternion& rotation)
{
    if (!m_pModel)
        return;
    m_pModel->SetRotation(rotation);
    if (m_pPhysicsGeom && m_pModel->GetRootNode())
        UpdatePhysicsGeom(nullptr);
}

void Entity3D::SetScale(const eng::core::vector3d<float>& scale)
{
    if (!m_pModel)
        return;
    m_pModel->SetScale(scale);
    if (m_pPhysicsGeom && m_pModel->GetRootNode())
        UpdatePhysicsGeom(&scale);
}

// Position and rotation changes pass a null scale; only SetScale supplies one.
void Entity3D::UpdatePhysicsGeom(const eng::core::vector3d<float>* scale)
{
    if (!m_pPhysicsGeom || !m_pModel || !m_pModel->GetRootNode())
        return;
    m_pPhysicsGeom->SetSerilParentTransform(m_pModel->GetRootNode()->getRelativeTransformation(), scale);
}

void Entity3D::OnPhysicsGeomDropped(CPhysicsGeom* geom)
{
    if (!geom || geom != m_pPhysicsGeom)
        return;
    // The geometry is going away, so the pointer is dropped without writing to it, as
    // SetPhysicsGeom would.
    m_pPhysicsGeom = nullptr;
    m_bRegistered = false;
}

void Entity3D::SetPhysicsGeom(CPhysicsGeom* geom)
{
    // A shape this entity lets go of must not name it as its owner after the entity is gone.
    if (m_pPhysicsGeom && m_pPhysicsGeom != geom && m_pPhysicsGeom->m_owner == this)
        m_pPhysicsGeom->m_owner = nullptr;
    m_pPhysicsGeom = geom;
    if (geom)
        geom->m_owner = this;
}

eng::core::vector3d<float> Entity3D::GetPosition() const
{
    return m_pModel ? m_pModel->GetPosition() : Entity::GetPosition();
}

eng::core::vector3d<float> Entity3D::GetAbsolutePosition() const
{
    return m_pModel ? m_pModel->GetAbsolutePosition() : Entity::GetAbsolutePosition();
}

eng::core::quaternion Entity3D::GetRotation() const
{
    return m_pModel ? m_pModel->GetRotation() : Entity::GetRotation();
}

eng::core::vector3d<float> Entity3D::GetScale() const
{
    return m_pModel ? m_pModel->GetScale() : Entity::GetScale();
}

eng::core::aabbox3d<float> Entity3D::GetBoundingBox() const
{
    if (m_pModel && m_pModel->GetRootNode())
        return m_pModel->GetBoundingBox();
    return Entity::GetBoundingBox();
}

void Entity3D::SetVisible(bool visible)
{
    if (m_pModel)
        m_pModel->SetVisible(visible);
}

bool Entity3D::IsVisible() const
{
    return m_pModel && m_pModel->IsVisible();
}

const char* Entity3D::GetName() const
{
    eng::scene::ISceneNode* node = m_pModel ? m_pModel->GetRootNode() : nullptr;
    return node ? node->getName() : nullptr;
}

bool Entity3D::GetIntersectionWithLine(const eng::core::vector3d<float>& origin,
                                       const eng::core::vector3d<float>& direction,
                                       eng::core::vector3d<float>& out) const
{
    if (!m_pModel)
        return false;
    // The box test rejects cheaply before the model's own test. It reaches 10000 times direction,
    // so with a unit direction a box farther than 10000 units is missed.
    const eng::core::line3d<float> segment(origin, origin + direction * 10000.0f);
    if (!GetBoundingBox().intersectsWithLine(segment))
        return false;
    return m_pModel->GetIntersectionWithLine(origin, direction, out);
}

bool Entity3D::LoadModel(const char* fileName, eng::io::IReadFile* file, bool, bool deferred)
{
    auto* model = new Model();
    if (m_pModel) {
        // The new model loads beside the old one, so a failure leaves the old in place. This path
        // passes true whatever deferred says.
        if (!model->LoadModel(fileName, true, file)) {
            delete model;
            return false;
        }
        // The children must move before UnloadModel deletes the model they hang from.
        m_pModel->SwitchChildrenToNode(model->GetRootNode());
        UnloadModel();
        m_pModel = model;
        return true;
    }
    if (!model->LoadModel(fileName, deferred, file)) {
        delete model;
        return false;
    }
    m_pModel = model;
    return true;
}

void Entity3D::UnloadModel()
{
    UnRegisterModel();
    delete m_pModel;
    m_pModel = nullptr;
}

void Entity3D::RegisterModel(eng::scene::ISceneNode* parent)
{
    if (!m_pModel || m_bRegistered || !parent)
        return;
    m_pModel->AddToParentNode(parent);
    m_bRegistered = true;
}

// Removes the node whatever the flag says, because OnPhysicsGeomDropped clears the flag without
// detaching the model.
void Entity3D::UnRegisterModel()
{
    m_bRegistered = false;
    if (m_pModel)
        m_pModel->RemoveModelNode();
}

// Takes ownership of the model. Passing the current one does nothing, since unloading would delete
// the very model being set; null just unloads.
void Entity3D::SetModel(Model* model)
{
    if (model == m_pModel)
        return;
    UnloadModel();
    m_pModel = model;
}

bool Entity3D::CreateIcon(boost::intrusive_ptr<eng::video::IRenderTarget> target, int a, int b)
{
    // Packs the size into one key: 64 by 64 gives 64 * 65536 + 64 = 4194368.
    const int key = (int)(((uint32_t)a << 16) | ((uint32_t)b & 0xFFFF));
    if (key == m_iconKey)
        return true;
    // A missing model or target, or a nonzero fade state, leaves the key unchanged, so a later
    // call can still succeed.
    if (m_iconKey < 0 || !m_pModel || !target || m_pModel->FadeState() != 0)
        return false;
    // Set before rendering: if that fails, -1 stays and the check above refuses later attempts.
    m_iconKey = -1;
    if (!m_pModel->CreateModelIcon(target))
        return false;
    m_iconKey = key;
    return true;
}
