// The portal's mail endpoint through the real HTTP client: the counters (one in flight, cached
// until a successful read or taken attachment drops them, kept on failure), pages of a mail box
// (one in flight, each mail read leniently), attachments, flags and contacts with their failure
// answers, and a posted mail reaching the portal intact.
#include "WebPortalFixture.h"
#include "base/proto/ObjAttr.h"

#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace {

using webportal::WebPortalTest;

// The callback records start at zero calls, so a test can pump until the count rises and can tell
// an empty answer from none. The -1 values for type and offset cannot be mistaken for a reported
// 0.
struct MailsSeen {
    int calls = 0;
    std::vector<CMail> mails;
    int type = -1;
    int offset = -1;
    bool more = false;
};

// Copies the page out, because the test looks at it after the callback has returned. The user
// pointer must be the address of a MailsSeen that outlives the request; the cast cannot check
// that.
void RecordMails(const std::vector<CMail>& mails, int type, int offset, bool more, void* user)
{
    auto* seen = static_cast<MailsSeen*>(user);
    ++seen->calls;
    seen->mails = mails;
    seen->type = type;
    seen->offset = offset;
    seen->more = more;
}

// What the one-shot callbacks reported, as text: "ok mailId [flag|attachmentId|count]".
struct Reported {
    int calls = 0;
    std::string what;
};

// Writes the mail id and then one slash-separated group per item, in the order id, value1, value2,
// text, text2, value3, taken or open. Empty texts leave adjacent slashes, so a missing field stays
// visible. With no items the text ends at the colon.
void RecordAttachments(const std::vector<CMailAttachItem>& items, unsigned mailId, void* user)
{
    auto* seen = static_cast<Reported*>(user);
    ++seen->calls;
    seen->what = std::to_string(mailId) + ":";
    for (const CMailAttachItem& i : items)
        seen->what += " " + std::to_string(i.id) + "/" + std::to_string(i.value1) + "/" + std::to_string(i.value2) +
                      "/" + i.text.c_str() + "/" + i.text2.c_str() + "/" + std::to_string(i.value3) + "/" +
                      (i.taken ? "taken" : "open");
}

void RecordReadFlag(bool ok, unsigned mailId, void* user)
{
    auto* seen = static_cast<Reported*>(user);
    ++seen->calls;
    seen->what = std::string(ok ? "ok " : "failed ") + std::to_string(mailId);
}

// The flag is written on failure as well, which lets a test see that the request's own flag came
// back, as in "failed 17 on".
void RecordFlag(bool ok, unsigned mailId, bool flag, void* user)
{
    auto* seen = static_cast<Reported*>(user);
    ++seen->calls;
    seen->what = std::string(ok ? "ok " : "failed ") + std::to_string(mailId) + (flag ? " on" : " off");
}

// An empty list adds nothing, so a success without contacts reads as plain "ok" and differs from
// "failed".
void RecordContacts(bool ok, const std::vector<CMailContact>& contacts, void* user)
{
    auto* seen = static_cast<Reported*>(user);
    ++seen->calls;
    seen->what = ok ? "ok" : "failed";
    for (const CMailContact& c : contacts)
        seen->what += std::string(" ") + c.userId.c_str() + "/" + c.nickname.c_str() + "/" +
                      std::to_string(c.gender) + "/" + c.portraitUrl.c_str();
}

void RecordSent(bool ok, void* user)
{
    auto* seen = static_cast<Reported*>(user);
    ++seen->calls;
    seen->what = ok ? "ok" : "failed";
}

void RecordFetch(bool ok, unsigned mailId, unsigned attachmentId, void* user)
{
    auto* seen = static_cast<Reported*>(user);
    ++seen->calls;
    seen->what = std::string(ok ? "ok " : "failed ") + std::to_string(mailId) + " " + std::to_string(attachmentId);
}

