#pragma once
// The end of a match for an observer: the watched player's score (or, in pair modes, both
// partners' and their pair's), the watched player's rank or the watched team's outcome, the
// seconds left until the match is left, and the buttons to the main menu, the hall, back to the
// room, the ranking, and a shared photo.
#include "Game/menu/DlgBase.h"
#include "base/proto/UserId.h"

#include <cstdint>

class DlgObserverResult : public DlgBase {
public:
    static constexpr int kHeads = 2;
    enum { BTN_MAIN_MENU, BTN_HALL, BTN_ROOM, BTN_RANKING, BTN_NUM };

    struct HeadSlot {
        fplayer::character* head = nullptr;
        fplayer::character* score = nullptr;
        fplayer::character* icon = nullptr;
        fplayer::character* name = nullptr;
        fplayer::character* vip = nullptr;
        bool isVip = false;
    };

    DlgObserverResult(BaseMenu* menu, const char* clipName, DlgBase* parent = nullptr);

    bool Init() override;
    void Release() override {}
    bool onPressed(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onReleased(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onDragged(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override
    {
        return onPressed(path, ch, controller, cursor);
    }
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
    void _InitText() override;

    // The user whose icon callback 1 or 2 draws.
    _UserId IconUser(int callback) const;

    HeadSlot m_heads[kHeads];
    bool m_nextGameAllowed = true;
    fplayer::character* m_btnCamera = nullptr;
    fplayer::character* m_pvpScore = nullptr;
    fplayer::character* m_pveScore = nullptr;
    fplayer::character* m_txtNewScore = nullptr;
    fplayer::character* m_star = nullptr;
    fplayer::character* m_buttons[BTN_NUM] = {};
    fplayer::character* m_buttonFrames[BTN_NUM] = {};
    fplayer::character* m_buttonTexts[BTN_NUM] = {};
    fplayer::character* m_bgTime = nullptr;
    fplayer::character* m_txtTime = nullptr;
    fplayer::character* m_gameResult = nullptr;
    int32_t m_focusTeam = -1;
    _UserId m_observedUser;

private:
    void FillPairHeads();
    void FillWatchedPlayer();
    void FillHead(int slot, const _UserId& user);
    void SetPvpScores(int32_t score);
    void ShowOutcomeLines(int text, int value);
    void ShowButtonsForMode();
    int ButtonOf(const fplayer::character* ch) const;
    bool ButtonReacts(int button) const;
};
