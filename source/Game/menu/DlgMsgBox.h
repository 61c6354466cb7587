#pragma once
// The one shared message box: any screen queues a message and the box shows the newest, with
// a button layout chosen by a bit mask, an optional icon or decoration, press-and-hold buttons,
// an information panel and, for one style, a scrolled long text. The answer goes to the
// message's callback, which may ask the box to drop further messages. Game thread only.
#include "Game/menu/AnimPlayingOnDragged.h"
#include "Game/menu/DlgBase.h"

#include <cstdint>
#include <list>
#include <string>

class CallbackFuncBase;

// Set by Init: the message field's height with one line, and its laid-out "_y".
extern float singleLineHeight;
extern float original_textY;

class DlgMsgBox : public DlgBase {
public:
    // Button bits of tag_MsgItem::buttons.
    enum { BTN_YES = 0x2, BTN_OK = 0x4, BTN_NO = 0x80 };
    // What a callback may write over its result.
    enum { REQ_DROP_NEXT = 0x69, REQ_DROP_ALL = 0x6A, REQ_CANCEL_OWNER = 0x6B };

    struct tag_MsgItem {
        std::string text;
        const char* yesLabel = nullptr;
        const char* okLabel = nullptr;
        const char* noLabel = nullptr;
        uint8_t customLabels = 0;
        // Owned by the queued item; copies share it.
        CallbackFuncBase* callback = nullptr;
        int buttons = BTN_YES;
        int textAlign = 2;
        int style = 0;
        uint8_t textFlag = 0;
        int yesHoldMs = 0;
        int okHoldMs = 0;
        uint8_t modal = 0;
        uint8_t useRightButton = 0;
        uint8_t showInfo = 0;
        std::string infoTitle, infoText;
        uint8_t locked = 0;
        uint8_t placeByBackground = 0;
        const char* rechargeTitle = nullptr;
        const char* rechargeValues = nullptr;
        uint8_t highlight = 0;
        std::string buyText1, buyText2;
        std::string vipText;
    };

    DlgMsgBox(BaseMenu* menu, const char* clip, DlgBase* parent = nullptr);
    ~DlgMsgBox() override;

    void ShowMsg(const char* text, CallbackFuncBase* callback, int buttons, int textAlign, int style, bool textFlag,
                 bool dropUnlocked, bool modal, bool useRightButton, bool showInfo, const char* infoTitle,
                 const char* infoText, bool, bool highlight);
    void ShowMsg(tag_MsgItem& item, bool dropUnlocked);
    void SetLastMsgLocked(bool locked);
    // A non-zero key names the message by its callback pointer.
    void SetCurMsgText(const char* text, intptr_t key);
    void CancelMsg(void* owner);
    // Drops the owner's messages when it has any queued (a going owner's answer must not run).
    void WithdrawMsgOf(const void* owner);
    void Clear();

    bool Init() override;
    void _InitText() override;
    void Show(bool show) override;
    void Update(int elapsedMs) override;
    bool BackToLastDlg() override;
    void PlayWindowOpenClose(bool open) override;
    void displayCallback(int x, int y, int w, int h, int id, eng::video::SColor* colour) override;
    void RegisterDisplayCallback(SwfDisplayCallback callback) override;
    bool onPressed(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onReleased(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onDragged(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onClicked(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;

    void InitScrollBook();
    int SetScrollItem(int slot, int firstItem, int perRow);
    void ClearScrollItem() {}

    const std::list<tag_MsgItem>& GetQueue() const { return m_queue; }
    // The result code a click on button 0 to 5 gives for a button mask.
    static int ResultOf(int button, int buttons);

private:
    void _ShowLastMsg();
    // A modal box ends the overlay's chat typing without sending and hides its chat panel.
    void EndChatInput();
    // Lays out the newest item's text: alignment, the two-line test, vertical place.
    void LayOutText(tag_MsgItem& item);
    void _OnClick(int button);
    // Deletes every item (and callback) for which drop is true.
    template <class Pred>
    void Drop(Pred drop);
    bool IsHoldButton(const fplayer::character* ch) const;
    void CancelHold();
    void SetFrame(fplayer::character* ch, int frame);
    void SetVisible(fplayer::character* ch, bool visible);
    void SetLabel(fplayer::character* label, const char* text);

    std::list<tag_MsgItem> m_queue;
    fplayer::character* m_pBtnYes = nullptr;
    fplayer::character* m_pBtnOk = nullptr;
    fplayer::character* m_pBtnNo = nullptr;
    fplayer::character* m_pBtnClose = nullptr;
    fplayer::character* m_pBtnRight = nullptr;
    fplayer::character* m_pBtnYes01 = nullptr;
    fplayer::character* m_pVipGroup = nullptr;
    fplayer::character* m_pTopupGroup = nullptr;
    fplayer::character* m_pRechargeGroup = nullptr;
    fplayer::character* m_pRechargeTitle = nullptr;
    fplayer::character* m_pRechargeLabels[3] = {};
    fplayer::character* m_pRechargeBtns[3] = {};
    fplayer::character* m_pLight = nullptr;
    fplayer::character* m_pYesDisable = nullptr;
    fplayer::character* m_pOkDisable = nullptr;
    fplayer::character* m_pYesLabel = nullptr;
    fplayer::character* m_pOkLabel = nullptr;
    fplayer::character* m_pNoLabel = nullptr;
    fplayer::character* m_pRightLabel = nullptr;
    fplayer::character* m_pTextMsg = nullptr;
    fplayer::character* m_pTextMsg01 = nullptr;
    fplayer::character* m_pBtnEmpty = nullptr;
    fplayer::character* m_pBtnMsgInfo = nullptr;
    fplayer::character* m_pMsgInfo = nullptr;
    fplayer::character* m_pInfoTitle = nullptr;
    fplayer::character* m_pInfoText = nullptr;
    fplayer::character* m_pDisplayCallback = nullptr;
    fplayer::character* m_pGold = nullptr;
    fplayer::character* m_pReefgem = nullptr;
    fplayer::character* m_pKey = nullptr;
    fplayer::character* m_pMai = nullptr;
    fplayer::character* m_pMaiText1 = nullptr;
    fplayer::character* m_pMaiText2 = nullptr;
    fplayer::character* m_pVip = nullptr;
    fplayer::character* m_pVipText = nullptr;
    fplayer::character* m_pBackground = nullptr;
    // "btnYes" or "btnRight".
    fplayer::character* m_pYesInUse = nullptr;

    int m_holdTimer = 0;
    uint8_t m_bYesHoldActive = 0;
    uint8_t m_bOkHoldActive = 0;
    // Showing took the fish's control; hiding gives it back.
    bool m_bHeldHero = false;
    float m_yesX = 0;
    float m_okX = 0;
    float m_singleX = 0;
    bool m_bookRegistered = false;
    Book<DlgMsgBox> m_book;
};
