#include "eng/collada/CColladaSoftwareSkinTechnique.h"

#include "eng/collada/ISkinnedMesh.h"
#include "eng/collada/MappedStream.h"
#include "eng/video/CFixedGLShader.h"
#include "eng/video/CGlobalMaterialParameterManager.h"
#include "eng/video/CLight.h"
#include "eng/video/IVideoDriver.h"

#include <cmath>
#include <cstring>

namespace eng {
namespace collada {
namespace detail {

namespace {
const u32 kPositionNormal = (1u << video::EVA_POSITION) | (1u << video::EVA_NORMAL);
const u32 kPositionNormalColor = kPositionNormal | (1u << video::EVA_COLOR0);
const u16 kNone = 0xFFFF;

// The stream takes its values from the driver's process buffer.
void fromProcessBuffer(video::SVertexStream* stream, u16 count)
{
    if (!stream)
        return;
    stream->Buffer.reset();
    stream->Offset = 0;
    stream->Type = video::EVAVT_FLOAT;
    stream->Count = count;
    stream->Stride = 0;
}

core::vector3d<f32> normalized(core::vector3d<f32> v)
{
    const f32 length2 = v.X * v.X + v.Y * v.Y + v.Z * v.Z;
    return length2 != 0 ? v / std::sqrt(length2) : v;
}

// The light object of a parameter id (bit 15: a global one).
boost::intrusive_ptr<video::CLight> lightOf(const video::CMaterial& material, u16 id)
{
    boost::intrusive_ptr<video::CLight> light;
    const video::CMaterialRenderer* renderer = material.getMaterialRenderer().get();
    if (id & 0x8000) {
        video::CGlobalMaterialParameterManager* globals =
            renderer && renderer->getDriver() ? renderer->getDriver()->getGlobalMaterialParameterManager() : nullptr;
        if (globals)
            globals->getParameter(u16(id & 0x7FFF), 0, light);
    } else {
        material.getParameter(id, 0, light);
    }
    return light;
}
} // namespace

void CColladaSoftwareSkinTechnique::readColorGen(const video::CMaterial& material)
{
    const video::CMaterialRenderer* renderer = material.getMaterialRenderer().get();
    const video::SRenderPass* pass = renderer ? renderer->getPass(material.getTechnique(), 0) : nullptr;
    const auto* shader = pass ? dynamic_cast<const video::CFixedGLShader*>(pass->Shader) : nullptr;
    const u32 mode = shader && shader->getVertexState() ? shader->getVertexState()->getColorGen() : 0;
    if (mode != 1 && mode != 2) {
        ColorGenMode = 0;
        return;
    }
    ColorGenMode = u8(mode);
    video::CGlobalMaterialParameterManager* globals =
        renderer->getDriver() ? renderer->getDriver()->getGlobalMaterialParameterManager() : nullptr;
    for (u16 i = 0; i < pass->getBindingCount(); ++i) {
        const u16 b = pass->Bindings[i];
        if (video::isUnboundBinding(b))
            continue;
        const video::SShaderParameterDef* def =
            video::isGlobalBinding(b) ? (globals ? globals->getParameterDef(u16(b & 0x7FFF)) : nullptr)
            : b < renderer->getParameterCount() ? &renderer->getParameterDefs()[b]
                                                : nullptr;
        if (def && def->Type == video::ESPT_LIGHT) {
            ColorGen[material.getHashCode(material.getTechnique())] = SSoftwareColorGenData{b};
            return;
        }
    }
}

u32 CColladaSoftwareSkinTechnique::processMask(const video::CMaterial* material) const
{
    return passZeroAttributes(material) & (ColorGenMode ? kPositionNormalColor : kPositionNormal);
}

int CColladaSoftwareSkinTechnique::init(SSkinBuffer& buffer, scene::CMeshBuffer* source, video::IVideoDriver* driver,
                                        bool perDraw)
{
    if (driver && (driver->getDriverType() & 7) && buffer.Material &&
        !ColorGen.count(buffer.Material->getHashCode(buffer.Material->getTechnique())))
        readColorGen(*buffer.Material);
    scene::CMeshBuffer* p = initProxyBuffer(source, buffer, *Skin, driver);
    if (!p)
        return 0;
    video::CVertexStreams* streams = p->VertexStreams.get();
    fromProcessBuffer(findStream(streams, video::EVA_POSITION), 3);
    streams->updateHomogeneityInternal(true);
    if (video::SVertexStream* normal = findStream(streams, video::EVA_NORMAL)) {
        fromProcessBuffer(normal, 3);
        streams->updateHomogeneityInternal(true);
    }
    if (ColorGenMode) {
        fromProcessBuffer(findStream(streams, video::EVA_COLOR0), 4);
        streams->updateHomogeneityInternal(true);
    }
    if (perDraw || !driver)
        return 0;
    driver->getProcessBuffer(video::EPBT_BINDING, p->PrimitiveStream.VertexStart, p->PrimitiveStream.VertexEnd,
                             processMask(buffer.Material.get()), p->VertexStreams, &p->DriverBinding, true);
    return 1;
}

u32 CColladaSoftwareSkinTechnique::onPrepareBufferForRendering(E_PREPARE_BUFFER_STEP step,
                                                               video::IVideoDriver* driver, SSkinBuffer& buffer,
                                                               scene::CMeshBuffer* source)
{
    scene::CMeshBuffer* p = buffer.OutputBuffer.get();
    if (!p || !driver)
        return 0;
    const u32 r = driver->getProcessBuffer(step == EPBS_REGISTER ? video::EPBT_BINDING : video::EPBT_TEMPORARY,
                                           p->PrimitiveStream.VertexStart, p->PrimitiveStream.VertexEnd,
                                           processMask(buffer.Material.get()), p->VertexStreams, &p->DriverBinding,
                                           false);
    if (r & 4)
        skin(buffer, source);
    return r;
}

void CColladaSoftwareSkinTechnique::skin(SSkinBuffer& buffer, scene::CMeshBuffer* source)
{
    prepareCache();
    scene::CMeshBuffer* p = buffer.OutputBuffer.get();
    if (!p || !source || !source->VertexStreams)
        return;
    u16 lightId = kNone;
    if (ColorGenMode && buffer.Material) {
        auto found = ColorGen.find(buffer.Material->getHashCode(buffer.Material->getTechnique()));
        if (found != ColorGen.end())
            lightId = found->second.Light;
    }
    const video::CVertexStreams* from = source->VertexStreams.get();
    video::CVertexStreams* to = p->VertexStreams.get();
    const u32 first = source->PrimitiveStream.VertexStart;
    const u32 end = source->PrimitiveStream.VertexEnd;
    const u32 n = Skin->InfluenceCount;

    const video::SVertexStream* sourcePosition = findStream(from, video::EVA_POSITION);
    if (!isFloatStream(sourcePosition, 3))
        return;
    MappedStream position(sourcePosition, first, end, 12, false);
    MappedStream bones(findStream(to, video::EVA_SKIN_INDICES), first, end, Skin->getVertexStride(), false);
    MappedStream out(findStream(to, video::EVA_POSITION), first, end, 12, true);
    if (!position.ok() || !bones.ok() || !out.ok())
        return;

    const video::SVertexStream* sourceNormal = findStream(from, video::EVA_NORMAL);
    const video::SVertexStream* outNormal = findStream(to, video::EVA_NORMAL);
    const bool normals = isFloatStream(sourceNormal, 3) && outNormal && outNormal->Buffer;
    MappedStream normalIn(normals ? sourceNormal : nullptr, first, end, 12, false);
    MappedStream normalOut(normals ? outNormal : nullptr, first, end, 12, true);

    const video::SVertexStream* color = findStream(to, video::EVA_COLOR0);
    boost::intrusive_ptr<video::CLight> light;
    if (lightId != kNone && color && color->Buffer)
        light = lightOf(*buffer.Material, lightId);
    MappedStream colorOut(light ? color : nullptr, first, end, 16, true);
    core::vector3d<f32> lightSource;
    if (light) {
        const core::CMatrix4<f32>& t = light->getTransformation();
        lightSource = ColorGenMode == 1 ? core::vector3d<f32>(t[8], t[9], t[10]) : t.getTranslation();
    }

    const std::vector<core::CMatrix4<f32>>& matrices = Cache->SkinningMatrices;
    for (u32 v = first; v < end; ++v) {
        const f32* pv = position.floats(v);
        const f32* nv = normalIn.ok() ? normalIn.floats(v) : nullptr;
        const u8* record = bones.at(v);
        core::vector3d<f32> l;
        if (colorOut.ok())
            l = normalized(ColorGenMode == 1 ? lightSource : lightSource - core::vector3d<f32>(pv[0], pv[1], pv[2]));
        f32 P[3] = {0, 0, 0}, N[3] = {0, 0, 0}, V[3] = {0, 0, 0};
        for (u32 k = 0; k < n; ++k) {
            f32 w;
            std::memcpy(&w, record + 4 + 4 * k, 4);
            if (w == 0.0f)
                break;
            if (record[k] >= matrices.size())
                continue;
            const f32* M = matrices[record[k]].pointer();
            for (u32 c = 0; c < 3; ++c)
                P[c] += w * (M[c] * pv[0] + M[4 + c] * pv[1] + M[8 + c] * pv[2] + M[12 + c]);
            if (nv)
                for (u32 c = 0; c < 3; ++c)
                    N[c] += w * (M[c] * nv[0] + M[4 + c] * nv[1] + M[8 + c] * nv[2]);
            if (colorOut.ok())
                for (u32 c = 0; c < 3; ++c)
                    V[c] += w * (M[4 * c] * l.X + M[4 * c + 1] * l.Y + M[4 * c + 2] * l.Z);
        }
        std::memcpy(out.at(v), P, 12);
        if (normalOut.ok())
            std::memcpy(normalOut.at(v), N, 12);
        if (colorOut.ok()) {
            const core::vector3d<f32> d = normalized(core::vector3d<f32>(V[0], V[1], V[2]));
            const f32 rgba[4] = {0.5f * d.X + 0.5f, 0.5f * d.Y + 0.5f, 0.5f * d.Z + 0.5f, 1.0f};
            std::memcpy(colorOut.at(v), rgba, 16);
        }
    }
}

} // namespace detail
} // namespace collada
} // namespace eng