// The value of `key` in a form or query text, as sent.
std::string FormValue(const std::string& form, const std::string& key)
{
    // The added separators let the first and last pair match like the others, and a key matches
    // only as a whole name. For key "type" in "action=get_mail&type=1" the probe finds "&type=" at
    // 16, the value starts at 22 and ends before the separator at 23, giving "1".
    const std::string probe = "&" + form + "&";
    const size_t at = probe.find("&" + key + "=");
    // A missing key and a key with an empty value both give the empty text, so callers cannot tell
    // them apart.
    if (at == std::string::npos)
        return "";
    // The 2 covers the leading separator and the equals sign around the key.
    const size_t start = at + key.size() + 2;
    return probe.substr(start, probe.find('&', start) - start);
}

class WebPortalMailTest : public WebPortalTest {
protected:
    void SetUp() override
    {
        WebPortalTest::SetUp();
        // These two values reappear in the expected addresses as "&uid=100&password=pw", so
        // changing them means changing those texts too.
        session->m_client.GetCurUser().m_userId = _UserId("100");
        session->m_client.GetCurUser().m_secret = "pw";
        // The portal answers each action with its reply of the map (a missing one fails with 9).
        portal.http.Route("/plus/api/mail.php", [this](const testkit::HttpRequestSeen& r) {
            // A posted mail carries its action in the body, the other requests carry it in the
            // query.
            const std::string action = FormValue(r.method == "POST" ? r.body : r.query, "action");
            // The replies are read here while a request is being served and written by Reply()
            // from the test, so both hold the same lock.
            std::lock_guard<std::mutex> hold(m_lock);
            auto it = m_replies.find(action);
            testkit::HttpReply reply = testkit::HttpReply::Json(it != m_replies.end() ? it->second : R"({"result":9})");
            // The delay keeps these two requests pending long enough for a second call to find
            // them in flight. Without it the first reply could arrive before the refusal is
            // tested.
            reply.delayMS = action == "get_mail_info" || action == "get_mail" ? 100 : 0;
            return reply;
        });
    }
    // Sets the answer for later requests of this action. It stays until replaced, so one reply can
    // serve several requests.
    void Reply(const std::string& action, const std::string& json)
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_replies[action] = json;
    }
    // Counts what arrived at the portal, not the calls made. The whole action value is compared,
    // so "get_mail" does not count "get_mail_info" too.
    size_t Sent(const std::string& action) const
    {
        size_t n = 0;
        for (const auto& r : portal.RequestsTo("api/mail.php"))
            n += FormValue(r.method == "POST" ? r.body : r.query, "action") == action;
        return n;
    }
    // Asks for the counters until the reply is in; what the last call handed out.
    MailInfo CountersAfterReply()
    {
        MailInfo out;
        // Waiting for the pending request to clear works for a failed reply as well, where no new
        // counters would show up to wait for.
        EXPECT_TRUE(gameThread.PumpUntil([&] { return !web->existsPendingRequest("mail_info"); }));
        // With counters cached this call is answered without a request. With nothing cached it
        // hands out the values held so far and sends another request itself, which the end of the
        // counters test has to count.
        web->getMailInfo(out);
        return out;
    }
    // The one-shot callbacks arrive while the game thread's queue is pumped, so a test has to wait
    // here before it reads the recorded text.
    void Pump(const Reported& seen) { EXPECT_TRUE(gameThread.PumpUntil([&] { return seen.calls > 0; })); }

    std::mutex m_lock;
    std::map<std::string, std::string> m_replies;
};

