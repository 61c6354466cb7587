#pragma once
// The ranking home page: every leaderboard at a glance in four carousels (challenge, athletics,
// overall, honour), one card each with the board's top three, moving on by themselves every
// 15 seconds; a card opens its board in the honour screen. Missing top rows are asked once per
// board until the rank screens close or 50 minutes passed.
#include "Game/menu/AnimPlayingOnDragged.h"
#include "Game/menu/DlgBase.h"
#include "base/proto/UserId.h"

#include <cstdint>
#include <string>
#include <vector>

class DlgRankHomepage : public DlgBase {
public:
    static constexpr int kGroups = 4;
    static constexpr int kCards = 3;
    static constexpr int kTopRows = 3;
    static constexpr int kDots = 11;
    static constexpr int kAdvanceMs = 15001;
    static constexpr int kRequestLifeMs = 3000000;
    static constexpr float kTapSlack = 10.0f;

    struct _st_rank_row {
        fplayer::character* clip = nullptr;
        fplayer::character* rank = nullptr;
        fplayer::character* portrait = nullptr;
        fplayer::character* name = nullptr;
        std::string icon;
        _UserId user;
    };
    // One card of a carousel.
    struct _st_rank_item {
        fplayer::character* clip = nullptr;
        fplayer::character* title = nullptr;
        fplayer::character* unused = nullptr;
        fplayer::character* name = nullptr;
        fplayer::character* icon = nullptr;
        std::string iconName;
        int32_t boardId = 0;
        int32_t viewIdx = 0;
        bool plainIcon = true;
        _st_rank_row rows[kTopRows];

        void init(DlgRankHomepage& page, fplayer::character* card);
    };
    struct _st_rank_group {
        BaseMenu* menu = nullptr;
        fplayer::character* clip = nullptr;
        _st_rank_item items[kCards];
        fplayer::character* list = nullptr;
        fplayer::character* touch = nullptr;
        std::vector<int32_t> views;
        int32_t idleMs = 0;
        uint8_t flag = 0;
        fplayer::character* dots[kDots] = {};

        void init(DlgRankHomepage& page);
    };

    DlgRankHomepage(BaseMenu* menu, const char* clip, DlgBase* parent = nullptr);
    bool Init() override;
    void _InitText() override;
    void Show(bool show) override;
    bool IsShow() override;
    void Update(int ms) override;
    void InitRankDataIdx();
    void initRankBook();
    void RefreshDetailBook();
    // The rank screens closed: the cards ask their top rows again.
    void ForceUpdateDetail();
    void RegisterDisplayCallback(SwfDisplayCallback callback) override;
    void displayCallback(int x, int y, int w, int h, int index, eng::video::SColor* colour) override;
    int FillRankSlotChalenge(int slot, int index, int);
    int FillRankSlotAthletics(int slot, int index, int);
    int FillRankSlotOverall(int slot, int index, int);
    int FillRankSlotHonour(int slot, int index, int);
    void ClearSlotChalenge() { ClearSlots(0); }
    void ClearSlotAthletics() { ClearSlots(1); }
    void ClearSlotOverall() { ClearSlots(2); }
    void ClearSlotHonour() { ClearSlots(3); }
    void FillSlot(int group, int slot, int index, int = 0);
    bool onPressed(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onReleased(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onDragged(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onClicked(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onButtonReleasedOutside(char* path, const fplayer::character* ch, int controller,
                                 const RoradeVO::Cursor& cursor) override
    {
        return onReleased(path, ch, controller, cursor);
    }
    void Release() override {}

    const _st_rank_group& GetGroup(int g) const { return m_groups[g]; }
    Book<DlgRankHomepage>& GetBook(int g) { return m_books[g]; }
    const std::vector<int32_t>& GetRequestedBoards() const { return m_requested; }

private:
    void ClearSlots(int group);
    bool TouchBlocked();
    // The index of the touch clip ch belongs to, -1 for none.
    int GroupOfTouch(const fplayer::character* ch) const;
    void RequestTopRows(int32_t board, int32_t period);
    void UpdateDots(int group);

    _st_rank_group m_groups[kGroups];
    Book<DlgRankHomepage> m_books[kGroups];
    std::vector<int32_t> m_requested;
    float m_pressX = 0;
    // The clock is unsigned and wraps: 0 stands for never started.
    uint32_t m_requestTime = 0;
};
