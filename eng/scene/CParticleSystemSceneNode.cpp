/*
 * Runs a particle node: each step takes new particles from the emitter, lets the affectors change
 * them, moves them, drops the expired ones and refits the bounding box. onAnimate starts a step,
 * doParticleSystem fixes its order, and emit and moveAndExpire work on the shared Particles vector
 * and Box. Emitters and affectors are reference counted, and the node holds one reference for its
 * emitter and one per affector entry. Saving and loading depend on attribute order, because an
 * emitter or affector type is followed by that object's own attributes. The create functions only
 * build objects, which take effect once set or added.
 */
#include "eng/scene/CParticleSystemSceneNode.h"

#include "eng/io/IAttributes.h"
#include "eng/os/Timer.h"
#include "eng/scene/CParticleAffectors.h"
#include "eng/scene/CParticleEmitters.h"
#include "eng/scene/CSceneManager.h"
#include "eng/scene/IAnimatedMeshSceneNode.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace eng {
namespace scene {

// Combines the sines and cosines of the half angles, one pair per axis. No rotation gives sines of
// 0 and cosines of 1, hence (0, 0, 0, 1); a half turn about X alone gives about (1, 0, 0, 0).
core::quaternion particleRotationFromEuler(const core::vector3d<f32>& radians)
{
    const f64 sx = std::sin(radians.X * 0.5), cx = std::cos(radians.X * 0.5);
    const f64 sy = std::sin(radians.Y * 0.5), cy = std::cos(radians.Y * 0.5);
    const f64 sz = std::sin(radians.Z * 0.5), cz = std::cos(radians.Z * 0.5);
    core::quaternion q((f32)(sx * cy * cz - cx * sy * sz), (f32)(cx * sy * cz + sx * cy * sz),
                       (f32)(cx * cy * sz - sx * sy * cz), (f32)(cx * cy * cz + sx * sy * sz));
    // Narrowing to f32 can leave the length slightly off 1, so the quaternion is rescaled unless
    // its squared length is exactly 1.
    if (q.dotProduct(q) != 1.0f)
        q.normalize();
    return q;
}

// The bool is ignored. A LastEmitTime of 0 marks a node that has not been stepped, and the box
// stays the cube from -1 to 1 until a step has particles to bound.
CParticleSystemSceneNode::CParticleSystemSceneNode(bool, s32 id, const core::vector3d<f32>& position,
                                                   const core::vector3d<f32>& rotation,
                                                   const core::vector3d<f32>& scale)
    : IParticleSystemSceneNode(id, position, rotation, scale), Emitter(nullptr), ParticleSize(5, 5),
      LastEmitTime(0), Box(-1, -1, -1, 1, 1, 1), BillboardType(EPBT_DEFAULT), ParticlesAreGlobal(true),
      Transparency(1.0f)
{
}

// Gives back the references taken by setEmitter and addAffector; objects that others also hold
// live on.
CParticleSystemSceneNode::~CParticleSystemSceneNode()
{
    setEmitter(nullptr);
    removeAllAffectors();
}

void CParticleSystemSceneNode::setEmitter(IParticleEmitter* emitter)
{
    // Grabbing before dropping matters when the same emitter is set again: a count of 1 goes to 2
    // and back to 1, where the reverse order would reach 0 and destroy the object in between.
    if (emitter)
        emitter->grab();
    if (Emitter)
        Emitter->drop();
    Emitter = emitter;
}

// Null is ignored. Adding the same affector twice stores two entries with a reference each and
// applies it twice per step.
void CParticleSystemSceneNode::addAffector(IParticleAffector* affector)
{
    if (!affector)
        return;
    affector->grab();
    Affectors.push_back(affector);
}

void CParticleSystemSceneNode::removeAllAffectors()
{
    for (IParticleAffector* a : Affectors)
        a->drop();
    Affectors.clear();
}

boost::intrusive_ptr<video::CMaterial>& CParticleSystemSceneNode::getMaterial(u32) { return Material; }

// Queues the node under its material only while particles are alive. An empty node, or one without
// a scene manager, is not queued, and the result is true either way.
bool CParticleSystemSceneNode::onRegisterSceneNode()
{
    if (!Particles.empty() && SceneManager)
        SceneManager->registerNodeForRendering(this, Material, (void*)1, RENDER_PASS_AUTOMATIC, nullptr,
                                               NODE_RENDERING_LAYER);
    return true;
}

// Particles run on os::Timer rather than on timeMs, which goes only to the base class. No step is
// made while the timer is stopped, so particles neither move nor expire then.
void CParticleSystemSceneNode::onAnimate(u32 timeMs)
{
    ISceneNode::onAnimate(timeMs);
    if (!os::Timer::isStopped())
        doParticleSystem(os::Timer::getTime());
}

// Asks the emitter for the particles due in timeDiff and appends transformed copies to Particles.
// The caller must have checked that Emitter is set.
void CParticleSystemSceneNode::emit(u32 now, u32 timeDiff)
{
    SParticle* array = nullptr;
    const s32 made = Emitter->emitt(now, timeDiff, array);
    if (made <= 0 || !array)
        return;
    // This is the one place that adds to Particles, so its size never exceeds MaxParticles and the
    // subtraction cannot wrap below zero. With 16240 alive and 25 made, 10 are taken and the other
    // 15 are discarded.
    const u32 n = std::min((u32)made, MaxParticles - (u32)Particles.size());
    const core::CMatrix4<f32>& m = AbsoluteTransformation;
    for (u32 i = 0; i < n; ++i) {
        SParticle p = array[i];
        const core::vector3d<f32> v = p.startVelocity;
        // The start velocity is a direction, so it gets the rotation and scale of the matrix but
        // not its translation. With no rotation and a scale of 2, (0, 0.03, 0) becomes (0, 0.06,
        // 0).
        p.startVelocity.set(v.X * m[0] + v.Y * m[4] + v.Z * m[8], v.X * m[1] + v.Y * m[5] + v.Z * m[9],
                            v.X * m[2] + v.Y * m[6] + v.Z * m[10]);
        // Global particles get their world position once, at birth; otherwise the position remains
        // in node space.
        if (ParticlesAreGlobal)
            m.transformVect(p.position);
        Particles.push_back(p);
    }
}

// Moves the survivors, widens Box around their new positions and removes the expired. Particles
// emitted in this same step are moved by the full timeDiff too.
void CParticleSystemSceneNode::moveAndExpire(u32 now, u32 timeDiff)
{
    const f32 dt = (f32)timeDiff;
    // One stable pass: survivors move down over the expired ones.
    auto out = Particles.begin();
    for (auto in = Particles.begin(); in != Particles.end(); ++in) {
        // The comparison is strict: a particle with deathTime 5000 is still moved and kept at 5000
        // and goes at 5001. Expired ones are skipped before the box grows, so they do not widen
        // it.
        if (in->deathTime < now)
            continue;
        // Velocity is distance per timer unit: 0.03 over a timeDiff of 16 moves the particle by
        // 0.48.
        in->position += in->velocity * dt;
        Box.addInternalPoint(in->position);
        // Until the first expired particle both iterators point to the same element, and copying
        // it onto itself is skipped. With A, an expired B and C, C is copied into B's slot and one
        // element is left over for erase.
        if (out != in)
            *out = *in;
        ++out;
    }
    Particles.erase(out, Particles.end());
}

// The order is emit, affect, move and expire, then refit the box. New particles are therefore
// affected in the step that creates them, and affectors also see particles about to be removed.
void CParticleSystemSceneNode::doParticleSystem(u32 now)
{
    // The first call only records the time; otherwise timeDiff would span everything from 0 to now
    // and the emitter would be asked for all of it at once. A now of 0 leaves the mark in place,
    // so the next call counts as the first again.
    if (LastEmitTime == 0) {
        LastEmitTime = now;
        return;
    }
    // Unsigned subtraction stays right when the timer wraps: from 0xFFFFFFF0 to 0x10 gives 32.
    const u32 timeDiff = now - LastEmitTime;
    // Updated even when nothing is emitted, so a node that was hidden does not make up for that
    // time in one burst when it is shown again.
    LastEmitTime = now;
    // Hiding the node or a maximum rate of 0 stops new particles only; those alive are still
    // simulated below.
    if (Emitter && isVisible() && Emitter->getMaxParticlesPerSecond() != 0)
        emit(now, timeDiff);
    if (Particles.empty())
        return;
    // Affectors get the raw array and its count, so they can change particles in place but not add
    // or remove any.
    for (IParticleAffector* a : Affectors)
        a->affect(now, Particles.data(), (u32)Particles.size());
    const core::CMatrix4<f32>& m = AbsoluteTransformation;
    // The box starts as a single point at the node's own position, in the space the particles are
    // kept in, so it has a defined place even if every particle expires in this step.
    const core::vector3d<f32> origin = ParticlesAreGlobal ? m.getTranslation() : core::vector3d<f32>(0, 0, 0);
    Box.reset(origin);
    moveAndExpire(now, timeDiff);
    // Box so far covers only positions, so it is padded on each side by half the longer particle
    // edge: a size of 4 by 10 adds 5.
    const f32 grow = std::max(ParticleSize.Width, ParticleSize.Height) * 0.5f;
    Box.MaxEdge += core::vector3d<f32>(grow, grow, grow);
    Box.MinEdge -= core::vector3d<f32>(grow, grow, grow);
    // Global positions gave a world-space box, so it is taken back to node space through the
    // inverse of the node's transformation. Local particles need no conversion.
    if (ParticlesAreGlobal) {
        core::CMatrix4<f32> inverse(core::CMatrix4<f32>::EM4CONST_NOTHING);
        // A transformation with a scale of 0 on some axis has no inverse; the matrix is then
        // filled with zeros so that the box is not computed from whatever getInverse left behind.
        if (!m.getInverse(inverse))
            for (u32 i = 0; i < 16; ++i)
                inverse[i] = 0;
        inverse.transformBoxEx(Box);
    }
}

// Writes the node's values, the emitter type with its attributes, then each affector type with its
// attributes. Live particles are not saved.
void CParticleSystemSceneNode::serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const
{
    ISceneNode::serializeAttributes(out, options);
    if (!out)
        return;
    out->addBool("GlobalParticles", ParticlesAreGlobal);
    out->addFloat("ParticleWidth", ParticleSize.Width);
    out->addFloat("ParticleHeight", ParticleSize.Height);
    // EPET_COUNT stands for no emitter; makeEmitter has no case for it and returns null.
    out->addEnum("Emitter", Emitter ? (s32)Emitter->getType() : (s32)EPET_COUNT, ParticleEmitterTypeNames);
    if (Emitter)
        Emitter->serializeAttributes(out, options);
    for (IParticleAffector* a : Affectors) {
        out->addEnum("Affector", (s32)a->getType(), ParticleAffectorTypeNames);
        a->serializeAttributes(out, nullptr);
    }
    // The editor gets one more entry, of type EPAT_NONE, at the end. On loading, makeAffector
    // returns null for it and the entry is skipped.
    if (options && (options->Flags & io::SAttributeReadWriteOptions::EARWF_FOR_EDITOR))
        out->addEnum("Affector", (s32)EPAT_NONE, ParticleAffectorTypeNames);
}

namespace {

// The affector a saved type names, with the defaults it is read over; null for the others.
IParticleAffector* makeAffector(s32 type)
{
    // The object carries the reference from its creation, which the caller must drop after handing
    // it to addAffector.
    switch (type) {
    case EPAT_FADE_OUT:
        return new CParticleFadeOutAffector(video::SColor(0x00000000), 1000);
    case EPAT_GRAVITY:
        return new CParticleGravityAffector(core::vector3d<f32>(0, -0.03f, 0), 1000);
    case EPAT_SIZE:
        return new CParticleSizeAffector(1.0f, 0, 1000, 0);
    case EPAT_SPIN:
        return new CParticleSpinAffector(1000, 0);
    default:
        return nullptr;
    }
}

// The emitter a saved type names, with the defaults it is read over; null for the others.
IParticleEmitter* makeEmitter(s32 type)
{
    const core::vector3d<f32> direction(0, 0.03f, 0);
    const video::SColor black(0xFF000000), white(0xFFFFFFFF);
    if (type == EPET_BOX)
        return new CParticleBoxEmitter(core::aabbox3d<f32>(-10, 0, -10, 5, 30, 10), direction, 5, 10, black, white,
                                       2000, 4000, 0);
    if (type == EPET_POINT)
        return new CParticlePointEmitter(direction, 5, 10, black, white, 2000, 4000, 0);
    return nullptr;
}

} // namespace

// Data without an Emitter entry changes only the base class state and the three values read first;
// the current emitter and affectors stay.
void CParticleSystemSceneNode::deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options)
{
    ISceneNode::deserializeAttributes(in, options);
    if (!in)
        return;
    ParticlesAreGlobal = in->getBool("GlobalParticles");
    ParticleSize.Width = in->getFloat("ParticleWidth");
    ParticleSize.Height = in->getFloat("ParticleHeight");
    const s32 emitterAt = in->findAttribute("Emitter");
    if (emitterAt == -1)
        return;
    // The old emitter is dropped first because the next line assigns the pointer directly. No grab
    // is needed there, as new already gives the one reference the node keeps.
    setEmitter(nullptr);
    Emitter = makeEmitter(in->getEnum("Emitter", ParticleEmitterTypeNames));
    // Affectors follow the emitter's own attributes, whatever the emitter.
    s32 i = emitterAt + 1;
    if (Emitter) {
        const s32 last = Emitter->deserializeAttributes(0, in, nullptr);
        // The emitter's result is taken as the last index it read, and max keeps the scan from
        // going back before the entry after Emitter. With Emitter at 10, a result of 20 continues
        // at 21 and a result of 0 at 11.
        i = std::max(i, last + 1);
    }
    removeAllAffectors();
    while (i >= 0 && (u32)i < in->getAttributeCount()) {
        const char* name = in->getAttributeName(i);
        if (!name || std::strcmp(name, "Affector") != 0)
            break;
        IParticleAffector* affector = makeAffector(in->getEnum(i, ParticleAffectorTypeNames));
        // Stepping past the type entry before the null test keeps an unsupported type from being
        // read forever. Unlike the emitter's result, the affector's is used directly as the next
        // index.
        ++i;
        if (!affector)
            continue;
        i = affector->deserializeAttributes(i, in, options);
        addAffector(affector);
        // The list took its own reference in addAffector, so the one from creation is released
        // here.
        affector->drop();
    }
}

