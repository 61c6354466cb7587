/*
 * Checks how guild records are written to and read from packets, and how the shared guild cache
 * asks for, stores and ages them. The records laid out by hand start with a uint32 end offset
 * counted from the packet start; it lets a reader keep defaults for fields an older writer lacks
 * and skip those a newer one added. The cache tests run on a clock moved by hand. That clock is
 * set before the client is made, because the cache comes into being with the first client and goes
 * with the last.
 */
#include "base/network/NetPacket.h"
#include "vkrn_client/GuildCache.h"
#include "vkrn_client/GuildRecords.h"
#include "vkrn_client/vkrn_client.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <string>

namespace {

// Little-endian body bytes.
struct Bytes {
    // The bytes so far. Each writer appends and returns the object, so calls chain in wire order,
    // and s.size() is the offset of the next field.
    std::string s;
    template <class T>
    Bytes& put(T v)
    {
        char b[sizeof(T)];
        std::memcpy(b, &v, sizeof(T));
        s.append(b, sizeof(T));
        return *this;
    }
    // A two-byte count and the characters without a terminator: "Reef" takes 6 bytes.
    Bytes& text(const std::string& t)
    {
        put<uint16_t>(uint16_t(t.size()));
        s += t;
        return *this;
    }
    // Unlike text, the count includes the terminator: "10023" is written as count 6 and six bytes.
    Bytes& uid(const std::string& t)
    {
        put<uint16_t>(uint16_t(t.size() + 1));
        s += t;
        s.push_back('\0');
        return *this;
    }
    // Fills in a uint32 end offset (relative to the packet start) at `at`.
    void end(size_t at, uint32_t value) { std::memcpy(&s[at], &value, 4); }
};

void Load(CNetPacket<256>& p, const std::string& bytes)
{
    // Clears earlier content first, so that one packet can be loaded several times and is read
    // from its start.
    p.Reset();
    p.Append(bytes.data(), bytes.size());
}

uint32_t g_now = 1000;
uint32_t FakeClock() { return g_now; }

} // namespace

TEST(GuildRecordsTest, BriefFromOlderWriterKeepsDefaultsAfterRefUser)
{
    Bytes b;
    // The leading 0 holds the place of the end offset, which is known only when the record is
    // complete.
    b.put<uint32_t>(0).put<uint32_t>(77).text("Reef").put<int64_t>(5);
    for (int i = 0; i < 8; ++i)
        b.put<int32_t>(i + 1);
    b.put<int32_t>(30).put<int32_t>(12).text("logo.png").uid("10023");
    // Has to come before the marker is appended, so that the record ends right after ref_user and
    // the marker lies outside it.
    b.end(0, uint32_t(b.s.size()));
    b.put<uint32_t>(0xDEADBEEF); // the next field of the packet

    CNetPacket<256> p;
    Load(p, b.s);
    GUILD_BRIEF_INFO g;
    g.unpack(p);
    EXPECT_EQ(g.id, 77u);
    EXPECT_EQ(g.name, "Reef");
    EXPECT_EQ(g.stamp, 5);
    EXPECT_EQ(g.values[0], 1);
    EXPECT_EQ(g.values[7], 8);
    EXPECT_EQ(g.member_limit, 30);
    EXPECT_EQ(g.member_count, 12);
    EXPECT_EQ(g.logo, "logo.png");
    EXPECT_STREQ(g.ref_user.c_str(), "10023");
    EXPECT_EQ(g.rank_stamp, 0);
    EXPECT_EQ(g.rank, 0);
    EXPECT_EQ(g.label, "");
    EXPECT_EQ(g.trophy_score_b, 0);
    uint32_t next = 0;
    p >> next;
    // A reader that went on to look for rank_stamp and the later fields would have eaten into the
    // marker.
    EXPECT_EQ(next, 0xDEADBEEFu);
}

