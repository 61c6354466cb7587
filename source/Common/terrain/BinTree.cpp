/*
 * Keeps a terrain tile as two binary triangle trees in heap order, where node n has children 2n+1
 * and 2n+2. GenerateTileBinTrees sets the starting cut and adds up height errors from the leaves;
 * InitCheck then evens out differences between trees, UpdateSubTree moves the cut by error, and
 * CopySubTreeTriangleIndex writes out its triangles. Trees reach each other through
 * CBinTreeRootNode links, which must be set before the cut changes, link[0] to the tree itself
 * included. The walks share one queue and the tables are static, so walks must not nest or run in
 * parallel.
 */
#include "Common/terrain/BinTree.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

uint16_t CBinTreeNode::s_neighbour[kTreeNodes][3];
uint16_t CBinTreeNode::s_triangleIndex[4][kSecondTree * 3];
uint16_t CBinTreeNode::s_trunkBinRoots[256];
uint32_t CBinTreeNode::s_initFlags = 0;
float CBinTreeNode::s_testMinSplitError = 4.0f;
float CBinTreeNode::s_testMaxMergeError = 2.0f;

namespace {

const int kSide = 64;

// The traversal queue shared by every walk; a chunk's sub-tree has 127 nodes, so a walk
// from a trunk node never holds more than it has room for.
struct WorkQueue {
    uint16_t items[128];
    int head = 0;
    int count = 0;

    void Reset() { head = count = 0; }
    void Push(int n)
    {
        // A push onto a full queue is dropped, so a walk should start at trunk depth or deeper.
        if (count < 128)
            items[(head + count++) % 128] = (uint16_t)n;
    }
    bool Pop(int& n)
    {
        if (!count)
            return false;
        n = items[head];
        head = (head + 1) % 128;
        --count;
        return true;
    }
} s_queue;

uint16_t Entry(int tag, int node)
{
    // The tag takes the top two bits and the node the lower 14, enough for the highest node, 8190.
    // Tag 2 with node 5 gives 32773.
    return (uint16_t)(tag << 14 | node);
}

uint16_t ChildOf(uint16_t entry, int which)
{
    const int node = entry & 0x3FFF;
    // Keeping the tag means the child is looked up in the same tree as its parent.
    return Entry(entry >> 14, 2 * node + which);
}

void SetNeighbours(int n)
{
    uint16_t* e = CBinTreeNode::s_neighbour[n];
    if (n == 0) {
        e[0] = Entry(1, 0);
        e[1] = Entry(2, 0);
        e[2] = Entry(3, 0);
        return;
    }
    // The parent's entries must already be filled, so nodes are visited in ascending order.
    const uint16_t* p = CBinTreeNode::s_neighbour[(n - 1) / 2];
    // A left child's base is its parent's first leg, its first leg is shared with its sibling, and
    // its second leg is half of the parent's base. The right child mirrors this. Across a shared
    // edge the two triangles run in opposite directions, which is why child 1 meets child 2.
    if (n % 2 == 1) {
        e[0] = ChildOf(p[1], 2);
        e[1] = Entry(0, n + 1);
        e[2] = ChildOf(p[0], 2);
    } else {
        e[0] = ChildOf(p[2], 1);
        e[1] = ChildOf(p[0], 1);
        e[2] = Entry(0, n - 1);
    }
}

float HeightOf(const void* vertices, int vertex)
{
    float y;
    // Copied bytewise so that the vertex data needs no float alignment; vertex 3 is read at byte
    // 136.
    std::memcpy(&y, static_cast<const char*>(vertices) + (size_t)vertex * 44 + 4, sizeof(y));
    return y;
}

int TableOf(uint32_t flags)
{
    return ((flags & CBinTreeNode::FLAG_TREE) != 0 ? 1 : 0) + ((flags & CBinTreeNode::FLAG_ODD) != 0 ? 2 : 0);
}

// Grid triangles (e0, e1, c as column, row pairs) of every node in heap order, and the
// vertex and trunk tables made from them.
void BuildTriangleTable(int table, int firstNode, const int* rootTriangle, BinTreeVertexIndexFn vertexIndex)
{
    std::vector<int> tri((size_t)CBinTreeNode::kTreeNodes * 6);
    std::copy(rootTriangle, rootTriangle + 6, tri.begin());
    uint16_t* out = CBinTreeNode::s_triangleIndex[table];
    const int parity = table >> 1;
    int depthStart = 0, depth = 0;
    for (int n = 0; n < CBinTreeNode::kTreeNodes; ++n) {
        // Each level starts at twice the previous start plus one: 0, 1, 3, 7. Reaching that number
        // means one level deeper.
        if (n == 2 * depthStart + 1) {
            depthStart = n;
            ++depth;
        }
        const int* t = &tri[(size_t)n * 6];
        for (int v = 0; v < 3; ++v)
            out[n * 3 + v] = (uint16_t)vertexIndex(t[2 * v], t[2 * v + 1]);
        // The midpoint of the long edge, which becomes the apex of both children.
        const int mc = (t[0] + t[2]) / 2, mr = (t[1] + t[3]) / 2;
        if (depth == CBinTreeNode::kTrunkDepth) {
            // At depth 6 the long edge is the diagonal of an 8 by 8 chunk, so its midpoint lies
            // inside that chunk. Midpoint (20, 12) gives chunk 8 * 1 + 2 = 10, with slots 40 and
            // 41 for even tiles and 42 and 43 for odd ones.
            const int chunk = 8 * (mr / 8) + mc / 8;
            int slot = 4 * chunk + 2 * parity;
            // Zero can mark a free slot because depth-6 nodes are numbered 63 to 126. The second
            // triangle of the chunk takes the next slot.
            if (CBinTreeNode::s_trunkBinRoots[slot])
                ++slot;
            // Adding firstNode makes the number an index into the tile's whole block rather than
            // into one tree.
            CBinTreeNode::s_trunkBinRoots[slot] = (uint16_t)(n + firstNode);
        }
        if (n >= CBinTreeNode::kInnerNodes)
            continue;
        // Left child (c, e0, m), right child (e1, c, m).
        const int left[6] = {t[4], t[5], t[0], t[1], mc, mr};
        const int right[6] = {t[2], t[3], t[4], t[5], mc, mr};
        std::copy(left, left + 6, tri.begin() + (size_t)(2 * n + 1) * 6);
        std::copy(right, right + 6, tri.begin() + (size_t)(2 * n + 2) * 6);
    }
}

unsigned RoundedError(double diff)
{
    // Errors are hundredths of a height unit, capped to fit 16 bits: a difference of 0.37 becomes
    // 37.
    const double v = std::fabs(diff) * 100.0 + 0.5;
    return v < 65535.0 ? (unsigned)v : 65535u;
}

} // namespace

