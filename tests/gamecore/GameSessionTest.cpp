// The game session: dispatch, the send path, kicks, rooms, the login and join road, characters and
// map loading, and the callbacks of modes and users, as the session and the game core see them.
#include "Game/Network/CGameSession.h"
#include "Game/Network/GameSessionGlobals.h"
#include "Game/data/ItemRows.h"
#include "Game/game/Aquarium/Aquarium.h"
#include "Game/game/Game.h"
#include "Game/game/entities/Actors/Hero.h"
#include "Game/game/entities/Actors/Item.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/ObjectServer.h"
#include "Game/game/entities/Actors/Player.h"
#include "Game/strings/TextFiller.h"
#include "Game/ui/IAccountScreens.h"
#include "Game/ui/CallbackFunc.h"
#include "Game/ui/ICommonScreens.h"
#include "Game/ui/IGameScreens.h"
#include "Game/ui/ILobbyScreens.h"
#include "Game/ui/IMatchScreens.h"
#include "Game/ui/IProgressScreens.h"
#include "Game/ui/Screens.h"
#include "base/data/ftable/DatabaseMgr.h"
#include "base/network/NetPacket.h"
#include "support/ActorPackets.h"
#include "support/PacketRecordWriter.h"
#include "support/SentRequests.h"
#include "support/SessionSendFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

using testkit::BodyWriter;

// The interruption the session last asked the lobby's screens to show, by its entry point's name.
class RecordingInterruptions final : public ILobbyScreens {
public:
    // Turns the enum into a readable name, so a failed comparison prints a word rather than a
    // number. Each call overwrites the one before it, so a test sees the latest interruption and
    // cannot tell how many came earlier.
    void ShowInterruption(ui::Interruption kind) override
    {
        using K = ui::Interruption;
        // Built on the first call and shared by later ones. The names are the strings the tests
        // compare against, so a renamed entry here breaks the expected rows in the login, search
        // and join tests.
        static const std::map<K, std::string> kNames = {
            {K::WrongPara, "WrongPara"},
            {K::VersionLow, "VersionLow"},
            {K::ConnectHttpFailed, "ConnectHttpFailed"},
            {K::ConnectGameLobbyFailed, "ConnectGameLobbyFailed"},
            {K::SeverMaintain, "SeverMaintain"},
            {K::UserNotExist, "UserNotExist"},
            {K::InvideUidToken, "InvideUidToken"},
            {K::UserFull, "UserFull"},
            {K::SendMsgFailed, "SendMsgFailed"},
            {K::JoinRoomFailed, "JoinRoomFailed"},
            {K::SearchUserRoomFailed, "SearchUserRoomFailed"},
            {K::RoomUserFull, "RoomUserFull"},
            {K::UserPowerNotEnough, "UserPowerNotEnough"},
            {K::NewVersion, "NewVersion"},
            {K::ConnectGameServerFailed, "ConnectGameServerFailed"},
            {K::RoomNotExist, "RoomNotExist"},
            {K::CanNotJoinRoom, "CanNotJoinRoom"},
            {K::LoginAtOtherPlace, "LoginAtOtherPlace"},
            {K::ConnectLost, "ConnectLost"},
        };
        // A kind missing from the table is still recorded, as its decimal number. It therefore
        // makes a test that expects silence fail instead of passing unnoticed.
        auto it = kNames.find(kind);
        m_last = it == kNames.end() ? std::to_string(int(kind)) : it->second;
    }
    void ShowTargetVersionMismatch(bool newer) override
    {
        m_last = std::string("TargetVersionNotMatch ") + (newer ? "1" : "0");
    }
    // The reason is appended to the name, so reason 4 is stored as "CanNotJoinGame 4". The
    // follow-search tables rely on this exact form to tell one refusal from another.
    void ShowCanNotJoinGame(int reason) override { m_last = "CanNotJoinGame " + std::to_string(reason); }
    void EndAllWaits() override { m_waitsEnded = true; }

    std::string m_last;
    // Latches on the first EndAllWaits. ClearShown does not lower it, so it tells that waits were
    // ended at some point in the test, not that the latest message ended them.
    bool m_waitsEnded = false;
};

// A kick, a trophy change and a top tip as the session hands them to the screens, each call a line,
// and the overlay's message box with the texts shown in it. No menu takes a kick.
class SessionNoticeRecorder final : public IMatchScreens,
                                    public IAccountScreens,
                                    public ICommonScreens,
                                    public IProgressScreens,
                                    public IGameScreens {
public:
    // Keeps only whether a callback came with the text, not the callback itself, because
    // ShowNotice deletes that object before it returns.
    struct Boxed {
        std::string text;
        bool callback;
    };
    // Records which form of the kick arrived and returns false, meaning that nothing on screen
    // took it over. The kick test sees the game's logout flag raised in exactly the rows where
    // this is called.
    bool PlayerKicked(bool otherDevice) override
    {
        m_calls.push_back(std::string("PlayerKicked ") + (otherDevice ? "other device" : "plain"));
        return false;
    }
    void TrophyChanged(bool up, int honour) override
    {
        m_calls.push_back(std::string("TrophyChanged ") + (up ? "up " : "down ") + std::to_string(honour));
    }
    bool ShowTopTip(const std::string& text, ui::TopTip form) override
    {
        m_calls.push_back("ShowTopTip " + text + " " + std::to_string(int(form)));
        return true;
    }
    bool HasOverlay() override { return true; }
    // Shares m_box with ShowNotice, and its entries have callback false. An entry alone does not
    // show which of the two calls made it; only the text does.
    bool ShowMessage(int /*layout*/, const std::string& text, int /*style*/) override
    {
        m_box.push_back({text, false});
        return true;
    }
    bool CanShowNotice() override { return true; }
    void ShowNotice(const std::string& text, CallbackFuncBase* callback) override
    {
        m_box.push_back({text, callback != nullptr});
        // The notice takes ownership of its callback, so the recorder frees it without running it.
        // Deleting a null callback does nothing, so notices without one need no separate branch.
        delete callback;
    }
    // The calls since the last take.
    std::vector<std::string> Take() { return std::exchange(m_calls, {}); }

    // Emptied by Take, so each comparison sees only the calls since the previous one. The message
    // box below has no such reset and grows through the whole test, which is why tests read its
    // last entry.
    std::vector<std::string> m_calls;
    std::vector<Boxed> m_box;
};

// Adds recording screens to the send fixture, whose session, game and list of sent packets the
// tests use directly. A test drives the session through Receive or a direct call, then checks the
// packets in sent, the shown interruption or the state left in the session and the game.
class GameSessionTest : public testkit::SessionSendFixture {
protected:
    void SetUp() override
    {
        // Screens left from elsewhere are cleared and the recorder is registered before the base
        // fixture is set up, so whatever the session asks of the lobby from its creation on
        // already reaches this recorder.
        ui::ClearScreens();
        ui::RegisterScreens({.lobby = &interruptions});
        SessionSendFixture::SetUp();
    }
    void TearDown() override
    {
        // The base is torn down while the recorders are still registered and alive, so a screen
        // call made during teardown has a valid target. The recorders are members and are
        // destroyed only after TearDown returns, by which time the screens have been reset.
        SessionSendFixture::TearDown();
        ui::ResetScreens();
    }
    // The interruption on screen, by its entry point's name (empty for none).
    std::vector<std::string> Shown() const
    {
        // No interruption becomes an empty vector instead of a vector with an empty string. Tables
        // with a nullptr message can then compare against an empty list, and a failure prints the
        // difference plainly.
        if (interruptions.m_last.empty())
            return {};
        return {interruptions.m_last};
    }
    // Takes the message down, as a confirmation would.
    void ClearShown() { interruptions.m_last.clear(); }

    RecordingInterruptions interruptions;
    // Registered by the tests that read it.
    SessionNoticeRecorder notices;
};

// ---- dispatch ----

