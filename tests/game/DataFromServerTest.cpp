// The lobby's model of mode users, counts and teams, and the waiting room's fish view.
#include "Game/menu/DataFromServer.h"

#include "Game/Network/CGameSession.h"
#include "Game/game/Game.h"
#include "Game/game/entities/Actors/Player.h"
#include "Game/menu/WaitingRoomViewModel.h"
#include "support/SessionPackets.h"
#include "vkrn_client/User.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace datafromserver_test {

// Uses the id as the name too. Status 0 is the not-ready state; 1 means ready.
TeamMemberInfo Member(const char* id, uint8_t status = 0)
{
    TeamMemberInfo m;
    m.m_userId = id;
    m.m_name = id;
    m.m_status = status;
    return m;
}

// The first id becomes the leader, so the order of the list matters. An empty list leaves the
// leader unset.
TeamInfo Team(uint32_t id, std::vector<const char*> members)
{
    TeamInfo t;
    t.m_teamId = id;
    if (!members.empty())
        t.m_leader = members.front();
    for (const char* m : members)
        t.m_members.push_back(Member(m));
    return t;
}

// Keeps the order of the members, so comparing the result checks both who is in the team and where
// they stand.
std::vector<std::string> Ids(const TeamInfo& team)
{
    std::vector<std::string> out;
    for (const TeamMemberInfo& m : team.m_members)
        out.push_back(m.m_userId.c_str());
    return out;
}

// Sets nothing but the id, which is enough for the calls that find a team member by user.
vkrn::User User(const char* id)
{
    vkrn::User u;
    u.m_userId = id;
    return u;
}

// A mode is known by its attributes: number 2 carries the id, and a contest mode also has number
// 13. The type tag is set together with the value so that the attribute counts as present.
GameInfo Mode(int id, bool contest = false)
{
    GameInfo g;
    g.m_attrs[2].m_type = 1;
    g.m_attrs[2].m_int = id;
    if (contest) {
        g.m_attrs[13].m_type = 1;
        g.m_attrs[13].m_int = 5;
    }
    return g;
}

// Builds the game, the session and the data model anew for each test. They are singletons or
// globals, so whatever one test leaves behind would be seen by the next.
class DataFromServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        game = new Game(nullptr, nullptr);
        session = CGameSession::newInstance();
        // The user the team code treats as ourselves. Tests put "me" into a team to make it our
        // own.
        session->m_client.GetCurUser().m_userId = "me";
        session->m_client.GetCurUser().m_name = "Me";
        // Wider than 32 bits, so a guid that is cut on its way into or out of an attribute shows
        // up as a mismatch.
        session->m_characterGuid = 0x480A00000007ull;
        data = DataFromServer::newInstance();
    }
    void TearDown() override
    {
        // Takes things down in reverse: the data model and the view go before the session, and the
        // game goes last. Only the waiting-room tests create the view themselves, but the drop is
        // done for each test.
        testkit::DropSingleton<DataFromServer>();
        testkit::DropSingleton<WaitingRoomViewModel>();
        testkit::DropSingleton<CGameSession>();
        delete game;
    }
    Game* game = nullptr;
    CGameSession* session = nullptr;
    DataFromServer* data = nullptr;
};

TEST_F(DataFromServerTest, UsersOfAnotherModeAreIgnored)
{
    data->m_curGame = Mode(3);
    GameUserInfo u;
    u.m_userId = "a";
    // The current mode is 3 and the list is for 4, so neither the users nor the changed flag may
    // move.
    data->FillNewGameUsers(Mode(4), {u}, 7, 8);
    EXPECT_FALSE(data->GetGameUserChanged());
    EXPECT_TRUE(data->GetGameUsers().empty());

    data->FillNewGameUsers(Mode(3), {u}, 7, 8);
    EXPECT_TRUE(data->GetGameUserChanged());
    ASSERT_NE(data->GetGameUserInfoByUid(u.m_userId), nullptr);
    EXPECT_EQ(7u, data->m_firstCount);
    EXPECT_EQ(8u, data->m_secondCount);
}

