/*
 * Collects requests for numbered UI sounds and plays them in one batch per Update. Construction
 * fills two tables, first index to name and priority, then index to sound item, and a request
 * copies its item and priority from the second. InsertSoundInfoToList decides whether the request
 * joins the play queue, weighing it against what is already queued and against a memory of recent
 * requests by key. Update ages that memory, plays the queue and empties it. All of this state is
 * static and shared without a lock. Sound is off after construction until EnableUISound turns it
 * on.
 */
#include "Game/menu/SoundUIDefine.h"

#include "Game/game/entities/Actors/Item.h"
#include "Game/data/ItemRows.h"
#include "Game/engine/sound/CSoundUtility.h"

#include <cstddef>

namespace {

// The index is written in the row, not taken from its position, because InitUISoundMap uses it as
// the map key.
struct UiSfxRow {
    int index;
    SFX_PRIT prit;
    const char* name;
};

// Index, priority and sound name of every UI sound (42 and 43 lack the dot before "wav").
const UiSfxRow ui_sfx_map[] = {
    {0, 1, "sound/sfx_ui_ingame_skillbar_rotate.wav"},
    {1, 3, "sound/sfx_ui_menu_confirm.wav"},
    {2, 2, "sound/sfx_ui_menu_hint.wav"},
    {3, 2, "sound/sfx_ui_menu_mm_confirm.wav"},
    {4, 1, "sound/sfx_ui_ingame_skillbar_skill_unavail.wav"},
    {5, 2, "sound/sfx_ui_menu_window_open.wav"},
    {6, 1, "sound/sfx_ui_menu_window_close.wav"},
    {7, 1, "sound/sfx_ui_menu_tab_select.wav"},
    {8, 0, "sound/sfxmenuconfirm.wav"},
    {9, 1, "sound/sfx_ui_menu_back.wav"},
    {10, 2, "sound/sfx_ui_menu_equip_generic.wav"},
    {11, 2, "sound/sfx_ui_menu_equip_armor_leather.wav"},
    {12, 2, "sound/sfx_ui_menu_equip_glove.wav"},
    {13, 2, "sound/sfx_ui_menu_equip_helmet.wav"},
    {14, 2, "sound/sfx_ui_menu_equip_weapon_metal.wav"},
    {15, 2, "sound/sfx_ui_menu_equip_weapon_wood.wav"},
    {16, 2, "sound/sfx_ui_menu_equip_weapon_magical.wav"},
    {17, 2, "sound/sfx_ui_menu_equip_weapon_bow.wav"},
    {18, 2, "sound/sfx_ui_menu_equip_boot.wav"},
    {19, 2, "sound/sfx_ui_menu_equip_accessory.wav"},
    {20, 2, "sound/sfx_ui_menu_equip_shield_metal.wav"},
    {21, 1, "sound/sfx_ui_menu_unequip_generic.wav"},
    {22, 1, "sound/sfx_ui_menu_unequip_armor_leather.wav"},
    {23, 1, "sound/sfx_ui_menu_unequip_glove.wav"},
    {24, 1, "sound/sfx_ui_menu_unequip_helmet.wav"},
    {25, 1, "sound/sfx_ui_menu_unequip_weapon_metal.wav"},
    {26, 1, "sound/sfx_ui_menu_unequip_weapon_wood.wav"},
    {27, 1, "sound/sfx_ui_menu_unequip_weapon_magical.wav"},
    {28, 1, "sound/sfx_ui_menu_unequip_weapon_bow.wav"},
    {29, 1, "sound/sfx_ui_menu_unequip_boot.wav"},
    {30, 1, "sound/sfx_ui_menu_unequip_accessory.wav"},
    {31, 1, "sound/sfx_ui_menu_unequip_shield_metal.wav"},
    {32, 2, "sound/sfx_ui_pickup_money.wav"},
    {33, 1, "sound/sfx_ui_pickup_equipment.wav"},
    {34, 1, "sound/sfx_ui_pickup_food.wav"},
    {35, 1, "sound/sfx_ui_pickup_paper.wav"},
    {36, 1, "sound/sfx_ui_pickup_magic_item.wav"},
    {37, 1, "sound/sfx_ui_pickup_potion.wav"},
    {38, 1, "sound/sfx_ui_drop_equipment.wav"},
    {39, 1, "sound/sfx_ui_drop_food.wav"},
    {40, 1, "sound/sfx_ui_drop_paper.wav"},
    {41, 1, "sound/sfx_ui_drop_magic_item.wav"},
    {42, 1, "sound/sfx_ui_drop_money_wav"},
    {43, 1, "sound/sfx_ui_drop_potion_wav"},
    {44, 1, "sound/sfxmenucoins.wav"},
    {45, 1, "sound/sfxbuyfailed.wav"},
    {46, 1, "sound/sfx_ui_shop_repair.wav"},
    {47, 1, "sound/sfx_ui_quest_accept.wav"},
    {48, 1, "sound/sfx_ui_quest_finish.wav"},
    {49, 1, "sound/sfx_ui_quest_cancel.wav"},
    {50, 1, "sound/sfx_ui_quest_detail.wav"},
    {51, 1, "sound/sfx_ui_quest_track.wav"},
    {52, 1, "sound/sfx_ui_quest_complete.wav"},
    {53, 1, "sound/sfx_ui_quest_roll_page.wav"},
    {54, 2, "sound/sfx_ui_menu_character_delete.wav"},
    {55, 2, "sound/sfx_ui_menu_character_created.wav"},
    {56, 2, "sound/sfx_ui_menu_talent_point_add.wav"},
    {57, 2, "sound/sfx_ui_menu_talent_point_minus.wav"},
    {58, 1, "sound/sfx_mc_oepn_chest_1.wav"},
    {59, 2, "sound/sfx_mc_use_potion.wav"},
    {60, 0, "sound/sfxmenuslide.wav"},
    {61, 0, "sound/sfxmenububble.wav"},
    {62, 0, "sound/sfxmenucountdown.wav"},
    {63, 0, "sound/sfxmenucountover.wav"},
    {64, 0, "sound/sfxmenuback.wav"},
    {65, 0, "sound/sfxmenuplay.wav"},
    {66, 0, "sound/sfxmenuigm.wav"},
    {67, 0, "sound/sfxitemspeedup.wav"},
    {68, 0, "sound/sfxmenutaskbonus.wav"},
    {69, 0, "sound/sfxgameover.wav"},
    {70, 0, "sound/sfxachievementunlocked.wav"},
    {71, 0, "sound/sfxgamewin.wav"},
    {72, 0, "sound/sfxgameloss.wav"},
    {73, 0, "sound/sfxgamecompletematch.wav"},
    {74, 0, "sound/sfxgameoverlevelup.wav"},
    {75, 0, "sound/sfxgametext.wav"},
    {76, 0, "sound/sfxgametext2.wav"},
    {77, 0, "sound/sfxgametext3.wav"},
    {78, 0, "sound/sfxgamebonus.wav"},
    {79, 0, "sound/sfxgameenergyfull.wav"},
    {80, 0, "sound/sfxmenuloginreward.wav"},
    {81, 0, "sound/sfxgameevile.wav"},
    {82, 0, "sound/sfxgamewaitscore.wav"},
    {83, 0, "sound/sfxgamescoreover.wav"},
    {84, 0, "sound/sfxgameeggget.wav"},
    {85, 0, "sound/sfxgameegglost.wav"},
    {86, 3, "sound/sfxgamenewbiebonus.wav"},
    {87, 3, "sound/stx_menu_evolution.wav"},
};
// This checks the number of rows only, not that the indexes run from 0 to 87 without a gap or a
// repeat. InitUISoundMap relies on that too: an index without a row would be looked up with an
// empty name.
static_assert(sizeof(ui_sfx_map) / sizeof(ui_sfx_map[0]) == SfxUI::UI_SOUND_NUM);

} // namespace

