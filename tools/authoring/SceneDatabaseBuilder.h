#pragma once
// Scene databases authored in memory: records of every library, animation keys
// in float, short or byte storage, events in the three key formats; written as
// database files that the resource file manager loads.
#include "eng/collada/SCollada.h"
#include "authoring/BdaeWriter.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace authoring {

class SceneDatabaseBuilder {
public:
    SceneDatabaseBuilder();

    eng::collada::SCollada& image() { return *Image; }

    // Nodes live in vectors: finish a node (instances, children) before adding its next sibling.
    eng::collada::SNode& addNode(const std::string& id, eng::collada::SNode* parent = nullptr);
    eng::collada::SInstance& addInstance(eng::collada::SNode& node, int kind, const std::string& url);
    eng::collada::SMaterial& addMaterial(const std::string& id);

    // One vertex's bones and weights (the first `influences` of each are stored).
    struct SkinVertex {
        eng::u8 Bones[4];
        eng::f32 Weights[4];
    };
    // A skin controller over `source` ("#" and an id) with identity inverse bind and bind
    // shape matrices; adjust the returned record for more.
    eng::collada::SSkin& addSkin(const std::string& id, const std::string& source,
                                 const std::vector<std::string>& boneScopeIds, eng::u8 influences,
                                 const std::vector<SkinVertex>& vertices);
    // A modular skin instance on `node`; modules are added to its categories.
    eng::collada::SInstance& addModularSkin(eng::collada::SNode& node,
                                            const std::vector<std::string>& categories,
                                            const std::vector<std::string>& defaults);
    // A module of category `category` of a modular skin instance, drawing controller `url`.
    eng::collada::SInstance& addModule(eng::collada::SInstance& modular, size_t category, const std::string& name,
                                       const std::string& url);

    // One channel of keys stored as T, `perKey` values per key.
    template <class T>
    eng::collada::SAnimation& addAnimation(const std::string& id, int channelType, const std::vector<int>& times,
                                           const std::vector<T>& values, const std::string& target = "node")
    {
        eng::collada::SAnimation& animation = newAnimation(id, channelType, target);
        eng::collada::SAnimationKeys& keys = animation.Channels.front();
        keys.Times = times;
        keys.ValueCount = eng::u32(values.size());
        keys.Values.resize(values.size() * sizeof(T));
        if (!values.empty())
            std::memcpy(keys.Values.data(), values.data(), keys.Values.size());
        if (sizeof(T) != sizeof(float))
            animation.Quantization.reset(new eng::collada::SQuantization{sizeof(T) == 1 ? 0 : 1});
        return animation;
    }

    // A clip of the animations from `begin` to `end` (milliseconds).
    eng::collada::SAnimationClip& addClip(const std::string& id, int begin, int end);

    void setEvents(int keyFormat, const std::vector<int>& keys, const std::vector<std::vector<std::string>>& lists);

    // One vector of animation segment data: its element count and bytes.
    struct SegmentVector {
        uint32_t Count = 0;
        std::vector<uint8_t> Bytes;
    };
    template <class T>
    static SegmentVector segmentVector(const std::vector<T>& elements)
    {
        SegmentVector v;
        v.Count = uint32_t(elements.size());
        v.Bytes.resize(elements.size() * sizeof(T));
        if (!elements.empty())
            std::memcpy(v.Bytes.data(), elements.data(), v.Bytes.size());
        return v;
    }
    // Segment data as the loader reads it: the vector count, the first vector's count, then per
    // vector an offset from that word to its elements and the next vector's count; elements follow.
    static std::vector<uint8_t> segmentData(const std::vector<SegmentVector>& vectors);
    // A segment of the animation data, in the image or streamed from the on-demand block.
    eng::collada::SAnimationSegment& addSegment(int begin, int end, const std::vector<SegmentVector>& vectors,
                                                bool streamed);

    // Mesh data (vertices, indices, key values) each in an external segment of its own.
    bool DataInSegments = false;
    // Lays the records out in a database file being written (overrides can follow).
    void write(BdaeWriter& out) const;
    // The database file.
    std::string bytes(uint32_t base = 0) const;

    // File offsets of pointer fields in a written file of this layout (`base` its base): the
    // first geometry's mesh layout and the first controller's skin or morph.
    static uint32_t layoutField(const std::string& bytes, uint32_t base = 0);
    // The mesh pointer of geometry `geometry`.
    static uint32_t meshField(const std::string& bytes, uint32_t base = 0, uint32_t geometry = 0);
    static uint32_t skinField(const std::string& bytes, uint32_t base = 0);
    static uint32_t eventsField(const std::string& bytes, uint32_t base = 0);
    // Word `word` of the first node of the first visual scene.
    static uint32_t firstNodeField(const std::string& bytes, uint32_t word, uint32_t base = 0);
    // Word `word` of the root record, and of the first record of the array whose count is root word `array`.
    static uint32_t rootField(const std::string& bytes, uint32_t word, uint32_t base = 0);
    static uint32_t firstRecordField(const std::string& bytes, uint32_t array, uint32_t word, uint32_t base = 0);

private:
    eng::collada::SAnimation& newAnimation(const std::string& id, int channelType, const std::string& target);

    std::shared_ptr<eng::collada::SCollada> Image;
};

// A triangle-list part over 16-bit indices whose highest is maxIndex, its texture
// coordinates from source `texCoords` (-1: none).
template <size_t N>
eng::collada::SMeshBuffer indexedPart(const eng::u16 (&indices)[N], eng::u32 maxIndex, eng::s8 texCoords = -1)
{
    eng::collada::SMeshBuffer part;
    part.TexCoord[0] = texCoords;
    part.IndexCount = eng::u32(N);
    part.MaxVertexIndex = maxIndex;
    part.Indices = indices;
    part.IndexDataSize = eng::u32(sizeof indices);
    return part;
}

} // namespace authoring
