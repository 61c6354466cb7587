#pragma once
// Stand-ins for the game core's world description: the current world's tile range and
// layout, the scene kind and world file name, the open world pack, and the entity-replace
// names the session receives. The game core's own code replaces them.
#include "base/utils/kqvString.h"

#include <map>
#include <string>

class CPackPatchReader;
class ILoadingFile;

class CGameWorld {
public:
    // Tile range: min included, max excluded; used only when min < max.
    int m_minX = 0;
    int m_maxX = 0;
    int m_minY = 0;
    int m_maxY = 0;
    std::string m_mapName;
    // log2 of chunks per tile side, log2 of cells per chunk side, world units per cell.
    int m_chunkLog = 3;
    int m_cellLog = 3;
    int m_cellSize = 1;

    // The world being played.
    static CGameWorld s_current;
    // The game's scene kind (3 in the aquarium) and the world file name without directory.
    static int s_sceneKind;
    static std::string s_worldFileName;

    // The world pack ("map.bin") world files come from while it is open.
    static bool OpenWorldPack(const char* path);
    static void CloseWorldPack();
    // A world file from the pack, else from the resource directory; null when missing.
    static ILoadingFile* OpenWorldFile(const char* path);

private:
    static CPackPatchReader* s_worldPack;
};

typedef std::map<kqv::string_t<32>, kqv::string_t<32>> EntityReplaceNames;
// World name to entity-replace file name, filled from the server's game-mode data.
extern EntityReplaceNames _mapReplace;
