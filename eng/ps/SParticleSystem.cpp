/*
 * Assembles the standard particle system from its behaviour models and picks one of two
 * render-data types at run time. Everything but the render data is the same in both.
 */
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

using StandardP = SParticle;

// Each render-data type yields a different composition, but both come back as the same interface
// pointer, which lets the caller choose between them in one conditional expression.
template <class RenderData>
IParticleSystem<StandardP>* createStandard()
{
    return PSManager::createParticleSystem<StandardP, PGenerationModel<StandardP>, PSizeModel<StandardP>, PColorModel<StandardP>, PEmitterModel<StandardP>,
                                           PMotionModel<StandardP>, PForcesModel<StandardP>, PSpinModel<StandardP>, PLifeModel<StandardP>,
                                           RenderData>();
}

} // namespace

IParticleSystem<SParticle>* createSParticleSystem(bool billboards)
{
    return billboards ? createStandard<BillboardRenderData<StandardP>>() : createStandard<MeshRenderData<StandardP>>();
}

} // namespace ps
} // namespace eng
