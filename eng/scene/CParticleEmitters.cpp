/*
 * Decides how many particles are born in a step and gives each its start values. A shape emitter's
 * emitt asks particlesDue for the number, takes a position from the class's startPosition, and
 * lets fill set times, velocity and colours; the point emitter takes the same path for a single
 * particle. All random choices go through draw, so the order of the calls decides which number
 * ends up in which value. The mesh emitters only store their settings and keep references to their
 * meshes. Point and box emitters also write and read attributes, and reading corrects the values
 * that the arithmetic here could not take.
 */
#include "eng/scene/CParticleEmitters.h"

#include "eng/io/IAttributes.h"
#include "eng/os/Randomizer.h"
#include "eng/scene/IAnimatedMeshSceneNode.h"
#include "eng/scene/IMesh.h"
#include "eng/scene/ParticleMath.h"

namespace eng {
namespace scene {

// One name for each of the seven concrete emitter classes, closed by a nullptr so that a reader
// can walk the list without knowing its length.
const char* const ParticleEmitterTypeNames[] = {"Point", "AnimatedMesh", "Box", "Cylinder", "Mesh",
                                                "Ring",  "Sphere",       nullptr};

namespace {

// The unsigned type keeps the remainders taken below from being negative.
u32 draw() { return (u32)os::Randomizer::rand(); }

} // namespace

// Stores the arguments as given; the corrections in readCommon apply to values read from
// attributes. The caller has to keep each minimum at or below its maximum, because particlesDue
// and fill subtract the two as unsigned numbers.
CParticleEmitterBase::CParticleEmitterBase(const core::vector3d<f32>& direction, u32 minParticlesPerSecond,
                                           u32 maxParticlesPerSecond, video::SColor minStartColor,
                                           video::SColor maxStartColor, u32 lifeTimeMin, u32 lifeTimeMax,
                                           s32 maxAngleDegrees)
    : Direction(direction), MinParticlesPerSecond(minParticlesPerSecond),
      MaxParticlesPerSecond(maxParticlesPerSecond), MinStartColor(minStartColor), MaxStartColor(maxStartColor),
      MinLifeTime(lifeTimeMin), MaxLifeTime(lifeTimeMax), Time(0), MaxAngleDegrees(maxAngleDegrees)
{
}

// Turns elapsed milliseconds into a number of particles. With both rates at 5, one particle takes
// 200 ms: calls of 100 ms bring Time to 100 and 200, which give 0, then to 300, where 300 / 200 +
// 0.5 gives 2 and Time starts again at 0.
u32 CParticleEmitterBase::particlesDue(u32 timeSinceLastCall)
{
    Time += timeSinceLastCall;
    f32 perSecond = (f32)MinParticlesPerSecond;
    // Equal rates skip the draw, since a remainder by 0 is undefined. The maximum itself is not
    // reached: rates of 5 and 10 give 5 to 9.
    if (MaxParticlesPerSecond != MinParticlesPerSecond)
        perSecond += (f32)(draw() % (MaxParticlesPerSecond - MinParticlesPerSecond));
    // A rate of 0 makes this infinite in IEEE arithmetic, so the test below finds nothing due,
    // however long the wait.
    const f32 every = 1000.0f / perSecond;
    // Returning here keeps Time, so short steps add up over several calls. Beyond this point the
    // quotient is at least 1, so the rounding cannot bring the amount down to 0.
    if (!((f32)Time > every))
        return 0;
    u32 amount = (u32)((f32)Time / every + 0.5f);
    // Whatever the rounding added or dropped is not carried into the next interval.
    Time = 0;
    // Limits the burst after a long pause to two seconds' worth at the maximum rate: at 10 per
    // second, a gap of 60000 ms gives 600, cut to 20. The product is taken in 64 bits so that
    // doubling cannot wrap.
    const u64 cap = 2ull * MaxParticlesPerSecond;
    return amount > cap ? (u32)cap : amount;
}

// Sets everything about a new particle that does not depend on the emitter's shape. The position
// is left alone, so a caller may set it beforehand.
void CParticleEmitterBase::fill(SParticle& p, u32 now, const core::vector3d<f32>& pivot) const
{
    p.birthTime = now;
    p.velocity = Direction;
    // An angle of 0 means that the direction is used as it stands; the test also keeps the
    // remainders below from dividing by 0.
    if (MaxAngleDegrees != 0) {
        // Wide, so that any angle read from a file doubles without overflow.
        const s64 a = MaxAngleDegrees;
        // Whole degrees from -a to a - 1: for 30, a remainder of 0 to 59 becomes -30 to 29. Each
        // draw has its own statement, which fixes their order.
        const s64 a1 = (s64)draw() % (2 * a) - a;
        const s64 a2 = (s64)draw() % (2 * a) - a;
        const s64 a3 = (s64)draw() % (2 * a) - a;
        // The turns build on one another and turns in different planes do not commute, so another
        // order gives another velocity from the same three angles.
        particle::turnXY(p.velocity, pivot, (f64)a1);
        particle::turnYZ(p.velocity, pivot, (f64)a2);
        particle::turnXZ(p.velocity, pivot, (f64)a3);
    }
    // The life time lies from the minimum up to, but not including, the maximum: 2000 and 4000
    // give 2000 to 3999. Equal limits skip the draw, again to avoid a remainder by 0.
    p.deathTime = now + MinLifeTime;
    if (MaxLifeTime != MinLifeTime)
        p.deathTime += draw() % (MaxLifeTime - MinLifeTime);
    // d runs from 0.00 to 0.99 in steps of a hundredth, so the weight passed to blend runs from
    // 1.00 down to 0.01. One weight serves the whole colour, so its channels do not vary
    // independently.
    f32 d = (f32)(draw() % 100) / 100.0f;
    d = d < 0 ? 0 : (d > 1 ? 1 : d);
    p.color = particle::blend(MinStartColor, MaxStartColor, 1.0f - d);
    // Keeps the birth values after the blend and the turns, so that an affector can change color
    // and velocity and still have the originals to work from.
    p.startColor = p.color;
    p.startVelocity = p.velocity;
}

// The names have to match those in readCommon. The unsigned values pass through s32 and are cast
// back on reading, which restores the same number. MaxAngleDegrees goes last, and its index is
// what readCommon returns.
void CParticleEmitterBase::writeCommon(io::IAttributes* out) const
{
    out->addVector3d("Direction", Direction);
    out->addInt("MinParticlesPerSecond", (s32)MinParticlesPerSecond);
    out->addInt("MaxParticlesPerSecond", (s32)MaxParticlesPerSecond);
    out->addColor("MinStartColor", MinStartColor);
    out->addColor("MaxStartColor", MaxStartColor);
    out->addInt("MinLifeTime", (s32)MinLifeTime);
    out->addInt("MaxLifeTime", (s32)MaxLifeTime);
    out->addInt("MaxAngleDegrees", MaxAngleDegrees);
}

// Reads what writeCommon wrote and brings the rates and life times into the ranges that
// particlesDue and fill rely on.
s32 CParticleEmitterBase::readCommon(io::IAttributes* in)
{
    Direction = in->getVector3d("Direction");
    // A zero direction would give particles no velocity and nothing to turn, so a small upward one
    // takes its place.
    if (Direction.getLength() == 0)
        Direction = core::vector3d<f32>(0, 0.01f, 0);
    // Read before the minimum, which is limited by it below. The result lies from 1 to 200; a
    // negative number turns into a huge unsigned one and so ends at 200.
    MaxParticlesPerSecond = (u32)in->getInt("MaxParticlesPerSecond");
    if (MaxParticlesPerSecond == 0)
        MaxParticlesPerSecond = 1;
    if (MaxParticlesPerSecond >= 200)
        MaxParticlesPerSecond = 200;
    MinParticlesPerSecond = (u32)in->getInt("MinParticlesPerSecond");
    // At least 1, so that the interval in particlesDue stays finite, at 1000 ms or less.
    if (MinParticlesPerSecond <= 1)
        MinParticlesPerSecond = 1;
    // Keeps the unsigned difference in particlesDue from wrapping: a minimum of 50 with a maximum
    // of 20 becomes 20.
    if (MinParticlesPerSecond > MaxParticlesPerSecond)
        MinParticlesPerSecond = MaxParticlesPerSecond;
    MinStartColor = in->getColor("MinStartColor");
    MaxStartColor = in->getColor("MaxStartColor");
    MinLifeTime = (u32)in->getInt("MinLifeTime");
    MaxLifeTime = (u32)in->getInt("MaxLifeTime");
    MaxAngleDegrees = in->getInt("MaxAngleDegrees");
    // The same rule for the life times, but here the maximum gives way: 4000 and 2000 become 4000
    // and 4000.
    if (MaxLifeTime < MinLifeTime)
        MaxLifeTime = MinLifeTime;
    return in->findAttribute("MaxAngleDegrees");
}

// Uses the amount only as a yes or no, so a long step still yields one particle. outArray is set
// only when 1 is returned and points at the member, which the next emission overwrites.
s32 CParticlePointEmitter::emitt(u32 now, u32 timeSinceLastCall, SParticle*& outArray)
{
    if (particlesDue(timeSinceLastCall) == 0)
        return 0;
    Time = 0;
    fill(Particle, now, core::vector3d<f32>(0, 0, 0));
    outArray = &Particle;
    return 1;
}

void CParticlePointEmitter::serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions*) const
{
    if (out)
        writeCommon(out);
}

// Returns 0 without attributes and leaves the settings unchanged; the start index is not used, as
// values are looked up by name.
s32 CParticlePointEmitter::deserializeAttributes(s32, io::IAttributes* in, io::SAttributeReadWriteOptions*)
{
    return in ? readCommon(in) : 0;
}

// Builds all particles due in this step. When 0 is returned, outArray and the previous array are
// left untouched.
s32 CParticleShapeEmitter::emitt(u32 now, u32 timeSinceLastCall, SParticle*& outArray)
{
    const u32 amount = particlesDue(timeSinceLastCall);
    if (amount == 0)
        return 0;
    // Drops the previous step's particles but keeps the vector's memory, so steps of similar size
    // need no new allocation.
    Particles.clear();
    for (u32 i = 0; i < amount; ++i) {
        SParticle p{};
        // The position is drawn before fill makes its own draws; swapping the two would deal the
        // same random numbers out differently.
        p.position = startPosition();
        fill(p, now, velocityPivot());
        Particles.push_back(p);
    }
    // Taken after the loop, because push_back can move the elements. The pointer holds until the
    // next step that emits, or until the emitter is destroyed.
    outArray = Particles.data();
    return (s32)Particles.size();
}

CParticleBoxEmitter::CParticleBoxEmitter(const core::aabbox3d<f32>& box, const core::vector3d<f32>& direction,
                                         u32 minParticlesPerSecond, u32 maxParticlesPerSecond,
                                         video::SColor minStartColor, video::SColor maxStartColor, u32 lifeTimeMin,
                                         u32 lifeTimeMax, s32 maxAngleDegrees)
    : CParticleShapeEmitter(direction, minParticlesPerSecond, maxParticlesPerSecond, minStartColor, maxStartColor,
                            lifeTimeMin, lifeTimeMax, maxAngleDegrees),
      Box(box)
{
}

// One draw for each axis, in separate statements because the order in which function arguments are
// evaluated is not fixed. The offsets count from the low corner, not from the centre.
core::vector3d<f32> CParticleBoxEmitter::startPosition() const
{
    const core::vector3d<f32> extent = Box.MaxEdge - Box.MinEdge;
    const f32 x = particle::offsetIn((f32)draw(), extent.X);
    const f32 y = particle::offsetIn((f32)draw(), extent.Y);
    const f32 z = particle::offsetIn((f32)draw(), extent.Z);
    return Box.MinEdge + core::vector3d<f32>(x, y, z);
}

void CParticleBoxEmitter::serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions*) const
{
    if (!out)
        return;
    // Stores half the size and not the centre: a box from (0, 0, 0) to (10, 4, 2) is written as
    // (5, 2, 1) and read back as (-5, -2, -1) to (5, 2, 1).
    out->addVector3d("Box", (Box.MaxEdge - Box.MinEdge) * 0.5f);
    writeCommon(out);
}

