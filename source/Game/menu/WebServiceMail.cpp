// The portal's mail: the counters behind the unread badges (one in flight, cached until a read
// or a taken attachment drops them), pages of a mail box (one in flight), a mail's attachments,
// the read, star and complaint flags, the recent contacts, sending (posted) and taking an
// attachment. Every completion runs on the game thread at a later frame.
#include "Game/menu/ReefgemPlusWebService.h"
#include "Game/menu/WebServiceQuery.h"

#include "base/http/JsonRead.h"

#include <string>

namespace {

// The requests of this endpoint by name; what each does on completion is its function.
class GetMailInfoTask : public HttpReplyTask {
public:
    using HttpReplyTask::HttpReplyTask;
};

class GetMailsTask : public HttpReplyTask {
public:
    using HttpReplyTask::HttpReplyTask;
};

class GetMailAttachmentTask : public HttpReplyTask {
public:
    using HttpReplyTask::HttpReplyTask;
};

class SetMailReadFlagTask : public HttpReplyTask {
public:
    using HttpReplyTask::HttpReplyTask;
};

class SetMailStarFlagTask : public HttpReplyTask {
public:
    using HttpReplyTask::HttpReplyTask;
};

class GetMailRecentContactsTask : public HttpReplyTask {
public:
    using HttpReplyTask::HttpReplyTask;
};

class SendMailTask : public HttpReplyTask {
public:
    using HttpReplyTask::HttpReplyTask;
};

class FetchMailAttachmentTask : public HttpReplyTask {
public:
    using HttpReplyTask::HttpReplyTask;
};

constexpr const char* kMailScript = "api/mail.php";
// This one name marks the pending request, keys the cached reply and is what DropCachedMailInfo
// removes. The three uses have to stay the same, or a read mail would leave stale counters in the
// cache.
constexpr const char* kMailInfoKind = "mail_info";
constexpr const char* kMailsKind = "mails";

// "male" 1, "female" 2, anything else 0; exact and case-sensitive.
uint8_t MailGender(const std::string& text)
{
    return text == "male" ? 1 : text == "female" ? 2 : 0;
}

// The constructor takes its values by position, so the order here is the contract. The strings
// behind the c_str() pointers are temporaries that live until the whole return expression is done,
// long enough for the constructor to run.
CMail ReadMail(const Json::Value& entry)
{
    return CMail(jsonread::UInt(entry, "ggi"), jsonread::UInt(entry, "id"),
                 _UserId(jsonread::Text(entry, "from_uid").c_str()), jsonread::Text(entry, "from_nickname").c_str(),
                 MailGender(jsonread::Text(entry, "from_gender")), jsonread::Text(entry, "from_portrait").c_str(),
                 jsonread::Text(entry, "title").c_str(), jsonread::Text(entry, "content").c_str(),
                 jsonread::Int(entry, "time"), jsonread::Int(entry, "flags"));
}

// The item's fields have general names, and this is where they get their meaning: value1 is the
// type, value2 the quantity, value3 the item id, text the name and text2 the version.
CMailAttachItem ReadAttachment(const Json::Value& entry)
{
    CMailAttachItem item;
    item.id = jsonread::UInt(entry, "id");
    item.value1 = jsonread::Int(entry, "type");
    item.value2 = jsonread::Int(entry, "quantity");
    item.text = jsonread::Text(entry, "name").c_str();
    item.text2 = jsonread::Text(entry, "version").c_str();
    item.value3 = jsonread::UInt(entry, "item_id");
    item.taken = jsonread::Bool(entry, "gotten");
    return item;
}

CMailContact ReadContact(const Json::Value& entry)
{
    CMailContact contact;
    contact.userId = jsonread::Text(entry, "uid").c_str();
    contact.nickname = jsonread::Text(entry, "nickname").c_str();
    contact.gender = MailGender(jsonread::Text(entry, "gender"));
    contact.portraitUrl = jsonread::Text(entry, "portrait").c_str();
    return contact;
}

// The elements of an array read one by one; anything but an array gives none.
template <class T, class Read>
std::vector<T> ReadEach(const Json::Value& list, Read read)
{
    std::vector<T> out;
    for (unsigned i = 0; i < jsonread::Size(list); ++i)
        out.push_back(read(jsonread::Element(list, i)));
    return out;
}

// A successful read or taken attachment changes the counters: the cached ones are dropped.
void DropCachedMailInfo(KQP_ERROR_CODE code)
{
    // A failed request changed nothing worth asking about, so the cache stays. On success only the
    // cached reply goes; m_mailInfo keeps its last values, and getMailInfo hands those out until
    // the next reply has been read.
    if (ReefgemPlusWebService* service = ReefgemPlusWebService::s_instance.get(); service && code == KQP_SUCCESS)
        service->removeCache(kMailInfoKind, false);
}

// The star and the complaint flag report alike.
HttpReplyTask::Completion MailFlagDone(ReefgemPlusWebService::MailFlagCallback cb, unsigned mailId, bool flag)
{
    // The mail id and flag given to the callback are the ones that were asked for, kept by value
    // in the closure; the reply's data is not read. On failure flag is therefore the wanted state,
    // not the one in force.
    return [cb, mailId, flag](const HttpReplyTask& task, KQP_ERROR_CODE code, const Json::Value&) {
        if (cb)
            cb(code == KQP_SUCCESS, mailId, flag, task.User());
    };
}

} // namespace

