#pragma once
// The effect library's process-wide context: the engine device effects draw
// with, the particle texture folder, the collada factory, the four effect
// materials and a round-robin cache of effect files held in memory.
#include "EffectEditor/Efflib/CEffMaterialManager.h"
#include "base/thread/Mutex.h"

#include <atomic>
#include <memory>
#include <string>

namespace eng {
class IDevice;
namespace io {
class IReadFile;
}
namespace video {
class IVideoDriver;
}
namespace scene {
class CSceneManager;
}
} // namespace eng

constexpr int k_max_eff_file_cache = 20;
// Largest effect file the cache takes: effects are a few kilobytes, and every entry holds its
// bytes until it is replaced.
constexpr long k_maxEffFileBytes = 4L << 20;

struct SEffFileCacheEntry {
    std::string name;
    int size = 0;
    std::unique_ptr<unsigned char[]> data;
};

class EffInstance {
public:
    // Creates the context once; a second call keeps the first. device must not be null.
    static void Init(eng::IDevice* device, const char* materialFile, const char* texturePath,
                     eng::collada::CColladaFactory* factory);
    static EffInstance* Get() { return s_inst; }
    // Empties the particle pools, then destroys the context when there is one.
    static void Destroy();
    // Empties the class pools of the seven particle kinds.
    static void CleanParticlePool();

    // A new material of the blend type's renderer; null for an invalid blend type.
    boost::intrusive_ptr<eng::video::CMaterial> GetMaterial(int blendType) const;

    // The cache may be filled from the loading thread: hold GetCacheLock() across a
    // lookup and the parse of the entry's bytes.
    Mutex& GetCacheLock() { return m_cacheLock; }
    // Index 0..19 of the first entry whose name matches without regard to case, or -1.
    int GetCacheIndex(const char* name);
    // Copies the whole file into the next entry in turn and returns its index; -1 (logged)
    // when the file's size is unusable.
    int AddToCache(eng::io::IReadFile* file);
    // The entry; the index must be 0..19.
    const SEffFileCacheEntry& GetCacheInfo(int index);

    static void EmitterUpdated() { ++s_emitterUpdated; }
    static void EmitterRendered() { ++s_emitterRendered; }

    eng::video::IVideoDriver* GetVideoDriver() const;
    eng::scene::CSceneManager* GetSceneManager() const;
    // Put in front of every particle texture name; empty when none was given.
    const std::string& GetTexturePath() const { return m_texturePath; }

    static EffInstance* s_inst;
    static std::atomic<int> s_emitterUpdated;
    static std::atomic<int> s_emitterRendered;
    // Emitters outline their boxes in green.
    static bool s_drawDebugBoxes;

    eng::IDevice* m_device;
    std::string m_texturePath;
    eng::collada::CColladaFactory* m_colladaFactory;
    CEffMaterialManager m_materialManager;
    SEffFileCacheEntry m_fileCache[k_max_eff_file_cache];
    int m_cacheCursor;

private:
    EffInstance(eng::IDevice* device, const char* texturePath, eng::collada::CColladaFactory* factory);
    ~EffInstance() = default;

    Mutex m_cacheLock;
};
