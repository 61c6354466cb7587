#include "eng/collada/CForceSceneNode.h"
#include "eng/collada/CParticleSystemSceneNode.h"

#include <gtest/gtest.h>

namespace {
namespace test_ParticleForceNodeTest {

using namespace eng;
using namespace eng::collada;
using core::vector3df;

namespace {

// A standard node's system with one live particle at rest at (0, 0, 5).
struct BoundRig {
    SEmitter Emitter;
    boost::intrusive_ptr<CParticleSystemSceneNode> Node{new CParticleSystemSceneNode(nullptr, &Emitter, {}, nullptr),
                                                       false};
    BoundRig()
    {
        Node->initParticleSystem(nullptr, true);
        auto* system = Node->getParticleSystem();
        system->setParameter("BirthRate", 0.0f);
        system->init();
        ps::SParticle p;
        p.Position = vector3df(0, 0, 5);
        p.Lifetime = 100;
        system->Particles.push_back(p);
    }
    ps::SParticle& particle() { return Node->getParticleSystem()->Particles[0]; }
};

} // namespace

TEST(ParticleForceNodeTest, BoundNodesActThroughTheirLiveParameters)
{
    BoundRig rig;
    SForce gravityRecord{"g", 0, std::make_shared<SForceParams>(SForceParams{{-0.001f, 0, 0, 0, 0, 0, 0}, 0})};
    SForce deflectorRecord{"d", 2, std::make_shared<SForceParams>(SForceParams{{1, 0, 0, 0, 0, 100, 100}, 0})};
    boost::intrusive_ptr<particle_system::CGravityForceSceneNode> gravity(
        new particle_system::CGravityForceSceneNode(nullptr, &gravityRecord), false);
    boost::intrusive_ptr<particle_system::CDeflectorForceSceneNode> deflector(
        new particle_system::CDeflectorForceSceneNode(nullptr, &deflectorRecord), false);
    // A negative strength pulls along -z; a floor at z = 0 facing +z.
    gravity->updateAbsolutePosition();
    deflector->updateAbsolutePosition();
    deflector->bind(rig.Node.get());
    gravity->bind(rig.Node.get());
    auto* system = rig.Node->getParticleSystem();
    system->update(1.0f);
    EXPECT_NEAR(rig.particle().Velocity.Z, -1.0f, 1e-5f);
    gravity->Strength = -0.01f;
    system->update(2.0f); // v = -11, crosses the floor within the step and bounces
    EXPECT_NEAR(rig.particle().Velocity.Z, 11.0f, 1e-4f);
    // Put just above the floor, then moved by the motion that follows the forces.
    EXPECT_NEAR(rig.particle().Position.Z, 0.3f + 11.0f, 1e-4f);
}

}  // namespace test_ParticleForceNodeTest
}  // namespace
