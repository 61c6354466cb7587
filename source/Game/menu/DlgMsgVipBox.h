#pragma once
// The overlay's VIP box: a VIP group, and a top-up group with three lines about a channel reward.
// The VIP check hands it the menu bar whose VIP panel it opens; the achievement pop-up hands it a
// channel reward's lines, which arm it until its yes button is clicked.
#include "Game/menu/DlgBase.h"

#include <string>

class DlgUnlockAchievement;
class MenuBar;

class DlgMsgVipBox : public DlgBase {
public:
    static constexpr int kTopUpLines = 3;

    DlgMsgVipBox(BaseMenu* menu, const char* clipName, DlgBase* parent = nullptr);
    bool Init() override;
    bool onPressed(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onReleased(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onDragged(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onClicked(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onButtonReleasedOutside(char* path, const fplayer::character* ch, int controller,
                                 const RoradeVO::Cursor& cursor) override;
    void displayCallback(int, int, int, int, int, eng::video::SColor*) override {}
    void Update(int ms) override;
    void Show(bool show) override;
    void RegisterDisplayCallback(SwfDisplayCallback) override {}
    void _InitText() override;

    // The texts are not shown: the menu bar's own VIP panel is.
    void ShowVipMsg(std::string text, std::string text2, MenuBar* bar);
    void ShowAchievement(std::string& line1, std::string& line2, std::string& line3, DlgUnlockAchievement* popup);

    fplayer::character* m_btnYes = nullptr;
    fplayer::character* m_topUpGroup = nullptr;
    fplayer::character* m_vipGroup = nullptr;
    fplayer::character* m_topUpLines[kTopUpLines] = {};
    bool m_armed = false;
    MenuBar* m_menuBar = nullptr;
    DlgUnlockAchievement* m_popup = nullptr;

private:
    bool InputClosed() const { return EffectRunning(); }
};
