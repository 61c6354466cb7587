// The kd-tree of boxes behind the batch driver's clustering.
#include "eng/core/CKdTree.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {
namespace test_KdTreeTest {

using namespace eng;
using namespace eng::core;

namespace {

// The number is part of an element's identity: removal must not match on the box alone.
typedef std::pair<unsigned int, aabbox3d<float>> Elem;
typedef CKdTree<Elem> Tree;

// Builds a unit cube centred on the given point, so distances between centres can be worked out by
// hand.
Elem at(unsigned int n, float x, float y = 0.f, float z = 0.f)
{
    aabbox3d<float> b;
    b.MinEdge = vector3d<float>(x - 0.5f, y - 0.5f, z - 0.5f);
    b.MaxEdge = vector3d<float>(x + 0.5f, y + 0.5f, z + 0.5f);
    return Elem(n, b);
}

aabbox3d<float> box(float lo, float hi)
{
    aabbox3d<float> b;
    b.MinEdge = vector3d<float>(lo, lo, lo);
    b.MaxEdge = vector3d<float>(hi, hi, hi);
    return b;
}

std::vector<unsigned int> numbers(const std::vector<Elem>& v)
{
    std::vector<unsigned int> out;
    for (const Elem& e : v)
        out.push_back(e.first);
    return out;
}

} // namespace

TEST(KdTreeTest, NearestOverOneNodeArriveFarthestFirst)
{
    Tree tree(box(-10, 10), 0);
    // Squared distances 9, 1, 4 and 16 from the query at the origin, stored in that order.
    tree.addElem(at(1, 3));
    tree.addElem(at(2, 1));
    tree.addElem(at(3, 2));
    tree.addElem(at(4, 4));
    std::vector<Elem> out;
    // Number 99 is not stored in the tree; the query matters for its centre at the origin.
    tree.findKNearest(2, at(99, 0), out);
    // The two nearest are element 2 at squared distance 1 and element 3 at 4, so farthest first
    // gives 3, 2.
    EXPECT_EQ(numbers(out), (std::vector<unsigned int>{3, 2}));
    // Appended to, not cleared; k = 0 finds nothing.
    tree.findKNearest(1, at(99, 0), out);
    tree.findKNearest(0, at(99, 0), out);
    EXPECT_EQ(numbers(out), (std::vector<unsigned int>{3, 2, 2}));
}

TEST(KdTreeTest, NearestSearchCrossesSplitPlanesAndMatchesBruteForce)
{
    Tree tree(box(-16, 16), 4);
    std::vector<Elem> all;
    unsigned int n = 0;
    // Eleven x values times seven y values make 77 elements. The remainder keeps z between -6 and
    // 6, inside the tree's box.
    for (int x = -15; x <= 15; x += 3)
        for (int y = -15; y <= 15; y += 5)
            all.push_back(at(n++, (float)x, (float)y, (float)((x * y) % 7)));
    for (const Elem& e : all)
        tree.addElem(e);
    // The first three queries are stored elements and so find themselves at distance zero; the
    // fourth lies off the grid.
    for (const Elem& query : {all[0], all[17], all[40], at(500, 0.1f, 0.2f, 0.3f)}) {
        std::vector<Elem> out;
        tree.findKNearest(5, query, out);
        ASSERT_EQ(out.size(), 5u);
        std::vector<float> sorted;
        // Distances are compared instead of numbers, because elements at equal distance may be
        // returned in either order.
        for (const Elem& e : all)
            sorted.push_back((e.second.getCenter() - query.second.getCenter()).getLengthSQ());
        std::sort(sorted.begin(), sorted.end());
        // Farthest first: the distances found are the five smallest, in falling order.
        for (std::size_t i = 0; i < 5; ++i)
            EXPECT_FLOAT_EQ((out[i].second.getCenter() - query.second.getCenter()).getLengthSQ(), sorted[4 - i]);
    }
}

TEST(KdTreeTest, AnElementOnASplitPlaneGoesUpperForAddingAndRemoving)
{
    Tree tree(box(-4, 4), 1);
    // Its centre at 0 is the middle of the -4 to 4 range. Adding and removing must choose the same
    // side, or the removal would search the wrong one and leave the count at 2.
    const Elem onPlane = at(7, 0.f);
    tree.addElem(onPlane);
    tree.addElem(at(8, -2.f));
    EXPECT_EQ(tree.getElementCount(), 2u);
    tree.removeElem(onPlane);
    EXPECT_EQ(tree.getElementCount(), 1u);
    ASSERT_NE(tree.findFarthestElem(), nullptr);
    EXPECT_EQ(tree.findFarthestElem()->first, 8u);
}

TEST(KdTreeTest, FarthestTiesKeepTheFirstMetAndRemovingAStrangerChangesNothing)
{
    Tree tree(box(-8, 8), 2);
    tree.addElem(at(1, 5.f));
    tree.addElem(at(2, -5.f)); // same distance, lower side: met first
    tree.addElem(at(3, 1.f));
    EXPECT_EQ(tree.findFarthestElem()->first, 2u);
    tree.removeElem(at(9, 5.f)); // same box, other number
    // If the box alone were compared, element 1 would have gone and the count would be 2.
    EXPECT_EQ(tree.getElementCount(), 3u);
    tree.removeElem(at(2, -5.f));
    // With element 2 gone the tie is over, and 1 at distance 5 beats 3 at distance 1.
    EXPECT_EQ(tree.findFarthestElem()->first, 1u);
    tree.removeElem(at(1, 5.f));
    tree.removeElem(at(3, 1.f));
    EXPECT_TRUE(tree.empty());
    // An empty tree answers with null, so callers must check before using the result.
    EXPECT_EQ(tree.findFarthestElem(), nullptr);
}

}  // namespace test_KdTreeTest
}  // namespace
