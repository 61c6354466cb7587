/*
 * Checks the behaviour scene nodes share, mostly on empty nodes: cached transformations and their
 * change flags, the animation and time walks, ownership in the tree, lookups, cloning and
 * attributes. Setters only mark a node as changed; the relative matrix is rebuilt when asked for,
 * and the absolute one by updateAbsolutePosition or by the walk of onAnimate. The update counters
 * on ISceneNode are static and shared by all tests, so they are compared as differences from a
 * value taken before. Nodes and animators are reference counted, and several tests check exact
 * counts. The last tests cover the root, dummy, light and billboard nodes.
 */
#include "eng/io/CAttributes.h"
#include "eng/scene/CDummyTransformationSceneNode.h"
#include "eng/scene/IBillboardSceneNode.h"
#include "eng/scene/CEmptySceneNode.h"
#include "eng/scene/CLightSceneNode.h"
#include "eng/scene/CSceneManagerRootNode.h"
#include "eng/scene/ISceneNodeAnimator.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

namespace {
namespace test_SceneNodeTest {

using namespace eng;
using namespace eng::scene;

namespace {

typedef boost::intrusive_ptr<ISceneNode> NodePtr;

// The false makes the pointer take over the creation reference instead of adding one. A new node
// therefore has a count of exactly 1, which the reference checks rely on, and is freed with its
// last pointer.
NodePtr makeNode(s32 id = -1)
{
    return NodePtr(new CEmptySceneNode(id), false);
}

// Counts the calls it gets. One instance may be added to several nodes, and its counters then add
// up over all of them.
class CountingAnimator : public ISceneNodeAnimator {
public:
    void animateNode(ISceneNode*, u32 timeMs) override
    {
        ++Animated;
        LastTime = timeMs;
    }
    void updateTime(u32) override { ++TimeUpdates; }
    // The clone starts with counters at 0 and carries its own creation reference.
    ISceneNodeAnimator* createClone() override { return new CountingAnimator(); }
    void onBind(ISceneNode*) override { ++Binds; }
    void onUnbind(ISceneNode*) override { ++Unbinds; }
    int Animated = 0;
    int TimeUpdates = 0;
    int Binds = 0;
    int Unbinds = 0;
    u32 LastTime = 0;
};

// Compares each axis by itself, so a failure names the component that is off.
void expectVector(const core::vector3d<f32>& v, f32 x, f32 y, f32 z)
{
    EXPECT_NEAR(v.X, x, 1e-4f);
    EXPECT_NEAR(v.Y, y, 1e-4f);
    EXPECT_NEAR(v.Z, z, 1e-4f);
}

} // namespace

TEST(SceneNodeTest, NewNodeStartsWithAbsoluteEqualToRelative)
{
    // A turn of 90 degrees about Y: the half angle is 45 degrees, and its sine and cosine are both
    // the root of 0.5.
    const core::quaternion quarterTurn(0, std::sqrt(0.5f), 0, std::sqrt(0.5f));
    CEmptySceneNode node(3);
    node.setPosition(core::vector3d<f32>(1, 2, 3));
    node.setRotation(quarterTurn);
    node.setScale(core::vector3d<f32>(2, 2, 2));
    // Without a parent the absolute matrix is just the relative one, so the two must be equal
    // afterwards.
    node.updateAbsolutePosition();
    EXPECT_TRUE(node.getAbsoluteTransformation().equals(node.getRelativeTransformation()));
    // The quaternion's rows turn local X onto world +Z, scaled by 2.
    core::vector3d<f32> p(1, 0, 0);
    node.getAbsoluteTransformation().transformVect(p);
    // Local (1, 0, 0) is scaled to 2 and turned onto Z, giving (0, 0, 2). Adding the position (1,
    // 2, 3) makes (1, 2, 5).
    expectVector(p, 1, 2, 5);
    // Of the low twelve bits, the update has to leave 0x2, 0x4 and 0x8 clear and 0x20 and 0x100
    // set. The others keep their initial state.
    EXPECT_EQ(node.getFlags() & 0xFFF, (u32)(ISceneNode::NODE_INITIAL_FLAGS & ~0xEu) | 0x20u | 0x100u);
}

TEST(SceneNodeTest, RelativeRebuildTakesTheCheapestRoad)
{
    // The counts are the expected growth of the two static counters, and row0x is the expected
    // first matrix element after the rebuild.
    struct Case {
        const char* what;
        bool rotate, scale;
        core::vector3d<f32> scaleValue;
        u32 rotationUpdates, translationUpdates;
        f32 row0x;
    };
    const Case cases[] = {
        {"position only keeps the rotation rows", false, false, {1, 1, 1}, 0, 1, 0.f},
        {"unit scale leaves the rows unscaled", false, true, {1, 1, 1}, 1, 0, 1.f},
        {"scale multiplies row 0", false, true, {3, 1, 1}, 1, 0, 3.f},
        {"rotation rebuilds the rows", true, false, {1, 1, 1}, 1, 0, 0.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CEmptySceneNode node;
        // Does the first rebuild now, so that only the setters called below decide what the next
        // one has to do.
        node.getRelativeTransformation();
        core::CMatrix4<f32> planted;
        planted[0] = 0; // a marker row 0 survives a position-only rebuild
        // The getter returns a reference to the cached matrix, so this writes the marker into the
        // node itself. The assignment sets no change flag, and the node does not notice.
        const_cast<core::CMatrix4<f32>&>(node.getRelativeTransformation()) = planted;
        const u32 rotations = ISceneNode::RelativeRotationUpdate;
        const u32 translations = ISceneNode::RelativeTranslationUpdate;
        // The position changes in every case. It is counted as a translation update only when
        // nothing else changed, because a rebuild of the rows is counted as a rotation update
        // instead.
        node.setPosition(core::vector3d<f32>(5, 6, 7));
        if (c.rotate)
            node.setRotation(core::quaternion(0, std::sqrt(0.5f), 0, std::sqrt(0.5f)));
        if (c.scale)
            node.setScale(c.scaleValue);
        const core::CMatrix4<f32>& m = node.getRelativeTransformation();
        EXPECT_EQ(ISceneNode::RelativeRotationUpdate - rotations, c.rotationUpdates);
        EXPECT_EQ(ISceneNode::RelativeTranslationUpdate - translations, c.translationUpdates);
        // Unit scale puts 1 over the marker, and a scale of 3 makes it 3 * 1. After the quarter
        // turn the element is cos 90 = 0, the same as the marker, so in that case it is the
        // counters that show the rebuild.
        EXPECT_NEAR(m[0], c.row0x, 1e-5f);
        expectVector(m.getTranslation(), 5, 6, 7);
        // The rebuild uses up the single change bits but leaves NODE_RELATIVE_CHANGED set, since
        // the absolute matrix has not been brought up to date yet.
        EXPECT_EQ(node.getFlags() & 0x1E, (u32)ISceneNode::NODE_RELATIVE_CHANGED);
    }
}

TEST(SceneNodeTest, ChildOfAMovedParentFollowsWithinTheSameFrame)
{
    NodePtr parent = makeNode();
    NodePtr child = makeNode();
    parent->addChild(child.get());
    child->setPosition(core::vector3d<f32>(0, 1, 0));
    // The walk passes over nodes without this flag, and the parent has no animator in this test.
    parent->setFlag(ISceneNode::NODE_ANIMATED, true);
    // The first walk settles both nodes, so the second one measures only the parent's move.
    parent->onAnimate(0);
    expectVector(child->getAbsolutePosition(), 0, 1, 0);
    // Only the parent moves; the child changes nothing of its own.
    parent->setPosition(core::vector3d<f32>(10, 0, 0));
    const u32 before = ISceneNode::AbsoluteUpdate;
    parent->onAnimate(16);
    // One update each for parent and child. The child is recomputed because its parent moved: (10,
    // 0, 0) plus its own (0, 1, 0) gives (10, 1, 0).
    EXPECT_EQ(ISceneNode::AbsoluteUpdate - before, 2u);
    expectVector(child->getAbsolutePosition(), 10, 1, 0);
    // The change mark must be gone when the walk ends, or the next frame would recompute the
    // children again without need.
    EXPECT_FALSE(parent->getFlags() & ISceneNode::NODE_ABSOLUTE_CHANGED);
}

TEST(SceneNodeTest, AnimationSkipsSubtreesByTheirFlags)
{
    // The clear field holds the flags to take away from the top node; 0 takes away none. Only the
    // top node is altered, so the counts also show what happens to the child below it.
    struct Case {
        const char* what;
        u32 clear;
        bool visible;
        int animated, timeUpdates;
    };
    const Case cases[] = {
        {"visible and animated", 0, true, 2, 2},
        {"hidden with 0x400 skips the subtree", 0, false, 0, 0},
        {"hidden without 0x400 is animated, not time-updated", ISceneNode::NODE_ANIMATE_ONLY_VISIBLE, false, 2, 0},
        {"without 0x200 nothing happens", ISceneNode::NODE_ANIMATED, true, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NodePtr top = makeNode();
        NodePtr child = makeNode();
        top->addChild(child.get());
        // One animator sits on both nodes, so a count of 2 means that the whole subtree was
        // reached and 0 that it was skipped from the top.
        boost::intrusive_ptr<CountingAnimator> a(new CountingAnimator(), false);
        top->addAnimator(a.get());
        child->addAnimator(a.get());
        top->setFlag(c.clear, false);
        top->setVisible(c.visible);
        top->onAnimate(40);
        // Hidden nodes differ between the two walks: without 0x400 they are still animated, but
        // the time update leaves them out.
        top->onUpdateTime(40);
        EXPECT_EQ(a->Animated, c.animated);
        EXPECT_EQ(a->TimeUpdates, c.timeUpdates);
    }
}

TEST(SceneNodeTest, NodeThatTakesItselfOutOfTheTreeLivesToTheEndOfItsWalk)
{
    // An empty node that tells when it is destroyed.
    struct WatchedNode : CEmptySceneNode {
        // Holds a reference to the test's own flag, which can still be read after the node is
        // gone.
        explicit WatchedNode(bool& destroyed) : Destroyed(destroyed) {}
        ~WatchedNode() override { Destroyed = true; }
        bool& Destroyed;
    };
    // Removes its node from the tree, as a game callback ending an effect may, and looks whether the
    // node outlived that.
    struct RemovingAnimator : ISceneNodeAnimator {
        explicit RemovingAnimator(const bool& destroyed) : Destroyed(destroyed) {}
        void animateNode(ISceneNode* node, u32) override { takeOut(node); }
        // No node is passed to a time update, so the one remembered by onBind is used.
        void updateTime(u32) override { takeOut(Node); }
        void onBind(ISceneNode* node) override { Node = node; }
        ISceneNodeAnimator* createClone() override { return nullptr; }
        void takeOut(ISceneNode* node)
        {
            node->remove();
            // Read straight after the removal, while the walk is still at this node. It is true
            // only if the walk itself holds a reference, since the tree has just let go of the
            // last other one.
            AliveAfterRemoval = !Destroyed;
        }
        const bool& Destroyed;
        // A plain pointer on purpose: a counted one would keep the node alive and the test could
        // no longer see when it is freed.
        ISceneNode* Node = nullptr;
        bool AliveAfterRemoval = false;
    };
    for (bool timeOnly : {false, true}) {
        SCOPED_TRACE(timeOnly ? "time update" : "animation");
        bool destroyed = false;
        NodePtr top = makeNode();
        NodePtr sibling = makeNode();
        boost::intrusive_ptr<RemovingAnimator> remover(new RemovingAnimator(destroyed), false);
        boost::intrusive_ptr<CountingAnimator> counter(new CountingAnimator(), false);
        {
            // The pointer ends with this block and leaves the tree as the only holder. Kept any
            // longer, it would hide an early release.
            NodePtr doomed(new WatchedNode(destroyed), false);
            doomed->addAnimator(remover.get());
            top->addChild(doomed.get());
        }
        // Added after the doomed node, so the walk has to get past the removed entry to reach it.
        top->addChild(sibling.get());
        sibling->addAnimator(counter.get());
        if (timeOnly)
            top->onUpdateTime(40);
        else
            top->onAnimate(40);
        EXPECT_TRUE(remover->AliveAfterRemoval);
        EXPECT_TRUE(destroyed) << "released once the walk left it";
        EXPECT_EQ(top->getChildren().size(), 1u);
        // Each pass runs only one kind of walk, so the sum is 1 in both. A skipped sibling would
        // give 0, and one visited twice 2.
        EXPECT_EQ(counter->Animated + counter->TimeUpdates, 1) << "the walk goes on to the next child";
    }
}

TEST(SceneNodeTest, ReparentingMovesTheChildAndKeepsItsReferences)
{
    NodePtr a = makeNode(), b = makeNode(), child = makeNode();
    a->addChild(child.get());
    // Two at this point: the test's pointer and the parent.
    const s32 refs = child->getReferenceCount();
    // The child is still under a. Adding it to b has to detach it first, and the count must
    // neither grow nor fall on the way.
    b->addChild(child.get());
    EXPECT_EQ(a->getChildren().size(), 0u);
    EXPECT_EQ(b->getChildren().size(), 1u);
    EXPECT_EQ(child->getParent(), b.get());
    EXPECT_EQ(child->getReferenceCount(), refs);
    EXPECT_TRUE(child->getFlags() & ISceneNode::NODE_PARENT_CHANGED);
    // The former parent must refuse a child that is no longer its own, and must not take it away
    // from b.
    EXPECT_FALSE(a->removeChild(child.get()));
    EXPECT_EQ(b->getChildren().size(), 1u);
    child->remove();
    EXPECT_EQ(child->getParent(), nullptr);
    // The parent's reference is gone and only the test's pointer is left.
    EXPECT_EQ(child->getReferenceCount(), 1);
}

TEST(SceneNodeTest, LookupsWalkInPreOrder)
{
    NodePtr top = makeNode(1);
    // Two nodes share the id 2, and their names differ only in case. A lookup therefore has
    // several matches, and the order of the walk decides which one is returned.
    NodePtr first = makeNode(2), second = makeNode(2), deep = makeNode(3);
    first->setName("Diver");
    second->setName("diver");
    top->addChild(first.get());
    first->addChild(deep.get());
    top->addChild(second.get());
    EXPECT_EQ(top->getSceneNodeFromName("DIVER"), first.get());
    EXPECT_EQ(top->getSceneNodeFromId(2), first.get());
    EXPECT_EQ(top->getSceneNodeFromId(3), deep.get());
    // The search begins with the node it is called on, so a type that matches anything returns
    // that node itself.
    EXPECT_EQ(top->getSceneNodeFromType(ESNT_ANY), top.get());
    EXPECT_EQ(top->getSceneNodeFromType(ESNT_LIGHT), nullptr);
    std::vector<ISceneNode*> all;
    top->getSceneNodesFromType(ESNT_EMPTY, all);
    // The grandchild comes before the second child: a node's whole subtree is visited before its
    // next sibling.
    EXPECT_EQ(all, std::vector<ISceneNode*>({top.get(), first.get(), deep.get(), second.get()}));
}

TEST(SceneNodeTest, AnimatorsAreBoundHeldAndUnboundOnce)
{
    boost::intrusive_ptr<CountingAnimator> a(new CountingAnimator(), false);
    {
        NodePtr node = makeNode();
        node->addAnimator(a.get());
        // This list is separate from the one addAnimator fills. Adding the same animator a second
        // time changes nothing, neither the list nor the count.
        node->addBindedAnimator(a.get());
        node->addBindedAnimator(a.get());
        EXPECT_EQ(node->getBindedAnimators().size(), 1u);
        // Only addAnimator calls onBind; putting the animator on the bound list does not.
        EXPECT_EQ(a->Binds, 1);
        // The test's pointer and one reference from each of the two lists.
        EXPECT_EQ(a->getReferenceCount(), 3);
    }
    // When the node goes, the animator is told twice, though it was bound once: it stood in both
    // lists. An animator has to cope with an onUnbind that has no matching onBind.
    EXPECT_EQ(a->Unbinds, 2);
    EXPECT_EQ(a->getReferenceCount(), 1);
}

TEST(SceneNodeTest, CloningCopiesTheTreeAndAnimators)
{
    NodePtr top = makeNode(7);
    top->setName("top");
    top->setPosition(core::vector3d<f32>(1, 2, 3));
    NodePtr child = makeNode(8);
    top->addChild(child.get());
    boost::intrusive_ptr<CountingAnimator> a(new CountingAnimator(), false);
    child->addAnimator(a.get());
    // The clone comes with its creation reference, which the pointer takes over; adding another
    // would leak the whole copied tree.
    NodePtr copy(top->clone(), false);
    ASSERT_TRUE(copy);
    EXPECT_STREQ(copy->getName(), "top");
    EXPECT_EQ(copy->getID(), 7);
    expectVector(copy->getPosition(), 1, 2, 3);
    ASSERT_EQ(copy->getChildren().size(), 1u);
    ISceneNode* copiedChild = copy->getChildren().front();
    EXPECT_NE(copiedChild, child.get());
    EXPECT_EQ(copiedChild->getID(), 8);
    ASSERT_EQ(copiedChild->getAnimators().size(), 1u);
    // The copy gets an animator of its own from createClone. Sharing the original would mix the
    // state of the two trees.
    EXPECT_NE(copiedChild->getAnimators()[0], a.get());
}

TEST(SceneNodeTest, RotationGivenInDegreesBecomesAQuaternion)
{
    io::CAttributes attributes;
    CEmptySceneNode node;
    node.serializeAttributes(&attributes);
    // The index is negative if the attribute is missing, so this checks that a node writes its
    // rotation under the name used below.
    const s32 rotation = attributes.findAttribute("Rotation");
    ASSERT_GE(rotation, 0);
    io::CAttributes set;
    io::IAttributes& degrees = set;
    degrees.addString("Name", "turned");
    // Degrees for each axis. 90 about Y becomes the quaternion (0, sin 45, 0, cos 45), which is
    // where the two values of 0.7071 come from.
    degrees.addVector3d("Rotation", core::vector3d<f32>(0, 90, 0));
    degrees.addVector3d("Scale", core::vector3d<f32>(1, 1, 1));
    degrees.addBool("Visible", true);
    // The culling mode is stored by name and turned back into its value on reading.
    degrees.addEnum("AutomaticCulling", "frustum_box_3", AutomaticCullingNames);
    node.deserializeAttributes(&degrees);
    EXPECT_STREQ(node.getName(), "turned");
    EXPECT_NEAR(node.getRotation().X, 0, 1e-6f);
    EXPECT_NEAR(node.getRotation().Y, 0.7071f, 1e-4f);
    EXPECT_NEAR(node.getRotation().Z, 0, 1e-6f);
    EXPECT_NEAR(node.getRotation().W, 0.7071f, 1e-4f);
    EXPECT_EQ(node.getAutomaticCulling(), CULLING_FRUSTUM_BOX_3);
}

TEST(SceneNodeTest, CullingNamesRoundTripByValue)
{
    // Every mode goes out as a name and comes back through a second node, so the names and both
    // directions of the conversion must agree.
    const std::pair<E_CULLING_TYPE, const char*> table[] = {{CULLING_OFF, "false"},
                                                            {CULLING_BOX, "box"},
                                                            {CULLING_FRUSTUM_BOX, "frustum_box"},
                                                            {CULLING_FRUSTUM_SPHERE, "frustum_sphere"},
                                                            {CULLING_FRUSTUM_BOX_3, "frustum_box_3"}};
    for (const auto& row : table) {
        SCOPED_TRACE(row.second);
        CEmptySceneNode node;
        node.setAutomaticCulling(row.first);
        io::CAttributes attributes;
        node.serializeAttributes(&attributes);
        EXPECT_STREQ(attributes.getEnum("AutomaticCulling"), row.second);
        CEmptySceneNode back;
        back.deserializeAttributes(&attributes);
        EXPECT_EQ(back.getAutomaticCulling(), row.first);
    }
    // The value is 4, although the mode stands at index 3 in the table above. Position and value
    // are not the same, so a name must be matched to its value and not to its place in a list.
    EXPECT_EQ((int)CULLING_FRUSTUM_SPHERE, 4);
}

TEST(SceneNodeTest, TransformedBoxIsTightUnderRotation)
{
    CEmptySceneNode node;
    core::quaternion q;
    // An eighth of a turn puts the corners of the box on the axes, where its extent is largest.
    q.fromAngleAxis(core::PI / 4, core::vector3d<f32>(0, 1, 0));
    node.setRotation(q);
    node.setPosition(core::vector3d<f32>(0, 5, 0));
    // The box is placed with the absolute matrix, so that has to be current first.
    node.updateAbsolutePosition();
    const core::aabbox3d<f32>& box = node.getTransformedBoundingBox();
    // The untransformed box reaches 1 in each direction. Turned by 45 degrees it reaches cos 45 +
    // sin 45 = 1.4142 on X and Z, while Y only moves by 5, to 4 and 6.
    expectVector(box.MinEdge, -1.4142f, 4, -1.4142f);
    expectVector(box.MaxEdge, 1.4142f, 6, 1.4142f);
    // Asking for the box has refreshed it and cleared the stale mark.
    EXPECT_FALSE(node.getFlags() & ISceneNode::NODE_BOX_STALE);
}

TEST(SceneNodeTest, AbsoluteTransformationUnderAParentGivesItBack)
{
    NodePtr parent = makeNode(), child = makeNode();
    parent->addChild(child.get());
    parent->setPosition(core::vector3d<f32>(10, 0, 0));
    parent->setScale(core::vector3d<f32>(2, 2, 2));
    // The child's local values are worked out from the parent's absolute matrix, so the parent
    // must be up to date before the call below.
    parent->updateAbsolutePosition(true);
    core::CMatrix4<f32> world;
    world.setTranslation(core::vector3d<f32>(12, 4, 0));
    child->setAbsoluteTransformation(world);
    // Undoing the parent gives (12 - 10) / 2 = 1 and 4 / 2 = 2. The scale becomes 0.5, because the
    // parent's 2 has to cancel out to the 1 asked for.
    expectVector(child->getPosition(), 1, 2, 0);
    expectVector(child->getScale(), 0.5f, 0.5f, 0.5f);
    core::CMatrix4<f32> back(core::CMatrix4<f32>::EM4CONST_NOTHING);
    // Parent times child is the order in which absolute matrices are built, so this must lead back
    // to the requested one.
    parent->getAbsoluteTransformation().mult34(child->getRelativeTransformation(), back);
    EXPECT_TRUE(back.equals(world, 1e-5f));
}

TEST(SceneNodeTest, SmallNodesKeepTheirOwnState)
{
    // A clone of the manager's root is a plain empty node.
    CSceneManagerRootNode root(nullptr);
    EXPECT_EQ(root.getType(), (u32)ESNT_SCENE_MANAGER);
    // The clone does not take over the type of the root, so code that looks for ESNT_SCENE_MANAGER
    // will not find the copy.
    NodePtr copy(root.clone(), false);
    EXPECT_EQ(copy->getType(), (u32)ESNT_EMPTY);

    CDummyTransformationSceneNode dummy;
    core::CMatrix4<f32> m;
    m.setTranslation(core::vector3d<f32>(4, 5, 6));
    // Writing through the returned reference changes the matrix alone. The node's position is not
    // told and stays at 0; only the setter below carries the translation over.
    dummy.getRelativeTransformationMatrix() = m;
    expectVector(dummy.getPosition(), 0, 0, 0);
    dummy.setRelativeTransformationMatrix(m);
    expectVector(dummy.getPosition(), 4, 5, 6);
}

TEST(SceneNodeTest, LightBoxFollowsTheLightType)
{
    CLightSceneNode light;
    light.getLight()->Type = video::ELT_POINT;
    light.getLight()->Radius = 10;
    // Takes the new type and radius into the box. For a point light the box reaches five times the
    // radius: 10 gives 50.
    light.doLightRecalc();
    expectVector(light.getBoundingBox().MaxEdge, 50, 50, 50);
    EXPECT_EQ(light.getAutomaticCulling(), CULLING_BOX);
    // No recalculation is called this time. getBoundingBox adjusts both the box and the culling
    // mode to the current type, so the mode is to be read after it.
    light.getLight()->Type = video::ELT_DIRECTIONAL;
    expectVector(light.getBoundingBox().MaxEdge, 1, 1, 1);
    EXPECT_EQ(light.getAutomaticCulling(), CULLING_OFF);
    light.getLight()->Type = video::ELT_SPOT;
    light.getLight()->Radius = FLT_MAX;
    // Called for its effect on the culling mode. With an unlimited radius no useful box exists, so
    // culling must be off.
    light.getBoundingBox();
    EXPECT_EQ(light.getAutomaticCulling(), CULLING_OFF);
    // The light reads its placement from the node.
    light.setPosition(core::vector3d<f32>(3, 2, 1));
    // The light's own matrix follows the node's absolute one, so it shows the new position only
    // after this update.
    light.updateAbsolutePosition();
    expectVector(light.getLight()->getTransformation().getTranslation(), 3, 2, 1);
}

TEST(SceneNodeTest, BillboardNodesAreReleasedThroughEitherBase)
{
    struct Billboard : IBillboardSceneNode {
        explicit Billboard(int* destroyed) : Destroyed(destroyed) {}
        // Counts each destruction, so a release that missed this destructor would show as a count
        // that is too low.
        ~Billboard() override { ++*Destroyed; }
        void render(void*) override {}
        const core::aabbox3d<f32>& getBoundingBox() const override { return Box; }
        int* Destroyed;
        core::aabbox3d<f32> Box;
    };
    int destroyed = 0;
    IBillboard* asBillboard = new Billboard(&destroyed);
    // Deleting through the billboard base works only with a virtual destructor there; otherwise
    // the derived part would not be destroyed.
    delete asBillboard;
    EXPECT_EQ(destroyed, 1);
    NodePtr node(new Billboard(&destroyed), false);
    // The other way out: letting go of the last counted reference through the scene node base has
    // to reach the same destructor.
    node = nullptr;
    EXPECT_EQ(destroyed, 2);
}

}  // namespace test_SceneNodeTest
}  // namespace
