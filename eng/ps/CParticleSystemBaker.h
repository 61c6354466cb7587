/*
 * Fills one vertex buffer in two passes. The template's bytes are first repeated through a
 * write-discard map, then the buffer is mapped again for reading and writing and the baker classes
 * given to bake() overwrite their attributes in place. Work is split by how often it changes: per
 * bake, per particle and per vertex, each stage using what the one before it prepared.
 */
#pragma once
// Writes the geometry of all live particles: one copy of the template per particle,
// then the attributes the bakers rewrite.
#include "eng/ps/IParticleContext.h"
#include "eng/ps/PSBakeStreams.h"
#include "eng/video/CMaterial.h"

#include <cstring>

namespace eng {
namespace ps {

template <class T>
class CParticleSystemBaker {
public:
    // Bakes the first count particles; the caller has checked that the output buffer holds
    // count copies of the template and that the template holds one.
    template <class ColorB, class NormalB, class PositionB, class TexCoordsB, class ShaderB>
    void bake(const IParticleContext<T>* context, const video::CVertexStreams* templateStreams,
              video::CVertexStreams* output, const core::CMatrix4<f32>* view,
              const boost::intrusive_ptr<video::CMaterial>& material, u32 count) const
    {
        (void)material;
        const u32 v = templateStreams->getVertexCount();
        // Both maps of the copy are local to copyTemplate(), so they are gone before the same
        // buffer is mapped again below.
        if (!copyTemplate(templateStreams, output, v, count))
            return;
        video::SMapBufferBase<video::E_BUFFER_MAP_ACCESS, video::EBMA_LOCAL_READ_WRITE> map((*output)[0].Buffer);
        u8* base = static_cast<u8*>(map.get());
        if (!base)
            return;
        // Every stream is addressed from the base of stream 0's buffer, so the four attributes
        // have to live in that one buffer.
        const SBakeStreams streams{stream(output, video::EVA_POSITION, base), stream(output, video::EVA_TEXCOORD0, base),
                                   stream(output, video::EVA_NORMAL, base), stream(output, video::EVA_COLOR0, base)};
        ShaderB::perBake(context, *view);
        NormalB::perBake(*view);
        PositionB::perBake(context, *view);
        for (u32 k = 0; k < count; ++k) {
            const T& p = context->Particles[k];
            TexCoordsB::perParticle(p);
            ColorB::perParticle(p);
            PositionB::perParticle(context, p);
            for (u32 j = 0; j < v; ++j) {
                // Copies lie back to back: with a template of 4 vertices, corner 1 of particle 2
                // is vertex 2 * 4 + 1 = 9.
                const u32 vertex = k * v + j;
                PositionB::perVertex(streams, p, vertex, j);
                NormalB::perVertex(streams, vertex, j);
                TexCoordsB::perVertex(streams, vertex, j);
                ColorB::perVertex(streams, vertex, j);
            }
        }
    }

private:
    static bool copyTemplate(const video::CVertexStreams* from, video::CVertexStreams* to, u32 v, u32 count)
    {
        // The size of a copy comes from the output's stride, so the template must share its vertex
        // layout. Four vertices of 24 bytes make 96, and copy k starts at k * 96.
        const u32 bytes = v * (*to)[0].Stride;
        video::SMapBufferBase<video::E_BUFFER_MAP_ACCESS, video::EBMA_WRITE_DISCARD> out((*to)[0].Buffer);
        video::SMapBufferBase<video::E_BUFFER_READ_MAP_ACCESS, video::EBRMA_DIRECT> in((*from)[0].Buffer);
        if (!out.get() || !in.get()) {
            os::Printer::log("particle system: cannot map the vertices to bake", ELL_ERROR);
            return false;
        }
        u8* dst = static_cast<u8*>(out.get());
        for (u32 k = 0; k < count; ++k)
            std::memcpy(dst + k * bytes, in.get(), bytes);
        return true;
    }

    static SBakeStream stream(video::CVertexStreams* output, video::E_VERTEX_ATTRIBUTE attribute, u8* base)
    {
        const video::SVertexStream* s = output->getStream(attribute);
        // An absent attribute gives an empty stream instead of a pointer into another attribute's
        // bytes.
        if (!s || !s->Buffer)
            return {};
        return {base + s->Offset, s->Stride};
    }
};

} // namespace ps
} // namespace eng
