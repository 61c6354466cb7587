/*
 * Keeps the effect library's single instance, with its device, its materials and a ring of effect
 * files held in memory. Init creates the instance and then its materials; Destroy clears the
 * particle pools and deletes it. AddToCache stores a file and returns its slot, GetCacheIndex
 * finds the slot again by name, and GetCacheInfo gives the entry. The cache lock is taken inside
 * these three calls, and an index stands for the same file only until the ring comes round to that
 * slot again.
 */
#include "EffectEditor/Efflib/EffInstance.h"
#include "EffectEditor/Efflib/QuadParticles.h"
#include "EffectEditor/Efflib/RibbonParticles.h"
#include "base/utils/Fatal.h"
#include "eng/IDevice.h"
#include "eng/io/IReadFile.h"
#include "eng/os/Printer.h"
#include "eng/scene/CSceneManager.h"
#include "eng/video/IVideoDriver.h"

#include <strings.h>

EffInstance* EffInstance::s_inst = nullptr;
std::atomic<int> EffInstance::s_emitterUpdated{0};
std::atomic<int> EffInstance::s_emitterRendered{0};
bool EffInstance::s_drawDebugBoxes = false;

EffInstance::EffInstance(eng::IDevice* device, const char* texturePath, eng::collada::CColladaFactory* factory)
    : m_device(device), m_texturePath(texturePath ? texturePath : ""), m_colladaFactory(factory), m_cacheCursor(0)
{
}

void EffInstance::Init(eng::IDevice* device, const char* materialFile, const char* texturePath,
                       eng::collada::CColladaFactory* factory)
{
    REEF_CHECK(device != nullptr, "EffInstance::Init without a device");
    // A later Init is ignored together with its arguments until Destroy has run.
    if (s_inst)
        return;
    s_inst = new EffInstance(device, texturePath, factory);
    eng::video::IVideoDriver* driver = device->getVideoDriver();
    // Without a driver the instance still exists, but its material manager is never set up and
    // GetMaterial returns null.
    if (driver && driver->getMaterialRendererManager())
        s_inst->m_materialManager.Init(driver, *driver->getMaterialRendererManager(), materialFile, factory);
    else
        eng::os::Printer::log("effect library: no video driver, no materials", eng::ELL_ERROR);
}

void EffInstance::Destroy()
{
    // The pools are cleared through static calls, so this works without an instance too, and a
    // second Destroy does no harm.
    CleanParticlePool();
    delete s_inst;
    s_inst = nullptr;
}

void EffInstance::CleanParticlePool()
{
    ParticleBillboard::ClearMemPool();
    ParticleDirectional::ClearMemPool();
    ParticleDirectionalFree::ClearMemPool();
    ParticleFree::ClearMemPool();
    ParticleLineStripe::ClearMemPool();
    ParticleLineStripeBillboard::ClearMemPool();
    ParticleStripe::ClearMemPool();
}

boost::intrusive_ptr<eng::video::CMaterial> EffInstance::GetMaterial(int blendType) const
{
    const int type = CEffMaterialManager::MaterialTypeOfBlend(blendType);
    if (type < 0)
        return nullptr;
    return m_materialManager.createMaterialInstance((E_MATERIAL_TYPE_EFFLIB)type);
}

int EffInstance::GetCacheIndex(const char* name)
{
    ScopedLock<Mutex> guard(m_cacheLock);
    // Case is ignored, and the lowest slot wins if a file was cached twice.
    for (int i = 0; i < k_max_eff_file_cache; ++i)
        if (strcasecmp(m_fileCache[i].name.c_str(), name ? name : "") == 0)
            return i;
    return -1;
}

int EffInstance::AddToCache(eng::io::IReadFile* file)
{
    REEF_CHECK(file != nullptr, "AddToCache without a file");
    const long size = file->getSize();
    // Checked before the lock and the allocation, so a refused file leaves the cache and its
    // cursor unchanged.
    if (size < 0 || size > k_maxEffFileBytes) {
        eng::os::Printer::logf(eng::ELL_ERROR, "effect cache: \"%s\" has an unusable size %ld", file->getFileName(),
                               size);
        return -1;
    }
    ScopedLock<Mutex> guard(m_cacheLock);
    // Once the ring is full, this slot holds the oldest entry, which is replaced.
    const int index = m_cacheCursor;
    SEffFileCacheEntry& entry = m_fileCache[index];
    // At least one byte is allocated, so an empty file still has a buffer.
    entry.data.reset(new unsigned char[size > 0 ? size : 1]);
    entry.name = file->getFileName() ? file->getFileName() : "";
    const eng::s32 got = size > 0 ? file->read(entry.data.get(), (eng::u32)size) : 0;
    if (got < size)
        eng::os::Printer::logf(eng::ELL_ERROR, "effect cache: \"%s\" read short (%d of %ld bytes)",
                               entry.name.c_str(), (int)got, size);
    // A short read is logged but stays cached with the bytes that arrived: 60 of 100 gives size
    // 60, and a failed read gives 0.
    entry.size = got > 0 ? (int)got : 0;
    m_cacheCursor = (m_cacheCursor + 1) % k_max_eff_file_cache;
    return index;
}

const SEffFileCacheEntry& EffInstance::GetCacheInfo(int index)
{
    REEF_CHECK(index >= 0 && index < k_max_eff_file_cache, "effect cache index %d", index);
    ScopedLock<Mutex> guard(m_cacheLock);
    // The reference outlives the lock, so use the entry before further AddToCache calls reach its
    // slot.
    return m_fileCache[index];
}

eng::video::IVideoDriver* EffInstance::GetVideoDriver() const
{
    return m_device ? m_device->getVideoDriver() : nullptr;
}

eng::scene::CSceneManager* EffInstance::GetSceneManager() const
{
    // Null also when the device's scene manager is of another class.
    return m_device ? dynamic_cast<eng::scene::CSceneManager*>(m_device->getSceneManager()) : nullptr;
}
