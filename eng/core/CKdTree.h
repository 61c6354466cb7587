/*
 * Sorts elements into leaves by the centre of their box, halving the region along X, Y and Z in
 * turn. Adding walks down a fixed number of levels and creates missing nodes on the way, so
 * elements sit only in the deepest nodes. Removal repeats the same comparisons to reach the same
 * leaf, and the searches recurse through the children and read elements only where a node has
 * none. Nodes come from a pool owned by the tree and stay until the tree dies, even when emptied.
 */
#pragma once
// A fixed-depth kd-tree over a known box, split at the midpoints, that stores
// elements with a box (T = pair of a number and its box; the element sits at
// its box centre). It answers three questions: remove this element, which one
// lies farthest from the tree's centre, which k lie nearest to a given one.
#include "eng/core/SAllocator.h"
#include "eng/core/aabbox3d.h"

#include <boost/pool/object_pool.hpp>

#include <algorithm>
#include <queue>
#include <vector>

namespace eng {
namespace core {

template <class T>
class CKdTree {
public:
    // An inner node uses Split, Axis and the children; a leaf uses Elements. Either child may be
    // null, because nodes are made only when an element needs them.
    struct SKdNode {
        std::vector<T, SAllocator<T>> Elements;
        f32 Split = 0.f;
        SKdNode* Lower = nullptr;
        SKdNode* Upper = nullptr;
        s8 Axis = 0;
    };

    // A squared distance and the element it belongs to; the largest is on top of a queue.
    struct SKdDistance {
        f32 Distance;
        const T* Element;
        bool operator<(const SKdDistance& o) const { return Distance < o.Distance; }
    };

    CKdTree(const aabbox3d<float>& box, u32 maximalDepth)
        : NodePool(32), MaximalDepth(maximalDepth), Box(box), ElementCount(0)
    {
        Root.Split = centre(box, 0);
        Root.Axis = 0;
    }
    // Copying is barred because the child pointers lead into this tree's own pool.
    CKdTree(const CKdTree&) = delete;
    CKdTree& operator=(const CKdTree&) = delete;

    u32 getElementCount() const { return ElementCount; }
    bool empty() const { return ElementCount == 0; }

    // The count goes up here and not in addElemInternal, whereas removeElemInternal lowers it
    // itself. Calling addElemInternal directly would leave the count too low.
    void addElem(const T& e)
    {
        addElemInternal(e, &Root, MaximalDepth, Box);
        ++ElementCount;
    }

    // The element must have the same box centre as when it was added, or the walk ends in another
    // leaf. Duplicates equal to it go too, and an element that is not found changes nothing.
    void removeElem(const T& e) { removeElemInternal(e, &Root); }

    // Null when the tree holds nothing.
    const T* findFarthestElem() const
    {
        const T* out = nullptr;
        // Starting below zero lets an element exactly at the centre, with distance 0, still be
        // chosen.
        float best = -1.f;
        findFarthestElemInternal(out, best, &Root);
        // The pointer leads into a leaf's vector, so adding to or removing from that leaf can
        // invalidate it.
        return out;
    }

    // Appends up to k elements nearest to e, farthest first; k = 0 finds nothing.
    void findKNearest(u32 k, const T& e, std::vector<T>& out) const
    {
        // The search reads the top of the queue once no places remain, so it must not start with k
        // = 0 and an empty queue.
        if (k == 0)
            return;
        u32 remaining = k;
        std::priority_queue<SKdDistance> queue;
        float maximal = 0.f;
        // An element equal to e that is in the tree is not left out: it counts among the k with
        // distance 0.
        findKNearestElemsInternal(remaining, e, queue, &Root, maximal);
        while (!queue.empty()) {
            out.push_back(*queue.top().Element);
            queue.pop();
        }
    }