TEST_F(GameSessionTest, TheTableEndsAt2443AndSharedRangesSkip521)
{
    // The first code past the end and one far beyond it are both asked for, so the lookup has to
    // check its bound and not just hold an empty last slot.
    EXPECT_EQ(nullptr, session->GetHandler(2444));
    EXPECT_EQ(nullptr, session->GetHandler(60000));
    EXPECT_EQ(session->GetHandler(520), session->GetHandler(522));
    // Without this check the equality above would also hold if both 520 and 522 had no handler at
    // all.
    EXPECT_NE(nullptr, session->GetHandler(520));
    EXPECT_EQ(nullptr, session->GetHandler(521));
    EXPECT_NE(nullptr, session->GetHandler(1298));
    EXPECT_EQ(session->GetHandler(1298), session->GetHandler(1301));
    // Unknown, past-the-table and empty-body codes are consumed without effect.
    for (uint16_t code : {521, 2444, 4095, 23, 1567})
        Receive(code, "\x01\x02\x03");
    // Codes 521, 2444 and 4095 have no handler, while 23 and 1567 have one that takes no fields.
    // All of them are given three stray bytes, and none may answer with a packet.
    EXPECT_TRUE(sent.empty());
}

// Exactly the codes the server may send have a handler: each of these ranges, and nothing else.
TEST_F(GameSessionTest, EveryCodeTheServerSendsHasAHandlerAndNoOtherDoes)
{
    // Inclusive first and last codes. A handler that is added or removed has to be reflected here,
    // because the test compares the whole table and fails in both directions.
    const std::pair<unsigned, unsigned> handled[] = {
        {5, 5}, {7, 7}, {18, 18}, {20, 20}, {22, 23}, {26, 27}, {34, 34}, {36, 36}, {38, 38}, {40, 40}, {42, 43},
        {45, 47}, {49, 49}, {51, 52}, {54, 54}, {85, 85}, {87, 87}, {89, 89}, {91, 95}, {97, 102}, {105, 105},
        {109, 109}, {111, 111}, {113, 113}, {115, 115}, {117, 118}, {120, 120}, {122, 122}, {124, 124}, {126, 126},
        {128, 128}, {131, 131}, {133, 133}, {135, 135}, {137, 137}, {140, 140}, {142, 142}, {144, 144}, {146, 146},
        {152, 152}, {155, 156}, {162, 162}, {164, 165}, {167, 167}, {171, 171}, {173, 173}, {177, 177}, {190, 190},
        {192, 192}, {197, 197}, {199, 199}, {201, 204}, {207, 207}, {209, 209}, {211, 212}, {214, 214}, {217, 217},
        {219, 220}, {224, 224}, {226, 226}, {228, 228}, {230, 230}, {232, 232}, {234, 234}, {236, 236}, {238, 238},
        {240, 240}, {242, 242}, {244, 245}, {247, 247}, {249, 249}, {257, 258}, {260, 262}, {265, 275}, {336, 345},
        {514, 520}, {522, 523}, {577, 578}, {582, 583}, {585, 595}, {657, 659}, {661, 664}, {705, 705}, {707, 707},
        {709, 709}, {769, 770}, {772, 774}, {776, 777}, {779, 780}, {786, 786}, {788, 789}, {800, 800}, {802, 803},
        {805, 805}, {808, 808}, {810, 812}, {814, 815}, {817, 820}, {823, 823}, {1025, 1026}, {1028, 1028},
        {1043, 1043}, {1047, 1048}, {1052, 1054}, {1289, 1292}, {1294, 1304}, {1536, 1536}, {1538, 1538},
        {1540, 1541}, {1549, 1549}, {1553, 1554}, {1556, 1556}, {1560, 1563}, {1565, 1565}, {1567, 1567},
        {1797, 1797}, {1799, 1799}, {1801, 1803}, {2365, 2365}, {2367, 2369}, {2371, 2372}, {2374, 2374},
        {2376, 2376}, {2379, 2382}, {2384, 2385}, {2387, 2388}, {2391, 2391}, {2393, 2395}, {2398, 2400},
        {2402, 2402}, {2404, 2405}, {2407, 2407}, {2412, 2412}, {2415, 2418}, {2420, 2423}, {2425, 2429},
        {2432, 2433}, {2438, 2443},
    };
    // The ranges are spread into one flag per code. The largest listed code must stay below
    // kHandlerCount, since the flags are written without a bounds check.
    std::vector<bool> expected(CGameSession::kHandlerCount, false);
    for (const auto& [first, last] : handled)
        for (unsigned code = first; code <= last; ++code)
            expected[code] = true;
    // Goes through every slot, not just the listed ones, so a handler registered under an unlisted
    // code is caught too. The code is streamed into the message because the comparison itself
    // prints only true or false.
    for (unsigned code = 0; code < CGameSession::kHandlerCount; ++code)
        EXPECT_EQ(expected[code], session->GetHandler(code) != nullptr) << code;
}

// Every prefix of a full body is read with defaults for the missing tail.
TEST_F(GameSessionTest, EveryPrefixOfABodyIsHandled)
{
    // Code 43 is ignored while the game room has no id, so without this line its prefixes would
    // return early and never exercise the reading of the body.
    session->m_gameRoom.m_roomId = 5;
    const std::pair<uint16_t, std::string> bodies[] = {
        {43, BodyWriter().u16(3).f32(1).f32(2).f32(3).u8(1).u8(1).str()},
        {101, BodyWriter().i32(4).i32(2).u8(1).i32(6).i32(0x7FFE).i32(3).str()},
        {1540, BodyWriter().i64(5).f32(1).f32(2).f32(3).u32(0).u32(0).u32(0).i32(7).i32(8).i32(10).i32(11).str()},
        {99, BodyWriter().u8(1).i32(2).userId("7").u8(1).userId("8").u8(0).str()},
        {36, BodyWriter().i32(20482).i32(1).u32(5).u8(1).str()},
        {2369, BodyWriter().text("hello").u8(1).u8(0).str()},
    };
    // The inner loop runs from the empty body to the full one inclusive, so a body of 9 bytes is
    // received 10 times, with cuts in the middle of fields as well as between them.
    for (const auto& [code, body] : bodies)
        for (size_t n = 0; n <= body.size(); ++n)
            Receive(code, body.substr(0, n));
    // The last row ends with its full body, so the warning must be the whole text by then. It
    // shows that the shorter prefixes before it did not stop the handler from reading a complete
    // packet.
    EXPECT_EQ("hello", game->m_warning);
}

// ---- sending ----

