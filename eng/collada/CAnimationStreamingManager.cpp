/*
 * Keeps the loaded animation blocks sorted by database presence, clip and segment time, and finds
 * or makes the one for a requested time. A lookup with a current block walks its neighbours first,
 * then falls back to a binary search, then to a new block. The first user of a block also triggers
 * loading of the following one, and onUnused decides whether an idle block stays as such a
 * prefetch. Apart from the blocks, the cache takes its own holds on streamed segments, so their
 * data can outlive the blocks.
 */
#include "eng/collada/CAnimationStreamingManager.h"
#include "eng/os/Printer.h"

#include <algorithm>
#include <functional>
#include <tuple>

namespace eng {
namespace collada {

CAnimationStreamingManager* CAnimationStreamingManager::Instance = nullptr;

CAnimationStreamingManager::CAnimationStreamingManager(u64 limitBytes) : CacheLimit(limitBytes)
{
    Instance = this;
}

CAnimationStreamingManager::~CAnimationStreamingManager()
{
    if (Instance == this)
        Instance = nullptr;
    Cache.clear();
    CachedBytes = 0;
    // Blocks still used by animators outlive the manager and go with their last user.
    std::vector<CAnimationBlock*> blocks;
    // The list is emptied and every block forgets the manager before the first reference is
    // dropped, so nothing run by a drop finds a half-dismantled manager.
    blocks.swap(Blocks);
    for (CAnimationBlock* block : blocks)
        block->Manager = nullptr;
    for (CAnimationBlock* block : blocks)
        block->drop();
}

bool CAnimationStreamingManager::before(const CAnimationBlock* block, bool hasDatabase, const SAnimationClip* clip,
                                        int startOrTime, bool byEnd)
{
    const bool blockHas = block->hasDatabase();
    if (blockHas != hasDatabase)
        return blockHas < hasDatabase;
    // std::less gives unrelated pointers a consistent order, which the built-in comparison does
    // not promise.
    if (block->Clip != clip)
        return std::less<const SAnimationClip*>()(block->Clip, clip);
    return byEnd ? block->Segment->End < startOrTime : block->Segment->Begin < startOrTime;
}

void CAnimationStreamingManager::registerAnimationBlock(CAnimationBlock* block)
{
    auto at = std::lower_bound(Blocks.begin(), Blocks.end(), block, [](const CAnimationBlock* a, const CAnimationBlock* b) {
        return before(a, b->hasDatabase(), b->Clip, b->Segment->Begin, false);
    });
    Blocks.insert(at, block);
    block->Manager = this;
    // Has to be read before grab raises the count.
    const bool firstUser = block->RefCount == 1 && !block->Next;
    block->grab();
    if (firstUser)
        block->prepareNextBlock();
    // A count of 1 means the block's own hold has just loaded a streamed segment; resident data
    // starts at 2 and so is not cached.
    if (block->Segment->UseCount == 1)
        cache(block);
}

void CAnimationStreamingManager::unregisterAnimationBlock(CAnimationBlock* block)
{
    auto at = std::find(Blocks.begin(), Blocks.end(), block);
    if (at != Blocks.end())
        Blocks.erase(at);
}

void CAnimationStreamingManager::destroy(CAnimationBlock* block)
{
    unregisterAnimationBlock(block);
    for (CAnimationBlock* other : Blocks) {
        // Cuts links to the block before it is deleted, since lookups follow Next from block to
        // block.
        if (other->Next == block)
            other->Next = nullptr;
        if (other->Previous == block && block->Next != other)
            other->Previous = nullptr;
    }
    delete block;
}

void CAnimationStreamingManager::onUnused(CAnimationBlock* block)
{
    CAnimationBlock* previous = block->Previous;
    // With A in use and B and C idle behind it, B stays as A's prefetch and C, two steps ahead, is
    // destroyed. The comparisons with block and previous cover short clips whose links loop back.
    if (previous && previous != block && previous->RefCount > 1) {
        CAnimationBlock* next = block->Next;
        if (next && next != block && next != previous && next->RefCount == 1)
            destroy(next);
        return;
    }
    destroy(block);
}

void CAnimationStreamingManager::addUser(CAnimationBlock* block)
{
    const bool firstUser = block->RefCount == 1 && !block->Next;
    block->grab();
    if (firstUser)
        block->prepareNextBlock();
}

CAnimationBlock* CAnimationStreamingManager::getAnimationBlock(const SAnimationBlockSearchKey& key)
{
    const SCollada* data = key.Database ? key.Database->getData() : nullptr;
    if (!data || data->Animations.empty() || data->AnimationSegments.empty())
        return nullptr;
    const SAnimationClip* clip = key.Clip ? key.Clip : data->DefaultClip.get();
    // Finds the clip's first block whose End is not before the time: with blocks 0-10 and 11-20,
    // time 15 lands on the second. No user reference is taken here; the other overload does that.
    auto at = std::lower_bound(Blocks.begin(), Blocks.end(), key.Time,
                               [&](const CAnimationBlock* b, int t) { return before(b, true, clip, t, true); });
    if (at != Blocks.end() && (*at)->Clip == clip && (*at)->hasDatabase()) {
        const bool outside = key.Time < clip->Begin || key.Time > clip->End;
        if ((*at)->contains(key.Time) || outside)
            return *at;
    }
    auto* block = new CAnimationBlock(*key.Database, clip, key.Time);
    if (block->Manager)
        return block;
    delete block;
    return nullptr;
}

void CAnimationStreamingManager::getAnimationBlock(const SAnimationBlockSearchKey& key,
                                                   boost::intrusive_ptr<CAnimationBlock>& current)
{
    const SCollada* data = key.Database ? key.Database->getData() : nullptr;
    const SAnimationClip* clip = key.Clip ? key.Clip : data ? data->DefaultClip.get() : nullptr;
    CAnimationBlock* chosen = nullptr;
    CAnimationBlock* start = current.get();
    if (start && start->Clip == clip && start->hasDatabase() == (data != nullptr)) {
        CAnimationBlock* at = start;
        // The step limit and the test against start end the walk when the links form a ring.
        for (size_t steps = 0; at && steps <= Blocks.size() + 1; ++steps) {
            if (at->contains(key.Time)) {
                chosen = at;
                break;
            }
            at = key.Time < at->Segment->Begin ? at->Previous : at->Next;
            if (at == start)
                break;
        }
    }
    if (!chosen)
        chosen = getAnimationBlock(key);
    // The new block is counted before the old one is released, so staying on the same block never
    // lets it fall idle. The pointer then adopts that reference, hence the false.
    if (chosen)
        addUser(chosen);
    current = boost::intrusive_ptr<CAnimationBlock>(chosen, false);
}

void CAnimationStreamingManager::evict()
{
    for (auto it = Cache.begin(); it != Cache.end() && CachedBytes > CacheLimit;) {
        // A count of 1 is the cache's own hold; dropping an entry still used elsewhere would free
        // no memory. Entries are visited oldest first.
        if (it->Hold.getSegment()->UseCount == 1) {
            CachedBytes -= it->Size;
            it = Cache.erase(it);
        } else {
            ++it;
        }
    }
    if (CachedBytes > CacheLimit)
        os::Printer::log("AnimationStreamingManager : Memory usage exceed maximum cache size", ELL_WARNING);
}

void CAnimationStreamingManager::cache(CAnimationBlock* block)
{
    if (CacheLimit == 0 || !block->Data)
        return;
    evict();
    const u64 size = block->Segment->Size;
    CachedBytes += size;
    // Room is made before the entry is added: with limit 100, 80 cached and 30 new, the total of
    // 110 pushes out old idle entries. The new segment is kept even if the total stays over the
    // limit.
    evict();
    Cache.push_back(SegmentCacheEntry{size, block->Data.share(), block->Database.getResFile()});
}

void CAnimationStreamingManager::release(const CResFile* file)
{
    for (auto it = Cache.begin(); it != Cache.end();) {
        if (it->File == file) {
            CachedBytes -= it->Size;
            it = Cache.erase(it);
        } else {
            ++it;
        }
    }
}

void CAnimationStreamingManager::release(const CColladaDatabase* database)
{
    if (database)
        release(database->getResFile());
}

void CAnimationStreamingManager::releaseAll(const CResFile* file)
{
    if (Instance)
        Instance->release(file);
}

} // namespace collada
} // namespace eng
