/*
 * Creates new particles step by step: a caller passes emitt the time and the time since the last
 * call, and gets back a count and a pointer to an array that the emitter owns.
 * CParticleEmitterBase holds the shared settings and the arithmetic for number, times, velocity
 * and colours. CParticleShapeEmitter adds the loop and asks its derived class for a start
 * position, so a new shape mainly has to supply that one method. Each emitter keeps its own time
 * and result storage, so results have to be used or copied before its next emitt call.
 */
#pragma once
// The particle emitters: the point emitter, the four shape emitters that share one emission
// step, and the two mesh emitters, which hold their mesh and emit nothing.
#include "eng/core/aabbox3d.h"
#include "eng/scene/IParticleEmitter.h"

#include <boost/intrusive_ptr.hpp>

#include <vector>

namespace eng {
namespace scene {

// Names are enough here, since the header holds only pointers to these types; the destructors that
// release them are defined where the types are complete.
class IAnimatedMesh;
class IAnimatedMeshSceneNode;
class IMesh;

// What every emitter holds: direction, rates, colours, life times and the time accumulator.
class CParticleEmitterBase : public IParticleEmitter {
public:
    // The rates are numbers per second, the life times are in the unit of emitt's now. The point
    // and shape emitters inherit this constructor through their using lines.
    CParticleEmitterBase(const core::vector3d<f32>& direction, u32 minParticlesPerSecond, u32 maxParticlesPerSecond,
                         video::SColor minStartColor, video::SColor maxStartColor, u32 lifeTimeMin, u32 lifeTimeMax,
                         s32 maxAngleDegrees);

    // This and the four setters below act on particles born later. Life times and angle have no
    // setter: they come from the constructor or from attributes.
    void setDirection(const core::vector3d<f32>& direction) override { Direction = direction; }
    // Stored without the 1 to 200 range that readCommon applies. By the next emitt call the
    // minimum must again be at or below the maximum.
    void setMinParticlesPerSecond(u32 count) override { MinParticlesPerSecond = count; }
    void setMaxParticlesPerSecond(u32 count) override { MaxParticlesPerSecond = count; }
    void setMinStartColor(const video::SColor& color) override { MinStartColor = color; }
    void setMaxStartColor(const video::SColor& color) override { MaxStartColor = color; }
    const core::vector3d<f32>& getDirection() const override { return Direction; }
    u32 getMinParticlesPerSecond() const override { return MinParticlesPerSecond; }
    u32 getMaxParticlesPerSecond() const override { return MaxParticlesPerSecond; }
    const video::SColor& getMinStartColor() const override { return MinStartColor; }
    const video::SColor& getMaxStartColor() const override { return MaxStartColor; }
    virtual u32 getMinLifeTime() const { return MinLifeTime; }
    virtual u32 getMaxLifeTime() const { return MaxLifeTime; }
    virtual s32 getMaxAngleDegrees() const { return MaxAngleDegrees; }

protected:
    // Adds the time; the number of particles due now (0 leaves the accumulator as it is).
    u32 particlesDue(u32 timeSinceLastCall);
    // Birth, velocity turned about pivot, death and colours of a particle born now.
    void fill(SParticle& p, u32 now, const core::vector3d<f32>& pivot) const;
    // The common attributes, and their reading with the corrections; the index of "MaxAngleDegrees".
    void writeCommon(io::IAttributes* out) const;
    // Returns an index and not a success flag. The rates are corrected against each other, so both
    // may change from what the attributes say.
    s32 readCommon(io::IAttributes* in);