TEST_F(WebPortalMailTest, CountersAreOneInFlightAndCachedUntilASuccessfulReadOrTaking)
{
    // The unread count is given as text on purpose: it must be read as the number 4.
    Reply("get_mail_info", R"({"result":0,"data":{"total_count":9,"unread_count":"4","system_count":5,
        "system_unread_count":2,"system_unfetched_count":1,"user_count":4,"user_unread_count":2,"user_unfetched_count":0}})");
    MailInfo out;
    // Nothing is cached yet, so the call starts a request and returns true while the counters are
    // still zero.
    EXPECT_TRUE(web->getMailInfo(out));
    EXPECT_EQ(0, out.total_count);
    EXPECT_FALSE(web->getMailInfo(out)) << "one in flight";
    EXPECT_EQ(0, out.unread_count);
    out = CountersAfterReply();
    EXPECT_EQ(9, out.total_count);
    EXPECT_EQ(4, out.unread_count);
    EXPECT_EQ(1, out.system_unfetched_count);
    EXPECT_EQ(2, out.user_unread_count);
    // The call inside CountersAfterReply() was served from the cache, so one request is the total
    // so far.
    ASSERT_EQ(1u, Sent("get_mail_info"));
    EXPECT_NE(std::string::npos,
              portal.RequestsTo("api/mail.php")[0].query.find("&uid=100&password=pw&action=get_mail_info&webhost="));

    // Which completions drop the cached counters: only a successful read or taking.
    Reply("set_star_flag", R"({"result":0})");
    Reply("fetch_attachment", R"({"result":0})");
    // The order of the cases matters. The two that keep the cache run first, on the counters
    // fetched above; the successful read then drops them, and the reload in that round fills the
    // cache again for the taken attachment to drop.
    const struct {
        const char* what;
        const char* readReply; // the read flag's reply, or null for the other request
        bool fetch;
        bool dropped;
    } cases[] = {
        {"failed read", R"({"result":3})", false, false},
        {"star flag", nullptr, false, false},
        {"read", R"({"result":0})", false, true},
        {"taken attachment", nullptr, true, true},
    };
    size_t asked = Sent("get_mail_info");
    for (const auto& c : cases) {
        // Lives for one round, and Pump() waits for the callback before the round ends, so the
        // pointer handed over stays valid.
        Reported seen;
        if (c.readReply) {
            Reply("set_read_flag", c.readReply);
            EXPECT_TRUE(web->setMailReadFlagAsync(&RecordReadFlag, 31, &seen));
        } else if (c.fetch) {
            EXPECT_TRUE(web->fetchMailAttachmentAsync(&RecordFetch, 31, 2, &seen));
        } else {
            EXPECT_TRUE(web->setMailStarFlagAsync(&RecordFlag, 31, true, &seen));
        }
        Pump(seen);
        // Returns true both when the cache answers and when a new request starts, so the result
        // alone does not show a drop. The request count below does.
        EXPECT_TRUE(web->getMailInfo(out)) << c.what;
        // A true adds one: the expected count goes 1, 1, 2, 3 over the four cases.
        asked += c.dropped;
        out = CountersAfterReply();
        EXPECT_EQ(asked, Sent("get_mail_info")) << c.what;
        EXPECT_EQ(9, out.total_count) << c.what;
    }

    // Dropped, then a failed reply: the counters stay and nothing is cached, so the next call
    // asks again.
    Reply("get_mail_info", R"({"result":5})");
    web->onNotification(7, ObjAttrs());
    // The cache is empty after the notification, so this sends the first of the two failing
    // requests.
    EXPECT_TRUE(web->getMailInfo(out));
    // Waits for that failure, then asks again and so sends the second. The result is a fresh
    // MailInfo, so the 9 comes from the counters the portal object kept.
    out = CountersAfterReply();
    EXPECT_EQ(9, out.total_count);
    // The second failing request must also be finished before it can be counted; with 3 requests
    // before, the total is then 5.
    EXPECT_TRUE(gameThread.PumpUntil([&] { return !web->existsPendingRequest("mail_info"); }));
    EXPECT_EQ(asked + 2, Sent("get_mail_info"));
}

