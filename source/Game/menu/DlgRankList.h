#pragma once
// The rank list screen: a frame around one rank detail page with the title, a help button
// opening the portal's ranking help, and the tab button the page steps through its boards with.
#include "Game/menu/CRankDetail.h"
#include "Game/menu/DlgBase.h"

#include <string>
#include <vector>

class DlgRankList : public DlgBase {
public:
    // The sub-menu's entries: they open the same screen.
    typedef int RankType;

    DlgRankList(BaseMenu* menu, const char* clip);
    bool Init() override;
    void _InitText() override;
    void Show(bool show) override;
    void Update(int ms) override;
    void RefreshTitle();
    // Opens the screen on the first view, so it is never an empty frame.
    void ShowTarRankList(RankType type);
    void ShowRankDetailPage(int view, int board);
    void RefreshRankListPage();
    void RefreshMyRankShow();
    void RefreshDetailBook();
    bool BackToLastDlg() override;
    bool onPressed(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onReleased(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onClicked(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onDragged(char*, const fplayer::character*, int, const RoradeVO::Cursor&) override { return false; }
    bool onButtonReleasedOutside(char* path, const fplayer::character* ch, int controller,
                                 const RoradeVO::Cursor& cursor) override
    {
        return onReleased(path, ch, controller, cursor);
    }
    void RegisterDisplayCallback(SwfDisplayCallback callback) override;
    void displayCallback(int, int, int, int, int, eng::video::SColor*) override {}
    void Release() override {}

    std::vector<st_detail_tab>& GetTabs() { return m_tabs; }
    CRankDetail* GetDetail() const { return m_pDetail; }

private:
    bool TouchBlocked();

    fplayer::character* m_btnHelp = nullptr;
    CRankDetail* m_pDetail = nullptr;
    std::vector<st_detail_tab> m_tabs;
    bool m_bRefreshPending = false;
};

// Shared by the rank screens: the title of the leaderboard list, with the view's name while a
// page shows one.
void WriteRankTitle(DlgBase& screen, CRankDetail* detail, std::string& title, fplayer::character* titleText,
                    fplayer::character* secondText);
// Closing a rank screen: every board's rows and total go, the friends' lists too.
void ForgetRankPages();
// Marks every board for a fresh own-rank question.
void MarkRankDetailsForRefresh();
