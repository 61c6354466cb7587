#pragma once
// The two ways a particle system is drawn, for any particle type: camera-facing quads, or
// copies of a mesh. Bakers specialised for a particle type must be declared before use.
#include "eng/ps/PRenderDataBillboardModel.h"
#include "eng/ps/PSBillboardBakers.h"
#include "eng/ps/PSGenericBakers.h"

namespace eng {
namespace ps {

template <class P>
using BillboardRenderData =
    PRenderDataBillboardModel<P, PSNullShaderParametersBaker, PSBillboardColorBaker<P>, PSBillboardNormalBaker<P>,
                              PSBillboardPositionBaker<P>, PSBillboardTexCoordsBaker<P>>;
template <class P>
using MeshRenderData = PRenderDataBillboardModel<P, PSNullShaderParametersBaker, PSNullColorBaker<P>,
                                                 PSGenericNormalBaker<P>, PSGenericPositionBaker<P>,
                                                 PSGenericTexCoordsBaker<P>>;

} // namespace ps
} // namespace eng
