/*
 * Drives the client's guild calls and guild pushes against a scripted server and checks both
 * directions: the bytes a call puts on the wire, and the state and observer events a pushed packet
 * leaves behind. Requests are fetched back by opcode with Request and decoded in wire order, while
 * replies are composed with Body and injected with Send. Settle has to run between a Send and the
 * checks on its effect. Tests that need a guild first push guild 50 through JoinGuild, and clear
 * the observer when just their own events matter.
 */
#include "SocialTestKit.h"

#include "vkrn_client/GuildOperations.h"

#include <functional>

using socialtest::Body;
using socialtest::LobbyBodyReader;

namespace {

class GuildOpsTest : public socialtest::LoggedInTest {
protected:
    static GUILD MakeGuild(uint32_t id, int32_t memberCount)
    {
        // The logo starts as old.png so that a later logo notification shows as a change. The
        // count is what the record claims and need not match the member records sent beside it.
        GUILD g;
        g.id = id;
        g.name = "Reef";
        g.member_count = memberCount;
        g.logo = "old.png";
        return g;
    }
    // The current user's guild 50: the current user (title 1), 201 (title 4,
    // offline) and 202 (title 2, online).
    void JoinGuild()
    {
        Body b;
        // The record claims 9 members, but the 3 after it is the number of member records that
        // really follow, so tests can tell the claimed count from a counted one.
        b.Rec(MakeGuild(50, 9)).U32(3);
        b.Member("10001", "Me", 1).Member("201", "Ann", 4, 0).Member("202", "Bob", 2, 1);
        ASSERT_TRUE(Send(0x4101, b));
        ASSERT_TRUE(Settle());
    }
    bool Notify(const std::string& acting, uint32_t kind, const std::string& target, int32_t p1, int32_t p2,
                int32_t result = 0, const std::string& text = "")
    {
        // The fields go out in wire order: acting id, kind, target id, two signed parameters,
        // result, text. Settling is left to the caller, so several notifications can be queued and
        // then checked together.
        Body b;
        b.Id(acting).U32(kind).Id(target).I32(p1).I32(p2).I32(result).Str(text);
        return Send(0x4102, b);
    }
    // Hands out the cache's own mutable user, which lets a test preset a field such as m_state and
    // see how the next notification changes it.
    vkrn::User* Member(const char* id) { return client.GetUserCache()._GetUser(id); }
};


TEST_F(GuildOpsTest, OperationRequestsOnTheWire)
{
    struct Row {
        std::function<int()> call;
        uint32_t kind;
        std::string target;
        // Unsigned because the values are compared as read off the wire: the -3 given to
        // ApplyJoinGuild is expected as 0xFFFFFFFD, its two's complement.
        uint32_t p1, p2;
        std::string text;
    } rows[] = {
        {[&] { return client.ChangeGuildMaster("301"); }, 1, "301", 0, 0, ""},
        {[&] { return client.GuildInvite("302"); }, 2, "302", 0, 0, ""},
        // No guild yet: p1 is 0.
        {[&] { return client.ApproveGuildApplication("303", true); }, 3, "303", 0, 1, ""},
        {[&] { return client.KickGuildMember("304", nullptr); }, 4, "304", 0, 0, ""},
        {[&] { return client.LeaveGuild("bye"); }, 5, "", 0, 0, "bye"},
        {[&] { return client.UpgradeGuildTitle("305", 2); }, 6, "305", 2, 0, ""},
        {[&] { return client.DegradeGuildTitle("306", 1); }, 7, "306", 1, 0, ""},
        {[&] { return client.ChatInGuild("hello"); }, 8, "", 0, 0, "hello"},
        {[&] { return client.ModifyGuildStr(1, "notice"); }, 0x102, "", 1, 0, "notice"},
        {[&] { return client.ModifyGuildLogo("logo.png"); }, 0x103, "", 0, 0, "logo.png"},
        {[&] { return client.AcceptGuildInvatation(88, "307", false); }, 0x301, "307", 88, 0, ""},
        {[&] { return client.ApplyJoinGuild(89, -3, "me"); }, 0x302, "", 89, 0xFFFFFFFDu, "me"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.kind);
        // Each request is read back before the next call is made, since the rows share opcode
        // 0x1271 and differ in the kind inside the body.
        EXPECT_EQ(r.call(), 1);
        std::vector<uint8_t> body;
        ASSERT_TRUE(Request(0x1271, body));
        LobbyBodyReader rd(body);
        // The parameters start at 9, which no row expects, so a value that was not read cannot
        // pass for an expected 0.
        uint32_t kind = 0, p1 = 9, p2 = 9;
        std::string target, text;
        ASSERT_TRUE(rd.U32(kind) && rd.UserId(target) && rd.U32(p1) && rd.U32(p2) && rd.Str(text));
        // Nothing may follow the text, so an added trailing field fails here even when the known
        // fields are right.
        EXPECT_EQ(rd.Remaining(), 0u);
        EXPECT_EQ(kind, r.kind);
        EXPECT_EQ(target, r.target);
        EXPECT_EQ(p1, r.p1);
        EXPECT_EQ(p2, r.p2);
        EXPECT_EQ(text, r.text);
    }
    // Without a game-server session nothing is created.
    EXPECT_EQ(client.CreateGuild(MakeGuild(0, 0)), 0);
}

TEST_F(GuildOpsTest, GuildServiceRequestsCarryTheCurrentUser)
{
    // A null filter goes out as an empty string, which is what the first pass of the loop expects.
    EXPECT_EQ(client.GetGuildList(20, 10, nullptr), 1);
    EXPECT_EQ(client.GetGuildList(0, 5, "Ree"), 1);
    EXPECT_EQ(client.GetGuildDetail(77), 1);
    EXPECT_EQ(client.GetGuildApplicationCount(), 1);
    EXPECT_EQ(client.GetGuildApplications(), 1);
    for (const char* filter : {"", "Ree"}) {
        std::vector<uint8_t> body;
        // Both list requests carry 0x1401 and come back in the order they were sent, so the loop's
        // filters have to keep the order of the two calls.
        ASSERT_TRUE(Request(0x1401, body));
        LobbyBodyReader rd(body);
        std::string me, name;
        uint32_t first = 0, count = 0;
        ASSERT_TRUE(rd.UserId(me) && rd.U32(first) && rd.U32(count) && rd.Str(name));
        EXPECT_EQ(me, "10001");
        EXPECT_EQ(name, filter);
        EXPECT_EQ(first, *filter ? 0u : 20u);
        EXPECT_EQ(count, *filter ? 5u : 10u);
    }
    std::vector<uint8_t> body;
    ASSERT_TRUE(Request(0x1404, body));
    std::string me;
    uint32_t gid = 0;
    LobbyBodyReader rd(body);
    ASSERT_TRUE(rd.UserId(me) && rd.U32(gid));
    EXPECT_EQ(gid, 77u);
    // The two application requests carry the user id and nothing more, hence the check that no
    // bytes remain.
    for (uint16_t op : {0x1403, 0x1402}) {
        ASSERT_TRUE(Request(op, body));
        LobbyBodyReader r(body);
        ASSERT_TRUE(r.UserId(me));
        EXPECT_EQ(me, "10001");
        EXPECT_EQ(r.Remaining(), 0u);
    }
}

TEST_F(GuildOpsTest, OwnGuildPushFillsTheMembers)
{
    JoinGuild();
    // One push gives one event, even though three member records came with it.
    EXPECT_EQ(obs.events, (std::vector<std::string>{"OnGuildInfoUpdate 50"}));
    // The current user belongs to the member set as well, and the title from his own record is
    // applied to him.
    EXPECT_EQ(client.GuildMembers(), (std::set<_UserId>{"10001", "201", "202"}));
    EXPECT_EQ(client.GetCurUser().GetGuildId(), 50u);
    EXPECT_EQ(client.GetCurUser().GetTitle(), 1u);
    ASSERT_NE(Member("201"), nullptr);
    EXPECT_EQ(Member("201")->GetGuildId(), 50u);
    EXPECT_EQ(Member("201")->GetTitle(), 4u);
    EXPECT_EQ(client.GetCurUserGuild()->id, 50u);

    // Approving now names the guild.
    EXPECT_EQ(client.ApproveGuildApplication("303", false), 1);
    std::vector<uint8_t> body;
    ASSERT_TRUE(Request(0x1271, body));
    LobbyBodyReader rd(body);
    uint32_t kind = 0, p1 = 0, p2 = 9;
    std::string target;
    ASSERT_TRUE(rd.U32(kind) && rd.UserId(target) && rd.U32(p1) && rd.U32(p2));
    // In the request table the same call sent 0 here; with a guild known it sends 50. The false
    // argument travels as p2 = 0.
    EXPECT_EQ(p1, 50u);
    EXPECT_EQ(p2, 0u);
}

TEST_F(GuildOpsTest, NotificationsChangeTheGuildState)
{
    JoinGuild();
    obs.Clear();
    // Raise and lower titles, exchange the master's title, rename a title, change texts and counters.
    ASSERT_TRUE(Notify("10001", 6, "201", 2, 0));  // 4 -> 2
    // Title numbers fall as rank rises, and p1 is the number of steps: 201 went up from 4 to 4 - 2
    // = 2, and 202 goes down from 2 to 2 + 1 = 3. The exchange after it depends on this order, as
    // it gives 202 the master's 1 and the current user the 3.
    ASSERT_TRUE(Notify("10001", 7, "202", 1, 0));  // 2 -> 3
    ASSERT_TRUE(Notify("10001", 1, "202", 0, 0));  // me 1 <-> 202 3
    // Here p1 is a slot and the text its new content, so "Elder" lands in titles[2]. The five
    // titles are numbered 0 to 4, so the 5 in the next call names none of them.
    ASSERT_TRUE(Notify("", 0x101, "", 2, 0, 0, "Elder"));
    ASSERT_TRUE(Notify("", 0x101, "", 5, 0, 0, "Bad"));
    ASSERT_TRUE(Notify("", 0x102, "", 1, 0, 0, "Rules"));
    ASSERT_TRUE(Notify("", 0x102, "", 2, 0, 0, "Bad"));
    ASSERT_TRUE(Notify("", 0x1001, "", 3, 42));
    ASSERT_TRUE(Notify("", 0x1002, "", 9, 43)); // no ninth counter: ignored
    // The kinds use the parameters differently: 0x1003 takes the limit from p2 alone, while 0x1005
    // stores p1 as the rank and p2 as the score.
    ASSERT_TRUE(Notify("", 0x1003, "", 0, 60));
    ASSERT_TRUE(Notify("", 0x1005, "", 7, 700));
    ASSERT_TRUE(Notify("", 0x1101, "201", 2, 99));
    ASSERT_TRUE(Notify("", 0x201, "201", 0, 0, 0, "motto"));
    ASSERT_TRUE(Notify("", 0x103, "", 0, 0, 0, "new.png"));
    // The result of 5 is what refuses it; applied, it would have taken 201 from 2 to 1.
    ASSERT_TRUE(Notify("999", 6, "201", 1, 0, 5)); // refused: nothing changes
    // Steps that leave the five titles are not applied.
    ASSERT_TRUE(Notify("10001", 6, "201", 3, 0));
    // 201 stands at 2 here. Raising by 3 would give -1, lowering by 3 gives 5 and raising by -5
    // gives 7; each lies outside 0 to 4, so the title is still 2 at the end.
    ASSERT_TRUE(Notify("10001", 7, "201", 3, 0));
    ASSERT_TRUE(Notify("10001", 6, "201", -5, 0));
    ASSERT_TRUE(Settle());

    EXPECT_EQ(Member("201")->GetTitle(), 2u);
    EXPECT_EQ(Member("202")->GetTitle(), 1u);
    EXPECT_EQ(client.GetCurUser().GetTitle(), 3u);
    GUILD* g = client.GetCurUserGuild();
    EXPECT_EQ(g->titles[2].title_name, "Elder");
    EXPECT_EQ(g->texts[1], "Rules");
    EXPECT_EQ(g->values[3], 42);
    EXPECT_EQ(g->member_limit, 60);
    EXPECT_EQ(g->trophy_rank_b, 7);
    EXPECT_EQ(g->trophy_score_b, 700);
    EXPECT_EQ(g->logo, "new.png");
    EXPECT_EQ(Member("201")->GetGuildMemberAttr(2), 99);
    ASSERT_NE(Member("201")->GetMember(), nullptr);
    EXPECT_EQ(Member("201")->GetMember()->texts[0], "motto");
    // Every notification reaches the observers; the logo change also as a guild update.
    size_t notifies = 0;
    for (const auto& c : obs.calls)
        notifies += c.name == "OnGuildNotify";
    // The 18 counts each Notify call of this test, so refused and ignored notifications are
    // reported too although they change no state.
    EXPECT_EQ(notifies, 18u);
    // 259 is the kind 0x103 in decimal, and the double spaces are the empty acting and target ids.
    const std::string logoLine = "OnGuildNotify 0  259  0 0 new.png";
    auto it = std::find(obs.events.begin(), obs.events.end(), logoLine);
    ASSERT_NE(it, obs.events.end());
    // The line after the logo event is read next, so it has to exist first. The guild update must
    // follow the logo notification directly.
    ASSERT_NE(it + 1, obs.events.end());
    EXPECT_EQ(*(it + 1), "OnGuildInfoUpdate 50");
}

TEST_F(GuildOpsTest, MembersLeaveAndComeOnline)
{
    JoinGuild();
    obs.Clear();
    // For kind 5 the acting user is the one who leaves; the target stays empty.
    ASSERT_TRUE(Notify("201", 5, "", 0, 0, 0, "bye"));
    ASSERT_TRUE(Settle());
    EXPECT_EQ(client.GuildMembers(), (std::set<_UserId>{"10001", "202"}));
    // The count follows the two members left in the set. Subtracting one from the pushed 9 would
    // have given 8.
    EXPECT_EQ(client.GetCurUserGuild()->member_count, 2);

    // 202 goes offline, then online again with flags 0x11.
    ASSERT_TRUE(Notify("202", 0x403, "", 0, 0));
    ASSERT_TRUE(Settle());
    EXPECT_FALSE(Member("202")->IsOnline());
    // A flag outside the 0x11 of the notification is preset to show that the flags are added to
    // the state, not written over it: 0x02 | 0x11 = 0x13.
    Member("202")->m_state = 0x02;
    ASSERT_TRUE(Notify("202", 0x402, "", 0, 0));
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Member("202")->m_state, 0x13);