TEST(GuildRecordsTest, BriefWithUnknownTrailingFieldsEndsAtItsEndOffset)
{
    GUILD_BRIEF_INFO out;
    out.id = 9;
    out.name = "Kelp";
    out.rank = 3;
    out.label = "L";
    out.label_value = -7;
    out.trophy_rank_a = 1;
    out.trophy_score_b = 44;
    CNetPacket<256> p;
    out.pack(p);
    // A newer writer appended 6 bytes: patch the end offset.
    uint32_t end = p.Size() + 6;
    std::memcpy(p.Data(), &end, 4);
    p.Append("NEWFLD", 6);
    p << uint32_t(0x01020304);

    GUILD_BRIEF_INFO in;
    in.unpack(p);
    // The reader jumps to the end offset instead of stopping after the last field it knows, which
    // leaves only the 4 marker bytes unread.
    EXPECT_EQ(p.PosRead(), end);
    EXPECT_EQ(in.name, "Kelp");
    EXPECT_EQ(in.rank, 3);
    EXPECT_EQ(in.label, "L");
    EXPECT_EQ(in.label_value, -7);
    EXPECT_EQ(in.trophy_rank_a, 1);
    EXPECT_EQ(in.trophy_score_b, 44);
}

TEST(GuildRecordsTest, AllRecordsRoundTrip)
{
    GUILD g;
    g.id = 5;
    g.name = "Abyss";
    g.stamp = -2;
    g.member_limit = 80;
    g.game_id = 1001;
    g.ref_user2 = "42";
    g.titles[0] = {"Master", 0xFF, 7};
    g.titles[4] = {"Fish", 0x2, 1};
    g.texts[0] = "hello";
    g.texts[1] = "second";
    g.cached_at = 123; // local only

    GUILD_MEMBER m;
    m.id = "31";
    m.title = 2;
    m.join_time = -1;
    m.attrs[3] = 9;
    m.texts[1] = "t";
    // Does not fit in 32 bits, so a narrowed stamp would come back as 0.
    m.stamp = 1LL << 40;

    GuildMemberInfo mi;
    mi.member = m;
    mi.basic.m_name = "Nemo";
    mi.basic.m_gender = 2;
    mi.state = 0x21;

    GUILD_APPLICATION_INFO app;
    app.applicant = "55";
    app.apply_time = 1700000000;
    app.apply_value = -3;
    app.message = "let me in";
    app.basic.m_portrait = "http://p";

    GuildInvitation inv;
    inv.guild = g;
    inv.invite_time = 17;
    inv.inviter = "66";

    CNetPacket<256> p;
    // Written back to back: a record that reads one byte too many or too few spoils those after
    // it. The later ones also start away from offset 0, while their end offsets still count from
    // the packet start.
    p << g << mi << app << inv;

    GUILD g2;
    GuildMemberInfo mi2;
    GUILD_APPLICATION_INFO app2;
    GuildInvitation inv2;
    p >> g2 >> mi2 >> app2 >> inv2;
    EXPECT_EQ(p.Remaining(), 0u);

    EXPECT_EQ(g2.name, "Abyss");
    EXPECT_EQ(g2.stamp, -2);
    EXPECT_EQ(g2.member_limit, 80);
    EXPECT_EQ(g2.game_id, 1001u);
    EXPECT_STREQ(g2.ref_user2.c_str(), "42");
    EXPECT_EQ(g2.titles[0].title_name, "Master");
    EXPECT_EQ(g2.titles[0].rights, 0xFF);
    EXPECT_EQ(g2.titles[4].title_value, 1);
    EXPECT_EQ(g2.texts[1], "second");
    // The 123 set before packing does not travel; the time of caching belongs to the receiver.
    EXPECT_EQ(g2.cached_at, 0u);

    EXPECT_STREQ(mi2.member.id.c_str(), "31");
    EXPECT_EQ(mi2.member.title, 2u);
    EXPECT_EQ(mi2.member.join_time, -1);
    EXPECT_EQ(mi2.member.attrs[3], 9);
    EXPECT_EQ(mi2.member.stamp, 1LL << 40);
    EXPECT_EQ(mi2.basic.m_name, "Nemo");
    EXPECT_EQ(mi2.state, 0x21);

    EXPECT_EQ(app2.apply_time, 1700000000);
    EXPECT_EQ(app2.apply_value, -3);
    EXPECT_EQ(app2.message, "let me in");
    EXPECT_EQ(app2.basic.m_portrait, "http://p");

    EXPECT_EQ(inv2.guild.name, "Abyss");
    EXPECT_EQ(inv2.invite_time, 17);
    EXPECT_STREQ(inv2.inviter.c_str(), "66");
}

