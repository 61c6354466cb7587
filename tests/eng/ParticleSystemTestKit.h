/*
 * Assembles an SParticle system from the regular generation, motion, forces, life and appearance
 * models, and fills the render-data slot with a model that supplies no buffers or streams and just
 * counts. A test creates the system, drives it through the System interface, then reads the
 * counters through a cast back to the render-data model. The counters live inside the system
 * object, so a reference to them is valid only while the owning unique_ptr keeps the system alive.
 */
#pragma once
// A standard particle system without render output, for driving the models in tests.
#include "eng/ps/PColorModel.h"
#include "eng/ps/PEmitterModel.h"
#include "eng/ps/PForcesModel.h"
#include "eng/ps/PGenerationModel.h"
#include "eng/ps/PLifeModel.h"
#include "eng/ps/PMotionModel.h"
#include "eng/ps/PSManager.h"
#include "eng/ps/PSizeModel.h"
#include "eng/ps/PSpinModel.h"
#include "eng/ps/SParticle.h"

#include <memory>

namespace eng {
namespace ps {
namespace testkit {

// Counts its calls, so the order of the cycle can be checked.
template <class T>
class PNoRenderDataModel : public virtual IParticleContext<T> {
public:
    using typename IParticleContext<T>::ParticleItt;
    PRenderData* getRenderData(int) override { return nullptr; }
    boost::intrusive_ptr<video::CVertexStreams> getRenderVertexStreams() override { return nullptr; }
    unsigned long getRenderBufferSizeNeeded() const override { return 0; }
    void setRenderBuffer(void*, unsigned long) override {}
    void initPRenderDataModel() override { ++ModelInits; }
    // Births adds up over calls while Drawn holds the length of the latest range: ranges of 3 and
    // then 2 leave 5 in Births, but would leave 2 in Drawn.
    void initPRenderData(ParticleItt first, ParticleItt last) override { Births += int(last - first); }
    void applyPRenderData(ParticleItt first, ParticleItt last) override { Drawn = int(last - first); }
    int ModelInits = 0;
    int Births = 0;
    int Drawn = 0;
};

using System = IParticleSystem<SParticle>;

inline std::unique_ptr<System> makeStandardSystem()
{
    return std::unique_ptr<System>(
        PSManager::createParticleSystem<SParticle, PGenerationModel<SParticle>, PSizeModel<SParticle>,
                                        PColorModel<SParticle>, PEmitterModel<SParticle>, PMotionModel<SParticle>,
                                        PForcesModel<SParticle>, PSpinModel<SParticle>, PLifeModel<SParticle>,
                                        PNoRenderDataModel<SParticle>>());
}

inline PNoRenderDataModel<SParticle>& renderData(System& system)
{
    // The reference form of dynamic_cast throws std::bad_cast for a system built without this
    // model, so a wrong setup stops the test instead of yielding a null pointer.
    return dynamic_cast<PNoRenderDataModel<SParticle>&>(system);
}

} // namespace testkit
} // namespace ps
} // namespace eng
