#pragma once
// The hall: the game server's open rooms in three tabs (ordinary, friends', contest), searched
// on the lobby every 10 s at most, shown six rows at a time in a scrolled list; a tap on a row's
// Join or Watch button checks the mode's locks, energy, challenges and the room's difficulty and
// joins. Around the list: quick play, contests, room creation, the chest shop and the way back.
// Game thread only.
#include "Game/menu/AnimPlayingOnDragged.h"
#include "Game/menu/DlgBase.h"
#include "Game/menu/FriendListItem.h"
#include "base/proto/RoomRecords.h"
#include "base/proto/UserId.h"

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

// The room tab the hall shows.
enum ROOM_TYPENEW { ROOM_TYPE_ORDINARY = 0, ROOM_TYPE_FRIEND = 1, ROOM_TYPE_CONTEST = 2 };

// The mode of the room the player tapped in the hall's list (valid with
// g_bJoinGameFromHallRoomList): the session searches that mode again when the room was full.
extern int g_iJoinGameModeFromHallRoomList;

// One room of a hall list: the lobby's record and what the hall learnt of it.
struct RoomInfo {
    RoomProperty room;
    // Friends' rooms only: how many friends are in it, their names and ids.
    int32_t friendCount = 0;
    bool modeLocked = false;
    // The room's flag bit 0x20: closed to the hall.
    bool closedFlag = false;
    std::vector<std::string> friendNames;
    std::vector<_UserId> friendIds;
    // At least one of the friends in it is a mutual friend.
    bool realFriend = false;

    uint32_t Id() const { return room.m_roomId; }
    uint32_t Capacity() const { return uint32_t(room.m_num1); }
    uint32_t Players() const { return uint32_t(room.m_num2); }
    // An integer attribute; 0 when absent.
    int32_t Attr(unsigned key) const;
};

class SubDlgCreatMode;

class DlgHall : public DlgBase {
public:
    static constexpr int kRows = 6;
    static constexpr int kSearchIntervalMs = 10000;
    static constexpr uint32_t kSearchTag = 100;
    static constexpr uint32_t kClosedFlag = 0x20;
    static constexpr float kDraggedThreshold = 10.0f;
    static constexpr int kFirstIconCallback = 100;

    // One row of the room list.
    struct RoomItem {
        fplayer::character* line = nullptr;
        fplayer::character* number = nullptr;
        fplayer::character* newbie = nullptr;
        fplayer::character* newbieEn = nullptr;
        fplayer::character* smile = nullptr;
        fplayer::character* name = nullptr;
        fplayer::character* join = nullptr;
        fplayer::character* watch = nullptr;
        fplayer::character* icon = nullptr;
        fplayer::character* energy = nullptr;
        fplayer::character* count = nullptr;
        bool watchAllowed = false;
        bool joinAllowed = false;
        BaseMenu* menu = nullptr;

        void Init(int row, BaseMenu* owner, fplayer::character* group);
        // The row's numbers: energy cost, players / capacity and the room number.
        void SetRoomItem(RoomInfo& room, BaseMenu* owner);
        // Join and Watch back to their idle or disabled frames.
        void ResetButtons() const;
    };

    // The pull-out friend panel: closed (0), opening (1), closing (2), open (3).
    struct _st_friend_list {
        BaseMenu* menu = nullptr;
        fplayer::character* root = nullptr;
        fplayer::character* background = nullptr;
        fplayer::character* pull = nullptr;
        fplayer::character* mask = nullptr;
        fplayer::character* scroll = nullptr;
        fplayer::character* sign = nullptr;
        std::vector<_st_Item> rows;
        int state = 0;

        void reset();
        void init(BaseMenu* owner);
        void initShow(int frame);
        bool onPressed(const fplayer::character* ch);
        bool onReleased(const fplayer::character* ch);
        bool onClicked(const fplayer::character* ch);
        void updateState();
        void setTitle(bool show, bool frame, const char* title, const char* subtitle);
    };

    DlgHall(BaseMenu* menu, const char* clipName, DlgBase* parent = nullptr);

