// The account's mode synchronisation (137): power and its refill, the per-mode cost, passport
// and special-item tables, the mode records the lobby lists, limited stores, story-level limits,
// ranks and medals. Requested with 136, also sent unasked.
#include "Game/Network/CGameSession.h"
#include "Game/data/AchievementRecord.h"
#include "Game/game/Aquarium/Aquarium.h"
#include "Game/game/Game.h"
#include "Game/game/GameLevelMgr.h"
#include "Game/game/MapReplace.h"
#include "Game/game/MoneyChecks.h"
#include "Game/game/SocialValues.h"
#include "Game/ui/IProgressScreens.h"
#include "Game/ui/Screens.h"
#include "base/thread/Logger.h"
#include "eng/os/Timer.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

// Reads the account's mode synchronisation from one packet into the game's tables, a few globals
// and the progress screens. A short packet carries power, refill time and the limited-store
// purchases; a full one also carries the mode tables before those purchases and a tail after them.
// The groups have no markers, so they must be read in exactly this order, and entries that find no
// place in a table are still read to keep the next group aligned. A count that cannot fit uses up
// the packet and marks it failed, which is how later readers learn to stop. The screens are told
// at the end in any case.
int _iLimitStoreNum = 0;
// The three arrays share one index: slot i holds the id and both daily limits of the same store,
// and only the first _iLimitStoreNum slots belong to the current list.
int _iLimitStoreList[kMaxLimitStores] = {};
int _iLimitStoreTimesPerDay[kMaxLimitStores] = {};
int _iLimitStoreTimesPerDayVIP[kMaxLimitStores] = {};
int g_survive_single_mode_level_num = 0;
int g_medal_items_id[5] = {};

