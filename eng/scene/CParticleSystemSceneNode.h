/*
 * Defines the interface of a particle node and a class that implements it. Callers build emitters
 * and affectors with the create functions, attach them, and drop their own references.
 * CParticleSystemSceneNode keeps the attached objects, the particles and their bounds, and
 * advances them from onAnimate through doParticleSystem. Emission and bounds share one choice of
 * space, ParticlesAreGlobal, and steps are measured from one clock mark, LastEmitTime, so emit and
 * moveAndExpire belong inside a step.
 */
#pragma once
// The scene graph's own particle system: one emitter, an ordered list of affectors and the live
// particles, simulated and bounded once per frame (nothing is drawn).
#include "eng/core/dimension2d.h"
#include "eng/scene/IParticleEmitter.h"
#include "eng/scene/ISceneNode.h"
#include "eng/video/CMaterial.h"

#include <boost/intrusive_ptr.hpp>

#include <list>
#include <vector>

namespace eng {
namespace scene {

// Forward declarations are enough, as this header only passes pointers and references involving
// these types.
class IAnimatedMeshSceneNode;
class IMesh;

enum E_PARTICLE_BILLBOARD_TYPE { EPBT_DEFAULT = 0 };

// Rotation from three Euler angles in radians, as the particle node takes it.
core::quaternion particleRotationFromEuler(const core::vector3d<f32>& radians);

// Apart from the constructor, everything declared here is pure virtual, so code holding this type
// does not depend on how particles are stored.
class IParticleSystemSceneNode : public ISceneNode {
public:
    // The rotation is in radians and becomes a quaternion before ISceneNode receives it; a right
    // angle is about 1.5708, not 90.
    IParticleSystemSceneNode(s32 id, const core::vector3d<f32>& position, const core::vector3d<f32>& rotation,
                             const core::vector3d<f32>& scale)
        : ISceneNode(id, position, particleRotationFromEuler(rotation), scale)
    {
    }

