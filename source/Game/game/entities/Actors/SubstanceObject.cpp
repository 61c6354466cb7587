#include "Game/game/entities/Actors/SubstanceObject.h"

#include "Game/game/Game.h"
#include "Game/engine/3d/Model.h"
#include "Game/engine/3d/SceneMgr.h"

#include <algorithm>
#include <cmath>

Entity3D::Entity3D()
{
    m_entityType = 2;
    if (m_parent) {
        auto& siblings = m_parent->m_children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
        m_parent = nullptr;
    }
}

SubstanceObject::SubstanceObject(int kind) : Object(kind) {}

SubstanceObject::~SubstanceObject()
{
    UnLoadModelsAndAnimations();
}

float SubstanceObject::GetDistanceFrom(const SubstanceObject* other) const
{
    return other ? GetPosition().getDistanceFrom(other->GetPosition()) : 0.0f;
}

bool SubstanceObject::IsFacing(const SubstanceObject* other, float degrees) const
{
    if (!other)
        return false;
    eng::core::vector3d<float> way = other->GetPosition() - GetPosition();
    eng::core::vector3d<float> facing = m_direction;
    way.Y = facing.Y = 0;
    const float lengths = way.getLength() * facing.getLength();
    if (lengths <= 0)
        return false;
    const float cosine = way.dotProduct(facing) / lengths;
    return cosine >= std::cos(degrees * 0.5f * 3.14159265f / 180.0f);
}

void SubstanceObject::UnLoadModelsAndAnimations()
{
    if (!m_pModel)
        return;
    Model* model = m_pModel;
    m_pModel = nullptr;
    m_bModelFlag = false;
    // Without a scene nothing would delete a queued model.
    if (Game::IsHaveInstance() && Game::getInstance()->GetSceneMgr())
        model->QueueForDeletion();
    else
        delete model;
}

void DPhysicsInfo::preUpdate(const eng::core::vector3d<float>& from, int dt)
{
    const float seconds = static_cast<float>(dt) / 1000.0f;
    newPosition = from + speedDirection * (speed * seconds);
    if (HasGravity()) {
        fallSpeed += gravity.Y * seconds;
        newPosition.Y += fallSpeed * seconds;
    }
}
