#pragma once
// The lobby's settings screen: sound and music volumes, movement control, hand, in-match tips,
// online notices and who may visit the aquarium, on three pages, with links to the controls help,
// the language, the about screen and the server entry. Each change is stored at once; volumes
// are saved when the screen is left, the visit setting is sent to the server on back.
#include "Game/menu/DlgBase.h"
#include "Game/menu/SettingControls.h"

class DlgSetting : public DlgBase {
public:
    DlgSetting(BaseMenu* menu, const char* clipName);
    ~DlgSetting() override;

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
    bool OnClickCommonBack() override;
    bool BackToLastDlg() override;
    void RegisterDisplayCallback(SwfDisplayCallback callback) override;
    void displayCallback(int, int, int, int, int, eng::video::SColor*) override {}
    void Release() override {}

    void ShowServerListBtn(bool show);
    void DisplaySetting();
    void SetOperateText(fplayer::character* light);
    void UpdateOperateAnim();
    // The slider rule: the cursor's ratio along the track; the slider goes to its frame.
    static float HandleSliderVolume(fplayer::character* slider, BaseMenu* menu, RoradeVO::Cursor const& cursor);
    void CalibrationDeviceMotion(void* result);

    // The page the next show opens (0 to 2).
    void SetPage(int page) { m_page = page; }
    int GetPage() const { return m_page; }
    int GetVisitValue() const { return m_visit; }

private:
    struct Toggle {
        fplayer::character* button = nullptr;
        fplayer::character* light = nullptr;
    };
    enum ToggleId { TIP, AUTO_MOVE, AUTO_SPEED, LEFT_HAND, FRIEND_TIP, GUILD_TIP, TOGGLE_COUNT };
    enum LinkId { HELP, LANGUAGE, ABOUT, SERVER, LINK_COUNT };

    Toggle FindToggle(const char* row, fplayer::character* under);
    void FindLinks();
    void SetLinkTexts();
    // The toggle ch is, or -1.
    int ToggleOf(const fplayer::character* ch) const;
    // The link a button opens, or -1; its highlight through light.
    int LinkOf(const fplayer::character* ch, fplayer::character** light = nullptr) const;
    int VisitOf(const fplayer::character* ch) const;
    void ClickToggle(int id);
    void ClickLink(int link);
    void ClickCtrlType(int n);
    void ClickVisit(int k);
    // Hides this screen and shows next with this one as its last dialog.
    void OpenOver(DlgBase* next);
    bool ServerEntryApplies(bool show) const;

    fplayer::character* m_pages[3] = {};
    fplayer::character* m_effectSlider = nullptr;
    fplayer::character* m_musicSlider = nullptr;
    fplayer::character* m_effectKnob = nullptr;
    fplayer::character* m_musicKnob = nullptr;
    Toggle m_toggles[TOGGLE_COUNT];
    Toggle m_visits[3];
    settings::CtrlTypeButtons m_ctrl;
    fplayer::character* m_ctrlRow = nullptr;
    fplayer::character* m_group1 = nullptr;
    fplayer::character* m_group2 = nullptr;
    fplayer::character* m_group1Btn = nullptr;
    fplayer::character* m_group1Light = nullptr;
    // The link buttons of each row and their highlights ("bggroup01": help, language, about;
    // "bggroup02": help, server, language, about).
    fplayer::character* m_links[2][LINK_COUNT] = {};
    fplayer::character* m_linkLights[2][LINK_COUNT] = {};
    fplayer::character* m_serverEntry = nullptr;

    int m_tip = 0;
    int m_autoSpeed = 1;
    int m_friendTip = 1;
    int m_guildTip = 1;
    int m_visit = 0;
    int m_leftHand = 0;
    int m_page = 0;
};
