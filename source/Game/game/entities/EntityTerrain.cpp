/*
 * Wraps one TiledTerrain object that it creates and deletes, and registers itself with the scene
 * manager for its lifetime. Each Update first streams tiles, then advances the water. Position and
 * visibility are passed on to the tiled terrain.
 */
#include "Game/game/entities/EntityTerrain.h"

#include "Game/engine/3d/Model.h"
#include "Game/engine/3d/SceneMgr.h"
#include "Game/engine/3d/TerrainTiled.h"
#include "Game/game/Game.h"
#include "Game/game/entities/Entity.h"
#include "Game/game/entities/EntityCamera.h"
#include "Game/game/entities/EntityTerrain.h"

EntityTerrain::EntityTerrain(Entity* parent, int id) : Entity(parent, id), m_terrain(new TerrainTiled())
{
    m_entityType = KIND_TERRAIN;
    if (SceneMgr* sceneMgr = GameSceneMgr())
        sceneMgr->SetTerrain(this);
}

EntityTerrain::~EntityTerrain()
{
    // Only its own registration is cleared, so a terrain registered later stays in place.
    if (SceneMgr* sceneMgr = GameSceneMgr(); sceneMgr && sceneMgr->GetTerrain() == this)
        sceneMgr->SetTerrain(nullptr);
    delete m_terrain;
    m_terrain = nullptr;
}

bool EntityTerrain::Init()
{
    return m_terrain->Initialize();
}

void EntityTerrain::Update(int dt)
{
    SceneMgr* sceneMgr = GameSceneMgr();
    // Without an active camera there is no target to stream around; the tiles stay as they are and
    // the water still moves.
    if (EntityCamera* camera = sceneMgr && sceneMgr->GetActiveCameraSceneNode() ? sceneMgr->GetActiveCamera() : nullptr)
        m_terrain->UpdateTiles(camera->m_target);
    m_terrain->UpdateWaterAnim(dt);
}

eng::core::vector3d<float> EntityTerrain::GetPosition() const
{
    eng::core::vector3d<float> center;
    m_terrain->GetCenter(center);
    return center;
}

void EntityTerrain::SetVisible(bool visible)
{
    m_terrain->SetVisible(visible);
}
