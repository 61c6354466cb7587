#pragma once
// A world served from a temporary folder for a test: the resource directory, the current
// world's description and the replace names are set for the test's life and put back after.
#include "Game/app/GameThread.h"
#include "Game/app/WorldStandins.h"
#include "Game/engine/3d/TerrainTiled.h"
#include "support/TempDir.h"
#include "support/TerrainWorldWriter.h"

#include <memory>
#include <string>

namespace testkit {

class TerrainWorld {
public:
    // A world "reef" with tiles x in [0, maxX) and y in [0, maxY).
    TerrainWorld(int maxX, int maxY)
    {
        CGameWorld w;
        w.m_maxX = maxX;
        w.m_maxY = maxY;
        w.m_mapName = "reef";
        CGameWorld::s_current = w;
        SetApplicationResourceDir(m_dir.path().c_str());
    }
    ~TerrainWorld()
    {
        m_terrain.reset();
        CGameWorld::CloseWorldPack();
        CGameWorld::s_current = CGameWorld();
        CGameWorld::s_worldFileName.clear();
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
    const TempDir& Dir() const { return m_dir; }
    TerrainTiled* Terrain() const { return m_terrain.get(); }
    void Reset() { m_terrain.reset(); }

private:
    TempDir m_dir;
    WorldFiles m_files;
    std::unique_ptr<TerrainTiled> m_terrain;
};

} // namespace testkit