// ---- building ----

CBinTreeNode* CBinTreeMgr::GenerateTileBinTrees(int levels, bool evenTile, BinTreeVertexIndexFn vertexIndex,
                                                const void* vertices, CBinTreeNode*& root0, CBinTreeNode*& root1,
                                                CBinTreeNode* nodeBlock)
{
    if (!nodeBlock)
        nodeBlock = new CBinTreeNode[CBinTreeNode::kBlockNodes];
    std::memset(static_cast<void*>(nodeBlock), 0, sizeof(CBinTreeNode) * CBinTreeNode::kBlockNodes);
    const uint32_t parity = evenTile ? 0u : (uint32_t)CBinTreeNode::FLAG_ODD;
    root0 = nodeBlock;
    root1 = nodeBlock + CBinTreeNode::kSecondTree;
    // BuildTree reads the tree and parity bits from the root to choose its table, so they must be
    // set first.
    root0->m_flags = parity;
    root1->m_flags = parity | CBinTreeNode::FLAG_TREE;
    // Even and odd tiles are cut along opposite diagonals, and within a tile both roots share that
    // diagonal as their base.
    static const int kEven[2][6] = {{0, kSide, kSide, 0, 0, 0}, {kSide, 0, 0, kSide, kSide, kSide}};
    static const int kOdd[2][6] = {{0, 0, kSide, kSide, kSide, 0}, {kSide, kSide, 0, 0, 0, kSide}};
    const auto& roots = evenTile ? kEven : kOdd;
    BuildTree(root0, 0, roots[0], levels, vertexIndex, vertices);
    BuildTree(root1, CBinTreeNode::kSecondTree, roots[1], levels, vertexIndex, vertices);
    return nodeBlock;
}

