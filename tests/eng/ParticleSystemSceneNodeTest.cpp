/*
 * Checks a scene node that emits, moves and expires particles, together with its emitters and
 * affectors. Where only arithmetic matters, emitters and affectors are called directly; elsewhere
 * a prepared batch enters a node through setEmitter and is taken up by doParticleSystem. The first
 * such step only starts the node's clock, so a second one is needed before particles appear.
 * Random draws come from one global generator, which the fixture resets around each test.
 * Attributes and cloning are checked by making a second node from the first and comparing what it
 * reports.
 */
#include "eng/io/CAttributes.h"
#include "eng/os/Randomizer.h"
#include "eng/scene/CParticleAffectors.h"
#include "eng/scene/CParticleEmitters.h"
#include "eng/scene/CParticleSystemSceneNode.h"
#include "eng/scene/CSceneManager.h"
#include "support/SceneTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {
namespace test_ParticleSystemSceneNodeTest {

using namespace eng;
using namespace eng::scene;

namespace {

typedef core::vector3d<f32> V;
typedef boost::intrusive_ptr<CParticleSystemSceneNode> NodePtr;

// Kept at file scope because BatchEmitter returns references to White, which must outlive the
// call.
const video::SColor Black(0xFF000000), White(0xFFFFFFFF);

// The rotation is given as Euler angles in radians. The false adopts the reference that comes with
// new, so the pointer is the only owner.
NodePtr makeNode(const V& rotation = V(0, 0, 0))
{
    return NodePtr(new CParticleSystemSceneNode(true, -1, V(0, 0, 0), rotation), false);
}

// Hands out a prepared batch of particles once, then nothing.
class BatchEmitter : public IParticleEmitter {
public:
    explicit BatchEmitter(std::vector<SParticle> batch) : Batch(std::move(batch)) {}
    // Ignores the times, so a test decides exactly which particles arrive. The result points into
    // Batch, which stays the emitter's, and out is left untouched when 0 is returned. Given makes
    // later steps add nothing.
    s32 emitt(u32, u32, SParticle*& out) override
    {
        if (Given || Batch.empty())
            return 0;
        Given = true;
        out = Batch.data();
        return (s32)Batch.size();
    }
    // The setters do nothing and the getters return fixed values; they are here to complete the
    // interface.
    void setDirection(const V&) override {}
    void setMinParticlesPerSecond(u32) override {}
    void setMaxParticlesPerSecond(u32) override {}
    void setMinStartColor(const video::SColor&) override {}
    void setMaxStartColor(const video::SColor&) override {}
    const V& getDirection() const override { return Direction; }
    u32 getMinParticlesPerSecond() const override { return 1; }
    u32 getMaxParticlesPerSecond() const override { return 1; }
    const video::SColor& getMinStartColor() const override { return White; }
    const video::SColor& getMaxStartColor() const override { return White; }

