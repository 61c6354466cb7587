#pragma once
// One hold on the data of an animation segment. A streamed segment is read when its
// first hold is taken and freed when its last hold goes.
#include "eng/collada/SCollada.h"

namespace eng {
namespace collada {

class CAnimationSegmentData {
public:
    CAnimationSegmentData() = default;
    // Adopts a use already counted on the segment.
    explicit CAnimationSegmentData(SAnimationSegment* segment) : Segment(segment) {}
    ~CAnimationSegmentData() { reset(); }
    CAnimationSegmentData(CAnimationSegmentData&& other) noexcept : Segment(other.Segment) { other.Segment = nullptr; }
    CAnimationSegmentData& operator=(CAnimationSegmentData&& other) noexcept;
    CAnimationSegmentData(const CAnimationSegmentData&) = delete;
    CAnimationSegmentData& operator=(const CAnimationSegmentData&) = delete;

    explicit operator bool() const { return Segment != nullptr; }
    SAnimationSegment* getSegment() const { return Segment; }
    const SAnimationData* get() const { return Segment ? &Segment->Data : nullptr; }
    // Another hold on the same data.
    CAnimationSegmentData share() const;
    void reset();

private:
    SAnimationSegment* Segment = nullptr;
};

// Turns the segment's bytes into its vectors: a u32 count n, a second word, then n entries
// of 8 bytes whose first word is an offset from that word to the vector's elements and
// whose second word is the next vector's element count (the first count is the second
// word). False, with nothing kept, when an entry leaves the data.
bool prepareSegmentData(const u8* bytes, u32 size, SAnimationData& out);

} // namespace collada
} // namespace eng
