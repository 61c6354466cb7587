/*
 * Builds a mesh that shares the base mesh's vertex data except for positions and normals, which it
 * computes as a weighted sum over the base and its targets. The constructor resolves the meshes,
 * and init() sets up own streams whose position and normal memory comes from the driver. At each
 * prepare step onPrepareBufferForRendering() decides whether morph() must run, either because the
 * driver has just allocated memory or because weights changed in a buffer that is still held.
 * HeldProcessBuffers, DirtyMask and MorphedWeights carry that state between frames, per buffer.
 */
#include "eng/collada/CMorphingMesh.h"

#include "eng/collada/CColladaDatabase.h"
#include "eng/os/Printer.h"
#include "eng/video/CDriverBinding.h"
#include "eng/video/IBuffer.h"
#include "eng/video/IShader.h"
#include "eng/video/IVideoDriver.h"

#include <cmath>
#include <cstring>

namespace eng {
namespace collada {

namespace {

const u32 kPosition = 1u << video::EVA_POSITION;
const u32 kNormal = 1u << video::EVA_NORMAL;
// A weight at or below this in size does not make a target the first contributor.
const f32 kContributes = 1e-6f;

// Turns a local reference such as "#head" into the plain id "head"; text without a leading hash,
// or empty text, passes unchanged.
std::string WithoutHash(const std::string& url)
{
    return !url.empty() && url[0] == '#' ? url.substr(1) : url;
}

// A mapped stream of three floats per vertex over [first, end); null data when it cannot be.
class MappedVectors {
public:
    // Maps only after checking the layout and that the last vertex ends inside the buffer. With
    // offset 12, stride 32 and end 10 the last byte needed is 12 + 9 * 32 + 12 = 312. The sum is
    // done in 64 bits so that large offsets cannot wrap past the check. The stream is kept as a
    // raw pointer, so its owner must outlive this object.
    MappedVectors(const video::SVertexStream* stream, u32 first, u32 end, video::E_BUFFER_MAP_ACCESS access)
        : Stream(stream)
    {
        if (!stream || !stream->Buffer || stream->Type != video::EVAVT_FLOAT || stream->Count < 3 || end <= first)
            return;
        // A stride of 0 means tightly packed, three floats of 4 bytes.
        const u32 stride = stream->Stride ? stream->Stride : 12;
        const u64 last = u64(stream->Offset) + u64(end - 1) * stride + 12;
        if (last > stream->Buffer->getSize())
            return;
        Base = static_cast<u8*>(stream->Buffer->map(access));
        Stride = stride;
    }
    ~MappedVectors()
    {
        if (Base)
            Stream->Buffer->unmap();
    }
    // A copy would unmap the same buffer a second time.
    MappedVectors(const MappedVectors&) = delete;
    MappedVectors& operator=(const MappedVectors&) = delete;

