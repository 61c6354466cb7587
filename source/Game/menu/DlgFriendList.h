/*
 * One dialog object serves three views, so the clips, rows and books of all of them are members
 * side by side and ShowUI() decides which are seen. A grid is made of bound row clips with two
 * entries each and a Book that scrolls them. The recommended players are copied into
 * m_recommended, while the friend counts are read from the network client. Pointers are null until
 * Init() has run, so it must come before the dialog is used.
 */
#pragma once
// The overlay's friend screen: the friends (online first) in a scrolled grid of two rows with
// their chat or invite buttons, the add-player view with recommended players, a name search and
// invitations, and the embedded marriage group; the proposal badge and the online counter.
#include "Game/menu/AnimPlayingOnDragged.h"
#include "Game/menu/DlgBase.h"
#include "Game/menu/FriendListItem.h"
#include "base/proto/UserId.h"
#include "base/proto/UserRecords.h"

#include <memory>
#include <string>
#include <vector>

class CCustomEditBox;
class DlgMarry;
class MenuBar;

// The gate before a web-portal page: true outside a match; in a match notice 330 and false.
bool IsCanAccessReefgem();

class DlgFriendList : public DlgBase {
public:
    // VIEW_NONE has two uses: in m_curView it means that no view has been chosen yet, in
    // m_targetView that none is requested.
    enum View { VIEW_NONE = -1, VIEW_ADD_PLAYER = 0, VIEW_MARRIAGE = 1, VIEW_FRIENDS = 2 };
    // Upper limits for BindGrids(), which keeps only the clips it finds. With two entries to a
    // row, 8 rows give up to 16 friend entries and 10 rows up to 20 recommended ones.
    static constexpr int kFriendRows = 8;
    static constexpr int kRecommendRows = 10;
    static constexpr int kFriendColumnsShown = 4;
    static constexpr int kRecommendColumnsShown = 5;
    static constexpr uint32_t kRecommendCount = 10;
    // Draw ids: friend portraits 2r / 2r + 1, their game icons 200 + 2r / 201 + 2r, recommended
    // portraits 32 + 2r / 33 + 2r.
    static constexpr int kGameIconIds = 200;
    // The ranges must not meet. 8 friend rows use 0 to 15, 10 recommended rows use 32 to 51, and
    // the icons use 200 to 215. The menu bar value 30 lies in the gap, so the friend portraits
    // would run into it with a sixteenth row.
    static constexpr int kRecommendIds = 32;
    static constexpr int kMenuBarIds = 30;

    DlgFriendList(BaseMenu* menu, const char* clip, DlgBase* parent = nullptr);
    // Defined in the .cpp, where MenuBar and CCustomEditBox are complete types. unique_ptr needs
    // that to delete them, and here they are only declared.
    ~DlgFriendList() override;

