#pragma once
// Stand-ins for the game core's scene entities and the tiled terrain: only what the game's
// scene manager and camera call. Their own code replaces them.
#include "Game/game/entities/Entity.h"
#include "Game/game/entities/Entity3D.h"
#include "Game/game/entities/EntityEffect.h"
#include "Game/game/entities/EntityGroup.h"
#include "Game/game/entities/EntityHouse.h"
#include "Game/game/entities/EntityPool.h"
#include "Game/game/entities/EntitySkybox.h"
#include "Game/game/entities/EntityTerrain.h"
#include "eng/core/matrix4.h"
#include "eng/scene/ICameraSceneNode.h"
#include "eng/core/vector3d.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class Camera;
class EntityPool;
class Model;
class TerrainTiled;
struct STerrainTile;
namespace eng {
namespace scene {
class ICameraSceneNode;
class ISceneNode;
} // namespace scene
} // namespace eng

// The camera entity: owns one Camera.
class EntityCamera : public Entity {
public:
    explicit EntityCamera(Entity* parent = nullptr);
    ~EntityCamera() override;
    eng::scene::ICameraSceneNode* GetEngSceneNode() const override;
    eng::core::vector3d<float> GetPosition() const override;

    Camera* m_camera;
    eng::core::vector3d<float> m_target;
    eng::core::CMatrix4<float> m_rotMtx;
};

