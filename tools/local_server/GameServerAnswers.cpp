#include "GameServerAnswers.h"

#include "AccountAnswers.h"
#include "AccountItemAnswers.h"
#include "AchievementAnswers.h"
#include "GameRequestTable.h"
#include "GuildAnswers.h"
#include "IapAnswers.h"
#include "EnhanceAnswers.h"
#include "LotteryAnswers.h"
#include "MarriageAnswers.h"
#include "RewardAnswers.h"
#include "HeroReports.h"
#include "MatchCreatures.h"
#include "MatchPlayAnswers.h"
#include "MatchRescue.h"
#include "MatchScript.h"
#include "MatchTeach.h"
#include "MatchTowerRounds.h"
#include "PlayerRecord.h"
#include "RequestFields.h"
#include "authoring/MatchConfigWriter.h"
#include "authoring/ModeSyncWriter.h"
#include "LobbyAnswers.h"
#include "RoomAnswers.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace localserver {

namespace {

using authoring::LobbyBody;

// The chat channels the player may write to.
constexpr uint16_t kChatChannelConfig = 122;

LobbyBody& F32(LobbyBody& b, float v)
{
    return b.Raw(&v, sizeof v);
}

LobbyReply RoomMemberRecord(const Scenario& s, const std::string& user, uint64_t guid,
                            const PurchaseLedger* ledger = nullptr);

// The map's start position, where the hero is put: in a played match, on the plane its fish swim.
LobbyBody& StartPosition(LobbyBody& b, const Scenario& s)
{
    F32(b, float(s.Number("game.map_x")));
    F32(b, MatchPlayed(s) ? PlayedFloorY(s) : float(s.Number("game.map_y")));
    return F32(b, float(s.Number("game.map_z")));
}

uint64_t FishGuid(const Scenario& s)
{
    return uint64_t(s.Number("game.character_guid"));
}

// One fish record of the list: its object id, then the character entry, which opens with the
// body position at which it ends. `level`: the fish's, the scenario's when not given.
void WriteFish(LobbyBody& b, const Scenario& s, uint64_t guid, int32_t display, int32_t level = -1)
{
    b.I64(int64_t(guid));
    LobbyBody entry;
    entry.Str(s.Text("game.character_name"))
        .I32(int32_t(s.Number("game.character_body")))
        .I32(level >= 0 ? level : int32_t(s.Number("game.character_level")))
        .I32(int32_t(s.Number("game.character_family")))
        .I32(0)
        .I32(display);
    for (int i = 0; i < 4; ++i) // body, hair style, hair colour, face
        entry.I32(0);
    entry.U32(0); // physics flags
    for (int i = 0; i < 3; ++i)
        F32(entry, 0.0f);
    entry.I32(0).I32(0);
    for (int i = 0; i < 27; ++i) // equipment
        entry.I32(0);
    for (int i = 0; i < 4; ++i) // weapon
        entry.I32(0);
    entry.I32(0);
    const size_t end = b.bytes().size() + 4 + entry.bytes().size();
    b.U32(uint32_t(end)).Raw(entry.bytes().data(), entry.bytes().size());
}

// A further member's name: its id's last digit picks one.
std::string ExtraMemberName(int64_t id)
{
    static const char* const kNames[] = {"Kelp", "Pearl", "Shoal", "Reef", "Tide", "Drift", "Brine", "Sprat", "Wrasse",
                                         "Skate"};
    return kNames[((id % 10) + 10) % 10];
}

bool GameLogin(const Scenario& s, GameClient& c, FieldLog& f, std::vector<LobbyReply>& out)
{
    f.UserId("user");
    const std::string user = f.LastText();
    f.Str("key");
    const std::string key = f.LastText();
    f.I32("room");
    const uint32_t room = uint32_t(f.LastNumber());
    f.Str("version").Str("language");
    if (!f.Ok())
        return false;
    const int32_t result = ScenarioRoomKind(s, room) ? int32_t(s.Number("game.login_result")) : 10;
    // The account's reefgems (with the purchases credited) and gold come with the join.
    out.push_back({0x3103, LobbyBody()
                               .I32(result)
                               .U32(room)
                               .U32(uint32_t(ReefgemTotal(s, c.ledger, user)))
                               .U32(uint32_t(GoldTotal(s, c.ledger, user)))
                               .U32(0)
                               .U8(0)
                               .bytes()});
    if (result != 0)
        return true;
    c.userId = user;
    c.roomId = room;
    c.loggedIn = true;
    // A login to a room leaves the room before it: the end its match put off is not this room's.
    c.matchEnded = true;
    c.backInRoom = false;
    const std::string watchSuffix = kWatchKeySuffix;
    c.watching = key.size() > watchSuffix.size() && key.ends_with(watchSuffix);
    // The room's members: the client, and in the game room the scripted match's second player
    // when the scenario seats it there.
    const bool gameRoom = room == uint64_t(s.Number("rooms.game_id")) && s.Number("match.other_in_room") != 0;
    const std::vector<std::vector<int64_t>> extras =
        gameRoom ? ScenarioList(s, "match.extra_members", ':') : std::vector<std::vector<int64_t>>{};
    // A played room's empty seats are taken by computer fish.
    const std::vector<PlayedSeat> seats = PlayedSeats(s, c);
    LobbyBody members;
    members.U8(1).I32(int32_t(room)).U32(uint32_t((gameRoom ? 2 + extras.size() : 1) + seats.size()));
    members.UserId(user).I32(0).Str(s.Text("lobby.nickname")).Str(s.Text("lobby.portrait")).U8(0).Str("");
    if (gameRoom)
        members.UserId(s.Text("match.other_user")).I32(0).Str(s.Text("match.other_name")).Str("").U8(0).Str("");
    for (const std::vector<int64_t>& extra : extras)
        members.UserId(std::to_string(extra[0])).I32(0).Str(ExtraMemberName(extra[0])).Str("").U8(0).Str("");
    for (const PlayedSeat& seat : seats)
        members.UserId(seat.user).I32(0).Str(seat.name).Str("").U8(0).Str("");
    out.push_back({0x3106, members.bytes()});
    int32_t seatNumber = 1;
    for (const PlayedSeat& seat : seats)
        ExtraMemberAccount(s, seat.user, seatNumber++, seat.team, out);
    // The computer fish show in their seats with their fish, beside the player's, and are ready
    // from the start.
    if (!seats.empty()) {
        out.push_back(RoomMemberRecord(s, user, FishGuid(s), c.ledger));
        LobbyBody ready;
        ready.U8(0).I32(int32_t(seats.size()));
        for (const PlayedSeat& seat : seats) {
            out.push_back(RoomMemberRecord(s, seat.user, seat.guid));
            ready.UserId(seat.user).U8(1);
        }
        out.push_back({GAME_ROOM_PLAYER_READY, ready.bytes()});
    }
    if (room == uint32_t(s.Number("rooms.aquarium_id"))) {
        RewardsAtLogin(s, out);
        out.push_back({kChatChannelConfig, LobbyBody().U32(uint32_t(s.Number("chat.channel_mask"))).bytes()});
    }
    if (gameRoom && s.Number("account.other_record") != 0) {
        OtherMemberAccount(s, s.Text("match.other_user"), out);
        int32_t seat = int32_t(s.Number("account.other_seat"));
        for (const std::vector<int64_t>& extra : extras)
            ExtraMemberAccount(s, std::to_string(extra[0]), ++seat, extra.size() > 1 ? int32_t(extra[1]) : -1, out);
    }
    return true;
}

bool GameLogout(const Scenario&, GameClient& c, FieldLog&, std::vector<LobbyReply>& out)
{
    c.loggedIn = false;
    out.push_back({0x3104, LobbyBody().I32(0).bytes()});
    return true;
}

bool GameKeepAlive(const Scenario&, GameClient&, FieldLog& f, std::vector<LobbyReply>& out)
{
    f.U32("time");
    if (!f.Ok())
        return false;
    out.push_back({0x3105, LobbyBody().U32(uint32_t(f.LastNumber())).bytes()});
    return true;
}

// The name the scenario gives a user id: its own player's, else a scripted user's, else none.
std::string ScenarioUserName(const Scenario& s, const std::string& userId)
{
    if (userId == s.Text("lobby.user_id"))
        return s.Text("lobby.nickname");
    ScenarioUser user;
    return FindScenarioUserById(s, userId, user) ? user.name : "";
}

// A chat line in the room: the game service relays it back to its sender as it does to the
// room's players, from the logged-in user.
bool GameChat(const Scenario& s, GameClient& c, FieldLog& f, std::vector<LobbyReply>& out)
{
    f.I32("type");
    const int32_t type = int32_t(f.LastNumber());
    f.UserId("receiver");
    const std::string receiver = f.LastText();
    f.I32("channel");
    const uint32_t channel = uint32_t(f.LastNumber());
    f.Str("text");
    const std::string text = f.LastText();
    if (!f.Ok())
        return false;
    if (!c.loggedIn)
        return true;
    out.push_back({0x310E, LobbyBody()
                               .I32(0)
                               .I32(type)
                               .U32(channel)
                               .UserId(c.userId)
                               .Str(ScenarioUserName(s, c.userId))
                               .UserId(receiver)
                               .Str(ScenarioUserName(s, receiver))
                               .Str(text)
                               .bytes()});
    return true;
}

// The client's report of its clock after a keep-alive's reply: nothing is answered.
bool GameSyncTime(const Scenario&, GameClient&, FieldLog& f, std::vector<LobbyReply>&)
{
    f.U32("now").U32("round_trip");
    return f.Ok();
}

// A like is confirmed at once, given by the client's user.
bool GameAddGood(const Scenario&, GameClient& c, FieldLog& f, std::vector<LobbyReply>& out)
{
    f.UserId("receiver");
    if (!f.Ok())
        return false;
    out.push_back({0x310D, LobbyBody().I32(0).UserId(c.userId).UserId(f.LastText()).bytes()});
    return true;
}

// A guild's founding: the record's name is logged, and the scenario's result comes back. A
// founded guild reaches its founder's lobby connection with the founder as its one member.
bool GameCreateGuild(const Scenario& s, GameClient& client, FieldLog& f, std::vector<LobbyReply>& out)
{
    f.U32("record").U32("brief").U32("guild").Str("name");
    const std::string name = f.LastText();
    if (!f.Ok())
        return false;
    const auto result = int32_t(s.Number("guild.create_result"));
    out.push_back({0x310F, LobbyBody().I32(result).bytes()});
    if (result != 0 || client.userId.empty())
        return true;
    ScenarioUser founder;
    if (!FindScenarioUserById(s, client.userId, founder))
        founder.name = s.Text("lobby.nickname");
    client.relays.push_back(
        {client.userId, FoundedGuildPush(uint32_t(s.Number("guild.founded_id")), name, client.userId, founder.name)});
    return true;
}

bool CharacterList(const Scenario& s, GameClient& client, FieldLog&, std::vector<LobbyReply>& out)
{
    LobbyBody b;
    // The served fish first, then the scenario's extra fish (their ids 0x100 apart above it).
    const uint32_t extra = uint32_t(s.Number("game.extra_fish"));
    b.U32(1 + extra);
    WriteFish(b, s, FishGuid(s), int32_t(s.Number("game.character_display")));
    // Every other extra fish wears the second display, so that a tank shows both kinds.
    for (uint32_t i = 1; i <= extra; ++i)
        WriteFish(b, s, FishGuid(s) + 0x100ull * i,
                  int32_t(s.Number(i % 2 ? "game.extra_fish_display" : "game.character_display")));
    b.I32(int32_t(s.Number("game.difficulty_grade")));
    out.push_back({GAME_CHARACTER_LIST_RET, b.bytes()});
    std::vector<LobbyReply> account;
    AccountAfterFishList(s, client.userId, account, client.ledger);
    const unsigned accountMs = unsigned(s.Number("account.record_ms"));
    for (LobbyReply& reply : account)
        if (accountMs)
            client.later.push_back({accountMs, std::move(reply)});
        else
            out.push_back(std::move(reply));
    if (const auto maps = ScenarioList(s, "game.map_list", ':'); !maps.empty()) {
        LobbyBody list;
        list.U32(uint32_t(maps.size()));
        for (const auto& map : maps)
            list.U32(uint32_t(map[0]));
        out.push_back({GAME_MAP_LIST, list.bytes()});
    }
    return true;
}

// Another player's aquarium, visited from his player card: its owner, then his fish list (one
// fish of the second display, its id apart from the player's own).
bool OtherAccountCharacters(const Scenario& s, GameClient&, FieldLog& f, std::vector<LobbyReply>& out)
{
    f.UserId("user").I32("friend");
    if (!f.Ok())
        return false;
    LobbyBody b;
    b.UserId(f.LastText()).U32(1);
    WriteFish(b, s, FishGuid(s) + 0x10000ull, int32_t(s.Number("game.extra_fish_display")));
    out.push_back({GAME_OTHER_ACCOUNT_CHARACTERS_RET, b.bytes()});
    return true;
}

// The map the fish goes to, at the start position; its first flag sends a matched player home
// after the match, its second says the client watches.
LobbyReply LoadMap(const Scenario& s, const GameClient& client)
{
    LobbyBody map;
    map.U16(uint16_t(s.Number("game.map_id")));
    StartPosition(map, s).U8(s.Number("game.map_home_after_match") != 0 ? 1 : 0).U8(client.watching ? 1 : 0);
    return {GAME_LOAD_MAP, map.bytes()};
}

void RoomMemberRecords(const Scenario& s, const GameClient& c, std::vector<LobbyReply>& out);

// The fish's login, then the map it goes to.
bool CharacterLogin(const Scenario& s, GameClient& client, FieldLog& f, std::vector<LobbyReply>& out)
{
    f.I64("guid");
    if (!f.Ok())
        return false;
    const bool known = uint64_t(f.LastNumber()) == FishGuid(s);
    // The hero comes to a new match: the end an earlier match put off (one he left, signed out
    // idle or lost) must not end this one.
    client.matchEnded = true;
    client.played.reset();
    out.push_back({GAME_CHARACTER_LOGIN_RET,
                   LobbyBody().I32(known ? kCharacterLoginOk : 16386).I64(int64_t(FishGuid(s))).bytes()});
    if (!known)
        return true;
    // The account's tasks come with the fish, as the account's own state.
    out.push_back(AccountTaskState(s, client, true));
    // A room that counts down keeps the player in the waiting room until he is ready; its seats
    // show the members' fish from their records.
    if (RoomCountDownMs(s, client) > 0) {
        RoomMemberRecords(s, client, out);
        return true;
    }
    if (client.backInRoom) {
        client.backInRoom = false;
        return true;
    }
    out.push_back(LoadMap(s, client));
    client.mapLoading = true;
    // The breeding tree once a connection: the fish with its four values and one accelerator list.
    if (!client.breedTreeSent) {
        client.breedTreeSent = true;
        const uint32_t fish = uint32_t(FishGuid(s) & 0xFFFFFFFFu);
        out.push_back({177, LobbyBody().U32(1).U32(fish).U32(1).U32(0).U32(0).U32(0).U32(1).U32(1).U32(1).U32(1).bytes()});
    }
    return true;
}

// The room's ready states: the player and the room's second member are ready, the game is not
// under way.
LobbyReply RoomPlayersReady(const Scenario& s, const GameClient& client)
{
    const bool other = s.Number("match.other_in_room") != 0;
    const std::vector<PlayedSeat> seats = PlayedSeats(s, client);
    LobbyBody b;
    b.U8(0).I32(int32_t((other ? 2 : 1) + seats.size())).UserId(client.userId).U8(1);
    if (other)
        b.UserId(s.Text("match.other_user")).U8(1);
    // The computer fish are ready as soon as the player is.
    for (const PlayedSeat& seat : seats)
        b.UserId(seat.user).U8(1);
    return {GAME_ROOM_PLAYER_READY, b.bytes()};
}

// Ready in the waiting room: the next match's map, at once, or, when the room counts down, the
// room's ready states and its count-down, and the map once the count-down has run.
bool CheckReady(const Scenario& s, GameClient& client, FieldLog& f, std::vector<LobbyReply>& out)
{
    f.U8("ready");
    if (!f.Ok())
        return false;
    // A ready while the map already sent is loading (the fish's login sent it) is answered.
    if (f.LastNumber() == 0 || client.mapLoading)
        return true;
    const int64_t countDown = RoomCountDownMs(s, client);
    if (countDown <= 0) {
        out.push_back(LoadMap(s, client));
        client.mapLoading = true;
        return true;
    }
    out.push_back(RoomPlayersReady(s, client));
    out.push_back({GAME_ROOM_READY, LobbyBody().U8(1).I32(int32_t(countDown)).bytes()});
    client.later.push_back({unsigned(countDown), LoadMap(s, client)});
    return true;
}

bool CharacterLogout(const Scenario&, GameClient& client, FieldLog& f, std::vector<LobbyReply>& out)
{
    f.I64("guid");
    if (!f.Ok())
        return false;
    // The hero left the match: its put-off end is not sent to the waiting room or the home screen.
    client.matchEnded = true;
    client.played.reset();
    client.backInRoom = true;
    out.push_back({GAME_CHARACTER_LOGOUT_RET, {}});
    return true;
}

// With attributes in the scenario, the hero's player layer (no ping, nothing worn in the 31
// appearance values, the skipped byte) and its 59 attributes; no auras follow.
void HeroAttributeLayers(LobbyBody& b, const Scenario& s)
{
    constexpr size_t kHeroAttributeCount = 59;
    const std::vector<std::vector<int64_t>> given = ScenarioList(s, "match.hero_attributes", ':');
    if (given.empty())
        return;
    uint32_t values[kHeroAttributeCount] = {};
    for (const std::vector<int64_t>& pair : given)
        if (pair.size() == 2 && pair[0] >= 0 && size_t(pair[0]) < kHeroAttributeCount)
            values[pair[0]] = uint32_t(pair[1]);
    b.I32(0);
    for (int worn = 0; worn < 31; ++worn)
        b.U32(0);
    b.U8(0);
    for (uint32_t value : values)
        b.U32(value);
}

// The hero's object: its GUID, body layer (ground queries, the kept value, the map's start
// position, facing +z, not disabled) and game-unit layer (values 5 and 6, facing +z at rest,
// level 1, the scenario's energy, team 0, values 7 and 8, alive, values 31 to 33, no items); the
// player's and the hero's layers keep their defaults.
std::vector<uint8_t> HeroCreate(const Scenario& s)
{
    LobbyBody b;
    b.I64(int64_t(FishGuid(s))).U32(0).I64(0);
    StartPosition(b, s);
    F32(F32(F32(b, 0.0f), 0.0f), 1.0f).U32(0);
    b.U32(0).U32(0);
    F32(F32(F32(F32(b, 0.0f), 0.0f), 1.0f), 0.0f);
    b.U32(0).U32(1).U32(uint32_t(s.Number("match.hero_energy")));
    b.U32(0).U32(0).U32(0).U8(0).U32(0).U32(0).U32(0).U32(0);
    HeroAttributeLayers(b, s);
    return b.bytes();
}

// The match's tuning: the writer's defaults, the arena centred on the map's start position.
std::vector<uint8_t> MatchConfiguration(const Scenario& s, const GameClient& c)
{
    authoring::MatchConfig config;
    config.center[0] = float(s.Number("game.map_x"));
    config.center[1] = float(s.Number("game.map_y"));
    config.center[2] = float(s.Number("game.map_z"));
    config.width = float(s.Number("match.arena_width"));
    config.height = float(s.Number("match.arena_height"));
    config.spawnAiOnGround = s.Number("match.ai_on_ground") != 0;
    config.immortalNpcSpawn = MatchNpcSpawnImmortalMs(s);
    config.groundY = MatchPlayed(s) ? PlayedFloorY(s) : float(s.Number("match.ground_y"));
    config.hpAttribute = s.Number("match.hp_attribute") != 0;
    if (MatchPlayed(s)) {
        // The played match's sea and its fishes' sizes, which its eats are measured by.
        config.width = config.height = float(s.Number("match.played_arena"));
        for (size_t level = 0; level < config.levels.size(); ++level)
            config.levels[level].scale = PlayedMatch::SizeOfLevel(int(level));
        // A creature is made immortal for this long when it comes, and for good when the time is 0.
        if (config.immortalNpcSpawn <= 0)
            config.immortalNpcSpawn = int32_t(PlayedMatch::kSpawnGuardMs);
        PlayedMatchConfig(c, config);
    }
    MatchTowerConfig(s, config);
    MatchRescueConfig(s, config);
    return authoring::WriteMatchConfig(config);
}

// The hero's item slots when the scenario gives it any.
void HeroItemSlots(const Scenario& s, std::vector<LobbyReply>& out)
{
    const std::vector<std::vector<int64_t>> items = ScenarioList(s, "match.hero_items", ':');
    if (items.empty())
        return;
    LobbyBody b;
    b.I64(int64_t(FishGuid(s))).I32(int32_t(items.size()));
    for (const std::vector<int64_t>& item : items)
        b.I32(int32_t(item[0]));
    out.push_back({GAME_SYNC_ITEM_SLOTS, b.bytes()});
}

// A room member's character record: present, the member, then its fish as the fish list has it.
// The client takes the member's level from it, the level its screens unlock by: the player's own
// record carries the account's level (as its played matches grew it) unless the scenario gives the
// fish one.
LobbyReply RoomMemberRecord(const Scenario& s, const std::string& user, uint64_t guid, const PurchaseLedger* ledger)
{
    LobbyBody b;
    b.I32(1).UserId(user);
    const bool own = guid == FishGuid(s) && !s.IsSet("game.character_level");
    WriteFish(b, s, guid, int32_t(s.Number("game.character_display")),
              own ? SavedPlayerLevel(s, ledger, user).level : -1);
    return {GAME_ROOM_MEMBER, b.bytes()};
}

void RoomMemberRecords(const Scenario& s, const GameClient& c, std::vector<LobbyReply>& out)
{
    // The teaching match's lessons and the played match's board read the player's own row of the
    // board, found by its fish.
    if (s.Number("match.member_records") == 0 && !MatchTeaching(s) && !MatchPlayed(s))
        return;
    out.push_back(RoomMemberRecord(s, c.userId, FishGuid(s), c.ledger));
    if (s.Number("match.other_in_room") != 0)
        out.push_back(RoomMemberRecord(s, s.Text("match.other_user"), MatchOtherGuid(s)));
    for (const PlayedSeat& seat : PlayedSeats(s, c))
        out.push_back(RoomMemberRecord(s, seat.user, seat.guid));
}

bool LoadMapFinish(const Scenario& s, GameClient& c, FieldLog& f, std::vector<LobbyReply>& out)
{
    f.U16("map");
    const uint16_t map = uint16_t(f.LastNumber());
    f.U8("flag_a").U8("flag_b");
    if (!f.Ok())
        return false;
    c.mapLoading = false;
    out.push_back({GAME_ENTER_MAP_RET,
                   LobbyBody().I64(int64_t(FishGuid(s))).U16(map).U32(0).U32(0).U32(0).bytes()});
    out.push_back({GAME_PLAY_GROUND_INFO, MatchConfiguration(s, c)});
    if (s.Number("match.console") != 0)
        out.push_back({GAME_SERVER_CONFIGURATION, LobbyBody().U8(1).bytes()});
    // The members' records tie each member to its fish before the fish comes: the teaching
    // match's lessons find the player's row of the board by it, and the hero's model is kept for
    // the results by it.
    RoomMemberRecords(s, c, out);
    out.push_back({GAME_OBJECT_CREATE, HeroCreate(s)});
    HeroItemSlots(s, out);
    // The teaching match is the player's alone: its objects come with its lessons.
    if (!MatchTeaching(s) && !MatchPlayed(s)) {
        out.push_back(MatchOtherCreate(s));
        out.push_back(MatchPickupCreate(s));
        out.push_back(MatchEtherealCreate(s));
    }
    PlayedSeatFishCreate(s, c, out);
    MatchPickupsCreate(s, out);
    MatchQuestGivers(s, out);
    return true;
}

// The store asked for: the power goods of the scenario or one of the shop's goods, else id 0.
bool GetSpecificStore(const Scenario& s, GameClient& client, FieldLog& f, std::vector<LobbyReply>& out)
{
    f.U32("store");
    if (!f.Ok())
        return false;
    const uint32_t id = uint32_t(f.LastNumber());
    LobbyBody b;
    LobbyBody goods;
    if (id != 0 && id == uint64_t(s.Number("store.power_id"))) {
        // Presence, id, one goods entry (kind, item, amount), name text id, text, two values,
        // one price, the discount percent and the required level, then the price entry.
        b.I32(int32_t(id)).I32(1).U32(id).U32(1).I32(0).I32(0).I32(0).I32(int32_t(s.Number("store.power_amount")));
        b.U32(0).Str("").U32(0).U32(1).U32(uint32_t(s.Number("store.power_discount")));
        b.U32(uint32_t(s.Number("store.power_level")));
        b.I32(int32_t(s.Number("store.power_premium"))).U32(uint32_t(s.Number("store.power_price"))).U32(0);
    } else if (id != 0 && WriteStoreRecord(s, id, goods)) {
        b.I32(int32_t(id)).Raw(goods.bytes().data(), goods.bytes().size());
    } else {
        b.I32(0); // id 0: no such store
    }
    if (const unsigned delay = ScenarioDelayFor(s, "store.late", id))
        client.later.push_back({delay, {GAME_SPECIFIC_STORE, b.bytes()}});
    else
        out.push_back({GAME_SPECIFIC_STORE, b.bytes()});
    return true;
}


// The account's modes from the scenario: every listed mode up to the highest id has its entry.
authoring::ModeSync ScenarioModeSync(const Scenario& s, bool full)
{
    authoring::ModeSync sync;
    sync.full = full;
    sync.maxPower = int32_t(s.Number("modes.power_max"));
    sync.curPower = int32_t(s.Number("modes.power_current"));
    sync.powerStoreId = int32_t(s.Number("store.power_id"));
    auto entry = [&sync](int64_t mode) -> authoring::ModeSyncModeEntry* {
        if (mode < 2 || mode > 63)
            return nullptr;
        if (sync.modes.size() < size_t(mode - 1))
            sync.modes.resize(size_t(mode - 1));
        return &sync.modes[size_t(mode - 2)];
    };
    for (const auto& r : ScenarioList(s, "modes.records", '/')) {
        authoring::ModeSyncRecord record;
        record.modeId = int32_t(r[0]);
        record.requiredLevel = r.size() > 1 ? int32_t(r[1]) : 1;
        record.maxUsers = r.size() > 2 ? int32_t(r[2]) : 1;
        record.minUsers = r.size() > 3 ? int32_t(r[3]) : 1;
        record.nameKey = "mode_" + std::to_string(r[0]);
        record.shortNameKey = record.nameKey;
        record.text5 = record.nameKey;
        record.category = r.size() > 4 ? int32_t(r[4]) : 0;
        sync.records.push_back(record);
        entry(r[0]);
    }
    for (const auto& c : ScenarioList(s, "modes.power_costs", ':'))
        if (authoring::ModeSyncModeEntry* e = c.size() == 2 ? entry(c[0]) : nullptr) {
            e->costsPower = 1;
            e->powerCost = int32_t(c[1]);
        }
    for (const auto& c : ScenarioList(s, "modes.special_items", ':'))
        if (authoring::ModeSyncModeEntry* e = c.size() == 2 ? entry(c[0]) : nullptr) {
            e->specialItemsEnabled = 1;
            e->specialItems.push_back(int32_t(c[1]));
        }
    for (const auto& c : ScenarioList(s, "story.chapters", '/')) {
        if (c.size() != 4)
            continue;
        authoring::ModeSyncLevelLimit limit;
        limit.levelKey = int32_t(c[0]);
        limit.value1 = int32_t(c[1]);
        limit.value2 = int32_t(c[2]);
        limit.byte1 = uint8_t(c[3] != 0);
        for (const auto& cost : ScenarioList(s, "story.level_costs", ':'))
            if (cost.size() == 3 && cost[0] == c[0])
                limit.power.push_back({int32_t(cost[1]), {uint8_t(1), int32_t(cost[2])}});
        sync.levelLimits.push_back(limit);
    }
    for (const auto& skill : ScenarioList(s, "guild.skills", ':'))
        sync.skills.push_back(int32_t(skill[0]));
    for (const auto& level : ScenarioList(s, "gifts.intimacy_levels", ':'))
        sync.freeGifts.push_back(uint32_t(level[0]));
    const std::vector<std::vector<int64_t>> sendLevels = ScenarioList(s, "gifts.send_levels", ':');
    for (size_t t = 0; t < sendLevels.size() && t < 4; ++t)
        sync.freeGiftValues[t] = int32_t(sendLevels[t][0]);
    for (const auto& m : ScenarioList(s, "modes.medals", ':'))
        if (m.size() == 1)
            sync.medals.push_back(int32_t(m[0]));
    for (const auto& level : ScenarioList(s, "honour.levels", ':'))
        if (level.size() == 2)
            sync.honourLevels.push_back({int32_t(level[0]), int32_t(level[1])});
    for (const auto& group : ScenarioList(s, "honour.groups", ':'))
        sync.honourGroups.push_back(int32_t(group[0]));
    for (const auto& trophy : ScenarioList(s, "honour.week_trophies", ':'))
        sync.rankIds.push_back(uint32_t(trophy[0]));
    sync.rankValue = uint8_t(s.Number("honour.week_trophy_shown") != 0);
    return sync;
}

bool SyncAccountSpecialConfig(const Scenario& s, GameClient&, FieldLog& f, std::vector<LobbyReply>& out)
{
    f.U8("full");
    if (!f.Ok())
        return false;
    out.push_back({GAME_SYNC_ACCOUNT_GAME_MODE, authoring::WriteModeSync(ScenarioModeSync(s, f.LastNumber() != 0))});
    return true;
}

// Who may visit the account's aquarium (0 to 2), as the settings screen changed it.
bool ModifyVisitConfig(const Scenario&, GameClient&, FieldLog& f, std::vector<LobbyReply>&)
{
    f.I32("visit");
    return f.Ok();
}

// What the player did, logged by its code (105: the mode choice opened).
bool ActionLog(const Scenario&, GameClient&, FieldLog& f, std::vector<LobbyReply>&)
{
    f.U32("code");
    return f.Ok();
}

const GameRequestRow kGameRequests[] = {
    {9, "ACTION_LOG", &ActionLog},
    {GAME_CHARACTER_LIST, "CHARACTER_LIST", &CharacterList},
    {GAME_CHARACTER_LOGIN, "CHARACTER_LOGIN", &CharacterLogin},
    {GAME_OTHER_ACCOUNT_CHARACTERS, "GET_OTHER_ACCOUNT_CHARACTERS", &OtherAccountCharacters},
    {GAME_CHARACTER_LOGOUT, "CHARACTER_LOGOUT", &CharacterLogout},
    {GAME_LOAD_MAP_FINISH, "LOAD_MAP_FINISH", &LoadMapFinish},
    {GAME_GET_SPECIFIC_STORE, "GET_SPECIFIC_STORE", &GetSpecificStore},
    {GAME_SYNC_ACCOUNT_SPECIAL_CONFIG, "SYNC_ACCOUNT_SPECIAL_CONFIG", &SyncAccountSpecialConfig},
    {147, "MODIFY_VISIT_CONFIG", &ModifyVisitConfig},
    {GAME_CHECK_READY, "CHECK_READY", &CheckReady},
    {MATCH_READY, "READY_IN_PLAY_GROUND", &MatchReady},
    {MATCH_RELAYED_MOVE, "PLAYER_MOVE", &MatchHeroMove},
    {MATCH_HERO_STOP, "PLAYER_STOP", &MatchHeroMove},
    {MATCH_HERO_TURN, "START_TURN", &MatchHeroMove},
    {339, "PLAYER_JUMP", &MatchHeroMove},
    {343, "PLAYER_LOOT", &MatchHeroMove},
    {344, "PLAYER_SWIM", &MatchHeroMove},
    {MATCH_CLIENT_HIT, "CLIENT_HIT", &MatchClientHit},
    {MATCH_HIT_BULLET, "HIT_BULLET", &MatchHitBullet},
    {MATCH_TRIGGER_ITEM_EFFECT, "TRIGGER_ITEM_EFFECT", &MatchTriggerItemEffect},
    {MATCH_PAUSE_GAME, "PAUSE_GAME", &MatchPauseGame},
    {MATCH_CHANGE_DUNGEON_SCRIPT, "CHANGE_DUNGEON_SCRIPT", &MatchChangeDungeonScript},
    {MATCH_FINISH_GAME, "FINISH_GAME", &MatchFinishGame},
    {MATCH_TAKE_REBORN_MONEY, "TAKE_REBORN_MONEY", &MatchTakeRebornMoney},
    {MATCH_ADD_GAME_ITEM_SLOT, "ADD_GAME_ITEM_SLOT", &MatchAddGameItemSlot},
    {MATCH_CALL_GAME_MODE_FUNCTION, "CALL_GAME_MODE_FUNCTION", &MatchCallGameModeFunction},
    {0x1303, "CG_LOGIN", &GameLogin},
    {0x1304, "CG_LOGOUT", &GameLogout},
    {0x1305, "CG_KEEPALIVE", &GameKeepAlive},
    {0x1309, "CG_ADD_GOOD", &GameAddGood},
    {0x130B, "CG_CHAT", &GameChat},
    {0x130C, "CG_CREATE_GUILD", &GameCreateGuild},
    {0x3110, "CG_SYNC_TIME", &GameSyncTime},
};

} // namespace

