/*
 * Checks how an animated mesh scene node turns elapsed milliseconds into a frame number, keeps it
 * inside its loop range and reports the end of a one-shot run. A mesh that has only a frame count
 * stands in for real geometry, so a node needs no model file. Most tests build their node through
 * one helper that first sets the global timer to zero, then pass absolute times to onAnimate and
 * read the frame back. The rest change the node through its serialized attributes or clone it, and
 * check what survives.
 */
#include "eng/io/CAttributes.h"
#include "eng/os/Timer.h"
#include "eng/scene/CAnimatedMeshSceneNode.h"
#include "support/ImageLogRecorder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {
namespace test_AnimatedMeshSceneNodeTest {

using namespace eng;
using namespace eng::scene;

namespace {

// Frames without geometry: enough for the frame arithmetic.
class FrameCountMesh : public IAnimatedMesh {
public:
    explicit FrameCountMesh(u32 frames) : Frames(frames) {}
    boost::intrusive_ptr<IMesh> clone() const override { return frames(Frames); }
    // Passing false adopts the reference a new object starts with; adding another would keep the
    // mesh alive for good.
    static boost::intrusive_ptr<IAnimatedMesh> frames(u32 count)
    {
        return boost::intrusive_ptr<IAnimatedMesh>(new FrameCountMesh(count), false);
    }
    u32 getMeshBufferCount() const override { return 0; }
    boost::intrusive_ptr<CMeshBuffer> getMeshBuffer(u32) const override { return nullptr; }
    boost::intrusive_ptr<video::CMaterial> getMaterial(u32) const override { return nullptr; }
    boost::intrusive_ptr<video::CMaterialVertexAttributeMap> getMaterialVertexAttributeMap(u32) const override
    {
        return nullptr;
    }
    void setMaterial(u32, const boost::intrusive_ptr<video::CMaterial>&,
                     const boost::intrusive_ptr<video::CMaterialVertexAttributeMap>&) override
    {
    }
    const core::aabbox3d<f32>& getBoundingBox() const override { return Box; }
    void setBoundingBox(const core::aabbox3d<f32>& box) override { Box = box; }
    u32 getFrameCount() const override { return Frames; }
    // Every frame number yields this same object, since only the count matters to the frame
    // arithmetic.
    boost::intrusive_ptr<IMesh> getMesh(s32, s32, s32, s32) override { return this; }
    E_ANIMATED_MESH_TYPE getMeshType() const override { return EAMT_UNKNOWN; }

