/*
 * Runs an emitter from the scene's animation pass: onAnimate places the node from its tracks, then
 * hands the elapsed milliseconds to update. That step works off the start delays, advances m_time,
 * emits a burst when the interval has passed, moves the particles on and refreshes the mesh
 * buffer. Placement and burst size are read from tracks at m_time, so a pause or a delay holds
 * them still. The box rebuilt in each step decides, through m_culled, whether the next pass
 * animates without being forced.
 */
#include "EffectEditor/Efflib/IEmitter.h"
#include "EffectEditor/Efflib/Affectors.h"
#include "EffectEditor/Efflib/EffInstance.h"
#include "EffectEditor/Efflib/EffMath.h"
#include "EffectEditor/Efflib/EffectImpl.h"
#include "EffectEditor/Efflib/IParticle.h"
#include "EffectEditor/Efflib/ParticleDesc.h"
#include "EffectEditor/Efflib/RibbonParticles.h"
#include "eng/scene/CSceneManager.h"
#include "eng/scene/ICameraSceneNode.h"

#include <algorithm>
#include <cmath>

using effmath::vec3;
using eng::core::CMatrix4;

namespace {

// A longer gap, as after a long stay out of view, is not played back: 5000 ms become one step of
// 33 ms, while 1500 ms are taken whole.
constexpr eng::u32 MaxFrameGapMs = 2000;
constexpr eng::u32 SubstituteFrameMs = 33;

bool nearlyIdentity(const CMatrix4<float>& m)
{
    for (int i = 0; i < 16; ++i) {
        // The diagonal of the 16 values sits at 0, 5, 10 and 15.
        const float expect = i % 5 == 0 ? 1.0f : 0.0f;
        if (std::fabs(m[i] - expect) > 0.000001f)
            return false;
    }
    return true;
}

double wrapDegrees(double a)
{
    // One turn of correction is enough for angles that come from atan2: -90 becomes 270.
    if (a < 0)
        a += 360;
    else if (a >= 360)
        a -= 360;
    return a;
}

// The engine's Euler-to-quaternion conversion (radians), in double precision.
eng::core::quaternion eulerQuaternion(double x, double y, double z)
{
    const double sr = std::sin(x * 0.5), cr = std::cos(x * 0.5);
    const double sp = std::sin(y * 0.5), cp = std::cos(y * 0.5);
    const double sy = std::sin(z * 0.5), cy = std::cos(z * 0.5);
    const double cpcy = cp * cy, spcy = sp * cy, cpsy = cp * sy, spsy = sp * sy;
    eng::core::quaternion q((float)(sr * cpcy - cr * spsy), (float)(cr * spcy + sr * cpsy),
                            (float)(cr * cpsy - sr * spcy), (float)(cr * cpcy + sr * spsy));
    return q.normalize();
}

} // namespace

IEmitter::IEmitter(EffectImpl* effect)
    : m_effect(effect), m_particleDesc(new ParticleDesc(this)), m_bbox(-0.4f, -0.4f, -0.4f, 0.4f, 0.4f, 0.4f)
{
    if (effect)
        effect->addChild(this);
    setAutomaticCulling(eng::scene::CULLING_FRUSTUM_BOX);
}

IEmitter::~IEmitter()
{
    // The effect counts its living copies against a limit, so a copy gives its place back here;
    // m_effect must still be alive.
    if (m_isCopy && m_effect)
        --m_effect->m_copies;
    releaseAllParticles();
    for (IAffector* affector : m_affectors)
        delete affector;
}

float IEmitter::GetFadeLevel() const
{
    return m_effect ? m_effect->m_fadeLevel : 1.0f;
}

// Culling is not looked at here, as onAnimate tests it before it calls update.
bool IEmitter::IsUpdating() const
{
    return m_forceUpdate || (m_effect && m_effect->m_forceUpdate) || isVisible();
}

void IEmitter::setPosition(const vec3& position)
{
    if (position != getPosition())
        ISceneNode::setPosition(position);
}

