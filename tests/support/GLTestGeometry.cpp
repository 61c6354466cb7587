/*
 * Turns plain arrays into the engine's vertex streams and textures for drawing tests. Both
 * functions copy the caller's data to the heap and pass the copy on, so the caller's array may go
 * away afterwards. The driver must be non-null, as neither function checks it.
 */
#include "support/GLTestGeometry.h"

#include <cstring>

using namespace eng;
using namespace eng::video;

namespace testkit {

boost::intrusive_ptr<CVertexStreams> makeInterleavedStreams(IVideoDriver* driver, const void* vertices,
                                                            u32 vertexCount, u32 stride,
                                                            const std::vector<SInterleavedField>& fields,
                                                            u8 textureSets, E_BUFFER_USAGE usage,
                                                            const core::vector3d<f32>* decode)
{
    const u32 size = vertexCount * stride;
    // Three vertices with a stride of 16 make 48 bytes. The copy is not deleted here: it goes to
    // the buffer with the last argument true.
    u8* bytes = new u8[size];
    std::memcpy(bytes, vertices, size);
    boost::intrusive_ptr<IBuffer> buffer = driver->createBuffer(EBT_VERTEX, usage, size, bytes, true);
    // Unit scale and zero offset for the positions and every texture set.
    std::vector<core::vector3d<f32>> identity;
    // The loop includes textureSets itself because the positions take the first pair: two texture
    // sets give three pairs, six vectors.
    for (u32 i = 0; i <= textureSets; ++i) {
        identity.push_back(core::vector3d<f32>(1, 1, 1));
        identity.push_back(core::vector3d<f32>(0, 0, 0));
    }
    // Attributes 0 and 3 give the mask 9. Each attribute should appear once, since a repeat adds
    // to fields.size() but not to the mask.
    u32 mask = 0;
    for (const SInterleavedField& f : fields)
        mask |= 1u << f.Attribute;
    // A given decode array replaces the identity one whole, so no unit pairs are filled in behind
    // it for the texture sets.
    boost::intrusive_ptr<CVertexStreams> streams = CVertexStreams::allocate(
        vertexCount, mask, textureSets, (u8)fields.size(), nullptr, decode ? decode : identity.data());
    for (const SInterleavedField& f : fields) {
        SVertexStream* s = streams->getStream(f.Attribute);
        // All streams share the one buffer and stride; the offset tells the fields apart.
        s->Buffer = buffer;
        s->Offset = f.Offset;
        s->Type = (u16)f.Type;
        s->Count = f.Count;
        s->Stride = (u16)stride;
    }
    streams->updateHomogeneityInternal(false);
    // The flag is shifted by EVA_POSITION to mark the positions alone as quantised, and the other
    // state bits are kept.
    if (decode)
        streams->setState((u16)(streams->getState() | (CVertexStreams::ES_QUANTIZED_BASE << EVA_POSITION)));
    return streams;
}

boost::intrusive_ptr<ITexture> makeRGBATexture(IVideoDriver* driver, const char* name, u32 width, u32 height,
                                               const u8* texels)
{
    boost::intrusive_ptr<ITexture> t =
        driver->createTexture(name, STextureDesc(ETT_2D, EPF_R8G8B8A8, ETL_LINEAR, 0, width, height, 1, false, false));
    if (!t)
        return t;
    // Four bytes per texel with no row padding: a 2 x 2 texture reads 16 bytes from texels.
    const u32 bytes = width * height * 4;
    u8* data = new u8[bytes];
    std::memcpy(data, texels, bytes);
    t->setData(data, true, false);
    // Nearest filtering both ways keeps neighbouring texels from mixing, so a drawn pixel shows
    // one exact texel.
    t->setMinFilter(ETFT_NEAREST);
    t->setMagFilter(ETFT_NEAREST);
    return t;
}

} // namespace testkit