s32 CParticleBoxEmitter::deserializeAttributes(s32, io::IAttributes* in, io::SAttributeReadWriteOptions*)
{
    if (!in)
        return 0;
    core::vector3d<f32> h = in->getVector3d("Box");
    // A half size that is zero, negative or not a number fails the comparison and becomes 1, so
    // the box read has a volume.
    h.X = h.X > 0 ? h.X : 1;
    h.Y = h.Y > 0 ? h.Y : 1;
    h.Z = h.Z > 0 ? h.Z : 1;
    Box = core::aabbox3d<f32>(-h.X, -h.Y, -h.Z, h.X, h.Y, h.Z);
    return readCommon(in);
}

CParticleCylinderEmitter::CParticleCylinderEmitter(const core::vector3d<f32>& center, f32 radius,
                                                   const core::vector3d<f32>& normal, f32 length, bool outlineOnly,
                                                   const core::vector3d<f32>& direction, u32 minParticlesPerSecond,
                                                   u32 maxParticlesPerSecond, video::SColor minStartColor,
                                                   video::SColor maxStartColor, u32 lifeTimeMin, u32 lifeTimeMax,
                                                   s32 maxAngleDegrees)
    : CParticleShapeEmitter(direction, minParticlesPerSecond, maxParticlesPerSecond, minStartColor, maxStartColor,
                            lifeTimeMin, lifeTimeMax, maxAngleDegrees),
      Center(center), Normal(normal), Radius(radius), Length(length), OutlineOnly(outlineOnly)
{
}

