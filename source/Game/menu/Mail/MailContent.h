#pragma once
// The mail screen's page of one mail: title, sender line, date, the text in a drag-scrolled
// area with the attachment block, and the star, claim, reply, complaint and name buttons. The
// portal's replies change the mail in the mail manager and mark the page for its next Update.
#include "Game/menu/DlgBase.h"
#include "base/proto/UserId.h"
#include "base/utils/kqvString.h"

#include <cstdint>
#include <string>
#include <vector>

class CMail;
struct CMailAttachItem;

class MailContent : public DlgBase {
public:
    enum ComplaintState { COMPLAINT_IDLE = 0, COMPLAINT_SENT = 1, COMPLAINT_DONE = 2, COMPLAINT_FAILED = 3 };

    MailContent(BaseMenu* menu, const char* clipName, DlgBase* parent);
    ~MailContent() override = default;

    void ShowEffectFinish(bool, void*) override {}
    bool Init() override;
    void Release() override {}
    bool onPressed(char*, const fplayer::character*, int, const RoradeVO::Cursor&) override { return false; }
    bool onReleased(char*, const fplayer::character*, int, const RoradeVO::Cursor&) override { return false; }
    bool onDragged(char*, const fplayer::character*, int, const RoradeVO::Cursor&) override { return false; }
    bool onClicked(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onButtonReleasedOutside(char* path, const fplayer::character* ch, int controller,
                                 const RoradeVO::Cursor& cursor) override
    {
        return onReleased(path, ch, controller, cursor);
    }
    void displayCallback(int, int, int, int, int, eng::video::SColor*) override {}
    void Update(int ms) override;
    void Show(bool show) override;
    void FreeTexture() override {}
    void RegisterDisplayCallback(SwfDisplayCallback) override {}
    void _InitText() override;

    void Clear();
    void FillMailContent();
    void FillMailTitle();
    void FillMailSender();
    bool UpdateSenderName(const CMail* mail);
    void UpdateScrollHeight();
    void RefreshComplaintState();

    static void GetMailAttachmentCallback(const std::vector<CMailAttachItem>& items, unsigned mailId, void* page);
    static void SetMailReadFlagCallback(bool ok, unsigned mailId, void* page);
    static void SetMailStarFlagCallback(bool ok, unsigned mailId, bool flag, void* page);
    static void FetchMailAttachmentCallback(bool ok, unsigned mailId, unsigned attachmentId, void* page);
    static void SetMailComplaintFlagCallback(bool ok, unsigned mailId, bool flag, void* page);

    // The text of the attachment block: one line per attachment, no newline after the last.
    static std::string AttachmentBlock(const std::vector<CMailAttachItem>& items, bool& untaken);

    void SetMailId(uint32_t id) { m_mailId = id; }
    uint32_t GetMailId() const { return m_mailId; }
    int GetComplaintState() const { return m_complaintState; }
    const char* GetSenderName() const { return m_senderName.c_str(); }

private:
    // The shown mail, when the mail manager still holds it.
    CMail* Mail() const;
    // The page without its mail (it left the manager) goes back to the list.
    void LeaveForList();
    void ShowStar(const CMail& mail);

    fplayer::character* m_pTitle = nullptr;
    fplayer::character* m_pSenderLine = nullptr;
    fplayer::character* m_pDate = nullptr;
    fplayer::character* m_pContent = nullptr;
    fplayer::character* m_pBtnStar = nullptr;
    fplayer::character* m_pStarMark = nullptr;
    fplayer::character* m_pBtnClaim = nullptr;
    fplayer::character* m_pBtnReply = nullptr;
    fplayer::character* m_pTouchArea = nullptr;
    kqv::string_t<32> m_senderName;
    uint32_t m_mailId = 0;
    bool m_needsRefill = false;
    bool m_needsStarRefresh = false;
    fplayer::character* m_pBtnName = nullptr;
    _UserId m_senderId{"0"};
    fplayer::character* m_pBtnComplaint = nullptr;
    int m_complaintState = COMPLAINT_IDLE;
    fplayer::character* m_pMask = nullptr;
};
