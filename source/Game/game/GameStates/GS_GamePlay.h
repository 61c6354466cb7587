#pragma once
// One match, from the loading screen to the exit. Sub-states: 1 created (waiting for the
// map), 0 start, 2 loading the world, 3 loaded (waiting for the tiles), 4 playing, 6 leaving.
#include "Game/game/GameStates/GameState.h"
#include "Game/ui/MenuFlags.h"

#include <boost/intrusive_ptr.hpp>

#include <cstdint>

class EventableObjectHolder;
namespace eng {
namespace video {
class ITexture;
}
} // namespace eng

extern bool g_showMCInfoText;
extern int g_displayPlayerNum;

class GS_GamePlay : public GameState {
public:
    enum {
        SUB_START = MATCH_START,
        SUB_CREATED = 1,
        SUB_LOAD = 2,
        SUB_LOADED = MATCH_LOADED,
        SUB_PLAY = MATCH_PLAY,
        SUB_LEAVING = 6
    };
    // The loading screen lasts at least this long before the world load starts (ms).
    static constexpr int kLoadingScreenMs = 1000;

    GS_GamePlay();
    ~GS_GamePlay() override;
    void UpdateState(int dt) override;
    void RenderState() override;
    void InitState() override;
    bool IsMatchState() const override { return true; }
    void DeInitState() override;

    void LoadLogoutTexture() override;
    void LoadLoadingTexture();
    void UpdateLoad();
    void UpdatePlay(int dt);

    EventableObjectHolder* GetEvents() const { return m_pEvents; }
    bool IsWorldLoaded() const { return m_bWorldLoaded; }
    bool IsPlayStarted() const { return m_bPlayStarted; }
    int GetTimer() const { return m_timer; }
    bool HasLoadingTexture() const { return m_pLoadingTexture != nullptr; }

    EventableObjectHolder* m_pEvents;
    uint64_t m_heroGuid = 0;

private:
    void UpdateStart(int dt);
    void UpdateLoaded(int dt);
    void UpdateStartPlay(int dt);
    void StartPlay();
    void LeaveLoadingScreen();
    void ReplayInterrupts();
    void RenderLoadingScreen();
    void ReleaseLoadingTexture();

    int m_timer = 0;
    boost::intrusive_ptr<eng::video::ITexture> m_pLoadingTexture;
    bool m_bWorldLoaded = false;
    bool m_bPlayStarted = false;
};
