#pragma once
// The screen between the room and the match (and on leaving a match): the mode's name, icon and
// introduction (or the story chapter's title), eight mode-information lines, a loading text, a
// tip, and for a match of two sides one line per player, blue against red.
#include "Game/menu/DlgBase.h"
#include "base/utils/kqvString.h"

#include <string>
#include <vector>

class GameRoomUser;

class DlgLoading : public DlgBase {
public:
    // The parts of one player line.
    struct _st_user_info {
        fplayer::character* leader = nullptr;
        fplayer::character* displaycallback = nullptr;
        fplayer::character* txtlv = nullptr;
        fplayer::character* txtname = nullptr;
        fplayer::character* line = nullptr;
        fplayer::character* bgheadframe = nullptr;
    };
    static constexpr int kInfoSlots = 8;
    static constexpr int kTips = 22;
    static constexpr const char* kDefaultModeIcon = "texture/2d/gamemode/ffamode.tga";
    // The layouts by the larger side's size: one, two, up to four a side.
    enum Layout { LAYOUT_NONE = -1, LAYOUT_PLAIN, LAYOUT_1V1, LAYOUT_2V2, LAYOUT_TEAM };
    // Display-callback ids.
    static constexpr int kModeIconCallback = 9;
    static constexpr int kFirstHeadCallback = 10;
    static constexpr int kLastHeadCallback = 23;

    DlgLoading(BaseMenu* menu, const char* clipName, DlgBase* parent = nullptr);

    bool Init() override;
    bool onPressed(char*, const fplayer::character*, int, const RoradeVO::Cursor&) override { return true; }
    bool onReleased(char*, const fplayer::character*, int, const RoradeVO::Cursor&) override { return true; }
    bool onDragged(char*, const fplayer::character*, int, const RoradeVO::Cursor&) override { return true; }
    bool onClicked(char*, const fplayer::character*, int, const RoradeVO::Cursor&) override { return true; }
    bool onButtonReleasedOutside(char*, const fplayer::character*, int, const RoradeVO::Cursor&) override
    {
        return true;
    }
    void displayCallback(int x, int y, int w, int h, int id, eng::video::SColor* colour) override;
    void PlayClickSfx(fplayer::character*, int, const RoradeVO::Cursor*) override {}
    void Update(int ms) override;
    void Show(bool show) override;
    void FreeTexture() override {}
    void RegisterDisplayCallback(SwfDisplayCallback callback) override;
    void _InitText() override;

    void ShowUserInfo();
    void FillUserInfo(_st_user_info* lines, int n);

    Layout GetLayout() const { return m_layout; }
    const char* GetModeIcon() const { return m_modeIcon.c_str(); }
    const std::vector<GameRoomUser*>& GetBlueUsers() const { return m_blueUsers; }
    const std::vector<GameRoomUser*>& GetRedUsers() const { return m_redUsers; }

private:
    struct ModeTexts {
        std::string title;
        std::string text;
        std::string modeName;
    };
    // The story level's title and description; false when no story level is current.
    bool StoryTexts(ModeTexts& out);
    void ModeRecordTexts(ModeTexts& out);
    void ChooseModeIcon();
    void PrepareLine(_st_user_info& line);
    void FillLine(_st_user_info& line, GameRoomUser* user);
    // The room user a head callback draws, or null.
    GameRoomUser* HeadUser(int id) const;
    fplayer::character* LayoutClip(Layout layout) const;

    fplayer::character* m_infoCallbacks[kInfoSlots] = {};
    fplayer::character* m_infoTexts[kInfoSlots] = {};
    fplayer::character* m_pIntroduction = nullptr;
    fplayer::character* m_pLoadingText = nullptr;
    fplayer::character* m_pTip = nullptr;
    fplayer::character* m_pBg1v1 = nullptr;
    fplayer::character* m_pBg2v2 = nullptr;
    fplayer::character* m_pBgTeam = nullptr;
    fplayer::character* m_pBgPlain = nullptr;
    kqv::string_t<256> m_modeIcon;
    // 1v1: blue, red; 2v2: blue 1-2, red 1-2; team: blue 1-4, red 1-4.
    _st_user_info m_lines[14];
    std::vector<GameRoomUser*> m_blueUsers;
    std::vector<GameRoomUser*> m_redUsers;
    Layout m_layout = LAYOUT_NONE;
};