// Makes a new emitter with the same settings by testing for each concrete class. Returns null when
// there is no emitter or it does not derive from CParticleEmitterBase; otherwise the caller owns
// the reference.
IParticleEmitter* CParticleSystemSceneNode::cloneEmitter() const
{
    // The create functions are not const, though they change nothing in this node, so the cast is
    // needed to call them.
    CParticleSystemSceneNode& self = const_cast<CParticleSystemSceneNode&>(*this);
    const CParticleEmitterBase* e = dynamic_cast<const CParticleEmitterBase*>(Emitter);
    if (!e)
        return nullptr;
    const core::vector3d<f32>& dir = e->getDirection();
    const u32 minRate = e->getMinParticlesPerSecond(), maxRate = e->getMaxParticlesPerSecond();
    const video::SColor minColor = e->getMinStartColor(), maxColor = e->getMaxStartColor();
    const u32 minLife = e->getMinLifeTime(), maxLife = e->getMaxLifeTime();
    const s32 angle = e->getMaxAngleDegrees();
    if (auto* b = dynamic_cast<const CParticleBoxEmitter*>(e))
        return self.createBoxEmitter(b->getBox(), dir, minRate, maxRate, minColor, maxColor, minLife, maxLife, angle);
    if (auto* c = dynamic_cast<const CParticleCylinderEmitter*>(e))
        return self.createCylinderEmitter(c->getCenter(), c->getRadius(), c->getNormal(), c->getLength(),
                                          c->getOutlineOnly(), dir, minRate, maxRate, minColor, maxColor, minLife,
                                          maxLife, angle);
    if (auto* r = dynamic_cast<const CParticleRingEmitter*>(e))
        return self.createRingEmitter(r->getCenter(), r->getRadius(), r->getRingThickness(), dir, minRate, maxRate,
                                      minColor, maxColor, minLife, maxLife, angle);
    if (auto* s = dynamic_cast<const CParticleSphereEmitter*>(e))
        return self.createSphereEmitter(s->getCenter(), s->getRadius(), dir, minRate, maxRate, minColor, maxColor,
                                        minLife, maxLife, angle);
    if (auto* m = dynamic_cast<const CParticleMeshEmitter*>(e))
        return self.createMeshEmitter(m->getMesh(), m->getUseNormalDirection(), dir, m->getNormalDirectionModifier(),
                                      m->getMBNumber(), m->getEveryMeshVertex(), minRate, maxRate, minColor, maxColor,
                                      minLife, maxLife, angle);
    // The animated mesh node is cloned as well, so the new emitter is not given the original's
    // node. A missing node is passed on as null.
    if (auto* a = dynamic_cast<const CParticleAnimatedMeshSceneNodeEmitter*>(e)) {
        IAnimatedMeshSceneNode* node = a->getAnimatedMeshSceneNode();
        IAnimatedMeshSceneNode* copy = node ? dynamic_cast<IAnimatedMeshSceneNode*>(node->clone()) : nullptr;
        IParticleEmitter* made = self.createAnimatedMeshSceneNodeEmitter(
            copy, a->getUseNormalDirection(), dir, a->getNormalDirectionModifier(), a->getMBNumber(),
            a->getEveryMeshVertex(), minRate, maxRate, minColor, maxColor, minLife, maxLife, angle);
        return made;
    }
    // Reached by point emitters and by any other CParticleEmitterBase class without a test above,
    // which is then copied as a point emitter. A new emitter class needs its own test before this
    // line.
    return self.createPointEmitter(dir, minRate, maxRate, minColor, maxColor, minLife, maxLife, angle);
}

