/*
 * Answers the portal's mail requests as JSON from mailboxes kept in memory for the life of the
 * process. A request's action picks the path: the contacts need no mailbox, while every other
 * action first finds or creates the caller's box, then either reads it or changes one mail's
 * flags. Counters and pages are worked out from the mails at each request, so a flag change shows
 * in the next answer. The boxes are shared by all callers, and one lock covers both finding a box
 * and using it.
 */
#include "MailAnswers.h"

#include "PortalAnswers.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace localserver {

namespace {

// Independent bits of one mail's flags, sent to the client as a plain number: the welcome mail
// starts as 0x02 | 0x04 | 0x10 = 22.
constexpr int kRead = 0x01;
constexpr int kHasAttachment = 0x02;
constexpr int kUntaken = 0x04;
constexpr int kStarred = 0x08;
constexpr int kCanReply = 0x10;
constexpr int kCanReport = 0x20;
constexpr int kReported = 0x40;

struct BoxMail {
    unsigned id;
    std::string from, nickname, title, content;
    int flags;
    int time;
    // Left out of the initializers in NewMailBox, so a new mail starts with it false.
    bool attachmentTaken = false;
};

struct MailBox {
    std::vector<BoxMail> mails;
};

// An unread system mail with a pearl to claim, and a read mail from a player.
MailBox NewMailBox()
{
    // Page does not sort, so the mails must be put in newest first.
    MailBox box;
    box.mails.push_back({1, "0", "Reef", "Welcome", "Welcome to the reef! Here are three pearls for a start.",
                         kHasAttachment | kUntaken | kCanReply, 1700000100});
    box.mails.push_back({2, "10002", "Coral", "Hello", "Hello: see you in the arena.", kRead | kCanReply | kCanReport,
                         1700000000});
    return box;
}

// Guards g_boxes and the mails inside it, not just the lookup.
std::mutex g_boxesLock;
std::map<std::pair<uint16_t, std::string>, MailBox> g_boxes;

std::string Asked(const HttpAsk& ask, const char* key)
{
    // A blank value in the query counts as missing, and the body is then asked.
    const std::string inQuery = QueryValue(ask.query, key);
    return inQuery.empty() ? QueryValue(ask.body, key) : inQuery;
}

BoxMail* FindMail(MailBox& box, const std::string& id)
{
    // Compares as text, so an empty id or "01" matches no mail and gives null.
    for (BoxMail& m : box.mails)
        if (std::to_string(m.id) == id)
            return &m;
    return nullptr;
}

bool System(const BoxMail& m)
{
    return m.from == "0";
}

Json::Value Listed(const BoxMail& m)
{
    Json::Value mail(Json::objectValue);
    mail["ggi"] = 1001;
    mail["id"] = m.id;
    mail["from_uid"] = m.from;
    mail["from_nickname"] = m.nickname;
    mail["from_gender"] = "female";
    mail["from_portrait"] = "";
    mail["title"] = m.title;
    mail["content"] = m.content;
    mail["flags"] = m.flags;
    mail["time"] = m.time;
    return mail;
}

Json::Value Counters(const MailBox& box)
{
    // A new box gives {1, 1, 1} for the system row and {1, 0, 0} for the user row, hence a total
    // of 2 with 1 unread.
    int counts[2][3] = {}; // [system?][all, unread, unfetched]
    for (const BoxMail& m : box.mails) {
        int* c = counts[System(m) ? 1 : 0];
        ++c[0];
        c[1] += (m.flags & kRead) == 0;
        c[2] += (m.flags & kUntaken) != 0;
    }
    Json::Value data(Json::objectValue);
    data["total_count"] = counts[0][0] + counts[1][0];
    data["unread_count"] = counts[0][1] + counts[1][1];
    data["system_count"] = counts[1][0];
    data["system_unread_count"] = counts[1][1];
    data["system_unfetched_count"] = counts[1][2];
    data["user_count"] = counts[0][0];
    data["user_unread_count"] = counts[0][1];
    data["user_unfetched_count"] = counts[0][2];
    return data;
}

// A page of one kind of mail (1 system, 2 private), newest first, from offset.
Json::Value Page(const MailBox& box, const HttpAsk& ask)
{
    // Any type but "1", even a missing one, selects the private mails.
    const bool system = Asked(ask, "type") == "1";
    const int offset = std::max(0, std::atoi(Asked(ask, "offset").c_str()));
    // A missing or non-numeric limit becomes 0 and gives an empty page; more than 50 is cut to 50.
    const int limit = std::max(0, std::min(50, std::atoi(Asked(ask, "count_limit").c_str())));
    std::vector<const BoxMail*> kind;
    for (const BoxMail& m : box.mails)
        if (System(m) == system)
            kind.push_back(&m);
    Json::Value data(Json::objectValue);
    data["mails"] = Json::Value(Json::arrayValue);
    for (int i = offset; i < int(kind.size()) && i < offset + limit; ++i)
        data["mails"].append(Listed(*kind[size_t(i)]));
    // With one mail of the kind, offset 0 and limit 1 give 1 < 1, so no more; limit 0 gives 0 < 1,
    // so more remain.
    data["exists_more_mails"] = offset + limit < int(kind.size());
    return data;
}

Json::Value Attachments(const BoxMail* mail, const std::string& id)
{
    Json::Value data(Json::objectValue);
    // The asked id is echoed even when no mail has it; the list is then empty.
    data["mail_id"] = std::atoi(id.c_str());
    data["attachments"] = Json::Value(Json::arrayValue);
    if (mail && (mail->flags & kHasAttachment)) {
        Json::Value pearl(Json::objectValue);
        pearl["id"] = 1;
        pearl["type"] = 4;
        pearl["quantity"] = 3;
        pearl["name"] = "Pearl";
        pearl["version"] = "";
        pearl["item_id"] = 52;
        // A taken attachment stays listed and is only marked, because taking it leaves
        // kHasAttachment set.
        pearl["gotten"] = mail->attachmentTaken;
        data["attachments"].append(pearl);
    }
    return data;
}

Json::Value RecentContacts()
{
    Json::Value contacts(Json::arrayValue);
    Json::Value friendly(Json::objectValue);
    friendly["uid"] = "10002";
    friendly["nickname"] = "Coral";
    friendly["gender"] = "female";
    friendly["portrait"] = "";
    contacts.append(friendly);
    return contacts;
}

void SetFlag(BoxMail* mail, int flag, bool on)
{
    // Callers may pass FindMail's result unchecked; an unknown mail changes nothing.
    if (!mail)
        return;
    mail->flags = on ? (mail->flags | flag) : (mail->flags & ~flag);
}

} // namespace