    std::vector<SParticle> Batch;
    bool Given = false;
    V Direction;
};

// All other fields start at zero, including the birth time. Both velocities are set because they
// serve different steps: the node moves a particle by velocity, while the gravity affector works
// it out anew from startVelocity.
SParticle particle(u32 death, const V& velocity = V(0, 0, 0))
{
    SParticle p{};
    p.deathTime = death;
    p.velocity = velocity;
    p.startVelocity = velocity;
    return p;
}

// Replaces the node's emitter with a one-shot batch. The drop gives up the creator's reference,
// leaving the node as the owner.
void giveBatch(CParticleSystemSceneNode& node, std::vector<SParticle> batch)
{
    IParticleEmitter* e = new BatchEmitter(std::move(batch));
    node.setEmitter(e);
    e->drop();
}

// Records the passes nodes register in.
class RegistrationRecorder : public CSceneManager {
public:
    explicit RegistrationRecorder(video::IVideoDriver* driver) : CSceneManager(driver, nullptr, nullptr, nullptr, nullptr)
    {
    }
    bool registerNodeForRendering(ISceneNode* node, const boost::intrusive_ptr<video::CMaterial>& material,
                                  void* renderData, E_SCENE_NODE_RENDER_PASS pass, const V* position,
                                  s32 layer) override
    {
        Passes.push_back(pass);
        // Kept in step with Passes, so equal indices describe the same registration.
        Data.push_back(renderData);
        return CSceneManager::registerNodeForRendering(node, material, renderData, pass, position, layer);
    }
    std::vector<int> Passes;
    std::vector<void*> Data;
};

// The generator is global, so it is reset on both sides: a test's draws do not depend on which
// tests ran before it, and it leaves no altered state behind.
struct ParticleTest : ::testing::Test {
    ParticleTest() { os::Randomizer::reset(); }
    ~ParticleTest() override { os::Randomizer::reset(); }
};

} // namespace

TEST_F(ParticleTest, EmissionRateInSixteenMillisecondSteps)
{
    // Ten particles a second means one per 100 ms. Six steps of 16 ms reach only 96, so the
    // seventh, at 112, is the first to emit.
    CParticleBoxEmitter box(core::aabbox3d<f32>(0, 0, 0, 1, 1, 1), V(0, 1, 0), 10, 10, Black, White, 1000, 1000, 0);
    SParticle* out = nullptr;
    u32 now = 0;
    int firstAt = -1;
    for (int step = 1; step <= 7 && firstAt < 0; ++step) {
        now += 16;
        if (box.emitt(now, 16, out) == 1)
            firstAt = (int)now;
    }
    EXPECT_EQ(firstAt, 112) << "the first step past 100 ms";
    EXPECT_EQ(box.emitt(now + 16, 16, out), 0) << "the accumulator restarted";

    // The life range of 1000 to 1001 has a span of 1, so the random part can only be 0 and each
    // particle born at 1000 dies at 2000.
    CParticleBoxEmitter fresh(core::aabbox3d<f32>(0, 0, 0, 1, 1, 1), V(0, 1, 0), 10, 10, Black, White, 1000, 1001,
                              0);
    EXPECT_EQ(fresh.emitt(1000, 1000, out), 10);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(out[i].deathTime, 2000u) << "the draw modulo 1 is 0";
    // Five seconds at ten a second would be 50, but one call hands out at most 2 * 10 = 20.
    EXPECT_EQ(fresh.emitt(6000, 5000, out), 20) << "twice the max rate";
}

TEST_F(ParticleTest, ZeroExtentsGiveOffsetZeroNotNaN)
{
    SParticle* out = nullptr;
    // The box has no height, as Y runs from 2 to 2. An offset worked out by dividing by that
    // extent would be NaN, so Y must come out as exactly 2.
    CParticleBoxEmitter flat(core::aabbox3d<f32>(0, 2, 0, 4, 2, 4), V(0, 1, 0), 10, 10, Black, White, 100, 100, 0);
    ASSERT_GT(flat.emitt(1000, 1000, out), 0);
    EXPECT_EQ(out[0].position.Y, 2);
    EXPECT_FALSE(std::isnan(out[0].position.X));

    // With a radius of 0 the only possible position is the centre.
    CParticleSphereEmitter point(V(1, 2, 3), 0, V(0, 1, 0), 10, 10, Black, White, 100, 100, 0);
    ASSERT_GT(point.emitt(1000, 1000, out), 0);
    EXPECT_EQ(out[0].position, V(1, 2, 3));
    CParticleRingEmitter ring(V(0, 0, 0), 2, 0, V(0, 1, 0), 10, 10, Black, White, 100, 100, 0);
    ASSERT_GT(ring.emitt(1000, 1000, out), 0);
    // The expected distance, about 2.828, is the length of (2, 2): the radius of 2 counts on both
    // X and Z before the turn about the centre, and the turn keeps that length.
    EXPECT_NEAR(std::sqrt(out[0].position.X * out[0].position.X + out[0].position.Z * out[0].position.Z),
                2 * std::sqrt(2.f), 1e-4f);
    // A length of 0 keeps Y at 0. As with the ring, a radius of 1 on both axes gives a distance of
    // about 1.414.
    CParticleCylinderEmitter disc(V(0, 0, 0), 1, V(0, 1, 0), 0, true, V(0, 1, 0), 10, 10, Black, White, 100, 100, 0);
    ASSERT_GT(disc.emitt(1000, 1000, out), 0);
    EXPECT_EQ(out[0].position.Y, 0);
    EXPECT_NEAR(std::sqrt(out[0].position.X * out[0].position.X + out[0].position.Z * out[0].position.Z),
                std::sqrt(2.f), 1e-4f);
}

TEST_F(ParticleTest, PointEmitterHandsOutOneRecordAtTheOrigin)
{
    CParticlePointEmitter point(V(0, 0.5f, 0), 10, 10, Black, White, 500, 500, 0);
    SParticle* first = nullptr;
    SParticle* second = nullptr;
    // Five seconds at this rate would be worth many particles, yet a call yields just one.
    EXPECT_EQ(point.emitt(5000, 5000, first), 1);
    EXPECT_EQ(point.emitt(10000, 5000, second), 1);
    // Both calls return the same record, so a caller has to copy the particle before it asks for
    // the next one.
    EXPECT_EQ(first, second);
    EXPECT_EQ(second->position, V(0, 0, 0));
    EXPECT_EQ(second->birthTime, 10000u);
    // Birth at 10000 plus the fixed life of 500.
    EXPECT_EQ(second->deathTime, 10500u);
    EXPECT_EQ(second->startVelocity, V(0, 0.5f, 0));
}

TEST_F(ParticleTest, FirstStepOnlyStartsTheClock)
{
    NodePtr node = makeNode();
    giveBatch(*node, {particle(5000, V(1, 0, 0))});
    // The batch is ready before the first step, so the count of 0 after it shows that the step did
    // not ask the emitter.
    node->doParticleSystem(100);
    EXPECT_EQ(node->getNumberOfParticles(), 0u);
    EXPECT_EQ(node->getBoundingBox().MaxEdge, V(1, 1, 1));
    node->doParticleSystem(110);
    ASSERT_EQ(node->getNumberOfParticles(), 1u);
    // Velocity is in units per millisecond, and a new particle moves in the step that emits it: 1
    // * 10 ms = 10.
    EXPECT_EQ(node->getParticles()[0].position, V(10, 0, 0));
    // The box spans the node's origin and the particle at 10, widened by 2.5 on each side, which
    // gives -2.5 to 12.5 on X.
    EXPECT_EQ(node->getBoundingBox().MaxEdge, V(12.5f, 2.5f, 2.5f));
    EXPECT_EQ(node->getBoundingBox().MinEdge, V(-2.5f, -2.5f, -2.5f));
}

TEST_F(ParticleTest, ExpiryIsStrictAndKeepsOrder)
{
    NodePtr node = makeNode();
    std::vector<SParticle> batch;
    // At time 200 only deaths before 200 are expired, so 199 and 150 go while both 200s stay.
    for (u32 death : {200u, 199u, 300u, 150u, 200u}) {
        SParticle p = particle(death);
        // The size serves as a label, so the survivors and their order can be told apart
        // afterwards.
        p.size = (f32)death;
        batch.push_back(p);
    }
    giveBatch(*node, batch);
    node->doParticleSystem(100);
    // The batch is emitted and checked for expiry in this same step, so the two dead particles
    // never become visible to the caller.
    node->doParticleSystem(200);
    ASSERT_EQ(node->getNumberOfParticles(), 3u);
    EXPECT_EQ(node->getParticles()[0].size, 200);
    EXPECT_EQ(node->getParticles()[1].size, 300);
    EXPECT_EQ(node->getParticles()[2].size, 200);
}

TEST_F(ParticleTest, NeverMoreThanTheCap)
{
    // The cap is 16250. An offer that overshoots is cut, not refused: 16249 live and 5 offered
    // take one more, and 16300 offered to an empty node keep 16250.
    const struct {
        u32 live, offered, expected;
    } cases[] = {{16249, 1, 16250}, {16250, 1, 16250}, {16249, 5, 16250}, {0, 16300, 16250}};
    for (const auto& c : cases) {
        NodePtr node = makeNode();
        // Uses up the step that only starts the clock, so that the next one emits.
        node->doParticleSystem(1);
        if (c.live) {
            // The late death time keeps these particles alive through the last step, so expiry
            // cannot hide an overshoot.
            giveBatch(*node, std::vector<SParticle>(c.live, particle(100000)));
            node->doParticleSystem(2);
        }
        giveBatch(*node, std::vector<SParticle>(c.offered, particle(100000)));
        node->doParticleSystem(3);
        EXPECT_EQ(node->getNumberOfParticles(), c.expected) << c.live << " + " << c.offered;
    }
}

TEST_F(ParticleTest, GlobalParticlesOfARotatedNode)
{
    // A quarter turn about Y.
    NodePtr node = makeNode(V(0, core::PI / 2, 0));
    node->setPosition(V(100, 0, 0));
    // Emission uses the absolute transformation, so it must be current before the first batch
    // arrives.
    node->updateAbsolutePosition();
    // With zero velocity the particle stays where it was emitted, so its position is purely the
    // result of the transformation.
    SParticle p = particle(100000, V(0, 0, 0));
    p.position = V(1, 0, 0);
    p.startVelocity = V(1, 0, 0);
    giveBatch(*node, {p});
    node->doParticleSystem(1);
    node->doParticleSystem(2);
    ASSERT_EQ(node->getNumberOfParticles(), 1u);
    const SParticle& got = node->getParticles()[0];
    const core::CMatrix4<f32>& m = node->getAbsoluteTransformation();
    V world(1, 0, 0);
    // The expected place comes from the node's own matrix, so the test does not depend on which
    // way a positive angle turns.
    m.transformVect(world);
    EXPECT_NEAR(got.position.X, world.X, 1e-4f);
    EXPECT_NEAR(got.position.Z, world.Z, 1e-4f);
    // A quarter turn about Y takes the X axis onto Z. Only the size is checked, as the sign
    // depends on the direction of the turn.
    EXPECT_NEAR(std::fabs(got.startVelocity.Z), 1, 1e-5f) << "start velocity turned";
    EXPECT_EQ(got.velocity, V(0, 0, 0)) << "velocity not turned";
    // The box is back in node space: the node's origin and (1, 0, 0), widened by 2.5.
    EXPECT_NEAR(node->getBoundingBox().MaxEdge.X, 3.5f, 1e-3f);
    EXPECT_NEAR(node->getBoundingBox().MinEdge.X, -2.5f, 1e-3f);
    EXPECT_NEAR(node->getBoundingBox().MaxEdge.Z, 2.5f, 1e-3f);
}

TEST_F(ParticleTest, AffectorTable)
{
    SParticle p = particle(1000);
    p.startColor = video::SColor(0xFF000000);
    p.color = p.startColor;
    // Fading starts 1000 ms before death. At 750 there are 250 ms left, so the colour is 75
    // percent of the way from black to white: 255 * 0.75 = 191.25, cut to 191.
    CParticleFadeOutAffector fade(video::SColor(0xFFFFFFFF), 1000);
    fade.affect(750, &p, 1);
    EXPECT_EQ(p.color.getRed(), 191u) << "three quarters of the way";

    SParticle g = particle(5000);
    g.startVelocity = V(1, 0, 0);
    // The velocity moves from the force to the start velocity over 1000 ms. Halfway, (0, -1, 0)
    // and (1, 0, 0) mix to (0.5, -0.5, 0); from 1000 ms on it stays at the start velocity.
    CParticleGravityAffector gravity(V(0, -1, 0), 1000);
    gravity.affect(500, &g, 1);
    EXPECT_EQ(g.velocity, V(0.5f, -0.5f, 0));
    gravity.affect(2000, &g, 1);
    EXPECT_EQ(g.velocity, V(1, 0, 0));
    CParticleGravityAffector instant(V(0, -1, 0), 0);
    instant.affect(0, &g, 1);
    EXPECT_EQ(g.velocity, V(1, 0, 0)) << "no time to lose the force: the start velocity from birth";

    // Growth to 10 takes 1000 ms, so 250 gives 2.5 and later ages hold at 10. With a fade of 500
    // ms, 100 ms before death leaves 10 * 100 / 500 = 2. In the last row growth and fade each give
    // 2 and the result is 2, so the two factors are not multiplied, which would give 0.4.
    const struct {
        u32 fade, now, death;
        f32 size;
    } sizes[] = {{0, 250, 5000, 2.5f}, {0, 1000, 5000, 10}, {0, 3000, 5000, 10}, {500, 4900, 5000, 2},
                 {500, 200, 300, 2}};
    for (const auto& c : sizes) {
        CParticleSizeAffector size(10, 0, 1000, c.fade);
        SParticle s = particle(c.death);
        size.affect(c.now, &s, 1);
        EXPECT_FLOAT_EQ(s.size, c.size) << c.now;
    }

    // One full turn takes 1000 ms: 250 ms is a quarter turn, pi / 2, and a completed turn wraps
    // back to 0.
    CParticleSpinAffector spin(1000, 0);
    SParticle s = particle(5000);
    spin.affect(250, &s, 1);
    EXPECT_FLOAT_EQ(s.spinAngle, 1.5707964f);
    spin.affect(1000, &s, 1);
    EXPECT_FLOAT_EQ(s.spinAngle, 0);
}

TEST_F(ParticleTest, TinyVariationsGiveZeroWithoutDividingByZero)
{
    // Both variations are above zero but too small to produce a draw, so the stored values must be
    // exactly 0 and the size the full 10.
    CParticleSizeAffector size(10, 0.001f, 0, 0);
    CParticleSpinAffector spin(1000, 0.004f);
    SParticle p = particle(5000);
    // The variation is drawn when the step falls on the birth time, so the two must be equal for
    // the test to reach the draw at all.
    p.birthTime = 7;
    size.affect(7, &p, 1);
    spin.affect(7, &p, 1);
    EXPECT_EQ(p.sizeVariation, 0);
    EXPECT_EQ(p.spinVariation, 0);
    EXPECT_EQ(p.size, 10);
}

TEST_F(ParticleTest, VariationDrawnOnceInTheFirstStep)
{
    CParticleSizeAffector size(10, 50, 0, 0);
    SParticle p = particle(5000);
    p.birthTime = 10;
    size.affect(10, &p, 1);
    const f32 drawn = p.sizeVariation;
    EXPECT_GE(drawn, 0);
    EXPECT_LT(drawn, 50);
    // The variation is a percentage taken off the target size: a draw of 20 would give 10 - 10 *
    // 20 / 100 = 8.
    EXPECT_FLOAT_EQ(p.size, 10 - 10 * drawn / 100);
    // This step is past the birth time, so the first draw has to stay; a new one each step would
    // make the particle flicker in size.
    size.affect(20, &p, 1);
    EXPECT_EQ(p.sizeVariation, drawn);
}

TEST_F(ParticleTest, AttributesRoundTripABoxEmitterAndFourAffectors)
{
    NodePtr source = makeNode();
    // The values set here and below are distinctive, so a copy that failed to read them would show
    // it.
    source->setParticlesAreGlobal(false);
    source->setParticleSize(core::dimension2d<f32>(2, 3));
    IParticleEmitter* e = source->createBoxEmitter(core::aabbox3d<f32>(-2, -4, -6, 2, 4, 6), V(0, 0.5f, 0), 3, 7,
                                                   Black, White, 100, 900, 15);
    source->setEmitter(e);
    e->drop();
    IParticleAffector* affectors[] = {source->createFadeOutParticleAffector(video::SColor(0x11223344), 300),
                                      source->createGravityAffector(V(0, -2, 0), 700),
                                      source->createAttractionAffector(V(1, 1, 1), 2, true, true, true, true),
                                      source->createSizeAffector(4, 5, 6, 7),
                                      source->createSpinAffector(800, 9)};
    for (IParticleAffector* a : affectors) {
        source->addAffector(a);
        // The node holds its own reference after addAffector, so the one from creation is given
        // up.
        a->drop();
    }
    boost::intrusive_ptr<io::CAttributes> at(new io::CAttributes(nullptr), false);
    source->serializeAttributes(at.get());

    NodePtr copy = makeNode();
    copy->deserializeAttributes(at.get());
    boost::intrusive_ptr<io::CAttributes> again(new io::CAttributes(nullptr), false);
    copy->serializeAttributes(again.get());
    // Attraction accounts for a single entry, its kind. That entry is missing from the second set
    // because the copy never created the affector.
    ASSERT_EQ(again->getAttributeCount(), at->getAttributeCount() - 1) << "the attraction affector is skipped";
    auto* box = dynamic_cast<CParticleBoxEmitter*>(copy->getEmitter());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getBox().MinEdge, V(-2, -4, -6));
    EXPECT_EQ(box->getMaxAngleDegrees(), 15);
    EXPECT_EQ(box->getMaxLifeTime(), 900u);
    EXPECT_FALSE(again->getBool("GlobalParticles"));
    EXPECT_EQ(again->getFloat("ParticleHeight"), 3);
    std::vector<std::string> kinds;
    // Each affector writes its kind under the same name, so the entries are walked by index, which
    // also shows their order.
    for (u32 i = 0; i < again->getAttributeCount(); ++i)
        if (std::string(again->getAttributeName((s32)i)) == "Affector")
            kinds.push_back(again->getEnum((s32)i));
    EXPECT_EQ(kinds, (std::vector<std::string>{"FadeOut", "Gravity", "Size", "Spin"}));
    EXPECT_EQ(again->getFloat("SpinTime"), 800);
    EXPECT_EQ(again->getFloat("FadeForTime"), 7);
    EXPECT_EQ(again->getVector3d("Gravity"), V(0, -2, 0));
}

