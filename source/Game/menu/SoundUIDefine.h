#pragma once
// The menus' short sounds: a caller names a UI sound index, the request is queued with its
// touch target, duplicates and lower-priority requests of the same target are dropped, and
// the queue plays once per frame through the sound utility. A short per-target memory keeps
// one button from sounding twice in a frame. Game thread only.
#include "base/thread/Singleton.h"

#include <cstdint>
#include <list>
#include <map>
#include <string>

namespace fplayer {
class character;
}
class Item;

// Priority of a UI sound, 0 (lowest) to 3.
typedef int32_t SFX_PRIT;

struct SoundUINameInfo {
    std::string name;
    SFX_PRIT prit = 0;
};

struct SoundUIInfo {
    uint32_t item = 0; // sound item of the sound table, 0: none
    SFX_PRIT prit = 0;
    fplayer::character* character = nullptr; // the touch target that asked, or null
    uint64_t interval = 0;                   // ms a repeat for the same key is refused
    uint64_t elapsed = 0;                    // ms since the request
};

class SfxUI : public Singleton<SfxUI> {
public:
    // Valid indexes are 0 to 87; the ones the menu framework names itself.
    enum UI_SOUND_INDEX : int {
        UI_SOUND_WINDOW_OPEN = 5,
        UI_SOUND_CLICK = 8,
        UI_SOUND_CLOSE = 64,
        UI_SOUND_TOP_TIP = 70,
        UI_SOUND_NUM = 88
    };

    SfxUI();
    ~SfxUI() override;

    static void InitUISoundMap();
    static void InsertNameSoundMap(int index, SFX_PRIT prit, const char* name);
    static void Play2DSfx(UI_SOUND_INDEX index, fplayer::character* target, unsigned long long interval);
    static void PlayEquipSound(Item* item, bool equip);
    static void InsertSoundInfoToList(SoundUIInfo& info, unsigned long long key);
    static void ClearSoundPlaylist();
    static void EnableUISound(bool on) { s_enableSound = on; }
    static bool IsUISoundEnabled() { return s_enableSound; }
    static void Update(int dtMs);
    // The UI sound index an equip or unequip of an item of this type and fields plays.
    static int EquipSoundIndex(uint32_t itemType, uint32_t second, uint32_t third, bool equip);

    static std::map<int, SoundUINameInfo> s_soundMap;
    static std::map<int, SoundUIInfo> s_soundItemMap;
    static std::list<SoundUIInfo> s_soundPlayList;
    static std::map<unsigned long long, SoundUIInfo> s_soundPlayTimeMap;
    static bool s_enableSound;

private:
    static void Request(int index, fplayer::character* target, unsigned long long interval, unsigned long long key);
};
