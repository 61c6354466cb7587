#pragma once
// The page of one leaderboard view, embedded in the rank list screen and the honour screen: the
// view's title, a tab button stepping through its boards (the eleventh is the friends' tab),
// a scrolled list of ranks asked for in pages of eight as they scroll in, the player's own row,
// two quick buttons and, while the portal names rewards for the board, a reward panel with
// its countdown.
#include "Game/menu/AnimPlayingOnDragged.h"
#include "Game/menu/DlgBase.h"
#include "Game/menu/ModelInfo.h"
#include "base/utils/kqvString.h"
#include "vkrn_client/Leaderboard.h"

#include <cstdint>
#include <utility>
#include <vector>

struct rank_detail_info;

// The parent screen's tab button and its text.
struct st_detail_tab {
    fplayer::character* button = nullptr;
    fplayer::character* text = nullptr;
};

class CRankDetail : public DlgBase {
public:
    enum ParentType { PARENT_NONE = -1, PARENT_RANK_LIST = 0, PARENT_RANK_HONOR = 1 };
    // RefreshDetailBook's targets: the top, the own rank; any other keeps the place.
    enum TarDetailRank { TAR_TOP = 0, TAR_MY_RANK = 1, TAR_KEEP = -1 };
    static constexpr int kLines = 8;
    static constexpr int kFriendTab = 10;
    static constexpr int kPage = 8;
    static constexpr int kRankLimit = 1000;
    static constexpr int kRewardSlots = 5;
    static constexpr int kGuildWait = 39181;

    struct st_detail_item {
        struct st_user_item {
            fplayer::character* name = nullptr;
            fplayer::character* singleName = nullptr;
            fplayer::character* avatar = nullptr;
            fplayer::character* avatarCallback = nullptr;
            fplayer::character* gender = nullptr;
            kqv::string_t<256> portrait;
            int32_t rect[4] = {};
            void SetShown(bool shown);
        };
        void init(BaseMenu* owner);
        void initText();
        BaseMenu* menu = nullptr;
        fplayer::character* root = nullptr;
        fplayer::character* bgdi = nullptr;
        fplayer::character* rank = nullptr;
        fplayer::character* bgline = nullptr;
        fplayer::character* score = nullptr;
        fplayer::character* callback = nullptr;
        int32_t medalRank = 0;
        std::vector<st_user_item> users;
    };
    struct st_reward_item {
        fplayer::character* icon = nullptr;
        fplayer::character* callback = nullptr;
        fplayer::character* text = nullptr;
        fplayer::character* range = nullptr;
        ModelInfo model;
    };

    CRankDetail(BaseMenu* menu, const char* clip, DlgBase* parent);
    void SetParentType(ParentType type) { m_parentType = type; }
    bool Init() override;
    void _InitText() override;
    void Show(bool show) override;
    void Show(bool show, int view, int board, int period);
    const LEADERBOARD_VIEW* GetCurRank() const;
    void SelectTab(int index);
    void RefreshDetailBook(int target);
    void RefreshMyRank();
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
    void Release() override {}

    // The list's rows: how many, and the rank key row i shows (the mapping past 999 included).
    int GetDataCount();
    int RankKeyOfRow(int row);
    const USER_RANK_SCORE_INFO* GetRankData(int index);
    void SendGetRankDetail();
    void SendGetFriendDetail();
    // The own rank row's anchor: own rank - 5 above 4, else 1.
    int Anchor();

    // For the parents and tests.
    uint32_t GetBoardId() const { return m_boardId; }
    uint32_t GetPeriod() const { return m_period; }
    int GetViewIdx() const { return m_viewIdx; }
    int GetCurTab() const { return m_curTab; }
    bool IsFriendMode() const { return m_bFriendMode; }
    bool IsGuildBoard() const { return m_bGuildBoard; }
    Book<CRankDetail>* GetCurBook() const { return m_pCurBook; }
    const std::vector<st_detail_item*>& GetCurLines() const { return m_curLines; }
    const st_detail_item& GetMyRow() const { return m_myRow; }
    const std::vector<st_reward_item>& GetRewardSlots() const { return m_rewardSlots; }
    int32_t GetRewardEndTime() const { return m_rewardEndTime; }
    fplayer::character* GetRewardPanel() const { return m_rewardPanel; }

private:
    int SetItem(int slot, int index, int perRow);
    void ClearItem();
    void InitItemInfo(st_detail_item* line);
    void SetItemInfo(st_detail_item* line, const USER_RANK_SCORE_INFO& entry, bool own);
    void FillOwnMember(st_detail_item::st_user_item& slot, eng::video::SColor colour);
    void SetTabTextAndFrame();
    void SetDetailGroupShow(bool show);
    void InitBook(Book<CRankDetail>& book, int layout);
    void RefreshParentTitle();
    void OnClickedDetailPage(const RoradeVO::Cursor& cursor);
    void UpdateRewardInfo();
    bool IsRankReachedEndTime();
    rank_detail_info* CurDetail();
    const SUB_LEADERBOARD* CurBoard() const;
    void SetClipText(fplayer::character* clip, const char* text, eng::video::SColor colour = eng::video::SColor(0));
    void DrawAvatar(int x, int y, int w, int h, int id);
    void DrawMedal(int x, int y, int w, int h, int id, eng::video::SColor* colour);
    bool OnList(const fplayer::character* ch) const;
    bool OnBar(const fplayer::character* ch) const;
    static bool ButtonUsable(const fplayer::character* button);

    Book<CRankDetail> m_bookA;
    Book<CRankDetail> m_bookB;
    Book<CRankDetail>* m_pCurBook = nullptr;
    int m_curTab = 0;
    int m_viewIdx = -1;
    uint32_t m_boardId = 0;
    uint32_t m_period = 0;
    fplayer::character* m_group = nullptr;
    fplayer::character* m_mask = nullptr;
    std::vector<st_detail_item*> m_curLines;
    std::vector<st_detail_item> m_linesA;
    std::vector<st_detail_item> m_linesB;
    fplayer::character* m_scrollA = nullptr;
    fplayer::character* m_scrollB = nullptr;
    fplayer::character* m_barA = nullptr;
    fplayer::character* m_barB = nullptr;
    fplayer::character* m_title = nullptr;
    st_detail_item m_myRow;
    bool m_bFriendMode = false;
    std::vector<st_detail_tab>* m_pParentTabs = nullptr;
    std::vector<std::pair<int, int>> m_tabs;
    fplayer::character* m_txtRank = nullptr;
    fplayer::character* m_txtPlayer = nullptr;
    fplayer::character* m_txtScore = nullptr;
    fplayer::character* m_btnTop = nullptr;
    fplayer::character* m_btnMine = nullptr;
    bool m_bGuildBoard = false;
    ParentType m_parentType = PARENT_NONE;
    bool m_bRewardRefresh = false;
    fplayer::character* m_layoutA = nullptr;
    fplayer::character* m_layoutB = nullptr;
    fplayer::character* m_rewardPanel = nullptr;
    fplayer::character* m_rewardCaption = nullptr;
    fplayer::character* m_rewardCountdown = nullptr;
    fplayer::character* m_rewardNote = nullptr;
    std::vector<st_reward_item> m_rewardSlots;
    int32_t m_rewardEndTime = 0;
    int m_lastFirstItem = -2;
};

// Where a medal of rank 1 to 3 is drawn in its clip's rectangle (x, y, w, h): the lower the
// medal, the smaller; an empty rectangle for other ranks.
eng::core::rect<int> MedalRect(int x, int y, int w, int h, int rank);
