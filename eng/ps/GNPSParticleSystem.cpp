/*
 * Assembles a particle system from one model class per concern. The flag is resolved at run time
 * between two instantiations of createGNPS() that differ only in their render data, so exchanging
 * a simulation model in the list affects quads and meshes alike.
 */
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

using GNPSP = GNPSParticle;

template <class RenderData>
IParticleSystem<GNPSP>* createGNPS()
{
    // The GNPS models inherit IParticleContext virtually, so that combined in one object they
    // share a single particle list.
    return PSManager::createParticleSystem<GNPSP, GNPSGenerationModel<GNPSP>, GNPSSizeModel<GNPSP>, GNPSColorModel<GNPSP>,
                                           PEmitterModel<GNPSP>, GNPSMotionModel<GNPSP>, PForcesModel<GNPSP>, GNPSSpinModel<GNPSP>,
                                           GNPSLifeModel<GNPSP>, RenderData>();
}

} // namespace

IParticleSystem<GNPSParticle>* createGNPSParticleSystem(bool billboards)
{
    return billboards ? createGNPS<BillboardRenderData<GNPSP>>() : createGNPS<MeshRenderData<GNPSP>>();
}

} // namespace ps
} // namespace eng