void IEmitter::onAnimate(eng::u32 timeMs)
{
    if (!getSceneManager())
        return;
    // m_culled dates from the end of the previous pass, so a node coming into view starts to
    // animate one pass later.
    const bool animated = (m_effect && m_effect->m_forceUpdate) || m_forceUpdate || (!m_culled && isVisible());
    if (animated) {
        if (!m_paused && m_type != 5)
            PlaceNode();
        ISceneNode::onAnimate(timeMs);
        if (!m_paused) {
            // The clock starts at the first step, not at the scene's start.
            eng::u32 dt = m_clockStarted ? timeMs - m_lastAnimateTime : 0;
            if (dt > MaxFrameGapMs)
                dt = SubstituteFrameMs;
            update(dt);
        }
        // Kept up during a pause too, so the first step afterwards covers one frame and not the
        // whole pause.
        m_lastAnimateTime = timeMs;
        m_clockStarted = true;
    }
    // Tested even when nothing was animated, or a culled node could never come back.
    m_culled = getSceneManager()->isCulled(getTransformedBoundingBox(), eng::scene::CULLING_FRUSTUM_BOX);
}

void IEmitter::PlaceNode()
{
    const CMatrix4<float> parent = Parent ? Parent->getAbsoluteTransformation() : CMatrix4<float>();
    const vec3 offset(m_positionX.getDataAtTime(m_time), m_positionY.getDataAtTime(m_time),
                      m_positionZ.getDataAtTime(m_time));
    // Taken once, at the first placement: an emitter that does not follow its parent keeps this
    // origin wherever the parent goes later.
    if (!m_startCaptured) {
        m_startCaptured = true;
        if (!nearlyIdentity(parent))
            m_startPosition = parent.getTranslation();
    }
    vec3 x;
    if (!m_followParent) {
        x = m_startPosition + offset;
    } else if (!m_moveNode) {
        x = parent.getTranslation() + offset;
    } else {
        setPosition(offset);
        // The new relative position must reach the absolute transformation before it is read back.
        updateAbsolutePosition(true);
        x = getAbsolutePosition();
    }
    const float angleZ = m_rotationZ.getDataAtTime(m_time);
    CMatrix4<float> m;
    if (m_type == 2 && m_faceCamera) {
        m = FaceCamera(angleZ);
    } else {
        m = effmath::EulerMatrix(m_rotationX.getDataAtTime(m_time), m_rotationY.getDataAtTime(m_time), angleZ);
        if (m_moveNode) {
            CMatrix4<float> turn = parent;
            // Only the parent's turn and scale are wanted here; the place is already settled in x.
            turn.setTranslation(vec3(0, 0, 0));
            m = turn * m;
        }
    }
    m.setTranslation(x);
    setFlag(NODE_BOX_STALE, true);
    setAbsoluteTransformation(m);
}

// Gives the orientation only, as PlaceNode overwrites the translation. The result also stays
// behind as the node's own rotation.
CMatrix4<float> IEmitter::FaceCamera(float angleZ)
{
    const eng::scene::ICameraSceneNode* camera = getSceneManager()->getActiveCamera();
    if (!camera)
        return CMatrix4<float>();
    vec3 v = effmath::Normalised(camera->getAbsolutePosition() - camera->getTarget());
    eng::core::quaternion q;
    if (angleZ != 0) {
        const float s = std::sin(angleZ * 0.5f);
        q.set(v.X * s, v.Y * s, v.Z * s, std::cos(angleZ * 0.5f));
    } else {
        const double yaw = wrapDegrees(std::atan2(v.X, v.Z) * 57.29577951308232);
        // The inner atan2 gives 0 to 180 degrees, measured from straight up. For v = (0, 0, 1) yaw
        // is 0 and pitch is 90 - 90 - 90 = -90.
        const double pitch = wrapDegrees(std::atan2(std::sqrt(v.X * v.X + v.Z * v.Z), v.Y) * 57.29577951308232 - 90) - 90;
        q = eulerQuaternion(pitch * 0.017453292f, yaw * 0.017453292f, 0);
        // Negating the vector part of a unit quaternion gives the opposite turn.
        q.set(-q.X, -q.Y, -q.Z, q.W);
    }
    setRotation(q);
    return getRelativeTransformation();
}

