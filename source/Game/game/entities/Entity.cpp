/*
 * Keeps the entity tree's links consistent and releases what hangs from a node. Construction links
 * a child through AddChild, reparenting goes through DetachChild and AddChild, and deleting an
 * entity unlinks it before deleting its children. MoveOutChildren is the other way out of a tree:
 * it strips the model children of scene node, shape and sound and gives them to a pool.
 */
#include "Game/game/entities/Entity.h"

#include "Game/engine/3d/Model.h"
#include "Game/engine/3d/SceneMgr.h"
#include "Game/engine/sound/CSoundUtility.h"
#include "Game/game/Game.h"
#include "Game/game/entities/Entity3D.h"
#include "Game/game/entities/EntityPool.h"

#include <algorithm>

namespace {
Entity* SceneRootEntity()
{
    SceneMgr* sceneMgr = GameSceneMgr();
    return sceneMgr ? sceneMgr->m_rootEntity : nullptr;
}
} // namespace

Entity::Entity(Entity* parent, int id) : m_id(id)
{
    if (!parent)
        parent = SceneRootEntity();
    if (parent)
        parent->AddChild(this);
}

Entity::~Entity()
{
    RemoveStaticSound();
    if (m_parent)
        m_parent->DetachChild(this);
    // One at a time: a child's destructor may delete a sibling (the terrain takes its tiles'
    // groups with it), which then leaves this list.
    while (!m_children.empty()) {
        Entity* child = m_children.front();
        m_children.erase(m_children.begin());
        // With the back pointer cleared, the child's destructor skips DetachChild; it has already
        // left the list.
        child->m_parent = nullptr;
        delete child;
    }
    m_id = -1;
}

eng::core::aabbox3d<float> Entity::GetBoundingBox() const
{
    return eng::core::aabbox3d<float>(-1, -1, -1, 1, 1, 1);
}

// Neither leaves the child's former parent nor checks for duplicates, so an already linked child
// has to move through SetParent.
void Entity::AddChild(Entity* child)
{
    if (!child)
        return;
    child->m_parent = this;
    m_children.push_back(child);
}

void Entity::SetParent(Entity* parent)
{
    if (parent == m_parent)
        return;
    if (m_parent)
        m_parent->DetachChild(this);
    m_parent = parent;
    if (parent)
        parent->AddChild(this);
}

void Entity::DetachChild(Entity* child)
{
    auto it = std::find(m_children.begin(), m_children.end(), child);
    if (it == m_children.end())
        return;
    child->m_parent = nullptr;
    m_children.erase(it);
}

void Entity::SetName(const char* name)
{
    if (name)
        m_name = name;
}

void Entity::RemoveStaticSound()
{
    if (m_staticSound != 0)
        CSoundUtility::RemoveStaticSound(m_staticSound);
    m_staticSound = 0;
}

void Entity::AddStaticSound()
{
    RemoveStaticSound();
    if (m_staticSoundId != 0)
        m_staticSound = CSoundUtility::AddStaticSound(m_staticSoundId, GetAbsolutePosition());
}

int Entity::MoveOutChildren(EntityPool& pool)
{
    int moved = 0;
    // The index advances only past children that stay, since erasing pulls the next one into slot
    // i: from model, group, model the group remains and 2 is returned.
    for (size_t i = 0; i < m_children.size();) {
        Entity* child = m_children[i];
        if (!child->IsModelKind()) {
            ++i;
            continue;
        }
        auto* model = static_cast<Entity3D*>(child);
        model->UnRegisterModel();
        model->SetPhysicsGeom(nullptr);
        child->m_parent = nullptr;
        child->SetVisible(true);
        pool.AddEntity(child);
        child->RemoveStaticSound();
        m_children.erase(m_children.begin() + (long)i);
        ++moved;
    }
    return moved;
}