    // A member without any state flag is asked for afresh.
    Member("202")->m_state = 0;
    ASSERT_TRUE(Notify("202", 0x402, "", 0, 0));
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Member("202")->m_state, 0x11);
    std::vector<uint8_t> body;
    ASSERT_TRUE(Request(0x1281, body));
    std::string id;
    LobbyBodyReader(body).UserId(id);
    EXPECT_EQ(id, "202");

    // Kicked out: the guild id and the member set go, the cached record stays.
    ASSERT_TRUE(Notify("202", 4, "10001", 0, 0));
    ASSERT_TRUE(Settle());
    EXPECT_EQ(client.GetCurUser().GetGuildId(), 0u);
    EXPECT_TRUE(client.GuildMembers().empty());
    EXPECT_NE(client.GetGuild(50), nullptr);
}

TEST_F(GuildOpsTest, ReportWantedIsSentOnceAfterTheNextJoin)
{
    ASSERT_TRUE(Notify("", 0x404, "", 0, 0));
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(client.IsGuildReportPending());
    // The first call sends the report and clears the pending mark, so the second finds nothing to
    // do and returns 0. The report travels as kind 0x405 of the common guild request.
    EXPECT_EQ(client.SendGuildReportIfPending(), 1);
    EXPECT_EQ(client.SendGuildReportIfPending(), 0);
    std::vector<uint8_t> body;
    ASSERT_TRUE(Request(0x1271, body));
    uint32_t kind = 0;
    LobbyBodyReader(body).U32(kind);
    EXPECT_EQ(kind, 0x405u);
}

