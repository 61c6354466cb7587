#pragma once
// The overlay while the player's fish is dead (or in a fake death) and waits to be reborn: the
// count-down in whole seconds with its progress clip, the fish, the VIP mark, the rebirth tips
// and the rebirth-now button that pays when the match allows it. Whatever path ends the wait
// hides it and gives the HUD its action buttons back.
#include "Game/menu/DlgBase.h"

class GameRoomUser;
class Player;

class DlgDeathAndReborn : public DlgBase {
public:
    // The rebirth button's frames.
    static constexpr int kButtonNormal = 0, kButtonPressed = 1, kButtonDisabled = 2;

    DlgDeathAndReborn(BaseMenu* menu, const char* clipName, DlgBase* parent = nullptr);
    ~DlgDeathAndReborn() override = default;

    bool Init() override;
    void Release() override {}
    bool onPressed(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onReleased(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onDragged(char*, const fplayer::character*, int, const RoradeVO::Cursor&) override { return false; }
    bool onClicked(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onButtonReleasedOutside(char* path, const fplayer::character* ch, int controller,
                                 const RoradeVO::Cursor& cursor) override
    {
        return onReleased(path, ch, controller, cursor);
    }
    void displayCallback(int x, int y, int w, int h, int id, eng::video::SColor* colour) override;
    void Update(int dt) override;
    void Show(bool show) override;
    void RegisterDisplayCallback(SwfDisplayCallback callback) override;
    void _InitText() override;

    // ms > 0 counts down from ms; 0 or less shows the overlay without counting (the server ends
    // it). Nothing shows once the match is over.
    void StartCountDown(int ms);
    void StopCountDown();
    void UpdateProcess(int dt);

    // Milliseconds left, -1 when no count-down runs.
    int GetRemaining() const { return m_remaining; }
    bool IsCounting() const { return m_counting; }
    bool IsRestartPending() const { return m_restartPending; }

private:
    // Hides the overlay with "0" on the count-down and restores the HUD's buttons.
    void Finish();
    static void RestoreHud();
    // The player whose wait this is: the watched one for an observer, else the hero.
    static Player* WatchedPlayer();
    // The room record of that player.
    static GameRoomUser* WatchedRoomUser();
    // The rebirths the player may still take in a limited match (0 without a hero).
    static int RebirthsLeft();
    static int RebirthLimit();
    // The player's rebirth costs nothing: it has free rebirths and the match does not limit them.
    static bool RebirthIsFree();
    void SetButtonFrameOf(int frame);
    fplayer::character* ProgressClip() const;

    bool m_counting = true;
    fplayer::character* m_pCountDown = nullptr;
    fplayer::character* m_pButton = nullptr;
    int m_remaining = -1;
    fplayer::character* m_pAnimLife = nullptr;
    fplayer::character* m_pAnimDead = nullptr;
    int m_total = 0;
    bool m_restartPending = false;
    fplayer::character* m_pBg = nullptr;
    fplayer::character* m_pVip = nullptr;
    // The count-down is of a fake death ("animlife") rather than a death ("animdead").
    bool m_fake = false;
};
