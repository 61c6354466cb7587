#pragma once
// Owns the world's tiled terrain and streams its tiles around the camera's target.
#include "Game/game/entities/Entity.h"

class TerrainTiled;

class EntityTerrain : public Entity {
public:
    explicit EntityTerrain(Entity* parent = nullptr, int id = -1);
    ~EntityTerrain() override;

    // Takes the current world's layout; false when the world is refused.
    bool Init();
    void Update(int dt) override;
    eng::core::vector3d<float> GetPosition() const override;
    void SetVisible(bool visible) override;
    TerrainTiled* GetTerrainTiled() { return m_terrain; }

    TerrainTiled* m_terrain;
};
