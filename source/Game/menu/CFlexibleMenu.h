#pragma once
// The home screen's fold-out row of ten feature buttons. Its window clip's timeline has four
// resting stages; a tap on the toggle or a sideways swipe moves it on. Each button unlocks by
// player level or by the tutorial that teaches it; a locked button wears ice that its tutorial
// breaks with an animation and a particle effect.
#include "Game/menu/DlgBase.h"
#include "base/proto/UserId.h"

#include <vector>

// One feature button and its clips under "menubtn%02d".
struct st_popup_button {
    BaseMenu* menu = nullptr;
    fplayer::character* group = nullptr;
    fplayer::character* btn = nullptr;
    fplayer::character* text = nullptr;
    fplayer::character* anim = nullptr;
    fplayer::character* bgtip = nullptr;
    fplayer::character* bgtipText = nullptr;
    fplayer::character* bgtip01 = nullptr;
    fplayer::character* bgtip01Text = nullptr;
    fplayer::character* animice = nullptr;
    fplayer::character* bgice = nullptr;
    fplayer::character* animanniu = nullptr;
    int32_t shownCount = 0;
    bool unlocked = false;
    bool shaking = false;
    int32_t shakeTimer = 0;

    void init(BaseMenu* owner, int number);
};

enum FlexibleMenuState { FLEXIBLE_MENU_CLOSED = 0, FLEXIBLE_MENU_HALF = 1, FLEXIBLE_MENU_ALL = 2 };

// The window frame kept across re-creation of the menu.
extern int32_t __menu_cur_anim_frame;
extern bool init_flexible_menu_to_zero_frame;
// A starting client's menu memory: half open, the first start's choice still to make.
void ResetFlexibleMenuMemory();
extern const char* const _ice_eff_addr;

class CFlexibleMenu : public DlgBase {
public:
    static constexpr int kButtons = 10;
    static constexpr int kStages = 4;
    static const int __stage_anim_frame[kStages];
    static const int __stage_next_anim_frame[kStages];
    // A swipe is a horizontal move of at least this share of the screen width.
    static constexpr float kSwipeShare = 0.04f;
    static constexpr int kShakePeriodMs = 1000;
    static constexpr int kLockedTipString = 2068;

    CFlexibleMenu(BaseMenu* menu, const char* clip, DlgBase* parent);
    ~CFlexibleMenu() override;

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
    void Update(int ms) override;
    void Show(bool show) override;
    bool IsShow() override;
    void RegisterDisplayCallback(SwfDisplayCallback fn) override;
    void _InitText() override;

    void SetMenuState(FlexibleMenuState state);
    void ShowAllMenu();
    void InitAnim();
    bool IsWindowAnimPlaying() const;
    void SetLockButtonState();
    void RefreshTaskBtnState();
    bool IsMenuIceAnimPlaying() const;
    bool IsMenuIceAnimPlayed(fplayer::character* btn) const;
    void PlayMenuIceAnimForTution(fplayer::character* btn);
    void SetAnimForTuition();
    void SetMenuShake(fplayer::character* btn);
    void ResetMenuShake();
    void onClickedButton(int index);

    // Read by the tests and the home screen.
    const std::vector<st_popup_button>& GetButtons() const { return m_buttons; }
    fplayer::character* GetWindow() const { return m_windowClip; }
    fplayer::character* GetToggle() const { return m_btnToggle; }
    int GetRequest() const { return m_request; }
    int GetTargetFrame() const { return m_targetFrame; }
    int GetIceIndex() const { return m_iceIndex; }
    int GetIceEffect() const { return m_iceEffect; }
    float GetIceOffsetX() const { return m_iceOffsetX; }
    float GetIceOffsetY() const { return m_iceOffsetY; }

private:
    bool InputRefused() const;
    int ButtonUnderCursor(int controller, const RoradeVO::Cursor& cursor) const;
    int IndexOfBtn(const fplayer::character* btn) const;
    void SetToggleFor(int frame);
    void UpdateState();
    void UpdateButtonTipNum();
    void UpdateIceAnim();
    void UpdateShake(int ms);
    void DestroyIceEffect();
    void OpenFromHome(DlgBase* screen);

    fplayer::character* m_windowClip = nullptr;
    fplayer::character* m_btnToggle = nullptr;
    int32_t m_request = -1;
    // Kept as the record has them; the timeline reads its own stage table.
    [[maybe_unused]] int32_t m_stageFrames[3] = {9, 18, 28};
    std::vector<st_popup_button> m_buttons;
    int32_t m_targetFrame = 0;
    float m_pressX = 0;
    float m_pressY = 0;
    bool m_swiped = false;
    int32_t m_iceIndex = -1;
    _UserId m_userId;
    int32_t m_iceEffect = 0;
    float m_iceOffsetX = 0;
    float m_iceOffsetY = 0;
};

// Lock rules other screens share.
bool IsButtonUnlocked(int index);
int GetUnlockedLevel(int index);
void ShowLockedTip(int level);