TEST_F(ParticleTest, AffectorsAfterAnEmitterWithoutAttributesAreRead)
{
    NodePtr source = makeNode();
    IParticleEmitter* e = source->createSphereEmitter(V(0, 0, 0), 1, V(0, 1, 0), 1, 2, Black, White, 10, 20, 0);
    source->setEmitter(e);
    e->drop();
    IParticleAffector* a = source->createGravityAffector(V(0, -3, 0), 100);
    source->addAffector(a);
    a->drop();
    boost::intrusive_ptr<io::CAttributes> at(new io::CAttributes(nullptr), false);
    source->serializeAttributes(at.get());
    // The kind of emitter is written even though its settings are not.
    EXPECT_EQ(std::string(at->getEnum("Emitter")), "Sphere");

    NodePtr copy = makeNode();
    copy->deserializeAttributes(at.get());
    // A sphere emitter is not rebuilt from its kind alone, so the copy ends up without one.
    EXPECT_EQ(copy->getEmitter(), nullptr);
    boost::intrusive_ptr<io::CAttributes> again(new io::CAttributes(nullptr), false);
    copy->serializeAttributes(again.get());
    // Reading still has to go on past the emitter entry and find the gravity affector behind it.
    EXPECT_EQ(again->getVector3d("Gravity"), V(0, -3, 0));
    EXPECT_EQ(again->getEnum("Emitter", ParticleEmitterTypeNames), -1) << "no emitter";
}

