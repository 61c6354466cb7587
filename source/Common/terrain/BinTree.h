#pragma once
// Triangle bin trees for a terrain tile's level of detail: static node arrays whose active
// leaves (the cut) are drawn, split and merged by height error with forced splits that keep
// neighbouring triangles free of cracks, across the tile's two trees and across tiles.
#include <cstdint>

class CBinTreeNode;

// A tree as seen from its neighbours. Tag t of a neighbour entry selects link[t]: itself,
// the tile's other tree, the tree across the root's first leg, across its second leg.
struct CBinTreeRootNode {
    CBinTreeNode* nodes = nullptr;
    CBinTreeRootNode* link[4] = {nullptr, nullptr, nullptr, nullptr};
};

// Maps a grid vertex (column, row) to its vertex number.
typedef int (*BinTreeVertexIndexFn)(int column, int row);

class CBinTreeNode {
public:
    enum : uint32_t {
        FLAG_ACTIVE = 1u << 0,
        FLAG_BELOW = 1u << 1,
        FLAG_TREE = 1u << 2,
        FLAG_ODD = 1u << 3,
    };
    static constexpr int kTreeNodes = 8191;
    static constexpr int kInnerNodes = 4095;
    static constexpr int kSecondTree = 8192;
    static constexpr int kBlockNodes = 16384;
    static constexpr int kMaxDepth = 12;
    static constexpr int kTrunkDepth = 6;

    uint32_t m_flags = 0;

    bool IsActive() const { return m_flags & FLAG_ACTIVE; }
    bool IsBelowCut() const { return m_flags & FLAG_BELOW; }
    int Depth() const { return (int)((m_flags >> 4) & 0xF); }
    unsigned Error() const { return m_flags >> 16; }

    // Vertex numbers of every active leaf below this node, three per leaf; returns the count.
    int CopySubTreeTriangleIndex(CBinTreeRootNode* treeRoot, uint16_t* out);
    int UpdateSubTree(CBinTreeRootNode* root, float factor);
    void Split(CBinTreeRootNode* root);
    // 1 when merged into the parent, 0 when refused.
    int Merge(CBinTreeRootNode* root, unsigned threshold);
    // Splits leaves whose neighbours in other trees are already finer.
    void InitCheck(CBinTreeRootNode* root);

    // Neighbour entries (tag << 14 | node): base, first leg, second leg.
    static uint16_t s_neighbour[kTreeNodes][3];
    // Vertex numbers (e0, e1, c) per node, by tree bit + 2 * parity bit.
    static uint16_t s_triangleIndex[4][kSecondTree * 3];
    // The two depth-6 nodes of chunk c for parity p at 4c + 2p and 4c + 2p + 1.
    static uint16_t s_trunkBinRoots[256];
    // Bits 0-1 even tables built, 2-3 odd tables built, 4 neighbour table built.
    static uint32_t s_initFlags;
    static float s_testMinSplitError;
    static float s_testMaxMergeError;

private:
    int Number(const CBinTreeRootNode* root) const { return (int)(this - root->nodes); }
    const uint16_t* Triangle(int n) const;
    // The node an entry names, through the root's links; null when that tree is not linked.
    static CBinTreeNode* Follow(CBinTreeRootNode* root, uint16_t entry, CBinTreeRootNode** where);
    // Active or below the cut: not split further than the node.
    static bool NotFiner(const CBinTreeNode* n);
};

class CBinTreeMgr {
public:
    // Builds both trees of a tile in nodeBlock (16,384 nodes; a new block when null, which
    // the caller then owns and frees with delete[]) and returns their roots.
    static CBinTreeNode* GenerateTileBinTrees(int levels, bool evenTile, BinTreeVertexIndexFn vertexIndex,
                                              const void* vertices, CBinTreeNode*& root0, CBinTreeNode*& root1,
                                              CBinTreeNode* nodeBlock);
    // vertices: 44-byte vertices with the height as the float at byte 4.
    static void BuildTree(CBinTreeNode* root, int firstNode, const int* triangles, int levels,
                          BinTreeVertexIndexFn vertexIndex, const void* vertices);
};