TEST_F(WebPortalMailTest, AMailBoxPageIsOneInFlightAndEachMailIsReadLeniently)
{
    const std::string title(300, 't');
    // The first mail mixes numbers and numeric texts; the second leaves out most fields, has a
    // null title and spells its gender with a capital.
    Reply("get_mail", R"({"result":0,"data":{"exists_more_mails":true,"mails":[
        {"ggi":"1001","id":31,"from_uid":"123456789012345","from_nickname":"Ann","from_gender":"female",
         "from_portrait":"p/1.png","title":")" + title + R"(","content":"hi","flags":"7","time":1700},
        {"id":32,"from_gender":"Male","title":null}]}})");
    MailsSeen first, second;
    EXPECT_TRUE(web->getMailAsync(&RecordMails, 1, 8, 8, &first));
    // Refused although it asks for another type and offset: the limit holds across mail boxes, not
    // for each one separately.
    EXPECT_FALSE(web->getMailAsync(&RecordMails, 2, 0, 8, &second));
    ASSERT_TRUE(gameThread.PumpUntil([&] { return first.calls > 0; }));
    EXPECT_EQ(0, second.calls);
    EXPECT_NE(std::string::npos, portal.RequestsTo("api/mail.php")[0].query.find(
                                     "&uid=100&password=pw&action=get_mail&type=1&offset=8&count_limit=8&webhost="));
    EXPECT_EQ(1, first.type);
    EXPECT_EQ(8, first.offset);
    EXPECT_TRUE(first.more);
    ASSERT_EQ(2u, first.mails.size());
    const CMail& a = first.mails[0];
    EXPECT_EQ(1001u, a.m_gameId);
    EXPECT_EQ(31u, a.m_mailId);
    // The fifteen digits sent are cut to the first eleven, while the title of 300 characters below
    // is not shortened.
    EXPECT_STREQ("12345678901", a.m_sender.c_str()) << "cut to a user id's length";
    EXPECT_STREQ("Ann", a.m_senderName.c_str());
    // "female" reads as 2, "male" as 1 in the contacts test, and other spellings such as "Male" as
    // 0.
    EXPECT_EQ(2, a.m_senderGender);
    EXPECT_EQ(title, a.m_title.c_str()) << "kept whole";
    EXPECT_EQ(7, a.m_flags);
    EXPECT_EQ(1700, a.m_time);
    EXPECT_TRUE(a.m_attachments.empty());
    EXPECT_EQ(0, first.mails[1].m_senderGender) << "the gender text is compared exactly";
    EXPECT_STREQ("", first.mails[1].m_title.c_str());

    // Once the first is in, the next goes out: without "mails", and failed.
    const struct {
        const char* reply;
        bool more;
    } cases[] = {{R"({"result":0,"data":{"exists_more_mails":true}})", true},
                 {R"({"result":20601,"data":{"exists_more_mails":true,"mails":[{"id":1}]}})", false}};
    for (const auto& c : cases) {
        Reply("get_mail", c.reply);
        MailsSeen next;
        EXPECT_TRUE(web->getMailAsync(&RecordMails, 2, 16, 8, &next));
        ASSERT_TRUE(gameThread.PumpUntil([&] { return next.calls > 0; }));
        EXPECT_TRUE(next.mails.empty()) << c.reply;
        EXPECT_EQ(c.more, next.more) << c.reply;
        // Type and offset come from the request, so the caller can match even a failed page to
        // what it asked for.
        EXPECT_EQ(2, next.type);
        EXPECT_EQ(16, next.offset);
    }
}

