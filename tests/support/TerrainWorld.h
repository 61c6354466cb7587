#pragma once
// A world served from a temporary folder for a test: the resource directory, the current
// world's description and the replace names are set for the test's life and put back after.
#include "Game/app/GameThread.h"
#include "Game/game/Game.h"
#include "Game/game/GameWorld.h"
#include "Game/game/MapReplace.h"
#include "Game/engine/3d/TerrainTiled.h"
#include "eng/core/cameraMatrix.h"
#include "eng/scene/SViewFrustum.h"
#include "support/TempDir.h"
#include "authoring/TerrainWorldWriter.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <string>

namespace testkit {
using namespace authoring;

// The frustum of a camera at eye looking at target (field of view 1 radian, square, depth 1 to far).
inline eng::scene::SViewFrustum FrustumLookingAt(const PhyVec& eye, const PhyVec& target, float far = 500)
{
    eng::core::CMatrix4<float> view, proj;
    eng::core::buildCameraLookAtMatrix(view, eye, target, PhyVec(0, 1, 0));
    const float n = 1, h = 1.0f / std::tan(0.5f);
    proj[0] = h;
    proj[5] = h;
    proj[10] = far / (far - n);
    proj[11] = 1;
    proj[14] = -n * far / (far - n);
    proj[15] = 0;
    eng::scene::SViewFrustum frustum;
    frustum.CameraPosition = eye;
    frustum.setFrom(proj * view);
    return frustum;
}

class TerrainWorld {
public:
    // A world "reef" with tiles x in [0, maxX) and y in [0, maxY).
    TerrainWorld(int maxX, int maxY)
    {
        Game::UnloadCurrentWorld();
        Game::m_pWorld = new CGameWorld();
        Game::m_pWorld->m_tileMaxX = maxX;
        Game::m_pWorld->m_tileMaxZ = maxY;
        std::strcpy(Game::m_pWorld->m_name, "reef");
        SetApplicationResourceDir(m_dir.path().c_str());
    }
    ~TerrainWorld()
    {
        m_terrain.reset();
        Game::ReleaseWorldReader();
        Game::UnloadCurrentWorld();
        _mapReplace.clear();
        TerrainTiled::TileLoadDelay = 0;
        SetApplicationResourceDir("");
    }
    TerrainWorld(const TerrainWorld&) = delete;
    TerrainWorld& operator=(const TerrainWorld&) = delete;

    // Writes the files and makes an initialised terrain over them.
    TerrainTiled& Make()
    {
        m_files.WriteFolder(m_dir.path());
        m_terrain = std::make_unique<TerrainTiled>();
        m_terrain->Initialize();
        return *m_terrain;
    }

    WorldFiles& Files() { return m_files; }
    // The loaded world's record.
    CGameWorld& World() { return *Game::m_pWorld; }
    const TempDir& Dir() const { return m_dir; }
    TerrainTiled* Terrain() const { return m_terrain.get(); }
    void Reset() { m_terrain.reset(); }

private:
    TempDir m_dir;
    WorldFiles m_files;
    std::unique_ptr<TerrainTiled> m_terrain;
};

} // namespace testkit