namespace {

// Mode ids start at 2 in the per-mode groups, and the end sent by the server is exclusive: an end
// of 40 covers modes 2 to 39.
constexpr int kModeSyncFirstMode = 2;
// Rows are indexed by the mode id itself, so 42 rows reach up to mode 41.
constexpr int kModeSyncSpecialRows = 42;
constexpr int kModeSyncSpecialSlots = 64;
// Bytes of one per-mode entry (cost flag, cost, two passport bytes, price) and the least bytes of
// one mode record (its fixed fields and seven empty texts).
constexpr uint32_t kModeSyncModeEntryBytes = 10;
// The texts vary in length, so this is only a lower bound; passing the count check does not prove
// that every record is complete.
constexpr uint32_t kModeSyncRecordMinBytes = 47;

template <class T>
T ModeSyncRead(INetPacket& p, T absent = T())
{
    // The variable starts as the absent value, so that is what comes back if the read leaves it
    // untouched.
    T v = absent;
    p >> v;
    return v;
}

// A count that must fit the bytes left at `each` bytes an element; false (logged) when it does not.
// The bytes it should have covered are no group's: the rest of the packet is passed over, so no
// later group is read out of them.
bool ModeSyncCountFits(INetPacket& p, int64_t count, uint32_t each, const char* what)
{
    // The product is taken in 64 bits, so a huge count cannot wrap round to a small size. Five
    // elements of 4 bytes need 20 bytes left, and exactly 20 passes.
    if (count >= 0 && uint64_t(count) * each <= p.Remaining())
        return true;
    // The log has to come before the skip, which changes the number of bytes left.
    LOG_E("CGameSession::HandleSyncAccountGameMode: %lld %s do not fit the %u bytes left", (long long)count, what,
          p.Remaining());
    p.SkipTo(p.Size());
    p.MarkReadFailed();
    return false;
}

_st_game_mode_data ReadModeSyncRecord(INetPacket& p)
{
    // The reads follow the wire, not the meaning of the fields. Two members get their final values
    // later: ReadModeSyncTail fills value60, and ArrangeModePage replaces modeKind in the page
    // lists.
    _st_game_mode_data r;
    p >> r.modeId >> r.requiredLevel >> r.nameKey >> r.shortNameKey >> r.text3 >> r.value24 >> r.modeKind >>
        r.text4 >> r.flag53 >> r.maxUsers >> r.minUsers >> r.extraCount >> r.flag54 >> r.flag55 >> r.value56 >>
        r.text5 >> r.text6;
    return r;
}

// A page's list keeps the records shown on it, each numbered within its category (categories
// above 2 share the last counter) in wire order.
void ArrangeModePage(std::vector<_st_game_mode_data>& list, uint8_t _st_game_mode_data::*shown)
{
    // From here on modeKind holds the place within the category instead of the value read. Shown
    // records of categories 0, 2, 0, 5, 3 get 0, 0, 1, 0, 1. A negative category becomes a large
    // unsigned number and also lands on the last counter.
    int counters[4] = {0, 0, 0, 0};
    std::vector<_st_game_mode_data> kept;
    for (_st_game_mode_data& r : list) {
        if (!(r.*shown))
            continue;
        const uint32_t category = std::min<uint32_t>(uint32_t(r.value24), 3);
        r.modeKind = uint32_t(counters[category]++);
        kept.push_back(std::move(r));
    }
    list = std::move(kept);
}

// Honour levels by points, ascending and stable (compared unsigned).
void SortHonourLevels(HonourTables& honour)
{
    std::stable_sort(honour.levels.begin(), honour.levels.end(),
                     [](const auto& a, const auto& b) { return a.second < b.second; });
}

void ReadModeSyncSkillsAndTexts(INetPacket& p, Game& game)
{
    game.m_skillCount = ModeSyncRead<int32_t>(p);
    game.m_vecSkills.clear();
    // The list is the guild's skills: the place is the guild level that unlocks the spell given.
    game.m_guildSkills.clear();
    // The place counts zeros too, although they are not stored: values 5, 0, 7 become {1, 5} and
    // {3, 7}. Counting only the stored ones would shift every later skill to a wrong guild level.
    if (ModeSyncCountFits(p, game.m_skillCount, 4, "skills"))
        for (int32_t i = 1; i <= game.m_skillCount; ++i)
            if (const int32_t value = ModeSyncRead<int32_t>(p)) {
                game.m_vecSkills.push_back({i, value});
                game.m_guildSkills.push_back({i, value});
            }
    _mapReplace.clear();
    if (p.Remaining() > 4) {
        // The number counts single texts, not pairs, so 4 gives two replacements. With an odd
        // number the last key gets an empty replacement, and a key sent twice keeps the later
        // text.
        const int32_t texts = ModeSyncRead<int32_t>(p);
        // Each text takes at least its two length bytes.
        if (ModeSyncCountFits(p, texts, 2, "replacement texts"))
            for (int32_t i = 0; i < texts; i += 2) {
                const std::string key = ModeSyncRead<std::string>(p);
                const std::string text = i + 1 < texts ? ModeSyncRead<std::string>(p) : std::string();
                _mapReplace[kqv::string_t<32>(key)] = kqv::string_t<32>(text);
            }
    }
    game.m_vecFreeGift.clear();
    // With fewer than 16 bytes left the group is taken as absent; the gift list, already cleared,
    // stays empty and so do the thresholds copied from it.
    if (p.Remaining() > 15) {
        const int32_t gifts = ModeSyncRead<int32_t>(p);
        if (ModeSyncCountFits(p, gifts, 4, "free gifts"))
            for (int32_t i = 0; i < gifts; ++i)
                game.m_vecFreeGift.push_back(ModeSyncRead<uint32_t>(p));
        for (int32_t& v : game.m_freeGiftValues)
            p >> v;
    }
    // The list is the friends' intimacy thresholds: the player card counts its hearts by them, in
    // ascending order whatever order they came in.
    g_friendIntimacyThresholds = game.m_vecFreeGift;
    std::sort(g_friendIntimacyThresholds.begin(), g_friendIntimacyThresholds.end());
}

bool ReadModeSyncRecords(INetPacket& p, Game& game)
{
    // The old lists go before anything is checked, so a bad record group leaves no modes rather
    // than outdated ones.
    game.m_vecGameModes.clear();
    game.m_mapGameModes.clear();
    const int32_t count = ModeSyncRead<int32_t>(p);
    if (!ModeSyncCountFits(p, count, kModeSyncRecordMinBytes, "mode records"))
        return false;
    std::vector<_st_game_mode_data> records;
    // The records are gathered in a local list and handed over only when all were read; a packet
    // that ends inside a record installs none of them.
    for (int32_t i = 0; i < count && !p.ReadFailed(); ++i)
        records.push_back(ReadModeSyncRecord(p));
    if (p.ReadFailed()) {
        LOG_E("CGameSession::HandleSyncAccountGameMode: the mode records end early");
        return false;
    }
    game.SetGameModeList(records);
    game.m_vecGateModes.clear();
    const int32_t gates = ModeSyncRead<int32_t>(p);
    if (gates > 0 && uint64_t(gates) * 4 <= p.Remaining())
        for (int32_t i = 0; i < gates; ++i)
            game.m_vecGateModes.push_back(int(ModeSyncRead<uint32_t>(p)));
    return true;
}

void ReadModeSyncSpecialItems(INetPacket& p, int32_t modeEnd)
{
    // The whole table is cleared first, so a mode with a shorter list than before keeps no old
    // items.
    std::memset(_special_item_list, 0, sizeof _special_item_list);
    for (int m = kModeSyncFirstMode; m < modeEnd && p.Remaining() >= 4; ++m) {
        const int32_t count = ModeSyncRead<int32_t>(p);
        if (!ModeSyncCountFits(p, count, 4, "special items"))
            return;
        if (m >= kModeSyncSpecialRows || count > kModeSyncSpecialSlots)
            LOG_W("CGameSession::HandleSyncAccountGameMode: special items of mode %d beyond the list are skipped", m);
        // Every id is read even when there is no slot for it, because the next mode's count
        // follows directly. With an end of 44, the lists of modes 42 and 43 are read and dropped.
        for (int32_t i = 0; i < count; ++i) {
            const int32_t id = ModeSyncRead<int32_t>(p);
            if (m < kModeSyncSpecialRows && i < kModeSyncSpecialSlots)
                _special_item_list[m][i] = id;
        }
    }
}

void ReadModeSyncHonours(INetPacket& p, Game& game)
{
    // An absent group returns before the reset, so the earlier honour tables stay in use.
    if (p.Remaining() < 4)
        return;
    HonourTables& honour = game.m_honour;
    honour = HonourTables();
    const int32_t levels = ModeSyncRead<int32_t>(p);
    if (!ModeSyncCountFits(p, levels, 8, "honour levels"))
        return;
    for (int32_t i = 0; i < levels; ++i) {
        const int32_t id = ModeSyncRead<int32_t>(p);
        const uint32_t points = ModeSyncRead<uint32_t>(p);
        // The cut is made in wire order, before the sort: the levels kept are the first ones sent,
        // not those with the fewest points.
        if (size_t(i) < HonourTables::kMaxLevels)
            honour.levels.push_back({id, points});
    }
    SortHonourLevels(honour);
    // Groups and ranks have the same layout, a count and then the ids, and groups come first. If
    // the groups do not fit, the ranks stay empty.
    for (std::vector<int32_t>* table : {&honour.groups, &honour.ranks}) {
        const size_t cap = table == &honour.groups ? HonourTables::kMaxGroups : HonourTables::kMaxRanks;
        const int32_t count = ModeSyncRead<int32_t>(p);
        if (!ModeSyncCountFits(p, count, 4, "honour groups or ranks"))
            return;
        for (int32_t i = 0; i < count; ++i) {
            const int32_t v = ModeSyncRead<int32_t>(p);
            if (size_t(i) < cap)
                table->push_back(v);
        }
    }
    if (size_t(levels) > HonourTables::kMaxLevels || honour.groups.size() == HonourTables::kMaxGroups ||
        honour.ranks.size() == HonourTables::kMaxRanks)
        LOG_W("CGameSession::HandleSyncAccountGameMode: honour entries beyond the tables are skipped");
}

bool ReadModeSyncLimitStores(INetPacket& p, Game& game)
{
    game.m_vecLimitStore.clear();
    // An absent group is no failure: the purchases and the tail can still be read, so the result
    // is true.
    if (p.Remaining() < 4)
        return true;
    const int32_t count = ModeSyncRead<int32_t>(p);
    if (!ModeSyncCountFits(p, count, 12, "limited stores"))
        return false;
    _iLimitStoreNum = std::min(count, kMaxLimitStores);
    for (int32_t i = 0; i < count; ++i) {
        st_limit_store entry;
        p >> entry.storeId;
        // An entry with id 0 has no store data on the wire; loading it would use up the daily
        // limits that come next.
        if (entry.storeId != 0)
            entry.store.Load(p);
        p >> entry.perDay >> entry.perDayVip;
        // The test stands after all reads of the entry, so a skipped store has still been passed
        // over in full and the next one starts in the right place.
        if (i >= kMaxLimitStores) {
            LOG_W("CGameSession::HandleSyncAccountGameMode: limited store %d beyond the list is skipped", entry.storeId);
            continue;
        }
        _iLimitStoreList[i] = entry.storeId;
        _iLimitStoreTimesPerDay[i] = entry.perDay;
        _iLimitStoreTimesPerDayVIP[i] = entry.perDayVip;
        // The entry is moved from, so its fields must be copied into the arrays before this.
        game.m_vecLimitStore.push_back(std::move(entry));
    }
    // A store's own data can run out although the count fitted; false then keeps the caller from
    // reading purchases at a lost position.
    return !p.ReadFailed();
}

void ReadModeSyncLevelLimits(INetPacket& p, Game& game)
{
    GameLevelMgr* levels = game.GetGameLevelMgr();
    // Without a level manager nothing is stored, yet the reading goes on, because the rank group
    // comes after this one.
    if (levels) {
        levels->GetChapterLimits().clear();
        levels->GetChapterMarks().clear();
        levels->GetLevelPowerCosts().clear();
    }
    if (p.Remaining() < 4)
        return;
    const int32_t count = ModeSyncRead<int32_t>(p);
    if (!ModeSyncCountFits(p, count, 14, "story-level limits"))
        return;
    for (int32_t i = 0; i < count && !p.ReadFailed(); ++i) {
        const int32_t key = ModeSyncRead<int32_t>(p);
        _st_game_level_limit limit;
        p >> limit.value0 >> limit.value1 >> limit.lock >> limit.extra;
        if (levels)
            levels->GetChapterLimits()[key] = limit;
        if (p.Remaining() < 4)
            continue;
        const int32_t entries = ModeSyncRead<int32_t>(p);
        // An entry is 9 bytes: a key of 4, a flag of 1 and a cost of 4.
        if (!ModeSyncCountFits(p, entries, 9, "level power entries"))
            return;
        for (int32_t e = 0; e < entries; ++e) {
            const int32_t entryKey = ModeSyncRead<int32_t>(p);
            _st_gamemode_cost_power cost;
            p >> cost.costs >> cost.cost;
            if (!levels)
                continue;
            // The level's power: what the level checks read, and the chapter marks the level screen reads.
            const int64_t wide = int64_t(key) * 1000 + entryKey;
            // Chapter and entry are joined into one level number: key 12 with entry 5 gives 12005.
            // A key such as 3000000 would pass the 32-bit range, so the sum is made in 64 bits and
            // an entry that does not fit is left out.
            if (wide < INT32_MIN || wide > INT32_MAX)
                continue;
            const int32_t at = int32_t(wide);
            levels->GetLevelPowerCosts()[at] = cost;
            levels->GetChapterMarks()[at] = {cost.costs, cost.cost};
        }
    }
}

void ReadModeSyncMedals(INetPacket& p)
{
    if (p.Remaining() < 4)
        return;
    const int32_t count = ModeSyncRead<int32_t>(p);
    if (!ModeSyncCountFits(p, count, 4, "medals"))
        return;
    // The ids fill the array from its end: five ids sent as 1 to 5 are stored as 5, 4, 3, 2, 1.
    // With only three, slots 0 and 1 keep what they held; ids after the fifth are read and
    // dropped.
    for (int32_t i = 0; i < count; ++i) {
        const int32_t id = ModeSyncRead<int32_t>(p);
        if (i < 5)
            g_medal_items_id[4 - i] = id;
    }
}

void ReadModeSyncRanks(INetPacket& p)
{
    if (p.Remaining() < 4)
        return;
    // The tables are cleared before the count is checked, so a bad count leaves them empty, while
    // an absent group leaves them as they were.
    ui::Progress().RankTablesCleared();
    const int32_t count = ModeSyncRead<int32_t>(p);
    if (!ModeSyncCountFits(p, count, 4, "rank ids"))
        return;
    std::vector<uint32_t> ids;
    for (int32_t i = 0; i < count; ++i)
        ids.push_back(ModeSyncRead<uint32_t>(p));
    const uint8_t value = ModeSyncRead<uint8_t>(p);
    ui::Progress().WeekTrophiesRead(ids, value != 0);
    // The medals follow the rank group directly, so they are reached only when the rank ids could
    // be read.
    ReadModeSyncMedals(p);
}

// The trophy in the player's own aquarium follows the honour tables.
void RefreshOwnTrophy(Game& game, CGameSession& session)
{
    Aquarium* aquarium = Aquarium::s_instance.get();
    // While another aquarium is being visited the loaded one is not the player's, so its trophy
    // must not be changed.
    if (!aquarium || game.m_bVisitingOtherAquarium)
        return;
    const auto& attrs = session.m_client.GetCurUser().m_attrs;
    const auto valueOf = [&attrs](uint32_t key) {
        // A missing attribute counts as 0, and find leaves the attribute map as it is.
        const auto it = attrs.find(key);
        return it == attrs.end() ? 0u : unsigned(SessionAttrInt(it->second));
    };
    aquarium->UpdateTrophyModel(valueOf(33), valueOf(34));
}

bool ReadModeSyncFull(INetPacket& p, Game& game, CGameSession& session)
{
    _st_user_power& power = game.m_userPower;
    power.modeCosts.clear();
    game.m_mapPassport.clear();
    game.m_mapSpecialItemEnabled.clear();
    const int32_t modeEnd = ModeSyncRead<int32_t>(p);
    // Widening first keeps a very negative end from overflowing, and the clamp makes an end below
    // 2 mean no entries. An end of 40 gives 38 entries, or 380 bytes.
    const int64_t modes = std::max<int64_t>(int64_t(modeEnd) - kModeSyncFirstMode, 0);
    if (!ModeSyncCountFits(p, modes, kModeSyncModeEntryBytes, "mode entries"))
        return false;
    for (int m = kModeSyncFirstMode; m < modeEnd; ++m) {
        _st_gamemode_cost_power& cost = power.modeCosts[m];
        _st_passport_info& passport = game.m_mapPassport[m];
        p >> cost.costs >> cost.cost >> passport.needsPassport >> passport.currency >> passport.price;
        // One mode with a cost is enough to set the common flag.
        if (cost.costs)
            power.costsPower = 1;
    }
    // The wire value is inverted: 0 switches the check on, anything else switches it off.
    power.checkEnabled = ModeSyncRead<int32_t>(p) == 0 ? 1 : 0;
    if (p.Remaining() > 0)
        for (int m = kModeSyncFirstMode; m < modeEnd; ++m)
            game.m_mapSpecialItemEnabled[m] = ModeSyncRead<uint8_t>(p) != 0;
    ReadModeSyncSkillsAndTexts(p, game);
    // A false result ends the whole read, since nothing after the records can be placed any more.
    if (!ReadModeSyncRecords(p, game))
        return false;
    ui::Progress().ModeListChanged();
    game.AskToResumeUnfinishedGame();
    ReadModeSyncSpecialItems(p, modeEnd);
    ReadModeSyncHonours(p, game);
    // The trophy is refreshed only after the honour tables have been read, because it follows
    // them.
    RefreshOwnTrophy(game, session);
    p >> game.m_modeSyncValues[0] >> game.m_modeSyncValues[1];
    g_survive_single_mode_level_num = ModeSyncRead<int32_t>(p);
    return ReadModeSyncLimitStores(p, game);
}

void ReadModeSyncTail(INetPacket& p, Game& game)
{
    // The values are matched by position alone, so the two page lists must still have the length
    // and order of the full list here. ArrangeModePage drops and renumbers records, which is why
    // it runs only after this loop.
    for (size_t j = 0; j < game.m_vecGameModes.size(); ++j) {
        const int32_t value8 = ModeSyncRead<int32_t>(p);
        game.m_vecGameModes[j].value60 = value8;
        game.m_mapGameModes[0][j].value60 = value8;
        game.m_mapGameModes[1][j].value60 = value8;
    }
    ArrangeModePage(game.m_mapGameModes[0], &_st_game_mode_data::flag54);
    ArrangeModePage(game.m_mapGameModes[1], &_st_game_mode_data::flag55);
    ReadModeSyncLevelLimits(p, game);
    ReadModeSyncRanks(p);
    game.GetGameLevelAch();
}

void ReadSyncAccountGameMode(INetPacket& p, CGameSession& session)
{
    Game* game = Game::getInstance();
    if (!game)
        return;
    const uint8_t full = ModeSyncRead<uint8_t>(p);
    _st_user_power& power = game->m_userPower;
    power.maxPower = uint32_t(ModeSyncRead<int32_t>(p));
    power.curPower = uint32_t(ModeSyncRead<int32_t>(p));
    if (ModeSyncRead<int32_t>(p) >= 1)
        power.countdownActive = 1;
    // The refill time comes in seconds and is kept twice in milliseconds, as a span and as a
    // moment on the real-time clock. At clock 5000 with 90 seconds sent, the span is 90000 and the
    // moment 95000.
    const uint32_t refillMs = uint32_t(ModeSyncRead<uint64_t>(p)) * 1000u;
    power.remainTime = int32_t(refillMs);
    power.nextRecoverTime = uint32_t(eng::os::Timer::getRealTime()) + refillMs;
    p >> g_power_store_id;
    // After a failed full part the position in the packet is lost, so purchases and tail are left
    // unread; the power values read above stay.
    if (full && !ReadModeSyncFull(p, *game, session))
        return;
    std::map<uint32_t, int32_t> usage;
    p >> usage;
    // Purchases are matched by store id. In a short packet this updates the stores kept from an
    // earlier full one, and a store that is not mentioned keeps its number.
    for (st_limit_store& store : game->m_vecLimitStore)
        if (const auto it = usage.find(uint32_t(store.storeId)); it != usage.end())
            store.boughtToday = it->second;
    // The tail is a separate step because the purchases lie between it and the rest of the full
    // part.
    if (full)
        ReadModeSyncTail(p, *game);
}

} // namespace

void CGameSession::HandleSyncAccountGameMode(INetPacket& p)
{
    ReadSyncAccountGameMode(p, *this);
    // This is called even when the read stopped early, so the screens must cope with tables that
    // are only partly filled.
    ui::Progress().ModesSynchronised();
}
