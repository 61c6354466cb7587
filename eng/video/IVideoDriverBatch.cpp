// Run-time batching: compatible small draws are baked into an append buffer through
// the baker of the batch's shader and drawn together.
#include "eng/video/CMaterial.h"
#include "eng/video/CMaterialRenderer.h"
#include "eng/video/IShader.h"
#include "eng/video/IVideoDriver.h"

namespace eng {
namespace video {

// Each material set picks a baker and a batch material from its shader's first pass. Later draws
// are written into the mapped append buffer in world space, or sent straight to the device when
// they cannot join. The pending batch goes out when an incompatible material arrives, when the
// buffer is full, or before a direct draw unless batching around direct draws is on. Drawing it
// clears the buffer and moves on to the next in a ring, which may need configuring again.
// setMaterial has to come before appendBatch, because the baker, batch material and snapshot it
// leaves behind decide how a draw is handled.
boost::intrusive_ptr<CMaterial> IBatchBaker::getBatchMaterial(const boost::intrusive_ptr<const CMaterial>&, u8) const
{
    return nullptr;
}

const boost::intrusive_ptr<CVertexAttributeMap>& IBatchBaker::getVertexAttributeMap() const
{
    // The result is a reference and drawPendingBatch keeps its address, so the empty pointer needs
    // static storage; a local would dangle.
    static const boost::intrusive_ptr<CVertexAttributeMap> None;
    return None;
}

void IVideoDriver::reconfigureAppendBuffer()
{
    if (!(InternalFlags & EIF_APPEND_BUFFER_RECONFIGURE))
        return;
    // The request is dropped even when there is no baker. That loses nothing, since
    // resetBatchMaterial configures the current buffer whenever it installs a baker.
    InternalFlags &= ~EIF_APPEND_BUFFER_RECONFIGURE;
    if (BatchBaker)
        BatchBaker->configureAppendBuffer(CurrentAppendBuffer);
}

void IVideoDriver::setMaterial(const boost::intrusive_ptr<CMaterial>& material, u8 technique,
                               const boost::intrusive_ptr<CVertexAttributeMap>* attributeMap)
{
    CMaterial* target = material.get();
    u8 targetTechnique = technique;
    if (!(OptionFlags & EO_BATCHING) || !CurrentAppendBuffer) {
        BatchBaker.reset();
        // A material committed from here on may change unseen: the next batch starts from a fresh copy.
        releaseMaterialSnapshot();
    } else {
        bool continues = false;
        // An unchanged material with the same technique, hash, lighting and parameters as the last
        // one carries on the batch: it skips the compatibility test and keeps the existing
        // snapshot.
        if (material && LastMaterial) {
            const u8 t = material->getTechnique();
            if (!material->isChanged(t) && t == LastMaterial->getTechnique())
                continues = material->getHashCode(t) == LastMaterial->getHashCode(t) &&
                            material->isLightEnable() == LastMaterial->isLightEnable() &&
                            material->areParametersEqual(t, 1, *LastMaterial, t);
        }
        // A batch is drawn with one lighting switch.
        const bool otherLighting =
            material && BatchMaterial && material->isLightEnable() != BatchMaterial->isLightEnable();
        if (BatchBaker) {
            // The flush must come before the reset, because drawPendingBatch still needs the old
            // baker's attribute map and the old batch material for the vertices already baked. A
            // lighting difference forces this even if the baker calls the material compatible.
            if ((!continues && !BatchBaker->isCompatible(material, technique)) || otherLighting) {
                flush();
                resetBatchMaterial(material, technique);
            } else if (InternalFlags & EIF_APPEND_BUFFER_RECONFIGURE) {
                BatchBaker->configureAppendBuffer(CurrentAppendBuffer);
            }
        } else {
            resetBatchMaterial(material, technique);
        }
        if (!continues) {
            releaseMaterialSnapshot();
            if (material) {
                // Baking and direct draws happen later and read this copy, so changes made to the
                // caller's material after this call do not leak into draws that were set up before
                // them.
                MaterialSnapshot = material->cloneHeap(nullptr);
                LastMaterial = material;
                LastTechnique = technique;
                // Without a batch material the material itself goes to the device below,
                // which must still see it as changed.
                if (BatchBaker && BatchMaterial)
                    markMaterialCommitted(material.get(), technique);
            }
        }
        // By now the buffer was either configured for the active baker or there is no baker, in
        // which case the next one configures it on installation.
        InternalFlags &= ~EIF_APPEND_BUFFER_RECONFIGURE;
        // A material whose shader gives no batch material is drawn as it is.
        if (BatchBaker && BatchMaterial) {
            target = BatchMaterial.get();
            targetTechnique = 0;
        }
    }
    if (target) {
        setMaterialInternal(target, targetTechnique, attributeMap);
        return;
    }
    // Reached when there is neither a material nor a batch material to stand in for it. Only the
    // address of the attribute map pointer is stored, so the caller's pointer must outlive the
    // draws that use it.
    CurrentMaterial = nullptr;
    CurrentTechnique = 0xFF;
    CurrentAttributeMap = attributeMap;
}

void IVideoDriver::resetBatchMaterial(const boost::intrusive_ptr<CMaterial>& material, u8 technique)
{
    BatchBaker.reset();
    BatchMaterial.reset();
    if (!material)
        return;
    const CMaterialRenderer* renderer = material->getMaterialRenderer().get();
    // The technique is checked against the renderer's count before the lookup; one out of range
    // yields no pass and hence no batching. Only pass 0 is asked for a baker.
    const SRenderPass* pass = renderer && technique < renderer->getTechniqueCount() ? renderer->getPass(technique, 0)
                                                                                    : nullptr;
    boost::intrusive_ptr<IBatchBaker> baker = pass && pass->Shader ? pass->Shader->getBatchBaker() : nullptr;
    if (!baker)
        return;
    BatchMaterial = baker->getBatchMaterial(material, technique);
    if (!BatchMaterial)
        return;
    BatchMaterial->setLightEnable(material->isLightEnable());
    // The baker is stored only once a batch material exists, so after this method either both are
    // set or neither is.
    BatchBaker = baker;
    BatchBaker->configureAppendBuffer(CurrentAppendBuffer);
}

bool IVideoDriver::appendBatch(const boost::intrusive_ptr<const CVertexStreams>& streams,
                               const CPrimitiveStream& primitives, CDriverBinding** binding)
{
    scene::CAppendMeshBuffer* B = CurrentAppendBuffer.get();
    // A reversed vertex range counts as 0 vertices, which the join test below refuses.
    const u32 n = primitives.VertexEnd >= primitives.VertexStart ? primitives.VertexEnd - primitives.VertexStart : 0;
    const u32 p = primitives.getPrimitiveCount();
    // Three indices are reserved per primitive, strips included. The product is taken in 64 bits
    // so a huge primitive count cannot wrap round and seem to fit. Nonzero stride and index size
    // are established here, and hasRoom divides by both, so fits has to be tested first.
    const auto fits = [&](const scene::CAppendMeshBuffer* b) {
        return b && b->VertexStride && b->IndexSize && b->VertexCapacity / b->VertexStride >= n &&
               b->IndexCapacity / b->IndexSize >= 3 * (u64)p;
    };
    // The last condition keeps the batch's vertex total below 65536: with 65000 vertices already
    // baked, 535 more are accepted and 536 are not.
    const auto hasRoom = [&](const scene::CAppendMeshBuffer* b) {
        return (b->VertexCapacity - b->VertexBytesUsed) / b->VertexStride >= n &&
               (b->IndexCapacity - b->IndexBytesUsed) / b->IndexSize >= 3 * (u64)p &&
               b->VertexBytesUsed / b->VertexStride + n < 65536;
    };
    // The bakers number vertices in 16 bits: a draw past that reach would be counted but never baked.
    bool join = streams && BatchBaker && fits(B) && n <= MaxBatchedVertexCount && n > 0 &&
                primitives.VertexEnd <= 0xFFFFu &&
                primitives.PrimitiveType >= EPT_TRIANGLE_STRIP &&
                (primitives.IndexType == EIT_16BIT || !primitives.IndexBuffer);
    if (join && !hasRoom(B)) {
        drawPendingBatch();
        reconfigureAppendBuffer();
        // Drawing the batch may have moved on to another buffer of the ring, so the pointer is
        // read again before the tests are repeated.
        B = CurrentAppendBuffer.get();
        // A buffer laid out differently may still be too small.
        join = fits(B) && hasRoom(B);
    }
    // The buffer is mapped at the first draw that joins and stays mapped until drawPendingBatch.
    // If only one of the two maps succeeds it is undone, and the draw goes the direct way.
    if (join && !B->isMapped()) {
        B->MappedVertices = B->VertexBuffer ? B->VertexBuffer->map(EBMA_LOCAL_WRITE) : nullptr;
        B->MappedIndices = B->IndexBuffer ? B->IndexBuffer->map(EBMA_LOCAL_WRITE) : nullptr;
        if (!B->MappedVertices || !B->MappedIndices) {
            if (B->MappedVertices)
                B->VertexBuffer->unmap();
            if (B->MappedIndices)
                B->IndexBuffer->unmap();
            B->MappedVertices = B->MappedIndices = nullptr;
            join = false;
        }
    }
    if (join) {
        const u8* sourceMap = sourceAttributeMap(*streams);
        const boost::intrusive_ptr<CVertexAttributeMap>& targetMap = BatchBaker->getVertexAttributeMap();
        const u32 stride = B->VertexStride, isz = B->IndexSize;
        BatchBaker->bake(streams, primitives, MaterialSnapshot, LastTechnique, sourceMap, B->VertexStreams,
                         B->PrimitiveStream, BatchMaterial.get(), targetMap ? targetMap->getMap() : nullptr, this,
                         primitives.VertexStart, primitives.VertexEnd, 0, p, B->VertexBytesUsed / stride,
                         (B->IndexBytesUsed / isz) / 3, 0xFFFFFFFFu);
        // With a stride of 32 and 320 bytes used, baking starts at vertex 10, and 4 more vertices
        // raise the count to 32 * 14 = 448. Taking the maximum keeps a larger value if the baker
        // has already advanced the counter.
        B->VertexBytesUsed = std::max(B->VertexBytesUsed, stride * (B->VertexBytesUsed / stride + n));
        B->IndexBytesUsed = std::max(B->IndexBytesUsed, isz * 3 * (p + (B->IndexBytesUsed / isz) / 3));
        return true;
    }
    const bool around = (OptionFlags & EO_BATCH_AROUND_DIRECT_DRAWS) != 0;
    // Drawing the pending batch first keeps submission order. With the option set, the direct draw
    // overtakes the batch, which stays open for more draws.
    if (!around) {
        drawPendingBatch();
        reconfigureAppendBuffer();
    }
    const boost::intrusive_ptr<CVertexAttributeMap>* map = CurrentAttributeMap;
    // setMaterial may have put the batch material on the device, so the draw's own state is set
    // from the snapshot first.
    if (MaterialSnapshot)
        setMaterialInternal(MaterialSnapshot, LastTechnique, map);
    drawImpl(streams, primitives, binding);
    if (around && BatchMaterial)
        setMaterialInternal(BatchMaterial.get(), 0, map);
    return true;
}

const u8* IVideoDriver::sourceAttributeMap(const CVertexStreams& streams) const
{
    if (CurrentAttributeMap && *CurrentAttributeMap)
        return (*CurrentAttributeMap)->getMap();
    // 0xFF marks an attribute with no stream. The table is a shared member rebuilt on each call
    // that gets here, so the returned pointer holds good only until the next one.
    for (u32 i = 0; i < 30; ++i)
        DefaultAttribMap[i] = 0xFF;
    for (u32 i = 0; i < streams.getRecordCount(); ++i) {
        const u16 attribute = streams[i].Attribute;
        // Streams carrying attributes 0 and 3 give entry 0 the value 0 and entry 3 the value 1. If
        // an attribute occurs twice, the later stream wins.
        if (attribute < 30)
            DefaultAttribMap[attribute] = (u8)i;
    }
    return DefaultAttribMap;
}

bool IVideoDriver::drawPendingBatch()
{
    scene::CAppendMeshBuffer* B = CurrentAppendBuffer.get();
    // The flag stops a nested call, made while the batch is being drawn, from submitting the same
    // buffer again.
    if (!B || DrawingBatch)
        return true;
    if (B->MappedVertices && B->VertexBuffer)
        B->VertexBuffer->unmap();
    if (B->MappedIndices && B->IndexBuffer)
        B->IndexBuffer->unmap();
    B->MappedVertices = B->MappedIndices = nullptr;
    const u32 vertexCount = B->VertexStride ? B->VertexBytesUsed / B->VertexStride : 0;
    const u32 indexCount = B->IndexSize ? B->IndexBytesUsed / B->IndexSize : 0;
    // An empty buffer is neither cleared nor swapped, so calling this with nothing pending costs
    // no place in the ring.
    if (vertexCount == 0 || indexCount == 0)
        return true;
    DrawingBatch = true;
    B->PrimitiveStream.ElementCount = indexCount;
    B->PrimitiveStream.VertexStart = 0;
    B->PrimitiveStream.VertexEnd = vertexCount;
    B->PrimitiveStream.IndexType = EIT_16BIT;
    if (B->VertexStreams)
        B->VertexStreams->setVertexCount(vertexCount);

    // Baked vertices are in world space already.
    const core::CMatrix4<float> world = getTransform(ETS_WORLD);
    const bool replaceWorld = !world.getDefinitelyIdentityMatrix();
    if (replaceWorld)
        setTransform(ETS_WORLD, core::CMatrix4<float>());
    // The batch may be drawn in the middle of someone else's setup, so material, technique,
    // attribute map and world transform are saved here and put back after the draw.
    const boost::intrusive_ptr<CVertexAttributeMap>* savedMap = CurrentAttributeMap;
    CMaterial* savedMaterial = CurrentMaterial;
    const u8 savedTechnique = CurrentTechnique;
    const boost::intrusive_ptr<CVertexAttributeMap>* batchMap =
        BatchBaker ? &BatchBaker->getVertexAttributeMap() : nullptr;
    // The batch is in the batch material's format whatever was drawn directly since.
    if (BatchMaterial && CurrentMaterial != BatchMaterial.get())
        setMaterialInternal(BatchMaterial.get(), 0, batchMap);
    CurrentAttributeMap = batchMap;
    drawImpl(B->VertexStreams, B->PrimitiveStream, nullptr);
    if (savedMaterial && savedMaterial != CurrentMaterial)
        setMaterialInternal(savedMaterial, savedTechnique, savedMap);
    CurrentAttributeMap = savedMap;
    if (replaceWorld)
        setTransform(ETS_WORLD, world);

    B->clear();
    if (!AppendBuffers.empty()) {
        // The index wraps, so with three buffers 2 is followed by 0. With a single buffer it stays
        // put and no reconfiguration is requested.
        AppendBufferIndex = (AppendBufferIndex + 1) % (u32)AppendBuffers.size();
        const boost::intrusive_ptr<scene::CAppendMeshBuffer>& next = AppendBuffers[AppendBufferIndex];
        // The next buffer may still carry the layout of an earlier baker. The flag defers the work
        // to reconfigureAppendBuffer or the next setMaterial, when the baker to configure for is
        // known.
        if (!next || next->StreamConfiguration != B->StreamConfiguration)
            InternalFlags |= EIF_APPEND_BUFFER_RECONFIGURE;
        CurrentAppendBuffer = next;
    }
    DrawingBatch = false;
    return true;
}

} // namespace video
} // namespace eng
