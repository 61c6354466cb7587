/*
 * Keeps buffer, material and attribute map together in one vector, so the three stay paired under
 * a single index. The named getters and setMaterial() check that index, while operator[] does not
 * and needs one below size().
 */
#pragma once
// The buffers of a mesh, each with its material and vertex-attribute map, as
// the mesh interface hands them out: reads past the end give null, writes past
// the end do nothing.
#include "eng/scene/CMeshBuffer.h"
#include "eng/video/CMaterial.h"
#include "eng/video/CMaterialVertexAttributeMap.h"

#include <boost/intrusive_ptr.hpp>

#include <memory>
#include <vector>

namespace eng {
namespace scene {

// Holds a counted reference to each of the three. All are null in entries made by resize();
// material and map may also be null in entries made by add().
struct SMeshBufferEntry {
    boost::intrusive_ptr<CMeshBuffer> Buffer;
    boost::intrusive_ptr<video::CMaterial> Material;
    boost::intrusive_ptr<video::CMaterialVertexAttributeMap> Map;
};

template <class Allocator = std::allocator<SMeshBufferEntry>>
class TMeshBufferList {
public:
    u32 size() const { return u32(Entries.size()); }
    bool empty() const { return Entries.empty(); }
    void clear() { Entries.clear(); }
    void reserve(std::size_t n) { Entries.reserve(n); }
    void resize(std::size_t n) { Entries.resize(n); }
    // The reference is invalidated when add(), reserve() or resize() reallocates the vector, and
    // by clear().
    SMeshBufferEntry& operator[](std::size_t i) { return Entries[i]; }
    const SMeshBufferEntry& operator[](std::size_t i) const { return Entries[i]; }

    // Returned by value, so the caller's own reference keeps the buffer alive even if the list
    // changes afterwards.
    boost::intrusive_ptr<CMeshBuffer> buffer(u32 i) const { return i < size() ? Entries[i].Buffer : nullptr; }
    boost::intrusive_ptr<video::CMaterial> material(u32 i) const { return i < size() ? Entries[i].Material : nullptr; }
    boost::intrusive_ptr<video::CMaterialVertexAttributeMap> map(u32 i) const
    {
        return i < size() ? Entries[i].Map : nullptr;
    }
    void setMaterial(u32 i, const boost::intrusive_ptr<video::CMaterial>& material,
                     const boost::intrusive_ptr<video::CMaterialVertexAttributeMap>& map)
    {
        // Material and map are replaced as a pair and the buffer is kept; null is stored like any
        // other value.
        if (i < size()) {
            Entries[i].Material = material;
            Entries[i].Map = map;
        }
    }
    // A null buffer is ignored.
    void add(const boost::intrusive_ptr<CMeshBuffer>& buffer, const boost::intrusive_ptr<video::CMaterial>& material,
             const boost::intrusive_ptr<video::CMaterialVertexAttributeMap>& map)
    {
        // A skipped buffer takes no index: adding A, null, B leaves B at index 1.
        if (buffer)
            Entries.push_back(SMeshBufferEntry{buffer, material, map});
    }

private:
    std::vector<SMeshBufferEntry, Allocator> Entries;
};

typedef TMeshBufferList<> SMeshBufferList;

} // namespace scene
} // namespace eng