TEST_F(WebPortalMailTest, AttachmentsFlagsAndContactsAnswerTheirCallersOnSuccessAndFailure)
{
    Reported attachments, failedAttachments, star, complaint, contacts, noContacts, read;
    // The reply names mail 44 while the request below asks for 31, which shows whose id reaches
    // the callback. The second attachment has just an id, so its other fields fall back to zero,
    // empty text and open.
    Reply("get_attachments", R"({"result":0,"data":{"mail_id":"44","attachments":[
        {"id":1,"type":2,"quantity":"3","name":"Pearl","version":"v1","item_id":52,"gotten":true},{"id":2}]}})");
    ASSERT_TRUE(web->getMailAttachmentAsync(&RecordAttachments, 31, &attachments));
    EXPECT_EQ(0, attachments.calls) << "never inside the call";
    Pump(attachments);
    EXPECT_EQ("44: 1/2/3/Pearl/v1/52/taken 2/0/0///0/open", attachments.what) << "the reply's mail id";
    Reply("get_attachments", R"({"result":1})");
    web->getMailAttachmentAsync(&RecordAttachments, 31, &failedAttachments);
    Pump(failedAttachments);
    EXPECT_EQ("0:", failedAttachments.what) << "a failure names no mail";

    // The star and complaint flags report the request's mail and flag either way.
    Reply("set_complaint_flag", R"({"result":0})");
    // This test sets no reply for the star flag, so the map's default result of 9 makes it fail
    // while the complaint succeeds.
    web->setMailStarFlagAsync(&RecordFlag, 17, true, &star);
    web->setMailComplaintFlagAsync(&RecordFlag, 18, false, &complaint);
    Pump(star);
    Pump(complaint);
    EXPECT_EQ("failed 17 on", star.what);
    EXPECT_EQ("ok 18 off", complaint.what);
    EXPECT_EQ(1u, Sent("set_star_flag"));
    bool starQuery = false, complaintQuery = false;
    // Both flag requests were outstanding together and may arrive in either order, so the whole
    // list is searched. The star address also shows that no password stands between the user and
    // the action.
    for (const auto& r : portal.RequestsTo("api/mail.php")) {
        starQuery |= r.query.find("&uid=100&action=set_star_flag&mail_id=17&star_flag=1&webhost=") != std::string::npos;
        complaintQuery |=
            r.query.find("&action=set_complaint_flag&mail_id=18&complaint_flag=0&webhost=") != std::string::npos;
    }
    EXPECT_TRUE(starQuery);
    EXPECT_TRUE(complaintQuery);

    Reply("get_recent_contacts", R"({"result":0,"data":[{"uid":"7","nickname":"Bo","gender":"male","portrait":"p"}]})");
    web->getMailRecentContactsAsync(&RecordContacts, 10, &contacts);
    Pump(contacts);
    EXPECT_EQ("ok 7/Bo/1/p", contacts.what);
    Reply("get_recent_contacts", R"({"result":0,"data":[]})");
    web->getMailRecentContactsAsync(&RecordContacts, 10, &noContacts);
    Pump(noContacts);
    EXPECT_EQ("ok", noContacts.what) << "an empty list is a success";

    // A null callback still sends and still drops the counters of a successful read.
    Reply("set_read_flag", R"({"result":0})");
    EXPECT_TRUE(web->setMailReadFlagAsync(nullptr, 5, nullptr));
    EXPECT_TRUE(web->setMailReadFlagAsync(&RecordReadFlag, 6, &read));
    Pump(read);
    EXPECT_EQ("ok 6", read.what);
    // The request without a callback may still be on its way when the other one is answered.
    EXPECT_TRUE(gameThread.PumpUntil([&] { return Sent("set_read_flag") == 2; }));
}

TEST_F(WebPortalMailTest, AMailIsPostedIntactWithThePasswordOnTheAddress)
{
    Reply("send_mail", R"({"result":0})");
    Reported sent;
    // Holds the characters that would break a form if sent raw, and two-byte UTF-8 letters. The
    // character after each \xA9 must not be a hex digit, because a C++ hex escape runs on as long
    // as such digits follow.
    const std::string content = "a&b=c d+e \xC3\xA9t\xC3\xA9";
    ASSERT_TRUE(web->sendMailAsync(&RecordSent, "7", "re: x=1&2", content.c_str(), 31, &sent));
    Pump(sent);
    EXPECT_EQ("ok", sent.what);
    const auto posts = portal.RequestsTo("api/mail.php");
    ASSERT_EQ(1u, posts.size());
    EXPECT_EQ("POST", posts[0].method);
    // The mail's fields travel in the body, so the webhost key follows the password directly.
    EXPECT_NE(std::string::npos, posts[0].query.find("&uid=100&password=pw&webhost=")) << "no extra query";
    // A space is sent as %20 and a plus as %2B, so the two stay distinct when the form is decoded.
    EXPECT_EQ("action=send_mail&to_uid=7&title=re%3A%20x%3D1%262&content=a%26b%3Dc%20d%2Be%20%C3%A9t%C3%A9"
              "&reply_mail_id=31",
              posts[0].body);
    // A refusal reaches the callback as a failure.
    Reply("send_mail", R"({"result":20001})");
    Reported refused;
    web->sendMailAsync(&RecordSent, "7", "t", "c", 0, &refused);
    Pump(refused);
    EXPECT_EQ("failed", refused.what);
}

} // namespace
