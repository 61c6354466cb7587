/*
 * Holds fetched mails in a sorted list and tracks which of their attachments have been taken.
 * AddMail() finds each mail's place by binary search, which works only while the list stays in
 * order, so a listed mail's time and id must not be changed. GetMail() and GetMailByIndex() return
 * pointers into the vector, and a later insertion can invalidate them.
 */
#include "vkrn_client/mail/MailList.h"

#include "base/utils/StringUtils.h"

#include <algorithm>
#include <cstring>

CMail::CMail(uint32_t gameId, uint32_t mailId, const _UserId& sender, const char* senderName, uint8_t senderGender,
             const char* senderPortraitUrl, const char* title, const char* content, long time, int flags)
    : m_gameId(gameId), m_mailId(mailId), m_sender(sender), m_senderGender(senderGender), m_flags(flags),
      m_time(static_cast<int32_t>(time))
{
    // A null text leaves the field empty.
    if (senderName)
        m_senderName = senderName;
    if (senderPortraitUrl)
        m_senderPortraitUrl = senderPortraitUrl;
    if (title)
        m_title = title;
    if (content)
        m_content = content;
}

bool CMail::HasUngetAttachment() const
{
    const int32_t both = FLAG_HAS_ATTACHMENT | FLAG_ATTACHMENT_UNTAKEN;
    // Both bits are needed: flags 7 & 6 gives 6, true; flags 3 & 6 gives 2, false.
    return (m_flags & both) == both;
}

void CMail::GetShortContent(kqv::string_basic& out, int width) const
{
    // The cut works in place, so it runs on a local copy of at most 1023 bytes plus the
    // terminator, and m_content stays whole.
    char buffer[1024];
    size_t n = std::min<size_t>(static_cast<size_t>(m_content.length()), sizeof(buffer) - 1);
    std::memcpy(buffer, m_content.c_str(), n);
    buffer[n] = 0;
    limitStringCN2EU1_utf8(buffer, width);
    out.assign(buffer);
}

void CMail::SetFlagGetAttachment(int attachmentId)
{
    bool untakenLeft = false;
    for (CMailAttachItem& item : m_attachments) {
        if (item.id == static_cast<uint32_t>(attachmentId))
            item.taken = true;
        else if (!item.taken)
            untakenLeft = true;
    }
    // The mail's flag falls with its last untaken attachment: of two, taking the first leaves it
    // set.
    if (!untakenLeft)
        m_flags &= ~FLAG_ATTACHMENT_UNTAKEN;
}

void CMail::SetAllAttachmentGotten()
{
    for (CMailAttachItem& item : m_attachments)
        item.taken = true;
    m_flags &= ~FLAG_ATTACHMENT_UNTAKEN;
}

CMailMgr::~CMailMgr()
{
    m_recentContacts.clear();
    m_mails.clear();
    // Another manager may have been registered since; its pointer must stay.
    if (s_instance.get() == this)
        s_instance = nullptr;
}

void CMailMgr::AddMailList(const std::vector<CMail>& mails)
{
    for (const CMail& m : mails)
        AddMail(m);
}

void CMailMgr::AddMail(const CMail& mail)
{
    // A listed mail comes first when it is newer, or as new with a higher id.
    auto before = [](const CMail& listed, const CMail& added) {
        if (listed.m_time != added.m_time)
            return listed.m_time > added.m_time;
        return listed.m_mailId > added.m_mailId;
    };
    // With (time 10, id 7) and (10, 3) listed, a mail (10, 5) lands between them.
    auto it = std::lower_bound(m_mails.begin(), m_mails.end(), mail, before);
    // end() must not be dereferenced by the duplicate test below.
    if (it == m_mails.end()) {
        m_mails.push_back(mail);
        return;
    }
    if (it->m_mailId == mail.m_mailId)
        return;
    m_mails.insert(it, mail);
}

CMail* CMailMgr::GetMail(uint32_t mailId)
{
    for (CMail& m : m_mails)
        if (m.m_mailId == mailId)
            return &m;
    return nullptr;
}

CMail* CMailMgr::GetMailByIndex(int index)
{
    if (index < 0 || static_cast<size_t>(index) >= m_mails.size())
        return nullptr;
    return &m_mails[static_cast<size_t>(index)];
}

int CMailMgr::GetUnreadMailNum() const
{
    int n = 0;
    // The comparison adds 1 for an unread mail and 0 for a read one.
    for (const CMail& m : m_mails)
        n += (m.m_flags & CMail::FLAG_READ) == 0;
    return n;
}