void CBinTreeMgr::BuildTree(CBinTreeNode* root, int firstNode, const int* triangles, int levels,
                            BinTreeVertexIndexFn vertexIndex, const void* vertices)
{
    const uint32_t kept = root->m_flags & (CBinTreeNode::FLAG_TREE | CBinTreeNode::FLAG_ODD);
    const int table = TableOf(kept);
    // Each table is built once, from the first tile of its kind, and reused afterwards, so
    // vertexIndex must number vertices alike for all tiles.
    if (!(CBinTreeNode::s_initFlags & (1u << table))) {
        BuildTriangleTable(table, firstNode, triangles, vertexIndex);
        CBinTreeNode::s_initFlags |= 1u << table;
    }
    const bool neighbours = !(CBinTreeNode::s_initFlags & 0x10);
    for (int n = 0; n < CBinTreeNode::kTreeNodes; ++n) {
        // The parent's flags were written earlier in this loop, so its depth is ready to read.
        const int depth = n == 0 ? 0 : root[(n - 1) / 2].Depth() + 1;
        uint32_t f = kept | (uint32_t)depth << 4;
        // With levels 3, depth 3 forms the cut, deeper nodes lie below it, and shallower ones
        // carry neither flag, which marks them as split.
        if (depth == levels)
            f |= CBinTreeNode::FLAG_ACTIVE;
        else if (depth > levels)
            f |= CBinTreeNode::FLAG_BELOW;
        root[n].m_flags = f;
        if (neighbours)
            SetNeighbours(n);
    }
    CBinTreeNode::s_initFlags |= 0x10;
    const uint16_t* tri = CBinTreeNode::s_triangleIndex[table];
    // Runs from the bottom up because each error builds on the finished errors of both children.
    // Leaves keep error 0.
    for (int n = CBinTreeNode::kInnerNodes - 1; n >= 0; --n) {
        // The left child's apex is the midpoint of this node's long edge.
        const float m = HeightOf(vertices, tri[(2 * n + 1) * 3 + 2]);
        const float e0 = HeightOf(vertices, tri[n * 3]);
        const float e1 = HeightOf(vertices, tri[n * 3 + 1]);
        const unsigned children = std::max(root[2 * n + 1].Error(), root[2 * n + 2].Error());
        // Adding the larger child error keeps a parent's error from being below that of its
        // children. Child errors 10 and 30 with a midpoint 0.5 off the line give 30 + 50 = 80.
        const unsigned error = std::min(65535u, children + RoundedError((double)m - ((double)e0 + e1) / 2));
        root[n].m_flags = (root[n].m_flags & 0xFFFF) | error << 16;
    }
}

// ---- cut changes ----

const uint16_t* CBinTreeNode::Triangle(int n) const
{
    // The node itself only selects the table; n must be its own number.
    return &s_triangleIndex[TableOf(m_flags)][n * 3];
}

CBinTreeNode* CBinTreeNode::Follow(CBinTreeRootNode* root, uint16_t entry, CBinTreeRootNode** where)
{
    CBinTreeRootNode* tree = root->link[entry >> 14];
    if (!tree || !tree->nodes)
        return nullptr;
    *where = tree;
    return tree->nodes + (entry & 0x3FFF);
}

void CBinTreeNode::Split(CBinTreeRootNode* root)
{
    CBinTreeNode* n = this;
    CBinTreeRootNode* r = root;
    // Splitting puts a vertex on the long edge, so the triangle across it must be split as well to
    // avoid a crack. The walk stops at a neighbour that is already split, at an unlinked tree or
    // at the deepest level.
    while (n && n->IsActive() && n->Depth() < kMaxDepth) {
        const int k = n->Number(r);
        n->m_flags &= ~FLAG_ACTIVE;
        for (int c = 2 * k + 1; c <= 2 * k + 2; ++c)
            r->nodes[c].m_flags = (r->nodes[c].m_flags | FLAG_ACTIVE) & ~FLAG_BELOW;
        CBinTreeRootNode* nr = nullptr;
        CBinTreeNode* base = Follow(r, s_neighbour[k][0], &nr);
        if (!base)
            return;
        // A coarser neighbour first splits its parent, so that it exists to split.
        if (base->IsBelowCut()) {
            const int j = base->Number(nr);
            CBinTreeNode* parent = j > 0 ? nr->nodes + (j - 1) / 2 : nullptr;
            // Splitting the parent makes the base neighbour active, and the next round of the loop
            // splits it. This recursion climbs towards the root, so it ends.
            if (parent && parent->IsActive())
                parent->Split(nr);
        }
        n = base;
        r = nr;
    }
}

int CBinTreeNode::Merge(CBinTreeRootNode* root, unsigned threshold)
{
    // Undoes a split for the whole diamond: this node, its sibling and both children of the
    // triangle across the parent's base. Every refusal comes before the first flag is written, so
    // a result of 0 leaves the cut unchanged. The caller tests this node's own error.
    const int k = Number(root);
    if (k == 0)
        return 0;
    const int p = (k - 1) / 2;
    CBinTreeNode& sibling = root->nodes[k % 2 ? k + 1 : k - 1];
    if (!sibling.IsActive() || sibling.Error() >= threshold)
        return 0;
    CBinTreeRootNode* qr = nullptr;
    CBinTreeNode* q = Follow(root, s_neighbour[p][0], &qr);
    // Without a linked tree across the base there is no shared edge to keep closed, and the pair
    // merges alone.
    if (q) {
        const int qn = q->Number(qr);
        if (qn >= kInnerNodes || q->Error() >= threshold)
            return 0;
        CBinTreeNode& a = qr->nodes[2 * qn + 1];
        CBinTreeNode& b = qr->nodes[2 * qn + 2];
        if (!a.IsActive() || !b.IsActive())
            return 0;
        q->m_flags = (q->m_flags | FLAG_ACTIVE) & ~FLAG_BELOW;
        a.m_flags = (a.m_flags & ~FLAG_ACTIVE) | FLAG_BELOW;
        b.m_flags = (b.m_flags & ~FLAG_ACTIVE) | FLAG_BELOW;
    }
    m_flags = (m_flags & ~FLAG_ACTIVE) | FLAG_BELOW;
    sibling.m_flags = (sibling.m_flags & ~FLAG_ACTIVE) | FLAG_BELOW;
    root->nodes[p].m_flags = (root->nodes[p].m_flags | FLAG_ACTIVE) & ~FLAG_BELOW;
    return 1;
}