    virtual void setParticleSize(const core::dimension2d<f32>& size) = 0;
    // True keeps particles in world space, where they stay behind as the node moves; false keeps
    // them in node space, where they follow it.
    virtual void setParticlesAreGlobal(bool global) = 0;
    // Returns null when no emitter is set. No reference is added, so grab the emitter to keep it
    // beyond the next setEmitter.
    virtual IParticleEmitter* getEmitter() = 0;
    // Null removes the emitter; particles already alive go on moving and expiring. The node takes
    // its own reference, so the caller still has to drop its own.
    virtual void setEmitter(IParticleEmitter* emitter) = 0;
    // Affectors act in the order added, each on the results of those before it.
    virtual void addAffector(IParticleAffector* affector) = 0;
    virtual void removeAllAffectors() = 0;
    // The create functions neither attach nor keep what they make. The caller owns the result and
    // must drop it, even after passing it to setEmitter or addAffector.
    virtual IParticleEmitter* createAnimatedMeshSceneNodeEmitter(
        IAnimatedMeshSceneNode* node, bool useNormalDirection, const core::vector3d<f32>& direction,
        f32 normalDirectionModifier, s32 mbNumber, bool everyMeshVertex, u32 minParticlesPerSecond,
        u32 maxParticlesPerSecond, video::SColor minStartColor, video::SColor maxStartColor, u32 lifeTimeMin,
        u32 lifeTimeMax, s32 maxAngleDegrees) = 0;
    virtual IParticleEmitter* createBoxEmitter(const core::aabbox3d<f32>& box, const core::vector3d<f32>& direction,
                                               u32 minParticlesPerSecond, u32 maxParticlesPerSecond,
                                               video::SColor minStartColor, video::SColor maxStartColor,
                                               u32 lifeTimeMin, u32 lifeTimeMax, s32 maxAngleDegrees) = 0;
    virtual IParticleEmitter* createCylinderEmitter(const core::vector3d<f32>& center, f32 radius,
                                                    const core::vector3d<f32>& normal, f32 length, bool outlineOnly,
                                                    const core::vector3d<f32>& direction, u32 minParticlesPerSecond,
                                                    u32 maxParticlesPerSecond, video::SColor minStartColor,
                                                    video::SColor maxStartColor, u32 lifeTimeMin, u32 lifeTimeMax,
                                                    s32 maxAngleDegrees) = 0;
    // The mesh comes as a counted pointer, whereas the animated mesh variant takes a raw node
    // pointer.
    virtual IParticleEmitter* createMeshEmitter(const boost::intrusive_ptr<const IMesh>& mesh, bool useNormalDirection,
                                                const core::vector3d<f32>& direction, f32 normalDirectionModifier,
                                                s32 mbNumber, bool everyMeshVertex, u32 minParticlesPerSecond,
                                                u32 maxParticlesPerSecond, video::SColor minStartColor,
                                                video::SColor maxStartColor, u32 lifeTimeMin, u32 lifeTimeMax,
                                                s32 maxAngleDegrees) = 0;
    virtual IParticleEmitter* createPointEmitter(const core::vector3d<f32>& direction, u32 minParticlesPerSecond,
                                                 u32 maxParticlesPerSecond, video::SColor minStartColor,
                                                 video::SColor maxStartColor, u32 lifeTimeMin, u32 lifeTimeMax,
                                                 s32 maxAngleDegrees) = 0;
    virtual IParticleEmitter* createRingEmitter(const core::vector3d<f32>& center, f32 radius, f32 ringThickness,
                                                const core::vector3d<f32>& direction, u32 minParticlesPerSecond,
                                                u32 maxParticlesPerSecond, video::SColor minStartColor,
                                                video::SColor maxStartColor, u32 lifeTimeMin, u32 lifeTimeMax,
                                                s32 maxAngleDegrees) = 0;
    virtual IParticleEmitter* createSphereEmitter(const core::vector3d<f32>& center, f32 radius,
                                                  const core::vector3d<f32>& direction, u32 minParticlesPerSecond,
                                                  u32 maxParticlesPerSecond, video::SColor minStartColor,
                                                  video::SColor maxStartColor, u32 lifeTimeMin, u32 lifeTimeMax,
                                                  s32 maxAngleDegrees) = 0;
    // The affector functions follow the same ownership rule as those for emitters.
    virtual IParticleAffector* createAttractionAffector(const core::vector3d<f32>& point, f32 speed, bool attract,
                                                        bool affectX, bool affectY, bool affectZ) = 0;
    virtual IParticleAffector* createFadeOutParticleAffector(video::SColor targetColor, u32 timeNeededToFadeOut) = 0;
    virtual IParticleAffector* createGravityAffector(const core::vector3d<f32>& gravity, u32 timeForceLost) = 0;
    virtual IParticleAffector* createRotationAffector(const core::vector3d<f32>& speed,
                                                      const core::vector3d<f32>& pivotPoint) = 0;
    virtual IParticleAffector* createSizeAffector(f32 targetSize, f32 variation, u32 growForTime,
                                                  u32 fadeForTime) = 0;
    virtual IParticleAffector* createSpinAffector(u32 spinTime, f32 variation) = 0;
    virtual u32 getNumberOfParticles() const = 0;
    virtual void setBillboardType(E_PARTICLE_BILLBOARD_TYPE type) = 0;
    virtual void setTransparency(f32 transparency) = 0;
};

// Holds one reference on Emitter and one per entry in Affectors until the destructor. Copy nodes
// with clone, as a plain member copy would duplicate the raw pointers without grabbing them.
class CParticleSystemSceneNode : public IParticleSystemSceneNode {
public:
    // At most this many particles live in one node.
    static constexpr u32 MaxParticles = 16250;

    // The first argument has no effect. The defaults place the node at the origin, unrotated and
    // at scale 1.
    CParticleSystemSceneNode(bool unused, s32 id, const core::vector3d<f32>& position = core::vector3d<f32>(0, 0, 0),
                             const core::vector3d<f32>& rotation = core::vector3d<f32>(0, 0, 0),
                             const core::vector3d<f32>& scale = core::vector3d<f32>(1, 1, 1));
    ~CParticleSystemSceneNode() override;

