#include "eng/ps/SParticleSystem.h"

#include "eng/ps/PColorModel.h"
#include "eng/ps/PEmitterModel.h"
#include "eng/ps/PForcesModel.h"
#include "eng/ps/PGenerationModel.h"
#include "eng/ps/PLifeModel.h"
#include "eng/ps/PMotionModel.h"
#include "eng/ps/PRenderDataBillboardModel.h"
#include "eng/ps/PSBillboardBakers.h"
#include "eng/ps/PSGenericBakers.h"
#include "eng/ps/PSManager.h"
#include "eng/ps/PSizeModel.h"
#include "eng/ps/PSpinModel.h"

namespace eng {
namespace ps {

namespace {

using P = SParticle;
using BillboardRenderData =
    PRenderDataBillboardModel<P, PSNullShaderParametersBaker, PSBillboardColorBaker<P>, PSBillboardNormalBaker<P>,
                              PSBillboardPositionBaker<P>, PSBillboardTexCoordsBaker<P>>;
using MeshRenderData = PRenderDataBillboardModel<P, PSNullShaderParametersBaker, PSNullColorBaker<P>,
                                                 PSGenericNormalBaker<P>, PSGenericPositionBaker<P>,
                                                 PSGenericTexCoordsBaker<P>>;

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
    return billboards ? create<BillboardRenderData>() : create<MeshRenderData>();
}

} // namespace ps
} // namespace eng
