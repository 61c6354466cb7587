#pragma once
// Table-driven sounds: rows of "c_sound" played through the sound manager, the banks of
// "c_sound_bank" registered with it, and up to 32 static positional sounds switched by distance.
#include "Game/data/SoundRows.h"
#include "eng/core/vector3d.h"

#include <cstdint>
#include <string>

class CSoundUtility {
public:
    static const int kStaticSounds = 32;

    struct StaticSoundItem {
        uint32_t id = 0; // 0: free
        int32_t key = 0;
        eng::core::vector3d<float> position;
        float rangeSq = 0.0f;
        int32_t serial = 0;
    };

    static void AddAllBanks();
    static int PlaySoundItem(unsigned id, const eng::core::vector3d<float>* position, int fadeMs, bool force2D,
                             float farFactor);
    static int PlaySoundEntry(const SoundEntry& row, const eng::core::vector3d<float>* position, int fadeMs,
                              bool force2D, float farFactor);
    static unsigned GetSoundItemByName(const char* file, SoundEntry* out);
    static void StopSoundByKey(unsigned key, unsigned fadeMs);
    // True when the row of `id` exists and loops (a looping sound must be stopped by its key).
    static bool IsLoopingItem(unsigned id);
    static int AddStaticSound(unsigned id, const eng::core::vector3d<float>& position);
    static bool RemoveStaticSound(int handle);
    static void Update(int frameMs);

    // The file a row plays: one of its numbered variants, drawn at random.
    static std::string VariantName(const std::string& file, unsigned variants);
    // Back to the start state (no static sounds, full damping).
    static void Reset();

    static StaticSoundItem m_soundItemPool[kStaticSounds];
    static int32_t m_keyValue;
    static int32_t m_totalSound;
    static int32_t m_updateTime;
    static float m_soundDamping;

private:
    static void CheckDistances();
};