    // The node uses this size to pad its bounding box, so a change shows there after the next step
    // that has particles.
    void setParticleSize(const core::dimension2d<f32>& size) override { ParticleSize = size; }
    // Live particles are not converted: their stored positions are simply read in the other space
    // from the next step on, so choose the space before emitting.
    void setParticlesAreGlobal(bool global) override { ParticlesAreGlobal = global; }
    IParticleEmitter* getEmitter() override { return Emitter; }
    void setEmitter(IParticleEmitter* emitter) override;
    void addAffector(IParticleAffector* affector) override;
    void removeAllAffectors() override;
    IParticleEmitter* createAnimatedMeshSceneNodeEmitter(IAnimatedMeshSceneNode* node, bool useNormalDirection,
                                                         const core::vector3d<f32>& direction,
                                                         f32 normalDirectionModifier, s32 mbNumber,
                                                         bool everyMeshVertex, u32 minParticlesPerSecond,
                                                         u32 maxParticlesPerSecond, video::SColor minStartColor,
                                                         video::SColor maxStartColor, u32 lifeTimeMin,
                                                         u32 lifeTimeMax, s32 maxAngleDegrees) override;
    IParticleEmitter* createBoxEmitter(const core::aabbox3d<f32>& box, const core::vector3d<f32>& direction,
                                       u32 minParticlesPerSecond, u32 maxParticlesPerSecond,
                                       video::SColor minStartColor, video::SColor maxStartColor, u32 lifeTimeMin,
                                       u32 lifeTimeMax, s32 maxAngleDegrees) override;
    IParticleEmitter* createCylinderEmitter(const core::vector3d<f32>& center, f32 radius,
                                            const core::vector3d<f32>& normal, f32 length, bool outlineOnly,
                                            const core::vector3d<f32>& direction, u32 minParticlesPerSecond,
                                            u32 maxParticlesPerSecond, video::SColor minStartColor,
                                            video::SColor maxStartColor, u32 lifeTimeMin, u32 lifeTimeMax,
                                            s32 maxAngleDegrees) override;
    IParticleEmitter* createMeshEmitter(const boost::intrusive_ptr<const IMesh>& mesh, bool useNormalDirection,
                                        const core::vector3d<f32>& direction, f32 normalDirectionModifier,
                                        s32 mbNumber, bool everyMeshVertex, u32 minParticlesPerSecond,
                                        u32 maxParticlesPerSecond, video::SColor minStartColor,
                                        video::SColor maxStartColor, u32 lifeTimeMin, u32 lifeTimeMax,
                                        s32 maxAngleDegrees) override;
    IParticleEmitter* createPointEmitter(const core::vector3d<f32>& direction, u32 minParticlesPerSecond,
                                         u32 maxParticlesPerSecond, video::SColor minStartColor,
                                         video::SColor maxStartColor, u32 lifeTimeMin, u32 lifeTimeMax,
                                         s32 maxAngleDegrees) override;
    IParticleEmitter* createRingEmitter(const core::vector3d<f32>& center, f32 radius, f32 ringThickness,
                                        const core::vector3d<f32>& direction, u32 minParticlesPerSecond,
                                        u32 maxParticlesPerSecond, video::SColor minStartColor,
                                        video::SColor maxStartColor, u32 lifeTimeMin, u32 lifeTimeMax,
                                        s32 maxAngleDegrees) override;
    IParticleEmitter* createSphereEmitter(const core::vector3d<f32>& center, f32 radius,
                                          const core::vector3d<f32>& direction, u32 minParticlesPerSecond,
                                          u32 maxParticlesPerSecond, video::SColor minStartColor,
                                          video::SColor maxStartColor, u32 lifeTimeMin, u32 lifeTimeMax,
                                          s32 maxAngleDegrees) override;
    IParticleAffector* createAttractionAffector(const core::vector3d<f32>& point, f32 speed, bool attract,
                                                bool affectX, bool affectY, bool affectZ) override;
    IParticleAffector* createFadeOutParticleAffector(video::SColor targetColor, u32 timeNeededToFadeOut) override;
    IParticleAffector* createGravityAffector(const core::vector3d<f32>& gravity, u32 timeForceLost) override;
    IParticleAffector* createRotationAffector(const core::vector3d<f32>& speed,
                                              const core::vector3d<f32>& pivotPoint) override;
    IParticleAffector* createSizeAffector(f32 targetSize, f32 variation, u32 growForTime, u32 fadeForTime) override;
    IParticleAffector* createSpinAffector(u32 spinTime, f32 variation) override;
    // Particles whose time has run out since the last step are still counted, as only a step
    // removes them.
    u32 getNumberOfParticles() const override { return (u32)Particles.size(); }
    void setBillboardType(E_PARTICLE_BILLBOARD_TYPE type) override { BillboardType = type; }
    void setTransparency(f32 transparency) override { Transparency = transparency; }
    // Returns the node's own pointer by reference, so a caller can assign a new material through
    // it. The using line below keeps the base class's getMaterial visible, which this declaration
    // would otherwise hide.
    virtual boost::intrusive_ptr<video::CMaterial>& getMaterial(u32 index);
    using ISceneNode::getMaterial;

