#pragma once
// The game's only client of the audio engine: plays files by name on 16 slots, hands out keys
// (slot << 16 | serial), caches up to 16 loaded data sources and limits sounds per bank.
#include "base/thread/Singleton.h"
#include "eng/core/IReferenceCounted.h"
#include "eng/core/vector3d.h"
#include "vur/src/VurEngine.h"

#include <cstdint>
#include <string>
#include <vector>

class CPackPatchReader;

// A loaded data source: the cache holds one reference, each slot playing it one more.
class VurDataHandle : public vur::DataHandle, public eng::IReferenceCounted {
public:
    VurDataHandle(const vur::DataHandle& data, const char* name) : vur::DataHandle(data), m_name(name) {}
    const std::string& Name() const { return m_name; }

private:
    std::string m_name;
};

class VurSoundManager : public Singleton<VurSoundManager> {
public:
    static const int kSlots = 16;
    static const int kCacheSize = 16;
    static const int kNoBank = 63;

    struct SoundItem {
        vur::EmitterHandle handle;
        int32_t dataIndex = -1;
        uint32_t sequence = 0;
        uint32_t state = 0x3F0000;
    };
    struct SoundBankItem {
        uint32_t id;
        int16_t limit;
        int16_t policy;
        int32_t playing;
    };

    VurSoundManager();
    virtual ~VurSoundManager();
    void Release();
    void AddBank(unsigned id, const char* name, int limit, int policy);

    int Play2D(const char* file, unsigned bankId, bool loop, int group, int fadeInMs, bool highPriority);
    int Play3D(const char* file, unsigned bankId, const eng::core::vector3d<float>& position, bool loop, int group,
               bool randomPitch, int fadeInMs, bool highPriority, float nearDistance, float farDistance,
               float farFactor);

    void Stop(int key, int fadeOutMs);
    void Pause(int key, int fadeMs);
    void Resume(int key, int fadeMs);
    void SetVolume(int key, float percent, int fadeMs);
    void SetHandlerPitch(int key, float pitch);
    float GetHandlerPitch(int key);
    bool IsValidKey(int key) const;
    bool IsLoop(int key) const;
    float GetDuration(int key);

    void StopAllSounds(int fadeOutMs);
    void PauseAllSounds(int fadeMs);
    void ResumeAllSounds(int fadeMs);
    void SetGroupVolume(int group, float percent, int fadeMs);
    float GetGroupVolume(int group);
    void GetListenerPos(eng::core::vector3d<float>& out);
    void Update(int frameMs);
    void ApplicationWillResignActive();
    void ApplicationDidBecomeActive();

    // Read access for the game's checks and the tests.
    const SoundItem& Item(int slot) const { return m_items[slot]; }
    const VurDataHandle* CachedData(int index) const { return m_data[index]; }
    const std::vector<SoundBankItem>& Banks() const { return m_banks; }

private:
    int GetFreeItemIndex(const char* file, unsigned bankId, int group);
    int FindBank(unsigned bankId) const;
    int ReplaceOldestOfBank(int bank, const char* file);
    bool AttachData(int slot, const char* file, int group);
    VurDataHandle* LoadData(const char* file, int group);
    // Gets a slot with ready data and a new emitter; -1 when nothing can play.
    int PrepareEmitter(const char* file, unsigned bankId, int group, bool highPriority);
    int StartPlaying(int slot, bool loop, int fadeInMs);
    void StopSoundItem(int slot, int fadeOutMs);
    // Drops the slot's data reference and bank count and empties it with the given state word.
    void FreeSlot(int slot, uint32_t state);
    void ReleaseData(int index);
    int SlotOf(int key) const;

    vur::VurEngine* m_engine;
    SoundItem m_items[kSlots];
    VurDataHandle* m_data[kCacheSize] = {};
    int32_t m_serial = 0;
    uint32_t m_sequence = 0;
    std::vector<SoundBankItem> m_banks;
    CPackPatchReader* m_soundPack = nullptr;
};
