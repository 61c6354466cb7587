#pragma once
// The world introduction's screen on "modelteach": three pages, each faded in over 400 ms after
// the last faded out over 400 ms, turned by a tap anywhere; the tap on the last page ends the
// introduction and asks for the server selection. Every tap also feeds the hidden developer
// switch, which decides how the server selection opens.
#include "Game/menu/DlgBase.h"

// The animation clips of the groups "tution01" to "tution09" hidden at start-up (each count is
// used once).
extern int g_worldViwAnimNum[9];

class DlgWorldView : public DlgBase {
public:
    static constexpr int kPages = 3;
    // A fade out and a fade in each take this long.
    static constexpr int kFadeMs = 400;

    DlgWorldView(BaseMenu* menu, const char* clipName, DlgBase* parent = nullptr);
    ~DlgWorldView() override;

    bool Init() override;
    bool onPressed(char*, const fplayer::character*, int, const RoradeVO::Cursor&) override { return true; }
    bool onReleased(char*, const fplayer::character*, int, const RoradeVO::Cursor&) override { return true; }
    bool onDragged(char*, const fplayer::character*, int, const RoradeVO::Cursor&) override { return false; }
    bool onClicked(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onButtonReleasedOutside(char* path, const fplayer::character* ch, int controller,
                                 const RoradeVO::Cursor& cursor) override
    {
        return onReleased(path, ch, controller, cursor);
    }
    void displayCallback(int, int, int, int, int, eng::video::SColor*) override {}
    void RegisterDisplayCallback(SwfDisplayCallback) override {}
    void PlayClickSfx(fplayer::character* ch, int controller, const RoradeVO::Cursor* cursor) override;
    void Update(int ms) override;
    void Show(bool show) override;
    void FreeTexture() override {}
    bool BackToLastDlg() override { return false; }
    void _InitText() override;

    void HideAnim();
    void _SetTarImage(int page);
    void UpdateImageShow(int ms);
    void Finish();

    int GetCurPage() const { return m_curPage; }
    int GetTarPage() const { return m_tarPage; }
    bool IsTransitionRunning() const { return m_running; }

private:
    void SetPageAlpha(int page, float alpha);

    fplayer::character* m_pBtn = nullptr;
    fplayer::character* m_pImages[kPages] = {};
    int m_curPage = -1;
    int m_tarPage = 0;
    int m_time = 0;
    bool m_running = false;
    fplayer::character* m_pJump = nullptr;
};