    bool Init() override;
    void Release() override {}
    void _InitText() override;
    void Show(bool show) override;
    void Update(int ms) override;
    bool onPressed(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onReleased(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onDragged(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onClicked(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onButtonReleasedOutside(char* path, const fplayer::character* ch, int controller,
                                 const RoradeVO::Cursor& cursor) override
    {
        return onReleased(path, ch, controller, cursor);
    }
    void RegisterDisplayCallback(SwfDisplayCallback callback) override;
    void displayCallback(int x, int y, int w, int h, int id, eng::video::SColor* colour) override;
    bool BackToLastDlg() override;
    // The friend list changed; the hall shows none of it.
    void RefreshFriendList() {}

    // ---- the room lists ----
    void ChangeRoomStatus(ROOM_TYPENEW tab);
    void _StartSearchOrdinaryRoom(bool limited);
    void _StartSearchContestRoom();
    void SetOrdinaryRoomInfo(const std::vector<RoomProperty>& rooms);
    // A room-search reply of ours that carried a failure: its search is answered.
    void DropRoomSearchReply();
    void SetFriendRoomInfo(const std::vector<UserLocation>& locations);
    void RefreshModeLock();
    void InitRoomBook();
    void SetRoomBookDataCount();
    int SetRoomItem(int slot, int index, int perLine);
    void ClearRoomItemList();
    void displayCallbackRoomlist(int x, int y, int w, int h, int id, eng::video::SColor* colour);
    void SetRoomScrollPressed(const RoradeVO::Cursor& cursor, int controller);
    void SetRoomScrollReleased();
    void SetRoomScrollClicked(const RoradeVO::Cursor& cursor, int controller);
    void EnterGameRoom(bool ask);
    void CallbackJoinGame(void* code);
    void CallbackToTuition(void* code);
    void CanNotJoinRoom(int mode);
    static bool IsShowNewbieIcon(const RoomAttributeValue& value);
    // Fills row `slot` of a friend panel with friend `index` of `count` (of the friend list, or
    // of the shop's gift list when fromShop); returns index + 1.
    static int SetPullFriendItem(int count, int slot, int index, int, _st_friend_list& panel, BaseMenu* menu, bool,
                                 bool fromShop);
    static void ClearPullFriendItemList(_st_friend_list& panel, BaseMenu* menu);
    // The contest screen over `from` (returning to `back` when given, else to `from`); an
    // unfinished game is asked about first.
    static void ShowContestList(DlgBase* from, DlgBase* back);

    // The list of a tab (the current one for a negative tab).
    const std::vector<RoomInfo>& RoomList(int tab = -1) const;
    const std::vector<RoomInfo>& TeamRooms() const { return m_teamRooms; }
    ROOM_TYPENEW GetCurTab() const { return m_curTab; }
    const RoomItem& GetRow(int slot) const { return m_rows[slot]; }
    const Book<DlgHall>& GetBook() const { return m_book; }
    uint32_t GetChosenRoomId() const { return m_chosenRoomId; }
    int GetLastTappedTab() const { return m_lastTappedTab; }
    int GetLastTappedIndex() const { return m_lastTappedIndex; }
    const _st_friend_list& GetFriendPanel() const { return m_friendPanel; }
    // The kinds of the searches sent and not answered yet, oldest first.
    size_t PendingSearches() const { return m_pendingSearches.size(); }

protected:
    // The lobby searches through the game session; false when one did not go out.
    virtual bool SendSearch(const RoomSearchAttributes& attrs);
    virtual bool SendFriendsSearch();

private:
    // Which lists a room-search reply fills: the kind of the search it answers.
    enum SearchKind { SEARCH_ORDINARY = 0, SEARCH_CONTEST = 2 };

    std::vector<RoomInfo>& MutableList(int tab);
    void SendRoomSearch(SearchKind kind, const RoomSearchAttributes& attrs);
    // The hall's mode-record rule: the record of the mode with that player count, else the
    // mode's last record; -1 when none.
    static int ModeRecordIndex(int mode, int count);
    void WatchRoom(const RoomInfo& room, int index);
    void JoinRoom(const RoomInfo& room, int index);
    void JoinTeamRoom(const RoomInfo& room);
    void ShowLockedModeMessage(int mode, int index);
    void RememberTap(const RoomInfo& room, int index);
    void SetListSwitchLabel();
    void CreateRoom();
    void OpenChestShop();
    void ShowContests();
    void QuickPlay();
    void HidePlayerLink();
    bool Waiting() const;

    std::vector<RoomInfo> m_ordinaryRooms;
    std::vector<RoomInfo> m_friendRooms;
    std::vector<RoomInfo> m_teamRooms;
    std::vector<RoomInfo> m_contestRooms;
    ROOM_TYPENEW m_curTab = ROOM_TYPE_ORDINARY;
    RoomItem m_rows[kRows];
    Book<DlgHall> m_book;
    float m_pressX = 0, m_pressY = 0;
    uint32_t m_chosenRoomId = 0;
    int m_lastTappedTab = 0;
    int m_lastTappedIndex = -1;
    int m_ordinaryTimer = 0;
    int m_contestTimer = 0;
    int m_friendTimer = 0;
    std::deque<SearchKind> m_pendingSearches;
    bool m_pendingTabSelection = true;
    bool m_chatHistorySynced = false;
    _st_friend_list m_friendPanel;
    // The create-mode popup (a sub-dialog: the base owns it); nothing shows it.
    SubDlgCreatMode* m_createMode = nullptr;

    fplayer::character* m_batteryGroup = nullptr;
    fplayer::character* m_btnPower = nullptr;
    fplayer::character* m_panels[3] = {}; // "bgplay", "bgfight", "bgaddroom"
    fplayer::character* m_panelButtons[3] = {};
    fplayer::character* m_btnRefresh = nullptr;
    fplayer::character* m_refreshLabel = nullptr;
    fplayer::character* m_listGroup = nullptr;
    fplayer::character* m_listMask = nullptr;
    fplayer::character* m_listTouch = nullptr;
    fplayer::character* m_listSwitch = nullptr;
    fplayer::character* m_tabs[3] = {};
    fplayer::character* m_tabTexts[3] = {};
    fplayer::character* m_backLabel = nullptr;
    fplayer::character* m_btnHorn = nullptr;
    fplayer::character* m_scrollBarGroup = nullptr;
};
