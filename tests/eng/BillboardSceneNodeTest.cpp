/*
 * Checks a camera-facing quad: its size rules, box, corners, colours, saved attributes and clone,
 * and when it draws. The drawing cases share a scene whose camera sits at the origin and looks
 * along +Z, so the corners of a 2 x 2 quad at (0, 0, 10) can be worked out by hand. Corners are
 * computed inside render() from the active camera and the node's absolute transform, so a changed
 * rotation or camera target is followed by updateAbsolutePosition() before render(). Cases about
 * stored values construct the node directly, outside the scene.
 */
#include "eng/io/CAttributes.h"
#include "eng/scene/CBillboardSceneNode.h"
#include "eng/scene/CCameraSceneNode.h"
#include "eng/scene/CSceneManager.h"
#include "support/SceneTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {
namespace test_BillboardSceneNodeTest {

using namespace eng;
using namespace eng::scene;

namespace {

typedef core::vector3d<f32> V;

void expectCorner(const CBillboardSceneNode::SVertex& v, const V& at)
{
    EXPECT_NEAR(v.Pos[0], at.X, 1e-5f);
    EXPECT_NEAR(v.Pos[1], at.Y, 1e-5f);
    EXPECT_NEAR(v.Pos[2], at.Z, 1e-5f);
}

struct BillboardSceneNodeTest : ::testing::Test {
    BillboardSceneNodeTest()
    {
        manager->getRootSceneNode()->addChild(camera.get());
        manager->setActiveCamera(camera.get());
    }
    // The raw pointer stays valid after the local smart pointer lets go because the root node
    // holds its own reference from addChild(). The absolute position is brought up to date here,
    // so callers can render at once.
    CBillboardSceneNode* add(const V& at, const core::dimension2d<f32>& size)
    {
        boost::intrusive_ptr<CBillboardSceneNode> node(new CBillboardSceneNode(&driver, -1, at, size), false);
        manager->getRootSceneNode()->addChild(node.get());
        node->updateAbsolutePosition();
        return node.get();
    }

