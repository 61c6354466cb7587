// The game's cross-fade blender and upper-body combiner over animators of writer-built
// files, bound to a writer-built skeleton.
#include "support/ResFileManagerListener.h"
#include "Game/engine/3d/animation/AnimatorFiles.h"
#include "Game/engine/3d/animation/CMySceneNodeAnimatorBlender.h"
#include "Game/engine/3d/animation/CMySceneNodeAnimatorCombine.h"
#include "eng/collada/CColladaDatabase.h"
#include "eng/collada/CRootSceneNode.h"
#include "eng/collada/CSceneNodeAnimator.h"
#include "authoring/ModelFiles.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using eng::collada::CSceneNodeAnimator;
using eng::core::quaternion;
using eng::core::vector3d;
using authoring::TrackSpec;

// Track types as passed to TrackSpec: a translation has three floats for each key, a rotation
// four.
constexpr int kTranslation = 1;
constexpr int kRotation = 5;

// Independent quaternion arithmetic: Hamilton products and the sandwich q v q*.
struct Q {
    // w comes first here, while the tracks store it last; Floats does the reordering. Doubles keep
    // the expected values well inside the float tolerances of the checks.
    double w, x, y, z;
};
// The order of the factors matters. With a = (0, 1, 0, 0) and b = (0, 0, 1, 0), which are i and j,
// the result is (0, 0, 0, 1), which is k; swapped, it is -k.
Q Mul(const Q& a, const Q& b)
{
    return {a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z, a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
            a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x, a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w};
}
// The conjugate is the inverse only for a unit quaternion, so pass it results of UnitQuat or
// products of them.
Q Conj(const Q& q) { return {q.w, -q.x, -q.y, -q.z}; }
// The angle is in radians and the axis may have any length but zero, since it is divided by its
// length: for (1, 2, 0.5) that is the square root of 5.25.
Q UnitQuat(double angle, double ax, double ay, double az)
{
    const double n = std::sqrt(ax * ax + ay * ay + az * az), s = std::sin(angle / 2) / n;
    return {std::cos(angle / 2), ax * s, ay * s, az * s};
}
std::vector<float> Floats(const Q& q) { return {float(q.x), float(q.y), float(q.z), float(q.w)}; }

class AnimBlenderTest : public ::testing::Test {
protected:
    // Writes the tracks to a file of their own and builds an animator from it. The caller gets a
    // reference that it has to give up, which Add does after inserting the animator.
    CSceneNodeAnimator* Animator(const std::vector<TrackSpec>& tracks, int lengthMs = 1000)
    {
        const std::string path = dir.file("a" + std::to_string(files++) + ".bdae");
        // EXPECT is used because ASSERT returns without a value, which does not compile in a
        // function that has to return one.
        EXPECT_TRUE(authoring::WriteFileBytes(path, authoring::TracksFileBytes(tracks, lengthMs)));
        CSceneNodeAnimator* animator = animfiles::BuildAnimator(path.c_str());
        EXPECT_NE(animator, nullptr);
        return animator;
    }
    // The caller owns the returned root and drops it at the end of the test; animators added to it
    // must not be used after that.
    eng::collada::CRootSceneNode* Skeleton(const std::vector<std::string>& nodes)
    {
        const std::string path = dir.file("s" + std::to_string(files++) + ".bdae");
        EXPECT_TRUE(authoring::WriteFileBytes(path, authoring::NodesFileBytes(nodes)));
        return eng::collada::CColladaDatabase::constructScene(nullptr, path.c_str(), nullptr);
    }
    static TrackSpec Still(const std::string& target, int type, std::vector<float> value)
    {
        // The first and the last key are equal, so the track gives the same value at any time and
        // the results depend on the weights alone.
        return TrackSpec{target, type, value, value};
    }
    // Appends the child and gives up the reference from Animator, which leaves the container to
    // keep the child alive.
    template <class T>
    static void Add(T& container, CSceneNodeAnimator* child)
    {
        container.insertAnimator(container.getAnimatorCount(), child);
        child->drop();
    }

