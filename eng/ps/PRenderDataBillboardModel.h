/*
 * Turns the live particles into drawable vertices over a shared index buffer. initPRenderDataModel
 * comes first: it lays the output out like RenderMesh and sets BytesPerParticle, and while that is
 * 0 nothing is baked. Each update, applyPRenderData rebuilds the box and sorts the particles in
 * place; getRenderData later bakes them in that order. Both read ViewMatrix, so it has to be set
 * before either runs.
 */
#pragma once
// The last model of a system: keeps the bounding box and the back-to-front order every
// update, and bakes the live particles into vertices when the owner draws.
#include "Common/mem/EngMemory.h"
#include "eng/core/aabbox3d.h"
#include "eng/ps/AlphaSort.h"
#include "eng/ps/CParticleSystemBaker.h"
#include "eng/ps/PRenderData.h"
#include "eng/scene/CMeshBuffer.h"
#include "eng/video/SShaderParameterDef.h"

#include <algorithm>
#include <limits>
#include <memory>

namespace eng {
namespace ps {

// The baker parameters decide what each vertex receives. The class takes them in a different order
// from bake, which wants colour, normal, position, texture coordinates and then shader.
template <class T, class ShaderB, class ColorB, class NormalB, class PositionB, class TexCoordsB>
class PRenderDataBillboardModel : public virtual IParticleContext<T> {
public:
    using typename IParticleContext<T>::ParticleItt;

    PRenderDataBillboardModel()
    {
        this->FixedRightAxis = false;
        this->FixedUpAxis = false;
        // Half-unit axes make a quad one unit wide and high before a particle's Size scales it.
        this->RightAxis = core::vector3df(0.5f, 0, 0);
        this->UpAxis = core::vector3df(0, 0.5f, 0);
        this->AlignToVelocity = false;
        this->registerParameter("AllocateBuffer", &AllocateBuffer);
        this->registerParameter("RenderMesh", &RenderMesh);
        this->registerParameter("OutIndexBuffer", &OutIndexBuffer);
        this->registerParameter("RenderMaterial", &RenderMaterial);
        this->registerParameter("RenderBuffer", &RenderBuffer);
        this->registerParameter("RBufferSizeNeeded", &RBufferSizeNeeded);
        this->registerParameter("ViewMatrix", &ViewMatrix);
        this->registerParameter("BBox", &BBox);
    }

    ~PRenderDataBillboardModel() override { releaseOwnedBuffer(); }

    // Bakes the particles the output and the shared indices can hold.
    PRenderData* getRenderData(int) override
    {
        const u32 count = drawableCount();
        // With a count of 0 the bake is skipped but the counts below are still written, so an
        // earlier frame's particles are not drawn again.
        if (count > 0)
            BakerObject.template bake<ColorB, NormalB, PositionB, TexCoordsB, ShaderB>(
                this, RenderMesh->VertexStreams.get(), RenderDataOut.VertexStreams.get(), &ViewMatrix,
                RenderMaterial, count);
        const u32 v = RenderMesh && RenderMesh->VertexStreams ? RenderMesh->VertexStreams->getVertexCount() : 0;
        const u32 i = RenderMesh ? RenderMesh->PrimitiveStream.ElementCount : 0;
        if (RenderDataOut.VertexStreams)
            RenderDataOut.VertexStreams->setVertexCount(count * v);
        // The owner may have grown the shared indices since init.
        RenderDataOut.Primitives.IndexBuffer = OutIndexBuffer;
        // A template of 4 vertices and 6 indices with 10 particles gives 60 indices and a
        // VertexEnd of 40, one past the last vertex.
        RenderDataOut.Primitives.ElementCount = count * i;
        RenderDataOut.Primitives.VertexStart = 0;
        RenderDataOut.Primitives.VertexEnd = count * v;
        return &RenderDataOut;
    }

    boost::intrusive_ptr<video::CVertexStreams> getRenderVertexStreams() override
    {
        return RenderDataOut.VertexStreams;
    }
    unsigned long getRenderBufferSizeNeeded() const override { return RBufferSizeNeeded; }

    // Makes the output use the caller's memory, which this model then never frees. A null buffer
    // is ignored and the current one stays. The output must already have its vertex buffer to take
    // the memory, so initPRenderDataModel goes first.
    void setRenderBuffer(void* buffer, unsigned long size) override
    {
        if (!buffer)
            return;
        // This has to precede clearing AllocateBuffer, which still tells whether the old memory is
        // ours to free.
        releaseOwnedBuffer();
        AllocateBuffer = false;
        RenderBuffer = buffer;
        RenderBufferSize = static_cast<u32>(size);
        if (video::IBuffer* out = RenderDataOut.getVertexBuffer())
            out->reset(RenderBufferSize, buffer, false);
    }

