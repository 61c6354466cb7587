/*
 * Pairs a house's outer model with a second model for its interior and switches between them as
 * the hero walks in and out. Loading, placement and registration are applied to both models so
 * that they stay aligned. Update tests the hero's position against the secondary collision shapes,
 * whose flags decide whether the outside world is hidden. CurrentHeroHouse is shared by all
 * houses, so one at a time controls that switch.
 */
#include "Game/game/entities/EntityHouse.h"

#include "Game/engine/3d/Model.h"
#include "Game/engine/3d/SceneMgr.h"
#include "Game/engine/physics/PhysicsGeom.h"
#include "Game/game/Game.h"
#include "Game/game/entities/Actors/Hero.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/Hero.h"
#include "Game/game/entities/Actors/Player.h"
#include "eng/scene/ISceneNode.h"

// Not owned; set and cleared in Update, and cleared by the destructor so that it cannot outlive
// its house.
EntityHouse* EntityHouse::CurrentHeroHouse = nullptr;

EntityHouse::EntityHouse(Entity* parent, int id) : Entity3D(parent, id)
{
    m_entityType = KIND_HOUSE;
    if (SceneMgr* sceneMgr = GameSceneMgr())
        sceneMgr->RegisterHouse(this);
}

EntityHouse::~EntityHouse()
{
    if (SceneMgr* sceneMgr = GameSceneMgr())
        sceneMgr->UnregisterHouse(this);
    if (CurrentHeroHouse == this)
        CurrentHeroHouse = nullptr;
    UnloadModel();
    m_id = -1;
}

std::string EntityHouse::InsidePath(const Model& house)
{
    // The loaded model's directory and base name: a detailed "_h" file shares its interior.
    return house.GetDirectory() + house.GetBaseName() + "_inside.bdae";
}

bool EntityHouse::LoadModel(const char* fileName, eng::io::IReadFile* file, bool deferred)
{
    // The caller's deferred flag reaches only the interior; the outer model is requested with true
    // regardless.
    if (!Entity3D::LoadModel(fileName, file, false, true))
        return false;
    if (m_insideModel)
        return true;
    auto* inside = new Model();
    if (!inside->LoadModel(InsidePath(*m_pModel).c_str(), deferred, nullptr)) {
        delete inside;
        // The outer model stays loaded on this path; EntityGroup::CreateEntity deletes the house,
        // whose destructor unloads it.
        return false;
    }
    m_insideModel = inside;
    ShowInside(false);
    return true;
}

void EntityHouse::UnloadModel()
{
    Entity3D::UnloadModel();
    m_insideRegistered = false;
    delete m_insideModel;
    m_insideModel = nullptr;
}

void EntityHouse::RegisterModel(eng::scene::ISceneNode* parent)
{
    Entity3D::RegisterModel(parent);
    // The flag prevents adding the interior twice, and a null parent leaves it unset so that a
    // later call can still register.
    if (m_insideModel && !m_insideRegistered && parent) {
        m_insideModel->AddToParentNode(parent);
        m_insideRegistered = true;
    }
}

void EntityHouse::UnRegisterModel()
{
    m_insideRegistered = false;
    if (m_insideModel)
        m_insideModel->RemoveModelNode();
    Entity3D::UnRegisterModel();
}

void EntityHouse::SetPosition(const eng::core::vector3d<float>& position)
{
    if (m_insideModel)
        m_insideModel->SetPosition(position);
    Entity3D::SetPosition(position);
}

void EntityHouse::SetRotation(const eng::core::quaternion& rotation)
{
    if (m_insideModel)
        m_insideModel->SetRotation(rotation);
    Entity3D::SetRotation(rotation);
}

void EntityHouse::SetScale(const eng::core::vector3d<float>& scale)
{
    if (m_insideModel)
        m_insideModel->SetScale(scale);
    Entity3D::SetScale(scale);
}

void EntityHouse::ShowInside(bool show)
{
    eng::scene::ISceneNode* node = m_insideModel ? m_insideModel->GetRootNode() : nullptr;
    if (node)
        node->setVisible(show);
}

// The first shape containing the point decides. The result is -1 outside all shapes, but 0 inside
// a shape with neither flag, so callers must test for below zero.
int EntityHouse::ShapeFlagsAt(const eng::core::vector3d<float>& p) const
{
    if (!m_pPhysicsGeom)
        return -1;
    for (CPhysicsGeom* shape = m_pPhysicsGeom->m_secondary; shape; shape = shape->m_next)
        if (shape->IsPointInThis(p))
            return shape->m_tag & (SHAPE_HIDES_OUTSIDE | SHAPE_SHOWS_OUTSIDE);
    return -1;
}

// Expects flags of zero or more, since -1 has every bit set and would count as closed.
// SHAPE_HIDES_OUTSIDE wins when both flags are set, and the state check avoids repeating the
// switch on each update.
void EntityHouse::Enter(int flags)
{
    SceneMgr* sceneMgr = GameSceneMgr();
    if (flags & SHAPE_HIDES_OUTSIDE) {
        if (m_state == STATE_INSIDE_CLOSED)
            return;
        ShowInside(true);
        if (sceneMgr)
            sceneMgr->HideOutside(true);
        m_state = STATE_INSIDE_CLOSED;
    } else if (flags & SHAPE_SHOWS_OUTSIDE) {
        if (m_state == STATE_INSIDE_OPEN)
            return;
        ShowInside(true);
        if (sceneMgr)
            sceneMgr->HideOutside(false);
        m_state = STATE_INSIDE_OPEN;
    }
}

void EntityHouse::Update(int)
{
    Hero* hero = ObjectMgr::FindHero();
    if (!hero || !m_pPhysicsGeom)
        return;
    // Another house holds the hero; this one can take over only after that house's own Update has
    // let go.
    if (CurrentHeroHouse && CurrentHeroHouse != this)
        return;
    const int flags = ShapeFlagsAt(hero->GetPosition());
    if (!CurrentHeroHouse) {
        if (flags < 0)
            return;
        CurrentHeroHouse = this;
        // Shown here as well because Enter does nothing when the shape carries neither flag.
        ShowInside(true);
        Enter(flags);
        return;
    }
    if (flags < 0) {
        CurrentHeroHouse = nullptr;
        // The outside is restored whichever state the house was in.
        if (SceneMgr* sceneMgr = GameSceneMgr())
            sceneMgr->HideOutside(false);
        ShowInside(false);
        m_state = STATE_OUTSIDE;
        return;
    }
    Enter(flags);
}
