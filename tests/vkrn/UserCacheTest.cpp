/*
 * Tests the user record and the client's user cache. The plain tests drive vkrn::User alone:
 * default names, staleness by age and relation, the optional guild member record, typed attributes
 * and masked updates. The fixture tests build a client whose clock reads g_now, push records
 * through UpdateUser and check where they land: the current user for id "1", a cache entry for
 * other ids. Time moves only when a test changes g_now, so ages and pruning limits can be checked
 * to the exact tick.
 */
#include "vkrn_client/GuildCache.h"
#include "vkrn_client/User.h"
#include "vkrn_client/UserCache.h"
#include "vkrn_client/vkrn_client.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Shared by the whole file, so SetUp has to reset it; a test that moved it would otherwise hand
// its time to the next one.
uint32_t g_now = 0;
uint32_t FakeClock() { return g_now; }

// Fields other than id and name keep their defaults. With USER_MASK_ALL those defaults are written
// too, which is how a test empties the attribute map.
UserInfo_V2 Record(const char* id, const char* name)
{
    UserInfo_V2 r;
    r.m_userId = id;
    r.m_name = name;
    return r;
}

class UserCacheTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_now = 50000000;
        // The fake clock goes in before the client is built, so nothing the client does from its
        // construction on sees another time.
        vkrn::SetCacheClock(&FakeClock);
        client = std::make_unique<vkrn::vkrn_client>(false);
        // The id is set by hand, without a login. From here on a record with id "1" means the
        // current user.
        client->GetCurUser().m_userId = "1";
    }
    void TearDown() override
    {
        // The client goes first, while the fake clock is still installed; then the clock is reset
        // for whatever runs next.
        client.reset();
        vkrn::SetCacheClock(nullptr);
    }
    vkrn::UserCacheManager& cache() { return client->GetUserCache(); }
    std::unique_ptr<vkrn::vkrn_client> client;
};


TEST(UserTest, DefaultNames)
{
    vkrn::User u;
    u.m_userId = "10023";
    // Still false here because the name is made lazily: the first GetName call builds it from the
    // id and stores it.
    EXPECT_FALSE(u.IsDefaultName());
    EXPECT_STREQ(u.GetName(), "KQV10023");
    EXPECT_TRUE(u.IsDefaultName());
    u.m_userId = "777"; // generated once, kept
    EXPECT_STREQ(u.GetName(), "KQV10023");

    vkrn::User nobody;
    EXPECT_STREQ(nobody.GetName(), "");
    EXPECT_TRUE(vkrn::User::GetDefaultUserName(_UserId()).empty());

    // The rule is a case-sensitive "KQV" followed directly by a digit. What comes after that digit
    // is not looked at, so "KQV9xyz" counts as default while "KQVa1" does not.
    struct {
        const char* text;
        bool isDefault;
    } cases[] = {{nullptr, false}, {"KQV", false}, {"KQV1", true}, {"KQVa1", false},
                 {"kqv12", false}, {"KQV9xyz", true}, {"Nemo", false}};
    for (const auto& c : cases)
        EXPECT_EQ(vkrn::User::IsDefaultUserName(c.text), c.isDefault) << (c.text ? c.text : "null");
}

TEST(UserTest, StalenessByRelationAndAge)
{
    vkrn::User u;
    u.m_updateTime = 1000;
    EXPECT_TRUE(u.NeedUpdate(1000)); // flagged at creation
    u.m_needUpdate = false;
    // The limit is exclusive: an age of exactly 300000 is still fresh, one tick more is stale.
    EXPECT_FALSE(u.NeedUpdate(1000 + 300000));
    EXPECT_TRUE(u.NeedUpdate(1000 + 300001));
    // Friends and blacklisted users get a longer limit: at 3600000, twelve times the age that
    // makes other users stale, they still need no update.
    u.m_relation = vkrn::User::RELATION_FRIEND;
    EXPECT_FALSE(u.NeedUpdate(1000 + 3600000));
    u.m_relation = vkrn::User::RELATION_BLACK;
    EXPECT_FALSE(u.NeedUpdate(1000 + 3600000));
    u.m_relation = 2;
    u.m_updateTime = 0xFFFFFF00u; // across the clock's wrap
    // The age is an unsigned difference: 0x100 - 0xFFFFFF00 wraps to 0x200, which is 512 ticks and
    // well below the limit.
    EXPECT_FALSE(u.NeedUpdate(0x100));
}

