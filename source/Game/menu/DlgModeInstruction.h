#pragma once
// A mode's one-page how-to-play card on the overlay's "modenewteach": the mode-choice screen shows
// it before a player first enters one of the modes that have a card; its OK button remembers, per
// user and card kind, that the card was read, and lets the mode-choice screen enter the mode.
#include "Game/menu/DlgBase.h"

#include <string>

class DlgModeInstruction : public DlgBase {
public:
    static constexpr int kKinds = 6;
    struct _st_modetip_catch_ghost {
        fplayer::character* root = nullptr;
        fplayer::character* text[4] = {};
    };
    struct _st_modetip_steal_eggs {
        fplayer::character* root = nullptr;
        fplayer::character* text[2] = {};
        fplayer::character* score[2] = {};
    };
    struct _st_modetip_eat_fish {
        fplayer::character* root = nullptr;
        fplayer::character* text[4] = {};
        fplayer::character* eat[3] = {};
    };
    // The team-gold and gold cards: a root and two texts.
    struct TwoTextCard {
        fplayer::character* root = nullptr;
        fplayer::character* text[2] = {};
    };

    DlgModeInstruction(BaseMenu* menu, const char* clipName, DlgBase* parent = nullptr);

    bool Init() override;
    void Release() override {}
    bool onPressed(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onReleased(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onDragged(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onClicked(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onButtonReleasedOutside(char* path, const fplayer::character* ch, int controller,
                                 const RoradeVO::Cursor& cursor) override
    {
        return onReleased(path, ch, controller, cursor);
    }
    void displayCallback(int x, int y, int w, int h, int id, eng::video::SColor* colour) override;
    void Show(bool show) override;
    void RegisterDisplayCallback(SwfDisplayCallback callback) override;
    void _InitText() override;

    // The modes that have a card: 3, 4, 5, 6 and 24.
    static bool NeedShowInstruc(int mode);
    // Whether the card of the mode's kind was read; an entry not there yet is stored as "0".
    bool IsThisModeInstructionSaved(int mode);
    // Stores value under the entry of the mode's kind and saves the settings file.
    void SaveModeInstructionConfig(int value, int mode);
    void ShowModeInstruction(int mode);
    // The title and tip of a card kind (0-5); other kinds clear both.
    void InitTitleText(int kind);

    // The card kind of a game mode (unlisted modes share kind 0) and its settings key for the
    // current user.
    static int KindOfMode(int mode);
    static std::string ConfigKey(int mode);

private:
    fplayer::character* m_pBtn = nullptr;
    fplayer::character* m_pTitle = nullptr;
    fplayer::character* m_pTip = nullptr;
    fplayer::character* m_pOk = nullptr;
    fplayer::character* m_pOkAnim = nullptr;
    fplayer::character* m_pOkText = nullptr;
    _st_modetip_catch_ghost m_ghost;
    _st_modetip_steal_eggs m_eggs;
    _st_modetip_eat_fish m_eatFish;
    TwoTextCard m_teamGold;
    TwoTextCard m_gold;
};
