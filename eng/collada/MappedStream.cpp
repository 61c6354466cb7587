/*
 * Maps the buffer behind one vertex stream and unmaps it on destruction, once the requested vertex
 * range is known to fit the buffer. A request that fails a check leaves the object unmapped, so
 * callers test ok() before taking pointers. The lookups beside it find a stream and test its
 * format.
 */
#include "eng/collada/MappedStream.h"

namespace eng {
namespace collada {

MappedStream::MappedStream(const video::SVertexStream* stream, u32 first, u32 end, u32 bytes, bool write)
{
    if (!stream || !stream->Buffer || end <= first)
        return;
    const u32 stride = stream->Stride ? stream->Stride : stream->getValueSize();
    if (!stride || (stream->Stride && stride < bytes))
        return;
    // The last vertex needs only `bytes`, not a whole stride: offset 12, stride 32, end 10 and 12
    // bytes reach 12 + 288 + 12 = 312. The sum is 64-bit so it cannot wrap.
    if (u64(stream->Offset) + u64(end - 1) * stride + bytes > stream->Buffer->getSize())
        return;
    video::IBuffer* buffer = stream->Buffer.get();
    Base = write ? static_cast<u8*>(buffer->map(video::EBMA_READ_WRITE))
                 : static_cast<u8*>(const_cast<void*>(static_cast<const video::IBuffer*>(buffer)->map(video::EBRMA_LOCAL)));
    if (!Base)
        return;
    // Set only after the mapping succeeded; the destructor relies on Base and Buffer being set
    // together.
    Buffer = buffer;
    Offset = stream->Offset;
    Stride = stride;
}

MappedStream::~MappedStream()
{
    if (Base)
        Buffer->unmap();
}

const video::SVertexStream* findStream(const video::CVertexStreams* streams, video::E_VERTEX_ATTRIBUTE attribute)
{
    if (!streams || !(streams->getAttributeMask() & (1u << attribute)))
        return nullptr;
    const video::SVertexStream* s = streams->getStream(attribute);
    return s == streams->end() ? nullptr : s;
}

video::SVertexStream* findStream(video::CVertexStreams* streams, video::E_VERTEX_ATTRIBUTE attribute)
{
    return const_cast<video::SVertexStream*>(findStream(static_cast<const video::CVertexStreams*>(streams), attribute));
}

bool isFloatStream(const video::SVertexStream* stream, u32 count)
{
    return stream && stream->Buffer && stream->Type == video::EVAVT_FLOAT && stream->Count >= count;
}

} // namespace collada
} // namespace eng