TEST(UserTest, GuildPartWithoutAndWithMemberRecord)
{
    vkrn::User u;
    // With no member record the getters give fixed fallbacks, title 4 among them, and the setters
    // store nothing and return the same fallbacks.
    EXPECT_EQ(u.GetTitle(), 4u);
    EXPECT_EQ(u.GetJoinTime(), 0);
    EXPECT_EQ(u.GetGuildMemberAttr(0), 0);
    EXPECT_EQ(u.SetValue(0, 5), 0);
    EXPECT_EQ(u.SetTitle(1), 4u);
    EXPECT_EQ(u.SetStr(0, "x"), "");
    EXPECT_EQ(u.GetGuildId(), 0u);
    EXPECT_STREQ(u.GetGuildName(), "");

    GUILD_MEMBER m;
    m.id = "5";
    m.join_time = 1234;
    // This call creates the member record; only after it do the setters take effect and return the
    // stored value.
    u.UpdateMemberInfo(m);
    EXPECT_EQ(u.SetValue(0, 5), 5);
    // Index 4 is out of range: the write is refused and the read below gives 0, even with a record
    // present.
    EXPECT_EQ(u.SetValue(4, 5), 0);
    EXPECT_EQ(u.GetGuildMemberAttr(0), 5);
    EXPECT_EQ(u.GetGuildMemberAttr(4), 0);
    EXPECT_EQ(u.SetTitle(1), 1u);
    EXPECT_EQ(u.GetJoinTime(), 1234);
    EXPECT_EQ(u.SetStr(1, "hi"), "hi");
    // 0x5 has bits 0 and 2 set, the marks left by the accepted setter calls above.
    EXPECT_EQ(u.GetMember()->changed, 0x5u);

    // A copy owns its own member record.
    vkrn::User copy(u);
    copy.SetValue(0, 9);
    EXPECT_EQ(u.GetGuildMemberAttr(0), 5);
    EXPECT_EQ(copy.GetGuildMemberAttr(0), 9);
    vkrn::User other;
    other = copy;
    // Going through a reference makes this a real self-assignment. The member record has to
    // survive it, so operator= must not free its own record before copying.
    const vkrn::User& self = other;
    other = self;
    EXPECT_EQ(other.GetGuildMemberAttr(0), 9);
    EXPECT_NE(other.GetMember(), copy.GetMember());
}

TEST(UserTest, GuildIdByAttributeTag)
{
    vkrn::User u;
    // The guild id lives in attribute 21. GetGuildId reads it by its type tag: a 16-bit 9 is
    // widened to 9, while text and the unknown tag 200 give 0, even though the text reads "12".
    u.SetGuildId(77);
    EXPECT_EQ(u.m_attrs.at(21).m_type, ObjAttrValue::T_UINT32);
    EXPECT_EQ(u.GetGuildId(), 77u);
    u.m_attrs[21] = ObjAttrValue::Make(ObjAttrValue::T_UINT16, uint16_t(9));
    EXPECT_EQ(u.GetGuildId(), 9u);
    u.m_attrs[21] = ObjAttrValue::MakeText("12");
    EXPECT_EQ(u.GetGuildId(), 0u);
    u.m_attrs[21] = ObjAttrValue::Make(200, uint32_t(5));
    EXPECT_EQ(u.GetGuildId(), 0u);
}

