#pragma once
// The lobby's mail screen: a container of three pages (the list, one mail, the write page) of
// which one shows at a time, with the two tabs (private and system mail) and their badges over
// the list, and the write button. The counters come from the web portal's cached mail info.
#include "Game/menu/DlgBase.h"
#include "base/proto/UserId.h"
#include "base/utils/kqvString.h"

#include <cstdint>

class MailList;
class MailContent;
class MailWriteGroup;

// A prepared mail handed to the write page: a reply, or a mail to a picked player.
struct MailWriteInfo {
    _UserId receiverId;
    kqv::string_t<32> receiverName;
    kqv::string_t<128> receiverPortrait;
    uint32_t replyMailId = 0;
    kqv::string_t<32> title;
    kqv::string_t<32> content;
    bool complaint = false;
};

class DlgMail : public DlgBase {
public:
    enum { STATE_NONE = -1, STATE_LIST = 0, STATE_CONTENT = 1, STATE_WRITE = 2 };
    enum { TAB_SYSTEM = 0, TAB_PRIVATE = 1 };

    DlgMail(BaseMenu* menu, const char* clipName, DlgBase* parent = nullptr);
    ~DlgMail() override = default;

    bool Init() override;
    void Release() override {}
    bool onPressed(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onReleased(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onDragged(char*, const fplayer::character*, int, const RoradeVO::Cursor&) override { return true; }
    bool onClicked(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onButtonReleasedOutside(char* path, const fplayer::character* ch, int controller,
                                 const RoradeVO::Cursor& cursor) override
    {
        return onReleased(path, ch, controller, cursor);
    }
    void displayCallback(int, int, int, int, int, eng::video::SColor*) override {}
    void Update(int ms) override;
    void Show(bool show) override;
    void RegisterDisplayCallback(SwfDisplayCallback callback) override;
    bool OnClickCommonBack() override;
    bool BackToLastDlg() override;
    void _InitText() override;

    // state 0: null opens the screen (tab chosen from the counters), anything else keeps the tab;
    // state 1: the mail id to show, null keeps the one shown; state 2: a MailWriteInfo or null.
    void EnterMailState(int state, const void* argument);
    void FinishWritePage();
    void NotifyMailListRefresh();
    // After a login: the mail manager is emptied and the list rebuilt at its next show.
    void RefreshMailList();
    int GetShowMailNum() const;
    int GetShowUncompletedMailNum() const;
    void SetMailTip(int privateUnread, int privateUnfetched, int systemUnread, int systemUnfetched);
    void ShowMailButtonState(int tab);
    void CallbackMailWrite(void* result);

    // Openers need the pages, which exist once the screen's clip was bound.
    bool IsSetUp() const { return m_pages[STATE_LIST] != nullptr; }
    int GetTab() const { return m_tab; }
    int GetCurState() const { return m_curState; }
    int GetPrevState() const { return m_prevState; }
    MailList* GetMailList() const;
    MailContent* GetMailContent() const;
    MailWriteGroup* GetWriteGroup() const;

private:
    void ChooseTabFromCounters();
    // Back from the write page to where it was opened from.
    void LeaveWritePage();
    DlgBase* CurrentPage() const { return m_curState >= 0 && m_curState <= 2 ? m_pages[m_curState] : nullptr; }

    int m_tab = TAB_SYSTEM;
    int m_prevState = STATE_NONE;
    int m_curState = STATE_NONE;
    DlgBase* m_pages[3] = {};
    fplayer::character* m_pBtnWrite = nullptr;
    fplayer::character* m_pBtnPrivate = nullptr;
    fplayer::character* m_pPrivateBadge = nullptr;
    fplayer::character* m_pPrivateTip = nullptr;
    fplayer::character* m_pBtnSystem = nullptr;
    fplayer::character* m_pSystemBadge = nullptr;
    fplayer::character* m_pSystemTip = nullptr;
};

// The portal's unread mails (its last cached counters; zero before the first reply).
int GetUnreadMailCount();
// The lobby's mail screen, when the lobby menu has one.
DlgMail* LobbyMailDlg();