TEST_F(GameSessionTest, SendersWriteTheirFieldsAndCutLongTexts)
{
    // A select request for character 0 falls back to this id, while one for character 9 sends 9.
    // The id also has bits above the low 32, so a sender that cut it to 32 bits would be caught.
    session->m_characterGuid = 0x480A00000007ULL;
    // The map-finished request takes nothing from its caller. These two values are where the 12
    // and the 1 at the start of its expected body come from.
    game->m_loadedMapId = 12;
    game->m_mapFlagA = 1;
    // Longer than the limit a text field keeps: of the 20000 characters, 10240 are expected in the
    // packet, and the fields after the name must still follow intact.
    const std::string longName(20000, 'n');
    // Each row holds the call, the code it must send and the exact body. Some bodies differ from
    // the arguments: seat 2 is written as 3, and the daily quest request writes two bytes for
    // false but one for true.
    const std::vector<testkit::SentRequest> rows = {
        {[&] { session->SendChangeRoomSeat(2); }, 108, BodyWriter().u32(3).str()},
        {[&] { session->SendCheckReady(true); }, 2410, BodyWriter().u8(1).str()},
        {[&] { session->SendReadyInPlayGround(); }, 2413, ""},
        {[&] { session->SendPauseGame(1); }, 2419, BodyWriter().i32(1).str()},
        {[&] { session->SendSyncAccountSpecialConfig(true); }, 136, BodyWriter().u8(1).str()},
        {[&] { session->SendSyncAccountSpecialConfig(false); }, 136, BodyWriter().u8(0).str()},
        {[&] { session->SendGameRoomInvite(); }, 2414, BodyWriter().u8(1).str()},
        {[&] { session->SendSelectCharacter(0); }, 39, BodyWriter().guid(0x480A00000007ULL).str()},
        {[&] { session->SendSelectCharacter(9); }, 39, BodyWriter().guid(9).str()},
        {[&] { session->SendLogoutCharacter(9); }, 41, BodyWriter().guid(9).str()},
        {[&] { session->SendLoadMapFinish(); }, 44, BodyWriter().u16(12).u8(1).u8(0).str()},
        {[&] { session->SendGetOtherAccountCharacters("42", 3); }, 130, BodyWriter().userId("42").i32(3).str()},
        {[&] { session->SendCreateCharacter("Fin", 1, 2, 3, 4, 5, 6, 7); }, 33,
         BodyWriter().text("Fin").u8(1).u8(2).u16(3).u8(4).u8(5).u8(6).u8(7).str()},
        {[&] { session->SendCreateCharacter(longName.c_str(), 1, 2, 3, 4, 5, 6, 7); }, 33,
         BodyWriter().text(longName.substr(0, 10240)).u8(1).u8(2).u16(3).u8(4).u8(5).u8(6).u8(7).str()},
        {[&] { session->SendCompleteNewbieQuest("1", 869); }, 103, BodyWriter().u32(869).str()},
        {[&] { session->SendGetDailyQuest(true); }, 104, BodyWriter().u8(1).str()},
        {[&] { session->SendGetDailyQuest(false); }, 104, BodyWriter().u8(0).u8(0).str()},
        {[&] { session->SendGetMarriageInfo(); }, 200, ""},
        {[&] { session->SendGetAccountMarriageConfig(); }, 216, ""},
        // A proposal's id goes with its terminator while the 11 bytes allow.
        {[&] { session->SendAccountMarriageCommitRequest("abcde", 0, "yes?", 7, "Me"); }, 208,
         BodyWriter().u16(6).raw(std::string("abcde\0", 6)).u32(0).text("yes?").i32(7).text("Me").str()},
        {[&] { session->SendAccountMarriageCommitRequest("abcdefghij", 1, "", -1, "Me"); }, 208,
         BodyWriter().u16(11).raw(std::string("abcdefghij\0", 11)).u32(1).text("").i32(-1).text("Me").str()},
        {[&] { session->SendAccountMarriageCommitRequest("abcdefghijk", 0, nullptr, 0, nullptr); }, 208,
         BodyWriter().u16(11).raw("abcdefghijk").u32(0).text("").i32(0).text("").str()},
        {[&] { session->SendAccountMarriageRequestReturn(9, true, 3, "ok"); }, 210,
         BodyWriter().u32(9).u8(1).i32(3).text("ok").str()},
        {[&] { session->SendAccountMarriageRequestReturn(9, false, 0, nullptr); }, 210,
         BodyWriter().u32(9).u8(0).i32(0).text("").str()},
        {[&] { session->SendAccountMarriageFlirting(2); }, 213, BodyWriter().i32(2).str()},
        {[&] { session->SendAccountMarriageRequestCancel(12); }, 215, BodyWriter().u32(12).str()},
        {[&] { session->SendGetAccountProfile(); }, 119, BodyWriter().u8(1).str()},
        {[&] { session->SendGetAccountItems("10001"); }, 86, BodyWriter().userId("10001").str()},
        {[&] { session->SendEnhanceCharacterAttr(false, 7, 2, 30, 40); }, 196,
         BodyWriter().u8(0).u32(7).u32(2).u32(30).u32(40).str()},
        {[&] { session->SendGetModeAchievementLockList(); }, 246, ""},
        {[&] { session->SendQueryCharacterState(); }, 239, BodyWriter().u8(1).str()},
        {[&] { session->SendGetStoreGoods(2, 4, 7, 1); }, 84, BodyWriter().i32(2).i32(4).i32(7).i32(1).str()},
        {[&] { session->SendGetExchangeList(); }, 241, ""},
        {[&] { session->SendGetGallery(true); }, 116, BodyWriter().u8(1).str()},
    };
    // The helper's fatal assertions only return from the helper itself. This wrapper ends the test
    // as well, so the checks below do not run on a half-checked list.
    ASSERT_NO_FATAL_FAILURE(testkit::ExpectEachSendsItsPacket(rows, sent));
    sent.clear();
    // Quest 754 is expected to send nothing, whereas 869 in the table above does send. The list is
    // cleared first so that a packet from the table cannot be mistaken for one from this call.
    session->SendCompleteNewbieQuest("1", 754);
    EXPECT_TRUE(sent.empty());
}

// A pause ends the hero's speed-up (its end request follows the pause); a resume leaves it.
TEST_F(GameSessionTest, APauseEndsTheHerosSpeedUp)
{
    // Fixes the energy cost at 30, so the test does not depend on any hero data being loaded.
    struct CostlyHero : Hero {
        CostlyHero() : Hero(KIND_HERO) {}
        int GetEnergyCost() const override { return 30; }
    };
    auto owned = std::make_unique<CostlyHero>();
    // The raw pointer is taken before the move, because SetHero receives ownership and leaves
    // owned empty. It stays usable until ReleaseHero at the end of the test.
    CostlyHero* hero = owned.get();
    hero->m_speedUpRunning = true;
    session->SetHero(std::move(owned));
    // The resume comes first, while the speed-up is still running. It may send its own packet
    // only; in the other order the flag would already be down and the check would prove nothing.
    session->SendPauseGame(0);
    ASSERT_EQ(1u, sent.size());
    EXPECT_TRUE(hero->m_speedUpRunning);
    sent.clear();
    session->SendPauseGame(1);
    // The order matters as well as the count: the pause itself (2419) goes out first and the end
    // of the speed-up (2397) second.
    ASSERT_EQ(2u, sent.size());
    EXPECT_EQ(2419, sent[0].code);
    EXPECT_EQ(2397, sent[1].code);
    EXPECT_FALSE(hero->m_speedUpRunning);
    session->ReleaseHero();
}

// ---- kicks ----

TEST_F(GameSessionTest, KicksKeepTheMatchOnlyForTheirCodesWithAHeroInTheMap)
{
    ui::RegisterScreens({.match = &notices});
    // Code 0x3105 appears twice on purpose: with a hero in the map the match goes on and no screen
    // hears of it, without one the same code is a plain kick. The other codes end the match even
    // with a hero present, and 0x3103 is the one reported as coming from another device.
    const struct {
        int code;
        bool hero;
        bool inMapAfter;
        const char* kick; // the kick the screens hear of, or none
    } rows[] = {
        {0x3105, true, true, nullptr},  {0x3107, true, true, nullptr},  {0x3105, false, false, "PlayerKicked plain"},
        {0x3103, true, false, "PlayerKicked other device"}, {0x3102, true, false, "PlayerKicked plain"},
        {0, true, false, "PlayerKicked plain"},
    };
    session->m_characterGuid = 0x480A00000001ULL;
    for (const auto& row : rows) {
        // Set again for each row, since the map load below is ignored without a room and an
        // earlier kick may have changed the session's room state.
        session->m_gameRoom.m_roomId = 1;
        if (row.hero) {
            Receive(43, BodyWriter().u16(1).f32(0).f32(0).f32(0).str());
            // The server creates the hero's object in the map.
            ObjectServer::instance()->AddClient(ObjectMgr::instance());
            CNetPacket<64> create;
            // The id has to be the session's character id. With it the spawn puts the session's
            // hero into the map, which the assertion after it confirms before the kick is sent.
            ObjectServer::instance()->SpawnUnit(session->m_characterGuid, create, false);
            ASSERT_NE(nullptr, ObjectMgr::FindHero());
        } else
            session->ReleaseHero();
        // The kick rows lower this flag and raise the logout flag, so both are put back before
        // each packet. Otherwise a row could pass on what the row before it left behind.
        session->m_inMap = true;
        game->m_bLogout = false;
        Receive(5, BodyWriter().i32(row.code).str());
        EXPECT_EQ(row.inMapAfter, session->m_inMap) << row.code;
        // A null kick stands for an empty list of calls, so a row that keeps the match also fails
        // if any other recorded call arrives. Take empties the list for the next row.
        EXPECT_EQ(row.kick ? std::vector<std::string>{row.kick} : std::vector<std::string>{}, notices.Take())
            << row.code;
        EXPECT_EQ(row.kick != nullptr, game->m_bLogout) << row.code;
    }
}

// ---- rooms ----

