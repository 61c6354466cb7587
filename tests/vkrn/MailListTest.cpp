/*
 * Checks how CMailMgr orders, filters and finds mails, and how CMail handles its flags,
 * attachments and preview text. The MailListTest cases put mails built by MakeMail into a new
 * manager through AddMail or AddMailList, and Order() turns the resulting list into text that can
 * be compared in one step. The MailTest cases work on single CMail objects and need no manager.
 */
#include "vkrn_client/mail/MailList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Id, time, flags and content are what the tests vary; the other arguments stay fixed, so
// different results come from these four.
CMail MakeMail(uint32_t id, long time, int flags = 0, const char* content = "text")
{
    return CMail(1001, id, _UserId("2002"), "Dory", 2, "http://p", "title", content, time, flags);
}

class MailListTest : public ::testing::Test {
protected:
    CMailMgr* mgr = nullptr;
    void SetUp() override { mgr = Singleton<CMailMgr>::newInstance(); }
    void TearDown() override { delete mgr; }

    // Gives the mails as "time:id" in list order: {"9:2", "7:3"} means mail 2 of time 9 stands
    // before mail 3 of time 7.
    std::vector<std::string> Order() const
    {
        std::vector<std::string> out;
        for (const CMail& m : mgr->m_mails)
            out.push_back(std::to_string(m.m_time) + ":" + std::to_string(m.m_mailId));
        return out;
    }
};


TEST_F(MailListTest, NewestFirstThenHighestId)
{
    mgr->AddMailList({MakeMail(1, 5), MakeMail(2, 9), MakeMail(3, 7)});
    EXPECT_EQ(Order(), (std::vector<std::string>{"9:2", "7:3", "5:1"}));
    mgr->AddMail(MakeMail(8, 7));
    // Equal times go by descending id: 8, 3, 0 for time 7, although 0 arrives last of the three.
    mgr->AddMail(MakeMail(0, 7));
    mgr->AddMail(MakeMail(4, -3)); // signed times: the oldest
    EXPECT_EQ(Order(), (std::vector<std::string>{"9:2", "7:8", "7:3", "7:0", "5:1", "-3:4"}));
    // The same page again changes nothing.
    std::vector<std::string> before = Order();
    mgr->AddMailList({MakeMail(1, 5), MakeMail(2, 9), MakeMail(3, 7), MakeMail(4, -3)});
    EXPECT_EQ(Order(), before);
    // A known id under another time is not recognised: it is listed twice.
    mgr->AddMail(MakeMail(2, 8));
    // Six mails were listed and this makes seven, because a duplicate must match in both id and
    // time.
    EXPECT_EQ(mgr->m_mails.size(), before.size() + 1);
    EXPECT_EQ(mgr->GetMail(2)->m_time, 9); // the first in the list
}

TEST_F(MailListTest, LookupsAndUnreadCount)
{
    EXPECT_EQ(mgr->GetUnreadMailNum(), 0);
    EXPECT_EQ(mgr->GetMailByIndex(0), nullptr);
    // Only bit 0x01 marks a mail as read, so the flags 0x00 and 0x08 both count as unread.
    mgr->AddMailList({MakeMail(1, 1, 0x01), MakeMail(2, 2, 0x00), MakeMail(3, 3, 0x08)});
    EXPECT_EQ(mgr->GetUnreadMailNum(), 2);
    EXPECT_EQ(mgr->GetMailByIndex(-1), nullptr);
    EXPECT_EQ(mgr->GetMailByIndex(3), nullptr);
    ASSERT_NE(mgr->GetMailByIndex(0), nullptr);
    EXPECT_EQ(mgr->GetMailByIndex(0)->m_mailId, 3u);
    EXPECT_EQ(mgr->GetMail(7), nullptr);
    // Flags are changed on the listed record.
    mgr->GetMail(2)->m_flags |= CMail::FLAG_READ;
    EXPECT_EQ(mgr->GetUnreadMailNum(), 1);
}

TEST(MailTest, AttachmentFlags)
{
    // An attachment is waiting only when 0x02 and 0x04 are both set; the read bit in 0x07 makes no
    // difference.
    struct Row {
        int flags;
        bool unget;
    } rows[] = {{0x06, true}, {0x02, false}, {0x04, false}, {0x07, true}, {0x00, false}};
    for (const Row& r : rows)
        EXPECT_EQ(MakeMail(1, 1, r.flags).HasUngetAttachment(), r.unget) << r.flags;

    CMail one = MakeMail(1, 1, 0x06);
    one.m_attachments.resize(1);
    one.m_attachments[0].id = 40;
    one.SetFlagGetAttachment(40);
    EXPECT_TRUE(one.m_attachments[0].taken);
    EXPECT_FALSE(one.HasUngetAttachment());

    CMail two = MakeMail(2, 1, 0x06);
    two.m_attachments.resize(2);
    two.m_attachments[0].id = 40;
    two.m_attachments[1].id = 41;
    two.SetFlagGetAttachment(41);
    // Attachment 40 is still there to be taken, so taking 41 alone does not clear the waiting
    // state.
    EXPECT_TRUE(two.HasUngetAttachment());
    two.SetAllAttachmentGotten();
    EXPECT_FALSE(two.HasUngetAttachment());
    EXPECT_TRUE(two.m_attachments[0].taken);

    CMail none = MakeMail(3, 1, 0x06);
    // With no attachments in the list, id 1 matches nothing and none is left to take, so 0x04 is
    // cleared: 0x06 becomes 0x02.
    none.SetFlagGetAttachment(1);
    EXPECT_EQ(none.m_flags, 0x02);
}

TEST(MailTest, PreviewCutsByDisplayWidth)
{
    // The 64 does not limit what the string can hold: the last check expects 1,023 characters in
    // it.
    kqv::string_t<64> out;
    MakeMail(1, 1, 0, "\xE6\xB5\xB7\xE6\xB4\x8B\xE9\xB1\xBC").GetShortContent(out, 4); // three CJK characters
    // Each of these characters takes three bytes but two columns, so a width of 4 keeps two of
    // them, six bytes.
    EXPECT_EQ(out, "\xE6\xB5\xB7\xE6\xB4\x8B");
    MakeMail(1, 1, 0, "abc").GetShortContent(out, 10);
    EXPECT_EQ(out, "abc");
    // A content longer than the working buffer is previewed from its first 1,023 bytes.
    std::string longText(3000, 'x');
    MakeMail(1, 1, 0, longText.c_str()).GetShortContent(out, 5000);
    EXPECT_EQ(out.length(), 1023);
}

TEST(MailTest, TextsAreKeptWholeAndNullTextsEmpty)
{
    std::string title(300, 't');
    CMail m(1, 2, _UserId("3"), nullptr, 0, nullptr, title.c_str(), nullptr, 4, 0);
    EXPECT_EQ(m.m_title.length(), 300);
    EXPECT_EQ(m.m_senderName, "");
    EXPECT_EQ(m.m_content, "");
    EXPECT_TRUE(m.m_attachments.empty());
}

} // namespace