    bool ok() const { return Base != nullptr; }
    // The index counts from the start of the stream, not from the first vertex of the range.
    f32* at(u32 v) const { return reinterpret_cast<f32*>(Base + Stream->Offset + u64(v) * Stride); }
    u32 stride() const { return Stride; }

private:
    const video::SVertexStream* Stream;
    u8* Base = nullptr;
    u32 Stride = 12;
};

// dst = w * src, or dst += w * src.
void Blend(const MappedVectors& dst, const MappedVectors& src, u32 first, u32 end, f32 w, bool add)
{
    // A plain copy needs both sides tightly packed; with a wider stride it would overwrite
    // whatever lies between the vectors.
    if (!add && w == 1.0f && dst.stride() == 12 && src.stride() == 12) {
        std::memcpy(dst.at(first), src.at(first), size_t(end - first) * 12);
        return;
    }
    for (u32 v = first; v < end; ++v) {
        f32* d = dst.at(v);
        const f32* s = src.at(v);
        for (int k = 0; k < 3; ++k)
            d[k] = add ? d[k] + w * s[k] : w * s[k];
    }
}

// Expects kPosition or kNormal; any other bit would fetch the normal stream. The result belongs to
// the buffer's streams, so callers keep the buffer referenced while they use it.
const video::SVertexStream* StreamOf(const boost::intrusive_ptr<scene::CMeshBuffer>& buffer, u32 bit)
{
    if (!buffer || !buffer->VertexStreams || !(buffer->VertexStreams->getAttributeMask() & bit))
        return nullptr;
    return buffer->VertexStreams->getStream(bit == kPosition ? video::EVA_POSITION : video::EVA_NORMAL);
}

// A morph controller without its record morphs nothing.
const SMorph& MorphOf(const SController& controller)
{
    // Static, so the returned reference stays valid after the call.
    static const SMorph none;
    return controller.Morph ? *controller.Morph : none;
}

} // namespace

CMorphingMesh::CMorphingMesh(CColladaDatabase* database, video::IVideoDriver* driver, const SController& controller,
                             CRootSceneNode* root)
    : Method(MorphOf(controller).Method), Root(root), DirtyMask(0xFFFFFFFFu)
{
    Name = controller.Id;
    const SMorph& morph = MorphOf(controller);
    Targets.reserve(morph.Targets.size() + 1);
    const std::string source = WithoutHash(morph.Source);
    // The source may name a geometry or another controller; geometry is tried first. The targets
    // below are looked up as geometry only.
    boost::intrusive_ptr<IMesh> base = database ? database->constructGeometry(driver, source.c_str()) : nullptr;
    if (!base && database)
        base = database->constructController(driver, source.c_str(), root);
    if (!base)
        os::Printer::log("morph: no base mesh", source.c_str(), ELL_ERROR);
    // Pushed even when null, so Targets[0] exists for every method and only its Mesh needs
    // testing.
    Targets.push_back(STarget{base, 1.0f});
    for (size_t i = 0; i < morph.Targets.size(); ++i) {
        const std::string id = WithoutHash(morph.Targets[i]);
        boost::intrusive_ptr<IMesh> mesh = database ? database->constructGeometry(driver, id.c_str()) : nullptr;
        // A target whose mesh was not found keeps its place, so that weight numbers still match:
        // morph target i is entry i + 1. A missing weight counts as 0.
        Targets.push_back(STarget{mesh, i < morph.Weights.size() ? morph.Weights[i] : 0.0f});
    }
    Buffers.resize(base ? base->getMeshBufferCount() : 0);
    // The inner lists start empty, which weightsChanged() takes as changed, so the first
    // comparison leads to a morph.
    MorphedWeights.resize(Buffers.size());
}

void CMorphingMesh::setMaterial(u32 i, const boost::intrusive_ptr<video::CMaterial>& material,
                                const boost::intrusive_ptr<video::CMaterialVertexAttributeMap>& map)
{
    if (Targets[0].Mesh)
        Targets[0].Mesh->setMaterial(i, material, map);
    Buffers.setMaterial(i, material, map);
}

const core::aabbox3d<f32>& CMorphingMesh::getBoundingBox() const
{
    return Targets[0].Mesh ? Targets[0].Mesh->getBoundingBox() : EmptyBox;
}

void CMorphingMesh::init(video::IVideoDriver* driver, bool temporary)
{
    const boost::intrusive_ptr<IMesh>& base = Targets[0].Mesh;
    if (!base)
        return;
    // The base goes first because its buffers and streams are read below.
    base->init(driver, temporary);
    for (u32 i = 0; i < Buffers.size(); ++i) {
        boost::intrusive_ptr<scene::CMeshBuffer> from = base->getMeshBuffer(i);
        if (!from || !from->VertexStreams)
            continue;
        const boost::intrusive_ptr<video::CVertexStreams>& baseStreams = from->VertexStreams;
        const u32 mask = baseStreams->getAttributeMask();
        scene::SMeshBufferEntry& own = Buffers[i];
        // A repeated init() keeps the existing buffer and only refreshes its streams.
        if (!own.Buffer) {
            own.Buffer = boost::intrusive_ptr<scene::CMeshBuffer>(new scene::CMeshBuffer(), false);
            own.Buffer->VertexStreams = video::CVertexStreams::allocate(baseStreams->getTextureCoordinateSets(), mask);
            // The index buffer is shared; the primitive description copied.
            own.Buffer->PrimitiveStream = from->PrimitiveStream;
        }
        boost::intrusive_ptr<video::CVertexStreams>& streams = own.Buffer->VertexStreams;
        if (!streams)
            continue;
        streams->setVertexCount(baseStreams->getVertexCount());
        // Everything but positions and normals is taken from the base; those two are cut loose
        // below so that morphing does not write into the base's own data.
        streams->setStreams(baseStreams, mask & ~(kPosition | kNormal), 0, false);
        for (u32 bit : {kPosition, kNormal}) {
            if (!(mask & bit))
                continue;
            video::SVertexStream* s = streams->getStream(bit == kPosition ? video::EVA_POSITION : video::EVA_NORMAL);
            // Describes packed float triples with no memory yet, the layout MappedVectors accepts;
            // the driver supplies the buffer later.
            s->Buffer.reset();
            s->Offset = 0;
            s->Type = video::EVAVT_FLOAT;
            s->Count = 3;
            s->Stride = 0;
        }
        streams->updateHomogeneityInternal(false);
        // The state masks have one bit per buffer, and shifting a 32-bit value by 32 or more is
        // undefined.
        if (i >= 32)
            continue;
        if (temporary) {
            HeldProcessBuffers &= ~(1u << i);
        } else if (driver) {
            const video::CPrimitiveStream& p = own.Buffer->PrimitiveStream;
            driver->getProcessBuffer(video::EPBT_BINDING, p.VertexStart, p.VertexEnd, mask & (kPosition | kNormal),
                                     streams, &own.Buffer->DriverBinding, true);
            HeldProcessBuffers |= 1u << i;
        }
    }
}

// Gives the attributes to request from the driver: positions and normals, less what the shader in
// pass 0 of the current technique does not read. Without a material, pass or shader both stay. The
// own buffer and its streams must exist.
u32 CMorphingMesh::attributesOf(u32 buffer) const
{
    const scene::SMeshBufferEntry& own = Buffers[buffer];
    u32 mask = (kPosition | kNormal) & own.Buffer->VertexStreams->getAttributeMask();
    const video::CMaterial* material = own.Material.get();
    const video::CMaterialRenderer* renderer = material ? material->getMaterialRenderer().get() : nullptr;
    const video::SRenderPass* pass = renderer ? renderer->getPass(material->getTechnique(), 0) : nullptr;
    if (pass && pass->Shader)
        mask &= pass->Shader->getVertexAttributeMask();
    return mask;
}

bool CMorphingMesh::weightsChanged(u32 buffer) const
{
    const std::vector<f32>& last = MorphedWeights[buffer];
    if (last.size() != Targets.size())
        return true;
    // Compared exactly, so even the smallest change of a weight counts.
    for (size_t t = 0; t < Targets.size(); ++t)
        if (last[t] != Targets[t].Weight)
            return true;
    return false;
}

u32 CMorphingMesh::onPrepareBufferForRendering(E_PREPARE_BUFFER_STEP step, video::IVideoDriver* driver, u32 buffer)
{
    // Without a base there is nothing to draw.
    const u32 result = Targets[0].Mesh ? Targets[0].Mesh->onPrepareBufferForRendering(step, driver, buffer) : 0;
    if (buffer >= Buffers.size() || buffer >= 32 || !Buffers[buffer].Buffer || !Buffers[buffer].Buffer->VertexStreams ||
        !driver)
        return result;
    scene::CMeshBuffer& own = *Buffers[buffer].Buffer;
    const video::CPrimitiveStream& p = own.PrimitiveStream;
    const u32 bit = 1u << buffer;
    if (step == EPBS_REGISTER) {
        // A held buffer still has its last result, so it is recomputed only when marked dirty or
        // when weights differ. Otherwise the driver is asked for memory, and a fresh allocation
        // has to be filled.
        if (HeldProcessBuffers & bit) {
            // Animators write weights in place: a held buffer follows them, not only once.
            if ((DirtyMask & bit) || weightsChanged(buffer))
                morph(buffer);
            DirtyMask &= ~bit;
        } else if (driver->getProcessBuffer(video::EPBT_BINDING, p.VertexStart, p.VertexEnd, attributesOf(buffer),
                                            own.VertexStreams, &own.DriverBinding, false) &
                   video::EDAR_ALLOCATED) {
            morph(buffer);
        }
    } else if (step == EPBS_RENDER) {
        // Memory allocated at this step is marked as held until releaseProcessBuffer() clears the
        // bit.
        if (driver->getProcessBuffer(video::EPBT_TEMPORARY, p.VertexStart, p.VertexEnd, attributesOf(buffer),
                                     own.VertexStreams, &own.DriverBinding, false) &
            video::EDAR_ALLOCATED) {
            HeldProcessBuffers |= bit;
            morph(buffer);
        }
    }
    return result;
}

void CMorphingMesh::releaseProcessBuffer(video::IVideoDriver* driver, u32 buffer)
{
    if (buffer >= Buffers.size() || buffer >= 32 || !Buffers[buffer].Buffer || !driver)
        return;
    scene::CMeshBuffer& own = *Buffers[buffer].Buffer;
    driver->releaseProcessBuffer(video::EPBT_TEMPORARY, own.VertexStreams, own.PrimitiveStream.VertexStart,
                                 attributesOf(buffer), own.DriverBinding);
    // With the bit cleared, the next register step asks the driver again instead of treating the
    // memory as still filled.
    HeldProcessBuffers &= ~(1u << buffer);
}

void CMorphingMesh::morph(u32 buffer)
{
    if (buffer >= Buffers.size() || !Buffers[buffer].Buffer || !Targets[0].Mesh)
        return;
    std::vector<f32> weights(Targets.size());
    for (size_t t = 0; t < Targets.size(); ++t)
        weights[t] = Targets[t].Weight;
    weights[0] = 1.0f;
    // With method 0 the base gets what the targets leave over: weights 0.25 and 0.5 give it 0.25.
    // With other methods it stays at 1 and the targets are added on top.
    if (Method == 0 && Targets.size() >= 2)
        for (size_t t = 1; t < Targets.size(); ++t)
            weights[0] -= weights[t];
    // The base's derived share lives only in the local list. Storing it in MorphedWeights would
    // make weightsChanged() report a difference on later frames.
    Targets[0].Weight = 1.0f;
    MorphedWeights[buffer].resize(Targets.size());
    for (size_t t = 0; t < Targets.size(); ++t)
        MorphedWeights[buffer][t] = Targets[t].Weight;

    // The first contributor overwrites the output and the later ones add to it, so no clearing
    // pass is needed. With method 0 and a single target at weight 1 the base falls to 0, and the
    // target is copied directly.
    size_t first = 0;
    while (first < Targets.size() && !(std::fabs(weights[first]) > kContributes && Targets[first].Mesh))
        ++first;
    if (first == Targets.size())
        return;
    const boost::intrusive_ptr<scene::CMeshBuffer>& own = Buffers[buffer].Buffer;
    const boost::intrusive_ptr<scene::CMeshBuffer> from = Targets[0].Mesh->getMeshBuffer(buffer);
    if (!from)
        return;
    // The base's vertex range is used for all targets, so vertex v must mean the same point in
    // each; a target stream too short for the range is left out.
    const u32 start = from->PrimitiveStream.VertexStart;
    const u32 end = from->PrimitiveStream.VertexEnd;
    bool normals = false;
    for (u32 bit : {kPosition, kNormal}) {
        const video::SVertexStream* ownStream = StreamOf(own, bit);
        const boost::intrusive_ptr<scene::CMeshBuffer> firstBuffer = Targets[first].Mesh->getMeshBuffer(buffer);
        const video::SVertexStream* firstStream = StreamOf(firstBuffer, bit);
        if (!ownStream || !firstStream)
            continue;
        MappedVectors dst(ownStream, start, end, video::EBMA_WRITE);
        MappedVectors src(firstStream, start, end, video::EBMA_READ_WRITE);
        if (!dst.ok() || !src.ok()) {
            os::Printer::log("morph: a vertex stream cannot be read or written", Name.c_str(), ELL_ERROR);
            continue;
        }
        Blend(dst, src, start, end, weights[first], false);
        if (bit == kNormal)
            normals = true;
        for (size_t t = first + 1; t < Targets.size(); ++t) {
            if (weights[t] == 0.0f || !Targets[t].Mesh || (bit == kNormal && !normals))
                continue;
            // Declared before the mapping so that it is destroyed after it, keeping the stream
            // alive until the unmap.
            const boost::intrusive_ptr<scene::CMeshBuffer> target = Targets[t].Mesh->getMeshBuffer(buffer);
            MappedVectors add(StreamOf(target, bit), start, end, video::EBMA_READ_WRITE);
            if (add.ok())
                Blend(dst, add, start, end, weights[t], true);
        }
    }
}

} // namespace collada
} // namespace eng