TEST_F(GameSessionTest, TheLocalRecordIsTheGamesInEveryCase)
{
    GameRoom& room = session->m_aquariumRoom;
    // No record yet: one is made and given to the game.
    room.AddUser(User("10001"));
    // Kept through the whole test to compare identity: the game's record must stay the same object
    // across resets, leaves and even a change of account.
    GameRoomUser* mine = game->GetCurUser();
    ASSERT_NE(nullptr, mine);
    EXPECT_EQ(mine, room.m_self);
    room.AddUser(User("20002"));
    // The reset empties the room and drops its pointer to the local player, but it may not free
    // that record, because the game still refers to it. The other member's record belongs to the
    // room alone.
    room.Reset();
    EXPECT_EQ(nullptr, room.m_self);
    EXPECT_TRUE(room.m_users.empty());
    EXPECT_EQ(mine, game->GetCurUser());
    // The same id: the record is kept, its item counters cleared.
    mine->m_itemCount1 = 4;
    mine->m_level = 9;
    // Joining again with the same id separates two kinds of state: the item counter goes from 4 to
    // 0, while the level stays 9.
    room.AddUser(User("10001"));
    EXPECT_EQ(0, mine->m_itemCount1);
    EXPECT_EQ(9, mine->m_level);
    room.RemoveUser(User("10001"));
    EXPECT_EQ(nullptr, room.m_self);
    EXPECT_EQ(mine, game->GetCurUser());
    // Another account's record is reset and takes the new id.
    session->m_client.GetCurUser().m_userId = "30003";
    room.AddUser(User("30003"));
    // The record is reused, not replaced: same address, level back from 9 to 0, new id. Pointers
    // held elsewhere therefore remain valid after an account change.
    EXPECT_EQ(mine, room.m_self);
    EXPECT_EQ(0, mine->m_level);
    EXPECT_EQ(_UserId("30003"), mine->m_userId);
}

// A server that announces a member again (the player included) must not leave a second record
// behind: the leave takes the member away, and a reset never frees the game's own record.
TEST_F(GameSessionTest, AMemberAnnouncedTwiceIsHeldOnce)
{
    GameRoom& room = session->m_gameRoom;
    room.m_roomId = 3;
    // Announces another member and the local player twice each, because the two go through
    // different ownership: the room's own record for one, the game's shared record for the other.
    for (int i = 0; i < 2; ++i) {
        room.AddUser(User("20002"));
        room.AddUser(User("10001"));
    }
    // Four announcements must leave two entries. With duplicates, the single RemoveUser calls
    // below would each leave a stale entry behind.
    EXPECT_EQ(2u, room.m_users.size());
    room.RemoveUser(User("20002"));
    EXPECT_EQ(nullptr, room.GetGameRoomUser(_UserId("20002")));
    room.RemoveUser(User("10001"));
    ASSERT_TRUE(room.m_users.empty());
    // Resets a room that is already empty. Had a second entry for the local player survived, this
    // is where it could free the game's record, and the read of the user id below would touch
    // freed memory.
    room.Reset();
    ASSERT_NE(nullptr, game->GetCurUser());
    EXPECT_EQ(_UserId("10001"), game->GetCurUser()->m_userId);
}

TEST_F(GameSessionTest, UserIdsByIndexAreBounded)
{
    session->m_gameRoom.AddUser(User("20002"));
    // With one member, index 0 is the only valid one. The first index past the end and a negative
    // index both give an empty id instead of reading outside the list.
    EXPECT_EQ(_UserId("20002"), session->GetUserUidByIndex(0));
    EXPECT_TRUE(session->GetUserUidByIndex(1).empty());
    EXPECT_TRUE(session->GetUserUidByIndex(-1).empty());
}

TEST_F(GameSessionTest, ItemOrderIsATotalOrder)
{
    std::vector<ItemPrototype> protos(6);
    // Gives six prototypes that differ in the columns the order looks at. Ids 0 to 2 have kind 3
    // and ids 3 to 5 kind 1, and only id 5 is equipment. The modulo columns make some values
    // repeat, so ties have to be settled by later criteria.
    for (size_t i = 0; i < protos.size(); ++i) {
        protos[i].id = (uint32_t)i;
        protos[i].subKind = (uint32_t)(i % 2);
        protos[i].kind = i < 3 ? 3 : 1;
        protos[i].c4_13[7] = i == 5 ? 1 : 0; // the item type (column 12 counted from 1): 1 is equipment
        protos[i].c4_13[4] = (uint32_t)(i % 3);
        DatabaseMgr::GetTable<ItemPrototype>(false)->AddEntry(&protos[i]);
    }
    std::vector<GameRoomUserItem*> items;
    // A fixed seed, so each run sorts the same records and a failure can be repeated.
    std::mt19937 rng(7);
    // Mixes the awkward cases into 200 records: every 17th has no item, every 11th of the rest
    // names a prototype without a row, and every 23rd entry is null. Object ids are drawn from
    // only 50 values, so equal ids occur too.
    for (int n = 0; n < 200; ++n) {
        auto* r = new GameRoomUserItem();
        if (n % 17) {
            r->m_item = new Item();
            r->m_item->SetGUID(rng() % 50);
            r->m_item->m_protoId = n % 11 ? int32_t(rng() % protos.size()) : 1000;  // 1000: no row
        }
        // For n divisible by 23 the comma expression frees the record just made and stores a null
        // pointer in its place, so null entries do not leak the record.
        items.push_back(n % 23 ? r : (delete r, nullptr));
    }
    GameRoomUserItem order;
    // The comparator is itself a record object, used through its call operator. It is passed by
    // reference because std::sort takes its comparator by value and would otherwise copy the
    // record.
    std::sort(items.begin(), items.end(), std::cref(order));
    // Checks that no later neighbour belongs before an earlier one; equal neighbours are allowed.
    // Writing the bound as i + 1 avoids the wrap that size() - 1 would have on an empty vector.
    for (size_t i = 0; i + 1 < items.size(); ++i)
        EXPECT_FALSE(order(items[i + 1], items[i]));
    // Missing records and items go last.
    EXPECT_TRUE(items.back() == nullptr || items.back()->m_item == nullptr);
    for (GameRoomUserItem* r : items)
        delete r;
    // Two non-equipment items with equal kind columns: the larger object id first.
    GameRoomUserItem a, b;
    a.m_item = new Item();
    b.m_item = new Item();
    // Both items use prototype 3, which is not equipment, so the columns tie and the object ids 9
    // and 4 decide. Asking in both directions shows that the order is strict, as std::sort
    // requires.
    a.m_item->m_protoId = b.m_item->m_protoId = 3;
    a.m_item->SetGUID(9);
    b.m_item->SetGUID(4);
    EXPECT_TRUE(order(&a, &b));
    EXPECT_FALSE(order(&b, &a));
    // Equipment goes after what is not equipment, whatever the object ids.
    b.m_item->m_protoId = 5;
    b.m_item->SetGUID(99);
    EXPECT_TRUE(order(&a, &b));
    EXPECT_FALSE(order(&b, &a));
    DatabaseMgr::GetTable<ItemPrototype>(false, true);
}

// ---- login, search and join ----

TEST_F(GameSessionTest, LoginFailuresShowTheirMessage)
{
    // Codes 8468 and 8469 share one message. Code 77 has none and stands for an unknown failure:
    // nothing is shown, but the login still counts as failed.
    const std::pair<int, const char*> rows[] = {
        {2, "WrongPara"},       {4, "VersionLow"},        {49, "ConnectHttpFailed"},
        {50, "ConnectGameLobbyFailed"}, {65, "SeverMaintain"}, {8467, "UserNotExist"},
        {8468, "InvideUidToken"}, {8469, "InvideUidToken"}, {8513, "UserFull"}, {77, nullptr},
    };
    for (const auto& [code, message] : rows) {
        ClearShown();
        // Raised before every call, so each row proves by itself that the failure lowers it. After
        // the first row it would otherwise be false already.
        session->m_loginOk = true;
        session->OnLoginRet(code);
        EXPECT_FALSE(session->m_loginOk);
        EXPECT_EQ(message ? std::vector<std::string>{message} : std::vector<std::string>{}, Shown()) << code;
    }
}

TEST_F(GameSessionTest, JoiningTheGameRoomSelectsTheCharacter)
{
    session->m_characterGuid = 77;
    // Makes 5 the id of the game room, so the reply below can be matched to it. The successful
    // reply then leads straight to the select request (39) for the stored character.
    session->JoinGamePlayRoom(5, false, false);
    session->OnJoinRoomRet(0, 5, USER_ROLE(0));
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ(39, sent[0].code);
    // A room that is neither is only logged.
    sent.clear();
    session->OnJoinRoomRet(0, 99, USER_ROLE(0));
    EXPECT_TRUE(sent.empty());
}