TEST_F(ParticleTest, CloneWithAndWithoutEmitter)
{
    NodePtr bare = makeNode();
    // Clone hands over a new reference, which the false adopts. A node without emitter or
    // materials must clone without touching either.
    boost::intrusive_ptr<ISceneNode> bareCopy(bare->clone(), false);
    auto* b = static_cast<CParticleSystemSceneNode*>(bareCopy.get());
    EXPECT_EQ(b->getEmitter(), nullptr);
    EXPECT_EQ(b->getMaterial(0u), nullptr);

    NodePtr source = makeNode(V(0.3f, 0.2f, 0.1f));
    IParticleEmitter* e = source->createRingEmitter(V(1, 2, 3), 4, 5, V(0, 1, 0), 2, 3, Black, White, 10, 20, 5);
    source->setEmitter(e);
    e->drop();
    IParticleAffector* a = source->createSpinAffector(100, 0);
    source->addAffector(a);
    a->drop();
    boost::intrusive_ptr<ISceneNode> copy(source->clone(), false);
    auto* c = static_cast<CParticleSystemSceneNode*>(copy.get());
    auto* ring = dynamic_cast<CParticleRingEmitter*>(c->getEmitter());
    ASSERT_NE(ring, nullptr);
    // The copy has an emitter of its own with the same settings, so changing one node's emitter
    // leaves the other alone.
    EXPECT_NE(c->getEmitter(), source->getEmitter());
    EXPECT_EQ(ring->getRingThickness(), 5);
    EXPECT_EQ(ring->getMaxAngleDegrees(), 5);
    // The rotation passes through a conversion on its way to the copy, so it is compared with a
    // tolerance.
    const core::quaternion& q = c->getRotation();
    const core::quaternion& r = source->getRotation();
    EXPECT_NEAR(q.X, r.X, 1e-4f);
    EXPECT_NEAR(q.W, r.W, 1e-4f);
    EXPECT_EQ(c->getType(), 0x6C637470u);
}