// Live particles are not copied. Material and emitter are duplicated, while affectors are shared,
// so a change to one affects both nodes.
ISceneNode* CParticleSystemSceneNode::clone()
{
    // Rotation is stored as a quaternion but the constructor takes radians, so it goes through a
    // matrix to degrees and is scaled by pi/180: 90 becomes about 1.5708.
    const core::vector3d<f32> radians = Rotation.getMatrix().getRotationDegrees() * 0.017453292f;
    CParticleSystemSceneNode* copy = new CParticleSystemSceneNode(true, ID, Position, radians, Scale);
    copy->cloneMembers(this);
    if (Material)
        copy->Material = Material->clone(nullptr);
    for (IParticleAffector* a : Affectors)
        copy->addAffector(a);
    copy->ParticleSize = ParticleSize;
    // With the time copied, the new node's first step covers the time since the original's last
    // step instead of only recording a start, unless the original has not run yet.
    copy->LastEmitTime = LastEmitTime;
    copy->ParticlesAreGlobal = ParticlesAreGlobal;
    if (IParticleEmitter* emitter = cloneEmitter()) {
        copy->setEmitter(emitter);
        emitter->drop();
    }
    return copy;
}

// The node may be null, as cloneEmitter passes null when there is nothing to clone.
IParticleEmitter* CParticleSystemSceneNode::createAnimatedMeshSceneNodeEmitter(
    IAnimatedMeshSceneNode* node, bool useNormalDirection, const core::vector3d<f32>& direction,
    f32 normalDirectionModifier, s32 mbNumber, bool everyMeshVertex, u32 minParticlesPerSecond,
    u32 maxParticlesPerSecond, video::SColor minStartColor, video::SColor maxStartColor, u32 lifeTimeMin,
    u32 lifeTimeMax, s32 maxAngleDegrees)
{
    return new CParticleAnimatedMeshSceneNodeEmitter(node, useNormalDirection, direction, normalDirectionModifier,
                                                     mbNumber, everyMeshVertex, minParticlesPerSecond,
                                                     maxParticlesPerSecond, minStartColor, maxStartColor,
                                                     lifeTimeMin, lifeTimeMax, maxAngleDegrees);
}

