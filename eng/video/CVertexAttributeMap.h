#pragma once
#include "eng/video/CVertexStreams.h"

namespace eng {
namespace video {

// Which stream record feeds each vertex attribute of a shader pass (0xFF: none).
class CVertexAttributeMap {
public:
    static constexpr u8 None = 0xFF;

    // Each attribute fed by its own record.
    explicit CVertexAttributeMap(const boost::intrusive_ptr<const CVertexStreams>& streams);
    // pairs: pairCount (shader attribute, stream attribute) byte pairs.
    CVertexAttributeMap(const boost::intrusive_ptr<const CVertexStreams>& streams, u32 pairCount, const u8* pairs,
                        bool sortedPairs);

    void set(const boost::intrusive_ptr<const CVertexStreams>& streams, u32 pairCount, const u8* pairs,
             bool sortedPairs);

    // One entry by hand (a baker's map of its own append-buffer layout).
    void setEntry(u32 attribute, u8 record)
    {
        if (attribute < 32)
            Map[attribute] = record;
    }
    u8 operator[](u32 attribute) const { return attribute < 32 ? Map[attribute] : None; }
    const u8* getMap() const { return Map; }
    u32 getReferenceCount() const { return ReferenceCount; }

private:
    friend void intrusive_ptr_add_ref(const CVertexAttributeMap* m) { ++m->ReferenceCount; }
    friend void intrusive_ptr_release(const CVertexAttributeMap* m)
    {
        if (--m->ReferenceCount == 0)
            delete m;
    }

    mutable u32 ReferenceCount;
    u8 Map[32];
};

} // namespace video
} // namespace eng
