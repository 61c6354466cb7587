// The game's mode lists, mode names and the maps offered for room creation.
#include "Game/game/Game.h"

#include "Game/data/CDbStringMgr.h"
#include "Game/data/StringRows.h"
#include "Game/data/WorldRows.h"
#include "Game/game/GameLevelMgr.h"
#include "Game/game/Zones/ZoneMgr.h"
#include "Game/strings/StringManager.h"
#include "Game/ui/IWorldScreens.h"
#include "Game/ui/Screens.h"
#include "base/utils/StringUtils.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr size_t kMaxMapEntries = 8;
constexpr size_t kMinMapEntries = 4;

// Map ids the room-creation screen never offers in its first pass.
bool IsMapIdHiddenFromCreation(int id)
{
    static const int kHidden[] = {14, 15, 16, 17, 18, 19, 25, 26, 27, 28, 29, 30, 31, 34, 44, 48, 49};
    return id >= 1000 || std::find(std::begin(kHidden), std::end(kHidden), id) != std::end(kHidden);
}

_st_map_info MapEntryOf(int id, CTableCache<MapInfo>& table)
{
    // A map without a row still yields an entry with its id and an empty name and picture, so
    // GetMapInfo can count on one entry per call.
    _st_map_info entry;
    entry.mapId = id;
    const MapInfo* row = table.GetEntry(id);
    if (!row)
        return entry;
    entry.picture = row->c18_19[1];
    if (ZoneMgr* zones = ZoneMgr::s_instance.get())
        entry.name = zones->GetCurTopZoneNameFromMap(unsigned(id), 0, 0);
    return entry;
}

} // namespace

void Game::SetGameModeList(const std::vector<_st_game_mode_data>& records)
{
    // The same records serve both pages and the case where no page is shown, so GetGameModeInfo
    // finds them either way. Replacing them invalidates record pointers handed out earlier.
    m_vecGameModes = records;
    m_mapGameModes[0] = records;
    m_mapGameModes[1] = records;
}

const std::vector<_st_game_mode_data>& Game::GetGameModeInfo()
{
    // A negative page means that no mode page is shown, and the general list answers instead.
    const int pages = ui::World().ShownModePages();
    if (pages >= 0)
        return m_mapGameModes[pages];
    return m_vecGameModes;
}

const _st_game_mode_data* Game::GetGameModeInfoWithMax(unsigned modeId, int maxUsers)
{
    for (const _st_game_mode_data& record : GetGameModeInfo())
        if (record.modeId == modeId && record.maxUsers == maxUsers)
            return &record;
    return nullptr;
}

const _st_game_mode_data* Game::GetGameModeInfoInMax(unsigned modeId)
{
    const _st_game_mode_data* best = nullptr;
    // Starting at -1 lets a record with maxUsers 0 be chosen. The strict comparison keeps the
    // first of several records with the same maximum.
    int bestUsers = -1;
    for (const _st_game_mode_data& record : GetGameModeInfo())
        if (record.modeId == modeId && bestUsers < record.maxUsers) {
            bestUsers = record.maxUsers;
            best = &record;
        }
    return best;
}

GameLevelRecord* Game::GetGameLevelByAttr(const RoomAttributes& attrs) const
{
    const auto story = attrs.find(15);
    const auto number = attrs.find(16);
    // Both attributes must be present to name a level. One that is present with type 0 still
    // counts and is read as 0.
    if (story == attrs.end() || number == attrs.end() || !m_pGameLevelMgr)
        return nullptr;
    const int storyType = story->second.m_type != 0 ? story->second.m_int : 0;
    const int levelNumber = number->second.m_type != 0 ? number->second.m_int : 0;
    return m_pGameLevelMgr->GetGameLevel(storyType, levelNumber);
}

const kqv::string_t<256>& Game::GetGameModeName(const RoomAttributes& attrs, int maxUsers, bool second)
{
    // The result refers to this one shared member, which the next call overwrites, so a caller
    // must copy a name it wants to keep. A room that names a level gets the level's name and its
    // mode is not looked at.
    m_modeName = "";
    if (const GameLevelRecord* level = GetGameLevelByAttr(attrs)) {
        std::string text;
        CDbStringMgr<String_GameLevel>::GetUtf8String(level->Col(1), text, MULTILANG(CStringManager::m_nLanguage),
                                                      false);
        // The level name buffer holds 127 bytes; a longer name is cut before a whole character.
        m_modeName.assign(text.c_str(), static_cast<int>(Utf8FitLength(text.c_str(), 127)));
        return m_modeName;
    }
    bool present = false;
    const int mode = RoomIntAttr(attrs, 2, &present);
    if (!present || mode < 1 || mode > 41)
        return m_modeName;
    const _st_game_mode_data* record = nullptr;
    for (const _st_game_mode_data& r : GetGameModeInfo())
        if (r.modeId == unsigned(mode) && (maxUsers == -1 || r.maxUsers == maxUsers)) {
            record = &r;
            break;
        }
    // Without a record the name stays empty (the string table would answer its error text).
    if (!record)
        return m_modeName;
    const std::string& key = second ? record->shortNameKey : record->nameKey;
    if (const char* name = CStringManager::GetString(key.c_str()))
        m_modeName = name;
    return m_modeName;
}

const char* Game::GetGameModeName(const GameInfo& info, bool second)
{
    // The pointer leads into the same shared member and is good until the next name is asked for.
    return GetGameModeName(info.m_attrs, info.m_byte2, second).c_str();
}

bool Game::IsModeContest(const GameInfo& info)
{
    bool isInt = false;
    // The call has to stay left of the && because it fills isInt; the other way round, isInt would
    // still be false when tested.
    return RoomIntAttr(info.m_attrs, 13, &isInt) != 0 && isInt;
}

bool Game::IsFamilyContest() const
{
    bool isInt = false;
    return RoomIntAttr(m_gameInfo.m_attrs, 12, &isInt) == 3 && isInt;
}

void Game::SetGameModeID(int modeId)
{
    RoomAttributeValue& mode = m_gameInfo.m_attrs[2];
    // The type must be set along with the value, because readers such as GetGameLevelByAttr take
    // an attribute of type 0 as holding no integer.
    mode.m_type = 1;
    mode.m_int = modeId;
}

void Game::GetMapInfo(std::vector<int>& ids)
{
    m_vecMapInfo.clear();
    CTableCache<MapInfo>* table = DatabaseMgr::GetTable<MapInfo>(true, false, false);
    // The list is already cleared here, so a failure offers no maps instead of old ones. An empty
    // ids must leave now, since the filling loop takes a remainder by its size.
    if (!table || ids.empty())
        return;
    const size_t limit = std::min(ids.size(), kMaxMapEntries);
    for (int id : ids) {
        if (m_vecMapInfo.size() >= limit)
            break;
        if (!IsMapIdHiddenFromCreation(id))
            m_vecMapInfo.push_back(MapEntryOf(id, *table));
    }
    // Too short a list is filled from the start of ids, this time with hidden maps and repeats
    // allowed. For ids 14 and 3 the first pass keeps 3, and filling adds 14, 3 and 14.
    for (size_t counter = 0; m_vecMapInfo.size() < kMinMapEntries; ++counter)
        m_vecMapInfo.push_back(MapEntryOf(ids[counter % ids.size()], *table));
}
