#pragma once
// The aquarium's trophy showcase: the player's guild, week and honour trophies as turning models
// with their names, or a visited owner's week and honour trophies; each trophy's help opens the
// explanation panel, and play leads on to the contest list.
#include "Game/menu/DlgBase.h"
#include "Game/menu/TrophyDisplay.h"
#include "Game/menu/TrophyHelp.h"

class BaseMenu;
namespace fplayer {
class character;
}

class DlgTrophyShow : public DlgBase {
public:
    // Trophy kinds: they index both slot groups and the help panel's modes.
    enum { KIND_GUILD = 0, KIND_WEEK = 1, KIND_HONOUR = 2, KINDS = 3 };

    // One trophy slot of a group.
    struct st_item {
        // Finds the slot's clips under its root; a slot without a root stays unbound.
        void init(BaseMenu* menu);

        fplayer::character* root = nullptr;
        fplayer::character* display = nullptr;
        fplayer::character* playButton = nullptr;
        fplayer::character* helpButton = nullptr;
        fplayer::character* titleText = nullptr;
        fplayer::character* captionText = nullptr;
        fplayer::character* nameText = nullptr;
        _st_model_info model;
        bool honourCamera = true;
        float scale = 1.0f;
        // The trophy prototype last put into the slot and its pose (-1: animating).
        int protoId = 0;
        int pose = -1;
    };

    DlgTrophyShow(BaseMenu* menu, const char* clip, DlgBase* parent = nullptr);
    ~DlgTrophyShow() override;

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

    // Fills the showcase for the player (true) or for the visited aquarium's owner (false).
    void ShowTrophy(bool own);

    bool IsOwn() const { return m_bOwn; }
    const st_item& VisitorSlot(int kind) const { return m_visitor[kind]; }
    const st_item& OwnerSlot(int kind) const { return m_owner[kind]; }
    int GuildTrophyIndex() const { return m_guildTrophyIdx; }
    const st_trophy_help& Help() const { return m_help; }

private:
    // Touches are refused while a server wait runs or the open or close effect plays.
    bool Refused() const;
    // The slot's kind and group when ch is one of its help or play buttons.
    bool SlotButton(const fplayer::character* ch, int& kind, bool helpOnly) const;
    bool PlayUsable() const;
    void FillHonourSlot(st_item& slot, int honour, bool hasUser);
    void FillWeekSlot(st_item& slot, int week);
    void FillGuildSlot(st_item& slot);

    st_item m_visitor[KINDS];
    st_item m_owner[KINDS];
    fplayer::character* m_pVisitorGroup = nullptr;
    fplayer::character* m_pOwnerGroup = nullptr;
    fplayer::character* m_pTitle = nullptr;
    fplayer::character* m_pTopText = nullptr;
    fplayer::character* m_pPlayBtn = nullptr;
    fplayer::character* m_pPlayLabel = nullptr;
    fplayer::character* m_pCloseBtn = nullptr;
    bool m_bOwn = true;
    st_trophy_help m_help;
    int m_guildTrophyIdx = -1;
};