TEST_F(ParticleTest, EulerConstructorTurnsAboutEachAxis)
{
    // A turn by an angle has the sine of half of it on its axis and the cosine of half in W. For
    // 90 degrees both are the root of 0.5, about 0.7071; no turn gives the identity, with W at 1.
    const f32 h = std::sqrt(0.5f);
    const struct {
        V radians;
        core::quaternion expected;
    } cases[] = {{V(core::PI / 2, 0, 0), core::quaternion(h, 0, 0, h)},
                 {V(0, core::PI / 2, 0), core::quaternion(0, h, 0, h)},
                 {V(0, 0, core::PI / 2), core::quaternion(0, 0, h, h)},
                 {V(0, 0, 0), core::quaternion(0, 0, 0, 1)}};
    for (const auto& c : cases) {
        const core::quaternion q = makeNode(c.radians)->getRotation();
        EXPECT_NEAR(q.X, c.expected.X, 1e-6f);
        EXPECT_NEAR(q.Y, c.expected.Y, 1e-6f);
        EXPECT_NEAR(q.Z, c.expected.Z, 1e-6f);
        EXPECT_NEAR(q.W, c.expected.W, 1e-6f);
    }
}

TEST_F(ParticleTest, RegistersOnlyWhileItHasParticles)
{
    testkit::SceneTestDriver driver;
    boost::intrusive_ptr<RegistrationRecorder> manager(new RegistrationRecorder(&driver), false);
    NodePtr node = makeNode();
    manager->getRootSceneNode()->addChild(node.get());
    // Returns true although nothing was registered, so the result does not tell whether the node
    // will be drawn; the recorder does.
    EXPECT_TRUE(node->onRegisterSceneNode());
    EXPECT_TRUE(manager->Passes.empty());
    giveBatch(*node, {particle(1000)});
    node->doParticleSystem(1);
    node->doParticleSystem(2);
    EXPECT_TRUE(node->onRegisterSceneNode());
    ASSERT_EQ(manager->Passes.size(), 1u);
    EXPECT_EQ(manager->Passes[0], RENDER_PASS_AUTOMATIC);
    // The render data is the plain value 1 used as a marker, not an address, so it must not be
    // dereferenced.
    EXPECT_EQ(manager->Data[0], (void*)1);
}

TEST_F(ParticleTest, HiddenNodeEmitsNothingButMovesWhatItHas)
{
    NodePtr node = makeNode();
    giveBatch(*node, {particle(1000, V(1, 0, 0))});
    node->doParticleSystem(1);
    // The particle is emitted here and moves for 1 ms, to X = 1.
    node->doParticleSystem(2);
    ASSERT_EQ(node->getNumberOfParticles(), 1u);
    node->setVisible(false);
    // A fresh batch is on offer while the node is hidden, so an unchanged count shows that the
    // emitter was not used.
    giveBatch(*node, {particle(1000)});
    node->doParticleSystem(12);
    ASSERT_EQ(node->getNumberOfParticles(), 1u);
    // The older particle still moves with the 10 ms step: 1 + 10 = 11.
    EXPECT_EQ(node->getParticles()[0].position, V(11, 0, 0));
}

}  // namespace test_ParticleSystemSceneNodeTest
}  // namespace
