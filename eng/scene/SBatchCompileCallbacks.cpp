/*
 * Turns the draws of a compile into batches of a batch mesh. The segment callback opens a batch
 * when none is open and adds a segment to it; the end-of-batch callback copies the filled append
 * buffer into a new mesh buffer, files it in Batches under the open batch's index and closes the
 * batch. The two share CurrentBatch for this. finalize() then builds a renderer and material for
 * the filed batches and hands them to the batch mesh, so it belongs after the last batch has
 * ended.
 */
#include "eng/scene/SBatchCompileCallbacks.h"

#include "eng/core/engString.h"
#include "eng/os/Printer.h"
#include "eng/scene/CAppendMeshBuffer.h"
#include "eng/scene/CBatchSceneNode.h"
#include "eng/scene/CSceneManager.h"
#include "eng/video/CMaterial.h"
#include "eng/video/CMaterialRendererManager.h"
#include "eng/video/IVideoDriver.h"
#include "eng/video/Aabbox3dfPool.h"

#include <cstring>

namespace eng {
namespace scene {

namespace {

boost::intrusive_ptr<video::IBuffer> copyBuffer(video::IVideoDriver* driver, video::E_BUFFER_TYPE type, u32 usage,
                                                const video::IBuffer* from, u32 bytes)
{
    const void* data = from ? from->map(video::EBRMA_LOCAL) : nullptr;
    // At least one byte is allocated, and the memory starts zeroed, so a missing source or a
    // failed map gives a zero-filled buffer.
    u8* copy = new u8[bytes ? bytes : 1]();
    if (data)
        std::memcpy(copy, data, bytes);
    if (data)
        from->unmap();
    boost::intrusive_ptr<video::IBuffer> buffer = driver->createBuffer(type, (video::E_BUFFER_USAGE)usage, bytes, copy, true);
    // The copy is freed here only when no buffer was created; otherwise it backs the new buffer
    // and must stay alive.
    if (!buffer)
        delete[] copy;
    return buffer;
}

} // namespace

void SDefaultSegmentCompileCallback::operator()(CBatchMesh*, void*, const SCompileInfo& info)
{
    if (!info.PrimitiveStream)
        return;
    CBatchMesh& mesh = Node->getBatchMesh();
    // The first draw after a batch has ended opens the next batch; later draws join it until the
    // end-of-batch callback sets the index back to -1.
    if (CurrentBatch < 0)
        CurrentBatch = (s32)mesh.addBatch();
    const video::CPrimitiveStream& primitives = *info.PrimitiveStream;
    // The segment takes its layer from the node being rendered, or 0 without one. A piece of 12
    // triangles over vertices 100 to 124 passes 24 and 36 as its counts.
    const ISceneNode* rendered = Manager->getCurrentRenderedNode();
    const u32 segment = mesh.addSegment((u16)(primitives.VertexEnd - primitives.VertexStart),
                                        3 * primitives.getPrimitiveCount(),
                                        (s16)(rendered ? rendered->getRenderingLayer() : 0));
    if (segment == CBatchMesh::NoSegment)
        return;
    // Only here does the record get the node's own box and the source buffer; both objects also go
    // to keepSource().
    if (info.MeshBuffer && info.MeshBuffer->IsAppendBuffer && rendered) {
        SSegment& record = mesh.getRecord(segment);
        record.setBox(const_cast<core::aabbox3d<f32>*>(&rendered->getBoundingBox()), false);
        record.Source = const_cast<CMeshBuffer*>(info.MeshBuffer.get());
        mesh.keepSource(rendered);
        mesh.keepSource(info.MeshBuffer);
    }
    // The user's hook runs last, so it sees the segment with its box and source already filled in.
    // It is not called when no segment was added.
    if (User)
        (*User)(&mesh, segment, info);
}

void SDefaultEndOfBatchCallback::operator()(const CAppendMeshBuffer& appended,
                                            const boost::intrusive_ptr<video::CMaterial>& material)
{
    // Both values are divisors further down, so zero has to be turned away first.
    if (!appended.VertexStride || !appended.IndexSize)
        return;
    boost::intrusive_ptr<video::IBuffer> vertices =
        copyBuffer(Driver, video::EBT_VERTEX, BufferUsage, appended.VertexBuffer.get(), appended.VertexBytesUsed);
    boost::intrusive_ptr<video::IBuffer> indices =
        copyBuffer(Driver, video::EBT_INDEX, BufferUsage, appended.IndexBuffer.get(), appended.IndexBytesUsed);
    // The false makes the pointer adopt the new object's reference instead of adding a second one.
    boost::intrusive_ptr<CMeshBuffer> buffer(new CMeshBuffer(), false);
    buffer->VertexStreams = appended.allocateConfiguredVertexStreams(vertices);
    // Counts come from the bytes used: 3200 bytes at a stride of 32 make 100 vertices.
    const u32 vertexCount = appended.VertexBytesUsed / appended.VertexStride;
    if (buffer->VertexStreams)
        buffer->VertexStreams->setVertexCount(vertexCount);
    video::CPrimitiveStream& primitives = buffer->PrimitiveStream;
    primitives.IndexBuffer = indices;
    primitives.IndexType = video::EIT_16BIT;
    primitives.PrimitiveType = video::EPT_TRIANGLES;
    primitives.ElementCount = appended.IndexBytesUsed / appended.IndexSize;
    primitives.VertexStart = 0;
    primitives.VertexEnd = vertexCount;

    // A batch must be open here, since its index is the key; finalize() uses the same key to set
    // the buffer on the batch mesh.
    SBatchConfig& config = Batches[(u32)Segments->CurrentBatch];
    config.Material = material ? material->clone(core::randomString(14).c_str()) : nullptr;
    const video::SRenderPass* pass =
        material && material->getMaterialRenderer() ? material->getMaterialRenderer()->getPass(material->getTechnique(), 0)
                                                    : nullptr;
    // The state of the first pass is stored by value now, and finalize() gives it to the new pass.
    // Without a material, renderer or pass the default state is used.
    config.PassRenderState = pass ? pass->RenderState : video::detail::renderpass::SRenderState();
    config.MeshBuffer = buffer;
    Segments->CurrentBatch = -1;
}

void SDefaultEndOfBatchCallback::finalize()
{
    video::CMaterialRendererManager* renderers = Driver ? Driver->getMaterialRendererManager() : nullptr;
    for (auto& entry : Batches) {
        SBatchConfig& config = entry.second;
        boost::intrusive_ptr<video::CMaterial> material;
        const video::CMaterialRenderer* source =
            config.Material ? config.Material->getMaterialRenderer().get() : nullptr;
        const video::SRenderPass* pass = source ? source->getPass(config.Material->getTechnique(), 0) : nullptr;
        if (renderers && pass) {
            const core::stringc name = core::randomString(20);
            // The technique is begun only if the renderer was, and the pass is added only when
            // both succeeded.
            if (renderers->beginMaterialRenderer(name.c_str(), true) && renderers->beginTechnique("ZeTechnique", true)) {
                renderers->addRenderPass(boost::intrusive_ptr<const video::IShader>(pass->Shader), config.PassRenderState,
                                         config.MaterialRenderState);
                renderers->endTechnique(true, source->getBindedLightCount(config.Material->getTechnique(), 0));
            }
            boost::intrusive_ptr<video::CMaterialRenderer> renderer = renderers->get(renderers->endMaterialRenderer());
            if (renderer) {
                // Identity values go in first so that they cannot overwrite the parameters copied
                // from the batch's material.
                renderer->initParametersToIdentity();
                material = video::CMaterial::allocate(renderer, name.c_str());
                core::copyMaterialParameters(material, config.Material);
            }
        }
        // Reached when there is no renderer manager, no source pass or no new renderer. The batch
        // then uses the clone made at its end, which is null if the batch had no material.
        if (!material) {
            os::Printer::log("compile: a batch keeps its own material", ELL_WARNING);
            material = config.Material;
        }
        Node->getBatchMesh().setBuffer(entry.first, config.MeshBuffer, material);
    }
}

} // namespace scene
} // namespace eng