// With type 1 each of the seven players becomes a team of one; with type 2 the three teams are
// shown as they came. Both keep the order of the incoming members.
TEST_F(DataFromServerTest, TeamTypeDecidesWhetherTeamsShowWholeOrAsSingles)
{
    struct Case {
        uint8_t teamType;
        std::vector<std::vector<std::string>> shown;
    };
    const Case cases[] = {
        {1, {{"me"}, {"b"}, {"c"}, {"d"}, {"e"}, {"f"}, {"g"}}},
        {2, {{"me", "b", "c"}, {"d", "e"}, {"f", "g"}}},
    };
    for (const Case& c : cases) {
        // The model lives across both cases, so the teams of the previous one have to go first.
        data->ClearAllTeams();
        // Has to be set before UpdateMatchTeams, which builds the shown teams according to it.
        game->m_gameInfo.m_kind = c.teamType;
        data->UpdateMatchTeams({Team(1, {"me", "b", "c"}), Team(2, {"d", "e"}), Team(3, {"f", "g"})});
        EXPECT_TRUE(data->m_teamsToShowChanged);
        std::vector<std::vector<std::string>> shown;
        for (const TeamInfo& t : data->m_teamsToShow)
            shown.push_back(Ids(t));
        EXPECT_EQ(c.shown, shown) << "team type " << int(c.teamType);
        // The first shown team holds "me" in both cases, and the last one never does.
        EXPECT_FALSE(data->IsEnemyTeam(data->m_teamsToShow.front()));
        EXPECT_TRUE(data->IsEnemyTeam(data->m_teamsToShow.back()));
    }
}

TEST_F(DataFromServerTest, AnUpdateOfOurTeamKeepsOrderAndAttributesAndTakesOnlyStatus)
{
    TeamInfo first = Team(9, {"a", "b", "c"});
    // Give b an attribute that the later update lacks, to see whose attributes win.
    first.m_members[1].m_attrs[5] = ObjAttrValue::Make(ObjAttrValue::T_INT32, 42);
    data->UpdateOurTeamInfo(first);

    // Same people in reverse order, without a and with d. If the update were simply copied, the
    // result would read d, c, b.
    TeamInfo update = Team(10, {"d", "c", "b"});
    update.m_leader = "c";
    update.m_members[2].m_status = 1; // b is ready
    update.m_members[2].m_attrs.clear();
    data->UpdateOurTeamInfo(update);

    // From a, b, c the missing a is taken out, b and c keep their places, and the new d goes to
    // the end.
    EXPECT_EQ((std::vector<std::string>{"b", "c", "d"}), Ids(data->m_ourTeam)) << "a left, d appended";
    // The team id and the leader do come from the update, unlike the order and the attributes.
    EXPECT_EQ(10u, data->m_ourTeam.m_teamId);
    EXPECT_TRUE(data->m_ourTeam.m_leader == "c");
    // Index 0 is b now that a has left: its status is the new 1, its attribute the old 42.
    EXPECT_EQ(1, data->m_ourTeam.m_members[0].m_status);
    EXPECT_EQ(42, data->m_ourTeam.m_members[0].m_attrs.Get(5).As<int32_t>());
}

TEST_F(DataFromServerTest, RemovalsEmptyTeamsAndKeepTheLeader)
{
    data->InitTeamWithCurUser();
    ASSERT_EQ(1u, data->m_ourTeam.m_members.size());
    // Attribute 64 of our own member carries the character guid, and it must come back in full
    // width.
    EXPECT_EQ(session->m_characterGuid, ObjAttrValueToU64(data->m_ourTeam.m_members[0].m_attrs.Get(64)));
    EXPECT_TRUE(data->IsCurUserTeamLeader());
    // A non-zero id, so that the reset to 0 after the last member leaves can be seen.
    data->m_ourTeam.m_teamId = 4;

    // A second init changes nothing, not even the leader.
    data->m_ourTeam.m_leader = "x";
    data->InitTeamWithCurUser();
    EXPECT_TRUE(data->m_ourTeam.m_leader == "x");

    // Removing the last member clears the list and the id but not the leader, which stays "x".
    // That is why the current user is still no leader afterwards.
    data->RemoveTeamMember(User("me"));
    EXPECT_TRUE(data->m_ourTeam.m_members.empty());
    EXPECT_EQ(0u, data->m_ourTeam.m_teamId);
    EXPECT_TRUE(data->m_ourTeam.m_leader == "x");
    EXPECT_FALSE(data->IsCurUserTeamLeader());
}

