#pragma once
#include "eng/core/aabbox3d.h"
#include "eng/core/vector3d.h"
#include "eng/video/EVertexAttributes.h"
#include "eng/video/IBuffer.h"

#include <boost/intrusive_ptr.hpp>

namespace eng {
namespace video {

// Where one vertex attribute lives. An unused record has no buffer, type 255.
struct SVertexStream {
    boost::intrusive_ptr<IBuffer> Buffer;
    u32 Offset = 0;
    u16 Attribute = 0;
    u16 Type = EVAVT_UNUSED;
    u16 Count = 0;
    u16 Stride = 0;

    // Bytes of one vertex's value (0 for an unused record).
    u32 getValueSize() const { return Count * SVertexAttributeTypeInspection::getValueTypeSize(Type); }
    void makeUnused();

    // Copies the values of vertices [first, end) of source to this stream from
    // vertex destinationFirst on, through both memory copies. False (logged)
    // when either range lies outside its buffer or a buffer cannot be mapped.
    bool copyStream(const SVertexStream& source, u32 first, u32 end, int destinationFirst);
};

// Input of setupStreams.
struct SVertexStreamData {
    IBuffer* Buffer = nullptr;
    u32 Offset = 0;
    u32 Type = EVAVT_UNUSED;
    u16 Count = 0;
    u16 Stride = 0;
};

// The vertex attributes of a piece of geometry: one record per attribute of
// the mask, in attribute order, and the decode records of quantized data. One
// allocation, counted through its first word.
class CVertexStreams {
public:
    enum E_STATE : u16 {
        ES_HOMOGENEOUS = 0x1,
        ES_MEMORY_COPY = 0x4,
        // 8 << a: attribute a (position, then texture coordinate sets) is quantized
        ES_QUANTIZED_BASE = 0x8
    };
    static constexpr u32 MaxTextureSets = 16;

    // Null (logged) when the record count does not match the mask or too many
    // texture coordinate sets are given.
    static boost::intrusive_ptr<CVertexStreams> allocate(u32 vertexCount, u32 attributeMask, u8 textureSets,
                                                         u8 recordCount, const SVertexStream* records,
                                                         const core::vector3d<f32>* decodeRecords);
    static boost::intrusive_ptr<CVertexStreams> allocate(u8 textureSets, u32 attributeMask);
    static boost::intrusive_ptr<CVertexStreams> allocate(u32 attributeMask);

    boost::intrusive_ptr<CVertexStreams> clone() const;

    u32 getActiveAttributeMask() const;
    u32 getAttributeMask() const { return AttributeMask; }
    u32 getVertexCount() const { return VertexCount; }
    void setVertexCount(u32 count) { VertexCount = count; }
    u8 getTextureCoordinateSets() const { return TextureSets; }
    u8 getRecordCount() const { return RecordCount; }
    u16 getState() const { return State; }
    void setState(u16 state) { State = state; }
    bool isHomogeneous() const { return (State & ES_HOMOGENEOUS) != 0; }

    SVertexStream* begin() { return records(); }
    SVertexStream* end() { return records() + RecordCount; }
    const SVertexStream* begin() const { return records(); }
    const SVertexStream* end() const { return records() + RecordCount; }
    SVertexStream& operator[](u32 i) { return records()[i]; }
    const SVertexStream& operator[](u32 i) const { return records()[i]; }

    // Decode record i: scale then offset (i = 0 position, then texture sets).
    const core::vector3d<f32>* getDecode(u32 i) const { return decode() + 2 * i; }

    // The record of the attribute, searched from first; last when absent.
    SVertexStream* getStream(E_VERTEX_ATTRIBUTE attribute, SVertexStream* first, SVertexStream* last);
    const SVertexStream* getStream(E_VERTEX_ATTRIBUTE attribute, const SVertexStream* first,
                                   const SVertexStream* last) const;
    SVertexStream* getStream(E_VERTEX_ATTRIBUTE attribute) { return getStream(attribute, begin(), end()); }
    const SVertexStream* getStream(E_VERTEX_ATTRIBUTE attribute) const
    {
        return getStream(attribute, begin(), end());
    }
    // Index of the attribute's record, or -1.
    int getStreamIndex(E_VERTEX_ATTRIBUTE attribute) const;

    u32 setStreams(const boost::intrusive_ptr<CVertexStreams>& other, u32 mask, int byteOffset, bool forceMixed);
    // Interleaves the masked attributes with their default types into one buffer; returns the stride.
    u16 setupStreams(const boost::intrusive_ptr<IBuffer>& buffer, u32 mask);
    // data holds one entry per record.
    u32 setupStreams(const SVertexStreamData* data, u32 mask, bool forceMixed);
    u32 copyStreams(const boost::intrusive_ptr<const CVertexStreams>& other, u32 first, u32 end,
                    int destinationFirst, u32 mask);
    void addOffset(int bytes);
    // Leaves the box alone when the position cannot be read.
    void computeBoundingBox(u32 first, u32 end, core::aabbox3d<f32>& box) const;
    void updateHomogeneityInternal(bool forceMixed);
    void updateStates(bool forceMixed);

private:
    friend void intrusive_ptr_add_ref(const CVertexStreams* s);
    friend void intrusive_ptr_release(const CVertexStreams* s);

    CVertexStreams() = default;
    ~CVertexStreams() = default;
    static std::size_t recordsOffset();
    SVertexStream* records() const
    {
        return reinterpret_cast<SVertexStream*>(reinterpret_cast<char*>(const_cast<CVertexStreams*>(this)) +
                                                recordsOffset());
    }
    core::vector3d<f32>* decode() const { return reinterpret_cast<core::vector3d<f32>*>(records() + RecordCount); }

    mutable u32 ReferenceCount = 0;
    u32 AttributeMask = 0;
    u32 VertexCount = 0;
    u8 TextureSets = 0;
    u8 RecordCount = 0;
    u16 State = 0;
};

void intrusive_ptr_add_ref(const CVertexStreams* s);
void intrusive_ptr_release(const CVertexStreams* s);

enum E_INDEX_TYPE { EIT_8BIT = 0, EIT_16BIT = 1, EIT_32BIT = 2, EIT_NONE = 0xFF };

enum E_PRIMITIVE_TYPE {
    EPT_POINTS = 0,
    EPT_LINE_STRIP,
    EPT_LINE_LOOP,
    EPT_LINES,
    EPT_TRIANGLE_STRIP,
    EPT_TRIANGLE_FAN,
    EPT_TRIANGLES,
    EPT_QUAD_STRIP,
    EPT_QUADS
};

// Which vertices form which primitives.
struct CPrimitiveStream {
    boost::intrusive_ptr<IBuffer> IndexBuffer;
    u32 IndexOffset = 0;
    // Indices, or vertices when unindexed.
    u32 ElementCount = 0;
    u32 VertexStart = 0;
    u32 VertexEnd = 0;
    u16 IndexType = EIT_NONE;
    u16 PrimitiveType = EPT_TRIANGLES;

    u32 getPrimitiveCount() const;
    // Bytes of one index (0 for none or an unknown type).
    static u32 getIndexSize(u32 indexType) { return indexType <= EIT_32BIT ? 1u << indexType : 0u; }
};

} // namespace video

namespace core {
// Bounds of up to three components of n values; components beyond count read
// as 0; a value type outside the table leaves the box unchanged.
void computeBoundingBox(const void* data, video::E_VERTEX_ATTRIBUTE_VALUE_TYPE type, u32 componentCount, u32 stride,
                        u32 count, aabbox3d<f32>& box);
} // namespace core
} // namespace eng
