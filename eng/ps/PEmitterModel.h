/*
 * The registered parameters select and size a domain, from which each newborn particle gets its
 * starting position. Writing a parameter changes only the field; the domain is rebuilt in
 * initPEmitterModel, so a new type or width takes effect at the system's next init.
 */
#pragma once
// Emission positions: drawn from a box, sphere or cylinder placed under the owner's matrix.
#include "eng/ps/IParticleContext.h"
#include "eng/ps/PDBox.h"
#include "eng/ps/PDCylinder.h"
#include "eng/ps/PDSphere.h"

#include <memory>

namespace eng {
namespace ps {

template <class T>
class PEmitterModel : public virtual IParticleContext<T> {
public:
    using typename IParticleContext<T>::ParticleItt;

    // This box matches the default field values, so positions can be drawn even before
    // initPEmitterModel runs.
    PEmitterModel() : Domain(new PDBox(core::vector3df(-1, -1, -1), core::vector3df(1, 1, 1)))
    {
        this->registerParameter("EmitterType", &EmitterType);
        this->registerParameter("RadiusLength", &RadiusLength);
        this->registerParameter("Width", &Width);
        this->registerParameter("Height", &Height);
    }

    void initPEmitterModel() override { Domain.reset(makeDomain()); }

    // Without a domain (an unknown "EmitterType") particles start at the origin.
    void initPPosition(ParticleItt first, ParticleItt last) override
    {
        if (!Domain) {
            for (; first != last; ++first)
                first->Position = core::vector3df(0, 0, 0);
            return;
        }
        const core::CMatrix4<f32>* world = this->getWorldMatrixPtr();
        // One placement serves the whole batch of births; local-space particles skip it and start
        // from the domain's untransformed shape.
        if (!this->LocalSpaceParticles && world)
            Domain->transform(*world);
        PSRandom& random = *this->getPRand();
        for (; first != last; ++first)
            first->Position = Domain->generate(random);
    }

    // The model keeps ownership, and initPEmitterModel destroys the old domain, so do not hold
    // this pointer across an init.
    const PDomain* getDomain() const { return Domain.get(); }

    std::unique_ptr<PDomain> Domain;
    s32 EmitterType = EDT_BOX;
    // Serves as the box's depth along z, or as the radius of a sphere or cylinder.
    f32 RadiusLength = 2.0f;
    f32 Width = 2.0f;
    f32 Height = 2.0f;

private:
    PDomain* makeDomain() const
    {
        switch (EmitterType) {
        case EDT_BOX:
            return new PDBox(Width, Height, RadiusLength);
        case EDT_SPHERE:
            // The inner radius of 0 makes a solid ball.
            return new PDSphere(core::vector3df(0, 0, 0), RadiusLength, 0);
        case EDT_CYLINDER:
            return new PDCylinder(Height, RadiusLength);
        default:
            os::Printer::logf(ELL_WARNING, "particle system: unknown emitter type %d, emitting at the origin",
                              static_cast<int>(EmitterType));
            return nullptr;
        }
    }
};

} // namespace ps
} // namespace eng