TEST_F(GuildOpsTest, DetailReplyDeliversTemporaryMembers)
{
    Body b;
    // The reply starts with the result 0, then the guild record claiming 12 members, then four
    // member records, two of them with id 401.
    b.I32(0).Rec(MakeGuild(70, 12)).U32(4);
    // The same member twice: the later record wins.
    b.Member("401", "A", 4).Member("402", "B", 3).Member("403", "C", 2).Member("401", "A2", 1);
    ASSERT_TRUE(Send(0x4109, b));
    ASSERT_TRUE(Settle());
    ASSERT_EQ(obs.detailMembers.size(), 1u);
    const auto& members = obs.detailMembers[0];
    ASSERT_EQ(members.size(), 3u);
    for (const auto& [id, user] : members)
        EXPECT_EQ(user.GetGuildId(), 70u) << id.c_str();
    EXPECT_EQ(members.at("401").m_name, "A2");
    EXPECT_EQ(members.at("401").GetTitle(), 1u);
    // The observer's copy of the guild carries the number of distinct members delivered, 3, while
    // the cached record keeps the 12 that was sent.
    EXPECT_EQ(obs.detailGuilds[0].member_count, 3);
    ASSERT_NE(client.GetGuild(70), nullptr);
    EXPECT_EQ(client.GetGuild(70)->member_count, 12);
    // The delivered users belong to the callback alone: neither the user cache nor the current
    // user's member set takes them in.
    EXPECT_EQ(client.GetUserCache().GetUser("401"), nullptr);
    EXPECT_TRUE(client.GuildMembers().empty());
    EXPECT_EQ(obs.Names(), (std::vector<std::string>{"OnGuildInfoUpdate", "OnGetGuildDetailRet"}));
}

