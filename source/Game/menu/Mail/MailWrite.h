/*
 * Keeps a mail as a receiver id, a name, a title and a content, with two dialogs working on it.
 * The composer's setters only store, and Show(true) draws the stored values. The native boxes hold
 * text only while a field is edited; the Check methods move it back into the strings that Send
 * posts. The group creates both pages in Init and forwards its setters, so a caller fills in the
 * mail first and then enters the composer page to have it drawn.
 */
#pragma once
// The mail screen's write page: the composer (receiver, title and text in native edit boxes,
// send) and the contacts picker, one of them shown at a time. A send is one posted portal
// request whose answer shows in the shared message box.
#include "Game/menu/DlgBase.h"
#include "base/proto/UserId.h"
#include "base/utils/kqvString.h"

#include <cstdint>
#include <memory>

class CCustomEditBox;
class CCustomEditSwfBox;
class MailContacts;
struct MailWriteInfo;

class MailWrite : public DlgBase {
public:
    // Send goes from editing to waiting, or straight to failed if the request cannot start. The
    // answer turns waiting into done or failed, and the state becomes shown once the message box
    // is up. Show(true) returns to editing from any of them.
    enum SendState { SEND_EDITING = 0, SEND_WAITING = 1, SEND_DONE = 2, SEND_FAILED = 3, SEND_SHOWN = 7 };
    static constexpr int kTitleWidth = 32;
    static constexpr int kContentWidth = 4096;

    MailWrite(BaseMenu* menu, const char* clipName, DlgBase* parent);
    ~MailWrite() override;

    void ShowEffectFinish(bool, void*) override {}
    bool Init() override;
    void Release() override {}
    bool onPressed(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onReleased(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onDragged(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onClicked(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    // A press that ends outside the button must still take back the pressed frame, so it is
    // handled as an ordinary release.
    bool onButtonReleasedOutside(char* path, const fplayer::character* ch, int controller,
                                 const RoradeVO::Cursor& cursor) override
    {
        return onReleased(path, ch, controller, cursor);
    }
    void displayCallback(int, int, int, int, int, eng::video::SColor*) override {}
    void Update(int ms) override;
    void Show(bool show) override;
    void RegisterDisplayCallback(SwfDisplayCallback) override {}
    void _InitText() override;

    void SetMailReceiver(const _UserId& id, const char* name);
    void ClearMailReceiver();
    // Null is stored as an empty text here and in SetMailContent; the field shows the change at
    // the next Show(true).
    void SetMailTitle(const char* title) { m_title = title ? title : ""; }
    void SetMailContent(const char* content) { m_content = content ? content : ""; }
    void SetReplyMailId(uint32_t id) { m_replyMailId = id; }
    void SetMailComplaint(bool complaint) { m_complaint = complaint; }
    void CheckTitleInput(bool force);
    void CheckContentInput(bool force);
    void SetContentText();
    // Lays the box over the field's screen rectangle, at least min(2 h, 50) pixels high.
    static void relocateEditBox(CCustomEditBox* box, fplayer::character* field);
    // Static so that it can be passed as a plain function pointer; composer carries the MailWrite
    // that sent the mail.
    static void SendMailCallback(bool ok, void* composer);
    void SendMailSuccessfulCallback(void* result);

    bool HasReceiver() const;
    int GetSendState() const { return m_sendState; }
    const char* GetTitle() const { return m_title.c_str(); }
    const char* GetContent() const { return m_content.c_str(); }
    const char* GetReceiverName() const { return m_receiverName.c_str(); }
    const _UserId& GetReceiverId() const { return m_receiverId; }
    uint32_t GetReplyMailId() const { return m_replyMailId; }
    CCustomEditBox* GetTitleBox() const { return m_titleBox.get(); }
    CCustomEditSwfBox* GetContentBox() const { return m_contentBox.get(); }

private:
    void Send();

    // These clips are looked up by name in Init and may be null, so the touch handlers test ch
    // before comparing it; a null ch would otherwise match a missing clip.
    fplayer::character* m_pReceiverField = nullptr;
    fplayer::character* m_pTitleField = nullptr;
    fplayer::character* m_pContentField = nullptr;
    fplayer::character* m_pReceiverLabel = nullptr;
    fplayer::character* m_pTitleLabel = nullptr;
    fplayer::character* m_pBtnReceiver = nullptr;
    fplayer::character* m_pBtnChoose = nullptr;
    fplayer::character* m_pBtnTitle = nullptr;
    fplayer::character* m_pContentArea = nullptr;
    fplayer::character* m_pBtnSend = nullptr;
    std::unique_ptr<CCustomEditBox> m_titleBox;
    std::unique_ptr<CCustomEditSwfBox> m_contentBox;
    _UserId m_receiverId{"0"};
    kqv::string_t<32> m_receiverName;
    // Goes out with each send. The composer does not reset it afterwards, so it applies until
    // SetReplyMailId is called again.
    uint32_t m_replyMailId = 0;
    kqv::string_t<256> m_title;
    kqv::string_t<512> m_content;
    bool m_complaint = false;
    int m_sendState = SEND_EDITING;
    float m_maskHeight = 0;
    RoradeVO::Cursor m_pressPoint;
    bool m_dragged = false;
};

class MailWriteGroup : public DlgBase {
public:
    enum { SUB_COMPOSER = 0, SUB_CONTACTS = 1 };

    MailWriteGroup(BaseMenu* menu, const char* clipName, DlgBase* parent);
    ~MailWriteGroup() override = default;

    bool Init() override;
    void Show(bool show) override;

    void EnterSubState(int sub, const MailWriteInfo* info);
    void SetMailReceiver(const _UserId& id, const char* name);
    void ClearMailReceiver();
    void SetMailTitle(const char* title);
    void SetMailContent(const char* content);
    void SetReplyMailId(uint32_t id);
    void SetMailComplaint(bool complaint);
    bool IsSelectContacts() const { return m_subState == SUB_CONTACTS; }
    bool IsMailEmpty() const;
    void CheckMailInput();

    int GetSubState() const { return m_subState; }
    MailWrite* GetComposer() const { return m_composer; }
    MailContacts* GetContacts() const { return m_contacts; }

private:
    DlgBase* SubPage(int sub) const;

    // Names the page EnterSubState last opened and keeps its value when the group is hidden.
    int m_subState = SUB_COMPOSER;
    // Both pages are null until Init; the forwarding setters test for that, so values set earlier
    // are dropped.
    MailWrite* m_composer = nullptr;
    MailContacts* m_contacts = nullptr;
};