    testkit::SceneTestDriver driver;
    // Passing false adopts the reference that new created instead of adding a second one. Members
    // are destroyed in reverse order, so the manager lets go before the driver it points to is
    // gone.
    boost::intrusive_ptr<CSceneManager> manager{new CSceneManager(&driver, nullptr, nullptr, nullptr, nullptr),
                                                false};
    boost::intrusive_ptr<CCameraSceneNode> camera{new CCameraSceneNode(-1, V(0, 0, 0), V(0, 0, 100)), false};
};

} // namespace

TEST_F(BillboardSceneNodeTest, SizeAndBox)
{
    struct Case {
        core::dimension2d<f32> Given, Stored;
        f32 Extent;
    };
    // A zero side is stored as 1, but the box half extent is (width + height) / 6 of the sizes as
    // given: {0, 3} gives 3 / 6 = 0.5, not 4 / 6.
    const Case cases[] = {{{4, 2}, {4, 2}, 1}, {{0, 3}, {1, 3}, 0.5f}, {{6, 0}, {6, 1}, 1}};
    for (const Case& c : cases) {
        CBillboardSceneNode node(nullptr, -1, V(), c.Given);
        EXPECT_EQ(node.getSize(), c.Stored);
        EXPECT_EQ(node.getBoundingBox().MaxEdge, V(c.Extent, c.Extent, c.Extent));
        EXPECT_EQ(node.getBoundingBox().MinEdge, V(-c.Extent, -c.Extent, -c.Extent));
    }
}

TEST_F(BillboardSceneNodeTest, CornersFaceTheCameraAndDrawAsAStrip)
{
    CBillboardSceneNode* node = add(V(0, 0, 10), {2, 2});
    driver.clearCalls();
    // Any non-null value asks for drawing; 1 is not a usable address, so it serves purely as a
    // flag.
    node->render((void*)1);
    const CBillboardSceneNode::SVertex* v = node->getVertices();
    // With view (0, 0, 1) and up (0, 1, 0), h = view x up = (-1, 0, 0) and v = view x h = (0, -1,
    // 0). Corner 0 is centre + h + v, corner 1 is h - v, corner 2 is -h + v and corner 3 is -h -
    // v, the order a strip needs.
    expectCorner(v[0], V(-1, -1, 10));
    expectCorner(v[1], V(-1, 1, 10));
    expectCorner(v[2], V(1, -1, 10));
    expectCorner(v[3], V(1, 1, 10));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(V(v[i].Normal[0], v[i].Normal[1], v[i].Normal[2]), V(0, 0, -1));
    EXPECT_EQ(v[0].Tex[0], 1);
    EXPECT_EQ(v[3].Tex[1], 0);
    ASSERT_EQ(driver.Draws.size(), 1u);
    // The corners are already in world space, so a world matrix other than identity would move the
    // quad twice.
    EXPECT_EQ(driver.Draws[0].World, core::IdentityMatrix);
    EXPECT_EQ(driver.Calls.front(), "world");
}

TEST_F(BillboardSceneNodeTest, CornersAreRebuiltWithoutDrawingForNullData)
{
    CBillboardSceneNode* node = add(V(0, 0, 10), {2, 2});
    driver.clearCalls();
    node->render(nullptr);
    expectCorner(node->getVertices()[0], V(-1, -1, 10));
    EXPECT_TRUE(driver.Draws.empty());
}

TEST_F(BillboardSceneNodeTest, NodeRotationTurnsTheCornersAboutItsPosition)
{
    CBillboardSceneNode* node = add(V(0, 0, 10), {2, 2});
    // A quarter turn about Z, in the engine's quaternion sense (x goes to -y).
    const f32 s = std::sqrt(0.5f);
    node->setRotation(core::quaternion(0, 0, s, s));
    node->updateAbsolutePosition();
    node->render(nullptr);
    // The turn maps an offset (x, y) to (y, -x): corner 0 goes from (-1, -1) to (-1, 1), corner 3
    // from (1, 1) to (1, -1).
    expectCorner(node->getVertices()[0], V(-1, 1, 10));
    expectCorner(node->getVertices()[3], V(1, -1, 10));
}

TEST_F(BillboardSceneNodeTest, ViewAlongTheUpVectorFallsBackToSwappedUp)
{
    camera->setTarget(V(0, 100, 0));
    camera->updateAbsolutePosition();
    // View and up are both (0, 1, 0) here, so their cross product is zero and gives no horizontal
    // axis. With Y and Z of up swapped, view x (0, 0, 1) = (1, 0, 0).
    CBillboardSceneNode* node = add(V(0, 10, 0), {2, 4});
    node->render(nullptr);
    // h = (1, 0, 0) scaled by 1; v = view x h = (0, 0, -1) scaled by 2.
    expectCorner(node->getVertices()[0], V(1, 10, -2));
    expectCorner(node->getVertices()[3], V(-1, 10, 2));
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(std::isnan(node->getVertices()[1].Pos[i]));
}

TEST_F(BillboardSceneNodeTest, NothingHappensWithoutACamera)
{
    CBillboardSceneNode* node = add(V(0, 0, 10), {2, 2});
    manager->setActiveCamera(nullptr);
    driver.clearCalls();
    node->render((void*)1);
    EXPECT_TRUE(driver.Calls.empty());
    // A rebuild would have put z at 10; the 0 shows that the corners were left as constructed.
    EXPECT_EQ(node->getVertices()[0].Pos[2], 0);
}

TEST_F(BillboardSceneNodeTest, ColoursShadeTopAndBottom)
{
    CBillboardSceneNode node(nullptr, -1, V(), {1, 1}, video::SColor(0xFF0000FF), video::SColor(0xFF00FF00));
    // Corners 1 and 3 are the upper pair and take the first colour; 0 and 2 are the lower pair and
    // take the second.
    EXPECT_EQ(node.getVertices()[1].Color, 0xFF0000FFu);
    EXPECT_EQ(node.getVertices()[3].Color, 0xFF0000FFu);
    EXPECT_EQ(node.getVertices()[0].Color, 0xFF00FF00u);
    EXPECT_EQ(node.getVertices()[2].Color, 0xFF00FF00u);
    node.setColor(video::SColor(0x11223344));
    video::SColor top, bottom;
    node.getColor(top, bottom);
    EXPECT_EQ(top.color, 0x11223344u);
    EXPECT_EQ(bottom.color, 0x11223344u);
}

TEST_F(BillboardSceneNodeTest, AttributesRoundTrip)
{
    CBillboardSceneNode source(nullptr, 7, V(1, 2, 3), {4, 0}, video::SColor(0xFF0000FF), video::SColor(0xFF00FF00));
    boost::intrusive_ptr<io::CAttributes> at(new io::CAttributes(nullptr), false);
    source.serializeAttributes(at.get());
    EXPECT_EQ(at->getFloat("Height"), 1);
    CBillboardSceneNode copy(nullptr, -1, V(), {1, 1});
    copy.deserializeAttributes(at.get());
    EXPECT_EQ(copy.getSize(), core::dimension2d<f32>(4, 1));
    // The saved height is the corrected 1, so the reloaded box is (4 + 1) / 6, where the source's
    // own constructor was given a height of 0.
    EXPECT_EQ(copy.getBoundingBox().MaxEdge.X, 5.f / 6);
    video::SColor top, bottom;
    copy.getColor(top, bottom);
    EXPECT_EQ(top.color, 0xFF0000FFu);
    EXPECT_EQ(bottom.color, 0xFF00FF00u);
    EXPECT_EQ(copy.getPosition(), V(1, 2, 3));
}

TEST_F(BillboardSceneNodeTest, CloneIsWhiteAndSharesTheMaterial)
{
    CBillboardSceneNode source(&driver, 3, V(1, 2, 3), {4, 2}, video::SColor(0xFF0000FF), video::SColor(0xFF00FF00));
    source.setMaterial(testkit::makeSceneMaterial(&driver, "m", false));
    boost::intrusive_ptr<ISceneNode> copy(source.clone(), false);
    CBillboardSceneNode* b = static_cast<CBillboardSceneNode*>(copy.get());
    video::SColor top, bottom;
    b->getColor(top, bottom);
    // The colours are not carried over to the clone, while size, id and the material pointer are.
    EXPECT_EQ(top.color, 0xFFFFFFFFu);
    EXPECT_EQ(bottom.color, 0xFFFFFFFFu);
    EXPECT_EQ(b->getMaterial(0), source.getMaterial(0));
    EXPECT_EQ(b->getSize(), source.getSize());
    EXPECT_EQ(b->getID(), 3);
    EXPECT_EQ(b->getType(), 0x6C6C6962u);
}

TEST_F(BillboardSceneNodeTest, RegistersInTheAutomaticPassAndDrawsInAFrame)
{
    CBillboardSceneNode* node = add(V(0, 0, 10), {2, 2});
    node->setMaterial(testkit::makeSceneMaterial(&driver, "bb", false));
    driver.clearCalls();
    manager->update(0);
    manager->drawAll();
    EXPECT_EQ(driver.Draws.size(), 1u);
    EXPECT_EQ(driver.callsStartingWith("material bb").size(), 1u);
    // No render() call is made by hand: the corners can be right only if the frame itself reached
    // the node.
    expectCorner(node->getVertices()[3], V(1, 1, 10));
}

}  // namespace test_BillboardSceneNodeTest
}  // namespace