TEST(UserTest, MaskedUpdateWritesSelectedFields)
{
    vkrn::User u;
    u.m_name = "old";
    u.m_attrs[1] = ObjAttrValue::Make(ObjAttrValue::T_INT32, 1);
    UserInfo_V2 r = Record("5", "new");
    r.m_portrait = "p";
    r.m_flowers = 3;
    r.m_state = 0x03;
    r.m_gender = 2;
    r.m_attrs[2] = ObjAttrValue::Make(ObjAttrValue::T_INT32, 2);

    // The record carries values for every field tested here, so those that stay at their old value
    // show that the mask, not the content, decides. State 0x03 sets both the online and the
    // playing bit.
    u.UpdateInfo(r, vkrn::USER_MASK_PORTRAIT | vkrn::USER_MASK_STATE);
    EXPECT_EQ(u.m_name, "old");
    EXPECT_EQ(u.m_portrait, "p");
    EXPECT_TRUE(u.IsOnline());
    EXPECT_TRUE(u.IsPlaying());
    EXPECT_EQ(u.m_flowers, 0u);
    EXPECT_EQ(u.m_gender, 0);

    u.UpdateInfo(r, vkrn::USER_MASK_NAME | vkrn::USER_MASK_FLOWER | vkrn::USER_MASK_GENDER |
                        vkrn::USER_MASK_GAME_ATTRS);
    EXPECT_EQ(u.m_name, "new");
    EXPECT_EQ(u.m_flowers, 3u);
    EXPECT_EQ(u.m_gender, 2);
    EXPECT_TRUE(u.ExistsGameUserAttr(1)); // merged, not replaced
    EXPECT_TRUE(u.ExistsGameUserAttr(2));
}

TEST_F(UserCacheTest, UpdatesRouteTheCurrentUserAndCreateOthers)
{
    EXPECT_EQ(cache().GetUser("1"), &client->GetCurUser());
    // A lookup creates nothing; an unknown id gives null.
    EXPECT_EQ(cache().GetUser("2"), nullptr);

    UserInfo_V2 me = Record("1", "Me");
    me.m_attrs[5] = ObjAttrValue::Make(ObjAttrValue::T_INT32, 5);
    EXPECT_EQ(cache().UpdateUser(me, vkrn::USER_MASK_ALL), &client->GetCurUser());
    // The current user is kept outside the cache, so updating it adds no entry.
    EXPECT_EQ(cache().Count(), 0u);
    EXPECT_EQ(client->GetCurUser().m_name, "Me");

    // A whole record replaces the attribute map.
    UserInfo_V2 me2 = Record("1", "Me2");
    cache().UpdateUser(me2, vkrn::USER_MASK_ALL);
    EXPECT_FALSE(client->GetCurUser().ExistsGameUserAttr(5));

    // Moves the clock off its start value, so the update time checked below must come from this
    // update.
    g_now += 10;
    vkrn::User* other = cache().UpdateUser(Record("2", "Two"), vkrn::USER_MASK_NAME);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(cache().Count(), 1u);
    EXPECT_STREQ(other->m_userId.c_str(), "2");
    EXPECT_EQ(other->m_updateTime, g_now);
    EXPECT_FALSE(other->m_needUpdate);

    UserInfoBasic basic;
    basic.m_name = "Three";
    basic.m_gender = 1;
    vkrn::User* three = cache().UpdateUser(_UserId("3"), basic);
    EXPECT_EQ(three->m_name, "Three");
    EXPECT_TRUE(three->m_needUpdate); // basic information does not count as an update
}

TEST_F(UserCacheTest, MaskZeroStillTouchesAndAsksForTheGuild)
{
    vkrn::User* u = cache().UpdateUser(Record("2", "Two"), vkrn::USER_MASK_ALL);
    // Set on the cached user only. The record sent below has no guild attribute, so the request
    // for guild 44 must come from the stored user.
    u->SetGuildId(44);
    u->m_needUpdate = true;
    g_now += 5000;
    UserInfo_V2 r = Record("2", "Changed");
    cache().UpdateUser(r, 0);
    EXPECT_EQ(u->m_name, "Two");
    EXPECT_FALSE(u->m_needUpdate);
    EXPECT_EQ(u->m_updateTime, g_now);
    EXPECT_TRUE(vkrn::GuildCacheManager::s_instance->IsRequested(44));
}