    // Matches getMaterial, which ignores its index and returns the same material for any value.
    u32 getMaterialCount() const override { return 1; }
    // The box is in node space, also for global particles, and only as fresh as the last step that
    // had particles.
    const core::aabbox3d<f32>& getBoundingBox() const override { return Box; }
    u32 getType() const override { return ESNT_PARTICLE_SYSTEM; }
    bool onRegisterSceneNode() override;
    void render(void*) override {}
    void onAnimate(u32 timeMs) override;
    // The order written here is the order deserializeAttributes relies on, so change both
    // together.
    void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options = nullptr) const override;
    void deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options = nullptr) override;
    // The copy starts without particles and shares the affectors with this node.
    ISceneNode* clone() override;

    // One simulation step at virtual time now.
    void doParticleSystem(u32 now);
    // This is a view of live data: the next step may move, remove or reallocate the elements, so
    // do not hold pointers into it.
    const std::vector<SParticle>& getParticles() const { return Particles; }

private:
    // Needs a non-null Emitter, which doParticleSystem checks first.
    void emit(u32 now, u32 timeDiff);
    // Needs Box reset beforehand, since it only ever widens it.
    void moveAndExpire(u32 now, u32 timeDiff);
    // Returns a new object for the caller to drop, or null when there is nothing it can copy.
    IParticleEmitter* cloneEmitter() const;

    // List order is the order of application and of saving. Each entry owns one reference.
    std::list<IParticleAffector*> Affectors;
    // Null or one owned reference. Assign through setEmitter, unless a creation reference is
    // handed over, as in deserializeAttributes.
    IParticleEmitter* Emitter;
    // Contiguous storage is required because affect receives a pointer and a count. Order is by
    // emission, oldest first: new particles go to the back and removal keeps the order. The size
    // stays at or below MaxParticles.
    std::vector<SParticle> Particles;
    core::dimension2d<f32> ParticleSize;
    // Timer value of the last step; 0 means that none has run.
    u32 LastEmitTime;
    // With global particles this is in world space during a step, until doParticleSystem ends by
    // bringing it into node space.
    core::aabbox3d<f32> Box;
    // Starts null; callers assign it through getMaterial, and clone gives the copy a duplicate.
    boost::intrusive_ptr<video::CMaterial> Material;
    E_PARTICLE_BILLBOARD_TYPE BillboardType;
    // Decides the space of the positions in Particles, and so whether Box must be transformed at
    // the end of a step.
    bool ParticlesAreGlobal;
    f32 Transparency;
};

} // namespace scene
} // namespace eng