// Picks an offset and an angle around Center, then moves the point along Normal. The draws are
// offset, angle and length; with OutlineOnly the first is left out, so a particle uses up one
// number fewer.
core::vector3d<f32> CParticleCylinderEmitter::startPosition() const
{
    // Scaling by 1000 and back lets whole-number draws reach steps of a thousandth: a radius of
    // 2.5 goes in as 2500, and a result of 1234 comes out as 1.234.
    const f32 d = OutlineOnly ? Radius : particle::offsetIn((f32)draw(), Radius * 1000.0f) * 0.001f;
    core::vector3d<f32> p = Center + core::vector3d<f32>(d, 0, d);
    particle::turnXZ(p, Center, (f64)(draw() % 360));
    const f32 l = particle::offsetIn((f32)draw(), Length * 1000.0f) * 0.001f;
    // Normal is not brought to length 1 here, so its length scales the shift: (0, 2, 0) with l at
    // 3 moves the point by 6.
    return p + Normal * l;
}

CParticleRingEmitter::CParticleRingEmitter(const core::vector3d<f32>& center, f32 radius, f32 ringThickness,
                                           const core::vector3d<f32>& direction, u32 minParticlesPerSecond,
                                           u32 maxParticlesPerSecond, video::SColor minStartColor,
                                           video::SColor maxStartColor, u32 lifeTimeMin, u32 lifeTimeMax,
                                           s32 maxAngleDegrees)
    : CParticleShapeEmitter(direction, minParticlesPerSecond, maxParticlesPerSecond, minStartColor, maxStartColor,
                            lifeTimeMin, lifeTimeMax, maxAngleDegrees),
      Center(center), Radius(radius), RingThickness(ringThickness)
{
}