    bool Init() override;
    void Release() override;
    bool onPressed(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onReleased(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onDragged(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onClicked(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onButtonReleasedOutside(char* path, const fplayer::character* ch, int controller,
                                 const RoradeVO::Cursor& cursor) override
    {
        // A release outside the button takes the same path as one on it, so a press that slides
        // off its clip still gets its release handling.
        return onReleased(path, ch, controller, cursor);
    }
    void displayCallback(int x, int y, int w, int h, int id, eng::video::SColor* colour) override;
    void PlayClickSfx(fplayer::character* ch, int controller, const RoradeVO::Cursor* cursor) override;
    // Empty on purpose, as are the two effect callbacks below: the base handling does not run for
    // this dialog.
    void PlayWindowOpenClose(bool) override {}
    void Update(int ms) override;
    void Show(bool show) override;
    void RegisterDisplayCallback(SwfDisplayCallback callback) override;
    bool BackToLastDlg() override;
    void _InitText() override;
    void DoShowEffectFinish(bool, void*) override {}
    void DoShowEffectUpdate(bool, void*) override {}

    // Only stores the wish. The next Show(true) applies it once and resets it, whereas ShowUI()
    // switches immediately.
    void SetTargetTabType(int view) { m_targetView = view; }
    void ShowUI(int view);
    int GetCurPage() const { return m_curView; }
    int GetTargetView() const { return m_targetView; }
    bool IsRecommendTab() const { return m_bRecommendTab; }
    void ForceRefreshFriendInfo();
    void ReceiveRecommendFriends(const std::vector<UserInfo_V2>& list);
    void UpdateBeProposedNumber();
    void ShowMarriageRingShop(bool show, const _UserId* target);
    void FinishBuyRing(int result);
    void SetWeiboBtnType(bool show);
    void ShowTabButton();

    // Entries and books.
    void SetChatBtnState(int index, _st_Item* entry);
    void InitEmptyItem(int row);
    void ClearItemList();
    int SetFriendItem(int row, int firstSlot, int perColumn);
    int SetRecommendItem(int row, int firstSlot, int perColumn);
    void ClearFriendItemList() { ClearItemList(); }
    void ClearRecommendItemList();
    void InitFriendBook();
    void InitRecommendListBook();
    // N + 1 slots made even: slot 0 the empty "add" entry, slot k friend k - 1.
    static int FriendSlotCount(uint32_t friends);

    // Refers to the live list. ReceiveRecommendFriends() clears and refills it, so do not hold on
    // to elements across that call.
    const std::vector<UserInfo_V2>& GetRecommended() const { return m_recommended; }
    const Book<DlgFriendList>& GetFriendBook() const { return m_friendBook; }
    const Book<DlgFriendList>& GetRecommendBook() const { return m_recommendBook; }
    Book<DlgFriendList>& FriendBook() { return m_friendBook; }
    Book<DlgFriendList>& RecommendBook() { return m_recommendBook; }
    const std::vector<_st_Item_List>& GetFriendRows() const { return m_friendRows; }
    const std::vector<_st_Item_List>& GetRecommendRows() const { return m_recommendRows; }
    // Null before Init() and after Release().
    DlgMarry* GetMarry() const { return m_pMarry; }
    const std::string& GetSearchName() const { return m_searchName; }
    bool IsSearchArmed() const { return m_bSearchArmed; }
    // The dialog keeps ownership; the caller gets a plain pointer that is null before Init().
    CCustomEditBox* GetEditBox() const { return m_pEditBox.get(); }

private:
    void FindClips();
    void BindGrids();
    void MakeEditBox();
    void ShowTypedName();
    void TakeTypedName();
    void FinishTyping();
    void UpdateFriendNumState();
    void UpdateArrows();
    void SearchByName();
    void InviteByMail();
    void PickSnsFriends(int network);
    void OpenPortalPage(const char* page, const char* params);
    // A click in the recommended grid: not taken, done (the common steps follow) or a card opened.
    enum { kClickNotTaken, kClickDone, kClickKeepsCard };
    int ClickRecommended(const fplayer::character* ch, const RoradeVO::Cursor& cursor);
    bool ClickFriends(const fplayer::character* ch, const RoradeVO::Cursor& cursor);
    void ClickChatButton(_st_Item& entry);
    void PressFriends(const RoradeVO::Cursor& cursor);
    void PressRecommended(const RoradeVO::Cursor& cursor);
    void RedrawFriendsPlain();
    void ReleaseRecommended();
    void FillRecommendEntry(_st_Item& entry, const UserInfo_V2& record);
    void StepBook(Book<DlgFriendList>& book, int ms);
    void CommonClickEnd(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor);
    void HidePlayerCard();
    static void Notice(int textId);

    // The clip pointers below are looked up by name during Init(). One stays null if its clip is
    // not found, and the dialog does not delete them.
    fplayer::character* m_pTxtMyFriend = nullptr;
    fplayer::character* m_pTxtMyFriendTab = nullptr;
    fplayer::character* m_pBtnFriend01 = nullptr;
    fplayer::character* m_pBtnFriend02 = nullptr;
    fplayer::character* m_pBtnAdd = nullptr;
    fplayer::character* m_pTxtBack = nullptr;
    fplayer::character* m_pFriendGroup = nullptr;
    fplayer::character* m_pMask = nullptr;
    fplayer::character* m_pTxtAddCaption = nullptr;
    fplayer::character* m_pTxtSearchHint = nullptr;
    fplayer::character* m_pProposalBadge = nullptr;
    std::vector<_st_Item_List> m_friendRows;
    fplayer::character* m_pBtnLeft = nullptr;
    fplayer::character* m_pBtnRight = nullptr;
    // Created only if the bar clip and the menu both exist, so each use checks it.
    std::unique_ptr<MenuBar> m_pMenuBar;
    fplayer::character* m_pBtnSearch = nullptr;
    fplayer::character* m_pBtnNameField = nullptr;
    fplayer::character* m_pBtnDelete = nullptr;
    fplayer::character* m_pTxtNameField = nullptr;
    std::unique_ptr<CCustomEditBox> m_pEditBox;
    std::string m_searchName;
    // Set to true on every Show(true).
    bool m_bSearchArmed = false;
    fplayer::character* m_pBtnMail = nullptr;
    fplayer::character* m_pBtnSina = nullptr;
    fplayer::character* m_pBtnTencent = nullptr;
    fplayer::character* m_pBtnFacebook = nullptr;
    fplayer::character* m_pBtnTwitter = nullptr;
    fplayer::character* m_pBtnCamera = nullptr;
    fplayer::character* m_pBgCamera01 = nullptr;
    fplayer::character* m_pTxtCamera = nullptr;
    Book<DlgFriendList> m_friendBook;
    fplayer::character* m_pFriendScroll = nullptr;
    fplayer::character* m_pInviteAreaRoot = nullptr;
    int m_curView = VIEW_NONE;
    // Holds a request only until the next Show(true), while m_curView survives hiding and brings
    // the same view back.
    int m_targetView = VIEW_NONE;
    std::vector<UserInfo_V2> m_recommended;
    Book<DlgFriendList> m_recommendBook;
    fplayer::character* m_pRecommendScroll = nullptr;
    fplayer::character* m_pInviteArea = nullptr;
    std::vector<_st_Item_List> m_recommendRows;
    fplayer::character* m_pSearchTip = nullptr;
    // A plain pointer that the destructor does not touch. Release() sets it to null, and users
    // check it first.
    DlgMarry* m_pMarry = nullptr;
    fplayer::character* m_pBtnTab02 = nullptr;
    fplayer::character* m_pBtnTab01 = nullptr;
    fplayer::character* m_pAddPlayerPanel = nullptr;
    fplayer::character* m_pTxtOnline = nullptr;
    // The counts last written to m_pTxtOnline, kept to compare with the client's current ones.
    int m_shownOnline = -1, m_shownTotal = -1;
    // Picks the tab inside the add-player view: true for the recommended players under
    // m_pBtnTab01, false for the invitation buttons under m_pBtnTab02. It also decides whether an
    // incoming list is accepted.
    bool m_bRecommendTab = true;
};
