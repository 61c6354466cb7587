// Database animators: binding by target type, events, evaluation and the blender.
#include "support/ResFileManagerListener.h"
#include "eng/collada/CColladaDatabase.h"
#include "eng/collada/CResFileManager.h"
#include "eng/collada/CRootSceneNode.h"
#include "eng/collada/CSceneNodeAnimator.h"
#include "eng/collada/CSceneNodeAnimatorBlender.h"
#include "eng/collada/CTimelineController.h"
#include "eng/collada/IParticleSystemSceneNode.h"
#include "eng/collada/ScalarTracks.h"
#include "eng/video/CMaterialRenderer.h"
#include "support/ImageLogRecorder.h"
#include "support/SceneDatabaseBuilder.h"
#include "support/SceneTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {
namespace test_SceneNodeAnimatorTest {

using namespace eng;
using namespace eng::collada;

namespace {

typedef core::vector3d<f32> V3;

// A particle system with a few named parameters.
class ParameterParticles : public IParticleSystemSceneNode {
public:
    // Uid is a copy, so the pointer from getUID stays valid for the life of the object.
    explicit ParameterParticles(const char* uid) : Uid(uid) {}
    const char* getUID() const override { return Uid.c_str(); }
    // Names are compared exactly and the address of the member itself is returned, so a binding
    // can write straight into the object. The tests compare bound targets with &smoke->BirthRate
    // and &haze->SizeScale. A name that is not listed gives null.
    void* getParticleSystemParameter(const char* name) override
    {
        if (!std::strcmp(name, "BirthRate"))
            return &BirthRate;
        if (!std::strcmp(name, "SizeScale"))
            return &SizeScale;
        if (!std::strcmp(name, "SizeScaleOverLife"))
            return &SizeScaleOverLife;
        return nullptr;
    }
    // The flags live in the base class. They are separate from the SizeScaleOverLife parameter
    // below, which lets a test set the two against each other.
    void setOverLife(EOverLifeScale scale, bool on) { OverLifeFlags[scale] = on; }

    std::string Uid;
    float BirthRate = 0;
    float SizeScale = 0;
    s32 SizeScaleOverLife = 0;
};

// Shared setup for the animator tests. A test fills the builder, calls open to register it as a
// file and gets a database on it. The fixture remembers each registered path and unloads it at the
// end, so a test drops its roots and animators before its body ends.
struct SceneNodeAnimatorTest : ::testing::Test {
    testkit::SceneTestDriver driver;
    authoring::SceneDatabaseBuilder builder;
    testkit::RecordingColladaFactory factory;
    std::vector<std::string> paths;

