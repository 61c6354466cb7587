// The account records of the game server: the record of any member the client meets, the VIP
// state, the profile, the partial record behind the aquarium's trophy, and the values the
// client saves on the server.
#include "Game/Network/CGameSession.h"
#include "Game/Network/GameSessionGlobals.h"
#include "Game/Network/GameSessionSend.h"
#include "Game/Network/GameSessionUi.h"
#include "Game/game/Aquarium/Aquarium.h"
#include "Game/game/DayInterval.h"
#include "Game/game/Game.h"
#include "Game/game/Honours.h"
#include "Game/game/TuitionParser.h"
#include "Game/strings/MenuText.h"
#include "Game/strings/TextFiller.h"
#include "Game/ui/IAccountScreens.h"
#include "Game/ui/Screens.h"
#include "base/thread/Logger.h"
#include "vkrn_client/User.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>

// Starting values for four rules that HandleAccountInfo overwrites from the local account's
// record, as far as the record carries them.
int aquarium_init_capacity = 4;
int first_add_capacity_moneyNum = 2;
int add_capacity_moneyNum = 5;
int add_capacity_addCap = 2;
int g_aquarium_capacity_max_num = 18;
bool g_bForceRefreshGoodList = false;

namespace {

// More than every mode's special-item list holds (42 modes of 64).
constexpr uint32_t kMaxSpecialItems = 4096;
// Save/load kinds are the server's enumeration; far fewer exist.
constexpr uint32_t kMaxSaveLoadKinds = 4096;

// A value read only when its four bytes remain.
template <class T>
T OptionalField(INetPacket& p, T fallback)
{
    // A missing field leaves the read position alone and yields the fallback, so a shorter record
    // still parses. The check is for four bytes whatever T is, so T must be a four-byte type.
    T v = fallback;
    if (p.Remaining() >= 4)
        p >> v;
    return v;
}

// Entries of `width` bytes that the bytes left can hold, of the count read first.
uint32_t FittingCount(INetPacket& p, uint32_t width, const char* what)
{
    int32_t count = 0;
    p >> count;
    // A negative count is taken as 0. The result never exceeds what the packet can hold: 10
    // announced entries of width 8 with 24 bytes left give 3. Loops and skips below rely on this
    // to stay inside the packet, and width must not be 0.
    const uint32_t asked = count > 0 ? uint32_t(count) : 0;
    const uint32_t held = std::min(asked, p.Remaining() / width);
    if (held < asked)
        LOG_W("CGameSession::HandleAccountInfo: %u %s announced, room for %u", asked, what, held);
    return held;
}

struct AccountFields {
    // The fixed head of an account record, held here until the member it belongs to is found. The
    // later fields may be missing, and their initial values match the fallbacks used when reading
    // them. A vip of -1 means no VIP.
    _UserId id;
    int32_t level = 0, value2 = 0, value3 = 0, value4 = 0, capacity = 0, capacityMax = 0, unused = 0;
    int32_t keys = 0, value9 = 0, vip = -1, bagCapacity = 400, value12 = 0;
};

// Every member's record is read to the same depth, so that the read position is right for the
// sections that follow. Only the local account's values are passed to the game.
void ReadAccountSpecialItems(INetPacket& p, GameRoomUser& member, Game* game, bool local)
{
    // The new list replaces the old one; items missing from the record are no longer held.
    member.m_specialItems.clear();
    const uint32_t n = FittingCount(p, 4, "special items");
    if (n > kMaxSpecialItems)
        LOG_W("CGameSession::HandleAccountInfo: %u special items, the first %u kept", n, kMaxSpecialItems);
    for (uint32_t i = 0; i < n; ++i) {
        int32_t proto = 0;
        p >> proto;
        // Entries past the limit are still read, just not kept, because the fields after the list
        // start where it ends.
        if (proto != 0 && i < kMaxSpecialItems)
            member.m_specialItems[proto] = true;
    }
    member.m_selectedSpecialItem = OptionalField<int32_t>(p, member.m_selectedSpecialItem);
    // Presence is noted before the read, since a fallback of 0 looks the same as a 0 that was
    // sent. Without this, a short record would reset the game's setting.
    const bool hasVisit = p.Remaining() >= 4;
    const int32_t visit = OptionalField<int32_t>(p, 0);
    if (p.Remaining() >= 8) {
        uint32_t a = 0, b = 0;
        p >> a >> b;
        if (game && local)
            game->SetWaitLottoId(a, b);
    }
    const bool hasOnline = p.Remaining() >= 4;
    const int32_t online = OptionalField<int32_t>(p, 0);
    if (!game || !local)
        return;
    if (hasVisit)
        game->m_visitSetting = visit;
    if (hasOnline) {
        // Widened before multiplying: 3000000 becomes 3000000000, which no longer fits in 32 bits.
        game->m_onlineTimeMs = int64_t(online) * 1000;
        game->m_onlineTimeArrival = int64_t(Game::SecondsNow());
    }
}

// The save/load groups; only the local account's fill the game's maps.
void ReadSaveLoad(INetPacket& p, Game* game, bool local)
{
    // Filled locally first, so that another member's record can be read through without touching
    // the game's maps.
    std::map<int32_t, std::vector<int32_t>> lists;
    std::map<uint32_t, uint32_t> pairs;
    // Eight bytes is the least a kind can take: its key and a count of 0.
    const uint32_t kinds = FittingCount(p, 8, "save/load kinds");
    bool passedOver = false;
    for (uint32_t i = 0; i < kinds; ++i) {
        int32_t key = 0;
        p >> key;
        const uint32_t n = FittingCount(p, 4, "save/load values");
        // The limit stops new keys only. A key already kept goes on taking values, and a repeated
        // key appends to the same list.
        if (lists.size() >= kMaxSaveLoadKinds && !lists.count(key)) {
            if (!passedOver)
                LOG_W("CGameSession::HandleAccountInfo: save/load kinds past the %u kept are read past",
                      kMaxSaveLoadKinds);
            passedOver = true;
            // Steps over the values of a kind that is not kept, so the next key is read from the
            // right place: 5 values move the position by 20 bytes. The count was already cut to
            // the bytes left, so this cannot pass the end.
            p.SetPosRead(p.PosRead() + n * 4);
            continue;
        }
        std::vector<int32_t>& list = lists[key];
        for (uint32_t j = 0; j < n; ++j) {
            int32_t v = 0;
            p >> v;
            list.push_back(v);
        }
    }
    if (p.Remaining() >= 4) {
        const uint32_t n = FittingCount(p, 8, "save/load pairs");
        for (uint32_t i = 0; i < n; ++i) {
            uint32_t key = 0, value = 0;
            p >> key >> value;
            // When a key comes twice, the last value wins.
            pairs[key] = value;
        }
    }
    if (game && local) {
        // Both maps are replaced whole. A kind missing from this record disappears, and a record
        // without the pairs section leaves the pair map empty.
        game->m_mapSaveLoad = std::move(lists);
        game->m_mapSaveLoadPair = std::move(pairs);
    }
}

// Passes the values of save/load kind 0 to the tutorial parser as the steps already done; with no
// such kind the parser gets an empty list. The game's map must be up to date before the call.
void HandOverTutorialSteps(Game& game, const _UserId& id)
{
    TuitionParser* parser = TuitionParser::s_instance.get();
    if (!parser)
        return;
    const auto steps = game.m_mapSaveLoad.find(0);
    // Compared before SetDoneTuitions receives the new id, so the flag is raised only when the
    // steps belong to a different user than before.
    if (!(parser->m_doneListUser == id))
        g_refresh_menu_ice_state_once = 1;
    parser->SetDoneTuitions(steps != game.m_mapSaveLoad.end() ? steps->second : std::vector<int32_t>(), id);
}

void ReadChallengeTimes(INetPacket& p, Game* game, const AccountFields& f)
{
    const uint32_t n = FittingCount(p, 36, "challenge times");
    const GameRoomUser* self = game ? game->GetCurUser() : nullptr;
    for (uint32_t i = 0; i < n; ++i) {
        int32_t v[9] = {};
        for (int32_t& x : v)
            p >> x;
        // Another account's entries have been read by now, which keeps the position right, but
        // they are not stored.
        if (!self || !(self->m_userId == f.id))
            continue;
        // The limit is a base plus an extra that depends on VIP. With v[2] = 3, v[3] = 1 and v[6]
        // = 4, an account without VIP gets 4 and one with VIP gets 7.
        const uint32_t total = uint32_t(v[2]) + uint32_t(f.vip == -1 ? v[3] : v[6]);
        Game::st_challenge_times& entry = game->m_mapChalngTimes[uint32_t(v[0])];
        entry.limit = total;
        // Used never exceeds the limit, so limit minus used cannot wrap around in unsigned
        // arithmetic: 6 used of 4 is stored as 4.
        entry.used = std::min(uint32_t(v[1]), total);
        entry.maxNormal = uint32_t(v[4]);
        entry.maxVip = uint32_t(v[7]);
        entry.priceNormal = uint32_t(v[5]);
        entry.priceSpecial = uint32_t(v[8]);
    }
}

} // namespace

