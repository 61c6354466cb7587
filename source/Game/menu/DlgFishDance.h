#pragma once
// The fish dance curtain. Nothing shows it; hiding it clears the dance flag.
#include "Game/menu/DlgBase.h"

// Kept with the fish panel, which also clears it.
extern bool g_bShowFishDance;

class DlgFishDance : public DlgBase {
public:
    DlgFishDance(BaseMenu* menu, const char* clipName, DlgBase* parent = nullptr);
    bool Init() override;
    bool onPressed(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onReleased(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onDragged(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onClicked(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    void PlayClickSfx(fplayer::character*, int, const RoradeVO::Cursor*) override {}
    void Show(bool show) override;
    void _InitText() override {}

    fplayer::character* m_anim = nullptr;

private:
    bool InputClosed() const;
};
