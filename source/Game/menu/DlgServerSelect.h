#pragma once
// The first screen of the connection: in an ordinary start a connecting panel shown for two
// frames before the region screen's network check takes over; in developer mode four buttons
// choose the configuration section that holds the lobby keys.
#include "Game/menu/DlgBase.h"

class DlgServerSelect : public DlgBase {
public:
    static constexpr int kServerCount = 4;

    DlgServerSelect(BaseMenu* menu, const char* clipName);

    bool Init() override;
    void _InitText() override;
    void Show(bool show) override;
    void Update(int ms) override;
    bool onPressed(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onReleased(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onDragged(char*, const fplayer::character*, int, const RoradeVO::Cursor&) override { return true; }
    bool onClicked(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onButtonReleasedOutside(char* path, const fplayer::character* ch, int controller,
                                 const RoradeVO::Cursor& cursor) override
    {
        return onReleased(path, ch, controller, cursor);
    }
    void PlayClickSfx(fplayer::character*, int, const RoradeVO::Cursor*) override {}
    bool BackToLastDlg() override { return false; }
    void Release() override {}

    // Shows the busy indicator and the connecting panel; two frames later the hand-over.
    void ShowConnection();
    int GetFrameCounter() const { return m_frameCounter; }

private:
    // The button ch is, or -1.
    int ServerButtonOf(const fplayer::character* ch) const;

    fplayer::character* m_buttons[kServerCount] = {};
    fplayer::character* m_anims[kServerCount] = {};
    fplayer::character* m_names[kServerCount] = {};
    fplayer::character* m_connection = nullptr;
    fplayer::character* m_connectionText = nullptr;
    int m_frameCounter = 0;
};

// The configuration sections the four buttons name, in button order.
extern const char* const _lobbyname[DlgServerSelect::kServerCount];