    // A body and a fin bound to a cross-fade of two children, a quarter into its 400 ms and animated once.
    CMySceneNodeAnimatorBlender* QuarterFaded(eng::collada::CRootSceneNode& root)
    {
        auto* blender = new CMySceneNodeAnimatorBlender();
        // Only this child moves the fin, so the fin shows how a row with a single contributor is
        // handled.
        Add(*blender, Animator({Still("body", kTranslation, {2, 0, 0}), Still("fin", kTranslation, {0, 4, 0})}));
        Add(*blender, Animator({Still("body", kTranslation, {6, 0, 0})}));
        // Compile comes before the blend time, because compiling sets the weights back to 0 and
        // would undo the start of the fade.
        blender->compile();
        root.addAnimator(blender);
        // The root keeps the blender from here on, so the returned pointer is good until the test
        // drops the root.
        blender->drop();
        blender->setBlendTimeTotal(400);
        // 100 of 400 ms gives the first child a weight of 0.25 and the second 0.75.
        blender->update(100);
        root.onAnimate(10);
        return blender;
    }

    testkit::TempDir dir;
    // Numbers the files, so that no two written in one test share a path.
    int files = 0;
};

TEST_F(AnimBlenderTest, CrossFadeWeightsOverThreeHundredMilliseconds)
{
    CMySceneNodeAnimatorBlender blender;
    Add(blender, Animator({Still("body", kTranslation, {2, 0, 0})}));
    Add(blender, Animator({Still("body", kTranslation, {6, 0, 0})}));
    blender.compile();
    blender.setBlendTimeTotal(300);
    struct Step {
        int dt;
        float w0, w1;
    };
    // The fade runs from the second child to the first: at its start the second has the full
    // weight.
    EXPECT_EQ(blender.getWeights(), (std::vector<float>{0, 1}));
    // The elapsed times are 100, 200, 300 and 400 of 300 ms. The last step goes past the end and
    // must leave the weights at 1 and 0.
    for (const Step s : {Step{100, 1 / 3.0f, 2 / 3.0f}, Step{100, 2 / 3.0f, 1 / 3.0f}, Step{100, 1, 0}, Step{100, 1, 0}}) {
        blender.update(s.dt);
        EXPECT_NEAR(blender.getWeight(0), s.w0, 1e-5f);
        EXPECT_NEAR(blender.getWeight(1), s.w1, 1e-5f);
    }
    EXPECT_EQ(blender.getBlendTimeLeft(), 0);
}

TEST_F(AnimBlenderTest, TheLastMillisecondAndALongerStepEndTheFade)
{
    // After 99 ms, a step of 1 lands exactly on the total of 100, while a step of 500 goes far
    // past it. The weights are compared exactly, so the fade has to end on 1 and 0 and not merely
    // near them.
    for (int step : {1, 500}) {
        CMySceneNodeAnimatorBlender blender;
        Add(blender, Animator({Still("body", kTranslation, {2, 0, 0})}));
        Add(blender, Animator({Still("body", kTranslation, {6, 0, 0})}));
        blender.compile();
        blender.setBlendTimeTotal(100);
        blender.update(99);
        blender.update(step);
        EXPECT_EQ(blender.getWeights(), (std::vector<float>{1, 0})) << step;
    }
}

TEST_F(AnimBlenderTest, NoBlendTimeOrOneChildGivesTheFirstChildAtOnce)
{
    CMySceneNodeAnimatorBlender one;
    Add(one, Animator({Still("body", kTranslation, {2, 0, 0})}));
    one.compile();
    one.setBlendTimeTotal(300);
    // With one child there is nothing to fade from, so the 300 ms are ignored and no time is left.
    EXPECT_EQ(one.getWeights(), std::vector<float>{1});
    EXPECT_EQ(one.getBlendTimeLeft(), 0);
    CMySceneNodeAnimatorBlender two;
    Add(two, Animator({Still("body", kTranslation, {2, 0, 0})}));
    Add(two, Animator({Still("body", kTranslation, {6, 0, 0})}));
    two.compile();
    two.setBlendTimeTotal(0);
    EXPECT_EQ(two.getWeights(), (std::vector<float>{1, 0}));
}