std::map<int, SoundUINameInfo> SfxUI::s_soundMap;
std::map<int, SoundUIInfo> SfxUI::s_soundItemMap;
std::list<SoundUIInfo> SfxUI::s_soundPlayList;
// Accepted requests by key, which is the target's address or 0 for no target. While an entry is
// here, a new request with its key is refused unless it replaced a queued one.
std::map<unsigned long long, SoundUIInfo> SfxUI::s_soundPlayTimeMap;
bool SfxUI::s_enableSound = false;

SfxUI::SfxUI()
{
    // The map has to be empty at this point, because InitUISoundMap returns at once when it holds
    // anything.
    s_soundMap.clear();
    s_soundItemMap.clear();
    s_enableSound = false;
    InitUISoundMap();
}

SfxUI::~SfxUI()
{
    s_soundMap.clear();
    s_soundItemMap.clear();
    s_enableSound = false;
}

void SfxUI::InitUISoundMap()
{
    if (!s_soundMap.empty())
        return;
    for (const UiSfxRow& row : ui_sfx_map)
        InsertNameSoundMap(row.index, row.prit, row.name);
    // Runs after all the names are in, since it reads each one back. An item of 0 is not rejected
    // here; InsertSoundInfoToList refuses it when the sound is requested.
    for (int index = 0; index < UI_SOUND_NUM; ++index) {
        const SoundUINameInfo& named = s_soundMap[index];
        SoundUIInfo info;
        info.item = CSoundUtility::GetSoundItemByName(named.name.c_str(), nullptr);
        info.prit = named.prit;
        s_soundItemMap[index] = info;
    }
}

