/*
 * Blends vertices on the CPU into memory obtained from the driver. init() points the proxy's
 * position, normal and, if a light colour is in use, Color0 streams at the process buffer;
 * onPrepareBufferForRendering() then requests that buffer and calls skin() when the driver's
 * answer asks for it. skin() refreshes the skinning matrices, maps the source and output streams
 * and runs one of four versions of blend(). ColorGenMode and the ColorGen map, filled by
 * readColorGen() during init(), decide whether a light direction is written as well.
 */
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
// The attributes blended here; processMask() uses these masks to limit what is requested from the
// driver.
const u32 kPositionNormal = (1u << video::EVA_POSITION) | (1u << video::EVA_NORMAL);
const u32 kPositionNormalColor = kPositionNormal | (1u << video::EVA_COLOR0);
// Bit 15 is set in this value too, so it must be tested before lightOf(), which would read it as a
// global id.
const u16 kNoLight = 0xFFFF;

// The stream takes its values from the driver's process buffer.
void fromProcessBuffer(video::SVertexStream* stream, u16 count)
{
    if (!stream)
        return;
    // skin() writes normals and colours only where the output stream has a buffer, so the one
    // shared with the source has to go.
    stream->Buffer.reset();
    stream->Offset = 0;
    stream->Type = video::EVAVT_FLOAT;
    stream->Count = count;
    stream->Stride = 0;
}

// A zero vector comes back unchanged instead of being divided by zero; (3, 0, 4) gives (0.6, 0,
// 0.8).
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
    // An id of 0x8003 reads global parameter 3. The light stays empty if the renderer, its driver
    // or the manager is missing.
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

// Four lanes of a matrix column; the compiler's vector extension, so no instruction set is named.
typedef f32 v4 __attribute__((vector_size(16)));