    void addElemInternal(const T& e, SKdNode* node, u32 depth, const aabbox3d<float>& region)
    {
        // The region shrinks with each step so that a new node can split its own part in the
        // middle. With a box of 0 to 8 on each axis, x = 6 goes above the root's split at 4; three
        // levels down X is split again, now over 4 to 8, at 6.
        aabbox3d<float> r = region;
        for (; depth > 0; --depth) {
            const int a = node->Axis;
            SKdNode** slot;
            // A centre exactly on the split goes to the upper side. Removal and the nearest search
            // use the same strict comparison and must change together with this one.
            if (position(e, a) < node->Split) {
                set(r.MaxEdge, a, node->Split);
                slot = &node->Lower;
            } else {
                set(r.MinEdge, a, node->Split);
                slot = &node->Upper;
            }
            if (!*slot) {
                SKdNode* made = NodePool.construct();
                made->Axis = (s8)((a + 1) % 3);
                made->Split = centre(r, made->Axis);
                *slot = made;
            }
            node = *slot;
        }
        node->Elements.push_back(e);
    }

    void removeElemInternal(const T& e, SKdNode* node)
    {
        for (;;) {
            SKdNode* next = position(e, node->Axis) < node->Split ? node->Lower : node->Upper;
            if (!next)
                break;
            node = next;
        }
        auto& v = node->Elements;
        const std::size_t before = v.size();
        v.erase(std::remove(v.begin(), v.end(), e), v.end());
        ElementCount -= (u32)(before - v.size());
    }

    void findFarthestElemInternal(const T*& out, float& best, const SKdNode* node) const
    {
        if (node->Lower || node->Upper) {
            if (node->Lower)
                findFarthestElemInternal(out, best, node->Lower);
            if (node->Upper)
                findFarthestElemInternal(out, best, node->Upper);
            return;
        }
        const vector3d<float> c = Box.getCenter();
        for (const T& x : node->Elements) {
            const float d = (x.second.getCenter() - c).getLengthSQ();
            if (d > best) {
                best = d;
                out = &x;
            }
        }
    }

    // The queue holds the best elements so far and remaining the free places, so their sum is k
    // throughout. The near side is searched first to tighten maximal early, which lets more far
    // sides be skipped.
    void findKNearestElemsInternal(u32& remaining, const T& e, std::priority_queue<SKdDistance>& queue,
                                   const SKdNode* node, float& maximal) const
    {
        if (node->Lower || node->Upper) {
            const float c = position(e, node->Axis);
            const bool lower = c < node->Split;
            const SKdNode* nearSide = lower ? node->Lower : node->Upper;
            const SKdNode* farSide = lower ? node->Upper : node->Lower;
            if (nearSide)
                findKNearestElemsInternal(remaining, e, queue, nearSide, maximal);
            // Anything beyond the split is at least the gap away. With e at 3 and the split at 5
            // the squared gap is 4: a maximal of 9 means the far side is searched, a maximal of 4
            // means it is skipped, provided k elements are already held.
            const float gap = c - node->Split;
            if (farSide && (remaining != 0 || gap * gap < maximal))
                findKNearestElemsInternal(remaining, e, queue, farSide, maximal);
            return;
        }
        const vector3d<float> centreOfE = e.second.getCenter();
        for (const T& x : node->Elements) {
            const float d = (x.second.getCenter() - centreOfE).getLengthSQ();
            if (remaining == 0) {
                if (!(queue.top().Distance > d))
                    continue;
                // The worst element makes room for a closer one. With k = 2, distances 9 and 4
                // held and 5 arriving, 9 is popped, maximal falls to 4 and is then raised to 5.
                const float popped = queue.top().Distance;
                queue.pop();
                maximal = queue.empty() ? popped : queue.top().Distance;
                remaining = 1;
            }
            maximal = std::max(maximal, d);
            queue.push(SKdDistance{d, &x});
            --remaining;
        }
    }

private:
    static float get(const vector3d<float>& v, int axis) { return axis == 0 ? v.X : axis == 1 ? v.Y : v.Z; }
    static void set(vector3d<float>& v, int axis, float value)
    {
        (axis == 0 ? v.X : axis == 1 ? v.Y : v.Z) = value;
    }
    static float centre(const aabbox3d<float>& b, int axis) { return (get(b.MinEdge, axis) + get(b.MaxEdge, axis)) * 0.5f; }
    static float position(const T& e, int axis) { return centre(e.second, axis); }

    SKdNode Root;
    // The pool's destructor also destroys the nodes still in it, so their element vectors are
    // freed without a walk over the tree.
    boost::object_pool<SKdNode> NodePool;
    u32 MaximalDepth;
    aabbox3d<float> Box;
    u32 ElementCount;
};

} // namespace core
} // namespace eng
