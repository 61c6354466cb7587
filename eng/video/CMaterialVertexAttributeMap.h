#pragma once
// Per material renderer: one vertex-attribute map for each pass of every technique.
#include "eng/video/CMaterialRenderer.h"
#include "eng/video/CVertexAttributeMap.h"

#include <vector>

namespace eng {
namespace video {

class CMaterialVertexAttributeMap {
public:
    // Every slot empty.
    static boost::intrusive_ptr<CMaterialVertexAttributeMap> allocate(
        const boost::intrusive_ptr<CMaterialRenderer>& renderer);
    // Every slot a map that feeds each attribute from its own stream record.
    static boost::intrusive_ptr<CMaterialVertexAttributeMap> allocate(
        const boost::intrusive_ptr<CMaterialRenderer>& renderer,
        const boost::intrusive_ptr<const CVertexStreams>& streams);

    // Ignored for a technique or pass the renderer lacks.
    void set(u8 technique, u8 pass, const boost::intrusive_ptr<CVertexAttributeMap>& map);
    // The maps of a technique's passes, consecutive; null for an unknown technique.
    const boost::intrusive_ptr<CVertexAttributeMap>* get(u8 technique) const;
    const boost::intrusive_ptr<CMaterialRenderer>& getMaterialRenderer() const { return Renderer; }
    u32 getReferenceCount() const { return ReferenceCount; }

private:
    friend void intrusive_ptr_add_ref(const CMaterialVertexAttributeMap* m) { ++m->ReferenceCount; }
    friend void intrusive_ptr_release(const CMaterialVertexAttributeMap* m)
    {
        if (--m->ReferenceCount == 0)
            delete m;
    }
    explicit CMaterialVertexAttributeMap(const boost::intrusive_ptr<CMaterialRenderer>& renderer);
    // Index of (technique, pass) among all of the renderer's passes, or -1.
    int slotOf(u8 technique, u8 pass) const;

    mutable u32 ReferenceCount;
    boost::intrusive_ptr<CMaterialRenderer> Renderer;
    std::vector<boost::intrusive_ptr<CVertexAttributeMap>> Maps;
};

} // namespace video
} // namespace eng