TEST_F(AnimBlenderTest, RowsLeaveOutChildrenThatDoNotAnimateTheTarget)
{
    CMySceneNodeAnimatorBlender blender;
    Add(blender, Animator({Still("body", kTranslation, {2, 0, 0}), Still("fin", kTranslation, {0, 1, 0})}));
    Add(blender, Animator({Still("body", kTranslation, {6, 0, 0})}));
    blender.compile();
    ASSERT_EQ(blender.getTargetCount(), 2);
    EXPECT_TRUE(blender.animates(0, 1));
    // The fin is target 1 and the second child has no track for it.
    EXPECT_FALSE(blender.animates(1, 1));
    struct Case {
        int blendTime, step;
        std::vector<float> body, fin;
    };
    // At 150 of 300 ms both weights are 0.5. The body's row stays 0.5 and 0.5, but the fin's would
    // be 0.5 and 0, and dividing by the sum turns it into 1 and 0.
    const Case cases[] = {
        {300, 150, {0.5f, 0.5f}, {1, 0}},
        {300, 0, {0, 1}, {1, 0}}, // the first weight 0: the fin's row sums to 0
        {0, 0, {1, 0}, {1, 0}},
    };
    for (const Case& c : cases) {
        // As a model does: a compile (all weights 0), then the blend time.
        blender.compile();
        blender.setBlendTimeTotal(c.blendTime);
        blender.update(c.step);
        const float* body = blender.getWeightRow(0);
        const float* fin = blender.getWeightRow(1);
        ASSERT_TRUE(body && fin);
        EXPECT_NEAR(body[0], c.body[0], 1e-6f) << c.blendTime << "/" << c.step;
        EXPECT_NEAR(body[1], c.body[1], 1e-6f) << c.blendTime << "/" << c.step;
        // A row holds one float for each child, here two, so the vector is built from the raw
        // pointer with that length.
        EXPECT_EQ(std::vector<float>(fin, fin + 2), c.fin) << c.blendTime << "/" << c.step;
    }
}

TEST_F(AnimBlenderTest, EveryWeightZeroGivesTheFirstChild)
{
    CMySceneNodeAnimatorBlender blender;
    Add(blender, Animator({Still("body", kTranslation, {2, 0, 0})}));
    Add(blender, Animator({Still("body", kTranslation, {6, 0, 0})}));
    Add(blender, Animator({Still("body", kTranslation, {9, 0, 0})}));
    blender.compile();
    blender.setBlendTimeTotal(300); // three children: weight 0 becomes 0, the others stay 0
    const float* row = blender.getWeightRow(0);
    ASSERT_NE(row, nullptr);
    // The sum of the row is 0 and cannot be divided by, so the first child takes the full weight.
    EXPECT_EQ(std::vector<float>(row, row + 3), (std::vector<float>{1, 0, 0}));
}

TEST_F(AnimBlenderTest, TheBlendMovesTheBoundNodeByTheRow)
{
    eng::collada::CRootSceneNode* root = Skeleton({"body", "fin"});
    ASSERT_NE(root, nullptr);
    CMySceneNodeAnimatorBlender* blender = QuarterFaded(*root);
    // 0.25 * 2 + 0.75 * 6 is 5. The fin stays at 4 because its row is 1 and 0; with the plain
    // weight of 0.25 it would be at 1.
    EXPECT_NEAR(root->getSceneNodeFromUID("body")->getPosition().X, 0.25f * 2 + 0.75f * 6, 1e-4f);
    EXPECT_NEAR(root->getSceneNodeFromUID("fin")->getPosition().Y, 4.0f, 1e-4f) << "the first child alone";
    EXPECT_EQ(blender->getTimelineCtrl(), blender->getAnimator(0)->getTimelineCtrl());
    root->drop();
}

