/*
 * Tile files are composed in memory with TrnTileData, then passed either to ParseTrnFile alone or
 * to an STerrainTile through BuiltTile. The parse tests check field values and refusals, and the
 * tile tests check what loading derives: ids, vertices, boxes, indices and packed masks. Two tests
 * write to statics, Game::m_curMapId and TerrainTiled::s_sealightData, and put them back to zero
 * so that later tests do not inherit them.
 */
#include "Common/terrain/BinTree.h"
#include "Game/app/StartupIncludes.h"
#include "Game/engine/3d/TerrainFiles.h"
#include "Game/engine/3d/TerrainTile.h"
#include "Game/engine/3d/TerrainTiled.h"
#include "authoring/TerrainWorldWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using authoring::TrnTileData;

// The struct comes back even when the parse fails, so its fields mean something only if ok reports
// true.
STrnFile Parsed(const std::string& bytes, bool* ok = nullptr)
{
    STrnFile f;
    const bool parsed = ParseTrnFile(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), f);
    if (ok)
        *ok = parsed;
    return f;
}

// A tile built straight from bytes, owning its buffers.
struct BuiltTile {
    STerrainTile tile;
    // Load comes before LoadTRN, and neither result is checked here, so tests that depend on the
    // ground assert IsTerrainLoaded themselves.
    BuiltTile(int x, int y, const std::string& bytes) : tile(x, y)
    {
        tile.Load(nullptr, true);
        tile.LoadTRN(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    }
};

TEST(TerrainFiles, TrnFieldsLandWhereTheLayoutSays)
{
    TrnTileData data(3, -2);
    data.layerFlags = 3;
    data.liquidType = 2;
    data.names = {"texture/tiles/sand.tga", "texture/tiles/rock.tga"};
    // Indices 1 and 0 both fall within the two names above, and the parse has to accept -1 as
    // well.
    data.chunks[9] = {0x10000, 1234, {1, 0, -1}};
    data.colours[5] = 0xF800;
    data.SetHeight(64, 64, -3.5f);
    bool ok = false;
    const STrnFile f = Parsed(data.Bytes(), &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(f.tileX, 3);
    EXPECT_EQ(f.tileY, -2);
    EXPECT_EQ(f.layerFlags, 3u);
    EXPECT_EQ(f.liquidType, 2);
    EXPECT_EQ(f.chunks[9].waterLevel, 1234);
    EXPECT_EQ(f.chunks[9].texture[0], 1);
    // Heights are held in hundredths: -3.5 becomes -350. The last vertex is (64, 64) because 64
    // cells need 65 vertices a side.
    EXPECT_EQ(f.heights[terrain::VertexIndex(64, 64)], -350);
    EXPECT_EQ(f.colours[5], 0xF800);
    ASSERT_EQ(f.textureNames.size(), 2u);
    EXPECT_EQ(f.textureNames[1], "texture/tiles/rock.tga");
}

TEST(TerrainFiles, BadTrnFilesAreRefused)
{
    const std::string good = [] {
        TrnTileData d;
        d.names = {"a.tga"};
        d.chunks[0].texture[0] = 0;
        return d.Bytes();
    }();
    // Each call patches a fresh copy, so every case differs from the good file in one place only.
    auto withU32 = [&](size_t at, uint32_t v) {
        std::string s = good;
        std::memcpy(&s[at], &v, 4);
        return s;
    };
    // 4225 is 65 x 65 vertices at seven bytes each, which puts the name count at byte 30368. The
    // four bytes after it hold the end of the first name.
    const size_t countAt = 792 + 7 * 4225 + 1;
    struct Case {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        {"empty", std::string()},
        {"cut inside the normals", good.substr(0, 20000)},
        {"name count beyond the file", withU32(countAt, 1000)},
        {"negative name count", withU32(countAt, 0xFFFFFFFF)},
        {"name end beyond the names", withU32(countAt + 4, 50)},
        {"name without its terminator", good.substr(0, good.size() - 1) + "x"},
        {"texture index beyond the names", [&] {
             TrnTileData d;
             d.chunks[3].texture[2] = 4;
             return d.Bytes();
         }()},
    };
    for (const Case& c : cases) {
        bool ok = true;
        Parsed(c.bytes, &ok);
        EXPECT_FALSE(ok) << c.what;
    }
    // The unedited file must still pass, which shows that the refusals above come from the edits
    // and not from the base.
    bool ok = false;
    Parsed(good, &ok);
    EXPECT_TRUE(ok);
}

TEST(TerrainFiles, ColoursAndMaskSides)
{
    const struct {
        uint16_t in;
        uint8_t r, g, b;
    } colours[] = {{0xF800, 255, 0, 0}, {0x07E0, 0, 255, 0}, {0x001F, 0, 0, 255}, {0x8410, 132, 130, 132}};
    // 0x8410 packs red 16, green 32 and blue 16. Repeating the top bits in the low ones gives 16 *
    // 8 + 16 / 4 = 132 and 32 * 4 + 32 / 16 = 130.
    for (const auto& c : colours) {
        uint8_t out[4];
        Colour565(c.in, out);
        EXPECT_EQ(out[0], c.r);
        EXPECT_EQ(out[1], c.g);
        EXPECT_EQ(out[2], c.b);
        EXPECT_EQ(out[3], 255);
    }
    // 65536 is 256 x 256 bytes; one byte less drops to 128, and an empty size also gives 128
    // rather than zero.
    EXPECT_EQ(MaskSideOf(65536), 256);
    EXPECT_EQ(MaskSideOf(65535), 128);
    EXPECT_EQ(MaskSideOf(262144), 512);
    EXPECT_EQ(MaskSideOf(0), 128);
}

TEST(TerrainTile, IdsRoundTrip)
{
    // The sign of x is in bit 31, its magnitude in the 15 bits below, and y in the low half. 32767
    // is the largest magnitude those 15 bits hold.
    const uint32_t id = STerrainTile::GetUniqueIDByGrid(-3, 5);
    EXPECT_EQ(id & 0x80000000u, 0x80000000u);
    EXPECT_EQ((id >> 16) & 0x7FFF, 3u);
    EXPECT_EQ(id & 0xFFFF, 5u);
    for (auto xy : {std::pair{-3, 5}, std::pair{0, 0}, std::pair{7, -1}, std::pair{-32767, 32767}}) {
        int x = 0, y = 0;
        STerrainTile::GetGridByID(STerrainTile::GetUniqueIDByGrid(xy.first, xy.second), x, y);
        EXPECT_EQ(x, xy.first);
        EXPECT_EQ(y, xy.second);
    }
}

TEST(TerrainTile, VerticesChunksAndBoxesFollowTheTilePlace)
{
    TrnTileData data(3, -2);
    data.SetAllHeights([](int c, int r) { return c == 9 && r == 16 ? 5.0f : 1.0f; });
    data.chunks[9].flags = 0x10000;
    data.chunks[9].water = 1234;
    data.chunks[10].water = 5000; // no water flag: ignored
    data.colours[0] = 0xF800;
    BuiltTile b(3, -2, data.Bytes());
    const STerrainTile& t = b.tile;
    ASSERT_TRUE(t.IsTerrainLoaded());
    const STerrainVertex& v0 = t.Vertex(0, 0);
    // Tiles are 64 units wide, so tile (3, -2) starts at x = 192, z = -128.
    EXPECT_EQ(v0.pos[0], 192.0f);
    EXPECT_EQ(v0.pos[2], -128.0f);
    EXPECT_EQ(v0.pos[1], 1.0f);
    EXPECT_EQ(v0.colour[0], 255);
    EXPECT_EQ(v0.colour[1], 0);
    // The second coordinate set spans the whole tile, while the first already reaches 1 at column
    // 16.
    EXPECT_NEAR(t.Vertex(64, 32).uv1[0], 1.0f, 1e-6f);
    EXPECT_NEAR(t.Vertex(16, 0).uv0[0], 1.0f, 1e-6f);
    // Chunk 9 is column 1, row 1 of 8 x 8 chunks, so it starts 8 units into the tile. Its box ends
    // 9 units further on, one past its 8 cells.
    const auto& box = b.tile.m_chunks[9].m_box;
    EXPECT_EQ(box.MinEdge.X, 200.0f);
    EXPECT_EQ(box.MaxEdge.X, 209.0f);
    EXPECT_EQ(box.MinEdge.Z, -120.0f);
    EXPECT_EQ(box.MaxEdge.Z, -111.0f);
    // Vertex (9, 16) lies on the border of chunk 9 and chunk 17 below it.
    EXPECT_EQ(box.MaxEdge.Y, 5.0f);
    EXPECT_EQ(b.tile.m_chunks[17].m_box.MaxEdge.Y, 5.0f);
    // Chunk 8 ends at column 8, so the raised vertex in column 9 must not lift it.
    EXPECT_EQ(b.tile.m_chunks[8].m_box.MaxEdge.Y, 1.0f);
    // The tile's box includes water: 1234 hundredths tops the ground's 5. Counting chunk 10's
    // unflagged level would have given 50.
    EXPECT_NEAR(t.m_box.MaxEdge.Y, 12.34f, 1e-4f);
    EXPECT_EQ(t.m_terrainBox.MinEdge.Y, 1.0f);
}

TEST(TerrainTile, AFlatTileDrawsTwoTrianglesPerChunk)
{
    TrnTileData data(0, 0);
    BuiltTile b(0, 0, data.Bytes());
    int total = 0;
    for (int i = 0; i < 64; ++i) {
        EXPECT_EQ(b.tile.m_chunks[i].m_indexCount, 6) << i;
        total += b.tile.m_chunks[i].m_indexCount;
    }
    // 64 chunks of two triangles make 128 for the tile; at full detail a single chunk of 8 x 8
    // cells would need that many.
    EXPECT_EQ(total / 3, 128);
}

TEST(TerrainTile, ABadFileGivesTheDefaultTile)
{
    Game::m_curMapId = 4;
    BuiltTile b(1, 1, "not a tile");
    // The map id is put back before the first ASSERT, which returns from the test when it fails.
    Game::m_curMapId = 0;
    ASSERT_TRUE(b.tile.IsTerrainLoaded());
    EXPECT_EQ(b.tile.Vertex(10, 10).pos[1], -7.0f);
    EXPECT_TRUE(b.tile.m_chunks[0].HasWater());
    EXPECT_EQ(b.tile.m_chunks[0].m_waterLevel, 3.0f);
    EXPECT_EQ(b.tile.m_box.MaxEdge.Y, 3.0f);
}

TEST(TerrainTile, MasksShareTheFirstSideAndCarryTheSeaLight)
{
    // Entry (4, 2) of the 256-wide sea light corresponds to texel (2, 1) of a 128-wide mask, the
    // one checked below.
    TerrainTiled::s_sealightData[2 * 256 + 4] = 77;
    BuiltTile b(0, 0, TrnTileData().Bytes());
    STerrainTile& t = b.tile;
    const std::string m0 = authoring::RawImage(128, [](int x, int z) { return (uint8_t)(x + z); });
    const std::string m1 = authoring::RawImage(256, [](int x, int) { return (uint8_t)x; });
    auto bytes = [](const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); };
    // Mask 0 has to load first because it fixes the side of the shared buffer, four bytes to a
    // texel.
    EXPECT_EQ(t.LoadMSK(0, bytes(m0), m0.size(), "m0", 128), 128);
    EXPECT_EQ(t.m_maskSide, 128);
    ASSERT_EQ(t.m_maskAllInOne.size(), 128u * 128 * 4);
    // Mask 1 is twice as wide: resampled into the 128-texel buffer.
    EXPECT_EQ(t.LoadMSK(1, bytes(m1), m1.size(), "m1", 256), 256);
    // At texel (2, 1) mask 0 gives 2 + 1 = 3, and mask 1 is read at x = 4.
    EXPECT_EQ(t.m_maskAllInOne[(1 * 128 + 2) * 4 + 0], 3);
    EXPECT_EQ(t.m_maskAllInOne[(1 * 128 + 2) * 4 + 1], 4);
    EXPECT_EQ(t.m_maskAllInOne[(1 * 128 + 2) * 4 + 3], 77);
    EXPECT_EQ(t.m_stateFlags & 6u, 6u);
    // A mask shorter than its side is skipped.
    STerrainTile other(0, 0);
    other.Load(nullptr, true);
    // A side of 128 needs 16384 bytes, so 1000 returns 0.
    EXPECT_EQ(other.LoadMSK(0, bytes(m0), 1000, "short", 128), 0);
    TerrainTiled::s_sealightData[2 * 256 + 4] = 0;
}

} // namespace