    void initPRenderDataModel() override
    {
        // The cap is looked up by name because another model registers it. A missing or
        // non-positive cap makes RBufferSizeNeeded 0.
        const s32* maxParticles = static_cast<const s32*>(this->getParameter("MaxParticles"));
        const u32 m = maxParticles && *maxParticles > 0 ? static_cast<u32>(*maxParticles) : 0;
        if (!RenderMesh || !RenderMaterial)
            return;
        const auto& renderer = RenderMaterial->getMaterialRenderer();
        // Without a renderer there is no driver to create a vertex buffer, so this succeeds only
        // if the output already has one.
        if (!RenderDataOut.setRenderDataInfo(RenderMesh, renderer ? renderer->getDriver() : nullptr))
            return;
        // Four vertices of 24 bytes make 96 bytes per particle; a cap of 100 then needs 9600.
        RBufferSizeNeeded = RenderDataOut.BytesPerParticle * m;
        video::CPrimitiveStream& primitives = RenderDataOut.Primitives;
        primitives.IndexType = video::EIT_16BIT;
        primitives.ElementCount = 0;
        primitives.VertexStart = 0;
        primitives.VertexEnd = 0;
        primitives.IndexBuffer = OutIndexBuffer;
        DiffuseColorParamId = renderer ? renderer->getParameterID(video::ESPT_DIFFUSE_COLOR, 0) : 0;
    }

    void initPRenderData(ParticleItt, ParticleItt) override {}

    void applyPRenderData(ParticleItt first, ParticleItt last) override
    {
        constexpr f32 big = std::numeric_limits<f32>::max();
        // The box starts inside out so that the first point added sets both edges; with no
        // particles it stays inverted.
        BBox = core::aabbox3d<f32>(big, big, big, -big, -big, -big);
        const core::vector3df eye(ViewMatrix[12], ViewMatrix[13], ViewMatrix[14]);
        for (ParticleItt p = first; p != last; ++p) {
            p->CameraDistanceSq = eye.getDistanceFromSQ(p->Position);
            // Chosen at compile time: a particle type with its own updateBBox widens the box
            // itself, others count as a cube of side Size around their position.
            if constexpr (requires { p->updateBBox(BBox); }) {
                p->updateBBox(BBox);
            } else {
                const core::vector3df h(p->Size * 0.5f);
                BBox.addInternalPoint(p->Position + h);
                BBox.addInternalPoint(p->Position - h);
            }
        }
        const core::CMatrix4<f32>* world = this->getWorldMatrixPtr();
        if (this->LocalSpaceParticles && world) {
            BBox.MinEdge += world->getTranslation();
            BBox.MaxEdge += world->getTranslation();
        }
        // The particles themselves change places here, so an iterator or index kept from before
        // the sort may now refer to a different particle.
        if (first != last)
            std::sort(first, last, AlphaSort());
    }

    // Not owned: the mesh is not freed here and must outlive its use by this model.
    scene::CMeshBuffer* RenderMesh = nullptr;
    boost::intrusive_ptr<video::CMaterial> RenderMaterial;
    u16 DiffuseColorParamId = 0;
    PRenderData RenderDataOut;
    core::CMatrix4<f32> ViewMatrix;
    core::aabbox3d<f32> BBox;
    bool AllocateBuffer = true;
    void* RenderBuffer = nullptr;
    u32 RenderBufferSize = 0;
    u32 RBufferSizeNeeded = 0;
    CParticleSystemBaker<T> BakerObject;
    boost::intrusive_ptr<video::IBuffer> OutIndexBuffer;

private:
    // The live particles the output can draw: within the output memory, the shared
    // indices and the reach of 16-bit indices. Nothing without a template.
    u32 drawableCount() const
    {
        // The test for zero BytesPerParticle also protects the division below.
        if (!RenderMesh || !RenderMesh->VertexStreams || RenderDataOut.BytesPerParticle == 0)
            return 0;
        const video::IBuffer* out = RenderDataOut.getVertexBuffer();
        const video::IBuffer* in = RenderMesh->VertexStreams->getRecordCount()
                                       ? (*RenderMesh->VertexStreams)[0].Buffer.get()
                                       : nullptr;
        const u32 v = RenderMesh->VertexStreams->getVertexCount();
        const u32 i = RenderMesh->PrimitiveStream.ElementCount;
        // Zero v or i would divide by zero further down, and the template's buffer must hold at
        // least the bytes of one whole particle.
        if (!out || !in || v == 0 || i == 0 || in->getSize() < RenderDataOut.BytesPerParticle || !OutIndexBuffer)
            return 0;
        u32 n = static_cast<u32>(this->Particles.size());
        n = std::min(n, out->getSize() / RenderDataOut.BytesPerParticle);
        // An index takes 2 bytes, so at 6 per particle a 1200-byte index buffer allows 100
        // particles.
        n = std::min(n, OutIndexBuffer->getSize() / (2 * i));
        // 16-bit indices reach 65536 vertices, which is 16384 particles of 4 vertices.
        return std::min(n, 65536 / v);
    }

    void releaseOwnedBuffer()
    {
        // Memory handed in through setRenderBuffer has AllocateBuffer false and is left alone.
        if (!RenderBuffer || !AllocateBuffer)
            return;
        EngFree(RenderBuffer);
        RenderBuffer = nullptr;
        // Detaches the output from the freed memory, so no later bake writes into it.
        if (video::IBuffer* out = RenderDataOut.getVertexBuffer())
            out->reset(0, nullptr, false);
    }
};

} // namespace ps
} // namespace eng
