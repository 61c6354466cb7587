/*
 * Declares a dialog that gathers its data in pieces and writes it to the screen from its update.
 * SetUser stores the target and calls Show, which clears old state, raises flags and asks the
 * portal for what is needed. The static callbacks only store the replies; Update then runs
 * SetInfo, which turns the flags into texts and visible clips. Init has to come first, because it
 * finds the clips that the nested records point to. The current tab selects one of two giver
 * lists, and both the row texts and the portraits read it through ShownGivers.
 */
#pragma once
// One player's flower page on the common overlay: his card and his mate's, his charm, the main
// and the recent givers, and six offers from the portal; the viewer confirms an offer in a popup
// and sends it (never on his own page).
#include "Game/menu/DlgBase.h"
#include "Game/menu/DlgPlayerLink.h"
#include "Game/ui/FlowerRecords.h"
#include "base/proto/UserId.h"

#include <string>
#include <vector>

class DlgSendFlowers : public DlgBase {
public:
    // Sizes the row array and also fixes the clip names bgsend01 to bgsend04 and the display ids 2
    // to 5, so a larger value needs matching clips in the movie.
    static constexpr int kSenderRows = 4;
    // Tied in the same way to the clips btnsend01 to btnsend06.
    static constexpr int kSendButtons = 6;
    // Display ids: the two cards, then the four giver rows.
    static constexpr int kFirstSenderDisplay = 2;
    // The portal's refusals of a send.
    static constexpr int kNotEnoughMoney = 20501;
    static constexpr int kLevelTooLow = 20502;

    // Clip pointers of one giver row. They are borrowed from the movie: the record does not free
    // them, and init replaces them all.
    struct _st_sender_item {
        BaseMenu* m_pMenu = nullptr;
        fplayer::character* m_pRootClip = nullptr;
        fplayer::character* m_pRank = nullptr;
        fplayer::character* m_pName = nullptr;
        fplayer::character* m_pNumber = nullptr;
        fplayer::character* m_pPortrait = nullptr;
        fplayer::character* m_pVip = nullptr;
        fplayer::character* m_pGender = nullptr;
        fplayer::character* m_pMan = nullptr;
        fplayer::character* m_pWoman = nullptr;
        fplayer::character* m_pBtn = nullptr;
        void init(BaseMenu* menu, fplayer::character* root);
    };

    // One offer button. It holds no offer itself; button k stands for entry k of the list in Game.
    struct _st_send_btn {
        BaseMenu* m_pMenu = nullptr;
        fplayer::character* m_pBtn = nullptr;
        fplayer::character* m_pNumber = nullptr;
        fplayer::character* m_pPrice = nullptr;
        void init(BaseMenu* menu, fplayer::character* button);
    };

    // The popup box with both of its button layouts; open chooses between them.
    struct _st_send_tip {
        BaseMenu* m_pMenu = nullptr;
        fplayer::character* m_pRootClip = nullptr;
        fplayer::character* m_pTitle = nullptr;
        fplayer::character* m_pInfo = nullptr;
        fplayer::character* m_pBtnOk = nullptr;
        fplayer::character* m_pBtnOkText = nullptr;
        fplayer::character* m_pPair = nullptr;
        fplayer::character* m_pBtnYes = nullptr;
        fplayer::character* m_pBtnYesText = nullptr;
        fplayer::character* m_pBtnNo = nullptr;
        fplayer::character* m_pBtnNoText = nullptr;
        void init(BaseMenu* menu, fplayer::character* root);
        // The single OK button (a notice) or the Yes/No pair (a confirmation), shown.
        void open(bool confirmation);
    };

    // One tab header. Which tab is current is kept in the page's m_bMainTab and not here.
    struct _st_tab {
        BaseMenu* m_pMenu = nullptr;
        fplayer::character* m_pRootClip = nullptr;
        fplayer::character* m_pBtn = nullptr;
        fplayer::character* m_pText = nullptr;
        fplayer::character* m_pText02 = nullptr;
        void init(BaseMenu* menu, fplayer::character* root);
    };

    DlgSendFlowers(BaseMenu* menu, const char* clip, DlgBase* parent = nullptr);
    ~DlgSendFlowers() override;