v4 load4(const f32* p)
{
    // Copied bytewise because p need not have the 16-byte alignment that a direct load of a v4
    // assumes.
    v4 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// The first three lanes only: the next vertex may follow directly.
void store3(f32* to, v4 v)
{
    to[0] = v[0], to[1] = v[1], to[2] = v[2];
}

// The input of one blend() pass. End is exclusive, Matrices is borrowed from the skin cache and
// must not be resized during the pass, and LightSource holds a direction in mode 1 but a position
// in mode 2.
struct SBlendRange {
    u32 First, End, Influences;
    const core::CMatrix4<f32>* Matrices;
    u32 MatrixCount;
    u8 Mode;
    core::vector3d<f32> LightSource;
};

// One pass over the vertices; the influence loop ends at the first zero weight. Normals and
// the light colour are chosen at compile time so that the plain loop carries no test for them.
template <bool Normals, bool Colour>
void blend(const SBlendRange& r, const MappedStream& position, const MappedStream& bones, const MappedStream& out,
           const MappedStream& normalIn, const MappedStream& normalOut, const MappedStream& colorOut)
{
    // Walking pointers: the streams' strides are fixed for the pass.
    struct Walk {
        u8* At;
        u32 Stride;
        f32* floats() const { return reinterpret_cast<f32*>(At); }
        void next() { At += Stride; }
    };
    const auto walk = [&](const MappedStream& s, bool used) {
        // An unused stream walks with a null pointer and a stride of 0, so the loop can advance it
        // like the others without a test.
        return used ? Walk{s.at(r.First), s.stride()} : Walk{nullptr, 0};
    };
    Walk p = walk(position, true), b = walk(bones, true), o = walk(out, true);
    Walk ni = walk(normalIn, Normals), no = walk(normalOut, Normals), co = walk(colorOut, Colour);
    for (u32 v = r.First; v < r.End; ++v, p.next(), b.next(), o.next(), ni.next(), no.next(), co.next()) {
        const f32* pv = p.floats();
        const f32 px = pv[0], py = pv[1], pz = pv[2];
        f32 nx = 0, ny = 0, nz = 0;
        if (Normals) {
            const f32* nv = ni.floats();
            nx = nv[0], ny = nv[1], nz = nv[2];
        }
        core::vector3d<f32> l;
        if (Colour)
            l = normalized(r.Mode == 1 ? r.LightSource : r.LightSource - core::vector3d<f32>(px, py, pz));
        const u8* record = b.At;
        // The blend is linear in the matrices: their weighted sum, made a column at a time in
        // four lanes, transforms the vertex once instead of once per influence.
        v4 c0 = {}, c1 = {}, c2 = {}, c3 = {};
        // Non-zero weights have to be packed at the front: of 0.5, 0, 0.5 only the first would
        // count. If the first weight is zero, the sum stays zero and the vertex lands on the
        // origin.
        for (u32 k = 0; k < r.Influences; ++k) {
            f32 w;
            std::memcpy(&w, record + 4 + 4 * k, 4);
            if (w == 0.0f)
                break;
            // An index beyond the palette is skipped rather than read out of bounds; the remaining
            // weights are not rescaled.
            if (record[k] >= r.MatrixCount)
                continue;
            const f32* M = r.Matrices[record[k]].pointer();
            c0 += w * load4(M);
            c1 += w * load4(M + 4);
            c2 += w * load4(M + 8);
            c3 += w * load4(M + 12);
        }
        // c3 holds the blended translation. It is added for positions and left out for normals,
        // which must turn but not move.
        store3(o.floats(), c0 * px + c1 * py + c2 * pz + c3);
        if (Normals)
            store3(no.floats(), c0 * nx + c1 * ny + c2 * nz);
        if (Colour) {
            // Dot products with the columns multiply by the transposed 3x3 part. For a rotation
            // that is the inverse, so the light direction is carried back to the vertex's bind
            // space.
            const f32 V0 = c0[0] * l.X + c0[1] * l.Y + c0[2] * l.Z;
            const f32 V1 = c1[0] * l.X + c1[1] * l.Y + c1[2] * l.Z;
            const f32 V2 = c2[0] * l.X + c2[1] * l.Y + c2[2] * l.Z;
            const core::vector3d<f32> d = normalized(core::vector3d<f32>(V0, V1, V2));
            f32* c = co.floats();
            // Maps components from -1..1 to the 0..1 of a colour: (0, 0, 1) becomes (0.5, 0.5, 1)
            // with alpha 1.
            c[0] = 0.5f * d.X + 0.5f, c[1] = 0.5f * d.Y + 0.5f, c[2] = 0.5f * d.Z + 0.5f, c[3] = 1.0f;
        }
    }
}

} // namespace

// Reads the colour mode from the fixed-function shader of the technique's first pass and remembers
// which binding supplies the light. Any other kind of shader, or a missing one, fails the cast and
// gives mode 0.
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
    // A mode of 1 or 2 can only come from a shader that was found, so pass and renderer are known
    // to be non-null from here on.
    ColorGenMode = u8(mode);
    video::CGlobalMaterialParameterManager* globals =
        renderer->getDriver() ? renderer->getDriver()->getGlobalMaterialParameterManager() : nullptr;
    // The first binding of light type wins. If there is none, the mode stays set but no entry is
    // stored, and skin() then finds no light and writes no colour.
    for (u16 i = 0; i < pass->getBindingCount(); ++i) {
        const u16 b = pass->Bindings[i];
        if (video::isUnboundBinding(b))
            continue;
        const video::SShaderParameterDef* def =
            video::isGlobalBinding(b) ? (globals ? globals->getParameterDef(u16(b & 0x7FFF)) : nullptr)
            : b < renderer->getParameterCount() ? &renderer->getParameterDefs()[b]
                                                : nullptr;
        if (def && def->Type == video::ESPT_LIGHT) {
            // Stored with bit 15 intact, since lightOf() needs it to tell global parameters from
            // the material's own.
            ColorGen[material.getHashCode(material.getTechnique())] = SSoftwareColorGenData{b};
            return;
        }
    }
}

