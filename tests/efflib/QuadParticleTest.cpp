/*
 * Checks the four corners that quad particles compute for each particle type: camera-facing, free,
 * and two stretched along the velocity. Each corner is the position plus or minus a half-width
 * vector R and a half-height vector U. The emitter caches the camera's half vectors and shares
 * them among its particles, so the tests also cover when that cache is renewed.
 */
#include "support/ResFileManagerListener.h"
#include "EfflibRig.h"

#include <gtest/gtest.h>

using efftest::Rig;
using V3 = eng::core::vector3d<float>;

namespace {

void expectNear(const V3& got, const V3& want, const char* what)
{
    EXPECT_NEAR(got.X, want.X, 1e-5f) << what;
    EXPECT_NEAR(got.Y, want.Y, 1e-5f) << what;
    EXPECT_NEAR(got.Z, want.Z, 1e-5f) << what;
}

// The type goes into the emitter's description before emit, which creates the particle from it.
// The closing update rebuilds the corners, since position and speed are set only after emit.
IParticle* quad(IEmitter* e, int type, const V3& at, const V3& speed = V3(0, 0, 0))
{
    e->m_particleDesc->SetParticleType(type);
    IParticle* p = e->emit();
    p->m_position = at;
    p->m_speed = speed;
    // Updates of 0 ms keep the particle in place.
    p->update(0);
    return p;
}

} // namespace

TEST(QuadParticleTest, BillboardFacesTheCamera)
{
    Rig rig;
    IEmitter* e = rig.MakeEmitter(0);
    IParticle* p = quad(e, 0, V3(1, 2, 3));
    expectNear(e->m_halfRight, V3(-0.5f, 0, 0), "half right");
    expectNear(e->m_halfUp, V3(0, -0.5f, 0), "half up");
    // For a quad 2 wide and 2 high, R is (-1, 0, 0) and U is (0, -1, 0). Vertex 0 is position - R
    // - U, so (1, 2, 3) gives (2, 3, 3); vertex 3 adds both and vertex 1 adds only R.
    expectNear(p->m_firstVertex[0].Pos, V3(2, 3, 3), "vertex 0");
    expectNear(p->m_firstVertex[3].Pos, V3(0, 1, 3), "vertex 3");
    expectNear(p->m_firstVertex[1].Pos, V3(0, 3, 3), "vertex 1");
}

TEST(QuadParticleTest, AnchorsMoveTheQuadAgainstItsPosition)
{
    Rig rig;
    IEmitter* e = rig.MakeEmitter(0);
    // Anchor 0 centres the quad, 1 shifts it by +R or +U and 2 by -R or -U. With (2, 2) vertex 3
    // lands exactly on the position.
    const struct {
        int x, y;
        V3 v0, v3;
    } cases[] = {
        {0, 0, V3(1, 1, 0), V3(-1, -1, 0)},
        {1, 0, V3(0, 1, 0), V3(-2, -1, 0)},
        {2, 2, V3(2, 2, 0), V3(0, 0, 0)},
        {0, 1, V3(1, 0, 0), V3(-1, -2, 0)},
    };
    IParticle* p = quad(e, 0, V3(0, 0, 0));
    for (const auto& c : cases) {
        e->m_particleDesc->m_anchorX = c.x;
        e->m_particleDesc->m_anchorY = c.y;
        p->update(0);
        expectNear(p->m_firstVertex[0].Pos, c.v0, "vertex 0");
        expectNear(p->m_firstVertex[3].Pos, c.v3, "vertex 3");
    }
}