// Reads the record section by section, each starting where the one before stopped, so adding,
// dropping or moving a read shifts everything after it. The member's fields are assigned late
// because the keys notice still needs the old count.
void CGameSession::HandleAccountInfo(INetPacket& p)
{
    AccountFields f;
    p >> f.id >> f.level >> f.value2 >> f.value3 >> f.value4 >> f.capacity >> f.capacityMax >> f.unused;
    f.keys = OptionalField<int32_t>(p, 0);
    f.value9 = OptionalField<int32_t>(p, 0);
    f.vip = OptionalField<int32_t>(p, -1);
    f.bagCapacity = OptionalField<int32_t>(p, 400);
    f.value12 = OptionalField<int32_t>(p, 0);
    g_aquarium_capacity_max_num = f.capacityMax;

    // The game room is searched before the aquarium room. A record for someone in neither is
    // dropped.
    GameRoomUser* member = m_gameRoom.GetGameRoomUser(f.id);
    if (!member)
        member = m_aquariumRoom.GetGameRoomUser(f.id);
    if (!member)
        return;
    Game* game = Game::getInstance();
    const bool local = f.id == m_client.GetCurUser().m_userId;
    const GameRoomUser* self = game ? game->GetCurUser() : nullptr;
    const bool isCurUser = self && self->m_userId == f.id;

    // Cleared first, because the section below keeps the present value when the field is missing.
    member->m_selectedSpecialItem = 0;
    if (p.Remaining() >= 4)
        ReadAccountSpecialItems(p, *member, game, local);
    ReadSaveLoad(p, game, local);
    const int32_t closing = OptionalField<int32_t>(p, 0);
    // Must follow ReadSaveLoad, which fills the map that the steps are taken from.
    if (game && isCurUser && local)
        HandOverTutorialSteps(*game, f.id);
    if (isCurUser && member != self)
        member->m_selectedSpecialItemCount = self->m_selectedSpecialItemCount;
    // A member's first record is what it holds, not a gain: floating "+n keys" over the screen at
    // every login (or room join) would tell the player of keys never won.
    if (game && !game->m_accountDataUserId.empty() && game->m_accountDataUserId == f.id && member->m_hasAccountRecord)
        ui::Account().ShowMoneyChange(2, f.keys - member->m_keys, 10);
    member->m_hasAccountRecord = true;

    member->m_level = f.level;
    member->m_accountValue2 = f.value2;
    member->m_accountValue3 = uint8_t(f.value3);
    member->m_accountValue4 = f.value4;
    // Assigned only after the notice above has compared the counts: 5 held and 8 sent shows a
    // change of 3. Assigned earlier, the difference would be 0.
    member->m_keys = f.keys;
    member->m_accountValue9 = f.value9;
    member->m_accountValue12 = f.value12;
    member->m_vipLevel = f.vip;
    member->m_selectedValue = closing;
    // The first record of a new owner sets the confirmed level without marking a change.
    // HandleVIPInfo compares against it later, so the same level arriving there raises no refresh.
    if (game && local && !(game->m_vipOwner == f.id)) {
        game->m_vipOwner = f.id;
        game->m_vipConfirmed = f.vip;
        member->m_vipConfirmed = f.vip;
    }
    if (game && local) {
        game->m_aquariumCapacity = f.capacity;
        game->m_bagCapacity = f.bagCapacity;
    }
    ui::Account().MemberRecordChanged();
    SendAccountGetMatchInfo();
    if (isCurUser)
        ui::Account().OwnLevelKnown(f.level, f.id);
    // The rest of the record is read for the local account only.
    if (!local)
        return;
    // The order of this list is the order in the packet. A record carrying only two of the values
    // updates the first two and leaves the others as they were.
    for (int* rule : {&aquarium_init_capacity, &first_add_capacity_moneyNum, &add_capacity_moneyNum,
                      &add_capacity_addCap})
        *rule = OptionalField<int32_t>(p, *rule);
    if (game)
        game->UpdateGameLevelState();
    if (p.Remaining() == 0)
        return;
    if (p.Remaining() >= 4)
        ReadChallengeTimes(p, game, f);
    if (game)
        game->m_auxAccountMap.clear();
    if (p.Remaining() >= 4) {
        const uint32_t n = FittingCount(p, 16, "trailing entries");
        p.SetPosRead(p.PosRead() + n * 16);
    }
}

