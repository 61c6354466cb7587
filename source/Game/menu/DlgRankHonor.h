#pragma once
// The honour screen: the ranking of one chosen board, the common target of every link that shows
// a board's ranking; a frame around one rank detail page with a history button. And the empty
// rank board dialog.
#include "Game/menu/CRankDetail.h"
#include "Game/menu/DlgBase.h"

#include <cstdint>
#include <vector>

class DlgRankHonor : public DlgBase {
public:
    DlgRankHonor(BaseMenu* menu, const char* clip);
    bool Init() override;
    void _InitText() override {}
    // Opens the screen on the board's view (back returns to `from`); nothing for a board no view
    // holds or before the leaderboard list arrived (it is asked for then).
    void ShowTarRankDetail(unsigned board, DlgBase* from, unsigned period);
    void Show(bool show) override;
    void RefreshTitle();
    void RefreshDetailBook();
    void RefreshMyRankShow();
    bool onPressed(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onReleased(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onClicked(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onDragged(char*, const fplayer::character*, int, const RoradeVO::Cursor&) override { return false; }
    bool onButtonReleasedOutside(char* path, const fplayer::character* ch, int controller,
                                 const RoradeVO::Cursor& cursor) override
    {
        return onReleased(path, ch, controller, cursor);
    }
    void displayCallback(int, int, int, int, int, eng::video::SColor*) override {}
    void Release() override {}

    std::vector<st_detail_tab>& GetTabs() { return m_tabs; }
    CRankDetail* GetDetail() const { return m_pDetail; }

private:
    CRankDetail* m_pDetail = nullptr;
    int m_viewIdx = 0;
    uint32_t m_boardId = 0;
    uint32_t m_period = 0;
    bool m_bRefreshPending = false;
    std::vector<st_detail_tab> m_tabs;
    fplayer::character* m_btnHistory = nullptr;
};

// An empty dialog of the lobby movie that nothing shows.
class DlgRankBoard : public DlgBase {
public:
    using DlgBase::DlgBase;
    bool Init() override;
    void _InitText() override {}
    bool onPressed(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onReleased(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onClicked(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onDragged(char*, const fplayer::character*, int, const RoradeVO::Cursor&) override { return false; }
    bool onButtonReleasedOutside(char* path, const fplayer::character* ch, int controller,
                                 const RoradeVO::Cursor& cursor) override
    {
        return onReleased(path, ch, controller, cursor);
    }
    void displayCallback(int, int, int, int, int, eng::video::SColor*) override {}
    void Release() override {}
};