namespace {
unsigned Threshold(float limit, float factor)
{
    const double v = (double)limit * factor;
    // Written as a negation so that NaN also gives 0. As a merge limit, 0 stops merging, since no
    // error is below it.
    if (!(v > 0))
        return 0;
    return v < 4294967295.0 ? (unsigned)v : 4294967295u;
}
} // namespace

int CBinTreeNode::UpdateSubTree(CBinTreeRootNode* root, float factor)
{
    // The gap between the limits keeps leaves from flipping back and forth. With factor 100 they
    // are 400 and 200, so a leaf of error 300 is left alone.
    const unsigned split = Threshold(s_testMinSplitError, factor);
    const unsigned merge = Threshold(s_testMaxMergeError, factor);
    s_queue.Reset();
    s_queue.Push(Number(root));
    int k;
    while (s_queue.Pop(k)) {
        CBinTreeNode& n = root->nodes[k];
        if (n.IsActive() && n.Error() > split && n.Depth() < kMaxDepth) {
            // Forced splits can reach beyond this sub-tree and into linked trees, so other chunks'
            // triangles may change too.
            n.Split(root);
            s_queue.Push(2 * k + 1);
            // The new leaves are queued so that one call can refine through several levels.
            s_queue.Push(2 * k + 2);
        } else if (n.IsActive() && n.Error() < merge && n.Depth() >= kTrunkDepth + 1) {
            n.Merge(root, merge);
        } else if (!n.IsActive() && !n.IsBelowCut() && k < kInnerNodes) {
            s_queue.Push(2 * k + 1);
            s_queue.Push(2 * k + 2);
        }
    }
    return 1;
}

int CBinTreeNode::CopySubTreeTriangleIndex(CBinTreeRootNode* treeRoot, uint16_t* out)
{
    // From a trunk node there can be 64 leaves, so out needs room for 192 numbers.
    int written = 0;
    s_queue.Reset();
    s_queue.Push(Number(treeRoot));
    int k;
    while (s_queue.Pop(k)) {
        const CBinTreeNode& n = treeRoot->nodes[k];
        if (n.IsActive()) {
            const uint16_t* t = n.Triangle(k);
            out[written++] = t[0];
            out[written++] = t[1];
            out[written++] = t[2];
        } else if (!n.IsBelowCut() && k < kInnerNodes) {
            s_queue.Push(2 * k + 1);
            s_queue.Push(2 * k + 2);
        }
    }
    return written;
}

bool CBinTreeNode::NotFiner(const CBinTreeNode* n)
{
    return n->IsActive() || n->IsBelowCut();
}

void CBinTreeNode::InitCheck(CBinTreeRootNode* root)
{
    s_queue.Reset();
    s_queue.Push(Number(root));
    int k;
    while (s_queue.Pop(k)) {
        CBinTreeNode& n = root->nodes[k];
        if (n.IsActive()) {
            bool consistent = true;
            for (int j = 0; j < 3 && consistent; ++j) {
                const uint16_t entry = s_neighbour[k][j];
                CBinTreeRootNode* nr = nullptr;
                // Tag 0 is the same tree, which BuildTree leaves at one uniform depth, so only
                // links to other trees are checked.
                CBinTreeNode* nb = (entry >> 14) ? Follow(root, entry, &nr) : nullptr;
                if (!nb)
                    continue;
                const int m = nb->Number(nr);
                // Across the base the neighbour must not be split at all. Across a leg it may be
                // split once, because its child then shares the whole leg as its base; only that
                // child must not be split further.
                if (j == 0)
                    consistent = NotFiner(nb);
                else if (m < kInnerNodes)
                    consistent = NotFiner(nr->nodes + 2 * m + (j == 1 ? 2 : 1));
            }
            if (consistent || n.Depth() >= kMaxDepth)
                continue;
            n.Split(root);
            for (int c = 2 * k + 1; c <= 2 * k + 2; ++c)
                if (c < kInnerNodes)
                    s_queue.Push(c);
        } else if (!n.IsBelowCut() && k < kInnerNodes) {
            s_queue.Push(2 * k + 1);
            s_queue.Push(2 * k + 2);
        }
    }
}