TEST(GuildRecordsTest, MemberWireLayoutAndNegativeJoinTime)
{
    GUILD_MEMBER m;
    m.id = "7";
    m.title = 1;
    m.join_time = -1;
    CNetPacket<256> p;
    m.pack(p);
    Bytes want;
    want.put<uint32_t>(0).uid("7").put<uint32_t>(1);
    // join_time takes eight bytes and keeps its sign. A zero-extended 32-bit -1 would give four
    // 0xFF bytes and then four zeros.
    want.put<uint8_t>(0xFF).put<uint8_t>(0xFF).put<uint8_t>(0xFF).put<uint8_t>(0xFF);
    want.put<uint8_t>(0xFF).put<uint8_t>(0xFF).put<uint8_t>(0xFF).put<uint8_t>(0xFF);
    for (int i = 0; i < 4; ++i)
        want.put<int32_t>(0);
    want.text("").text("").put<int64_t>(0);
    // The offset counts itself: 4 + 4 for the id + 4 title + 8 join time + 16 attributes + 4 for
    // two empty texts + 8 stamp = 48.
    want.end(0, uint32_t(want.s.size()));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(p.Data()), p.Size()), want.s);
}

TEST(GuildRecordsTest, MemberDefaultsAndChangeMarks)
{
    // The default join time is the current time, so it is checked against a reading before and one
    // after construction.
    time_t before = time(nullptr);
    GUILD_MEMBER m;
    EXPECT_EQ(m.title, 4u);
    EXPECT_GE(m.join_time, int32_t(before));
    EXPECT_LE(m.join_time, int32_t(time(nullptr)));
    EXPECT_EQ(m.changed, 0u);

    // Setting the value already held, here the default 4, leaves no change mark.
    EXPECT_EQ(m.SetTitle(4), 4u);
    EXPECT_EQ(m.changed, 0u);
    EXPECT_EQ(m.SetTitle(2), 2u);
    EXPECT_EQ(m.changed, 0x1u);
    // Text 0 marks 0x2 and text 1 marks 0x4, so with the title's 0x1 this gives 0x5. An equal text
    // or an index of 2 adds nothing.
    m.SetStr(1, "new");
    EXPECT_EQ(m.changed, 0x5u);
    m.SetStr(1, "new");
    m.SetStr(2, "ignored");
    EXPECT_EQ(m.changed, 0x5u);
    m.SetStr(0, "x");
    EXPECT_EQ(m.changed, 0x7u);
}

TEST(GuildRecordsTest, HostileBytesNeverReadPastTheBuffer)
{
    GuildInvitation inv;
    // A long name, nested inside the invitation's guild, makes many of the prefixes below end in
    // the middle of a text.
    inv.guild.name = std::string(300, 'n');
    inv.guild.logo = "logo";
    inv.inviter = "12345678901";
    CNetPacket<256> full;
    inv.pack(full);
    std::string bytes(reinterpret_cast<const char*>(full.Data()), full.Size());

    // Every prefix: the reader stops at the buffer's end.
    for (size_t n = 0; n <= bytes.size(); ++n) {
        CNetPacket<256> p;
        Load(p, bytes.substr(0, n));
        GuildInvitation r;
        r.unpack(p);
        EXPECT_LE(p.PosRead(), p.Size());
    }

    // An end offset far past the buffer and a user id count above 11.
    Bytes b;
    // The id announces 200 bytes and 5 follow. The += works on the raw string, so "12345" gets no
    // count of its own.
    b.put<uint32_t>(0xFFFFFFF0u).put<uint16_t>(200).s += "12345";
    CNetPacket<256> p;
    Load(p, b.s);
    GUILD_MEMBER m;
    // Set beforehand to show that a rejected id leaves the old value in place instead of clearing
    // it.
    m.id = "9";
    m.unpack(p);
    EXPECT_STREQ(m.id.c_str(), "9");
    // The read position is held at the packet's 11 bytes instead of following the offset
    // 0xFFFFFFF0.
    EXPECT_EQ(p.PosRead(), p.Size());

    // A text count larger than what remains leaves the text empty.
    Bytes t;
    // The count 0xFFFF announces 65535 characters and 3 are there. The end offset of 0 does not
    // stop the id from being read.
    t.put<uint32_t>(0).put<uint32_t>(3).put<uint16_t>(0xFFFF).s += "abc";
    Load(p, t.s);
    GUILD_BRIEF_INFO g;
    g.unpack(p);
    EXPECT_EQ(g.id, 3u);
    EXPECT_EQ(g.name, "");
}

class GuildCacheTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_now = 1000;
        // Comes before the client, so that no record is stamped with real time.
        vkrn::SetCacheClock(&FakeClock);
        client = std::make_unique<vkrn::vkrn_client>(false);
        cache = vkrn::GuildCacheManager::s_instance.get();
        ASSERT_NE(cache, nullptr);
    }
    void TearDown() override
    {
        // The cache goes with the last client, so it is gone before the clock is put back. The raw
        // cache pointer is invalid from here on.
        client.reset();
        vkrn::SetCacheClock(nullptr);
    }
    // Sets only id and name; the other fields keep their defaults, so a test changes just what it
    // is about.
    static GUILD Make(uint32_t id, const char* name)
    {
        GUILD g;
        g.id = id;
        g.name = name;
        return g;
    }

    std::unique_ptr<vkrn::vkrn_client> client;
    vkrn::GuildCacheManager* cache = nullptr;
};

TEST_F(GuildCacheTest, RequestsOnceAndRefreshesAfterThirtyMinutes)
{
    // Id 0 means no guild: it gives null and must not leave a request behind.
    EXPECT_EQ(cache->GetGuild(0), nullptr);
    EXPECT_FALSE(cache->IsRequested(0));

    EXPECT_EQ(cache->GetGuild(7), nullptr);
    EXPECT_TRUE(cache->IsRequested(7));
    EXPECT_EQ(cache->GetGuild(7), nullptr);

    g_now = 5000;
    // A first record counts as a change, and its arrival clears the pending request.
    EXPECT_TRUE(cache->UpdateGuild(Make(7, "Seven")));
    EXPECT_FALSE(cache->IsRequested(7));
    // Thirty minutes are 1800000 ms. A record of exactly that age is still fresh; one millisecond
    // more makes it stale.
    g_now = 5000 + 1800000;
    vkrn::CachedGuild* g = cache->GetGuild(7);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->cached_at, 5000u);
    EXPECT_FALSE(cache->IsRequested(7));

    g_now = 5000 + 1800001;
    g = cache->GetGuild(7);
    ASSERT_NE(g, nullptr); // the stale record while it is refreshed
    EXPECT_EQ(g->name, "Seven");
    EXPECT_TRUE(cache->IsRequested(7));

    cache->ClearRequestGuild();
    EXPECT_FALSE(cache->IsRequested(7));
}

TEST_F(GuildCacheTest, FreshnessSurvivesClockWrap)
{
    g_now = 0xFFFFFF00u;
    cache->UpdateGuild(Make(3, "Wrap"));
    // The unsigned difference 0x100 - 0xFFFFFF00 wraps to 0x200, so the record is 512 ms old.
    // Comparing the two times directly would make it look far out of date.
    g_now = 0x00000100u;
    ASSERT_NE(cache->GetGuild(3), nullptr);
    EXPECT_FALSE(cache->IsRequested(3));
}

