#pragma once
// The podium after a free-for-all or team match with distinct ranks: the best players stand on
// their places with their names and fish, which jump and idle in turn; it counts down the wait
// before the match is left, leads on to the settlement (or an observer's result), takes and shares
// a photo, and asks a winner once, 2.5 s after it opened, whether to share one.
#include "Game/menu/DlgBase.h"

#include <cstdint>
#include <vector>

class Model;
struct ScoreBoardMember;

// Ms since the podium was last shown, counted up to the start of its jumps.
extern int32_t startJumpAnimTime;

class ParamList;

// What a shared photo of a match's end says: its mode, the player's score (the given one, else
// the own row's), rank and sides.
ParamList MatchShareParams(const int* score);
// Takes a photo of the whole screen, shares it with those parameters and notes the share tip seen.
void PhotoAndShareMatch(const int* score);
// The podium's photo: the own row's score.
void AutoPhotoAndShare();

class DlgGamePodium : public DlgBase {
public:
    // Ms after showing before the first jump, and before a winner is asked to share.
    static constexpr int kJumpDelay = 1000;
    static constexpr int kSharePromptAt = 2500;
    static constexpr int kFreePlaces = 3;
    static constexpr int kTeamPlaces = 4;

    // One place of a podium: its clips and where its fish is in the jump, idle, idle round.
    struct _st_order_data {
        fplayer::character* item = nullptr;
        fplayer::character* txtname = nullptr;
        fplayer::character* displaycallback = nullptr;
        bool jumpStarted = false;
        bool landed = false;
        int32_t idleCount = 0;
        bool again = false;
    };

    DlgGamePodium(BaseMenu* menu, const char* clipName, DlgBase* parent = nullptr);
    ~DlgGamePodium() override;

    bool Init() override;
    void Release() override {}
    bool onPressed(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onReleased(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onDragged(char*, const fplayer::character*, int, const RoradeVO::Cursor&) override { return false; }
    bool onClicked(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onButtonReleasedOutside(char*, const fplayer::character*, int, const RoradeVO::Cursor&) override
    {
        return false;
    }
    void displayCallback(int x, int y, int w, int h, int id, eng::video::SColor* colour) override;
    void PlayClickSfx(fplayer::character* ch, int controller, const RoradeVO::Cursor* cursor) override;
    void Update(int ms) override;
    void Show(bool show) override;
    void RegisterDisplayCallback(SwfDisplayCallback callback) override;
    void _InitText() override;

    void UpdateAnim(int ms);
    void CheckUserGameResult(int ms);
    // Writes the names of the rows standing on the places (also when scores change meanwhile).
    void ShowPodiumUserName();
    void CallbackPhotoAndShare(void* answer);

    fplayer::character* m_btnNext = nullptr;
    fplayer::character* m_btnNextBg = nullptr;
    fplayer::character* m_btnCamera = nullptr;
    fplayer::character* m_txtOpenRoom = nullptr;
    fplayer::character* m_bgFree = nullptr;
    fplayer::character* m_bgTeam = nullptr;
    fplayer::character* m_txtTime = nullptr;
    std::vector<_st_order_data> m_freePlaces;
    std::vector<_st_order_data> m_teamPlaces;
    int32_t m_sharePromptTimer = 0;
    bool m_sharePromptDone = false;

private:
    void StartAnotherMatch();
    void ReadPlaces(fplayer::character* podium, int count, std::vector<_st_order_data>& places);
    // The places shown now and the score-board row standing on each (null for an empty place).
    std::vector<_st_order_data>& ShownPlaces();
    std::vector<const ScoreBoardMember*> PlaceRows(bool byFocusTeam) const;
    bool IsCameraButton(const fplayer::character* ch) const;
};
