#pragma once
// The language choice: a list of language buttons. At the first start it comes before anything
// else and the player must choose; later the settings screen opens it. Choosing switches every
// text source of the client at once.
#include "Game/menu/DlgBase.h"

#include <vector>

// The language of each button index (CN, EN, CNT, VIE on the language screen; CN, EN, CNT on
// the about screen).
extern const int g_nLanguageItem[12];

// One language button: the button, its highlight (frame 1 pressed) and its picture clip.
class CLanguageItem {
public:
    fplayer::character* m_button = nullptr;
    fplayer::character* m_light = nullptr;
    fplayer::character* m_displayCallback = nullptr;
};

class DlgLanguage : public DlgBase {
public:
    explicit DlgLanguage(BaseMenu* menu);

    // Switches to the language of button index: stores it, reloads the packs and tables and
    // re-applies every screen's texts; false for a null dialog or an index outside the table.
    static bool ChangeGameLanguage(DlgBase* dlg, int index);
    static int GetMaxSupportLanguage() { return 3; }

    bool Init() override;
    void _InitText() override;
    void Show(bool show) override;
    void Update(int ms) override { DlgBase::Update(ms); }
    bool onPressed(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onReleased(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onButtonReleasedOutside(char* path, const fplayer::character* ch, int controller,
                                 const RoradeVO::Cursor& cursor) override
    {
        return onReleased(path, ch, controller, cursor);
    }
    bool onClicked(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    void RegisterDisplayCallback(SwfDisplayCallback callback) override;
    void PlayClickSfx(fplayer::character* ch, int controller, const RoradeVO::Cursor* cursor) override;
    // The back key never leaves it (at the first start the player must choose); its back button,
    // shown once a language is chosen, returns to the screen that opened it.
    bool BackToLastDlg() override { return false; }
    bool OnClickCommonBack() override;
    void DoShowEffectFinish(bool, void*) override {}
    void DoShowEffectUpdate(bool, void*) override {}
    void displayCallback(int, int, int, int, int, eng::video::SColor*) override {}

    const std::vector<CLanguageItem>& GetItems() const { return m_items; }

private:
    // The item a clip is, or -1 (at most ten looked at).
    int ItemOf(const fplayer::character* ch) const;

    fplayer::character* m_title = nullptr;
    std::vector<CLanguageItem> m_items;
};