TEST_F(GameSessionTest, FollowSearchRefusalsComeInOrder)
{
    // Builds a found room with id 9 from the attributes that vary in this test: 1, 2 and 6.
    // Attribute 7 and the others keep their defaults, so the difficulty rule stays out of the way.
    auto location = [](int kind, int mode, int a6) {
        UserLocation l;
        l.m_room.m_roomId = 9;
        l.m_room.m_attrs[1].m_int = kind;
        l.m_room.m_attrs[2].m_int = mode;
        l.m_room.m_attrs[6].m_int = a6;
        return l;
    };
    // The rows also pin down the order of the checks. Mode 24 alone gives reason 4, but kind 4
    // with the same mode gives reason 6, so the kind must be tested before the mode.
    const struct {
        UserLocation where;
        const char* message;
    } rows[] = {
        {location(1, 0, 0), "SearchUserRoomFailed"}, {location(2, 17, 0), "CanNotJoinGame 1"},
        {location(3, 0, 0), "CanNotJoinGame 5"},     {location(4, 24, 0), "CanNotJoinGame 6"},
        {location(2, 24, 0), "CanNotJoinGame 4"},    {location(2, 5, 1), "CanNotJoinGame 0"},
    };
    for (const auto& row : rows) {
        ClearShown();
        session->OnSearchRoomByUserRet(0, {row.where}, 0);
        EXPECT_EQ(std::vector<std::string>{row.message}, Shown());
    }
    ClearShown();
    // The same room as the last refused row except that attribute 6 is 0. It passes every check,
    // and the session takes over the room's id.
    session->OnSearchRoomByUserRet(0, {location(2, 5, 0)}, 0);
    EXPECT_EQ(9u, session->m_gameRoom.m_roomId);
}

// The passport and difficulty rules: the passport is tested before mode 24, the difficulty
// before the invitation rule; observers skip both.
TEST_F(GameSessionTest, FollowSearchRefusesAMissingPassportAndAnEasyRoomForAnExperiencedPlayer)
{
    // The grade is a global shared with other tests, so it is saved here and restored at the end.
    // The checks in between are non-fatal, so a failing row does not skip the restore.
    const int savedGrade = g_gameroomDifficultGrade;
    g_gameroomDifficultGrade = 5;
    // The rules read the player's level and passports from the game's current record, which does
    // not exist before a room has been joined, so the test supplies one.
    game->SetCurUser(new GameRoomUser());
    // Only modes 5 and 24 ask for a passport. Modes 7 and 11 do not, so their rows get past that
    // check and reach the difficulty rule.
    game->m_mapPassport[5].needsPassport = 1;
    game->m_mapPassport[24].needsPassport = 1;
    RoomAttributeValue text;
    text.m_type = 0;
    text.m_text = "easy";
    struct Row {
        int mode;
        int difficulty; // attribute 7: -1 none, -2 a text
        int a6;
        int level;
        bool passportHeld;
        bool observer;
        const char* message; // nullptr: no refusal, the join is asked for
    };
    // Rows that break two rules show which comes first: mode 24 without a passport gives reason 3,
    // and difficulty 1 with attribute 6 set gives reason 2. With the grade at 5, level 10 is
    // refused and level 5 is not, so the level must exceed the grade. Difficulties 0 and 2 pass, a
    // text counts as easy, and mode 11 is exempt.
    const Row rows[] = {
        {5, -1, 0, 1, false, false, "CanNotJoinGame 3"},
        {5, -1, 0, 1, true, false, nullptr},
        {5, -1, 0, 1, false, true, nullptr},
        {24, -1, 0, 1, false, false, "CanNotJoinGame 3"},
        {7, 1, 0, 10, false, false, "CanNotJoinGame 2"},
        {7, -2, 0, 10, false, false, "CanNotJoinGame 2"},
        {7, 1, 1, 10, false, false, "CanNotJoinGame 2"},
        {7, 2, 0, 10, false, false, nullptr},
        {7, 0, 0, 10, false, false, nullptr},
        {7, 1, 0, 5, false, false, nullptr},
        {11, 1, 0, 10, false, false, nullptr},
        {7, 1, 0, 10, false, true, nullptr},
    };
    for (const Row& row : rows) {
        UserLocation l;
        l.m_room.m_roomId = 9;
        l.m_room.m_attrs[1].m_int = 2;
        l.m_room.m_attrs[2].m_int = row.mode;
        l.m_room.m_attrs[6].m_int = row.a6;
        // A difficulty of -1 matches neither branch and leaves the attribute at its default, as
        // for a room that sent none.
        if (row.difficulty == -2)
            l.m_room.m_attrs[7] = text;
        else if (row.difficulty >= 0)
            l.m_room.m_attrs[7].m_int = row.difficulty;
        game->GetCurUser()->m_level = row.level;
        // The passports of the previous row are dropped first, so a row without one cannot pass on
        // an entry that an earlier row left in the shared record.
        game->GetCurUser()->m_specialItems.clear();
        if (row.passportHeld)
            game->GetCurUser()->m_specialItems[row.mode] = true;
        g_bObserverMode = row.observer;
        ClearShown();
        // Clears the room id that an earlier accepted row stored, so the 9 checked below comes
        // from this row's search.
        session->m_gameRoom.Reset();
        session->OnSearchRoomByUserRet(0, {l}, 0);
        const std::string what = "mode " + std::to_string(row.mode) + " difficulty " + std::to_string(row.difficulty) +
                                 " level " + std::to_string(row.level);
        if (row.message) {
            EXPECT_EQ(std::vector<std::string>{row.message}, Shown()) << what;
        } else {
            // The join is asked for (the unconnected client refuses to send it).
            EXPECT_EQ(std::vector<std::string>{"SendMsgFailed"}, Shown()) << what;
            // The id is stored before the request is sent, so it is there even though the send
            // fails on the unconnected client.
            EXPECT_EQ(9u, session->m_gameRoom.m_roomId) << what;
        }
    }
    g_gameroomDifficultGrade = savedGrade;
}

// A player following a friend needs the mode's power and a challenge left: each shortage is
// reported instead of the join, the challenge one leaving the aquarium; an observer needs neither.
TEST_F(GameSessionTest, FollowSearchNeedsPowerAndAChallengeLeft)
{
    game->m_userPower.costsPower = 1;
    game->m_userPower.checkEnabled = 1;
    // Following into mode 5 takes 10 power, and the mode allows 3 challenges. The rows below sit
    // right on both limits.
    game->m_userPower.modeCosts[5] = {1, 10};
    game->m_mapChalngTimes[5].limit = 3;
    UserLocation l;
    l.m_room.m_roomId = 9;
    l.m_room.m_attrs[1].m_int = 2;
    l.m_room.m_attrs[2].m_int = 5;
    // Power 9 is refused and 10 is enough; 3 used challenges are refused and 2 are not. The
    // challenge shortage has a null message because it does not go through the lobby's
    // interruptions. The observer row fails both limits and still joins.
    const struct {
        uint32_t power;
        uint32_t used;
        bool observer;
        const char* message;
        bool joined;
    } rows[] = {
        {9, 0, false, "UserPowerNotEnough", false},
        {10, 3, false, nullptr, false},
        {10, 2, false, "SendMsgFailed", true},
        {0, 3, true, "SendMsgFailed", true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << "power " << row.power << " used " << row.used);
        game->m_userPower.curPower = row.power;
        game->m_mapChalngTimes[5].used = row.used;
        g_bObserverMode = row.observer;
        ClearShown();
        // Puts the room id back to 0, the value the refused rows expect, so an id from an earlier
        // join cannot remain.
        session->m_gameRoom.Reset();
        // A marker for having left the aquarium: it stays 4 if the session remained there and
        // becomes 0 if it left.
        session->m_aquariumRoom.m_roomId = 4;
        session->OnSearchRoomByUserRet(0, {l}, 0);
        EXPECT_EQ(row.message ? std::vector<std::string>{row.message} : std::vector<std::string>{}, Shown());
        EXPECT_EQ(row.joined ? 9u : 0u, session->m_gameRoom.m_roomId);
        // Any check that passed let the join leave the aquarium; the challenge shortage leaves it too.
        EXPECT_EQ(row.power < 10 && !row.observer ? 4u : 0u, session->m_aquariumRoom.m_roomId);
    }
}

