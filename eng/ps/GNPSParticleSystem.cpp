#include "eng/ps/GNPSParticleSystem.h"

#include "eng/ps/GNPSBakers.h"
#include "eng/ps/GNPSColorModel.h"
#include "eng/ps/GNPSGenerationModel.h"
#include "eng/ps/GNPSLifeModel.h"
#include "eng/ps/GNPSMotionModel.h"
#include "eng/ps/GNPSSizeModel.h"
#include "eng/ps/GNPSSpinModel.h"
#include "eng/ps/PEmitterModel.h"
#include "eng/ps/PForcesModel.h"
#include "eng/ps/PRenderDataCompositions.h"
#include "eng/ps/PSManager.h"

namespace eng {
namespace ps {

namespace {

using P = GNPSParticle;

template <class RenderData>
IParticleSystem<P>* create()
{
    return PSManager::createParticleSystem<P, GNPSGenerationModel<P>, GNPSSizeModel<P>, GNPSColorModel<P>,
                                           PEmitterModel<P>, GNPSMotionModel<P>, PForcesModel<P>, GNPSSpinModel<P>,
                                           GNPSLifeModel<P>, RenderData>();
}

} // namespace

IParticleSystem<GNPSParticle>* createGNPSParticleSystem(bool billboards)
{
    return billboards ? create<BillboardRenderData<P>>() : create<MeshRenderData<P>>();
}

} // namespace ps
} // namespace eng
