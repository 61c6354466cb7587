#pragma once
// The story level card: a stage's title, mode, success conditions, star conditions with the stars
// earned, up to three rewards (a shop item with its 3D preview) and the enter button, greyed while
// the level is locked; entering starts the level, a locked level explains what is missing.
#include "Game/menu/DlgBase.h"
#include "Game/menu/GameLevelRewards.h"

#include <string>
#include <vector>

struct GameLevelRecord;

// The level may be entered: its chapter is unlocked, it is done, or it is the next one to play.
bool VoDereLevelUnlocked(GameLevelRecord* level);
// The level's success text, or one line per goal.
void GetGameLevelSuccConStr(GameLevelRecord* level, std::string& out);

// Whether a locked level may be entered at all (on from the start).
extern bool _b_use_lock;

struct _st_game_level_reward_res {
    fplayer::character* root = nullptr;
    fplayer::character* displaycallback = nullptr;
    fplayer::character* text = nullptr;
};

class DlgGameLevel : public DlgBase {
public:
    static constexpr int kRewardSlots = 3;
    static constexpr int kStars = 3;
    // Enter button frames.
    static constexpr int kEnterOpen = 0;
    static constexpr int kEnterLocked = 2;

    DlgGameLevel(BaseMenu* menu, const char* clipName, DlgBase* parent = nullptr);
    ~DlgGameLevel() override = default;

    bool Init() override;
    void Release() override {}
    void FreeTexture() override {}
    void _InitText() override;
    void Show(bool show) override;
    bool IsShow() override;
    void Update(int ms) override;
    void RegisterDisplayCallback(SwfDisplayCallback callback) override;
    void displayCallback(int x, int y, int w, int h, int id, eng::video::SColor* colour) override;
    bool onPressed(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onReleased(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onDragged(char*, const fplayer::character*, int, const RoradeVO::Cursor&) override { return false; }
    bool onClicked(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onButtonReleasedOutside(char* path, const fplayer::character* ch, int controller,
                                 const RoradeVO::Cursor& cursor) override
    {
        return onReleased(path, ch, controller, cursor);
    }

    void SetGameLevel(GameLevelRecord* level, bool sideStage)
    {
        m_pLevel = level;
        m_bSideStage = sideStage;
    }
    void SetGameLevelInfo();
    void SetStarStandard();
    void OnClickedEnter();

    GameLevelRecord* GetGameLevel() const { return m_pLevel; }
    bool IsSideStage() const { return m_bSideStage; }
    const std::vector<_st_game_level_reward_data>& GetRewards() const { return m_rewards; }
    bool IsPreviewWanted() const { return m_bPreviewWanted; }
    bool IsPreviewReady() const { return m_bPreviewReady; }
    // The caption file drawn under the picture for this language index.
    static std::string CaptionFile(const std::string& picture, int language);

private:
    void Close();
    void ShowLockMessage();
    bool TouchFrame(const fplayer::character* ch, int frame);
    void DrawPicture(int x, int y, int w, int h, eng::video::SColor* colour);

    fplayer::character* m_pTitle = nullptr;
    fplayer::character* m_pNumber = nullptr;
    fplayer::character* m_pModeName = nullptr;
    fplayer::character* m_pWinInfo = nullptr;
    fplayer::character* m_pInfo = nullptr;
    fplayer::character* m_pPicture = nullptr;
    fplayer::character* m_pEnter = nullptr;
    _st_game_level_reward_res m_slots[kRewardSlots];
    GameLevelRecord* m_pLevel = nullptr;
    bool m_bSideStage = false;
    fplayer::character* m_pStars[kStars] = {};
    fplayer::character* m_pClose = nullptr;
    std::vector<_st_game_level_reward_data> m_rewards;
    bool m_bPreviewWanted = false;
    bool m_bPreviewReady = false;
};