TEST_F(GameSessionTest, MapListCountIsBoundedByTheBody)
{
    // The count claims over four billion maps, but the body holds two ids and one odd byte.
    // Reading must stop where the data ends, and the last byte is too short to become a third id.
    Receive(95, BodyWriter().u32(0xFFFFFFFF).u32(3).u32(4).u8(1).str());
    std::vector<int> ids;
    for (const _st_map_info& map : game->m_vecMapInfo)
        ids.push_back(map.mapId);
    // Two ids are repeated to the four entries the room-creation screen shows at least.
    EXPECT_EQ((std::vector<int>{3, 4, 3, 4}), ids);
}

TEST_F(GameSessionTest, ReadyStatesReachListedMembersOnly)
{
    session->m_gameRoom.m_roomId = 3;
    session->m_gameRoom.AddUser(User("7"));
    // The count claims a million records while two follow, so the loop has to end with the body.
    // User 8 is not in the room and must be skipped, not added or looked up blindly.
    Receive(99, BodyWriter().u8(1).i32(1000000).userId("7").u8(1).userId("8").u8(1).str());
    EXPECT_EQ(1, session->m_gameRoom.GetGameRoomUser(_UserId("7"))->m_ready);
    EXPECT_TRUE(game->m_allReady);
    // A short room-information body keeps the defaults; the game's mode and player counts are
    // the ones the waiting room and the loading screen read.
    Receive(101, BodyWriter().i32(4).i32(2).u8(1).str());
    EXPECT_EQ(8, g_waitingroom_max_player_num);
    EXPECT_EQ(0, s_cur_chatChannelConfig);
    EXPECT_EQ(4, game->GetGameModeID());
    EXPECT_EQ(8, game->GetGameModeUserNumMax());
    EXPECT_EQ(2, game->GetGameModeUserNumMin());
}

// Both player counts end in a byte of the game's mode record: a count no byte holds is
// refused and the default kept, so the game, the play ground and the waiting room agree.
TEST_F(GameSessionTest, RoomInformationRefusesPlayerCountsNoByteHolds)
{
    // A maximum of 264 must be refused, not cut to its low byte, and 0 is refused too although a
    // byte could hold it; both fall back to 8. A minimum of -1 or 300 falls back to 0. Each bad
    // count leaves the other one as sent: with 300 and 6, the maximum is still 6.
    const struct {
        int32_t min, max;
        int keptMin, keptMax;
    } rows[] = {
        {2, 6, 2, 6}, {2, 264, 2, 8}, {2, 0, 2, 8}, {2, -3, 2, 8}, {-1, 6, 0, 6}, {300, 6, 0, 6},
    };
    for (const auto& row : rows) {
        Receive(101, BodyWriter().i32(4).i32(row.min).u8(1).i32(row.max).str());
        // The maximum is kept in two places, one for the waiting room and one in the game's mode
        // record. Both are checked because they are meant to agree after every packet.
        EXPECT_EQ(row.keptMax, g_waitingroom_max_player_num) << row.max;
        EXPECT_EQ(row.keptMax, game->GetGameModeUserNumMax()) << row.max;
        EXPECT_EQ(row.keptMin, game->GetGameModeUserNumMin()) << row.min;
    }
}

// ---- characters and maps ----

TEST_F(GameSessionTest, AGameServerLoginWithoutAResultFails)
{
    // An empty body has no result code, and the missing code must be read as a failure, not as
    // success.
    Receive(18, "");
    EXPECT_EQ(std::vector<std::string>{"JoinRoomFailed"}, Shown());
    EXPECT_TRUE(interruptions.m_waitsEnded) << "every wait ends";
    ClearShown();
    // With result 16385 the login succeeded, so nothing may be shown. The message of the failed
    // login was cleared just before, or it would still be seen here.
    Receive(18, BodyWriter().i32(16385).i32(5).str());
    EXPECT_TRUE(Shown().empty());
}

TEST_F(GameSessionTest, CharacterLoginResults)
{
    // Result 16392 is neither success nor a reported failure: the id 5 in the body is not adopted
    // and no message appears. This has to run before the successful case, while the stored id is
    // still 0.
    Receive(40, BodyWriter().i32(16392).i64(5).str());
    EXPECT_EQ(0u, session->m_characterGuid);
    EXPECT_TRUE(Shown().empty());
    Receive(40, BodyWriter().i32(16385).i64(5).str());
    EXPECT_EQ(5u, session->m_characterGuid);
    // A failing result without an id after it. The short body must still lead to the message.
    Receive(40, BodyWriter().i32(3).str());
    EXPECT_EQ(std::vector<std::string>{"JoinRoomFailed"}, Shown());
}

TEST_F(GameSessionTest, LoadMapOutsideARoomIsIgnoredAndHeroesAreReplaced)
{
    const std::string body = BodyWriter().u16(4).f32(1).f32(2).f32(3).u8(1).u8(0).str();
    // The room has no id yet, so this packet must leave no hero. The same body is accepted once a
    // room id is set, which shows that the room alone makes the difference.
    Receive(43, body);
    EXPECT_EQ(nullptr, session->GetHero());
    session->m_gameRoom.m_roomId = 2;
    session->m_characterGuid = 0x480A00000001ULL;
    Receive(43, body);
    Hero* first = session->GetHero();
    ASSERT_NE(nullptr, first);
    // The drawn-object manager holds the hero once the server creates its object.
    EXPECT_EQ(0x480A00000001ULL, ObjectMgr::instance()->GetHeroGuid());
    // Loading the map only announces the hero's id to the object manager. The lookup finds nothing
    // until the server side has spawned the object under that id.
    EXPECT_EQ(nullptr, ObjectMgr::FindHero());
    EXPECT_EQ(4, game->m_curMapId);
    EXPECT_TRUE(game->m_worldLoadPending);
    // A second load while a hero exists replaces that hero, so the pointer taken above must not be
    // used from here on; the checks below ask the session again.
    Receive(43, body);
    ObjectServer::instance()->AddClient(ObjectMgr::instance());
    CNetPacket<64> create;
    // The spawn returns the session's own hero instead of a new unit, because the id matches the
    // one announced by the map load.
    EXPECT_EQ(session->GetHero(), ObjectServer::instance()->SpawnUnit(0x480A00000001ULL, create, false));
    EXPECT_EQ(session->GetHero(), ObjectMgr::FindHero());
    // The packets that reach the hero after a reload find the new one.
    Receive(265, BodyWriter().u32(1).u32(2).str());
    Receive(1540, BodyWriter().i64(0x480A00000001LL).f32(5).f32(6).f32(7).str());
    // The revive packet carries the position after the id, so 5, 6, 7 arrive as X, Y, Z, and Y is
    // 6. It is read from the current hero, which shows that the handler did not keep the replaced
    // one.
    EXPECT_EQ(6.f, session->GetHero()->GetPosition().Y);
    session->ReleaseHero();
    // Releasing the hero must take it out of both registries. An entry left in either would point
    // to an object that is gone.
    EXPECT_EQ(nullptr, ObjectMgr::FindHero());
    EXPECT_EQ(nullptr, ObjectServer::FindUnit(0x480A00000001ULL));
}

// A game whose match was entered leaves no object managers behind when it ends: the next game
// in the process makes its own.
TEST_F(GameSessionTest, AGameEndedInAMatchLeavesNoObjectManagersBehind)
{
    session->m_gameRoom.m_roomId = 2;
    Receive(43, BodyWriter().u16(4).f32(1).f32(2).f32(3).u8(1).u8(0).str());
    // Reads the stored pointer directly, here and below, because calling instance() would create a
    // manager and hide the answer.
    ASSERT_NE(nullptr, ObjectMgr::s_instance.get());
    testkit::DropSingleton<ObjectServer>();
    testkit::DropSingleton<ObjectMgr>();
    testkit::DropSingleton<CGameSession>();
    delete game;
    // The test has deleted the fixture's game itself, so the pointer is cleared to keep a deleted
    // object from being used or freed again.
    game = nullptr;
    EXPECT_EQ(nullptr, ObjectMgr::s_instance.get());
    EXPECT_EQ(nullptr, ObjectServer::s_instance.get());
}

