#pragma once
// The buy-options popup beside a shop cell: up to four rows, the goods' price options and then one
// row per coupon of the player's that applies to the goods. In buy mode a row goes to the shop's
// purchase confirmation; in gift mode it opens the gift form, where the player picks a friend (or,
// for a guild-bound item, a guild member), edits a title and a message and sends the gift (151).
// One lobby dialog for the whole run. Game thread only.
#include "Game/menu/AnimPlayingOnDragged.h"
#include "Game/menu/DlgBase.h"
#include "Game/menu/DlgHall.h"
#include "Game/menu/ModelInfo.h"
#include "base/proto/UserId.h"
#include "base/utils/kqvString.h"
#include "vkrn_client/User.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CCustomEditBox;
class DlgChestShop;
class GameRoomUserItem;
struct GUILD;
struct Store;

// Set from the moment the player enters the gift flow, cleared by the bottom buy button: the
// shop's purchase-result handling tells gifts from purchases by it.
extern bool g_buy_for_friend;

class DlgShopBuyList : public DlgBase {
public:
    static constexpr int kRows = 4;
    static constexpr int kFriendSlots = 10;
    static constexpr int kVisibleFriends = 5;
    // The stage's height: the popup is kept above it.
    static constexpr float kStageHeight = 640.0f;

    // One price row; any handle may be null.
    struct _st_buy_list {
        fplayer::character* row = nullptr;
        fplayer::character* day = nullptr;
        fplayer::character* price = nullptr;
        fplayer::character* buy = nullptr;
        fplayer::character* anim = nullptr;
        fplayer::character* label = nullptr;
        fplayer::character* text = nullptr;
    };

    // The gift form on "bgsendgroup": the goods, its price or time left, the title and message the
    // player edits through one native edit box, and the send and close buttons.
    struct _st_send_info {
        _st_send_info();
        ~_st_send_info();
        _st_send_info(const _st_send_info&) = delete;
        _st_send_info& operator=(const _st_send_info&) = delete;

        // Binds the form on its group clip "bgsendgroup"; nothing without it.
        void init(BaseMenu* owner, fplayer::character* groupClip);
        void initText();
        // Offered every click first: true when it was one of the two input buttons.
        bool onClickedInput(const fplayer::character* ch);
        // Takes over an edit the player ended on the keyboard; meanwhile the field shows the typed
        // text, as no system text view is drawn over the picture.
        void updateInput();
        // The form goes away mid-edit: the box lets the keyboard go, its text is dropped.
        void closeEdit();
        void relocateEditBox(fplayer::character* target);

        BaseMenu* menu = nullptr;
        fplayer::character* group = nullptr;
        fplayer::character* titleCaption = nullptr;
        fplayer::character* titleLine = nullptr;
        fplayer::character* titleInput = nullptr;
        fplayer::character* item = nullptr;
        fplayer::character* itemDetail = nullptr;
        fplayer::character* nameCaption = nullptr;
        fplayer::character* name = nullptr;
        fplayer::character* messageCaption = nullptr;
        fplayer::character* displayCallback = nullptr;
        fplayer::character* info = nullptr;
        fplayer::character* send = nullptr;
        fplayer::character* sendText = nullptr;
        fplayer::character* sendAnim = nullptr;
        fplayer::character* close = nullptr;
        fplayer::character* closeText = nullptr;
        fplayer::character* closeAnim = nullptr;
        fplayer::character* messageInput = nullptr;
        fplayer::character* editTarget = nullptr;
        std::unique_ptr<CCustomEditBox> editBox;
        std::string input;
        std::string title;
        std::string message;
        ModelInfo preview;

    private:
        // Ends the open edit: the box's text becomes the title or the message and its field's text.
        void CommitEdit();
        void Write(fplayer::character* clip, const char* text);
    };

    // One receiver slot of the panel: where its portrait was last drawn, in stage units.
    struct FriendSlotRect {
        int left = 0, top = 0, right = 0, bottom = 0;
    };

    DlgShopBuyList(BaseMenu* menu, const char* clipName, DlgBase* parent = nullptr);
    ~DlgShopBuyList() override;

