#pragma once
// The UI sounds over a sound table of our own: every UI sound name gets the sound item
// 1000 + its index (one name can be left out), the UI sound player is made over it with
// sounds on, and the requests queued for the next frame read back as UI indexes.
#include "Game/data/SoundRows.h"
#include "Game/menu/SoundUIDefine.h"
#include "base/data/ftable/DatabaseMgr.h"

#include <string>
#include <vector>

namespace testkit {

class UiSoundTable {
public:
    static constexpr uint32_t kFirstItem = 1000;

    explicit UiSoundTable(int missing = -1)
    {
        Drop();
        DatabaseMgr::GetTable<SoundEntry>(false, true);
        CTableCache<SoundEntry>* table = DatabaseMgr::GetTable<SoundEntry>(false);
        // The names come from the player's own table (its items resolve again when it is made).
        SfxUI::InitUISoundMap();
        for (int index = 0; index < SfxUI::UI_SOUND_NUM; ++index) {
            m_names.push_back(SfxUI::s_soundMap[index].name);
            if (index == missing)
                continue;
            SoundEntry row;
            row.id = kFirstItem + index;
            row.c3 = m_names.back();
            table->AddEntry(&row);
        }
        SfxUI::newInstance();
        SfxUI::EnableUISound(true);
    }
    ~UiSoundTable()
    {
        Drop();
        SfxUI::ClearSoundPlaylist();
        DatabaseMgr::GetTable<SoundEntry>(false, true);
    }
    UiSoundTable(const UiSoundTable&) = delete;
    UiSoundTable& operator=(const UiSoundTable&) = delete;

    // The sound name of a UI index.
    const std::string& Name(int index) const { return m_names.at(index); }
    // The UI indexes queued since the last take, oldest first; the frame's memory is forgotten.
    static std::vector<int> TakeQueued()
    {
        std::vector<int> queued;
        for (const SoundUIInfo& info : SfxUI::s_soundPlayList)
            queued.push_back(int(info.item - kFirstItem));
        SfxUI::ClearSoundPlaylist();
        return queued;
    }

private:
    std::vector<std::string> m_names;

    static void Drop()
    {
        if (SfxUI* sfx = SfxUI::s_instance.get()) {
            SfxUI::s_instance = nullptr;
            delete sfx;
        }
    }
};

} // namespace testkit