    // Used as the start velocity itself, so its length is the particles' speed and not merely a
    // heading.
    core::vector3d<f32> Direction;
    u32 MinParticlesPerSecond;
    u32 MaxParticlesPerSecond;
    video::SColor MinStartColor;
    video::SColor MaxStartColor;
    // Equal life times give every particle the same one; otherwise the maximum is an upper limit
    // that is not reached.
    u32 MinLifeTime;
    u32 MaxLifeTime;
    // Milliseconds gathered since the last emission. It grows over calls that emit nothing, which
    // lets a slow emitter work with short steps.
    u32 Time;
    // The largest turn in each of the three planes, in whole degrees; 0 turns nothing and draws no
    // angles.
    s32 MaxAngleDegrees;
};

// Hands out its one particle, always at the origin, at most once per call.
class CParticlePointEmitter : public CParticleEmitterBase {
public:
    using CParticleEmitterBase::CParticleEmitterBase;
    // Returns 1 or 0. The rate therefore sets how often a particle appears, while the number of
    // calls limits how many can.
    s32 emitt(u32 now, u32 timeSinceLastCall, SParticle*& outArray) override;
    void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options = nullptr) const override;
    using IParticleEmitter::deserializeAttributes;
    // The using line keeps the interface's other overloads visible, which this declaration would
    // otherwise hide.
    s32 deserializeAttributes(s32 startIndex, io::IAttributes* in, io::SAttributeReadWriteOptions* options) override;
    E_PARTICLE_EMITTER_TYPE getType() const override { return EPET_POINT; }

private:
    // The storage that emitt hands out: each emission rewrites its times, velocity and colours in
    // place.
    SParticle Particle{};
};

// Emits particles at points of a shape, each step refilling its own array.
class CParticleShapeEmitter : public CParticleEmitterBase {
public:
    using CParticleEmitterBase::CParticleEmitterBase;
    // The count returned is at most twice the maximum rate. The same call order holds for every
    // shape: number, then position and fill for each particle.
    s32 emitt(u32 now, u32 timeSinceLastCall, SParticle*& outArray) override;

protected:
    // A start position; draws its random numbers.
    virtual core::vector3d<f32> startPosition() const = 0;
    // What the velocity turns about.
    virtual core::vector3d<f32> velocityPivot() const { return core::vector3d<f32>(0, 0, 0); }

private:
    // Owned here and lent out through outArray; it is cleared and refilled by each step that
    // emits.
    std::vector<SParticle> Particles;
};

// Starts particles inside an axis-aligned box. It is the one shape that writes and reads its own
// geometry as attributes.
class CParticleBoxEmitter : public CParticleShapeEmitter {
public:
    CParticleBoxEmitter(const core::aabbox3d<f32>& box, const core::vector3d<f32>& direction,
                        u32 minParticlesPerSecond, u32 maxParticlesPerSecond, video::SColor minStartColor,
                        video::SColor maxStartColor, u32 lifeTimeMin, u32 lifeTimeMax, s32 maxAngleDegrees);
    // MinEdge should be the low corner, since start positions are counted up from it by the size
    // of the box.
    void setBox(const core::aabbox3d<f32>& box) { Box = box; }
    const core::aabbox3d<f32>& getBox() const { return Box; }
    void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options = nullptr) const override;
    using IParticleEmitter::deserializeAttributes;
    // Reading replaces the box by one centred on the origin; a null attribute set returns 0 and
    // leaves the box as it is.
    s32 deserializeAttributes(s32 startIndex, io::IAttributes* in, io::SAttributeReadWriteOptions* options) override;
    E_PARTICLE_EMITTER_TYPE getType() const override { return EPET_BOX; }

protected:
    core::vector3d<f32> startPosition() const override;

private:
    core::aabbox3d<f32> Box;
};

