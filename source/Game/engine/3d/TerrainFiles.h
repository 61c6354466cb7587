#pragma once
// The tile files of a world: the ".trn" height and texture file, checked against its byte
// count, and the raw 8-bit ".msk" and ".shw" images.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The supported world layout: 8 x 8 chunks of 8 x 8 cells of one world unit.
namespace terrain {
constexpr int kChunkLog = 3;
constexpr int kCellLog = 3;
constexpr int kCells = 64;              // cells per tile side
constexpr int kSide = kCells + 1;       // vertices per tile side
constexpr int kVertices = kSide * kSide; // 4,225
constexpr int kChunksPerSide = 8;
constexpr int kChunks = 64;
constexpr int kChunkCells = 8;
constexpr int kChunkIndices = 384;
constexpr int kTileSize = 64;
constexpr uint32_t kChunkWater = 1u << 16;
constexpr uint32_t kChunkHole = 1u << 17;

inline int VertexIndex(int column, int row)
{
    return column + row * kSide;
}
} // namespace terrain

struct STrnChunkRecord {
    uint32_t flags = 0;
    int16_t waterLevel = 0;
    int16_t texture[3] = {-1, -1, -1};
};

struct STrnFile {
    int32_t tileX = 0;
    int32_t tileY = 0;
    uint32_t layerFlags = 0;
    int16_t waterTexture = -1;
    int16_t liquidType = 0;
    STrnChunkRecord chunks[terrain::kChunks];
    std::vector<int16_t> heights;
    std::vector<uint16_t> colours;
    // Three per vertex.
    std::vector<int8_t> normals;
    std::vector<std::string> textureNames;
};

// False (logged) when the sizes, the name count, the name ends or a texture index do not fit
// the bytes.
bool ParseTrnFile(const uint8_t* data, size_t size, STrnFile& out);

// Side of a raw mask or shadow image from its byte count: 512, 256 or 128.
int MaskSideOf(size_t bytes);

// A 5-6-5 colour as bytes R, G, B, A.
void Colour565(uint16_t c, uint8_t out[4]);