// ---- VIP ----

namespace {

// The discount in tenths as the VIP text shows it: 85 gives "8.5", 80 gives "8"; empty past 99.
std::string DiscountText(int32_t tenths)
{
    // Values below zero give an empty text as well, and 5 gives "0.5".
    if (tenths < 0 || tenths > 99)
        return std::string();
    char text[16];
    if (tenths % 10 != 0)
        std::snprintf(text, sizeof text, "%1.1f", tenths / 10.0);
    else
        std::snprintf(text, sizeof text, "%d", tenths / 10);
    return text;
}

} // namespace

void CGameSession::HandleVIPInfo(INetPacket& p)
{
    const int32_t vip = OptionalField<int32_t>(p, -1);
    int32_t discount = 0;
    int64_t expiry = 0;
    // These fields are read only for a level of 0 or more; otherwise the next field follows the
    // level directly.
    if (vip >= 0) {
        int32_t ignored[4] = {};
        p >> ignored[0] >> ignored[1] >> ignored[2] >> ignored[3] >> discount >> expiry;
    }
    Game* game = Game::getInstance();
    if (p.Remaining() > 4) {
        int32_t unused[5] = {};
        for (int32_t& u : unused)
            p >> u;
        const int32_t further = OptionalField<int32_t>(p, 0);
        if (game)
            game->m_vipValue = further;
    }
    std::string serverText;
    if (p.Remaining() > 0)
        p >> serverText;
    if (!game)
        return;
    game->m_vipServerText = serverText;
    GameRoomUser* self = game->GetCurUser();
    if (!self)
        return;
    // Must be tested before the confirmed level is overwritten. Only a real change marks the shop
    // list and the VIP display for refresh.
    if (game->m_vipConfirmed != vip) {
        g_bForceRefreshGoodList = true;
        game->m_bVipChanged = true;
        game->m_vipConfirmed = vip;
    }
    self->m_vipLevel = vip;
    game->m_vipDiscountPercent = vip >= 0 ? discount : 0;
    if (vip == -1) {
        game->m_vipTipText = MenuText(468);
        game->m_bShowVipTip = false;
        return;
    }
    const int days = VipDaysLeft(long(uint32_t(expiry)), long(std::time(nullptr)));
    game->m_vipDesc = FillText(MenuText(467), {days, DiscountText(discount)});
    game->m_vipDaysLeftText = FillText(MenuText(28), {days});
    game->m_vipTipText = serverText;
    game->m_bShowVipTip = true;
    char seen[16] = {};
    IAccountScreens& screens = ui::Account();
    // The local setting remembers that the last-day notice was given; a missing setting counts as
    // 0.
    const int key = screens.ReadLocalSetting("tip_vip_invalid_after_1_day", seen, sizeof seen) ? std::atoi(seen) : 0;
    // The last-day text appears once. With 1 day left and key 0 it is shown and "1" is saved, so
    // the next packet that day keeps the server's text. After a renewal to, say, 30 days the
    // branch below saves "0", and the next expiry gives notice again.
    if (days == 1 && key == 0) {
        game->m_vipTipText = MenuText(469);
        game->m_bShowVipTip = false;
        game->m_bVipChanged = true;
        screens.SaveLocalSetting("tip_vip_invalid_after_1_day", "1");
    } else if (days > 1 && key != 0) {
        screens.SaveLocalSetting("tip_vip_invalid_after_1_day", "0");
    }
}