TEST_F(DataFromServerTest, AUserInTwoMatchTeamsLeavesBothAndAnEmptiedTeamGoes)
{
    data->UpdateMatchTeams({Team(1, {"a", "b"}), Team(2, {"a"})});
    // UpdateMatchTeams has raised the flag already. Lowering it here makes sure that the value
    // checked below comes from the removal.
    data->m_teamsToShowChanged = false;
    data->RemovePlayerFromMatchResult(_UserId("a"));
    ASSERT_EQ(1u, data->m_matchTeams.size());
    // Team 1 shrinks from a, b to b. Team 2 held nobody but a, so it is erased and one team is
    // left.
    EXPECT_EQ((std::vector<std::string>{"b"}), Ids(data->m_matchTeams[0]));
    EXPECT_TRUE(data->m_teamsToShowChanged);
}

TEST_F(DataFromServerTest, OwnStatusAndJoinsOnlyTouchWhatTheyName)
{
    data->UpdateOurTeamInfo(Team(1, {"me", "b"}));
    // Our own status is set this way only while we are alone in the team, as the last lines show
    // with a team of one.
    data->SetCurPlayerStatus(1);
    EXPECT_EQ(0, data->m_ourTeam.m_members[0].m_status) << "two members: no change";

    // The join carries status 1, but b is in the team already, so the old 0 stays. A status change
    // has to come through ChangeTeamMemberStatus.
    data->AddTeamMember(Member("b", 1));
    EXPECT_EQ(0, data->m_ourTeam.m_members[1].m_status) << "a known member joins again: nothing";
    data->ChangeTeamMemberStatus(User("b"), 1);
    EXPECT_EQ(1, data->m_ourTeam.m_members[1].m_status);
    // An unknown id is ignored and does not add a member.
    data->ChangeTeamMemberStatus(User("zz"), 1);
    EXPECT_EQ(2u, data->m_ourTeam.m_members.size());

    data->ClearAllTeams();
    data->InitTeamWithCurUser();
    data->SetCurPlayerStatus(1);
    EXPECT_EQ(1, data->m_ourTeam.m_members[0].m_status);
}

TEST_F(DataFromServerTest, CountsSeparateContestModes)
{
    GameModeUserCount plain;
    plain.m_game = Mode(3);
    plain.m_count1 = 2;
    plain.m_userCount = 20;
    GameModeUserCount contest = plain;
    contest.m_game = Mode(3, true);
    contest.m_count1 = 9;
    contest.m_userCount = 90;
    // The contest entry comes first and has the same id 3. A search that compared nothing but the
    // id would return 9 instead of 2 for the plain mode.
    data->SetModeCounts({contest, plain});
    EXPECT_TRUE(data->m_modeCountsChanged);
    EXPECT_EQ(2u, data->FindGetGameModeHotLevel(Mode(3)));
    // The hot level is not given for contest modes: the answer is 0 although a count of 9 was
    // stored.
    EXPECT_EQ(0u, data->FindGetGameModeHotLevel(Mode(3, true)));
    EXPECT_EQ(20u, data->FindGetGameModeUserCount(Mode(3), false));
    EXPECT_EQ(90u, data->FindGetGameModeUserCount(Mode(3, true), true));
    // The last argument must agree with the kind of mode. The plain mode asked for as a contest
    // finds nothing, and so does the unknown mode 4.
    EXPECT_EQ(0u, data->FindGetGameModeUserCount(Mode(3), true));
    EXPECT_EQ(0u, data->FindGetGameModeUserCount(Mode(4), false));
}