// m_cameraDirty drives the cache: the first particle to update recomputes the vectors and clears
// the flag, later ones reuse them, and the emitter's update sets it again.
TEST(QuadParticleTest, CameraVectorsAreMadeOncePerEmitterUpdate)
{
    Rig rig;
    IEmitter* e = rig.MakeEmitter(2);
    e->update(33);
    EXPECT_TRUE(e->m_cameraDirty) << "set again at the end of each update";
    e->m_particles[0]->update(0);
    EXPECT_FALSE(e->m_cameraDirty);
    // The camera turns: the second particle still uses the vectors of this frame.
    rig.camera->setPosition(V3(-10, 0, 0));
    rig.camera->updateAbsolutePosition();
    e->m_particles[1]->update(0);
    EXPECT_EQ(e->m_halfRight, V3(-0.5f, 0, 0));
    // Without a camera the vertices stay where they were.
    IParticle* p = e->m_particles[0];
    const V3 before = p->m_firstVertex[0].Pos;
    rig.scene->setActiveCamera(nullptr);
    // Without the flag the particle would use the cached vectors and never ask for a camera.
    e->m_cameraDirty = true;
    p->m_position.set(5, 5, 5);
    p->update(0);
    EXPECT_EQ(p->m_firstVertex[0].Pos, before);
}

TEST(QuadParticleTest, SpinTurnsTheBillboardAboutTheViewDirection)
{
    Rig rig;
    IEmitter* e = rig.MakeEmitter(0);
    // Set before the particle is emitted, because init copies the angles into it.
    e->m_particleDesc->m_angleZ = (float)M_PI / 2;
    IParticle* p = quad(e, 0, V3(0, 0, 0));
    // R = (-1, 0, 0) turned a quarter about +Z is (0, -1, 0); U = (0, -1, 0) becomes (1, 0, 0).
    expectNear(p->m_firstVertex[0].Pos, V3(-1, 1, 0), "vertex 0");
}

TEST(QuadParticleTest, FreeParticleLiesFlatAtZeroAngles)
{
    Rig rig;
    IEmitter* e = rig.MakeEmitter(0);
    IParticle* p = quad(e, 1, V3(1, 1, 1));
    // Both corners keep Y = 1, so the quad lies in the XZ plane, one unit to each side, wherever
    // the camera looks.
    expectNear(p->m_firstVertex[0].Pos, V3(0, 1, 0), "vertex 0");
    expectNear(p->m_firstVertex[3].Pos, V3(2, 1, 2), "vertex 3");
}

// The velocity gives only the direction of the height: at speed 10 the quad is still 4 long. The
// sign of the width is left open, hence the absolute values.
TEST(QuadParticleTest, DirectionalParticlesStretchAlongTheirVelocity)
{
    Rig rig;
    IEmitter* e = rig.MakeEmitter(0);
    e->m_particleDesc->m_height.SetConstant(4.0f);
    IParticle* p = quad(e, 3, V3(0, 0, 0), V3(0, 10, 0));
    // U = (0, -2, 0), width along X.
    expectNear(p->m_firstVertex[0].Pos - p->m_firstVertex[2].Pos, V3(0, 4, 0), "height");
    const V3 width = p->m_firstVertex[1].Pos - p->m_firstVertex[0].Pos;
    EXPECT_NEAR(std::fabs(width.X), 2.0f, 1e-5f);
    EXPECT_NEAR(width.Y, 0.0f, 1e-5f);

    IEmitter* free = rig.MakeEmitter(0);
    free->m_particleDesc->m_height.SetConstant(4.0f);
    IParticle* q = quad(free, 2, V3(0, 0, 0), V3(10, 0, 0));
    expectNear(q->m_firstVertex[0].Pos - q->m_firstVertex[2].Pos, V3(4, 0, 0), "height along +X");
    const V3 across = q->m_firstVertex[1].Pos - q->m_firstVertex[0].Pos;
    EXPECT_NEAR(std::fabs(across.Z), 2.0f, 1e-5f) << "width across the velocity and world up";
    // At rest the quad has no height.
    IParticle* still = quad(free, 2, V3(0, 0, 0));
    expectNear(still->m_firstVertex[0].Pos, still->m_firstVertex[2].Pos, "zero height");
}
