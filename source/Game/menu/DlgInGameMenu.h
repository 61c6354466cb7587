#pragma once
// The options screen of a running match: resume, leave, controls help, sound and music volumes,
// movement control, in-match tips, automatic movement and speed-up, and the hand. It edits the
// lobby settings' keys with their rules; a change reaches the running match at once.
#include "Game/menu/DlgBase.h"
#include "Game/menu/SettingControls.h"

class DlgInGameMenu : public DlgBase {
public:
    DlgInGameMenu(BaseMenu* menu, const char* clipName, DlgBase* parent = nullptr);
    // Stores the group volumes; needs no game.
    ~DlgInGameMenu() override;

    bool Init() override;
    void _InitText() override;
    void Show(bool show) override;
    void Update(int ms) override;
    bool onPressed(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onReleased(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onDragged(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onClicked(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onButtonReleasedOutside(char* path, const fplayer::character* ch, int controller,
                                 const RoradeVO::Cursor& cursor) override
    {
        return onReleased(path, ch, controller, cursor);
    }
    bool BackToLastDlg() override;
    void RegisterDisplayCallback(SwfDisplayCallback callback) override;
    void displayCallback(int, int, int, int, int, eng::video::SColor*) override { ShowBgMask(); }
    void Release() override {}

    void DisplayInGameMenu();
    void SetOperateText(fplayer::character* light);
    void SetOperateWayTextBeLight();
    void UpdateOperateAnim();
    // Either knob's drag: the slider's frame and its sound group's volume.
    void HandleAudioVolume(fplayer::character* knob, RoradeVO::Cursor const& cursor);
    void CalibrationDeviceMotion(void* result);

private:
    struct Toggle {
        fplayer::character* button = nullptr;
        fplayer::character* light = nullptr;
    };
    enum ToggleId { HAND, TIP, AUTO_MOVE, AUTO_SPEED, TOGGLE_COUNT };
    enum OptionId { RESUME, LEAVE, HELP, OPTION_COUNT };

    Toggle FindToggle(const char* row);
    void FindClips();
    void RegisterTutorialTargets();
    void SelectTab(int tab);
    int TabOf(const fplayer::character* ch) const;
    int ToggleOf(const fplayer::character* ch) const;
    int OptionOf(const fplayer::character* ch) const;
    void ClickToggle(int id);
    void ClickOption(int option);
    void ClickCtrlType(int n);
    // The match's joystick after a control-type change.
    void AdjustTouchStick(int type);
    // Hides this screen and asks whether to leave the match.
    void AskToLeave();

    fplayer::character* m_tabs[2] = {};
    fplayer::character* m_tabLooks[2] = {};
    fplayer::character* m_tabTexts[2] = {};
    fplayer::character* m_pages[2] = {};
    fplayer::character* m_effectSlider = nullptr;
    fplayer::character* m_musicSlider = nullptr;
    fplayer::character* m_effectKnob = nullptr;
    fplayer::character* m_musicKnob = nullptr;
    fplayer::character* m_length = nullptr;
    fplayer::character* m_ctrlRow = nullptr;
    settings::CtrlTypeButtons m_ctrl;
    Toggle m_toggles[TOGGLE_COUNT];
    fplayer::character* m_options[OPTION_COUNT] = {};
    fplayer::character* m_optionLights[OPTION_COUNT] = {};
    fplayer::character* m_leaveText = nullptr;
    fplayer::character* m_close = nullptr;
    fplayer::character* m_prepaidBack = nullptr;

    int m_tip = 0;
    int m_autoSpeed = 1;
    int m_leftHand = 0;
};
