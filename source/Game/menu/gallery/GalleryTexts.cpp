/*
 * Fetches display names for achievement, store and spell rows from the string tables in the
 * current language, and searches the gallery manager for records by id. The finders return
 * pointers into the manager's own data, or null when there is no manager, the id is 0 or nothing
 * matches.
 */
#include "Game/menu/gallery/GalleryTexts.h"

#include "Game/data/AchievementRecord.h"
#include "Game/data/CDbStringMgr.h"
#include "Game/data/ShopRows.h"
#include "Game/data/SpellRows.h"
#include "Game/data/StringRows.h"
#include "Game/game/Gallery/Gallery.h"
#include "Game/game/Gallery/GalleryManager.h"
#include "base/data/ftable/DatabaseMgr.h"

#include <memory>

namespace {
constexpr int kTextsNameColumn = 47;
} // namespace

std::string GalleryEntryName(const Achievement& entry)
{
    std::string name;
    // The array begins at column 7, so column 47 is element 40.
    CDbStringMgr<String_Achievement>::GetUtf8String(entry.c7_49[kTextsNameColumn - 7], name, DatabaseMgr::m_curLang,
                                                     false);
    return name;
}

std::string GalleryStoreName(const Store& row)
{
    std::string name;
    CDbStringMgr<String_Store>::GetUtf8String(row.nameId, name, DatabaseMgr::m_curLang, false);
    return name;
}

std::string GallerySpellName(uint32_t spellId)
{
    CTableCache<SpellPrototype>* spells = DatabaseMgr::GetTable<SpellPrototype>();
    // A missing table is treated like a missing row: the name stays empty.
    const SpellPrototype* row = spells ? spells->GetEntry(int(spellId)) : nullptr;
    std::string name;
    if (row)
        CDbStringMgr<String_Spell>::GetUtf8String(int(row->c4_9[1]), name, DatabaseMgr::m_curLang, false);
    return name;
}

const AchievementRecord* FindGalleryRecord(uint32_t id)
{
    GalleryManager* manager = GalleryManager::s_instance.get();
    if (!manager || id == 0)
        return nullptr;
    // The first match wins: each series is tested before its own items, and both before the next
    // series. The manager's separate item map is consulted only when this loop finds nothing.
    for (const std::unique_ptr<Gallery>& gallery : manager->Galleries()) {
        if (gallery->m_record.id == id)
            return &gallery->m_record;
        for (const AchievementRecord& item : gallery->m_items)
            if (item.id == id)
                return &item;
    }
    auto it = manager->Items().find(id);
    return it != manager->Items().end() ? &it->second->m_record : nullptr;
}

// Matches series ids only; an item's id gives null here although FindGalleryRecord may find it.
const Gallery* FindGallery(uint32_t id)
{
    GalleryManager* manager = GalleryManager::s_instance.get();
    if (!manager || id == 0)
        return nullptr;
    for (const std::unique_ptr<Gallery>& gallery : manager->Galleries())
        if (gallery->m_record.id == id)
            return gallery.get();
    return nullptr;
}