void IEmitter::update(eng::u32 dtMs)
{
    if (!IsUpdating())
        return;
    EffInstance::EmitterUpdated();
    const int dt = (int)dtMs;
    // What this delay overshoots is dropped: 50 ms in steps of 33 end at -16, and the next step
    // goes on as usual.
    if (m_delayTime > 0) {
        m_delayTime -= dt;
        return;
    }
    const int delay = FramesToMs(m_startFrame);
    // Here the overshoot is kept: a delay of 100 ms in steps of 33 reaches 132, so m_time starts
    // at 32.
    if (m_delayElapsed < delay) {
        m_delayElapsed += dt;
        if (m_delayElapsed > delay)
            m_time += m_delayElapsed - delay;
        return;
    }
    m_time += dt;
    if (m_type == 5) {
        updateAlphaAnimation();
        return;
    }
    if (!EmissionOver()) {
        // At most one burst per step, with no catching up: a step of 350 ms at an interval of 100
        // ms still gives one. The large negative start value of m_lastEmitTime lets the first
        // burst through at once.
        if (!m_emissionPaused && m_time - m_lastEmitTime > FramesToMs(m_emitInterval))
            Emit();
    } else if (m_killAtEnd) {
        EndEmission();
        return;
    }
    // Must come before UpdateParticles, which grows the box again from this smallest size.
    m_bbox.reset(-0.4f, -0.4f, -0.4f);
    m_bbox.addInternalPoint(0.4f, 0.4f, 0.4f);
    for (IAffector* affector : m_affectors)
        if (affector->m_enabled)
            affector->update(m_time, this);
    UpdateParticles(dtMs);
    UpdateMeshBuffer();
    m_cameraDirty = true;
}

bool IEmitter::EmissionOver() const
{
    // A duration of -1 sets no end, so m_emitting alone decides then.
    return !m_emitting || (m_duration != -1 && (float)m_time >= (float)m_duration * k_frameMs);
}

void IEmitter::EndEmission()
{
    m_meshBuffer = nullptr;
    for (IParticle* particle : m_particles) {
        particle->m_dead = true;
        // Dead particles get no further updates, so their child emitters have to be taken away
        // here.
        particle->DestroyEmitters();
    }
}

void IEmitter::Emit()
{
    // No burst can give more particles than an emitter holds.
    const int n = std::clamp(ClampToInt(m_emitCount.getDataAtTime(m_time)), 0, k_maxEmitterParticles);
    m_bursting = true;
    m_allAliveInBurst = false;
    for (int i = 0; i < n; ++i) {
        IParticle* particle = emitByType();
        // A refused particle (all held particles alive, or a kind that emits nothing) leaves
        // every later one of the burst refused as well: each try would scan them all again.
        if (!particle)
            break;
        m_lastEmitted = particle;
    }
    m_bursting = false;
    m_allAliveInBurst = false;
    RecreateMeshBuffer();
    m_lastEmitTime = m_time;
}

IParticle* IEmitter::emitByType()
{
    switch (m_type) {
    case 0:
        return emit_point();
    case 1:
        return emit_sphere();
    case 2:
    case 3:
        return emit_disc();
    default:
        // Shape 5 emits nothing; an unknown shape neither.
        return nullptr;
    }
}

void IEmitter::UpdateParticles(eng::u32 dtMs)
{
    if (m_particleDesc->m_particleType == 4)
        return OrderedUpdateParticles<ParticleLineStripe>(dtMs);
    if (m_particleDesc->m_particleType == 5)
        return OrderedUpdateParticles<ParticleLineStripeBillboard>(dtMs);
    for (IParticle* particle : m_particles) {
        if (particle->m_dead)
            continue;
        particle->update(dtMs);
        for (IAffector* affector : m_affectors)
            if (affector->m_enabled)
                affector->affect(particle, dtMs);
        particle->UpdateEmitterBBox(m_bbox);
    }
}