// Takes an offset of up to half the thickness and lets the lowest bit of a second draw choose its
// sign, so it falls on either side of Radius. For a radius of 10 and a thickness of 4, e lies
// around 10 by at most 2.
core::vector3d<f32> CParticleRingEmitter::startPosition() const
{
    f32 d = particle::offsetIn((f32)draw(), RingThickness * 0.5f * 1000.0f) * 0.001f;
    if (draw() & 1)
        d = -d;
    const f32 e = Radius + d;
    core::vector3d<f32> p = Center + core::vector3d<f32>(e, 0, e);
    // Tenths of a degree, from 0 to 359.9: a remainder of 1234 becomes 123.4.
    particle::turnXZ(p, Center, (f64)((f32)(draw() % 3600) * 0.1f));
    return p;
}

CParticleSphereEmitter::CParticleSphereEmitter(const core::vector3d<f32>& center, f32 radius,
                                               const core::vector3d<f32>& direction, u32 minParticlesPerSecond,
                                               u32 maxParticlesPerSecond, video::SColor minStartColor,
                                               video::SColor maxStartColor, u32 lifeTimeMin, u32 lifeTimeMax,
                                               s32 maxAngleDegrees)
    : CParticleShapeEmitter(direction, minParticlesPerSecond, maxParticlesPerSecond, minStartColor, maxStartColor,
                            lifeTimeMin, lifeTimeMax, maxAngleDegrees),
      Center(center), Radius(radius)
{
}