MailInfo ReefgemPlusWebService::ReadMailInfo(const Json::Value& data)
{
    MailInfo info;
    info.total_count = ReadCount(data, "total_count");
    info.unread_count = ReadCount(data, "unread_count");
    info.system_count = ReadCount(data, "system_count");
    info.system_unread_count = ReadCount(data, "system_unread_count");
    info.system_unfetched_count = ReadCount(data, "system_unfetched_count");
    info.user_count = ReadCount(data, "user_count");
    info.user_unread_count = ReadCount(data, "user_unread_count");
    info.user_unfetched_count = ReadCount(data, "user_unfetched_count");
    return info;
}

// The reply is an object with the page under "mails" and the marker for further pages beside it.
// The marker is overwritten on each call, whatever the caller had set.
std::vector<CMail> ReefgemPlusWebService::ReadMails(const Json::Value& data, bool& existsMoreMails)
{
    existsMoreMails = jsonread::Bool(data, "exists_more_mails");
    return ReadEach<CMail>(jsonread::Member(data, "mails"), &ReadMail);
}

// The mail id comes from the reply and not from the request, so the caller learns which mail the
// server answered for.
std::vector<CMailAttachItem> ReefgemPlusWebService::ReadMailAttachments(const Json::Value& data, unsigned& mailId)
{
    mailId = jsonread::UInt(data, "mail_id");
    return ReadEach<CMailAttachItem>(jsonread::Member(data, "attachments"), &ReadAttachment);
}

std::vector<CMailContact> ReefgemPlusWebService::ReadMailContacts(const Json::Value& data)
{
    // Unlike the mails and the attachments, the contacts are the data itself and not a member of
    // it.
    return ReadEach<CMailContact>(data, &ReadContact);
}

bool ReefgemPlusWebService::getMailInfo(MailInfo& out)
{
    // The last known counters are handed out first, on every path, so the badges have something to
    // show even when the call returns false or has to ask the server. A fresh reply is stored in
    // m_mailInfo and is seen by a later call.
    out = m_mailInfo;
    if (existsPendingRequest(kMailInfoKind))
        return false;
    // While the reply is still cached, m_mailInfo already holds its counters and no request is
    // made.
    if (m_cache.Find(kMailInfoKind, true))
        return true;
    auto done = [](const HttpReplyTask&, KQP_ERROR_CODE code, const Json::Value& data) {
        ReefgemPlusWebService* service = s_instance.get();
        if (!service)
            return;
        // The pending mark goes before the code is checked. If it were removed only on success,
        // one failed request would make later calls stop at the pending check above.
        service->removePendingRequest(kMailInfoKind);
        // A failure keeps the previous counters instead of setting them to zero.
        if (code == KQP_SUCCESS)
            service->m_mailInfo = ReadMailInfo(data);
    };
    auto* task = new GetMailInfoTask(HttpRequest(getUrl(kMailScript, "action=get_mail_info", true)), done);
    task->UseCache(kMailInfoKind, 0, m_maxCacheTime);
    return Send(task, kMailInfoKind);
}