    ~SceneNodeAnimatorTest() override
    {
        for (const std::string& p : paths)
            CResFileManager::Inst->unload(p.c_str(), true);
    }
    // The path is stored before the database is built because the constructor is given a pointer
    // into the stored string. A test that opens several databases gives each its own name.
    CColladaDatabase open(authoring::SceneDatabaseBuilder& b, const char* name)
    {
        paths.push_back(testkit::registerAs(b, name));
        return CColladaDatabase(paths.back().c_str(), &factory);
    }
};

// Two position keys: the origin at 0 ms and (x1, 0, 0) at 1000 ms. With linear interpolation X is
// x1 * t / 1000, so x1 = 10 gives 5 at 500 ms. The expected values further down follow from this.
SAnimation& position(authoring::SceneDatabaseBuilder& b, const char* id, float x1, const char* target = "mover")
{
    return b.addAnimation<float>(id, 1, {0, 1000}, {0, 0, 0, x1, 0, 0}, target);
}

// Tracks keep the order in which they are added here, and the checks below address them by that
// index: pos is 0, lost 1, weight 2, lamp 3, uv 4, uvLost 5, birth 6, scale 7, noSystem 8 and
// hazeScale 9.
TEST_F(SceneNodeAnimatorTest, BindingByTargetType)
{
    builder.addNode("mover");
    builder.addMaterial("skin");
    position(builder, "pos", 10);
    position(builder, "lost", 10, "ghost");
    builder.addAnimation<float>("weight", 14, {0}, {1}, "no-morph");
    builder.addAnimation<unsigned char>("lamp", 16, {0}, {1, 2, 3}, "lamp");
    // SubName picks the parameter inside the material, while the target id names only the
    // material. It comes back below as the Name of the applicator info.
    builder.addAnimation<float>("uv", 107, {0}, {1}, "skin").Channel.SubName = "diffuse";
    builder.addAnimation<float>("uvLost", 107, {0}, {1}, "missing");
    builder.addAnimation<float>("birth", 28, {0}, {5}, "smoke");
    builder.addAnimation<float>("scale", 59, {0}, {5}, "smoke");
    builder.addAnimation<float>("noSystem", 28, {0}, {5}, "fog");
    builder.addAnimation<float>("hazeScale", 59, {0}, {5}, "haze");
    factory.MakeMaterial = [&](SMaterial* m) { return testkit::makeSceneMaterial(&driver, m->Id.c_str(), false); };
    CColladaDatabase db = open(builder, "bind.bdae");
    CRootSceneNode* root = db.constructScene(nullptr, false);
    ASSERT_NE(root, nullptr);
    boost::intrusive_ptr<video::CMaterial> skin = root->getMaterial("skin", &driver);
    ASSERT_NE(skin, nullptr);
    // Particle systems are not built from the database here. They must be in the root's list
    // before the animator is added, since that is when targets are looked up by UID.
    auto* smoke = new ParameterParticles("smoke");
    // The node's flag decides, not a parameter of its system.
    smoke->setOverLife(IParticleSystemSceneNode::EOLS_SIZE, true);
    smoke->SizeScaleOverLife = 0;
    root->addChild(smoke);
    root->addParticleSystem(smoke);
    // Gives up the creation reference. The tree and the root's list still hold the node, so the
    // pointer can be used until the root is dropped.
    smoke->drop();
    auto* haze = new ParameterParticles("haze");
    // The reverse of smoke: the parameter is set and the flag is not. This one must get its
    // SizeScale bound, which shows that the parameter has no say.
    haze->SizeScaleOverLife = 1;
    root->addChild(haze);
    root->addParticleSystem(haze);
    haze->drop();

    CSceneNodeAnimator* animator = db.constructAnimator();
    ASSERT_NE(animator, nullptr);
    // No database track drives the root itself; one added by hand does.
    SAnimation rootAnimation;
    // This channel type resolves to the node the animator is bound to. The target id plays no
    // part, so a name that matches nothing still gives the root.
    rootAnimation.Channel.ChannelType = 15;
    rootAnimation.Channel.TargetId = "anything";
    rootAnimation.Track = &animation_track::CFloatEx::s_Instance;
    animator->addAnimationTrack(&rootAnimation);
    // Ten tracks from the database and the one added by hand, which takes the last index, 10.
    ASSERT_EQ(animator->getTargetCount(), 11);
    int scaleIndex = 7;
    ASSERT_STREQ(animator->getBindURI(scaleIndex), "smoke");
    // A marker that no lookup could produce. If binding skips the track the marker stays, whereas
    // a failed lookup would leave null, so the two outcomes can be told apart.
    void* const untouched = &scaleIndex;
    animator->setTarget(scaleIndex, untouched, nullptr);
    // Adding the animator binds it to the root, and this resolves the targets checked below.
    // Anything planted by setTarget has to be in place before.
    root->addAnimator(animator);

    scene::ISceneNode* mover = root->getSceneNodeFromUID("mover");
    // One entry for each track, in index order. Null stands for a target that was not found, and
    // the marker at index 7 for the scale track that the over-life flag kept from being bound.
    const void* expected[] = {mover, nullptr, nullptr, nullptr, skin.get(), nullptr, &smoke->BirthRate,
                              untouched, nullptr, &haze->SizeScale, root};
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(animator->getTarget(i), expected[i]) << animator->getAnimation(i)->Id;
    // The target node also lists the animator, though the animator was added to the root and not
    // to mover.
    ASSERT_EQ(mover->getBindedAnimators().size(), 1u);
    EXPECT_EQ(mover->getBindedAnimators()[0], animator);

    // Binding the same node again does not rebind.
    animator->setTarget(0, nullptr, nullptr);
    // Target 0 was cleared just before, so a real rebind would show up as mover being back.
    animator->onBind(root);
    EXPECT_EQ(animator->getTarget(0), nullptr);

    // Unlike onBind, this looks the targets up again even though the bound node has not changed.
    animator->forceBind();
    EXPECT_EQ(animator->getTarget(0), mover);

    // A material parameter target carries its name and the renderer's id for it.
    auto* info = dynamic_cast<const animation_track::CMaterialApplicatorInfo*>(animator->getApplicatorInfo(4));
    ASSERT_NE(info, nullptr);
    EXPECT_STREQ(info->Name, "diffuse");
    // The id is kept as a signed 16-bit number, so the renderer's id is narrowed the same way
    // before they are compared.
    EXPECT_EQ(info->Id, s16(skin->getMaterialRenderer()->getParameterID("diffuse")));
    // Track 5 names a material that does not exist. It has no target and no applicator info
    // either, so callers must expect null here.
    EXPECT_EQ(animator->getApplicatorInfo(5), nullptr);
    root->drop();
    animator->drop();
}

// A particle system taken out of the tree (its last other holder) stays valid for the root's
// lookups and post-load pass.
TEST_F(SceneNodeAnimatorTest, TheRootHoldsItsParticleSystems)
{
    builder.addNode("mover");
    CColladaDatabase db = open(builder, "held.bdae");
    CRootSceneNode* root = db.constructScene(nullptr, false);
    ASSERT_NE(root, nullptr);
    auto* smoke = new ParameterParticles("smoke");
    root->addChild(smoke);
    root->addParticleSystem(smoke);
    smoke->drop();
    // The creation reference went with the drop, and remove takes away the tree's. From here on
    // only the root's list keeps the object alive, and the lookups below would read freed memory
    // without it.
    smoke->remove();
    EXPECT_EQ(root->getParticleSystem("smoke"), smoke);
    EXPECT_STREQ(root->getParticleSystem("smoke")->getUID(), "smoke");
    root->onPostLoad();
    root->drop();
}

TEST_F(SceneNodeAnimatorTest, UnbindingAndCompatibleTargets)
{
    builder.addNode("mover");
    builder.addNode("other");
    position(builder, "pos", 10);
    builder.addAnimation<float>("rot", 5, {0}, {0, 0, 0, 1}, "mover");
    builder.addAnimation<float>("w1", 14, {0}, {1}, "morph").Channel.Component = 1;
    builder.addAnimation<float>("pos2", 1, {0}, {0, 0, 0}, "other");
    CColladaDatabase db = open(builder, "unbind.bdae");
    // With true the scene comes with an animator already attached and bound. The test takes it
    // from the root and does not own a reference, so dropping the root is enough at the end.
    CRootSceneNode* root = db.constructScene(nullptr, true);
    ASSERT_NE(root, nullptr);
    auto* animator = dynamic_cast<CSceneNodeAnimator*>(root->getAnimators().at(0));
    ASSERT_NE(animator, nullptr);
    scene::ISceneNode* mover = root->getSceneNodeFromUID("mover");
    scene::ISceneNode* other = root->getSceneNodeFromUID("other");
    ASSERT_EQ(animator->getTarget(0), mover);

    SChannel channel;
    channel.TargetId = "mover";
    // Each row asks which track could drive a channel. Tracks are pos 0, rot 1, w1 2 and pos2 3.
    // Types need not be equal: type 3 on mover finds the type 1 track at index 0. Target id and,
    // for type 14, the component must match too, or the answer is -1.
    struct Row {
        int type;
        int component;
        const char* target;
        int index;
    } rows[] = {{3, 0, "mover", 0}, {8, 0, "mover", 1}, {10, 0, "mover", -1}, {1, 0, "nobody", -1},
                {14, 1, "morph", 2}, {14, 0, "morph", -1}, {4, 0, "other", 3}};
    for (const Row& row : rows) {
        channel.ChannelType = row.type;
        channel.Component = u8(row.component);
        channel.TargetId = row.target;
        EXPECT_EQ(animator->hasCompatibleTarget(channel), row.index) << row.type << " " << row.target;
    }
    // Any address can serve as a target. Channel type 2 on "other" is compatible with the pos2
    // track, so the slot lands at index 3.
    float slot = 0;
    channel.ChannelType = 2;
    channel.TargetId = "other";
    EXPECT_TRUE(animator->setCompatibleTarget(channel, &slot));
    EXPECT_EQ(animator->getTarget(3), &slot);
    // Setting by target id overwrites the slot, so index 3 no longer points at a local variable
    // when the binding calls below run.
    animator->setTarget("other", other);
    EXPECT_EQ(animator->getTarget(3), other);

    // Clears the targets that point at this node, here both the position and the rotation track.
    // The track on the other node keeps its target.
    animator->onUnbind(mover);
    EXPECT_EQ(animator->getTarget(0), nullptr);
    EXPECT_EQ(animator->getTarget(1), nullptr);
    EXPECT_EQ(animator->getTarget(3), other);

    // Restores the targets first, so that forceUnbindAll has something to clear. It must also
    // forget the bound node and take the animator off the target node's list.
    animator->forceBind();
    animator->forceUnbindAll();
    EXPECT_EQ(animator->getTarget(0), nullptr);
    EXPECT_EQ(animator->getBindedNode(), nullptr);
    EXPECT_TRUE(mover->getBindedAnimators().empty());
    root->drop();
}

TEST_F(SceneNodeAnimatorTest, TracksAreAddedAndRemovedKeepingTheOrder)
{
    SAnimation& a = position(builder, "a", 1);
    position(builder, "b", 2);
    position(builder, "c", 3);
    CColladaDatabase db = open(builder, "tracks.bdae");
    CSceneNodeAnimator* animator = db.constructAnimator();
    ASSERT_NE(animator, nullptr);
    ASSERT_EQ(animator->getTargetCount(), 3);
    // An animation that was never added. Removing it must change nothing, so the count stays at 3.
    SAnimation unbound = SAnimation();
    animator->removeAnimationTrack(&unbound);
    EXPECT_EQ(animator->getTargetCount(), 3);
    // The track is found by the address of the database's own animation. Taking out the middle one
    // shows that the later track moves down and keeps its place in the order.
    animator->removeAnimationTrack(&db.getData()->Animations[1]);
    ASSERT_EQ(animator->getTargetCount(), 2);
    EXPECT_EQ(animator->getAnimation(0)->Id, "a");
    EXPECT_EQ(animator->getAnimation(1)->Id, "c");
    EXPECT_EQ(animator->getTargetsSize(), 2 * animator->getTargetSize(0));
    // Without this the size check above would also pass if both sizes were 0.
    EXPECT_GT(animator->getTargetSize(0), 0);
    (void)a;
    animator->drop();
}

// Values at the timeline's time: the clip library's clip 0, or the default clip; step mode
// takes the key before.
TEST_F(SceneNodeAnimatorTest, EvaluatesAtTheTimelinesTime)
{
    position(builder, "pos", 10);
    // The clip at index 0 does not start at 0 ms, so an evaluation that ignored the clip would
    // give 0 instead of 5 below.
    builder.image().AnimationClips.Clips = {{"walk", 500, 1000}, {"run", 0, 500}};
    CColladaDatabase db = open(builder, "clips.bdae");
    CSceneNodeAnimator* animator = db.constructAnimator();
    ASSERT_NE(animator, nullptr);
    EXPECT_EQ(animator->getLength(), 1000u) << "the default clip spans the keys";
    V3 value;
    // A plain vector stands in for a scene node, so computed values can be read without a scene.
    animator->setTarget(0, &value, nullptr);
    // The first call only fixes the starting point: 10000 becomes the clip's start at 500 ms,
    // giving 10 * 500 / 1000 = 5. The next call, 250 ms later, stands at 750 ms and gives 7.5.
    animator->computeAnimationValues(10000);
    EXPECT_EQ(value.X, 5) << "clip 0 starts at 500";
    animator->computeAnimationValues(10250);
    EXPECT_EQ(value.X, 7.5f);
    EXPECT_EQ(animator->getCurrentTime(), 750);
    // Here the time is given on the track itself, not on the timeline: 1000 ms is the last key, so
    // X is 10.
    animator->getAnimationValue(0, 1000, &value);
    EXPECT_EQ(value.X, 10);
    animator->setInterpolationMode(EIM_STEP);
    animator->computeAnimationValues(10260);
    EXPECT_EQ(value.X, 0) << "the key before 760 ms";
    animator->drop();
}

// With shared keys the first binding's search of a time serves every binding.
TEST_F(SceneNodeAnimatorTest, SharedKeysReuseTheFirstSearch)
{
    // The two tracks have different key times on purpose. Only then does reusing the search of the
    // first one give another result for the second.
    builder.addAnimation<float>("a", 13, {0, 1000}, {0, 1});
    builder.addAnimation<float>("b", 13, {0, 250, 1000}, {0, 10, 20});
    *builder.image().DefaultClip = {"all", 0, 1000};
    for (bool shared : {false, true}) {
        builder.image().SharedKeys = shared;
        CColladaDatabase db = open(builder, shared ? "shared.bdae" : "own.bdae");
        CSceneNodeAnimator* animator = db.constructAnimator();
        ASSERT_NE(animator, nullptr);
        float values[2][3] = {};
        animator->setTarget(0, values[0], nullptr);
        animator->setTarget(1, values[1], nullptr);
        // Starts the clock at 0, so that the next call stands at 500 ms.
        animator->computeAnimationValues(0);
        animator->computeAnimationValues(500);
        // With its own search, b lies a third of the way from 250 to 1000 ms: 10 + 10 / 3 = 40 /
        // 3. With shared keys it takes over a's result, first key and fraction 0.5, and gives 0 +
        // 0.5 * 10 = 5. This channel type writes the third float of the target.
        EXPECT_FLOAT_EQ(values[1][2], shared ? 5 : 40.f / 3) << shared;
        animator->drop();
    }
}

// At namespace scope because the callback is a plain function and is registered with a null user
// pointer. It outlives a test, so it has to be cleared before use.
std::vector<std::string> fired;
void recordEvent(const STriggeredEvent& event, void*)
{
    fired.push_back(event.Name);
}

TEST_F(SceneNodeAnimatorTest, EventsFireAsTheTimelinePassesThem)
{
    position(builder, "pos", 10);
    // "step" is at 100 ms and "splash" at 600 ms, both inside the 1000 ms length of the position
    // track.
    builder.setEvents(4, {100, 600}, {{"step"}, {"splash"}});
    CColladaDatabase db = open(builder, "events.bdae");
    CSceneNodeAnimator* animator = db.constructAnimator();
    ASSERT_NE(animator, nullptr);
    ASSERT_NE(animator->getEventsManager(), nullptr);
    EXPECT_EQ(animator->getEventsCallback(), &FxEchoNotHandledEvents);
    {
        // The recorder lives only in this block, around the one animator that keeps the default
        // callback. The main animator's clock has not started yet.
        testkit::ImageLogRecorder log;
        CSceneNodeAnimator* echo = db.constructAnimator();
        echo->updateTime(0);
        echo->updateTime(300);
        EXPECT_EQ(log.lines, (std::vector<std::string>{
                                 "Warning - Event not handled : See collada::CSceneNodeAnimator::setEventsCallback",
                                 "step"}));
        EXPECT_EQ(log.levels, (std::vector<int>{ELL_INFORMATION, ELL_INFORMATION}));
        echo->drop();
    }
    fired.clear();
    animator->setEventsCallback(&recordEvent, nullptr);
    animator->updateTime(0);
    animator->updateTime(300);
    EXPECT_EQ(fired, std::vector<std::string>{"step"});
    // From 300 ms the time runs past 600, reaches the end at 1000 and wraps to 200, passing 100
    // again. Both parts of the way fire, in order: splash, then step.
    animator->updateTime(1200);
    EXPECT_EQ(fired, (std::vector<std::string>{"step", "splash", "step"})) << "wrapped to 200";
    animator->drop();
}

// Two databases animate the same node id with different end points, 10 and 20, so the share of
// each child can be read from the X of the result.
struct Blend : SceneNodeAnimatorTest {
    CSceneNodeAnimatorBlender* blender = new CSceneNodeAnimatorBlender();
    CRootSceneNode* root = nullptr;
    // Runs before the base destructor, so the blender and the scene are released before their
    // files are unloaded. The root is null if build was never called.
    ~Blend() override
    {
        blender->drop();
        if (root)
            root->drop();
    }
    void build()
    {
        authoring::SceneDatabaseBuilder other;
        builder.addNode("mover");
        position(builder, "pos", 10);
        position(other, "pos", 20);
        CColladaDatabase a = open(builder, "blendA.bdae");
        CColladaDatabase b = open(other, "blendB.bdae");
        // Only the first database supplies a scene. The second has no node of its own, and its
        // track finds mover by id in this scene.
        root = a.constructScene(nullptr, false);
        for (CColladaDatabase* db : {&a, &b}) {
            CSceneNodeAnimator* child = db->constructAnimator();
            blender->addAnimator(child);
            // The blender holds its children, so the creation reference can go at once.
            child->drop();
        }
        root->addAnimator(blender);
        // Comes after both children are added, since it lays out the buffer for the children
        // present at that moment. It also resets the weights, so they are set after it.
        blender->compile();
    }
};

TEST_F(Blend, WeightsAreNormalisedAndBlendTheChildren)
{
    build();
    scene::ISceneNode* mover = root->getSceneNodeFromUID("mover");
    EXPECT_EQ(blender->getRealTarget(0), mover);
    EXPECT_FALSE(blender->needsCompile());
    EXPECT_EQ(blender->getWeights(), (std::vector<float>{0, 0})) << "compile clears the weights";
    blender->setWeight(0, 2);
    blender->setWeight(1, 6);
    // Starts the children's clocks at 0. At 500 ms they stand at 5 and 10, and weights 2 and 6
    // become 2 / 8 and 6 / 8, which makes X 1.25 + 7.5 = 8.75.
    blender->applyAnimationValues(0);
    blender->applyAnimationValues(500);
    EXPECT_EQ(blender->getWeights(), (std::vector<float>{0.25f, 0.75f}));
    EXPECT_FLOAT_EQ(mover->getPosition().X, 0.25f * 5 + 0.75f * 10);

    // A child added since the compile has no room in the buffer: nothing is blended until the next.
    CSceneNodeAnimator* third = blender->getAnimator(0) ? dynamic_cast<CSceneNodeAnimator*>(blender->getAnimator(0))
                                                                ->getDatabase()
                                                                .constructAnimator()
                                                        : nullptr;
    ASSERT_NE(third, nullptr);
    blender->addAnimator(third);
    third->drop();
    EXPECT_TRUE(blender->needsCompile());
    blender->setWeight(2, 1);
    // The position must still be the 8.75 from 500 ms, although time has moved on and the new
    // child has a weight.
    blender->applyAnimationValues(900);
    EXPECT_FLOAT_EQ(mover->getPosition().X, 0.25f * 5 + 0.75f * 10);
    blender->compile();
    // The compile has cleared all three weights, including the 1 given to the third child, so
    // child 0 now counts alone.
    blender->setWeight(0, 1);
    blender->applyAnimationValues(1000);
    EXPECT_FLOAT_EQ(mover->getPosition().X, 10) << "child 0 alone, its clock at 1000 ms";
}

TEST_F(Blend, ZeroWeightsComputeNothingAndUseTheFirstSliceAsItStood)
{
    build();
    scene::ISceneNode* mover = root->getSceneNodeFromUID("mover");
    blender->setWeight(0, 1);
    blender->setWeight(1, 1);
    blender->applyAnimationValues(0);
    // At 400 ms child 0 stands at 4 and child 1 at 8, so the blend is 6. These values remain in
    // the buffer.
    blender->applyAnimationValues(400);
    blender->setWeight(0, 0);
    blender->setWeight(1, 0);
    // With a weight sum of 0 there is nothing to normalise, so the weights become 1 and 0. The
    // result is child 0's old 4, neither the blend of 6 nor the 8 it would have at 800 ms.
    blender->applyAnimationValues(800);
    EXPECT_EQ(blender->getWeights(), (std::vector<float>{1, 0}));
    EXPECT_FLOAT_EQ(mover->getPosition().X, 4) << "child 0 as of 400 ms";
}

} // namespace

}  // namespace test_SceneNodeAnimatorTest
}  // namespace
