#pragma once
// The live score table of a match: every player's rank, name, level, portrait and figures, in
// the order of the score board. Team modes show four rows per side, the player's own side
// first, with both sides' scores; other modes show eight rows. A tap on a portrait opens that
// player's card.
#include "Game/menu/DlgBase.h"
#include "base/proto/UserId.h"

#include <array>
#include <string>

// The table can be shown only while this is set.
extern bool g_showDlgIGRank;

class DlgIGRank : public DlgBase {
public:
    static constexpr int kRows = 8;
    static constexpr int kRowsPerSide = 4;
    // Display-callback ids: the free rows', the team rows', the background mask.
    static constexpr int kFreeRowIds = 8;
    static constexpr int kTeamRowIds = 24;
    static constexpr int kBgMaskId = 32;

    struct st_header {
        fplayer::character* rank = nullptr;
        fplayer::character* player = nullptr;
        fplayer::character* eat = nullptr;
        fplayer::character* score = nullptr;
    };
    struct st_row {
        fplayer::character* root = nullptr;
        fplayer::character* txtRank = nullptr;
        fplayer::character* txtName = nullptr;
        fplayer::character* txtEat = nullptr;
        fplayer::character* txtScore = nullptr;
        fplayer::character* txtLevel = nullptr;
        fplayer::character* txtSlash = nullptr;
        fplayer::character* txtScoreTitle = nullptr;
        fplayer::character* display = nullptr;
        fplayer::character* marker = nullptr;
        fplayer::character* btnIcon = nullptr;
        fplayer::character* vip = nullptr;
        fplayer::character* lv = nullptr;
        fplayer::character* anim = nullptr;
        _UserId user;
        std::string name;
        std::array<int, 4> rect{};
    };
    // One of the two layouts of the movie.
    struct st_layout {
        fplayer::character* root = nullptr;
        st_header headers[2];
        st_row rows[kRows];
    };

    DlgIGRank(BaseMenu* menu, const char* clipName, DlgBase* parent = nullptr);

    bool Init() override;
    void Release() override {}
    bool onPressed(char*, const fplayer::character*, int, const RoradeVO::Cursor&) override;
    bool onReleased(char*, const fplayer::character*, int, const RoradeVO::Cursor&) override;
    bool onDragged(char*, const fplayer::character*, int, const RoradeVO::Cursor&) override;
    bool onClicked(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onButtonReleasedOutside(char*, const fplayer::character*, int, const RoradeVO::Cursor&) override;
    void displayCallback(int x, int y, int w, int h, int id, eng::video::SColor* colour) override;
    void PlayClickSfx(fplayer::character* ch, int, const RoradeVO::Cursor*) override { PlayClickCloseSound(ch); }
    void Update(int ms) override;
    void Show(bool show) override;
    bool IsShow() override;
    void RegisterDisplayCallback(SwfDisplayCallback callback) override;
    void _InitText() override;

    void DisplayRankResult();
    void UpdateGameMode();
    void ShowRankMoveAnim();
    void SetRankResult(int row, const char* name, int level, int eat, int figure2, int score, int figure3, int rank);

    bool IsSoloLayout() const { return m_bSolo; }
    bool IsRankAnimRunning() const { return m_bRankAnim; }
    const st_row& GetRow(int row) const { return Layout().rows[row < 0 || row >= kRows ? 0 : row]; }

private:
    st_layout& Layout() { return m_bSolo ? m_free : m_team; }
    const st_layout& Layout() const { return m_bSolo ? m_free : m_team; }
    void InitLayout(st_layout& layout, bool team);
    void InitTeamTexts();
    // The score-board record of each row of the current layout (-1: none).
    std::array<int, kRows> PlacedRecords() const;
    void FillRow(int row, int record);

    bool m_bSolo = true;
    bool m_bRankAnim = false;
    st_layout m_free;
    st_layout m_team;
    fplayer::character* m_pTeamA = nullptr;
    fplayer::character* m_pTeamB = nullptr;
    fplayer::character* m_pScoreA = nullptr;
    fplayer::character* m_pScoreB = nullptr;
    fplayer::character* m_pWinA = nullptr;
    fplayer::character* m_pWinB = nullptr;
};
