#pragma once
// The overlay's microblog friend picker: in friend mode it logs in to a network, lists the
// player's friends there, lets the player pick up to eight and posts a text mentioning them; in
// share mode it chooses a network, logs in and posts a prepared text (with a picture); for the
// account settings it chooses the network whose login binds the account. The networks answer on
// the UI thread; their answers are posted to the game thread, which applies them.
#include "Game/menu/AnimPlayingOnDragged.h"
#include "Game/menu/DlgBase.h"
#include "Game/menu/FriendItemData.h"
#include "Game/menu/ListSlotBase.h"
#include "Game/app/SnsLoginData.h"
#include "base/utils/kqvString.h"

#include <functional>
#include <string>
#include <vector>

class CCustomEditSwfBox;
class DlgSnsFriends;

// One row slot of the friend list.
class SnsFriendItemSlot : public ListSlotBase {
public:
    SnsFriendItemSlot(BaseMenu* menu, DlgSnsFriends* owner, fplayer::character* clip);

    void Init() override;
    void Fill(const ListDataBase* data) override;
    void Clear() override;
    bool onPressed(int controller, const RoradeVO::Cursor& cursor) override;
    bool onReleased(int controller, const RoradeVO::Cursor& cursor) override;
    bool onClicked(int controller, const RoradeVO::Cursor& cursor) override;

    DlgSnsFriends* m_pFriends = nullptr;
    fplayer::character* m_pText = nullptr;
    fplayer::character* m_pArrow = nullptr;
    fplayer::character* m_pHook = nullptr;
    fplayer::character* m_pBtn = nullptr;
    FriendItemData m_row;
};

class DlgSnsFriends : public DlgBase {
public:
    enum State {
        STATE_IDLE = 0,
        STATE_LOADING = 1,
        STATE_LIST_COMPLETE = 2,
        STATE_PICKING = 3,
        STATE_COMPOSING = 4,
        STATE_CHOOSE_SHARE = 5,
        STATE_CHOOSE_BIND = 6,
        STATE_FINISHED = 7
    };
    static constexpr int kRowSlots = 10;
    static constexpr int kRowsInView = 9;
    static constexpr int kMentions = 8;
    // A network-1 list stops asking for pages at this many rows.
    static constexpr int kMaxPagedRows = 150;
    // Posts of this many characters or more are refused.
    static constexpr int kMaxPostChars = 141;
    static constexpr int kEditLimit = 280;

    DlgSnsFriends(BaseMenu* menu, const char* clip, DlgBase* parent);
    ~DlgSnsFriends() override;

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
    bool IsShow() override;
    void RegisterDisplayCallback(SwfDisplayCallback callback) override;
    void _InitText() override;

    void SetSnsForShare(bool share, const char* text, const char* picturePath);
    void SetState(int state) { m_state = state; }
    // Drops the rows and the selection (the friend screen switching networks).
    void ClearFriends()
    {
        m_friends.clear();
        m_selectedCount = 0;
    }
    bool SelectAFriend(const FriendItemData& row);
    void OpenFoldGroup(const FriendItemData& row);
    void FillFriendWithNewData();
    void SetHasError(const char* text);
    int GetTotalDisplayListNb() const;
    FriendItemData* GetDisplayItem(int index) const;
    int FillFriendSlot(int slotIndex, int rowIndex, int columns);
    void ClearFriendSlot();

    // The networks' callbacks (UI thread); the context is the dialog.
    static void SNSLoginCallback(bool ok, int network, SnsLoginData* record, const std::string* errorText,
                                 void* dialog);
    static void SNSGetFriendListCallback(bool ok, int network, const std::string& text, void* dialog);
    static void SNSShareCallback(bool ok, int network, const std::string* errorText, void* dialog);

    int GetState() const { return m_state; }
    int GetSelectedCount() const { return m_selectedCount; }
    bool IsShareMode() const { return m_bShare; }
    const std::string& GetShareText() const { return m_shareText; }
    const std::string& GetPicturePath() const { return m_picturePath; }
    const std::vector<SnsFriendItemSlot>& GetRowSlots() const { return m_rowSlots; }
    Book<DlgSnsFriends>& GetBook() { return m_book; }
    fplayer::character* GetMentionButton(int slot) const;
    // The text that a post in friend mode would carry now.
    std::string ComposeMentions() const;

    // The friend rows, in the order the network sent them, and the network in use.
    std::vector<FriendItemData> m_friends;
    int m_network = 0;

private:
    struct NetworkButton {
        fplayer::character* button = nullptr;
        fplayer::character* label = nullptr;
        fplayer::character* picture = nullptr;
    };
    struct MentionSlot {
        fplayer::character* clip = nullptr;
        fplayer::character* button = nullptr;
        fplayer::character* text = nullptr;
        int row = -1;
    };

    // The networks' answers, applied on the game thread.
    void ApplyLogin(bool ok, int network, const std::string* errorText);
    void ApplyFriendList(bool ok, int network, const std::string& text);
    void ApplyShare(bool ok, const std::string* errorText);
    // Rows from `from` on whose id an earlier row has are dropped.
    void DropRepeatedFriends(size_t from);
    static void PostToPicker(void* dialog, std::function<void(DlgSnsFriends&)> apply);

    void InitBook();
    void UpdateDlgText();
    void StartLogin();
    void OnOk();
    bool ClickNetworkButton(const fplayer::character* ch);
    bool ClickMention(const fplayer::character* ch);
    bool RouteToRows(int kind, int controller, const RoradeVO::Cursor& cursor);
    bool IsListArea(const fplayer::character* ch) const { return ch && ch == m_pListArea; }
    bool InputRefused() const;
    // The ok button shows a post sent and not yet answered.
    bool PostOnItsWay() const;

    bool m_bTextRefresh = false;
    fplayer::character* m_pListPanel = nullptr;
    fplayer::character* m_pComposePanel = nullptr;
    fplayer::character* m_pSharePanel = nullptr;
    fplayer::character* m_pBtnOk = nullptr;
    fplayer::character* m_pBtnClose = nullptr;
    NetworkButton m_networkButtons[2];
    MentionSlot m_mentions[kMentions];
    fplayer::character* m_pFriendGroup = nullptr;
    fplayer::character* m_pListArea = nullptr;
    fplayer::character* m_pBarHandle = nullptr;
    fplayer::character* m_pTextButton = nullptr;
    fplayer::character* m_pTextField = nullptr;
    fplayer::character* m_pOkLabel = nullptr;
    fplayer::character* m_pPreview = nullptr;
    std::vector<SnsFriendItemSlot> m_rowSlots;
    int m_selectedCount = 0;
    Book<DlgSnsFriends> m_book;
    int m_state = STATE_IDLE;
    bool m_bErrorPending = false;
    std::string m_errorText;
    CCustomEditSwfBox* m_pEditBox = nullptr;
    std::string m_shareText;
    std::string m_picturePath;
    bool m_bShare = false;
};
