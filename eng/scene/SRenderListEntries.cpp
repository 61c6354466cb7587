/*
 * Defines the sort orders of the render lists: higher layers come first, transparent entries then
 * go by descending Key, and ties are settled by materialLess().
 */
#include "eng/scene/SRenderListEntries.h"

namespace eng {
namespace scene {

bool SDefaultNodeEntry::materialLess(const SDefaultNodeEntry& o) const
{
    const video::CMaterial* a = Material.get();
    const video::CMaterial* b = o.Material.get();
    if (a && b) {
        // Materials equal under their current techniques are ordered by vertex count, smaller
        // first.
        if (a->equals(a->getTechnique(), *b, b->getTechnique()))
            return Node->getRenderVertexCount(RenderData) < o.Node->getRenderVertexCount(o.RenderData);
        return *a < *b;
    }
    // With no materials to compare, node addresses decide.
    if (!a && !b)
        return Node < o.Node;
    return a < b;
}

bool SDefaultNodeEntry::operator<(const SDefaultNodeEntry& o) const
{
    if (Layer != o.Layer)
        return Layer > o.Layer;
    return materialLess(o);
}

bool STransparentNodeEntry::operator<(const STransparentNodeEntry& o) const
{
    if (Layer != o.Layer)
        return Layer > o.Layer;
    if (Key != o.Key)
        return Key > o.Key;
    return materialLess(o);
}

} // namespace scene
} // namespace eng