// Starts from an equal offset on all three axes and turns it in each plane by its own whole number
// of degrees. Turning about Center keeps the distance, so d alone decides how far out the point
// lies.
core::vector3d<f32> CParticleSphereEmitter::startPosition() const
{
    const f32 d = particle::offsetIn((f32)draw(), Radius * 1000.0f) * 0.001f;
    core::vector3d<f32> p = Center + core::vector3d<f32>(d, d, d);
    particle::turnXY(p, Center, (f64)(draw() % 360));
    particle::turnYZ(p, Center, (f64)(draw() % 360));
    particle::turnXZ(p, Center, (f64)(draw() % 360));
    return p;
}

CParticleMeshEmitterBase::CParticleMeshEmitterBase(bool useNormalDirection, const core::vector3d<f32>& direction,
                                                   f32 normalDirectionModifier, s32 mbNumber, bool everyMeshVertex,
                                                   u32 minParticlesPerSecond, u32 maxParticlesPerSecond,
                                                   video::SColor minStartColor, video::SColor maxStartColor,
                                                   u32 lifeTimeMin, u32 lifeTimeMax, s32 maxAngleDegrees)
    : CParticleEmitterBase(direction, minParticlesPerSecond, maxParticlesPerSecond, minStartColor, maxStartColor,
                           lifeTimeMin, lifeTimeMax, maxAngleDegrees),
      MBNumber(mbNumber), EveryMeshVertex(everyMeshVertex), UseNormalDirection(useNormalDirection),
      NormalDirectionModifier(normalDirectionModifier)
{
}

CParticleMeshEmitter::CParticleMeshEmitter(const boost::intrusive_ptr<const IMesh>& mesh, bool useNormalDirection,
                                           const core::vector3d<f32>& direction, f32 normalDirectionModifier,
                                           s32 mbNumber, bool everyMeshVertex, u32 minParticlesPerSecond,
                                           u32 maxParticlesPerSecond, video::SColor minStartColor,
                                           video::SColor maxStartColor, u32 lifeTimeMin, u32 lifeTimeMax,
                                           s32 maxAngleDegrees)
    : CParticleMeshEmitterBase(useNormalDirection, direction, normalDirectionModifier, mbNumber, everyMeshVertex,
                               minParticlesPerSecond, maxParticlesPerSecond, minStartColor, maxStartColor,
                               lifeTimeMin, lifeTimeMax, maxAngleDegrees),
      Mesh(mesh)
{
}

// Defined here because releasing the mesh needs the full IMesh type, which the header only
// declares by name.
CParticleMeshEmitter::~CParticleMeshEmitter() = default;

// The smart pointer takes its reference to the new mesh and drops the one to the old; a null
// pointer simply lets go of the mesh.
void CParticleMeshEmitter::setMesh(const boost::intrusive_ptr<const IMesh>& mesh) { Mesh = mesh; }

CParticleAnimatedMeshSceneNodeEmitter::CParticleAnimatedMeshSceneNodeEmitter(
    IAnimatedMeshSceneNode* node, bool useNormalDirection, const core::vector3d<f32>& direction,
    f32 normalDirectionModifier, s32 mbNumber, bool everyMeshVertex, u32 minParticlesPerSecond,
    u32 maxParticlesPerSecond, video::SColor minStartColor, video::SColor maxStartColor, u32 lifeTimeMin,
    u32 lifeTimeMax, s32 maxAngleDegrees)
    : CParticleMeshEmitterBase(useNormalDirection, direction, normalDirectionModifier, mbNumber, everyMeshVertex,
                               minParticlesPerSecond, maxParticlesPerSecond, minStartColor, maxStartColor,
                               lifeTimeMin, lifeTimeMax, maxAngleDegrees),
      Node(nullptr)
{
    // Goes through the setter so that the node and the two meshes taken from it are set in one
    // place.
    setAnimatedMeshSceneNode(node);
}

// Kept in this file for the same reason as the mesh emitter's destructor: both smart pointers need
// complete types.
CParticleAnimatedMeshSceneNodeEmitter::~CParticleAnimatedMeshSceneNodeEmitter() = default;

void CParticleAnimatedMeshSceneNodeEmitter::setAnimatedMeshSceneNode(IAnimatedMeshSceneNode* node)
{
    // Each step depends on the one before, and a null at either stage makes the rest null. The
    // meshes are taken once, so if the node later gets another mesh, this has to be called again.
    Node = node;
    AnimatedMesh = node ? node->getMesh() : nullptr;
    BaseMesh = AnimatedMesh ? AnimatedMesh->getMesh(0, 255, -1, -1) : nullptr;
}

} // namespace scene
} // namespace eng
