/*
 * Builds a 32-entry byte table giving, for each shader attribute, the index of the stream record
 * that feeds it. The constructors fill it with None first; set then overwrites just the entries it
 * finds a record for, so repeated calls add up.
 */
#include "eng/video/CVertexAttributeMap.h"

#include <cstring>

namespace eng {
namespace video {

CVertexAttributeMap::CVertexAttributeMap(const boost::intrusive_ptr<const CVertexStreams>& streams)
    : ReferenceCount(0)
{
    std::memset(Map, None, sizeof(Map));
    if (!streams)
        return;
    for (u32 i = 0; i < streams->getRecordCount(); ++i) {
        const u32 attribute = (*streams)[i].Attribute;
        if (attribute < 32)
            Map[attribute] = (u8)i;
    }
}

CVertexAttributeMap::CVertexAttributeMap(const boost::intrusive_ptr<const CVertexStreams>& streams, u32 pairCount,
                                         const u8* pairs, bool sortedPairs)
    : ReferenceCount(0)
{
    std::memset(Map, None, sizeof(Map));
    set(streams, pairCount, pairs, sortedPairs);
}

void CVertexAttributeMap::set(const boost::intrusive_ptr<const CVertexStreams>& streams, u32 pairCount,
                              const u8* pairs, bool sortedPairs)
{
    if (!streams || !pairs)
        return;
    const SVertexStream* first = streams->begin();
    for (u32 i = 0; i < pairCount; ++i) {
        const u8 shaderAttribute = pairs[2 * i];
        const u8 streamAttribute = pairs[2 * i + 1];
        const SVertexStream* from = sortedPairs ? first : streams->begin();
        const SVertexStream* found = streams->getStream((E_VERTEX_ATTRIBUTE)streamAttribute, from, streams->end());
        if (found == streams->end())
            continue;
        // Pairs sorted by stream attribute let the next search resume at this hit, which stays in
        // range so that two shader attributes can share a record. Unsorted pairs would lose
        // entries: after 17, a search for 0 finds nothing.
        if (sortedPairs)
            first = found;
        if (shaderAttribute < 32)
            Map[shaderAttribute] = (u8)(found - streams->begin());
    }
}

} // namespace video
} // namespace eng