void SfxUI::InsertNameSoundMap(int index, SFX_PRIT prit, const char* name)
{
    // A null name is stored as an empty text, because a std::string cannot be built from a null
    // pointer. Calling this again for an index changes its name but not the sound item already
    // looked up for it.
    s_soundMap[index] = {name ? name : "", prit};
}

void SfxUI::Request(int index, fplayer::character* target, unsigned long long interval, unsigned long long key)
{
    // For an unknown index this adds an empty entry, and its item of 0 makes InsertSoundInfoToList
    // refuse the request.
    const SoundUIInfo& known = s_soundItemMap[index];
    SoundUIInfo request;
    request.item = known.item;
    request.prit = known.prit;
    // The pointer only tells one target from another; the queue compares it and never reads the
    // clip behind it.
    request.character = target;
    request.interval = interval;
    InsertSoundInfoToList(request, key);
}

void SfxUI::Play2DSfx(UI_SOUND_INDEX index, fplayer::character* target, unsigned long long interval)
{
    // The unsigned casts let one comparison catch negative indexes as well: -1 becomes 4294967295,
    // far above 88.
    if ((unsigned)index >= (unsigned)UI_SOUND_NUM || !s_enableSound)
        return;
    // The address of the target is the memory key. Requests without a target share key 0 with the
    // equip sounds, so one of them can hold off the next until its entry expires.
    Request(index, target, interval, (unsigned long long)(uintptr_t)target);
}

// The equip sounds take indexes 10 to 20 and each unequip sound sits 11 higher, as with 13 and 24
// or 20 and 31. Both numbers of a case have to change together.
int SfxUI::EquipSoundIndex(uint32_t itemType, uint32_t second, uint32_t third, bool equip)
{
    const bool shield = second == 4 && third == 5;
    switch (itemType) {
    case 1:
        return equip ? 13 : 24;
    case 2:
    case 9:
    case 10:
        return equip ? 19 : 30;
    case 3:
    case 5:
        return equip ? 10 : 21;
    case 7:
        return equip ? 18 : 29;
    case 8:
        return equip ? 12 : 23;
    case 11:
    case 15:
    case 18:
    case 19:
        // Only these four types look at the shield fields: type 11 with fields 4 and 5 gives 20 on
        // equip, and with other fields it gives 14.
        return equip ? (shield ? 20 : 14) : (shield ? 31 : 25);
    case 12:
        return equip ? 20 : 31;
    case 13:
    case 22:
        return equip ? 17 : 28;
    // Every type not listed above gets this pair, so an unknown type still makes a sound.
    default:
        return equip ? 11 : 22;
    }
}