IParticleEmitter* CParticleSystemSceneNode::createBoxEmitter(const core::aabbox3d<f32>& box,
                                                             const core::vector3d<f32>& direction,
                                                             u32 minParticlesPerSecond, u32 maxParticlesPerSecond,
                                                             video::SColor minStartColor, video::SColor maxStartColor,
                                                             u32 lifeTimeMin, u32 lifeTimeMax, s32 maxAngleDegrees)
{
    return new CParticleBoxEmitter(box, direction, minParticlesPerSecond, maxParticlesPerSecond, minStartColor,
                                   maxStartColor, lifeTimeMin, lifeTimeMax, maxAngleDegrees);
}

IParticleEmitter* CParticleSystemSceneNode::createCylinderEmitter(
    const core::vector3d<f32>& center, f32 radius, const core::vector3d<f32>& normal, f32 length, bool outlineOnly,
    const core::vector3d<f32>& direction, u32 minParticlesPerSecond, u32 maxParticlesPerSecond,
    video::SColor minStartColor, video::SColor maxStartColor, u32 lifeTimeMin, u32 lifeTimeMax, s32 maxAngleDegrees)
{
    return new CParticleCylinderEmitter(center, radius, normal, length, outlineOnly, direction, minParticlesPerSecond,
                                        maxParticlesPerSecond, minStartColor, maxStartColor, lifeTimeMin, lifeTimeMax,
                                        maxAngleDegrees);
}

