#pragma once
// A tile's textures on the video driver: layer textures by name, mask and shadow textures,
// and their release. Without a driver (tools, tests) nothing is made.
#include <cstdint>

struct STerrainTile;
struct STrnFile;

namespace TerrainTextures {
void CreateShadowMaterial(STerrainTile& tile);
void PrepareStreams(STerrainTile& tile);
// Layer textures of chunk i from the tile's name table (the default texture without a file).
void AssignChunkTextures(STerrainTile& tile, int i, const STrnFile* file);
void ApplyGles1Mask(STerrainTile& tile, int layer, const uint8_t* bytes, int side, const char* name);
void ApplyGles1Shadow(STerrainTile& tile, const uint8_t* bytes, int side);
// Makes the combined RGBA mask texture from the tile's buffer.
void UploadCombinedMask(STerrainTile& tile, const char* name);
bool HasTexture(const STerrainTile& tile, const char* name);
void DropTileTextures(STerrainTile& tile);
} // namespace TerrainTextures
