// A user record copies by value: every text, the plain fields and a map of attributes of its
// own, also through assignment and self-assignment.
#include "base/proto/UserRecords.h"

#include <gtest/gtest.h>

#include <string>

namespace {

UserInfo_V2 Record(int attributes)
{
    UserInfo_V2 r;
    r.m_name = "Coral";
    // The text is too long for the string's built-in buffer, so its characters live on the heap; a
    // copy that duplicated only the pointer would show up in the address check below.
    r.m_portrait = "http://portrait/a-rather-long-address-that-leaves-the-inner-buffer.png";
    r.m_gender = 2;
    r.m_userId = _UserId("1234");
    r.m_state = UserInfo_V2::STATE_ONLINE | UserInfo_V2::STATE_PLAYING;
    r.m_flowers = 77;
    r.m_text3 = "three";
    r.m_text4 = "four";
    // Even k stores a number and odd k a text, so three attributes give 30 with 0, 31 with "text"
    // and 32 with 2, and both kinds of value pass through the copy.
    for (int k = 0; k < attributes; ++k)
        r.m_attrs[unsigned(30 + k)] = k % 2 ? ObjAttrValue::MakeText("text") : ObjAttrValue::Make<uint32_t>(6, k);
    return r;
}

void ExpectSame(const UserInfo_V2& a, const UserInfo_V2& b, const std::string& what)
{
    EXPECT_EQ(a.m_name, b.m_name) << what;
    EXPECT_EQ(a.m_portrait, b.m_portrait) << what;
    EXPECT_EQ(a.m_gender, b.m_gender) << what;
    EXPECT_EQ(a.m_userId, b.m_userId) << what;
    EXPECT_EQ(a.m_state, b.m_state) << what;
    EXPECT_EQ(a.m_flowers, b.m_flowers) << what;
    EXPECT_EQ(a.m_text3, b.m_text3) << what;
    EXPECT_EQ(a.m_text4, b.m_text4) << what;
    EXPECT_EQ(a.m_attrs, b.m_attrs) << what;
}

TEST(UserInfoCopyTest, CopiesOwnEveryFieldAndTheirAttributes)
{
    for (int attributes : {0, 3}) {
        const UserInfo_V2 source = Record(attributes);
        UserInfo_V2 copied(source);
        // The target starts with five attributes, keys 30 to 34, so assigning a source with none
        // or three must remove the surplus; a merge into the old map would fail the size check.
        UserInfo_V2 assigned = Record(5);
        assigned.m_name = "someone else";
        assigned = source;
        for (const UserInfo_V2* copy : {&copied, &assigned}) {
            const std::string what = std::to_string(attributes) + " attributes";
            ExpectSame(source, *copy, what);
            EXPECT_EQ(size_t(attributes), copy->m_attrs.size()) << what;
            EXPECT_NE(source.m_portrait.c_str(), copy->m_portrait.c_str()) << "a text of its own";
            for (const auto& [key, value] : copy->m_attrs)
                EXPECT_NE(&source.m_attrs.at(key), &value) << "no node shared with the source";
        }
    }
}

TEST(UserInfoCopyTest, SelfAssignmentLeavesTheRecord)
{
    UserInfo_V2 r = Record(2);
    // This snapshot is taken before the assignment; comparing r with itself would pass even if the
    // assignment had emptied it.
    const UserInfo_V2 before = r;
    UserInfo_V2& alias = r;
    r = alias;
    ExpectSame(before, r, "self-assignment");
}

} // namespace
