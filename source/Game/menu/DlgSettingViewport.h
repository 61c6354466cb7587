#pragma once
// Four sliders that scale and shift the 3D viewport; saved when the page is left.
#include "Game/menu/DlgBase.h"

class DlgSettingViewport : public DlgBase {
public:
    DlgSettingViewport(BaseMenu* menu, const char* clipName);
    ~DlgSettingViewport() override;

    bool Init() override;
    void _InitText() override;
    void Show(bool show) override;
    bool onPressed(char*, const fplayer::character*, int, const RoradeVO::Cursor&) override;
    bool onReleased(char*, const fplayer::character*, int, const RoradeVO::Cursor&) override;
    bool onDragged(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onClicked(char*, const fplayer::character*, int, const RoradeVO::Cursor&) override { return true; }
    bool BackToLastDlg() override;
    void PlayClickSfx(fplayer::character* ch, int controller, const RoradeVO::Cursor* cursor) override;

    void DisplaySetting();

private:
    // Horizontal and vertical scale, horizontal and vertical offset.
    fplayer::character* m_sliders[4] = {};
    fplayer::character* m_knobs[4] = {};
};