IParticleEmitter* CParticleSystemSceneNode::createMeshEmitter(
    const boost::intrusive_ptr<const IMesh>& mesh, bool useNormalDirection, const core::vector3d<f32>& direction,
    f32 normalDirectionModifier, s32 mbNumber, bool everyMeshVertex, u32 minParticlesPerSecond,
    u32 maxParticlesPerSecond, video::SColor minStartColor, video::SColor maxStartColor, u32 lifeTimeMin,
    u32 lifeTimeMax, s32 maxAngleDegrees)
{
    return new CParticleMeshEmitter(mesh, useNormalDirection, direction, normalDirectionModifier, mbNumber,
                                    everyMeshVertex, minParticlesPerSecond, maxParticlesPerSecond, minStartColor,
                                    maxStartColor, lifeTimeMin, lifeTimeMax, maxAngleDegrees);
}

IParticleEmitter* CParticleSystemSceneNode::createPointEmitter(const core::vector3d<f32>& direction,
                                                               u32 minParticlesPerSecond, u32 maxParticlesPerSecond,
                                                               video::SColor minStartColor,
                                                               video::SColor maxStartColor, u32 lifeTimeMin,
                                                               u32 lifeTimeMax, s32 maxAngleDegrees)
{
    return new CParticlePointEmitter(direction, minParticlesPerSecond, maxParticlesPerSecond, minStartColor,
                                     maxStartColor, lifeTimeMin, lifeTimeMax, maxAngleDegrees);
}