// A child added after the compile is not blended in until the next compile: the slices and rows
// are laid out for the children compiled, and the node keeps what they gave it.
TEST_F(AnimBlenderTest, AChildAddedSinceTheCompileIsNotBlendedUntilTheNextCompile)
{
    eng::collada::CRootSceneNode* root = Skeleton({"body", "fin"});
    ASSERT_NE(root, nullptr);
    CMySceneNodeAnimatorBlender* blender = QuarterFaded(*root);
    const vector3d<float> body = root->getSceneNodeFromUID("body")->getPosition();
    Add(*blender, Animator({Still("body", kTranslation, {9, 9, 9})}));
    // A full weight makes a wrong blend easy to see: with the new child in the row, X would be
    // (0.5 + 4.5 + 9) / 2 = 7 instead of 5, and Y and Z would leave 0.
    blender->setWeight(2, 1.0f);
    root->onAnimate(20);
    const vector3d<float> after = root->getSceneNodeFromUID("body")->getPosition();
    EXPECT_NEAR(after.X, body.X, 1e-4f);
    EXPECT_NEAR(after.Y, body.Y, 1e-4f);
    EXPECT_NEAR(after.Z, body.Z, 1e-4f);
    root->drop();
}

const char* const kBones[] = {"Bip01-node", "Bip01_Spine-node", "Bip01_Head-node", "Bip01_L_Thigh-node"};

TEST_F(AnimBlenderTest, CombinerTakesTheUpperBodyFromTheSecondChild)
{
    CMySceneNodeAnimatorCombine combine;
    EXPECT_EQ(combine.getTargetCount(), 0) << "nothing before a compile";
    // The identity is enough here, since the test looks only at how the targets are laid out and
    // not at the values.
    const Q none = {1, 0, 0, 0};
    Add(combine, Animator({Still("Bip01-node", kRotation, Floats(none)), Still("Bip01_Spine-node", kRotation, Floats(none)),
                           Still("Bip01_L_Thigh-node", kRotation, Floats(none))}));
    // The second child lists its tracks in another order, so a target's number in the child
    // differs from its number in the combiner and a mix-up of the two is noticed.
    Add(combine, Animator({Still("Bip01_L_Thigh-node", kRotation, Floats(none)), Still("Bip01-node", kRotation, Floats(none)),
                           Still("Bip01_Head-node", kRotation, Floats(none)),
                           Still("Bip01_Spine-node", kRotation, Floats(none))}));
    EXPECT_EQ(combine.getTargetCount(), 0);
    combine.compile();
    // Child 0's three, the head appended; the upper root's extra slot is not counted.
    ASSERT_EQ(combine.getTargetCount(), 4);
    struct Source {
        const char* uri;
        int target, child;
    };
    // The spine is target 1 of the combiner but is read from target 3 of the second child, and the
    // head from that child's target 2. The leg and the root stay with the first child.
    const Source expected[] = {{"Bip01-node", 0, 0}, {"Bip01_Spine-node", 3, 1}, {"Bip01_L_Thigh-node", 2, 0},
                               {"Bip01_Head-node", 2, 1}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_STREQ(combine.getBindURI(i), expected[i].uri) << i;
        EXPECT_EQ(combine.getSources()[size_t(i)].target, expected[i].target) << i;
        EXPECT_EQ(combine.getSources()[size_t(i)].child, expected[i].child) << i;
        // A rotation is four floats of 4 bytes each.
        EXPECT_EQ(combine.getTargetSize(i), 16) << i;
    }
    EXPECT_EQ(combine.getFullRootRotation(), 0);
    // The second child's root rotation is kept in slot 4, behind the four counted targets. It
    // moves no node of its own and is needed to work out the turn between the two roots.
    EXPECT_EQ(combine.getUpperRootRotation(), 4);
    EXPECT_EQ(combine.getSpineRotation(), 1);
    // Neither child has a translation track for the spine, which is reported as -1.
    EXPECT_EQ(combine.getSpineTranslation(), -1);
    // The buffer has to hold the extra slot as well: 5 slots of 16 bytes are 80, although only 4
    // targets are counted.
    EXPECT_EQ(combine.getTargetsSize(), 5 * 16);
    combine.setNeedsCompile();
    EXPECT_EQ(combine.getTargetCount(), 0);
    EXPECT_EQ(combine.getTargetsSize(), 0);
}