// The fish chosen in the tank is the match's hero: the map load takes the tank's fish away so
// the hero's object can take its id.
TEST_F(GameSessionTest, TheChosenTankFishGivesWayToTheMatchHero)
{
    // The home screen's state has the tank's fish drawn by the object manager.
    ObjectMgr::instance();
    Aquarium* aquarium = Aquarium::newInstance();
    // Puts 0x480A in the upper half and 5 in the lower, giving 0x480A00000005, the same shape as
    // the hero ids used in the other tests.
    const uint64_t fishId = (0x480AULL << 32) | 5;
    CNetPacket<256> list(38);
    const std::string fish = BodyWriter().u32(1).i64(int64_t(fishId)).text("A").u32(1).u32(1).u8(0).u8(0).str();
    list.Append(fish.data(), fish.size());
    ASSERT_TRUE(aquarium->InitAquariumFromCreatePacket(list));
    // Confirms that the fish is drawn under its id before the map loads. Without this the test
    // could pass with no conflict to resolve.
    ASSERT_NE(nullptr, ObjectMgr::FindUnit(fishId));
    session->m_gameRoom.m_roomId = 2;
    // Hero and tank fish now share one id, and only one object can hold it. The map load has to
    // remove the fish before the spawn below puts the hero there.
    session->m_characterGuid = fishId;
    Receive(43, BodyWriter().u16(4).f32(1).f32(2).f32(3).u8(1).u8(0).str());
    ASSERT_NE(nullptr, session->GetHero());
    ObjectServer::instance()->AddClient(ObjectMgr::instance());
    CNetPacket<64> create;
    EXPECT_EQ(session->GetHero(), ObjectServer::instance()->SpawnUnit(fishId, create, false));
    EXPECT_EQ(session->GetHero(), ObjectMgr::FindHero());
    session->ReleaseHero();
    // The shared pointer is cleared before the object is deleted, so nothing can reach the
    // aquarium through it during or after destruction.
    Aquarium::s_instance = nullptr;
    delete aquarium;
}

// A spell teleport places and lands the unit (the hero's start position follows), a charge
// sends the caster running at its target, and a revive brings a dead unit back with the
// server's values.
TEST_F(GameSessionTest, SpellMovesAndRevivesReachTheirUnits)
{
    // Connects the object manager to the server, so units spawned below are also known to the
    // manager. The lookup of the fish after the spawns confirms it.
    ObjectServer::instance()->AddClient(ObjectMgr::instance());
    CNetPacket<64> empty;
    const uint64_t fishId = MakeGuid(KIND_PLAYER, 41), creatureId = MakeGuid(KIND_UNIT, 42);
    Unit* fish = ObjectServer::instance()->SpawnUnit(fishId, empty, true);
    Unit* creature = ObjectServer::instance()->SpawnUnit(creatureId, empty, true);
    ASSERT_TRUE(fish && creature);
    ASSERT_EQ(fish, ObjectMgr::FindUnit(fishId));

    // The angle is a quarter turn in radians, which must leave the unit facing along negative X: a
    // direction of -1 in X and 0 in Z. The tolerance allows for float rounding in the sine and
    // cosine.
    Receive(592, BodyWriter().i64(int64_t(fishId)).f32(3).f32(5).f32(4).f32(1.5707964f).str());
    EXPECT_EQ(eng::core::vector3d<float>(3, 5, 4), fish->GetPosition());
    EXPECT_NEAR(-1.0f, fish->GetDirection().X, 1e-5f);
    EXPECT_NEAR(0.0f, fish->GetDirection().Z, 1e-5f);
    // Unknown units are skipped.
    Receive(592, BodyWriter().i64(int64_t(MakeGuid(KIND_PLAYER, 99))).f32(1).f32(1).f32(1).f32(0).str());

    EXPECT_FALSE(fish->IsForceMoving());
    // The first id is the caster and the second its target. With an unknown caster nothing may
    // move, and the next packet, which names the fish, differs in that id alone.
    Receive(593, BodyWriter().i64(int64_t(MakeGuid(KIND_PLAYER, 99))).i64(int64_t(creatureId)).u8(0).str());
    EXPECT_FALSE(fish->IsForceMoving());
    Receive(593, BodyWriter().i64(int64_t(fishId)).i64(int64_t(creatureId)).u8(0).str());
    EXPECT_TRUE(fish->IsForceMoving());

    // The creature is killed first because the revive has to be seen changing its state; the
    // assertion makes sure that it really was dead.
    creature->OnDead();
    ASSERT_TRUE(creature->IsDead());
    // After the id come the position, three more floats and four integers. The checks below find
    // 100 in both maximum health and health and 50 in maximum power, so the unit comes back with
    // full health, not with the 30 sent first.
    Receive(1540, BodyWriter()
                      .i64(int64_t(creatureId))
                      .f32(7)
                      .f32(8)
                      .f32(9)
                      .f32(0)
                      .f32(0)
                      .f32(1)
                      .i32(30)
                      .i32(100)
                      .i32(5)
                      .i32(50)
                      .str());
    EXPECT_FALSE(creature->IsDead());
    EXPECT_EQ(eng::core::vector3d<float>(7, 8, 9), creature->GetPosition());
    EXPECT_EQ(100u, creature->GetUInt32Value(UNIT_MAX_HEALTH));
    EXPECT_EQ(100u, creature->GetUInt32Value(UNIT_HEALTH));
    EXPECT_EQ(50u, creature->GetUInt32Value(UNIT_MAX_POWER));
}

TEST_F(GameSessionTest, TeleportMovesPlayerUnitsOnly)
{
    CNetPacket<64> empty;
    Unit* creature = ObjectServer::instance()->SpawnUnit(MakeGuid(KIND_UNIT, 40), empty, true);
    Unit* fish = ObjectServer::instance()->SpawnUnit(MakeGuid(KIND_PLAYER, 41), empty, true);
    ASSERT_TRUE(creature && fish);
    // The unit exists but is a creature, so the teleport is ignored: it stays at X 0 and no
    // acknowledgement goes out.
    Receive(1536, BodyWriter().i64(int64_t(MakeGuid(KIND_UNIT, 40))).u32(0).f32(9).f32(9).f32(9).f32(1).str());
    EXPECT_EQ(0.f, creature->GetPosition().X);
    EXPECT_TRUE(sent.empty());
    // Hidden beforehand, so that being visible afterwards can only come from the teleport.
    fish->SetVisible(false);
    Receive(1536, BodyWriter().i64(int64_t(MakeGuid(KIND_PLAYER, 41))).u32(0).f32(9).f32(8).f32(7).f32(1).str());
    EXPECT_EQ(9.f, fish->GetPosition().X);
    // The cast is valid because the unit was spawned with a player id. The counter must be exactly
    // 1, since the earlier teleport named another unit.
    EXPECT_EQ(1, static_cast<Player*>(fish)->m_teleports);
    EXPECT_TRUE(fish->IsVisible());
    // The unit acknowledges the teleport itself, naming the fish.
    EXPECT_TRUE(fish->m_teleported);
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ(1537, sent[0].code);
    // The acknowledgement carries the fish's id and nothing else; the position is not echoed back.
    EXPECT_EQ(BodyWriter().i64(int64_t(MakeGuid(KIND_PLAYER, 41))).str(), sent[0].body);
}

// ---- modes and users ----

