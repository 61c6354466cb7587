/*
 * Builds tiles of 65 by 65 vertices, covers each with two binary triangle trees and checks how the
 * trees split, merge and stay free of cracks. Tile turns a height function into vertices and has
 * the nodes generated; Update or InitCheck then changes which nodes are active, and ChunkIndices
 * reads the resulting triangles. A split crosses a tile border through the root links, so
 * LinkRight has to come before the call that should carry it over. TJunctions works on grid
 * positions, not heights.
 */
#include "Common/terrain/BinTree.h"
#include "support/MeshCracks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <vector>

namespace {

const int kSide = 65;

int VertexIndex(int column, int row)
{
    return column + row * kSide;
}

// One tile's vertices (44 bytes each, height at byte 4), node block and root wrappers.
struct Tile {
    std::vector<char> vertices = std::vector<char>((size_t)kSide * kSide * 44, 0);
    std::unique_ptr<CBinTreeNode[]> block{new CBinTreeNode[CBinTreeNode::kBlockNodes]};
    CBinTreeRootNode first, second;
    bool even;
    int offset;

    Tile(bool evenTile, const std::function<float(int, int)>& height, int columnOffset = 0)
        : even(evenTile), offset(columnOffset)
    {
        for (int r = 0; r < kSide; ++r)
            for (int c = 0; c < kSide; ++c) {
                // The height is sampled at the world column, so column 64 of a tile at offset 0
                // and column 0 of one at offset 64 get the same value from the same function.
                const float y = height(c + columnOffset, r);
                std::memcpy(&vertices[(size_t)VertexIndex(c, r) * 44 + 4], &y, 4);
            }
        CBinTreeNode *r0 = nullptr, *r1 = nullptr;
        CBinTreeMgr::GenerateTileBinTrees(6, even, VertexIndex, vertices.data(), r0, r1, block.get());
        first.nodes = r0;
        second.nodes = r1;
        // Link 0 is the root itself and link 1 the tile's other tree; neighbouring tiles go into
        // links 2 and 3. The links hold addresses of members, so a Tile must not be moved once
        // built.
        first.link[0] = &first;
        first.link[1] = &second;
        second.link[0] = &second;
        second.link[1] = &first;
    }

    // The chunk's trunk node p (0 or 1) and its tree.
    CBinTreeNode* Trunk(int chunk, int p, CBinTreeRootNode** tree)
    {
        // The table has four entries per chunk, two for an even tile and then two for an odd one:
        // chunk 9, odd tile, p = 1 reads entry 36 + 2 + 1 = 39. Node numbers run through the whole
        // block, across both trees.
        const int n = CBinTreeNode::s_trunkBinRoots[4 * chunk + 2 * (even ? 0 : 1) + p];
        *tree = n >= CBinTreeNode::kSecondTree ? &second : &first;
        return block.get() + n;
    }

    int ChunkIndices(int chunk, std::vector<uint16_t>* out = nullptr)
    {
        // A chunk is 8 by 8 cells, so at most 128 triangles or 384 indices; each trunk node
        // supplies up to half, and the second writes after the first.
        uint16_t buffer[384];
        int count = 0;
        for (int p = 0; p < 2; ++p) {
            CBinTreeRootNode* tree;
            CBinTreeNode* trunk = Trunk(chunk, p, &tree);
            count += trunk->CopySubTreeTriangleIndex(tree, buffer + count);
        }
        if (out)
            out->insert(out->end(), buffer, buffer + count);
        return count;
    }

    void Update(float factor)
    {
        for (int chunk = 0; chunk < 64; ++chunk)
            for (int p = 0; p < 2; ++p) {
                CBinTreeRootNode* tree;
                Trunk(chunk, p, &tree)->UpdateSubTree(tree, factor);
            }
    }

    void InitCheck()
    {
        for (int chunk = 0; chunk < 64; ++chunk)
            for (int p = 0; p < 2; ++p) {
                CBinTreeRootNode* tree;
                Trunk(chunk, p, &tree)->InitCheck(tree);
            }
    }