TEST_F(GuildCacheTest, OwnGuildIsNeverRequested)
{
    client->GetCurUser().m_userId = "100";
    // Makes 12 the current user's own guild. The cache then sends no request for it, whether the
    // record is missing or, as further down, ten refresh periods old.
    client->GetCurUser().SetGuildId(12);
    EXPECT_EQ(cache->GetGuild(12), nullptr);
    EXPECT_FALSE(cache->IsRequested(12));
    cache->UpdateGuild(Make(12, "Mine"));
    g_now += 10 * 1800001u;
    EXPECT_NE(cache->GetGuild(12), nullptr);
    EXPECT_FALSE(cache->IsRequested(12));
    EXPECT_STREQ(client->GetCurUserGuildName(), "Mine");
    EXPECT_EQ(client->GetCurUserGuild()->id, 12u);
}

TEST_F(GuildCacheTest, UpdateReportsOnlyIdentityChanges)
{
    // Each case changes one field of an otherwise equal record, and changed is what UpdateGuild
    // should return for it.
    struct Case {
        const char* what;
        void (*change)(GUILD&);
        bool changed;
    } cases[] = {
        {"member_count", [](GUILD& g) { g.member_count = 40; }, false},
        {"announcement", [](GUILD& g) { g.texts[0] = "news"; }, false},
        {"level", [](GUILD& g) { g.values[0] = 9; }, false},
        {"name", [](GUILD& g) { g.name = "Other"; }, true},
        {"logo", [](GUILD& g) { g.logo = "b.png"; }, true},
        {"label", [](GUILD& g) { g.label = "x"; }, true},
        {"label_value", [](GUILD& g) { g.label_value = 1; }, true},
    };
    for (const Case& c : cases) {
        GUILD base = Make(20, "Base");
        base.logo = "a.png";
        // Puts the base record back, so that the previous case's change does not leak into this
        // one. The return value depends on that case and is not checked.
        cache->UpdateGuild(base);
        GUILD next = base;
        c.change(next);
        EXPECT_EQ(cache->UpdateGuild(next), c.changed) << c.what;
        vkrn::CachedGuild* g = cache->GetGuild(20);
        ASSERT_NE(g, nullptr);
        // A return of false does not mean the update was ignored: the new fields are stored either
        // way.
        EXPECT_EQ(g->member_count, next.member_count) << c.what;
        EXPECT_EQ(g->texts[0], next.texts[0]) << c.what;
    }
}

TEST_F(GuildCacheTest, CurrentGuildPlaceholderAndMembers)
{
    client->GetCurUser().m_userId = "100";
    GUILD* none = client->GetCurUserGuild();
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->id, 0u);
    none->id = 99; // a handler writing into the stand-in
    EXPECT_EQ(client->GetCurUserGuild()->id, 0u);
    EXPECT_STREQ(client->GetCurUserGuildName(), "");

    GuildMemberInfo info;
    info.member.id = "200";
    info.member.title = 1;
    client->GetUserCache().UpdateUser(info);
    // The user cache alone does not make a member; the id must also be in GuildMembers().
    EXPECT_EQ(client->GetCurGuildMember("200"), nullptr); // cached, not a member
    client->GuildMembers().insert("200");
    vkrn::User* u = client->GetCurGuildMember("200");
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(u->GetTitle(), 1u);
    EXPECT_EQ(client->GetCurGuildMember(_UserId()), nullptr);

    client->GetCurUser().SetGuildId(12);
    // Resets the user's guild id and empties the member set, so "200" is no longer found as a
    // member.
    client->ClearGuild();
    EXPECT_EQ(client->GetCurUser().GetGuildId(), 0u);
    EXPECT_EQ(client->GetCurGuildMember("200"), nullptr);
}

TEST_F(GuildCacheTest, SecondClientSharesTheCacheAndTheLastOneDestroysIt)
{
    {
        vkrn::vkrn_client second(false);
        EXPECT_EQ(vkrn::GuildCacheManager::s_instance.get(), cache);
        // The newest client becomes the parent of the cache they share.
        EXPECT_EQ(cache->GetParent(), &second);
    }
    EXPECT_EQ(vkrn::GuildCacheManager::s_instance.get(), cache);
    // Ends the last client inside the test to see the cache go with it. The reset in TearDown then
    // finds an empty pointer and does nothing.
    client.reset();
    EXPECT_EQ(vkrn::GuildCacheManager::s_instance.get(), nullptr);
}
