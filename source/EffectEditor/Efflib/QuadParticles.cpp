/*
 * Turns each living quad particle into four corner vertices on every update. The classes first run
 * the base update, then derive two half axes from the camera, the velocity or the particle's own
 * angles, and pass them to WriteCorners. The weapon trail differs: it fixes its corners once in
 * init, from two scene nodes and the previous particle's edge, and afterwards only slides its
 * texture. A particle without vertices still gets its base update but skips the geometry.
 */
#include "EffectEditor/Efflib/QuadParticles.h"
#include "EffectEditor/Efflib/EffMath.h"
#include "EffectEditor/Efflib/IEmitter.h"
#include "EffectEditor/Efflib/ParticleDesc.h"

#include <algorithm>

using effmath::vec3;

const char* const dummy_stripe_begin = "Dummy_Weapon_Start";
const char* const dummy_stripe_end = "Dummy_Weapon_End";

namespace {

// S, or (S.y, S.x, S.z) of the substitute when S is zero, normalised.
vec3 sideOf(const vec3& s, const vec3& substitute)
{
    // The cross product vanishes when the velocity runs along the other vector. A velocity
    // direction of (0, 1, 0) then gives the side (1, 0, 0).
    if (s.X == 0 && s.Y == 0 && s.Z == 0)
        return effmath::Normalised(vec3(substitute.Y, substitute.X, substitute.Z));
    return effmath::Normalised(s);
}

float spinZ(const IParticle& p, const ParticleDesc& desc, int age)
{
    // The track gives the whole turn at this age, not an increment, so nothing accumulates between
    // updates.
    return p.m_angle.Z + desc.m_spinZ.getDataAtTime(age) * p.m_spinFactor.Z;
}

// Texture u slides towards 0 by a fixed step per update.
constexpr float TrailUStep = 0.0721875f;

} // namespace

void ParticleBillboard::update(eng::u32 dtMs)
{
    IParticle::update(dtMs);
    if (!m_firstVertex || !m_emitter->PrepareCameraVectors(false))
        return;
    const ParticleDesc& desc = *m_emitter->m_particleDesc;
    m_rotation.Z = spinZ(*this, desc, m_age);
    // m_halfRight and m_halfUp already contain the half, so the full width and height go in.
    // Turning both by the same angle about the view direction keeps the quad facing the camera.
    const vec3 r = effmath::TurnAbout(m_emitter->m_viewDir, m_rotation.Z, m_emitter->m_halfRight * CurrentWidth());
    const vec3 u = effmath::TurnAbout(m_emitter->m_viewDir, m_rotation.Z, m_emitter->m_halfUp * CurrentHeight());
    WriteCorners(r, u);
}

void ParticleDirectional::update(eng::u32 dtMs)
{
    IParticle::update(dtMs);
    if (!m_firstVertex || !m_emitter->PrepareCameraVectors(true))
        return;
    const ParticleDesc& desc = *m_emitter->m_particleDesc;
    m_rotation.Z = spinZ(*this, desc, m_age);
    const vec3 d = effmath::Normalised(m_speed);
    const vec3 s = sideOf(m_emitter->m_viewDir.crossProduct(d), d);
    // The side is a unit vector here, so the half is applied explicitly, unlike in
    // ParticleBillboard.
    const vec3 r = effmath::TurnAbout(m_emitter->m_viewDir, m_rotation.Z, s * (CurrentWidth() * 0.5f));
    const vec3 u = effmath::TurnAbout(m_emitter->m_viewDir, m_rotation.Z, -d * (CurrentHeight() * 0.5f));
    WriteCorners(r, u);
}

void ParticleDirectionalFree::update(eng::u32 dtMs)
{
    IParticle::update(dtMs);
    if (!m_firstVertex)
        return;
    const ParticleDesc& desc = *m_emitter->m_particleDesc;
    m_rotation.Z = spinZ(*this, desc, m_age);
    const vec3 d = effmath::Normalised(m_speed);
    // The spin turns world up about the flight direction before the side is taken from it, so the
    // quad rolls around its velocity and its height stays along it.
    const vec3 up = effmath::TurnAbout(d, m_rotation.Z, vec3(0, 1, 0));
    const vec3 s = sideOf(up.crossProduct(d), d);
    WriteCorners(s * (CurrentWidth() * 0.5f), -d * (CurrentHeight() * 0.5f));
}

void ParticleFree::update(eng::u32 dtMs)
{
    IParticle::update(dtMs);
    if (!m_firstVertex)
        return;
    const ParticleDesc& desc = *m_emitter->m_particleDesc;
    UpdateRotation(desc);
    const eng::core::CMatrix4<float> m = effmath::EulerMatrix(m_rotation.X, m_rotation.Y, m_rotation.Z);
    // Width lies on the local x axis and height on the local z axis, so with all angles zero the
    // quad lies flat in the XZ plane.
    WriteCorners(effmath::Rotate33(m, vec3(CurrentWidth() * 0.5f, 0, 0)),
                 effmath::Rotate33(m, vec3(0, 0, CurrentHeight() * 0.5f)));
}

void ParticleStripe::init(const ParticleDesc& desc)
{
    IParticle::init(desc);
    if (!m_firstVertex)
        return;
    eng::scene::ISceneNode* root = m_emitter->getParent();
    eng::scene::ISceneNode* begin = root ? root->getSceneNodeFromName(dummy_stripe_begin) : nullptr;
    eng::scene::ISceneNode* end = root ? root->getSceneNodeFromName(dummy_stripe_end) : nullptr;
    // Grows by 0.00125 per unit of emitter time: 400 gives 0.5, and from 800 on it stays at 1.
    const float u = std::min(1.0f, (float)m_emitter->m_time * 0.0625f * 0.02f);
    // Without the weapon or its dummies the trail is a zero-width quad at the emitter.
    const vec3 at = m_emitter->getAbsolutePosition();
    if (!begin || !end)
        eng::os::Printer::log("weapon trail without its node or dummies", eng::ELL_DEBUG);
    // Vertices 2 and 3 are this particle's own edge, 0 and 1 the edge shared with the previous
    // quad.
    EffVertex* v = m_firstVertex;
    v[2].Pos = begin ? begin->getAbsolutePosition() : at;
    v[2].U = u;
    v[2].V = 0;
    v[3].Pos = end ? end->getAbsolutePosition() : at;
    v[3].U = u;
    v[3].V = 1;
    IParticle* previous = m_emitter->m_lastEmitted;
    if (previous && previous != this && previous->m_firstVertex) {
        // Whole vertices are copied, so the shared edge also takes over the texture u as far as it
        // has already slid.
        v[0] = previous->m_firstVertex[2];
        v[1] = previous->m_firstVertex[3];
    } else {
        // Without a predecessor both edges coincide and the first quad has no area.
        v[0] = v[2];
        v[1] = v[3];
    }
}

void ParticleStripe::update(eng::u32 dtMs)
{
    IParticle::update(dtMs);
    if (!m_firstVertex)
        return;
    EffVertex* v = m_firstVertex;
    // An edge that starts at u = 0.5 reaches 0 on the seventh update and stays there.
    const float low = std::max(0.0f, v[0].U - TrailUStep);
    const float high = std::max(0.0f, v[2].U - TrailUStep);
    v[0].U = v[1].U = low;
    v[2].U = v[3].U = high;
}
