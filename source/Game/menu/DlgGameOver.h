#pragma once
// The banner that ends every match: it hides the match screens and the sounds, says for about
// three seconds how the match ended (won, lost or a neutral end, per mode), then opens the
// result screen that fits the match and queues the modes the level rise unlocked. It takes no
// touches.
#include "Game/menu/DlgBase.h"

#include <string>

class PlayGround;

class DlgGameOver : public DlgBase {
public:
    // Ms after showing at which the banner is filled, and at which the result screen opens.
    static constexpr int kFillAt = 10;
    static constexpr int kSwitchAt = 3000;

    DlgGameOver(BaseMenu* menu, const char* clipName, DlgBase* parent = nullptr);

    bool Init() override;
    void Release() override {}
    bool onPressed(char*, const fplayer::character*, int, const RoradeVO::Cursor&) override { return false; }
    bool onReleased(char*, const fplayer::character*, int, const RoradeVO::Cursor&) override { return false; }
    bool onClicked(char*, const fplayer::character*, int, const RoradeVO::Cursor&) override { return false; }
    bool onDragged(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override
    {
        return onPressed(path, ch, controller, cursor);
    }
    bool onButtonReleasedOutside(char* path, const fplayer::character* ch, int controller,
                                 const RoradeVO::Cursor& cursor) override
    {
        return onReleased(path, ch, controller, cursor);
    }
    void displayCallback(int, int, int, int, int, eng::video::SColor*) override {}
    void PlayClickSfx(fplayer::character*, int, const RoradeVO::Cursor*) override {}
    void Update(int ms) override;
    void Show(bool show) override;
    void RegisterDisplayCallback(SwfDisplayCallback) override {}
    void _InitText() override {}

    // Fills the banner: its text and which background shows.
    void ShowGameResult();
    // Hides the banner and opens the next screen in line (the boss result calls it again).
    void ShowNextDlg();
    // Queues the modes whose required level the match's level rise passed.
    void CheckUnlockNewMode();
    void InitDlgData();
    bool HasShowGameOverDlg() const { return m_overShown; }

    // The banner's outcome: its text and the background it shows.
    struct Outcome {
        std::string text;
        bool win = false, lost = false, end = false;
    };
    // The banner of the current match (exposed for the mode table's tests).
    static Outcome DecideOutcome(const PlayGround* ground);

    fplayer::character* m_animResult = nullptr;
    bool m_soundPlayed = false;
    bool m_overShown = false;
    bool m_switched = false;
    bool m_bossResultShown = false;
    fplayer::character* m_banner = nullptr;
    int m_elapsed = 0;
    bool m_bannerFilled = false;

private:
    void HideMatchScreens();
    void FollowResultAnimation();
};