TEST_F(AnimBlenderTest, CombinerTurnsTheUpperBodyWithTheRootDifference)
{
    eng::collada::CRootSceneNode* root = Skeleton({kBones[0], kBones[1], kBones[2], kBones[3]});
    ASSERT_NE(root, nullptr);
    const Q r = UnitQuat(0.7, 0, 1, 0), u = UnitQuat(-0.4, 1, 2, 0.5), s = UnitQuat(0.3, 0, 0, 1), head = UnitQuat(1.1, 1, 0, 0);
    const std::vector<float> p = {0.5f, 1.5f, -0.25f};
    auto* combine = new CMySceneNodeAnimatorCombine();
    // The spine rotation of this child must not appear in the result, and neither must the leg
    // position of -1 in the other child.
    Add(*combine, Animator({Still("Bip01-node", kRotation, Floats(r)), Still("Bip01_Spine-node", kRotation, Floats(UnitQuat(2, 1, 1, 1))),
                            Still("Bip01_L_Thigh-node", kTranslation, {7, 8, 9})}));
    Add(*combine, Animator({Still("Bip01-node", kRotation, Floats(u)), Still("Bip01_Spine-node", kRotation, Floats(s)),
                            Still("Bip01_Spine-node", kTranslation, p), Still("Bip01_Head-node", kRotation, Floats(head)),
                            Still("Bip01_L_Thigh-node", kTranslation, {-1, -1, -1})}));
    combine->compile();
    root->addAnimator(combine);
    combine->drop();
    root->onAnimate(10);

    // The turn between the two roots, D = U R*, taken off the upper body: S D and D* p D.
    const Q d = Mul(u, Conj(r));
    const Q spine = Mul(s, d);
    // The point is written as a quaternion with w = 0 and turned by the sandwich product; x, y and
    // z of the result are the moved point.
    const Q moved = Mul(Mul(Conj(d), Q{0, p[0], p[1], p[2]}), d);
    eng::scene::ISceneNode* spineNode = root->getSceneNodeFromUID("Bip01_Spine-node");
    const quaternion got = spineNode->getRotation();
    // A quaternion and its negative are the same rotation, so the expected one is given the sign
    // of the result before they are compared.
    const double sign = got.W * spine.w < 0 ? -1 : 1;
    EXPECT_NEAR(got.X, sign * spine.x, 1e-5);
    EXPECT_NEAR(got.Y, sign * spine.y, 1e-5);
    EXPECT_NEAR(got.Z, sign * spine.z, 1e-5);
    EXPECT_NEAR(got.W, sign * spine.w, 1e-5);
    EXPECT_NEAR(spineNode->getPosition().X, moved.x, 1e-5);
    EXPECT_NEAR(spineNode->getPosition().Y, moved.y, 1e-5);
    EXPECT_NEAR(spineNode->getPosition().Z, moved.z, 1e-5);
    // The root follows the whole body, the head the upper body, the leg the whole body.
    EXPECT_NEAR(root->getSceneNodeFromUID("Bip01-node")->getRotation().Y, r.y, 1e-5);
    // The turn is applied to the spine and not to the head as well: the head keeps the exact
    // rotation from its track.
    EXPECT_NEAR(root->getSceneNodeFromUID("Bip01_Head-node")->getRotation().X, head.x, 1e-5);
    EXPECT_NEAR(root->getSceneNodeFromUID("Bip01_L_Thigh-node")->getPosition().X, 7.0f, 1e-5);
    root->drop();
}

TEST_F(AnimBlenderTest, CombinerWithOneChildIsThatChild)
{
    eng::collada::CRootSceneNode* root = Skeleton({kBones[0], kBones[1]});
    ASSERT_NE(root, nullptr);
    const Q r = UnitQuat(0.7, 0, 1, 0);
    auto* combine = new CMySceneNodeAnimatorCombine();
    // With a single child there is no second root to compare with, so both tracks have to reach
    // their nodes unchanged.
    Add(*combine, Animator({Still("Bip01-node", kRotation, Floats(r)), Still("Bip01_Spine-node", kTranslation, {1, 2, 3})}));
    combine->compile();
    EXPECT_EQ(combine->getTargetCount(), 2);
    root->addAnimator(combine);
    combine->drop();
    root->onAnimate(10);
    EXPECT_NEAR(root->getSceneNodeFromUID("Bip01-node")->getRotation().Y, r.y, 1e-5);
    EXPECT_EQ(root->getSceneNodeFromUID("Bip01_Spine-node")->getPosition(), vector3d<float>(1, 2, 3));
    root->drop();
}

} // namespace
