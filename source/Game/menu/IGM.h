#pragma once
// The menu manager of a match: the HUD, the touch stick, the pause and options screens and
// the result screens of "ui/IGM.swf". Besides its movie it draws the water and damage
// tints, the HUD markers, an ink blot and the result screens' background, places the touch
// stick under a finger before the movie sees the touch, shows a red error text and
// handles being kicked during a match.
#include "Game/menu/BaseMenu.h"
#include "base/thread/Singleton.h"

#include <boost/intrusive_ptr.hpp>

#include <cstdint>
#include <vector>

class Item;

namespace eng {
namespace video {
class IVideoDriver;
class ITexture;
} // namespace video
} // namespace eng

class IGM : public Singleton<IGM>, public BaseMenu {
public:
    enum {
        DLG_HUD = 0,
        DLG_PVE_TARGET = 1,
        DLG_TOUCH_STICK = 2,
        DLG_BUTTON_SWITCH = 3,
        DLG_IG_RANK = 82,
        DLG_GAME_RANK = 83,
        DLG_IN_GAME_MENU = 84,
        DLG_GAME_OVER = 85,
        DLG_GAME_RESULT = 86,
        DLG_GAME_BOSS_RESULT = 87,
        DLG_GAME_PODIUM = 88,
        DLG_PAIRMODE_RESULT = 89,
        DLG_GAME_PAUSE = 90,
        DLG_CHAT_BUBBLE = 92,
        DLG_DEATH_AND_REBORN = 93,
        DLG_HELP_TIPS = 95,
        DLG_OBSERVER_RESULT = 96,
        DLG_ADD_ITEM_SLOT = 97,
        DLG_HUD_TARGET = 100,
        DLG_GUILD_MATCH_RESULT = 101,
        DLG_STORY_MODE_RESULT = 102,
        DLG_NUM = 103
    };
    // CGM's slots the manager looks at.
    enum { CGM_DLG_MSGBOX = 4, CGM_DLG_TEACH = 8 };
    static constexpr uint32_t kReportErrorIntervalMS = 2000;

    // Loads the movie once.
    IGM();
    ~IGM() override;

    // Sets the names again; the movie is loaded only when it is not yet.
    void Init(unsigned) override;
    // Once the match's units exist: hides the clips no screen uses and creates the dialogs.
    void InitIGM();
    bool IsIGMInited() const { return m_bIGMInited; }
    void Release() override;
    void Update(int dt) override;
    void Render() override;
    void DoSomeThingBeforeUpdateCursor(const ControllerEvent& event, int dt) override;
    int GetDlgNum() override { return DLG_NUM; }
    // Hides without effect every shown dialog but keep.
    void CloseAllDlg(DlgBase* keep) override;
    void CloseUIWhenTeleport();

    // A red error text, at most once per 2,000 ms; a null text draws nothing.
    void ReportError(const char* text);
    void SetDrawInk(bool on) { m_bDrawInk = on; }
    bool IsDrawInk() const { return m_bDrawInk; }
    // Pick-up tips show to players (not observers) below level 6.
    bool IsDisplayTip() const;
    // Hooks of the item, loot and merchant packets: the match has no such screens.
    void RefreshItemDlg() {}
    void RemoveLootItem(int, uint64_t) {}
    void SetItems2LootDlg(Item* const*, const uint32_t*, unsigned, uint64_t, uint32_t) {}
    void UpdateGoods(std::vector<Item>&, int) {}
    // The player was kicked during the match (flag: the kick notice of an account in use elsewhere).
    void ReceivePlayerKicked(bool flag);
    // One of the match's results covers the whole screen (its background is drawn).
    bool IsResultScreenShown();

private:
    void RenderTint(eng::video::IVideoDriver* driver);
    void RenderHudMarkers();
    void RenderInk(eng::video::IVideoDriver* driver);
    void RenderBackground(eng::video::IVideoDriver* driver);

    bool m_bIGMInited = false;
    bool m_bDrawInk = false;
    boost::intrusive_ptr<eng::video::ITexture> m_inkTex;
    boost::intrusive_ptr<eng::video::ITexture> m_bgTex;
    bool m_errorReported = false;
    uint32_t m_lastErrorTime = 0;
};