// A real attribute is truncated towards zero; one an int cannot hold is 0, never undefined.
TEST(SessionAttrIntTest, RealAttributesOutOfRangeGiveZero)
{
    // The limits apply to the truncated value: 2147483647.9 still gives the largest int and
    // -2147483648.5 the smallest, while 2147483648.0 is the first value too large and gives 0. NaN
    // and infinity give 0 as well, since converting them to int directly is undefined in C++.
    const struct {
        ObjAttrValue value;
        int expected;
    } cases[] = {
        {ObjAttrValue::Make(ObjAttrValue::T_FLOAT, 12.7f), 12},
        {ObjAttrValue::Make(ObjAttrValue::T_FLOAT, -3.5f), -3},
        {ObjAttrValue::Make(ObjAttrValue::T_FLOAT, 3e9f), 0},
        {ObjAttrValue::Make(ObjAttrValue::T_FLOAT, -3e9f), 0},
        {ObjAttrValue::Make(ObjAttrValue::T_FLOAT, std::numeric_limits<float>::quiet_NaN()), 0},
        {ObjAttrValue::Make(ObjAttrValue::T_FLOAT, std::numeric_limits<float>::infinity()), 0},
        {ObjAttrValue::Make(ObjAttrValue::T_DOUBLE, 2147483647.9), 2147483647},
        {ObjAttrValue::Make(ObjAttrValue::T_DOUBLE, -2147483648.5), -2147483648},
        {ObjAttrValue::Make(ObjAttrValue::T_DOUBLE, 2147483648.0), 0},
        {ObjAttrValue::Make(ObjAttrValue::T_DOUBLE, -1e300), 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, SessionAttrInt(c.value)) << int(c.value.m_type);
}

TEST_F(GameSessionTest, NotificationsCompleteTheirQuests)
{
    // A quest of 0 marks a type that completes nothing, so type 5 must send no packet.
    const std::pair<uint32_t, uint32_t> rows[] = {{1, 869}, {2, 870}, {3, 867}, {4, 872}, {5, 0}};
    for (const auto& [type, quest] : rows) {
        // Cleared for each row, so the first packet is the one this notification caused. Reading
        // it with at() raises an exception if none was sent, where an index would read past the
        // end.
        sent.clear();
        session->OnNotification(type, ObjAttrs());
        if (quest)
            EXPECT_EQ(BodyWriter().u32(quest).str(), sent.at(0).body);
        else
            EXPECT_TRUE(sent.empty());
    }
}

TEST_F(GameSessionTest, TeamInviteResultsPickTheirText)
{
    // One recorder is registered under three interfaces, because these results reach the player by
    // different screens. All texts end up in the same box.
    ui::RegisterScreens({.common = &notices, .progress = &notices, .game = &notices});
    // A reference, not a copy, so entries added by the calls below are visible through it.
    const std::vector<SessionNoticeRecorder::Boxed>& box = notices.m_box;
    const std::pair<int, std::string> rows[] = {{13, "ui1414"}, {22, "ui1410"}, {40, "ui1578"}, {2, "ui1476"}};
    for (const auto& [result, text] : rows) {
        session->OnTeamInviteRet(result, User("5"));
        // Calling back() on an empty vector is undefined, so the test stops here if nothing was
        // shown.
        ASSERT_FALSE(box.empty());
        EXPECT_EQ(text, box.back().text) << result;
    }
    // A version mismatch is the game's notice: the invitee's version is older unless the result is 15.
    for (const auto& [result, text] : {std::pair{16, "ui755"}, {4, "ui755"}, {15, "ui754"}}) {
        session->OnTeamInviteRet(result, User("5"));
        // The box still holds the texts of the first loop, so it is the expected text, not the
        // mere presence of an entry, that shows this notice was new.
        EXPECT_EQ(text, box.back().text) << result;
        EXPECT_FALSE(box.back().callback);
    }
}

// The result of an item given to another player shows its notice on the overlay's top tip; a
// packet without its result shows nothing.
TEST_F(GameSessionTest, AnItemGivenShowsItsResultOnTheTopTip)
{
    Receive(152, std::string("\x01", 1)); // no screens yet: nothing to show it on
    ui::RegisterScreens({.common = &notices});
    // The bodies contain zero bytes, so their lengths are given explicitly; without them the
    // strings would end at the first one. The first has 11 bytes: the result, the five-character
    // id with its terminator, and a four-byte number. The literal is split after \x01 because the
    // digits that follow would otherwise be read as part of the hex escape.
    const std::pair<std::string, std::string> rows[] = {
        {std::string("\x01" "10001\0\x07\0\0\0", 11), "ui1158"}, {std::string("\x00", 1), "ui1159"}, {"", ""}};
    for (const auto& [body, text] : rows) {
        // Throws away whatever was recorded before, so the empty-body row cannot fail on the tip
        // of the row before it.
        notices.Take();
        Receive(152, body);
        if (text.empty()) {
            EXPECT_TRUE(notices.Take().empty());
            continue;
        }
        EXPECT_EQ(std::vector<std::string>{"ShowTopTip " + text + " " + std::to_string(int(ui::kTipNotice))}, notices.Take());
    }
}

TEST_F(GameSessionTest, TrophiesShowOnlyOnAChange)
{
    ui::RegisterScreens({.account = &notices});
    const ObjAttrValue three = ObjAttrValue::Make(ObjAttrValue::T_INT32, 3);
    const ObjAttrValue five = ObjAttrValue::Make(ObjAttrValue::T_INT32, 5);
    // Three updates that must stay silent, each for one reason: the value did not change, the
    // attribute is 33 and not 34, or the user is not the local player.
    session->OnUserAttrUpdate("10001", 34, three, three);
    session->OnUserAttrUpdate("10001", 33, three, five);
    session->OnUserAttrUpdate("20002", 34, three, five);
    EXPECT_TRUE(notices.Take().empty());
    // The value falls from 5 to 3, and the notice names the direction and the new value, not the
    // difference.
    session->OnUserAttrUpdate("10001", 34, five, three);
    EXPECT_EQ(std::vector<std::string>{"TrophyChanged down 3"}, notices.Take());
}

// ---- the text filler ----

TEST(TextFillerTest, FillsOnlyItsThreeConversions)
{
    // Unsupported forms such as %x or %5d stay in the text as they are, and so does a conversion
    // with no argument left, like the fourth %d. A number given to %u is shown as unsigned 32
    // bits: -3 becomes 4294967296 - 3 = 4294967293.
    const struct {
        const char* text;
        std::string out;
    } rows[] = {
        {"%d fish", "-3 fish"},
        {"%s swims", "Nemo swims"},
        {"%u left", "4294967293 left"},
        {"%n %x %5d", "%n %x %5d"},
        {"100%% %d", "100% -3"},
        {"%d %d %d %d", "-3 Nemo -3 %d"},
    };
    for (const auto& row : rows) {
        // Arguments are used in order, starting with -3. The %s and %u rows expect a particular
        // first argument, so they make their own call below and ignore this result.
        const std::string out = FillText(row.text, {-3, "Nemo", -3});
        if (std::string(row.text) == "%s swims")
            EXPECT_EQ(row.out, FillText(row.text, {"Nemo"}));
        else if (std::string(row.text) == "%u left")
            EXPECT_EQ(row.out, FillText(row.text, {-3}));
        else
            EXPECT_EQ(row.out, out) << row.text;
    }
    // Eight bytes leave room for seven characters and the terminator. The result is the length
    // actually written, 7, and not the 101 the full text would need.
    char small[8];
    EXPECT_EQ(7u, FillText(small, sizeof small, "%s!", {std::string(100, 'x')}));
    EXPECT_EQ(std::string(7, 'x'), small);
    // A character that does not fit whole is left out, not split.
    const std::string fish = "\xE9\xB1\xBC"; // three bytes
    // The limit counts bytes: "ab" and the three-byte character need 5, so at 4 the character is
    // dropped whole. Below, a limit of 7 takes one such character (5 bytes) but not a second (8).
    EXPECT_EQ("ab", FillText("ab%s", {fish}, 4));
    EXPECT_EQ("ab" + fish, FillText("ab%s%s", {fish, fish}, 7));
    // The buffer form counts its terminator within the size, so 5 bytes leave 4 for text and the
    // character does not fit. The string form with the same limit of 5, used below, does keep it.
    EXPECT_EQ(2u, FillText(small, 5, "ab%s", {fish}));
    // The same when the limit falls inside the text itself.
    EXPECT_EQ("ab", FillText(("ab" + fish + "cd").c_str(), {}, 4));
    EXPECT_EQ("ab" + fish, FillText(("ab" + fish + "cd").c_str(), {}, 5));
    EXPECT_EQ("ab" + fish, FillText(("ab" + fish).c_str(), {}, 5)) << "a text that just fits";
    EXPECT_EQ(2u, FillText(small, 5, ("ab" + fish).c_str(), {}));
    // The character was dropped, so the terminator must follow directly after "ab", with no
    // leading byte of it left in the buffer.
    EXPECT_EQ("ab", std::string(small));
}

} // namespace
