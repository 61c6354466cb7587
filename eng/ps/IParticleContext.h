#pragma once
// The one context all models of a particle system share (a virtual base of each):
// the particles, the clock, the named parameters and the operations by which a model
// reaches its neighbours.
#include "Common/mem/EngMemory.h"
#include "eng/core/SAllocator.h"
#include "eng/core/matrix4.h"
#include "eng/os/Printer.h"
#include "eng/ps/PSParameterHash.h"
#include "eng/ps/PSRandom.h"

#include "eng/video/CVertexStreams.h"

#include <map>
#include <typeinfo>
#include <vector>

namespace eng {
namespace collada {
struct SAnimationData;
}
namespace ps {

template <class T>
class PForce;
struct PRenderData;

// A parameter's field and the type it holds; writes of another type are refused.
struct SParameterSlot {
    void* Address = nullptr;
    const std::type_info* Type = nullptr;
};

template <class T>
class IParticleContext {
public:
    using ParticleArray = std::vector<T, core::SAllocator<T>>;
    using ParticleItt = typename ParticleArray::iterator;
    using ParameterMap =
        std::map<u32, SParameterSlot, std::less<u32>, core::SAllocator<std::pair<const u32, SParameterSlot>>>;

    IParticleContext() { registerParameter("AnimationDatabase", &AnimationDatabase); }
    virtual ~IParticleContext() = default;
    IParticleContext(const IParticleContext&) = delete;
    IParticleContext& operator=(const IParticleContext&) = delete;

    virtual PRenderData* getRenderData(int) = 0;
    virtual boost::intrusive_ptr<video::CVertexStreams> getRenderVertexStreams() = 0;
    virtual unsigned long getRenderBufferSizeNeeded() const = 0;
    virtual void setRenderBuffer(void* buffer, unsigned long size) = 0;
    virtual PSRandom* getPRand() = 0;
    virtual bool hasColorAnimationTrack() = 0;
    virtual const core::CMatrix4<f32>* getWorldMatrixPtr() const = 0;
    virtual bool isSpinAxisInLocalSpace() const { return false; }
    virtual bool isAlignUp() const { return true; }
    virtual bool isKeepAlignUp() const { return true; }
    virtual const core::vector3d<f32>* getUpVector() const { return nullptr; }

    virtual void initGenerationModel() = 0;
    virtual ParticleItt generateParticles() = 0;
    virtual void initPSizeModel() = 0;
    virtual void initPSize(ParticleItt first, ParticleItt last) = 0;
    virtual void applyPSize(ParticleItt first, ParticleItt last) = 0;
    virtual void initPColorModel() = 0;
    virtual void initPColor(ParticleItt first, ParticleItt last) = 0;
    virtual void applyPColor(ParticleItt first, ParticleItt last) = 0;
    virtual void initPEmitterModel() = 0;
    virtual void initPPosition(ParticleItt first, ParticleItt last) = 0;
    virtual void initPMotionModel() = 0;
    virtual void initPMotion(ParticleItt first, ParticleItt last) = 0;
    virtual void applyPMotion(ParticleItt first, ParticleItt last) = 0;
    virtual int addPForce(PForce<T>* force) = 0;
    virtual void removePForce(PForce<T>* force) = 0;
    virtual void removePForce(int index) = 0;
    virtual void initPForcesModel() = 0;
    virtual void initPForces(ParticleItt first, ParticleItt last) = 0;
    virtual void applyPForces(ParticleItt first, ParticleItt last) = 0;
    virtual void initPSpinModel() = 0;
    virtual void initPSpin(ParticleItt first, ParticleItt last) = 0;
    virtual void applyPSpin(ParticleItt first, ParticleItt last) = 0;
    virtual void initPLifeModel() = 0;
    virtual void initPLife(ParticleItt first, ParticleItt last) = 0;
    virtual void applyPLife(ParticleItt first, ParticleItt last) = 0;
    virtual void initPRenderDataModel() = 0;
    virtual void initPRenderData(ParticleItt first, ParticleItt last) = 0;
    virtual void applyPRenderData(ParticleItt first, ParticleItt last) = 0;

    // Copies the value into the named field. An unknown name changes nothing; a value of
    // another type than the field's is logged and ignored, so nothing is written past it.
    template <class V>
    void setParameter(const char* name, V value)
    {
        SParameterSlot& slot = Parameters[hashParameterName(name)];
        if (!slot.Address)
            return;
        if (*slot.Type != typeid(V)) {
            os::Printer::logf(ELL_ERROR, "particle system: parameter \"%s\" is a %s, not a %s", name,
                              slot.Type->name(), typeid(V).name());
            return;
        }
        *static_cast<V*>(slot.Address) = value;
    }

    // The field of the name; null (after keeping an empty entry) for an unknown name.
    void* getParameter(const char* name) { return Parameters[hashParameterName(name)].Address; }

    bool FixedRightAxis = false;
    bool FixedUpAxis = false;
    core::vector3d<f32> RightAxis;
    core::vector3d<f32> UpAxis;
    bool AlignToVelocity = false;
    bool AxesInLocalSpace = false;
    ParticleArray Particles;
    ParameterMap Parameters;
    f32 CurrentTime = 0;
    f32 PreviousTime = 0;
    f32 DeltaTime = 0;
    bool LocalSpaceParticles = false;
    const collada::SAnimationData* AnimationDatabase = nullptr;

protected:
    // Keeps the field under the name's hash; a name whose hash is taken keeps the first field.
    template <class V>
    void registerParameter(const char* name, V* address)
    {
        SParameterSlot& slot = Parameters[hashParameterName(name)];
        if (slot.Address)
            return;
        slot.Address = address;
        slot.Type = &typeid(V);
    }
};

} // namespace ps
} // namespace eng