    bool Init() override;
    void Release() override {}
    bool onPressed(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onReleased(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onDragged(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onClicked(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onButtonReleasedOutside(char* path, const fplayer::character* ch, int controller,
                                 const RoradeVO::Cursor& cursor) override
    {
        return onReleased(path, ch, controller, cursor);
    }
    void displayCallback(int x, int y, int w, int h, int id, eng::video::SColor* colour) override;
    void Update(int ms) override;
    void Show(bool show) override;
    void RegisterDisplayCallback(SwfDisplayCallback callback) override;
    bool OnClickCommonBack() override;
    bool BackToLastDlg() override { return false; }
    void _InitText() override;

    // ---- the price list ----
    void SetNeedInfo(const Store* article, GameRoomUserItem* bagEntry, int index);
    void SetBuyListPos(fplayer::character* anchor, int index);
    void ShowBuyList(const Store* article, bool locked, bool show);
    void OnClickedSend(fplayer::character* anchor);
    void OnClickedBuy();
    void SetBuyMode(bool buy) { m_bBuyMode = buy; }
    // The prototype of the player's coupon that a coupon option uses; 0 for a price option, an
    // option past the coupons or no such coupon in the bag.
    unsigned GetUsingCouponPrototypeId(const Store* article, int option) const;
    // The money check's message box answered: 4 opens the reefgem guide, 2 the recharge screen.
    void CallbackToRecharge(void* result);
    void BackUpBuyListPos();
    void RecoverBuyListPos();
    // The option a shown row stands for: in gift mode the rows are option 0 and then the coupons.
    int RowOption(int row) const;

    // ---- the gift form and its receivers ----
    void ShowDlgSend(int option);
    static int GetGoodsSendType(const Store* article, const GameRoomUserItem* bagEntry);
    int GetFriendNumOfIntimacySatifiedWith(int sendType);
    bool CanSendItem(const GameRoomUserItem* bagEntry);
    void SetItemBindGuildMembers(const GUILD& guild, const std::map<_UserId, vkrn::User>& members);
    const vkrn::User* GetFriendOfCanSendCurGoods(int index) const;
    void RefreshFriendList();
    void InitFriendBook();
    void SetFriendBookDataCount();
    int SetFriendItem(int slot, int index, int rows);
    void ClearFriendItemList();
    void OnClickedFriendList(int controller, const RoradeVO::Cursor& cursor);
    // Sends the gift to the chosen receiver (the form's send button).
    void SendGift();

    // State, read by the shop and by tests.
    const Store* m_pStore = nullptr;
    GameRoomUserItem* m_pBagEntry = nullptr;
    int m_index = 0;
    int m_moneyType = -1;
    std::vector<unsigned> m_coupons;
    float m_homeX = 0, m_homeY = 0;
    std::vector<float> m_savedRowY;
    float m_savedMidHeight = 0, m_savedMidY = 0, m_savedUnderY = 0, m_savedFrameHeight = 0;
    bool m_bBuyMode = true;
    bool m_bLocked = false;
    unsigned m_couponProtoId = 0;

    std::vector<_st_buy_list> m_rows;
    fplayer::character* m_btnBack = nullptr;
    fplayer::character* m_bgMid = nullptr;
    fplayer::character* m_bgUnder = nullptr;
    fplayer::character* m_frame = nullptr;
    fplayer::character* m_buyGroup = nullptr;
    fplayer::character* m_btnBuy = nullptr;
    fplayer::character* m_btnBuyPrice = nullptr;
    fplayer::character* m_btnBuyBg = nullptr;
    fplayer::character* m_btnSend = nullptr;
    fplayer::character* m_btnSendPrice = nullptr;
    fplayer::character* m_btnSendBg = nullptr;

    // Gift side.
    _st_send_info m_sendInfo;
    _UserId m_receiver;
    unsigned m_itemObjectId = 0;
    bool m_bGuildBound = false;
    int m_receiverIntimacy = 0;
    // Copies, so a changed friend cache leaves nothing dangling.
    std::vector<vkrn::User> m_candidates;
    std::vector<vkrn::User> m_guildMembers;
    kqv::string_t<256> m_guildName;
    bool m_bRebuildPending = false;
    DlgHall::_st_friend_list m_friendPanel;
    Book<DlgShopBuyList> m_friendBook;
    std::vector<FriendSlotRect> m_slotRects;

private:
    DlgChestShop* Shop() const;
    bool ShopFaceShown() const;
    bool Waiting() const;
    void ShowLockedMessage();
    void SetRowFrames(const fplayer::character* ch, int frame);
    void FillRow(int k, int option, int optionCount);
    void KeepOnStage();
    void EnterGiftFlow();
    void Put(fplayer::character* clip, const char* text);
    // Gift side.
    void BindFriendPanel();
    bool ButtonFramesOnForm(const fplayer::character* ch, int frame);
    void FillFromGuildMembers();
    void AppendFriendsFrom(uint32_t threshold);
    std::string GiftRowPriceText(int option);
    void SetPanelTitleForGoods(bool guildKnown);
    // Slot clips of the panel: the clickable row, its portrait spot and its VIP mark.
    fplayer::character* SlotClip(int slot) const;
    fplayer::character* SlotChild(int slot, const char* name) const;
};
