#pragma once
// The player's web mails as the client holds them: newest first, with their
// flags, attachments and the recent mail contacts beside them.
#include "base/proto/UserId.h"
#include "base/thread/Singleton.h"
#include "base/utils/kqvString.h"

#include <cstdint>
#include <vector>

// One attachment of a web mail (built by the web-portal client).
struct CMailAttachItem {
    uint32_t id = 0;
    int32_t value1 = 0;
    int32_t value2 = 0;
    kqv::string_t<128> text;
    kqv::string_t<32> text2;
    uint32_t value3 = 0;
    bool taken = false;
};

// A recent mail contact (built by the web-portal client).
struct CMailContact {
    _UserId userId;
    kqv::string_t<32> nickname;
    uint8_t gender = 0;
    kqv::string_t<128> portraitUrl;
};

class CMail {
public:
    enum : int32_t {
        FLAG_READ = 0x01,
        FLAG_HAS_ATTACHMENT = 0x02,
        FLAG_ATTACHMENT_UNTAKEN = 0x04,
        FLAG_STARRED = 0x08,
        FLAG_COMPLAINED = 0x40,
    };

    CMail(uint32_t gameId, uint32_t mailId, const _UserId& sender, const char* senderName, uint8_t senderGender,
          const char* senderPortraitUrl, const char* title, const char* content, long time, int flags);

    bool HasUngetAttachment() const;
    // The content cut to `width` display columns (CJK characters count 2).
    void GetShortContent(kqv::string_basic& out, int width) const;
    void SetFlagGetAttachment(int attachmentId);
    void SetAllAttachmentGotten();

    uint32_t m_gameId;
    uint32_t m_mailId;
    _UserId m_sender;
    kqv::string_t<32> m_senderName;
    uint8_t m_senderGender;
    kqv::string_t<128> m_senderPortraitUrl;
    kqv::string_t<256> m_title;
    kqv::string_t<512> m_content;
    int32_t m_flags;
    int32_t m_time; // the portal's time stamp, the sort key
    std::vector<CMailAttachItem> m_attachments;
};

// The process-wide list of fetched mails, newest first (by time, then by mail id).
class CMailMgr : public Singleton<CMailMgr> {
public:
    CMailMgr() = default;
    ~CMailMgr() override;

    void AddMailList(const std::vector<CMail>& mails);
    // Inserts a copy at its sorted place; the same mail (time and id) is not added twice.
    void AddMail(const CMail& mail);
    CMail* GetMail(uint32_t mailId);
    CMail* GetMailByIndex(int index);
    int GetUnreadMailNum() const;

    std::vector<CMail> m_mails;
    bool m_moreMails = false;
    std::vector<CMailContact> m_recentContacts;
};