    bool Init() override;
    // Does nothing, so the clip pointers keep their values until Init looks them up again.
    void Release() override {}
    bool onPressed(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onReleased(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onDragged(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override
    {
        return DlgBase::onDragged(path, ch, controller, cursor);
    }
    bool onClicked(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onButtonReleasedOutside(char* path, const fplayer::character* ch, int controller,
                                 const RoradeVO::Cursor& cursor) override
    {
        // Letting go outside the button is handled exactly like letting go on it.
        return onReleased(path, ch, controller, cursor);
    }
    void displayCallback(int x, int y, int w, int h, int id, eng::video::SColor* colour) override;
    void Update(int ms) override;
    void Show(bool show) override;
    void RegisterDisplayCallback(SwfDisplayCallback callback) override;
    void _InitText() override;

    void SetUser(const _UserId& user, const char* name);
    // A flower count with the flower picture after it (before it with iconFirst).
    static std::string GetFlowersText(int count, bool iconFirst);

    // The portal's replies; user is the page that asked.
    static void CallBackGetFlowerGoodsList(const std::vector<FlowerItem>& items, void* user);
    static void CallBackGetUserFlowersInfo(const char* uid, const FlowerInfo& info, void* user);

    // Safe to call repeatedly: the offers and the flower figures are written only when their flags
    // are raised, and the flags are lowered as they are used.
    void SetInfo();
    void SetTabText();
    void SetFlowerGoodsInfo();
    void SetUserFlowersInfo();
    void InitFlowersInfo();

    const _UserId& GetTarget() const { return m_target; }
    const std::string& GetTargetName() const { return m_targetName; }
    int GetFlowerCount() const { return m_flowerCount; }
    // Returns a reference to the live list, not a copy. A new reply overwrites the contents and a
    // tab change selects the other list, so fetch it anew for each use.
    const std::vector<GiverInfo>& ShownGivers() const { return m_bMainTab ? m_mainGivers : m_recentGivers; }
    // Null after each opening, until an offer is chosen.
    const FlowerItem* GetSelectedOffer() const { return m_pSelected; }
    bool IsMainTab() const { return m_bMainTab; }
    const std::string& GetLeaderboardId() const { return m_leaderboardId; }
    // Card 0 is the target and card 1 the mate. The mask keeps the index inside the array: 2 gives
    // card 0 and 3 gives card 1.
    const DlgPlayerLink::st_player& GetCard(int k) const { return m_cards[k & 1]; }

private:
    bool IsOwnPage() const;
    bool TouchBlocked();
    // The control that takes the pressed look for ch, or null.
    fplayer::character* PressedLook(const fplayer::character* ch, bool releasing) const;
    int SendButtonOf(const fplayer::character* ch) const;
    int SenderRowOf(const fplayer::character* ch) const;
    void SelectTab(bool main);
    void OpenCard(const _UserId& id, const char* name);
    void ConfirmOffer(int k);
    void SendSelected();
    void ShowNotEnough();
    void ShowResult(int code, int levelLimit);
    void SetTipText(fplayer::character* clip, const std::string& text);

    // Also the key that flower replies are matched against, so changing it makes answers for the
    // earlier player be ignored.
    _UserId m_target;
    std::string m_targetName;
    int m_flowerCount = 0;
    int m_weekCount = 0;
    std::vector<GiverInfo> m_mainGivers, m_recentGivers;
    std::string m_leaderboardId;
    // Not owned: the offer it points to must outlive the selection. Show sets it back to null.
    const FlowerItem* m_pSelected = nullptr;
    bool m_bRefreshTarget = false;
    // Raised by Show and lowered by SetInfo once the offer list has entries.
    bool m_bOffersPending = false;
    // Raised by the flower reply and lowered by SetInfo when it writes the figures and rows.
    bool m_bInfoArrived = false;
    bool m_bMainTab = true;

    fplayer::character* m_pBtnClose = nullptr;
    fplayer::character* m_pName = nullptr;
    fplayer::character* m_pMateName = nullptr;
    fplayer::character* m_pRank = nullptr;
    fplayer::character* m_pCharm = nullptr;
    fplayer::character* m_pCharmWeek = nullptr;
    fplayer::character* m_pNumber = nullptr;
    fplayer::character* m_pNumberWeek = nullptr;
    fplayer::character* m_pBtnRank = nullptr;
    fplayer::character* m_pBtnRankText = nullptr;
    fplayer::character* m_pHeart = nullptr;
    fplayer::character* m_pMarryText = nullptr;
    fplayer::character* m_pSenderTitle = nullptr;
    fplayer::character* m_pSendTitle = nullptr;
    // Index 0 is the page's player and index 1 his mate; the same numbers serve as the display ids
    // of their portraits.
    DlgPlayerLink::st_player m_cards[2];
    _st_sender_item m_senders[kSenderRows];
    _st_send_btn m_sendBtns[kSendButtons];
    _st_send_tip m_tip;
    _st_tab m_tabs[2];
};