// Starts particles around Center and spreads them along Normal by up to Length. Its geometry has
// no attributes of its own.
class CParticleCylinderEmitter : public CParticleShapeEmitter {
public:
    CParticleCylinderEmitter(const core::vector3d<f32>& center, f32 radius, const core::vector3d<f32>& normal,
                             f32 length, bool outlineOnly, const core::vector3d<f32>& direction,
                             u32 minParticlesPerSecond, u32 maxParticlesPerSecond, video::SColor minStartColor,
                             video::SColor maxStartColor, u32 lifeTimeMin, u32 lifeTimeMax, s32 maxAngleDegrees);
    void setCenter(const core::vector3d<f32>& center) { Center = center; }
    // Expected to have length 1 if Length is to be the true extent, because the two are multiplied
    // as they stand.
    void setNormal(const core::vector3d<f32>& normal) { Normal = normal; }
    void setRadius(f32 radius) { Radius = radius; }
    void setLength(f32 length) { Length = length; }
    // When on, the offset from Center is fixed by Radius and just the angle and the place along
    // Normal are random.
    void setOutlineOnly(bool outlineOnly) { OutlineOnly = outlineOnly; }
    const core::vector3d<f32>& getCenter() const { return Center; }
    const core::vector3d<f32>& getNormal() const { return Normal; }
    f32 getRadius() const { return Radius; }
    f32 getLength() const { return Length; }
    bool getOutlineOnly() const { return OutlineOnly; }
    E_PARTICLE_EMITTER_TYPE getType() const override { return EPET_CYLINDER; }

protected:
    core::vector3d<f32> startPosition() const override;

private:
    core::vector3d<f32> Center;
    core::vector3d<f32> Normal;
    f32 Radius;
    f32 Length;
    bool OutlineOnly;
};

// Starts particles in a band around Center, in the XZ plane at the height of Center.
class CParticleRingEmitter : public CParticleShapeEmitter {
public:
    CParticleRingEmitter(const core::vector3d<f32>& center, f32 radius, f32 ringThickness,
                         const core::vector3d<f32>& direction, u32 minParticlesPerSecond, u32 maxParticlesPerSecond,
                         video::SColor minStartColor, video::SColor maxStartColor, u32 lifeTimeMin, u32 lifeTimeMax,
                         s32 maxAngleDegrees);
    void setCenter(const core::vector3d<f32>& center) { Center = center; }
    void setRadius(f32 radius) { Radius = radius; }
    // The full width of the band: half of it falls inside Radius and half outside.
    void setRingThickness(f32 thickness) { RingThickness = thickness; }
    const core::vector3d<f32>& getCenter() const { return Center; }
    f32 getRadius() const { return Radius; }
    f32 getRingThickness() const { return RingThickness; }
    E_PARTICLE_EMITTER_TYPE getType() const override { return EPET_RING; }

protected:
    core::vector3d<f32> startPosition() const override;
    // The one shape that turns the velocity about its own centre and not about the origin. The
    // velocity is turned like a point, so with a nonzero angle a Center away from the origin
    // changes its length as well as its heading.
    core::vector3d<f32> velocityPivot() const override { return Center; }

private:
    core::vector3d<f32> Center;
    f32 Radius;
    f32 RingThickness;
};

// Starts particles within a ball around Center; one random offset and three random turns give each
// position.
class CParticleSphereEmitter : public CParticleShapeEmitter {
public:
    CParticleSphereEmitter(const core::vector3d<f32>& center, f32 radius, const core::vector3d<f32>& direction,
                           u32 minParticlesPerSecond, u32 maxParticlesPerSecond, video::SColor minStartColor,
                           video::SColor maxStartColor, u32 lifeTimeMin, u32 lifeTimeMax, s32 maxAngleDegrees);
    void setCenter(const core::vector3d<f32>& center) { Center = center; }
    void setRadius(f32 radius) { Radius = radius; }
    const core::vector3d<f32>& getCenter() const { return Center; }
    f32 getRadius() const { return Radius; }
    E_PARTICLE_EMITTER_TYPE getType() const override { return EPET_SPHERE; }

protected:
    core::vector3d<f32> startPosition() const override;

private:
    core::vector3d<f32> Center;
    f32 Radius;
};

