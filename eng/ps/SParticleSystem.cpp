#include "eng/ps/SParticleSystem.h"

#include "eng/ps/PColorModel.h"
#include "eng/ps/PEmitterModel.h"
#include "eng/ps/PForcesModel.h"
#include "eng/ps/PGenerationModel.h"
#include "eng/ps/PLifeModel.h"
#include "eng/ps/PMotionModel.h"
#include "eng/ps/PRenderDataCompositions.h"
#include "eng/ps/PSManager.h"
#include "eng/ps/PSizeModel.h"
#include "eng/ps/PSpinModel.h"

namespace eng {
namespace ps {

namespace {

using P = SParticle;

template <class RenderData>
IParticleSystem<P>* create()
{
    return PSManager::createParticleSystem<P, PGenerationModel<P>, PSizeModel<P>, PColorModel<P>, PEmitterModel<P>,
                                           PMotionModel<P>, PForcesModel<P>, PSpinModel<P>, PLifeModel<P>,
                                           RenderData>();
}

} // namespace

IParticleSystem<SParticle>* createSParticleSystem(bool billboards)
{
    return billboards ? create<BillboardRenderData<P>>() : create<MeshRenderData<P>>();
}

} // namespace ps
} // namespace eng
