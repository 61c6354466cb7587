/*
 * Loads an animation segment's bytes, checks their vector table and counts the holds on the
 * result. getData parses a resident image in place or reads a streamed segment into Buffer; both
 * ways go through prepareSegmentData, whose vectors point into those bytes. Each hold stands for
 * one count in UseCount, and the last reset on a streamed segment frees its buffer. A segment that
 * fails is marked Bad, and getData then returns empty holds for it.
 */
#include "eng/collada/CAnimationSegmentData.h"
#include "eng/collada/COnDemandReader.h"
#include "eng/os/Printer.h"

#include <algorithm>

namespace eng {
namespace collada {

namespace {

u32 word(const u8* p)
{
    return u32(p[0]) | u32(p[1]) << 8 | u32(p[2]) << 16 | u32(p[3]) << 24;
}

void markBad(SAnimationSegment& segment, const char* why)
{
    os::Printer::logf(ELL_ERROR, "Animation segment %d-%d: %s", segment.Begin, segment.End, why);
    segment.Bad = true;
    segment.Data.Vectors.clear();
    segment.Buffer = std::vector<u8>();
}

} // namespace

bool prepareSegmentData(const u8* bytes, u32 size, SAnimationData& out)
{
    out.Vectors.clear();
    if (!bytes || size < 8)
        return false;
    const u32 count = word(bytes);
    // Dividing, rather than computing 8 * count, keeps a huge count from overflowing: with size
    // 24, at most (24 - 8) / 8 = 2 entries pass.
    if (count > (size - 8) / 8)
        return false;
    out.Vectors.resize(count);
    for (u32 i = 0; i < count; ++i) {
        const u32 field = 8 + 8 * i;
        const s64 target = s64(field) + s64(s32(word(bytes + field)));
        // Offsets are signed, so a target may lie before its field; a target equal to size passes
        // and gives a vector with Bytes 0.
        if (target < 0 || target > s64(size)) {
            out.Vectors.clear();
            return false;
        }
        SAnimationVector& v = out.Vectors[i];
        v.Count = word(bytes + field - 4);
        v.Data = bytes + target;
        v.Bytes = size - u32(target);
    }
    return true;
}

CAnimationSegmentData& CAnimationSegmentData::operator=(CAnimationSegmentData&& other) noexcept
{
    if (this != &other) {
        reset();
        Segment = other.Segment;
        other.Segment = nullptr;
    }
    return *this;
}

CAnimationSegmentData CAnimationSegmentData::share() const
{
    if (!Segment)
        return CAnimationSegmentData();
    ++Segment->UseCount;
    return CAnimationSegmentData(Segment);
}

void CAnimationSegmentData::reset()
{
    if (!Segment)
        return;
    if (--Segment->UseCount <= 0) {
        Segment->UseCount = 0;
        if (Segment->isStreamed()) {
            Segment->Buffer = std::vector<u8>();
            Segment->Data.Vectors.clear();
            Segment->Prepared = false;
        }
    }
    Segment = nullptr;
}

CAnimationSegmentData SAnimationSegment::getData(IOnDemandReader* reader)
{
    if (Bad)
        return CAnimationSegmentData();
    if (UseCount > 0 && Prepared) {
        ++UseCount;
        return CAnimationSegmentData(this);
    }
    if (!isStreamed()) {
        if (!prepareSegmentData(ImageBytes, ImageSize, Data)) {
            markBad(*this, "bad vector table");
            return CAnimationSegmentData();
        }
        Prepared = true;
        // Resident data keeps one use of its own: from 0 the count goes to 2, so it returns to 1,
        // still prepared, when this hold goes.
        UseCount = std::max(UseCount, 1) + 1;
        return CAnimationSegmentData(this);
    }
    // A segment without room for its vector table's head is bad before anything is read.
    if ((Size & ~3u) < 8) {
        markBad(*this, "bad vector table");
        return CAnimationSegmentData();
    }
    // Rounded down to whole words: a Size of 11 reads 8 bytes.
    Buffer.assign(Size & ~3u, 0);
    if (!reader || !reader->read(u32(Buffer.size()), Position, Buffer.data())) {
        markBad(*this, "cannot be read");
        return CAnimationSegmentData();
    }
    if (!prepareSegmentData(Buffer.data(), u32(Buffer.size()), Data)) {
        markBad(*this, "bad vector table");
        return CAnimationSegmentData();
    }
    Prepared = true;
    UseCount = 1;
    return CAnimationSegmentData(this);
}

} // namespace collada
} // namespace eng