// Keeps only attributes that pass zero reads and this class writes. In mode 0, a pass reading
// positions, normals and texture coordinates yields the first two; the coordinates still come from
// the source.
u32 CColladaSoftwareSkinTechnique::processMask(const video::CMaterial* material) const
{
    return passZeroAttributes(material) & (ColorGenMode ? kPositionNormalColor : kPositionNormal);
}

int CColladaSoftwareSkinTechnique::init(SSkinBuffer& buffer, scene::CMeshBuffer* source, video::IVideoDriver* driver,
                                        bool perDraw)
{
    // A material and technique already in the map are not examined again.
    if (driver && (driver->getDriverType() & 7) && buffer.Material &&
        !ColorGen.count(buffer.Material->getHashCode(buffer.Material->getTechnique())))
        readColorGen(*buffer.Material);
    // Must come before the redirections below, because it binds the proxy's streams to the source
    // again.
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
    // In per-draw use the buffer is requested by onPrepareBufferForRendering() instead. The 0
    // returned here is the same as for a failed proxy.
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
    // Blending depends on bit 4 of the driver's answer; without it the vertices are left as they
    // are. The answer goes back to the caller unchanged.
    if (r & 4)
        skin(buffer, source);
    return r;
}

// Positions are required, and without them nothing is written. Normals and the light colour are
// optional: if a stream for them is absent or can't be mapped, the pass runs without them.
void CColladaSoftwareSkinTechnique::skin(SSkinBuffer& buffer, scene::CMeshBuffer* source)
{
    // Has to precede taking the matrix pointer for SBlendRange, as refreshing the cache may resize
    // the array and move it.
    prepareCache();
    scene::CMeshBuffer* p = buffer.OutputBuffer.get();
    if (!p || !source || !source->VertexStreams)
        return;
    u16 lightId = kNoLight;
    if (ColorGenMode && buffer.Material) {
        auto found = ColorGen.find(buffer.Material->getHashCode(buffer.Material->getTechnique()));
        if (found != ColorGen.end())
            lightId = found->second.Light;
    }
    const video::CVertexStreams* from = source->VertexStreams.get();
    video::CVertexStreams* to = p->VertexStreams.get();
    // Only the source's primitive range is blended: a VertexStart of 100 and a VertexEnd of 150
    // cover vertices 100 to 149.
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
    // A light id is set only when buffer.Material exists, so this test also guards the
    // dereference.
    if (lightId != kNoLight && color && color->Buffer)
        light = lightOf(*buffer.Material, lightId);
    MappedStream colorOut(light ? color : nullptr, first, end, 16, true);
    core::vector3d<f32> lightSource;
    if (light) {
        const core::CMatrix4<f32>& t = light->getTransformation();
        // Mode 1 takes the third axis of the light's transformation as the direction, the same for
        // each vertex; mode 2 takes its position, from which blend() subtracts the vertex.
        lightSource = ColorGenMode == 1 ? core::vector3d<f32>(t[8], t[9], t[10]) : t.getTranslation();
    }

    SBlendRange range{first, end, n, Cache->SkinningMatrices.data(), u32(Cache->SkinningMatrices.size()),
                      ColorGenMode, lightSource};
    // Both ends are needed: normals that can be read but not written, or the reverse, are left
    // out.
    const bool withNormals = normalIn.ok() && normalOut.ok();
    if (colorOut.ok())
        withNormals ? blend<true, true>(range, position, bones, out, normalIn, normalOut, colorOut)
                : blend<false, true>(range, position, bones, out, normalIn, normalOut, colorOut);
    else
        withNormals ? blend<true, false>(range, position, bones, out, normalIn, normalOut, colorOut)
                : blend<false, false>(range, position, bones, out, normalIn, normalOut, colorOut);
}

} // namespace detail
} // namespace collada
} // namespace eng