bool ReefgemPlusWebService::getMailAsync(MailListCallback cb, int type, int offset, int countLimit, void* user)
{
    // One name covers every box and page: while the page at offset 0 is loading, a request for
    // offset 20 or for another type is refused with false, and its callback is not called.
    if (existsPendingRequest(kMailsKind))
        return false;
    const std::string query = PortalQuery({{"action", "get_mail"},
                                           {"type", std::to_string(type)},
                                           {"offset", std::to_string(offset)},
                                           {"count_limit", std::to_string(countLimit)}});
    // Type and offset travel with the closure so that the callback can tell which page it
    // received.
    auto done = [cb, type, offset](const HttpReplyTask& task, KQP_ERROR_CODE code, const Json::Value& data) {
        // Done even without a callback, since otherwise the next page request would be refused.
        if (ReefgemPlusWebService* service = s_instance.get())
            service->removePendingRequest(kMailsKind);
        if (!cb)
            return;
        // These defaults are what a failure reports: no mails and no further page, the same as an
        // empty last page.
        bool more = false;
        std::vector<CMail> mails;
        if (code == KQP_SUCCESS)
            mails = ReadMails(data, more);
        cb(mails, type, offset, more, task.User());
    };
    return Send(new GetMailsTask(HttpRequest(getUrl(kMailScript, query.c_str(), true)), done, user), kMailsKind);
}

bool ReefgemPlusWebService::getMailAttachmentAsync(MailAttachmentsCallback cb, unsigned mailId, void* user)
{
    const std::string query = PortalQuery({{"action", "get_attachments"}, {"mail_id", std::to_string(mailId)}});
    auto done = [cb](const HttpReplyTask& task, KQP_ERROR_CODE code, const Json::Value& data) {
        if (!cb)
            return;
        // Stays 0 on failure, with an empty list; the requested mail id is not passed back in that
        // case.
        unsigned id = 0;
        std::vector<CMailAttachItem> items;
        if (code == KQP_SUCCESS)
            items = ReadMailAttachments(data, id);
        cb(items, id, task.User());
    };
    // The request carries no pending name, so attachments of several mails can be asked for one
    // after another without waiting.
    return Queue(new GetMailAttachmentTask(HttpRequest(getUrl(kMailScript, query.c_str(), false)), done, user));
}

bool ReefgemPlusWebService::setMailReadFlagAsync(MailReadFlagCallback cb, unsigned mailId, void* user)
{
    const std::string query = PortalQuery({{"action", "set_read_flag"}, {"mail_id", std::to_string(mailId)}});
    auto done = [cb, mailId](const HttpReplyTask& task, KQP_ERROR_CODE code, const Json::Value&) {
        // Comes before the callback, so that a callback calling getMailInfo no longer finds the
        // old reply in the cache. It also runs when there is no callback, because the counters are
        // stale either way.
        DropCachedMailInfo(code);
        if (cb)
            cb(code == KQP_SUCCESS, mailId, task.User());
    };
    return Queue(new SetMailReadFlagTask(HttpRequest(getUrl(kMailScript, query.c_str(), false)), done, user));
}

bool ReefgemPlusWebService::setMailStarFlagAsync(MailFlagCallback cb, unsigned mailId, bool starFlag, void* user)
{
    const std::string query = PortalQuery(
        {{"action", "set_star_flag"}, {"mail_id", std::to_string(mailId)}, {"star_flag", starFlag ? "1" : "0"}});
    // Unlike the read flag, the star leaves the cached counters alone: MailFlagDone does nothing
    // but report.
    return Queue(new SetMailStarFlagTask(HttpRequest(getUrl(kMailScript, query.c_str(), false)),
                                   MailFlagDone(cb, mailId, starFlag), user));
}