bool WriteServedFishLook(const Scenario& s, uint32_t fishId, LobbyBody& b)
{
    const uint32_t extra = uint32_t(s.Number("game.extra_fish"));
    for (uint32_t i = 0; i <= extra; ++i) {
        const uint64_t guid = FishGuid(s) + 0x100ull * i;
        if (uint32_t(guid) != fishId)
            continue;
        WriteFish(b, s, guid, int32_t(s.Number(i % 2 ? "game.extra_fish_display" : "game.character_display")));
        return true;
    }
    return false;
}

void WriteSeatFishLook(const Scenario& s, uint64_t guid, LobbyBody& b)
{
    WriteFish(b, s, guid, int32_t(s.Number("game.character_display")));
}

// The reports that carry the hero's position.
static bool IsHeroMoveReport(uint16_t opcode)
{
    switch (opcode) {
    case MATCH_RELAYED_MOVE:
    case MATCH_HERO_STOP:
    case MATCH_HERO_TURN:
    case 339:
    case 340:
    case 343:
    case 344:
    case 2375:
        return true;
    default:
        return false;
    }
}

LobbyOutcome AnswerGame(const Scenario& scenario, GameClient& client, uint16_t opcode,
                        const std::vector<uint8_t>& body)
{
    LobbyOutcome outcome = AnswerFromGameTable(kGameRequests, scenario, client, opcode, body);
    if (outcome.name == "unknown")
        outcome = AnswerAccount(scenario, client, opcode, body);
    if (outcome.name == "unknown")
        outcome = AnswerAccountItems(scenario, client, opcode, body);
    if (outcome.name == "unknown")
        outcome = AnswerAchievements(scenario, client, opcode, body);
    if (outcome.name == "unknown")
        outcome = AnswerLottery(scenario, client, opcode, body);
    if (outcome.name == "unknown")
        outcome = AnswerRewards(scenario, client, opcode, body);
    if (outcome.name == "unknown")
        outcome = AnswerEnhance(scenario, client, opcode, body);
    if (outcome.name == "unknown")
        outcome = AnswerMarriage(scenario, client, opcode, body);
    if (outcome.name == "unknown")
        outcome = AnswerHeroReport(opcode, body);
    outcome.relays.insert(outcome.relays.end(), client.relays.begin(), client.relays.end());
    client.relays.clear();
    // The scripted kick, notice, unlocked achievement and level end follow the request they name.
    if (!outcome.malformed && opcode != 0) {
        if (opcode == scenario.Number("game.notice_after"))
            outcome.replies.push_back({GAME_ITEM_SENT, LobbyBody().U8(1).UserId(client.userId).I32(1).bytes()});
        if (opcode == scenario.Number("match.achievement_after"))
            AchievementsUnlocked(scenario, client.userId, FishGuid(scenario), outcome.replies);
        if (opcode == scenario.Number("match.level_end_after"))
            LevelEnd(scenario, client.userId, outcome.replies);
        MatchRescueSwitch(scenario, client, opcode, outcome.replies);
        if (opcode == scenario.Number("game.kick_after"))
            outcome.replies.push_back(
                {GAME_KICKED, LobbyBody().I32(int32_t(scenario.Number("game.kick_code"))).bytes()});
    }
    if (!outcome.malformed)
        outcome.closeAfter = MatchSwitches(scenario, client, opcode, outcome.replies);
    if (!outcome.malformed && IsHeroMoveReport(opcode))
        PlayedHeroReport(client, opcode, body);
    if (!outcome.malformed && opcode == HERO_USE_ITEM)
        PlayedUseItem(client, body, outcome.replies);
    if (!outcome.malformed && opcode == HERO_REBORN)
        PlayedReborn(client, outcome.replies);
    return outcome;
}

} // namespace localserver
