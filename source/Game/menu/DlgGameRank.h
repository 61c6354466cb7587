#pragma once
// The final ranking of a match: eight lines of players the list drags through, one like the
// player may give another, the seconds left before the room takes the player on, and the buttons
// to play again, go back, to the shop, to the hall or out.
#include "Game/menu/DlgBase.h"
#include "base/proto/UserId.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class GameRoomUser;
struct ScoreBoardMember;

class DlgGameRank : public DlgBase {
public:
    static constexpr int kLines = 8;
    static constexpr int kLinesPerSide = 4;
    // The look frame of a button the player cannot use.
    static constexpr int kDisabledFrame = 3;
    static constexpr int kMinPlayAgainLevel = 10;

    struct st_rankResult {
        fplayer::character* root = nullptr;
        fplayer::character* dragArea = nullptr;
        fplayer::character* txtRank = nullptr;
        fplayer::character* txtName = nullptr;
        fplayer::character* txtKills = nullptr;
        fplayer::character* txtScore = nullptr;
        fplayer::character* txtGood = nullptr;
        fplayer::character* txtBonus = nullptr;
        fplayer::character* txtLevel = nullptr;
        fplayer::character* display = nullptr;
        fplayer::character* btnGood = nullptr;
        fplayer::character* btnGoodBlue = nullptr;
        fplayer::character* blueLine = nullptr;
        fplayer::character* btnIcon = nullptr;
        fplayer::character* vip = nullptr;
        fplayer::character* lv = nullptr;
        fplayer::character* stars[2] = {};
        fplayer::character* anim = nullptr;
        _UserId user;
        std::string name;
        int32_t rect[4] = {};
    };

    DlgGameRank(BaseMenu* menu, const char* clipName, DlgBase* parent = nullptr);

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
    void RegisterDisplayCallback(SwfDisplayCallback callback) override;
    // The device's back action does nothing here.
    bool BackToLastDlg() override { return false; }
    void _InitText() override;

    void DisplayRankResult();
    void SetRankResult(int line, int rank, const char* name, int level, int kills, int figure, int score, int bonus,
                       int good);
    void SetBoardInfoOnRank(int line, int record);
    void HidePrize(GameRoomUser* user, st_rankResult* lines, int line);
    void UpdateUserGoodNum(int likes, const _UserId& user, st_rankResult* lines, int line);
    void UpdateRankPos(float dy);
    void ResetResultLinePos();
    void ShowRankMoveAnim();
    // The like handler's receiver, taken while this dialog is shown.
    void SetJustLikedUser(const _UserId& user) { m_justLiked = user; }

    // The score board record each line shows (-1 for an empty line), among the first eight.
    std::array<int, kLines> PlacedRecords() const;

    st_rankResult m_lines[kLines];
    fplayer::character* m_teamMode = nullptr;
    fplayer::character* m_list = nullptr;
    fplayer::character* m_bgRank = nullptr;
    fplayer::character* m_btnBack = nullptr;
    fplayer::character* m_btnBackLook = nullptr;
    fplayer::character* m_btnShop = nullptr;
    fplayer::character* m_btnNext = nullptr;
    fplayer::character* m_btnNextLook = nullptr;
    fplayer::character* m_btnExit = nullptr;
    fplayer::character* m_btnExitLook = nullptr;
    fplayer::character* m_btnHall = nullptr;
    fplayer::character* m_btnHallLook = nullptr;
    fplayer::character* m_txtCount = nullptr;

    bool m_freeLayout = true;
    bool m_liked = false;
    _UserId m_justLiked;
    bool m_canPlayAgain = false;
    bool m_rankAnimPlayed = false;
    bool m_rankAnimRunning = false;
    float m_restY = 0;
    float m_lowestY = 0;
    float m_dragOriginY = 0;
    float m_dragSpeed = 0;
    bool m_sliding = false;

private:
    void FindLine(int k);
    void ResetLineTexts(st_rankResult& line);
    void FillFreeLayout(const std::vector<ScoreBoardMember>& records, int shown);
    void FillTeamLayout(const std::vector<ScoreBoardMember>& records, int shown);
    // Fills a line of a record the room knows; likes 0 when the platform client lacks the user.
    void FillKnownRecord(int line, const ScoreBoardMember& record, int rank, GameRoomUser& member, int likes);
    void UpdateLikes();
    void UpdateSparkles();
    void UpdateRankAnim();
    void UpdateCountDown();
    void SetPlayAgainLooks();
    void Drag(const fplayer::character* ch, float y);
    void UpdateSliding();
    // The line whose clip of that kind is ch, or -1.
    int LineOf(const fplayer::character* ch, fplayer::character* st_rankResult::*clip) const;
    bool IsButton(const fplayer::character* ch) const;
    // The clip whose frame shows a press of ch (a button's look while it reacts, a like button
    // itself), or null.
    fplayer::character* PressLook(const fplayer::character* ch) const;
    void ClickLike(int line);
    void ClickIcon(int line);
    void Leave();
};
