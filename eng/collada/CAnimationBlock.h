#pragma once
// One segment of one clip of one database, loaded and holding its data. The
// streaming manager registers every block (one reference); animators hold the
// block of their current time; each block prefetches the next segment of its clip.
#include "eng/collada/CAnimationSegmentData.h"
#include "eng/collada/CColladaDatabase.h"

namespace eng {
namespace collada {

class CAnimationStreamingManager;

class CAnimationBlock {
public:
    // The segment of `timeMs` of the clip (the database's default clip when null). A block
    // whose data cannot be had stays unregistered and invalid.
    CAnimationBlock(const CColladaDatabase& database, const SAnimationClip* clip, int timeMs);
    ~CAnimationBlock();
    CAnimationBlock(const CAnimationBlock&) = delete;
    CAnimationBlock& operator=(const CAnimationBlock&) = delete;

    void grab() { ++RefCount; }
    // Leaving only the manager's reference lets the manager decide whether the block goes.
    void drop();
    int getReferenceCount() const { return RefCount; }

    // Gets the block of the clip's next segment (the block itself when the clip fits in it).
    void prepareNextBlock();

    bool isValid() const { return bool(Data); }
    const SAnimationData* getData() const { return Data.get(); }
    SAnimationSegment* getSegment() const { return Segment; }
    const SAnimationClip* getClip() const { return Clip; }
    const CColladaDatabase& getDatabase() const { return Database; }
    bool hasDatabase() const { return Database.getData() != nullptr; }
    bool contains(int timeMs) const { return Segment && timeMs >= Segment->Begin && timeMs <= Segment->End; }
    CAnimationBlock* getNext() const { return Next; }
    CAnimationBlock* getPrevious() const { return Previous; }

private:
    friend class CAnimationStreamingManager;

    CColladaDatabase Database;
    const SAnimationClip* Clip;
    SAnimationSegment* Segment = nullptr;
    CAnimationSegmentData Data;
    CAnimationBlock* Next = nullptr;
    CAnimationBlock* Previous = nullptr;
    int RefCount = 0;
    // Null once the manager is gone: the block then lives by its users alone.
    CAnimationStreamingManager* Manager = nullptr;
};

inline void intrusive_ptr_add_ref(CAnimationBlock* block) { block->grab(); }
inline void intrusive_ptr_release(CAnimationBlock* block) { block->drop(); }

} // namespace collada
} // namespace eng
