#include "Game/app/SceneStandins.h"

#include "Game/app/Standins.h"
#include "Game/engine/3d/Camera.h"
#include "Game/engine/3d/SceneMgr.h"

#include <algorithm>
#include <cstring>

bool TerrainTiled::s_isGles1 = false;
bool TerrainTiled::s_wireframe = false;
bool TerrainTiled::s_hideLayer0 = false;
bool TerrainTiled::s_hideLayer1 = false;
bool TerrainTiled::s_hideLayer2 = false;
bool TerrainTiled::s_hideShadowLayer = false;
bool TerrainTiled::s_hideAllObjects = false;
bool TerrainTiled::s_lightEnable = true;
EntityHouse* EntityHouse::CurrentHeroHouse = nullptr;
SubstanceObject* ObjectMgr::s_hero = nullptr;
int ObjectMgr::s_displayNpcNb = 200000;
int ObjectMgr::s_displayPlayerNb = 10;
bool ObjectMgr::s_enable = true;
bool ObjectMgr::s_hideAll = false;
bool ObjectMgr::s_exists = false;
std::map<uint64_t, SubstanceObject*> ObjectMgr::s_sceneObjects;
std::map<uint64_t, SubstanceObject*> ObjectMgr::s_objects;

namespace {
SubstanceObject* Lookup(const std::map<uint64_t, SubstanceObject*>& objects, uint64_t guid)
{
    auto it = objects.find(guid);
    return it == objects.end() ? nullptr : it->second;
}
} // namespace

SubstanceObject* ObjectMgr::GetSceneObject(uint64_t guid)
{
    return Lookup(s_sceneObjects, guid);
}

SubstanceObject* ObjectMgr::GetObject(uint64_t guid)
{
    return Lookup(s_objects, guid);
}

float SubstanceObject::GetFloatValue(size_t i) const
{
    float f = 0;
    if (i < m_values.size())
        std::memcpy(&f, &m_values[i], sizeof f);
    return f;
}

Entity::Entity(Entity* parent, int id) : m_id(id)
{
    if (!parent && Game::IsHaveInstance()) {
        if (SceneMgr* sceneMgr = Game::getInstance()->GetSceneMgr())
            parent = sceneMgr->m_rootEntity;
    }
    if (parent)
        parent->AddChild(this);
}

Entity::~Entity()
{
    for (Entity* child : m_children) {
        child->m_parent = nullptr;
        delete child;
    }
    if (m_parent) {
        auto& siblings = m_parent->m_children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
}

void Entity::AddChild(Entity* child)
{
    if (!child || child->m_parent == this)
        return;
    child->m_parent = this;
    m_children.push_back(child);
}

EntityGroup::EntityGroup(Entity* parent, int x, int y) : Entity(parent), m_tileX(x), m_tileY(y)
{
    m_entityType = 1;
}

void EntityGroup::HideChildren(bool hide)
{
    m_childrenHidden = hide;
}

EntityCamera::EntityCamera(Entity* parent) : Entity(parent), m_camera(Camera::Create()), m_target(0, 0, 0) {}

EntityCamera::~EntityCamera()
{
    delete m_camera;
}

eng::scene::ICameraSceneNode* EntityCamera::GetEngSceneNode() const
{
    return m_camera ? m_camera->GetCameraNode() : nullptr;
}

eng::core::vector3d<float> EntityCamera::GetPosition() const
{
    eng::core::vector3d<float> p;
    if (m_camera)
        m_camera->GetPosition(&p);
    return p;
}