void SfxUI::PlayEquipSound(Item* item, bool equip)
{
    const ItemPrototype* proto = item ? item->GetProto() : nullptr;
    if (!proto)
        return;
    // The item type is column 11 (the id is column 0); the two fields after the id tell a shield.
    const int index = EquipSoundIndex(proto->c4_13[7], proto->subKind, proto->kind, equip);
    // This goes past Play2DSfx, so the enabled flag is tested here. Without a target the request
    // is not compared with the queue, only with the memory under key 0.
    if (s_enableSound)
        Request(index, nullptr, 0, 0);
}

void SfxUI::InsertSoundInfoToList(SoundUIInfo& info, unsigned long long key)
{
    // A request that replaced the queued one of its target takes over that target's memory;
    // refusing it there would lose both sounds.
    bool replaced = false;
    // Only a request with a target is weighed against the queue; the others go straight to the key
    // memory below.
    if (info.character && info.item) {
        for (auto it = s_soundPlayList.begin(); it != s_soundPlayList.end();) {
            if (it->character == info.character && it->prit != info.prit) {
                // The same target asks again with another priority. With a 1 queued, a different
                // sound of priority 2 replaces it; with a 2 queued, a 1 is refused. The same sound
                // is refused either way.
                if (it->item == info.item || info.prit < it->prit)
                    return;
                it = s_soundPlayList.erase(it);
                replaced = true;
                continue;
            }
            if (it->character == info.character && it->item == info.item)
                return;
            // The queued entry is now either another target's or a different sound of this target
            // with equal priority. A request of priority 0 gives way to both.
            if (info.prit == 0)
                return;
            // The other way round, a queued sound of priority 0 is removed for a stronger request.
            // The erase already returns the next entry, so the loop must not step again.
            if (it->prit == 0) {
                it = s_soundPlayList.erase(it);
                continue;
            }
            ++it;
        }
    }
    if ((s_soundPlayTimeMap.count(key) && !replaced) || info.item == 0)
        return;
    s_soundPlayList.push_back(info);
    // A request built by Request carries an elapsed time of 0, so accepting it restarts the wait
    // for its key, also when it replaced an earlier one.
    s_soundPlayTimeMap[key] = info;
}

void SfxUI::ClearSoundPlaylist()
{
    s_soundPlayList.clear();
    // With the memory emptied as well, a key that was waiting out its interval can sound again at
    // once.
    s_soundPlayTimeMap.clear();
}

void SfxUI::Update(int dtMs)
{
    // While sound is off the queue is thrown away, not kept, so old requests do not all play when
    // it comes back on. The memory does not age during that time.
    if (!s_enableSound) {
        s_soundPlayList.clear();
        return;
    }
    for (auto it = s_soundPlayTimeMap.begin(); it != s_soundPlayTimeMap.end();) {
        it->second.elapsed += (uint64_t)(int64_t)dtMs;
        // The interval must be exceeded, not just reached. With an interval of 100 and frames of
        // 16 ms, six updates give 96 and keep the entry, and the seventh gives 112 and drops it.
        // An interval of 0 ends at the next update in which time has passed.
        if (it->second.elapsed > it->second.interval)
            it = s_soundPlayTimeMap.erase(it);
        else
            ++it;
    }
    for (const SoundUIInfo& queued : s_soundPlayList)
        if (queued.item)
            CSoundUtility::PlaySoundItem(queued.item, nullptr, 0, true, 1.0f);
    s_soundPlayList.clear();
}