IParticleEmitter* CParticleSystemSceneNode::createRingEmitter(const core::vector3d<f32>& center, f32 radius,
                                                              f32 ringThickness, const core::vector3d<f32>& direction,
                                                              u32 minParticlesPerSecond, u32 maxParticlesPerSecond,
                                                              video::SColor minStartColor,
                                                              video::SColor maxStartColor, u32 lifeTimeMin,
                                                              u32 lifeTimeMax, s32 maxAngleDegrees)
{
    return new CParticleRingEmitter(center, radius, ringThickness, direction, minParticlesPerSecond,
                                    maxParticlesPerSecond, minStartColor, maxStartColor, lifeTimeMin, lifeTimeMax,
                                    maxAngleDegrees);
}

IParticleEmitter* CParticleSystemSceneNode::createSphereEmitter(const core::vector3d<f32>& center, f32 radius,
                                                                const core::vector3d<f32>& direction,
                                                                u32 minParticlesPerSecond, u32 maxParticlesPerSecond,
                                                                video::SColor minStartColor,
                                                                video::SColor maxStartColor, u32 lifeTimeMin,
                                                                u32 lifeTimeMax, s32 maxAngleDegrees)
{
    return new CParticleSphereEmitter(center, radius, direction, minParticlesPerSecond, maxParticlesPerSecond,
                                      minStartColor, maxStartColor, lifeTimeMin, lifeTimeMax, maxAngleDegrees);
}

// An affector made here acts on particles only after addAffector, and one object can serve several
// nodes, as clone relies on.
IParticleAffector* CParticleSystemSceneNode::createAttractionAffector(const core::vector3d<f32>& point, f32 speed,
                                                                      bool attract, bool affectX, bool affectY,
                                                                      bool affectZ)
{
    return new CParticleAttractionAffector(point, speed, attract, affectX, affectY, affectZ);
}

IParticleAffector* CParticleSystemSceneNode::createFadeOutParticleAffector(video::SColor targetColor,
                                                                           u32 timeNeededToFadeOut)
{
    return new CParticleFadeOutAffector(targetColor, timeNeededToFadeOut);
}

IParticleAffector* CParticleSystemSceneNode::createGravityAffector(const core::vector3d<f32>& gravity,
                                                                   u32 timeForceLost)
{
    return new CParticleGravityAffector(gravity, timeForceLost);
}

IParticleAffector* CParticleSystemSceneNode::createRotationAffector(const core::vector3d<f32>& speed,
                                                                    const core::vector3d<f32>& pivotPoint)
{
    return new CParticleRotationAffector(speed, pivotPoint);
}

IParticleAffector* CParticleSystemSceneNode::createSizeAffector(f32 targetSize, f32 variation, u32 growForTime,
                                                                u32 fadeForTime)
{
    return new CParticleSizeAffector(targetSize, variation, growForTime, fadeForTime);
}

IParticleAffector* CParticleSystemSceneNode::createSpinAffector(u32 spinTime, f32 variation)
{
    return new CParticleSpinAffector(spinTime, variation);
}

} // namespace scene
} // namespace eng
