#include "Game/app/SceneStandins.h"

#include "Game/app/Standins.h"
#include "Game/engine/3d/Camera.h"
#include "Game/engine/3d/Model.h"
#include "Game/engine/3d/SceneMgr.h"
#include "Game/engine/3d/TerrainTiled.h"
#include "eng/scene/ISceneNode.h"

#include <algorithm>

EntityHouse* EntityHouse::CurrentHeroHouse = nullptr;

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
    // One at a time: a child's destructor may delete a sibling (the terrain takes its tiles'
    // groups with it), which then leaves this list.
    while (!m_children.empty()) {
        Entity* child = m_children.back();
        m_children.pop_back();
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

void EntityGroup::Load(const char* path, bool)
{
    m_loadedPath = path ? path : "";
}

void Entity::MoveOutChildren(EntityPool& pool)
{
    for (Entity* child : m_children) {
        child->m_parent = nullptr;
        pool.Add(child);
    }
    m_children.clear();
}

void EntityPool::CleanAll(int minLife)
{
    auto keep = m_items.begin();
    for (Item& item : m_items) {
        if (item.life >= minLife)
            delete item.entity;
        else
            *keep++ = item;
    }
    m_items.erase(keep, m_items.end());
}

void EntityPool::IncreaseAllLife()
{
    for (Item& item : m_items)
        ++item.life;
}

EntityTerrain::EntityTerrain(Entity* parent) : Entity(parent), m_terrain(new TerrainTiled()) {}

EntitySkybox::~EntitySkybox()
{
    delete m_skyModel;
    delete m_hillModel;
}

void EntitySkybox::HideSkybox(bool visible)
{
    m_visible = !visible;
    for (eng::scene::ISceneNode* node : GetSceneNodes())
        node->setVisible(m_visible);
}

std::vector<eng::scene::ISceneNode*> EntitySkybox::GetSceneNodes() const
{
    std::vector<eng::scene::ISceneNode*> nodes;
    for (const Model* model : {m_skyModel, m_hillModel})
        if (model && model->GetRootNode())
            nodes.push_back(model->GetRootNode());
    return nodes;
}

EntityTerrain::~EntityTerrain()
{
    delete m_terrain;
}

bool EntityTerrain::Init()
{
    return m_terrain->Initialize();
}

void EntityTerrain::Update(int dt)
{
    SceneMgr* sceneMgr = Game::IsHaveInstance() ? Game::getInstance()->GetSceneMgr() : nullptr;
    if (EntityCamera* camera = sceneMgr ? sceneMgr->GetActiveCamera() : nullptr)
        m_terrain->UpdateTiles(camera->m_target);
    m_terrain->UpdateWaterAnim(dt);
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