TEST_F(UserCacheTest, GuildMemberUpdateCopiesBasicsAndMembership)
{
    GuildMemberInfo info;
    info.member.id = "9";
    // Title 0 differs from the fallback 4, so reading 0 back proves that the member record
    // arrived.
    info.member.title = 0;
    info.member.attrs[2] = 3;
    info.basic.m_name = "Boss";
    info.basic.m_portrait = "http://b";
    info.basic.m_gender = 1;
    info.state = 0x01;
    vkrn::User* u = cache().UpdateUser(info);
    EXPECT_STREQ(u->m_userId.c_str(), "9");
    EXPECT_EQ(u->m_name, "Boss");
    EXPECT_EQ(u->m_portrait, "http://b");
    EXPECT_TRUE(u->IsOnline());
    EXPECT_EQ(u->GetTitle(), 0u);
    EXPECT_EQ(u->GetGuildMemberAttr(2), 3);
    EXPECT_FALSE(u->m_needUpdate);
    EXPECT_EQ(u->GetGuildId(), 0u); // guild id is set by the guild handlers

    info.member.id = "1";
    EXPECT_EQ(cache().UpdateUser(info), &client->GetCurUser());
    EXPECT_EQ(client->GetCurUser().GetTitle(), 0u);
}

TEST_F(UserCacheTest, PruningKeepsFriendsGuildMatesAndRecentUsers)
{
    client->GetCurUser().SetGuildId(5);
    // Everything added before the clock moves is exactly 3600000 old when the cache overflows.
    uint32_t old = g_now;
    auto add = [&](const std::string& id) { return cache().UpdateUser(Record(id.c_str(), "x"), vkrn::USER_MASK_ALL); };
    add("friend")->m_relation = vkrn::User::RELATION_FRIEND;
    add("black")->m_relation = vkrn::User::RELATION_BLACK;
    add("mate")->SetGuildId(5);
    add("otherguild")->SetGuildId(6);
    // These bring the count to 4 + 989 = 993; "recent" and the six late users fill it to exactly
    // 1000, which does not prune yet.
    for (int i = 0; i < 989; ++i)
        add("old" + std::to_string(i));
    g_now = old + 3600000 - 1;
    add("recent");
    g_now = old + 3600000;
    for (int i = 0; i < 6; ++i)
        add("late" + std::to_string(i));
    EXPECT_EQ(cache().Count(), 1000u);

    add("trigger"); // the 1,001st entry
    EXPECT_NE(cache().GetUser("friend"), nullptr);
    EXPECT_NE(cache().GetUser("black"), nullptr);
    EXPECT_NE(cache().GetUser("mate"), nullptr);
    EXPECT_NE(cache().GetUser("recent"), nullptr);
    EXPECT_NE(cache().GetUser("trigger"), nullptr);
    EXPECT_NE(cache().GetUser("late5"), nullptr);
    EXPECT_EQ(cache().GetUser("otherguild"), nullptr);
    EXPECT_EQ(cache().GetUser("old0"), nullptr);
    // Of 1001 entries, 990 go: "otherguild" and the 989 old ones. Friend, black and mate stay
    // despite their age, the others because they are recent.
    EXPECT_EQ(cache().Count(), 3u + 1u + 6u + 1u);
}

TEST_F(UserCacheTest, GetUserForEmptyAndCurrentIds)
{
    // Even with a request asked for, an empty id gives null, and the current user is returned
    // directly without being marked as requested.
    EXPECT_EQ(client->GetUser(_UserId(), true), nullptr);
    EXPECT_EQ(client->GetUser("1", true), &client->GetCurUser());
    EXPECT_FALSE(client->IsUserInfoRequested("1"));
    // No lobby connection: the request is not sent, so the id is not marked pending.
    EXPECT_EQ(client->GetUser("2", true), nullptr);
    EXPECT_FALSE(client->IsUserInfoRequested("2"));
}

} // namespace
