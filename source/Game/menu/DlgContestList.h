#pragma once
// The lobby's list of scheduled contests: one row per contest or per group of contests (a group
// opens to its members), their fees, rewards and player counts, joining and the week board.
#include "Game/menu/AnimPlayingOnDragged.h"
#include "Game/menu/Contest.h"
#include "Game/menu/ContestSlot.h"
#include "Game/menu/DlgBase.h"

#include <string>
#include <vector>

struct GameMatchRound;

class DlgContestList : public DlgBase {
public:
    static constexpr int kSlots = 6;
    static constexpr int kPollMs = 30000;
    static constexpr int kTopLevel = -1;

    DlgContestList(BaseMenu* menu, const char* clip, DlgBase* parent = nullptr);
    ~DlgContestList() override;

    void ShowEffectFinish(bool, void*) override {}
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
    void PlayClickSfx(fplayer::character* ch, int controller, const RoradeVO::Cursor* cursor) override;
    void Update(int ms) override;
    void Show(bool show) override;
    void FreeTexture() override {}
    void RegisterDisplayCallback(SwfDisplayCallback callback) override;
    bool OnClickCommonBack() override;
    bool BackToLastDlg() override;
    void _InitText() override;

    void InitContestSlots();
    // Rebuilds the list: the top level (-1) or the members of one group.
    void SetContests(int group);
    void InitBook();
    int FillSlot(int slot, int item, int perRow);
    void ClearSlots();
    void ShowModeCount();

    // Each appends to `text`: the entry fee; the winner's and the loser's rewards of a match of
    // the given kind.
    static void ShowCostPrice(const GameMatchRound& record, std::string& text);
    static void ShowRewardPrice(const GameMatchRound& record, std::string& text, int kind);
    static void ShowLoserRewardPrice(const GameMatchRound& record, std::string& text, int kind);

    const std::vector<Contest>& GetContests() const { return m_contests; }
    int GetGroupShown() const { return m_groupShown; }
    ContestSlot* GetSlot(int i) { return i >= 0 && i < int(m_slots.size()) ? &m_slots[size_t(i)] : nullptr; }
    Book<DlgContestList>& GetBook() { return m_book; }
    int GetPollTimer() const { return m_pollTimer; }

private:
    // Joins contest `index`: the level check, a group opens, a member goes to the waiting room,
    // a single contest to its enrolment dialog.
    void JoinContest(int index);

    fplayer::character* m_pBarButton = nullptr;
    fplayer::character* m_pTxtRoomId = nullptr;
    fplayer::character* m_pTxtMoney = nullptr;
    fplayer::character* m_pTxtReward = nullptr;
    fplayer::character* m_pTxtNumber = nullptr;
    fplayer::character* m_pTitle = nullptr;
    fplayer::character* m_pGroupTitle = nullptr;
    fplayer::character* m_pListArea = nullptr;
    int m_groupShown = kTopLevel;
    std::vector<Contest> m_contests;
    std::vector<ContestSlot> m_slots;
    Book<DlgContestList> m_book;
    int m_current = -1;
    int m_pollTimer = kPollMs;
    fplayer::character* m_pBtnRank = nullptr;
    fplayer::character* m_pBtnRankLook = nullptr;
    bool m_bBookRegistered = false;
};