Json::Value AnswerMail(const Scenario&, const ServerAddress& address, const HttpAsk& ask)
{
    const std::string action = Asked(ask, "action");
    if (action == "get_recent_contacts")
        return RecentContacts();
    // Held until the return, since box and mail point into the shared map.
    std::lock_guard<std::mutex> hold(g_boxesLock);
    // The port keeps servers in one process apart; requests without a uid share the box of the
    // empty name.
    const auto key = std::make_pair(address.httpPort, Asked(ask, "uid"));
    auto found = g_boxes.find(key);
    if (found == g_boxes.end())
        found = g_boxes.emplace(key, NewMailBox()).first;
    MailBox& box = found->second;
    const std::string id = Asked(ask, "mail_id");
    // The pointer stays good because no action adds or removes mails.
    BoxMail* mail = FindMail(box, id);
    if (action == "get_mail_info")
        return Counters(box);
    if (action == "get_mail")
        return Page(box, ask);
    if (action == "get_attachments")
        return Attachments(mail, id);
    // The changing actions all answer with the same empty object, whether or not a mail was found.
    // A complaint needs kCanReport, which the welcome mail lacks.
    if (action == "set_read_flag")
        SetFlag(mail, kRead, true);
    else if (action == "set_star_flag")
        SetFlag(mail, kStarred, Asked(ask, "star_flag") == "1" || Asked(ask, "star_flag") == "true");
    else if (action == "set_complaint_flag" && mail && (mail->flags & kCanReport))
        SetFlag(mail, kReported, true);
    else if (action == "fetch_attachment" && mail) {
        // Both records of the taking change together: this one feeds the attachment list, the
        // cleared flag lowers the unfetched count.
        mail->attachmentTaken = true;
        SetFlag(mail, kUntaken, false);
    }
    // A sent mail is only acknowledged: the server's log shows its body.
    return Json::Value(Json::objectValue);
}

} // namespace localserver