// Signed values are sign-extended, so an 8-bit -1 becomes 64 one bits, while an unsigned 255 stays
// 255. Fractions are cut, 7.9 to 7. A negative float and a text, even one made of digits, give 0.
TEST(ObjAttrValueToU64Test, ReadsEachTypeAsAnId)
{
    struct Case {
        ObjAttrValue value;
        uint64_t id;
    };
    const Case cases[] = {
        {ObjAttrValue::Make(ObjAttrValue::T_INT8, int8_t(-1)), ~0ull},
        {ObjAttrValue::Make(ObjAttrValue::T_INT16, int16_t(300)), 300},
        {ObjAttrValue::Make(ObjAttrValue::T_INT32, int32_t(-2)), ~1ull},
        {ObjAttrValue::Make(ObjAttrValue::T_INT64, int64_t(1) << 40), 1ull << 40},
        {ObjAttrValue::Make(ObjAttrValue::T_UINT8, uint8_t(200)), 200},
        {ObjAttrValue::Make(ObjAttrValue::T_UINT16, uint16_t(60000)), 60000},
        {ObjAttrValue::Make(ObjAttrValue::T_UINT32, uint32_t(4000000000u)), 4000000000u},
        {ObjAttrValue::Make(ObjAttrValue::T_UINT64, 0x480A00000007ull), 0x480A00000007ull},
        {ObjAttrValue::Make(ObjAttrValue::T_CHAR, int8_t(-1)), ~0ull},
        {ObjAttrValue::Make(ObjAttrValue::T_BYTE, uint8_t(255)), 255},
        {ObjAttrValue::Make(ObjAttrValue::T_FLOAT, 7.9f), 7},
        {ObjAttrValue::Make(ObjAttrValue::T_DOUBLE, 9.5), 9},
        {ObjAttrValue::Make(ObjAttrValue::T_FLOAT, -3.0f), 0},
        {ObjAttrValue::MakeText("12"), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.id, ObjAttrValueToU64(c.value)) << "type " << int(c.value.m_type);
    EXPECT_EQ(0u, ObjAttrValueToU64(ObjAttrs().Get(64))) << "an absent key";
}

// Returns a player that the caller owns until AddViewFish takes it over; the tests never delete
// one themselves.
Player* Fish(uint64_t id)
{
    auto* p = new Player(KIND_PLAYER);
    p->SetGUID(id);
    return p;
}

// Reuses the game, session and data model, since leaving a team and leaving the view are tied
// together.
class WaitingRoomViewModelTest : public DataFromServerTest {};

TEST_F(WaitingRoomViewModelTest, AReplacedFishMovesToTheEndAndTheOldPlayerIsFreed)
{
    WaitingRoomViewModel* view = WaitingRoomViewModel::newInstance();
    view->AddViewFish(Fish(1), false);
    view->AddViewFish(Fish(2), false);
    // A second player object with the id of the first. Adding it removes the old entry and appends
    // the new one, so the order turns from 1, 2 into 2, 1.
    Player* newer = Fish(1);
    view->AddViewFish(newer, false);
    ASSERT_EQ(2u, view->Count());
    EXPECT_EQ(2u, view->Entries()[0]->GetId());
    EXPECT_EQ(newer, view->GetViewFish(1));
    EXPECT_FLOAT_EQ(1.5f, newer->m_unitSpeed) << "idle animations run faster in the room";
    EXPECT_EQ(nullptr, view->GetViewModel(1)) << "a fish without a model";
    EXPECT_EQ(nullptr, view->GetViewModel(5));

    // Handing the same player in again keeps it alive.
    view->AddViewFish(newer, false);
    // Replacing must compare the pointers before freeing the old player, or the view would be left
    // with a deleted one here.
    EXPECT_EQ(newer, view->GetViewFish(1));
    EXPECT_EQ(2u, view->Count());

    view->RemoveViewFish(99);
    EXPECT_EQ(2u, view->Count());
    // Neither fish has a model, so resetting and updating must cope with entries that have nothing
    // to draw.
    view->ResetRotation();
    view->UpdateViewFish(33);
    view->Clear();
    EXPECT_EQ(0u, view->Count());
}

TEST_F(WaitingRoomViewModelTest, AMemberLeavingOurTeamTakesItsFishFromTheView)
{
    WaitingRoomViewModel* view = WaitingRoomViewModel::newInstance();
    view->AddViewFish(Fish(11), false);
    view->AddViewFish(Fish(12), false);
    view->AddViewFish(Fish(13), false);
    data->UpdateOurTeamInfo(Team(1, {"me", "b"}));
    vkrn::User b = User("b");
    // Attribute 21 tells which fish belongs to the user. The view knows fish by guid and not by
    // user id, so 12 is what links b to the middle one.
    b.m_attrs[21] = ObjAttrValue::Make(ObjAttrValue::T_UINT64, uint64_t(12));
    data->RemoveTeamMember(b);
    EXPECT_EQ((std::vector<std::string>{"me"}), Ids(data->m_ourTeam));
    ASSERT_EQ(2u, view->Count());
    // The remaining fish keep their order.
    EXPECT_EQ(11u, view->Entries()[0]->GetId());
    EXPECT_EQ(13u, view->Entries()[1]->GetId());
}

} // namespace datafromserver_test