// ---- profile, partial record, save/load ----

void CGameSession::HandleAccountProfile(INetPacket& p)
{
    m_accountProfile.Load(p);
}

void CGameSession::HandleGetMateAccountCharacters(INetPacket& p)
{
    _UserId dropped;
    p >> dropped;
    sessionui::EndWait(134);
}

void CGameSession::HandleAccountELO(INetPacket& p)
{
    if (p.Remaining() < 4)
        return;
    _UserId dropped;
    std::map<unsigned, float> ratings;
    p >> dropped >> ratings;
    OptionalField<uint32_t>(p, 0);
}

void CGameSession::HandleGetAccountInfoPart(INetPacket& p)
{
    _UserId id;
    p >> id;
    AccountInfo info;
    info.Load(p);
    Game* game = Game::getInstance();
    if (!game)
        return;
    // The trophy belongs to the aquarium on screen: the visited owner's during a visit, otherwise
    // the local player's. A record for anyone else is dropped, so a late reply cannot change the
    // wrong trophy.
    _UserId owner = m_client.GetCurUser().m_userId;
    if (game->m_bVisitingOtherAquarium)
        if (_UserId visited; ui::Account().VisitedAquariumOwner(visited))
            owner = visited;
    if (!(owner == id))
        return;
    const int points = info.values[7];
    const HonourTables& honour = game->m_honour;
    int index = honour.levels.empty() ? 0 : GetHonorLevelOfPoints(points);
    // No groups: there is no top group to rank in.
    if (!honour.groups.empty() && index >= honour.groups.back()) {
        // From the top group's level upwards the index comes from the user's attribute 34 instead
        // of the honour level.
        vkrn::User* user = m_client.GetUser(id, true);
        const ObjAttrValue* rank = nullptr;
        if (user)
            if (const auto attr = user->m_attrs.find(34); attr != user->m_attrs.end())
                rank = &attr->second;
        // Without the rank it is requested and the trophy stays as it is; this call does not wait
        // for the answer.
        if (!rank) {
            m_client.RequestUserLeaderboardScore(41, id, 0);
            return;
        }
        index = SessionAttrInt(*rank);
    }
    if (Aquarium* aquarium = Aquarium::s_instance.get())
        aquarium->UpdateTrophyModel(unsigned(points), unsigned(index));
}

void CGameSession::HandleAccountSaveLoadChange(INetPacket& p)
{
    _UserId id;
    int32_t kind = 0, value = 0, second = 0;
    p >> id >> kind >> value >> second;
    Game* game = Game::getInstance();
    const GameRoomUser* self = game ? game->GetCurUser() : nullptr;
    if (!self || !(self->m_userId == id))
        return;
    // Kind 4 is a key and value pair in which the new value replaces the old. Other kinds are
    // lists that gain the value, and there the second number is not used.
    if (kind == 4) {
        game->m_mapSaveLoadPair[uint32_t(value)] = uint32_t(second);
    } else {
        std::vector<int32_t>& list = game->m_mapSaveLoad[kind];
        // A value already in the list is not added again, and the tutorial parser is told only
        // when the list has grown.
        if (std::find(list.begin(), list.end(), value) == list.end()) {
            list.push_back(value);
            HandOverTutorialSteps(*game, id);
        }
    }
    game->UpdateGameLevelState();
}

void CGameSession::SendCheckOnlineTime()
{
    Send(160);
}

void CGameSession::SendAccountSaveLoadSave(int kind, int value)
{
    Send(163, int32_t(kind), int32_t(value));
}