    int Triangles()
    {
        int total = 0;
        for (int chunk = 0; chunk < 64; ++chunk)
            total += ChunkIndices(chunk) / 3;
        return total;
    }
};

// Links an even tile with the odd tile to its right, as the terrain does.
void LinkRight(Tile& even, Tile& odd)
{
    even.second.link[2] = &odd.second;
    odd.second.link[3] = &even.second;
}

// The tiles' triangles on the world grid, checked for cracks.
int TJunctions(const std::vector<Tile*>& tiles)
{
    std::vector<testkit::GridTriangle> triangles;
    for (Tile* t : tiles) {
        std::vector<uint16_t> idx;
        for (int chunk = 0; chunk < 64; ++chunk)
            t->ChunkIndices(chunk, &idx);
        for (size_t i = 0; i < idx.size(); i += 3) {
            testkit::GridTriangle tri;
            // Index 2404 is 36 * 65 + 64, thus column 64, row 36; in a tile at offset 64 the same
            // point is index 2340, column 0 + 64. Border vertices of both tiles therefore meet on
            // one grid.
            for (int v = 0; v < 3; ++v)
                tri[v] = {idx[i + v] % kSide + t->offset, idx[i + v] / kSide};
            triangles.push_back(tri);
        }
    }
    return testkit::TJunctions(triangles);
}

float Flat(int, int)
{
    return 3.0f;
}

// Bends everywhere, so every triangle above the cells has an error.
float Bowl(int c, int r)
{
    return 0.1f * c * c + 0.37f * r * r;
}

// One raised vertex at the shared border of tiles 0 and 1.
float Bump(int c, int r)
{
    return c == 64 && r == 36 ? 5.0f : 0.0f;
}

TEST(BinTree, AFlatTileKeepsItsFirstTriangles)
{
    for (bool even : {true, false}) {
        Tile tile(even, Flat);
        tile.Update(1.0f);
        for (int chunk = 0; chunk < 64; ++chunk)
            ASSERT_EQ(tile.ChunkIndices(chunk), 6) << chunk;
        EXPECT_EQ(tile.Triangles(), 128);
        EXPECT_EQ(tile.first.nodes->Error(), 0u);
    }
}

TEST(BinTree, TrunkNodesCoverTheirChunkSquare)
{
    Tile tile(true, Flat);
    for (int chunk : {0, 9, 63}) {
        std::vector<uint16_t> idx;
        tile.ChunkIndices(chunk, &idx);
        std::set<int> corners(idx.begin(), idx.end());
        const int c = (chunk % 8) * 8, r = (chunk / 8) * 8;
        EXPECT_EQ(corners, (std::set<int>{VertexIndex(c, r), VertexIndex(c + 8, r), VertexIndex(c, r + 8),
                                           VertexIndex(c + 8, r + 8)}))
            << chunk;
    }
}

TEST(BinTree, AFullySplitChunkFillsItsIndexBlock)
{
    Tile tile(false, Bowl);
    tile.Update(0.0f);
    CBinTreeRootNode* tree;
    uint16_t buffer[384];
    EXPECT_EQ(tile.Trunk(9, 0, &tree)->CopySubTreeTriangleIndex(tree, buffer), 192);
    EXPECT_EQ(tile.ChunkIndices(9), 384);
    EXPECT_EQ(TJunctions({&tile}), 0);
}

TEST(BinTree, ErrorsCollectTheRaisedVertexUpTheTree)
{
    // Lifting one end of an edge by 5.0 moves its interpolated middle by 2.5, hence 250; the
    // expected 1250 is 500 + 3 * 250.
    Tile tile(true, Bump);
    // The bump is the midpoint of one hypotenuse (500 hundredths) and an end of those above it
    // (250 each); every ancestor carries the sum, the other tree nothing.
    EXPECT_EQ(tile.second.nodes->Error(), 1250u);
    EXPECT_EQ(tile.first.nodes->Error(), 0u);
}

TEST(BinTree, SplitsNearATileEdgeForceTheLinkedNeighbour)
{
    Tile left(true, Bump);
    Tile right(false, Bump, 64);
    LinkRight(left, right);
    left.Update(1.0f);
    EXPECT_GT(left.Triangles(), 128);
    EXPECT_GT(right.Triangles(), 128);
    EXPECT_EQ(TJunctions({&left, &right}), 0);
}

TEST(BinTree, InitCheckCatchesUpWithAFinerNeighbour)
{
    Tile left(true, Bump);
    // The left tile splits while still unlinked, which leaves a crack. The right tile is flat and
    // has no error of its own, so its later splits can come only from matching the neighbour.
    left.Update(1.0f);
    Tile right(false, Flat, 64);
    EXPECT_GT(TJunctions({&left, &right}), 0);
    LinkRight(left, right);
    right.InitCheck();
    EXPECT_GT(right.Triangles(), 128);
    EXPECT_EQ(TJunctions({&left, &right}), 0);
}

TEST(BinTree, MergeTakesTheDiamondPartnerOrGoesAloneAtAnOpenEdge)
{
    Tile tile(true, Flat);
    const auto& nb = CBinTreeNode::s_neighbour;
    // A depth-7 node whose base neighbour lies across the open tile edge, and a trunk whose
    // partner is in the same tree.
    int open = -1, inside = -1;
    // Node n has its children at 2n + 1 and 2n + 2, so depth 7 is 127 to 254 and the trunks, one
    // level up, are 63 to 126. In a neighbour entry the bits from 14 up tell which link to follow,
    // the lower 14 the node.
    for (int n = 127; n < 255 && open < 0; ++n)
        if ((nb[n][0] >> 14) >= 2)
            open = n;
    for (int n = 63; n < 127 && inside < 0; ++n)
        if ((nb[n][0] >> 14) == 0)
            inside = n;
    ASSERT_GE(open, 0);
    ASSERT_GE(inside, 0);
    CBinTreeNode* nodes = tile.first.nodes;
    nodes[(open - 1) / 2].Split(&tile.first);
    nodes[open].Split(&tile.first);
    ASSERT_TRUE(nodes[2 * open + 1].IsActive());
    EXPECT_EQ(nodes[2 * open + 1].Merge(&tile.first, 2), 1);
    EXPECT_TRUE(nodes[open].IsActive());
    tile.Update(1.0f);
    EXPECT_EQ(tile.Triangles(), 128);

    const int partner = nb[inside][0] & 0x3FFF;
    nodes[inside].Split(&tile.first);
    // Splitting one half of the diamond splits the partner too, so a merge must bring back both;
    // with 0 as the second argument it is refused, with 2 it goes through.
    ASSERT_FALSE(nodes[partner].IsActive());
    EXPECT_EQ(nodes[2 * inside + 2].Merge(&tile.first, 0), 0);
    EXPECT_EQ(nodes[2 * inside + 2].Merge(&tile.first, 2), 1);
    EXPECT_TRUE(nodes[inside].IsActive());
    EXPECT_TRUE(nodes[partner].IsActive());
    EXPECT_EQ(tile.Triangles(), 128);
}

} // namespace