TEST_F(GuildOpsTest, ListsCountsInvitationsAndMemberPushes)
{
    JoinGuild();
    obs.Clear();
    GUILD_BRIEF_INFO brief;
    brief.id = 61;
    brief.name = "Kelp";
    Body list;
    // The 20 and 57 reach the event unchanged, followed by one list record. The left-out filter is
    // heard as an empty name, which shows as two spaces.
    list.U32(20).U32(57).U32(1).Rec(brief); // no trailing name filter
    ASSERT_TRUE(Send(0x4105, list));
    ASSERT_TRUE(Send(0x4108, Body().U32(4)));
    GUILD_APPLICATION_INFO app;
    app.applicant = "501";
    ASSERT_TRUE(Send(0x4106, Body().U32(1).Rec(app)));
    GuildInvitation inv;
    inv.inviter = "502";
    ASSERT_TRUE(Send(0x4103, Body().U32(1).Rec(inv)));
    ASSERT_TRUE(Send(0x4104, Body().Member("203", "Cid", 4)));
    // An update for someone outside the guild changes nothing; one for a member does.
    GUILD_MEMBER outsider;
    outsider.id = "999";
    outsider.title = 1;
    ASSERT_TRUE(Send(0x4107, Body().Rec(outsider)));
    GUILD_MEMBER ann;
    ann.id = "201";
    ann.title = 3;
    ASSERT_TRUE(Send(0x4107, Body().Rec(ann)));
    ASSERT_TRUE(Settle());
    // Seven packets give five events: neither of the two 0x4107 member updates is announced, not
    // even the one for 201 that is applied.
    EXPECT_EQ(obs.events,
              (std::vector<std::string>{"OnGetGuildListRet 0 20 57  {}", "OnGetGuildApplicationCountRet 0 4",
                                        "OnGetGuildApplicationsListRet 0 {}", "OnGuildInvitation {}",
                                        "OnGuildAddMember {}"}));
    EXPECT_EQ(client.GuildMembers().count("203"), 1u);
    // Three members from the join plus the pushed 203 make 4.
    EXPECT_EQ(client.GetCurUserGuild()->member_count, 4);
    EXPECT_EQ(Member("203")->GetGuildId(), 50u);
    ASSERT_EQ(obs.addedMembers.size(), 1u);
    EXPECT_EQ(obs.addedMembers[0].m_name, "Cid");
    EXPECT_EQ(client.GetUserCache().GetUser("999"), nullptr);
    EXPECT_EQ(Member("201")->GetTitle(), 3u);
}

} // namespace