// The mesh emitters' settings; they drive no emission.
class CParticleMeshEmitterBase : public CParticleEmitterBase {
public:
    CParticleMeshEmitterBase(bool useNormalDirection, const core::vector3d<f32>& direction,
                             f32 normalDirectionModifier, s32 mbNumber, bool everyMeshVertex,
                             u32 minParticlesPerSecond, u32 maxParticlesPerSecond, video::SColor minStartColor,
                             video::SColor maxStartColor, u32 lifeTimeMin, u32 lifeTimeMax, s32 maxAngleDegrees);
    // Emits nothing whatever the settings: outArray is not touched and the elapsed time is not
    // gathered.
    s32 emitt(u32, u32, SParticle*&) override { return 0; }
    void setUseNormalDirection(bool on) { UseNormalDirection = on; }
    void setNormalDirectionModifier(f32 modifier) { NormalDirectionModifier = modifier; }
    void setEveryMeshVertex(bool on) { EveryMeshVertex = on; }
    // Gives the same flag as getUseNormalDirection, so the two cannot disagree.
    bool isUsingNormalDirection() const { return UseNormalDirection; }
    f32 getNormalDirectionModifier() const { return NormalDirectionModifier; }
    bool getEveryMeshVertex() const { return EveryMeshVertex; }
    bool getUseNormalDirection() const { return UseNormalDirection; }
    // Has no setter; the value stays as the constructor got it.
    s32 getMBNumber() const { return MBNumber; }

private:
    s32 MBNumber;
    bool EveryMeshVertex;
    bool UseNormalDirection;
    f32 NormalDirectionModifier;
};

// Adds a shared mesh to the settings. The emitter holds its own reference, so the mesh lives at
// least as long as it is set here.
class CParticleMeshEmitter : public CParticleMeshEmitterBase {
public:
    CParticleMeshEmitter(const boost::intrusive_ptr<const IMesh>& mesh, bool useNormalDirection,
                         const core::vector3d<f32>& direction, f32 normalDirectionModifier, s32 mbNumber,
                         bool everyMeshVertex, u32 minParticlesPerSecond, u32 maxParticlesPerSecond,
                         video::SColor minStartColor, video::SColor maxStartColor, u32 lifeTimeMin, u32 lifeTimeMax,
                         s32 maxAngleDegrees);
    ~CParticleMeshEmitter() override;
    void setMesh(const boost::intrusive_ptr<const IMesh>& mesh);
    // A reference to the emitter's own pointer, which a later setMesh changes; copy it to keep the
    // mesh beyond that.
    const boost::intrusive_ptr<const IMesh>& getMesh() const { return Mesh; }
    E_PARTICLE_EMITTER_TYPE getType() const override { return EPET_MESH; }

private:
    boost::intrusive_ptr<const IMesh> Mesh;
};

// Takes its meshes from a scene node at the moment the node is set, and keeps them independently
// of the node afterwards.
class CParticleAnimatedMeshSceneNodeEmitter : public CParticleMeshEmitterBase {
public:
    CParticleAnimatedMeshSceneNodeEmitter(IAnimatedMeshSceneNode* node, bool useNormalDirection,
                                          const core::vector3d<f32>& direction, f32 normalDirectionModifier,
                                          s32 mbNumber, bool everyMeshVertex, u32 minParticlesPerSecond,
                                          u32 maxParticlesPerSecond, video::SColor minStartColor,
                                          video::SColor maxStartColor, u32 lifeTimeMin, u32 lifeTimeMax,
                                          s32 maxAngleDegrees);
    ~CParticleAnimatedMeshSceneNodeEmitter() override;
    // Not held; its animated mesh and that mesh's first frame are.
    void setAnimatedMeshSceneNode(IAnimatedMeshSceneNode* node);
    // The emitter looks into the node only while it is being set and afterwards just hands the
    // pointer back, so the caller has to know that the node still exists.
    IAnimatedMeshSceneNode* getAnimatedMeshSceneNode() const { return Node; }
    E_PARTICLE_EMITTER_TYPE getType() const override { return EPET_ANIMATED_MESH; }

private:
    // A plain pointer without a reference, in contrast to the two meshes below, which stay alive
    // even if the node goes away.
    IAnimatedMeshSceneNode* Node;
    boost::intrusive_ptr<IAnimatedMesh> AnimatedMesh;
    // Derived from AnimatedMesh and replaced together with it; null when there is no node, or when
    // the node has no mesh.
    boost::intrusive_ptr<IMesh> BaseMesh;
};

} // namespace scene
} // namespace eng
