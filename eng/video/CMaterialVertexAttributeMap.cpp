/*
 * Keeps the vertex-attribute maps of one renderer in a single flat array: the passes of technique
 * 0 first, then those of technique 1, and so on. The array is sized once, in the constructor,
 * while slotOf asks the renderer again at each call, so its technique and pass counts must stay
 * the same for as long as the map lives.
 */
#include "eng/video/CMaterialVertexAttributeMap.h"

namespace eng {
namespace video {

namespace {

u32 passCount(const CMaterialRenderer& renderer)
{
    u32 n = 0;
    for (u8 t = 0; t < renderer.getTechniqueCount(); ++t)
        n += renderer.getTechnique(t).PassCount;
    return n;
}

} // namespace

CMaterialVertexAttributeMap::CMaterialVertexAttributeMap(const boost::intrusive_ptr<CMaterialRenderer>& renderer)
    : ReferenceCount(0), Renderer(renderer), Maps(renderer ? passCount(*renderer) : 0)
{
}

boost::intrusive_ptr<CMaterialVertexAttributeMap> CMaterialVertexAttributeMap::allocate(
    const boost::intrusive_ptr<CMaterialRenderer>& renderer)
{
    // The count starts at 0, so this pointer has to add the first reference itself.
    return boost::intrusive_ptr<CMaterialVertexAttributeMap>(new CMaterialVertexAttributeMap(renderer));
}

boost::intrusive_ptr<CMaterialVertexAttributeMap> CMaterialVertexAttributeMap::allocate(
    const boost::intrusive_ptr<CMaterialRenderer>& renderer, const boost::intrusive_ptr<const CVertexStreams>& streams)
{
    boost::intrusive_ptr<CMaterialVertexAttributeMap> m = allocate(renderer);
    for (boost::intrusive_ptr<CVertexAttributeMap>& slot : m->Maps)
        slot = new CVertexAttributeMap(streams);
    return m;
}

int CMaterialVertexAttributeMap::slotOf(u8 technique, u8 pass) const
{
    if (!Renderer || technique >= Renderer->getTechniqueCount() ||
        pass >= Renderer->getTechnique(technique).PassCount)
        return -1;
    int first = 0;
    // With pass counts 2, 1 and 3, technique 2 and pass 1 give 2 + 1 + 1 = slot 4.
    for (u8 t = 0; t < technique; ++t)
        first += Renderer->getTechnique(t).PassCount;
    return first + pass;
}

void CMaterialVertexAttributeMap::set(u8 technique, u8 pass, const boost::intrusive_ptr<CVertexAttributeMap>& map)
{
    const int slot = slotOf(technique, pass);
    if (slot >= 0)
        Maps[(std::size_t)slot] = map;
}

const boost::intrusive_ptr<CVertexAttributeMap>* CMaterialVertexAttributeMap::get(u8 technique) const
{
    // A technique without passes has no pass 0 and therefore also gives null.
    const int slot = slotOf(technique, 0);
    return slot >= 0 ? &Maps[(std::size_t)slot] : nullptr;
}

} // namespace video
} // namespace eng