bool ReefgemPlusWebService::setMailComplaintFlagAsync(MailFlagCallback cb, unsigned mailId, bool complaintFlag,
                                                      void* user)
{
    const std::string query = PortalQuery({{"action", "set_complaint_flag"},
                                           {"mail_id", std::to_string(mailId)},
                                           {"complaint_flag", complaintFlag ? "1" : "0"}});
    // Sharing the star flag's task class has no effect on the request: the class adds nothing to
    // HttpReplyTask, and the action in the query and the completion decide what happens.
    return Queue(new SetMailStarFlagTask(HttpRequest(getUrl(kMailScript, query.c_str(), false)),
                                   MailFlagDone(cb, mailId, complaintFlag), user));
}

bool ReefgemPlusWebService::getMailRecentContactsAsync(MailContactsCallback cb, int countLimit, void* user)
{
    const std::string query =
        PortalQuery({{"action", "get_recent_contacts"}, {"count_limit", std::to_string(countLimit)}});
    auto done = [cb](const HttpReplyTask& task, KQP_ERROR_CODE code, const Json::Value& data) {
        if (!cb)
            return;
        std::vector<CMailContact> contacts;
        if (code == KQP_SUCCESS)
            contacts = ReadMailContacts(data);
        // The success flag lets the callback tell a failure from a player without contacts; the
        // list is empty in both cases.
        cb(code == KQP_SUCCESS, contacts, task.User());
    };
    return Queue(new GetMailRecentContactsTask(HttpRequest(getUrl(kMailScript, query.c_str(), false)), done, user));
}

bool ReefgemPlusWebService::sendMailAsync(MailSentCallback cb, const char* toUid, const char* title,
                                          const char* content, unsigned replyMailId, void* user)
{
    // The fields travel in the body, so the address gets no query. PortalQuery percent-encodes the
    // values, which is the form the Content-Type header announces; the two have to change
    // together.
    HttpRequest request(getUrl(kMailScript, nullptr, true));
    request.SetMethod("POST");
    request.AddHeader("Content-Type", "application/x-www-form-urlencoded");
    // Null texts are sent as empty values, and reply_mail_id is sent even when it is 0.
    request.SetData(PortalQuery({{"action", "send_mail"},
                                 {"to_uid", toUid ? toUid : ""},
                                 {"title", title ? title : ""},
                                 {"content", content ? content : ""},
                                 {"reply_mail_id", std::to_string(replyMailId)}}));
    auto done = [cb](const HttpReplyTask& task, KQP_ERROR_CODE code, const Json::Value&) {
        if (cb)
            cb(code == KQP_SUCCESS, task.User());
    };
    return Queue(new SendMailTask(request, done, user));
}

bool ReefgemPlusWebService::fetchMailAttachmentAsync(MailFetchCallback cb, unsigned mailId, unsigned attachmentId,
                                                     void* user)
{
    const std::string query = PortalQuery({{"action", "fetch_attachment"},
                                           {"mail_id", std::to_string(mailId)},
                                           {"attachment_id", std::to_string(attachmentId)}});
    // Both ids are kept so the callback knows which attachment was taken, as the reply's data is
    // not read.
    auto done = [cb, mailId, attachmentId](const HttpReplyTask& task, KQP_ERROR_CODE code, const Json::Value&) {
        // The counters include mails with attachments not yet fetched, so a taken attachment makes
        // the cached reply stale just as a read mail does. It is dropped before the callback so
        // that the callback can ask anew.
        DropCachedMailInfo(code);
        if (cb)
            cb(code == KQP_SUCCESS, mailId, attachmentId, task.User());
    };
    return Queue(new FetchMailAttachmentTask(HttpRequest(getUrl(kMailScript, query.c_str(), true)), done, user));
}
