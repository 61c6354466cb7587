#pragma once
// The result of a guild contest: both sides with their guild's name and logo, up to four heads,
// the win or loss look and the honour earned, a count-down to the automatic return, and the button
// that leads on to the settlement (the observer result for a spectator).
#include "Game/menu/DlgBase.h"

#include <string>
#include <vector>

struct GameMatch;

class DlgGuildMatchResult : public DlgBase {
public:
    static constexpr int kSides = 2;
    static constexpr int kHeads = 4;
    // Display callback ids: side s's head h is s * kHeads + h; side s's logo kLogoIds + s.
    static constexpr int kLogoIds = kSides * kHeads;
    static constexpr int kNameBytes = 32;

    struct _st_guild_match_result {
        void reset();

        fplayer::character* logo = nullptr;
        fplayer::character* honourPanel = nullptr;
        fplayer::character* winLose = nullptr;
        fplayer::character* group = nullptr;
        fplayer::character* name = nullptr;
        fplayer::character* honour = nullptr;
        std::vector<fplayer::character*> heads;
        // At most kNameBytes - 1 bytes, cut before a whole character.
        std::string guildName;
        std::string spare;
        // The side's score-board rows counted while its name was looked for.
        int rows = 0;
    };

    DlgGuildMatchResult(BaseMenu* menu, const char* clipName, DlgBase* parent = nullptr);
    ~DlgGuildMatchResult() override = default;

    bool Init() override;
    void Release() override {}
    bool onPressed(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onReleased(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onDragged(char*, const fplayer::character*, int, const RoradeVO::Cursor&) override { return false; }
    bool onClicked(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onButtonReleasedOutside(char* path, const fplayer::character* ch, int controller,
                                 const RoradeVO::Cursor& cursor) override
    {
        return onReleased(path, ch, controller, cursor);
    }
    void displayCallback(int x, int y, int w, int h, int id, eng::video::SColor* colour) override;
    void PlayClickSfx(fplayer::character* ch, int controller, const RoradeVO::Cursor* cursor) override;
    void Update(int ms) override;
    void Show(bool show) override;
    bool IsShow() override;
    void RegisterDisplayCallback(SwfDisplayCallback callback) override;
    void _InitText() override;

    void ShowMatchResult();
    void GetMatchInfo();

    const _st_guild_match_result& GetSide(int s) const { return m_sides[size_t(s)]; }

private:
    fplayer::character* m_pNext = nullptr;
    fplayer::character* m_pNextFrame = nullptr;
    fplayer::character* m_pCount = nullptr;
    std::vector<_st_guild_match_result> m_sides;
    GameMatch* m_pMatch = nullptr;
};