// The vectors are kept until update marks them stale, and a viewOnly call also counts as fresh.
// Callers must agree on viewOnly between two updates, or m_halfRight and m_halfUp keep their old
// values.
bool IEmitter::PrepareCameraVectors(bool viewOnly)
{
    if (!m_cameraDirty)
        return true;
    eng::scene::CSceneManager* scene = getSceneManager();
    const eng::scene::ICameraSceneNode* camera = scene ? scene->getActiveCamera() : nullptr;
    if (!camera)
        return false;
    vec3 f = effmath::Normalised(camera->getTarget() - camera->getAbsolutePosition());
    vec3 up = camera->getUpVector();
    if (m_particleDesc->m_rotateWithEmitter) {
        const CMatrix4<float>& m = getAbsoluteTransformation();
        const vec3 ax = effmath::Normalised(vec3(m[0], m[1], m[2]));
        const vec3 ay = effmath::Normalised(vec3(m[4], m[5], m[6]));
        const vec3 az = effmath::Normalised(vec3(m[8], m[9], m[10]));
        const auto toLocal = [&](const vec3& v) {
            return vec3(v.dotProduct(ax) + m[3], v.dotProduct(ay) + m[7], v.dotProduct(az) + m[11]);
        };
        f = toLocal(f);
        up = toLocal(up);
    }
    m_viewDir = f;
    if (!viewOnly) {
        vec3 s = f.crossProduct(up);
        // A view along the up vector leaves no cross product, so another axis is made from up: (0,
        // 1, 0) becomes (1, 0, 0).
        if (s.X == 0 && s.Y == 0 && s.Z == 0)
            s.set(up.Y, up.X, up.Z);
        s = effmath::Normalised(s);
        // Half a unit long, so that scaling by a full width or height gives the distance from a
        // quad's middle to its edge.
        m_halfRight = s * 0.5f;
        m_halfUp = effmath::Normalised(f.crossProduct(s)) * 0.5f;
    }
    m_cameraDirty = false;
    return true;
}

// Judged by the clock alone, without looking for live particles. Duration 30, start frame 10 and
// life 20 make 60 frames, or 40 with m_killAtEnd.
bool IEmitter::IsFinished() const
{
    if (m_emitting && m_duration == -1)
        return false;
    // Frame counts come from files: their sum is taken wide.
    const long long frames = (long long)m_duration + m_startFrame + (m_killAtEnd ? 0 : m_particleDesc->m_life);
    return (float)m_time >= (float)frames * k_frameMs;
}

void IEmitter::Stop()
{
    m_emitting = false;
    // IsFinished needs an end to count from, so an endless emitter gets the present time. A finite
    // duration stays, and with it the planned finish.
    if (m_duration == -1)
        m_duration = (int)((float)m_time * k_msToFrame);
}

// Holds the clock and the particles, down through the child emitters. Copies carried by particles
// hang under the effect and are not reached from here.
void IEmitter::SetPaused(bool paused)
{
    m_paused = paused;
    for (ISceneNode* child = Children.front(); child; child = child->SiblingLink.Next)
        if (IEmitter* emitter = dynamic_cast<IEmitter*>(child))
            emitter->SetPaused(paused);
}

// Stops new bursts only, unlike SetPaused: time runs on and living particles keep moving.
void IEmitter::PauseEmitter(bool paused)
{
    m_emissionPaused = paused;
    for (ISceneNode* child = Children.front(); child; child = child->SiblingLink.Next)
        if (IEmitter* emitter = dynamic_cast<IEmitter*>(child))
            emitter->PauseEmitter(paused);
}

// Takes ownership: the destructor deletes each entry, so an affector may be added only once and to
// one emitter.
void IEmitter::AddAffector(IAffector* affector)
{
    if (affector)
        m_affectors.push_back(affector);
}
