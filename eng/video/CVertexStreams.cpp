/*
 * Describes where each vertex attribute lies in its buffer, and allocates, redirects, copies and
 * measures such descriptions. A container is one block of header, records and decode vectors;
 * allocate lays the records out in ascending attribute order, and the searches depend on that
 * order. setupStreams and setStreams change only where records point, while copyStreams moves
 * vertex bytes between mapped buffers. State caches facts about the buffers and is not refreshed
 * by every change, so updateStates has to follow edits made directly on records. The rest counts
 * primitives and computes bounds of typed arrays.
 */
#include "eng/video/CVertexStreams.h"

#include "eng/os/Printer.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>

namespace eng {
namespace video {

namespace {

// Bits 0 to 29, one for each attribute below EVA_COUNT.
const u32 UsedAttributeBits = 0x3FFFFFFFu;

// True when bytes [offset + first*stride, ... + count*stride - stride + size) lie in the buffer.
bool rangeInside(const IBuffer& buffer, u64 offset, u64 stride, u64 first, u64 count, u64 valueSize)
{
    // An empty range fits anywhere; returning early also keeps first + count - 1 from wrapping
    // when both are 0.
    if (count == 0)
        return true;
    // The last vertex needs only its value, not a whole stride: offset 12, stride 32, ten vertices
    // of 12 bytes end at 12 + 9 * 32 + 12 = 312, although ten strides take 320.
    const u64 last = offset + (first + count - 1) * stride + valueSize;
    return last <= buffer.getSize();
}

} // namespace

// Attribute is left alone, so the record keeps its place in the sorted order and can be filled
// again later.
void SVertexStream::makeUnused()
{
    Buffer.reset();
    Offset = 0;
    Type = EVAVT_UNUSED;
    Count = 0;
    Stride = 0;
}

bool SVertexStream::copyStream(const SVertexStream& source, u32 first, u32 end, int destinationFirst)
{
    // An empty range succeeds even without buffers; a non-empty one with a buffer missing fails
    // before anything is mapped.
    if (!source.Buffer || !Buffer || end <= first)
        return end <= first;
    // The source's value size serves both sides, so the two formats must agree. copyStreams
    // compares type and count before it calls this.
    const u32 size = source.getValueSize();
    const u64 n = end - first;
    // The sign is tested before the cast to u64, which would turn -1 into an enormous vertex
    // number.
    if (destinationFirst < 0 || !rangeInside(*source.Buffer, source.Offset, source.Stride, first, n, size) ||
        !rangeInside(*Buffer, Offset, Stride, (u64)destinationFirst, n, size)) {
        os::Printer::log("vertex stream copy: range outside the buffer", ELL_ERROR);
        return false;
    }
    const u8* from = static_cast<const u8*>(source.Buffer->map(EBRMA_LOCAL));
    if (!from) {
        os::Printer::log("vertex stream copy: source has no memory copy", ELL_ERROR);
        return false;
    }
    u8* to = static_cast<u8*>(Buffer->map(EBMA_LOCAL_WRITE));
    if (!to) {
        // The source is already mapped at this point and has to be unmapped on the way out.
        source.Buffer->unmap();
        os::Printer::log("vertex stream copy: destination has no memory copy", ELL_ERROR);
        return false;
    }
    // Each side steps by its own stride, so interleaved and packed layouts can be mixed. memmove
    // allows the bytes of one value to overlap, as they may when both streams use the same buffer.
    for (u64 v = 0; v < n; ++v)
        std::memmove(to + Offset + ((u64)destinationFirst + v) * Stride,
                     from + source.Offset + (first + v) * source.Stride, size);
    Buffer->unmap();
    source.Buffer->unmap();
    return true;
}

// Rounds the header size up to the alignment of a record. With alignment 8, a 16-byte header gives
// 23 / 8 * 8 = 16, and a 20-byte one would give 24.
std::size_t CVertexStreams::recordsOffset()
{
    const std::size_t a = alignof(SVertexStream);
    return (sizeof(CVertexStreams) + a - 1) / a * a;
}

// The i-th input record goes to the i-th set bit of the mask, and its Attribute is replaced by
// that bit number. Mask 0x20003 has bits 0, 1 and 17, so records[2] becomes the normal. Without
// input records they start unused; without decode input the vectors are zero.
boost::intrusive_ptr<CVertexStreams> CVertexStreams::allocate(u32 vertexCount, u32 attributeMask, u8 textureSets,
                                                              u8 recordCount, const SVertexStream* records,
                                                              const core::vector3d<f32>* decodeRecords)
{
    attributeMask &= UsedAttributeBits;
    // With fewer mask bits than records, the last records would stay unconstructed and yet be
    // visited by begin and end.
    if ((u32)std::popcount(attributeMask) != recordCount || textureSets > MaxTextureSets) {
        os::Printer::logf(ELL_ERROR, "vertex streams: %u records for mask 0x%x with %u texture sets refused",
                          (unsigned)recordCount, (unsigned)attributeMask, (unsigned)textureSets);
        return nullptr;
    }
    // A scale and an offset for the position and for each texture set: two sets need 2 * 3 = 6
    // vectors.
    const std::size_t decodeCount = 2u * (textureSets + 1u);
    const std::size_t bytes =
        recordsOffset() + sizeof(SVertexStream) * recordCount + sizeof(core::vector3d<f32>) * decodeCount;
    void* block = ::operator new(bytes);
    // Objects are constructed in raw memory, so intrusive_ptr_release must destroy them by hand
    // and free the block with operator delete.
    CVertexStreams* s = new (block) CVertexStreams();
    s->AttributeMask = attributeMask;
    s->VertexCount = vertexCount;
    s->TextureSets = textureSets;
    s->RecordCount = recordCount;
    s->State = ES_HOMOGENEOUS | ES_MEMORY_COPY;
    SVertexStream* out = s->records();
    u32 i = 0;
    for (u32 a = 0; a < 32 && i < recordCount; ++a) {
        if (!(attributeMask & (1u << a)))
            continue;
        SVertexStream* r = new (out + i) SVertexStream();
        if (records)
            *r = records[i];
        r->Attribute = (u16)a;
        if (!records)
            r->makeUnused();
        ++i;
    }
    core::vector3d<f32>* d = s->decode();
    for (std::size_t k = 0; k < decodeCount; ++k)
        new (d + k) core::vector3d<f32>(decodeRecords ? decodeRecords[k] : core::vector3d<f32>(0.f, 0.f, 0.f));
    return boost::intrusive_ptr<CVertexStreams>(s);
}

boost::intrusive_ptr<CVertexStreams> CVertexStreams::allocate(u8 textureSets, u32 attributeMask)
{
    if (textureSets > MaxTextureSets) {
        os::Printer::logf(ELL_ERROR, "vertex streams: %u texture sets refused", (unsigned)textureSets);
        return nullptr;
    }
    // The position and the first textureSets coordinate sets are added to whatever was asked for:
    // 2 sets and mask 0x20000 give 0x20007, four records.
    u32 mask = (attributeMask & 0x3FFFFFFEu) | 1u;
    for (u32 t = 0; t < textureSets; ++t)
        mask |= 1u << (1 + t);
    return allocate(0, mask, textureSets, (u8)std::popcount(mask), nullptr, nullptr);
}

boost::intrusive_ptr<CVertexStreams> CVertexStreams::allocate(u32 attributeMask)
{
    // The texture set count is the number of bits set among 1 to 16, selected by 0x1FFFE. Mask
    // 0x20003 gives one set and three records.
    const u32 mask = (attributeMask & UsedAttributeBits) | 1u;
    return allocate(0, mask, (u8)std::popcount(mask & 0x1FFFEu), (u8)std::popcount(mask), nullptr, nullptr);
}

// The copy owns its records and decode vectors but shares the buffers, so writing vertex data
// through one is seen through the other.
boost::intrusive_ptr<CVertexStreams> CVertexStreams::clone() const
{
    boost::intrusive_ptr<CVertexStreams> c =
        allocate(VertexCount, AttributeMask, TextureSets, RecordCount, records(), decode());
    // allocate sets its own starting flags; the source's, quantization bits included, replace them
    // here.
    if (c)
        c->State = State;
    return c;
}

// Covers only attributes that have a buffer, whereas AttributeMask also counts unused records.
u32 CVertexStreams::getActiveAttributeMask() const
{
    u32 mask = 0;
    for (const SVertexStream& r : *this)
        if (r.Buffer)
            mask |= 1u << r.Attribute;
    return mask;
}

// Stops at the first record not below the wanted attribute, so a miss ends early. This is valid
// only while the records stay in ascending attribute order.
SVertexStream* CVertexStreams::getStream(E_VERTEX_ATTRIBUTE attribute, SVertexStream* first, SVertexStream* last)
{
    while (first != last && first->Attribute < (u32)attribute)
        ++first;
    return (first != last && first->Attribute == (u32)attribute) ? first : last;
}

const SVertexStream* CVertexStreams::getStream(E_VERTEX_ATTRIBUTE attribute, const SVertexStream* first,
                                               const SVertexStream* last) const
{
    while (first != last && first->Attribute < (u32)attribute)
        ++first;
    return (first != last && first->Attribute == (u32)attribute) ? first : last;
}

int CVertexStreams::getStreamIndex(E_VERTEX_ATTRIBUTE attribute) const
{
    const SVertexStream* r = getStream(attribute);
    return r == end() ? -1 : (int)(r - begin());
}

void CVertexStreams::updateHomogeneityInternal(bool forceMixed)
{
    // forceMixed clears the flag without looking at the buffers.
    if (forceMixed) {
        State &= (u16)~ES_HOMOGENEOUS;
        return;
    }
    const IBuffer* previous = nullptr;
    bool homogeneous = true;
    for (const SVertexStream& r : *this) {
        if (previous && r.Buffer && r.Buffer.get() != previous)
            homogeneous = false;
        previous = r.Buffer.get();
    }
    if (homogeneous)
        State |= ES_HOMOGENEOUS;
    else
        State &= (u16)~ES_HOMOGENEOUS;
}

void CVertexStreams::updateStates(bool forceMixed)
{
    updateHomogeneityInternal(forceMixed);
    // Records without a buffer do not count, so a container with no buffers gets ES_MEMORY_COPY.
    // One buffer whose getData is null clears it.
    bool memory = true;
    for (const SVertexStream& r : *this)
        if (r.Buffer && !r.Buffer->getData()) {
            memory = false;
            break;
        }
    if (memory)
        State |= ES_MEMORY_COPY;
    else
        State &= (u16)~ES_MEMORY_COPY;
}

// Offsets are running sums of the value sizes in record order. If three selected attributes take
// 12, 12 and 8 bytes, they get offsets 0, 12 and 24, and each gets stride 32. Records outside the
// mask become unused.
u16 CVertexStreams::setupStreams(const boost::intrusive_ptr<IBuffer>& buffer, u32 mask)
{
    // The EVA_COUNT bound keeps the index into Defaults inside the table.
    const auto selected = [mask](const SVertexStream& r) {
        return (mask & (1u << r.Attribute)) && r.Attribute < EVA_COUNT;
    };
    u32 total = 0;
    for (SVertexStream& r : *this) {
        if (!selected(r)) {
            const u16 attribute = r.Attribute;
            r.makeUnused();
            r.Attribute = attribute;
            continue;
        }
        const SVertexAttributeTypeInspection::SDefault& d = SVertexAttributeTypeInspection::Defaults[r.Attribute];
        r.Buffer = buffer;
        r.Type = d.Type;
        r.Count = d.Count;
        r.Offset = total;
        total += r.getValueSize();
    }
    // The stride is the sum of all selected sizes, known only after the first pass.
    for (SVertexStream& r : *this)
        if (selected(r))
            r.Stride = (u16)total;
    // All selected records share one buffer, so no scan is needed. ES_MEMORY_COPY keeps its old
    // value until updateStates runs.
    State |= ES_HOMOGENEOUS;
    return (u16)total;
}

// data is indexed by record position, not by selected attribute: with records for 0, 1 and 17,
// mask 0x20000 reads data[2]. Records outside the mask become unused, and null data makes them all
// unused.
u32 CVertexStreams::setupStreams(const SVertexStreamData* data, u32 mask, bool forceMixed)
{
    mask &= AttributeMask;
    u32 i = 0;
    for (SVertexStream& r : *this) {
        if (data && (mask & (1u << r.Attribute))) {
            const SVertexStreamData& d = data[i];
            r.Buffer = d.Buffer;
            r.Offset = d.Offset;
            r.Type = (u16)d.Type;
            r.Count = d.Count;
            r.Stride = d.Stride;
        } else {
            const u16 attribute = r.Attribute;
            r.makeUnused();
            r.Attribute = attribute;
        }
        ++i;
        if (!forceMixed)
            updateHomogeneityInternal(false);
    }
    if (forceMixed)
        updateHomogeneityInternal(true);
    return mask;
}

// Points the shared attributes at the other container's buffers without copying vertex data.
// Unlike setupStreams, it leaves records outside the mask as they were. The result holds the
// attributes taken over.
u32 CVertexStreams::setStreams(const boost::intrusive_ptr<CVertexStreams>& other, u32 mask, int byteOffset,
                               bool forceMixed)
{
    if (!other)
        return 0;
    mask &= AttributeMask & other->AttributeMask;
    if (!mask)
        return 0;
    const SVertexStream* o = other->begin();
    for (SVertexStream& r : *this) {
        if (!(mask & (1u << r.Attribute)))
            continue;
        // Both containers are sorted, so each search can go on from the previous hit.
        o = other->getStream((E_VERTEX_ATTRIBUTE)r.Attribute, o, other->end());
        if (o == other->end())
            break;
        r.Buffer = o->Buffer;
        r.Type = o->Type;
        r.Count = o->Count;
        r.Stride = o->Stride;
        // Signed 64-bit arithmetic lets a negative byteOffset move back: 96 and -32 give 64.
        r.Offset = (u32)((s64)o->Offset + byteOffset);
    }
    updateHomogeneityInternal(forceMixed);
    return mask;
}

// Copies vertex bytes into the buffers this container already has. Attributes with a missing
// buffer, a different format or a failed copy are left out of the result, so compare it with the
// requested mask to detect a partial copy.
u32 CVertexStreams::copyStreams(const boost::intrusive_ptr<const CVertexStreams>& other, u32 first, u32 end,
                                int destinationFirst, u32 mask)
{
    if (!other)
        return 0;
    mask &= AttributeMask & other->AttributeMask;
    u32 copied = 0;
    for (SVertexStream& r : *this) {
        if (!(mask & (1u << r.Attribute)))
            continue;
        const SVertexStream* o = other->getStream((E_VERTEX_ATTRIBUTE)r.Attribute);
        if (o == other->end() || !o->Buffer || !r.Buffer || o->Type != r.Type || o->Count != r.Count)
            continue;
        if (r.copyStream(*o, first, end, destinationFirst))
            copied |= 1u << r.Attribute;
    }
    return copied;
}

// Unused records are shifted too, and bytes may be negative.
void CVertexStreams::addOffset(int bytes)
{
    for (SVertexStream& r : *this)
        r.Offset = (u32)((s64)r.Offset + bytes);
}

void CVertexStreams::computeBoundingBox(u32 first, u32 end, core::aabbox3d<f32>& box) const
{
    if (RecordCount == 0)
        return;
    // Position is attribute 0, so in sorted records it can only be the first.
    const SVertexStream& p = *begin();
    if (p.Attribute != EVA_POSITION || !p.Buffer || end < first)
        return;
    if (!rangeInside(*p.Buffer, p.Offset, p.Stride, first, end - first, p.getValueSize())) {
        os::Printer::log("vertex streams: bounding box range outside the buffer", ELL_ERROR);
        return;
    }
    const u8* data = static_cast<const u8*>(p.Buffer->map(EBRMA_DIRECT));
    if (!data)
        return;
    core::computeBoundingBox(data + p.Offset + (u64)first * p.Stride, (E_VERTEX_ATTRIBUTE_VALUE_TYPE)p.Type, p.Count,
                             p.Stride, end - first, box);
    p.Buffer->unmap();
    // The bounds were taken in stored units and are decoded here: a stored 100 with scale 0.5 and
    // offset 10 becomes 60. MinEdge stays the lower corner only while the scale is not negative.
    if (State & ES_QUANTIZED_BASE) {
        const core::vector3d<f32>& scale = getDecode(0)[0];
        const core::vector3d<f32>& offset = getDecode(0)[1];
        box.MinEdge.set(box.MinEdge.X * scale.X + offset.X, box.MinEdge.Y * scale.Y + offset.Y,
                        box.MinEdge.Z * scale.Z + offset.Z);
        box.MaxEdge.set(box.MaxEdge.X * scale.X + offset.X, box.MaxEdge.Y * scale.Y + offset.Y,
                        box.MaxEdge.Z * scale.Z + offset.Z);
    }
}

// The count is a plain integer, so threads must not add or drop references to the same container
// concurrently.
void intrusive_ptr_add_ref(const CVertexStreams* s) { ++s->ReferenceCount; }

void intrusive_ptr_release(const CVertexStreams* s)
{
    if (--s->ReferenceCount != 0)
        return;
    CVertexStreams* self = const_cast<CVertexStreams*>(s);
    // Records go first, because end reads RecordCount from the header. Each destructor drops its
    // buffer reference; freeing the block alone would leak them.
    for (SVertexStream& r : *self)
        r.~SVertexStream();
    self->~CVertexStreams();
    ::operator delete(self);
}

// Leftover elements are ignored: 10 elements make 10 / 3 = 3 triangles, or (10 - 2) / 2 = 4 quads
// in a strip. The signed 64-bit count lets an empty triangle strip reach -2, which is returned as
// 0 instead of wrapping.
u32 CPrimitiveStream::getPrimitiveCount() const
{
    const s64 n = ElementCount;
    s64 count;
    switch (PrimitiveType) {
    case EPT_POINTS: count = n; break;
    case EPT_LINE_STRIP: count = n - 1; break;
    // The closing line back to the first vertex makes as many lines as vertices.
    case EPT_LINE_LOOP: count = n; break;
    case EPT_LINES: count = n / 2; break;
    case EPT_TRIANGLE_STRIP:
    case EPT_TRIANGLE_FAN: count = n - 2; break;
    case EPT_TRIANGLES: count = n / 3; break;
    case EPT_QUAD_STRIP: count = (n - 2) / 2; break;
    case EPT_QUADS: count = n / 4; break;
    default: count = 0; break;
    }
    return count < 0 ? 0 : (u32)count;
}

} // namespace video

namespace core {

namespace {

template <class T>
void boundsOf(const u8* data, u32 components, u32 stride, u32 count, aabbox3d<f32>& box)
{
    T lo[3] = {0, 0, 0};
    T hi[3] = {0, 0, 0};
    const u32 c = components < 3 ? components : 3;
    for (u32 v = 0; v < count; ++v) {
        const u8* p = data + (u64)v * stride;
        for (u32 k = 0; k < 3; ++k) {
            T value = 0;
            // memcpy is used because a stride or offset need not align the value for T. Components
            // that are absent stay 0.
            if (k < c)
                std::memcpy(&value, p + k * sizeof(T), sizeof(T));
            // The first vertex seeds both edges. Starting from the zeros above would pull the
            // origin in, giving values 5 to 9 a minimum of 0.
            if (v == 0 || value < lo[k])
                lo[k] = value;
            if (v == 0 || value > hi[k])
                hi[k] = value;
        }
    }
    // Comparisons are made in T; only this conversion can round, for 32-bit integers beyond 2^24.
    box.MinEdge.set((f32)lo[0], (f32)lo[1], (f32)lo[2]);
    box.MaxEdge.set((f32)hi[0], (f32)hi[1], (f32)hi[2]);
}

} // namespace

void computeBoundingBox(const void* data, video::E_VERTEX_ATTRIBUTE_VALUE_TYPE type, u32 componentCount, u32 stride,
                        u32 count, aabbox3d<f32>& box)
{
    if ((u32)type >= video::EVAVT_COUNT)
        return;
    // Tested after the type, so a known type without data gives a zero box, while an unknown type
    // leaves the box alone even when count is 0.
    if (count == 0 || !data) {
        box.MinEdge.set(0.f, 0.f, 0.f);
        box.MaxEdge.set(0.f, 0.f, 0.f);
        return;
    }
    const u8* bytes = static_cast<const u8*>(data);
    switch (type) {
    case video::EVAVT_BYTE: boundsOf<s8>(bytes, componentCount, stride, count, box); break;
    case video::EVAVT_UBYTE: boundsOf<u8>(bytes, componentCount, stride, count, box); break;
    case video::EVAVT_SHORT: boundsOf<s16>(bytes, componentCount, stride, count, box); break;
    case video::EVAVT_USHORT: boundsOf<u16>(bytes, componentCount, stride, count, box); break;
    case video::EVAVT_INT: boundsOf<s32>(bytes, componentCount, stride, count, box); break;
    case video::EVAVT_UINT: boundsOf<u32>(bytes, componentCount, stride, count, box); break;
    case video::EVAVT_FLOAT: boundsOf<f32>(bytes, componentCount, stride, count, box); break;
    default: break;
    }
}

} // namespace core
} // namespace eng
