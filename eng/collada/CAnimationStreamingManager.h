#pragma once
// Hands out the animation blocks of databases (one per device) and keeps recently
// used streamed segments loaded in a size-bounded cache after their blocks go.
#include "eng/collada/CAnimationBlock.h"

#include <boost/intrusive_ptr.hpp>

#include <string>
#include <vector>

namespace eng {
namespace collada {

class CResFile;

struct SAnimationBlockSearchKey {
    const CColladaDatabase* Database;
    const SAnimationClip* Clip;
    int Time;
};

class CAnimationStreamingManager {
public:
    // The device's manager; null without a device.
    static CAnimationStreamingManager* Instance;

    // Becomes the instance; limitBytes 0 keeps no cache.
    explicit CAnimationStreamingManager(u64 limitBytes = 0);
    ~CAnimationStreamingManager();
    CAnimationStreamingManager(const CAnimationStreamingManager&) = delete;
    CAnimationStreamingManager& operator=(const CAnimationStreamingManager&) = delete;

    // The block for the key, found or made; null when the database has no animation data
    // or the segment of that time is bad.
    CAnimationBlock* getAnimationBlock(const SAnimationBlockSearchKey& key);
    // Moves `current` to the block of the key, walking from it through its neighbours first.
    void getAnimationBlock(const SAnimationBlockSearchKey& key, boost::intrusive_ptr<CAnimationBlock>& current);

    void registerAnimationBlock(CAnimationBlock* block);
    void unregisterAnimationBlock(CAnimationBlock* block);
    // Keeps a newly loaded streamed segment in the cache.
    void cache(CAnimationBlock* block);
    // Drops the cache entries of that database's file.
    void release(const CColladaDatabase* database);
    void release(const CResFile* file);
    // For the instance, when there is one.
    static void releaseAll(const CResFile* file);

    void setCacheLimit(u64 limitBytes) { CacheLimit = limitBytes; }
    u64 getCacheLimit() const { return CacheLimit; }
    u64 getCachedBytes() const { return CachedBytes; }
    size_t getCacheEntryCount() const { return Cache.size(); }
    const std::vector<CAnimationBlock*>& getBlocks() const { return Blocks; }

private:
    friend class CAnimationBlock;

    struct SegmentCacheEntry {
        u64 Size;
        CAnimationSegmentData Hold;
        const CResFile* File;
    };

    // A block whose last user went: it stays as its previous block's prefetch, or goes.
    void onUnused(CAnimationBlock* block);
    void destroy(CAnimationBlock* block);
    // Takes a reference for a user, prefetching for the first one.
    static void addUser(CAnimationBlock* block);
    void evict();
    static bool before(const CAnimationBlock* block, bool hasDatabase, const SAnimationClip* clip, int startOrTime,
                       bool byEnd);

    std::vector<CAnimationBlock*> Blocks;
    std::vector<SegmentCacheEntry> Cache;
    u64 CacheLimit;
    u64 CachedBytes = 0;
};

} // namespace collada
} // namespace eng