    u32 Frames;
    core::aabbox3d<f32> Box;
};

class CountingCallback : public IAnimationEndCallBack {
public:
    void onAnimationEnd(IAnimatedMeshSceneNode*) override { ++Calls; }
    int Calls = 0;
};

typedef boost::intrusive_ptr<CAnimatedMeshSceneNode> NodePtr;

// The timer is global and may hold another test's time, so it is zeroed before the node exists;
// times given to onAnimate then count from the start of the animation.
NodePtr makeNode(u32 frames, s32 begin, s32 end, f32 framesPerSecond, bool loop)
{
    os::Timer::setTime(0);
    NodePtr node(new CAnimatedMeshSceneNode(FrameCountMesh::frames(frames)), false);
    node->setAnimationSpeed(framesPerSecond);
    node->setLoopMode(loop);
    node->setFrameLoop(begin, end);
    return node;
}

} // namespace

TEST(AnimatedMeshSceneNodeTest, FramesFollowTheTimeForwardsBackwardsAndLooping)
{
    struct Case {
        f32 framesPerSecond;
        bool loop;
        u32 time;
        f32 frame;
    };
    // 15.625 frames per second is exactly 1/64 frame per millisecond, so 960 ms is 15 frames: ten
    // wrap round the range 10 to 20 and five remain, giving 15. Without looping, 640 ms lands
    // exactly on 20. Negative speeds run down from 20, so 320 ms gives 15 and 900 ms, about 14
    // frames, stops at 10.
    const Case cases[] = {
        {15.625f, true, 960, 15},  {15.625f, true, 1600, 15}, {15.625f, false, 320, 15},
        {15.625f, false, 640, 20}, {-15.625f, false, 320, 15}, {-15.625f, false, 900, 10},
        {-15.625f, true, 960, 15}, {20000.f, true, 77, 10}, // a loop under 1 ms stays on its first frame
    };
    for (const Case& c : cases) {
        NodePtr node = makeNode(40, 10, 20, c.framesPerSecond, c.loop);
        node->onAnimate(c.time);
        EXPECT_FLOAT_EQ(node->getFrameNr(), c.frame) << c.framesPerSecond << " " << c.loop << " " << c.time;
    }
}

TEST(AnimatedMeshSceneNodeTest, OneShotEndCallsBackOnEveryFramePastTheEnd)
{
    NodePtr node = makeNode(40, 10, 20, 15.625f, false);
    boost::intrusive_ptr<CountingCallback> callback(new CountingCallback, false);
    node->setAnimationEndCallback(callback.get());
    // 640 ms reaches frame 20 exactly, which does not yet count as past the end; the two later
    // times each call back.
    node->onAnimate(640);
    EXPECT_EQ(callback->Calls, 0);
    node->onAnimate(700);
    node->onAnimate(716);
    EXPECT_EQ(callback->Calls, 2);
    EXPECT_FLOAT_EQ(node->getFrameNr(), 20);

    // A clone holds the callback with its own reference.
    NodePtr copy(static_cast<CAnimatedMeshSceneNode*>(node->clone()), false);
    // The three references are the local pointer, the node and its clone.
    EXPECT_EQ(callback->getReferenceCount(), 3);
    // Dropping the original shows that the clone still calls back by itself, already past its end.
    node = nullptr;
    copy->onAnimate(732);
    EXPECT_EQ(callback->Calls, 3);
}

TEST(AnimatedMeshSceneNodeTest, FrameLoopIsOrderedAndClampedToTheMesh)
{
    // The bounds come in reversed and 30 exceeds the mesh: they are swapped to 5 and 30, then the
    // end is cut to 19, the last of 20 frames.
    NodePtr node = makeNode(20, 30, 5, 25, true);
    EXPECT_EQ(node->getStartFrame(), 5);
    EXPECT_EQ(node->getEndFrame(), 19);
    EXPECT_FLOAT_EQ(node->getFrameNr(), 5);
    node->setCurrentFrame(100);
    EXPECT_FLOAT_EQ(node->getFrameNr(), 19);
}

TEST(AnimatedMeshSceneNodeTest, SpeedsAFileMayHoldKeepTheFrameInItsRange)
{
    // "FramesPerSecond" comes from scene files as any float.
    const f32 speeds[] = {std::numeric_limits<f32>::quiet_NaN(), std::numeric_limits<f32>::infinity(),
                          -std::numeric_limits<f32>::infinity(), 1e-30f, -1e-30f};
    for (f32 speed : speeds)
        for (bool loop : {true, false}) {
            SCOPED_TRACE(testing::Message() << speed << (loop ? " looping" : " once"));
            NodePtr node = makeNode(40, 10, 20, 15.625f, loop);
            io::CAttributes attributes;
            node->serializeAttributes(&attributes);
            attributes.setAttribute("FramesPerSecond", speed);
            // The recorder starts just before the load, and the warning must appear for the
            // non-finite speeds alone.
            testkit::ImageLogRecorder log;
            node->deserializeAttributes(&attributes);
            EXPECT_EQ(log.contains("FramesPerSecond is not a finite number", ELL_WARNING), !std::isfinite(speed));
            node->setCurrentFrame(15);
            for (u32 time : {0u, 500u, 70000u}) {
                node->onAnimate(time);
                EXPECT_GE(node->getFrameNr(), 10.f) << time;
                EXPECT_LE(node->getFrameNr(), 20.f) << time;
            }
        }
}

TEST(AnimatedMeshSceneNodeTest, AttributesKeepTheSpeedPerMillisecond)
{
    NodePtr node(new CAnimatedMeshSceneNode(FrameCountMesh::frames(3)), false);
    EXPECT_EQ(node->getEndFrame(), 2);
    io::CAttributes attributes;
    node->serializeAttributes(&attributes);
    // The default of 25 frames per second is stored as 0.025, per millisecond despite the
    // attribute's name.
    EXPECT_FLOAT_EQ(attributes.getFloat("FramesPerSecond"), 0.025f);
    EXPECT_TRUE(attributes.getBool("Looping"));
    attributes.setAttribute("Looping", false);
    node->deserializeAttributes(&attributes);
    EXPECT_EQ(node->getType(), ESNT_ANIMATED_MESH);
    EXPECT_EQ(node->getMaterial(0), nullptr);
    // A null mesh is ignored and the node keeps the one it has.
    node->setMesh(nullptr);
    EXPECT_NE(node->getMesh(), nullptr);
}

}  // namespace test_AnimatedMeshSceneNodeTest
}  // namespace
