/*
 * Passes match state to the target panel of the in-game HUD. InitShow looks up the panel and must
 * run first, as every later call does without a display while that pointer is null. Update then
 * polls the game for changing values and shows or hides the panel with the match, while the
 * setters forward values handed in from outside.
 */
#include "Game/menu/CHudTargetMgr.h"

#include "Game/game/Game.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/PlayGround.h"
#include "Game/menu/DlgHudTarget.h"
#include "Game/menu/HudTargetModes.h"
#include "Game/menu/IGM.h"

namespace {

Game* RouterGame()
{
    return Game::IsHaveInstance() ? Game::getInstance() : nullptr;
}

} // namespace

void CHudTargetMgr::InitShow()
{
    IGM* igm = IGM::s_instance.get();
    m_pPanel = igm ? dynamic_cast<DlgHudTarget*>(igm->GetDlg(IGM::DLG_HUD_TARGET)) : nullptr;
    Game* game = RouterGame();
    m_mode = game ? game->GetGameModeID() : 0;
    if (m_pPanel)
        m_pPanel->InitShow(m_mode);
}

void CHudTargetMgr::Update(int)
{
    // Runs before the ground check, so panel values are refreshed even when there is no play
    // ground.
    UpdateShowInfo();
    PlayGround* ground = MatchPlayGround();
    if (!ground || !m_pPanel)
        return;
    // Checked on every update, so a panel hidden during a running match is shown again on the next
    // one.
    if (ground->m_gameOver) {
        if (m_pPanel->IsShow())
            m_pPanel->Show(false);
    } else if (!m_pPanel->IsShow() && ground->m_matchBegun) {
        m_pPanel->Show(true);
    }
}

void CHudTargetMgr::UpdateShowInfo()
{
    Game* game = RouterGame();
    if (!game)
        return;
    const int mode = game->GetGameModeID();
    if (hudtarget::IsTowerMode(mode) && m_pPanel) {
        m_pPanel->UpdateTowerGroupInfo();
        m_pPanel->UpdateBombRainAnim();
    }
    if (mode == hudtarget::kDodgeBallMode) {
        const st_dodgeball_rate* mine = FocusRate();
        // The panel is refreshed only when the focused hero's rate differs from the last one sent;
        // -1 is passed in place of a count.
        if (mine && mine->rate != m_lastDodgeBallRate) {
            m_lastDodgeBallRate = mine->rate;
            if (m_pPanel)
                m_pPanel->RefreshDodgeBallInfo(m_lastDodgeBallRate, -1);
        }
    }
}

void CHudTargetMgr::SetRankScore(int rank, int count, int score)
{
    // Kept even without a panel, so the last values are not lost.
    m_lastRank = rank;
    m_lastCount = count;
    m_lastScore = score;
    if (!m_pPanel)
        return;
    // Level mode takes the score as a coin number and tower modes use their own setter; otherwise
    // all four remaining setters receive the same values.
    if (m_pPanel->IsLevelMode()) {
        m_pPanel->SetLevelModeCoinNum(score);
        return;
    }
    Game* game = RouterGame();
    if (game && hudtarget::IsTowerMode(game->GetGameModeID())) {
        m_pPanel->SetTowerRankScore(rank, count, score);
        return;
    }
    m_pPanel->SetPveRankScore(rank, count, score);
    m_pPanel->SetMultiRankScore(rank, count, score);
    m_pPanel->SetEatFishNumInfo(rank, count, score);
    m_pPanel->SetEatFishScoreInfo(rank, count, score);
}

void CHudTargetMgr::SetTowerRound(int a, int b, int level)
{
    if (m_pPanel)
        m_pPanel->SetTowerInfo(a, b, level);
}

// Without an ObjectMgr the search uses guid 0. The result points into m_dodgeBallRates, so use it
// before that list changes.
const st_dodgeball_rate* CHudTargetMgr::FocusRate() const
{
    ObjectMgr* objects = ObjectMgr::s_instance.get();
    const uint64_t focus = objects ? objects->GetFocusHeroGuid() : 0;
    for (const st_dodgeball_rate& entry : m_dodgeBallRates)
        if (entry.guid == focus)
            return &entry;
    return nullptr;
}

void CHudTargetMgr::RefreshDodgeBallInfo(int count)
{
    // Storing the rate here keeps UpdateShowInfo from sending it again; with no entry for the
    // hero, the previous rate is reused.
    if (const st_dodgeball_rate* mine = FocusRate())
        m_lastDodgeBallRate = mine->rate;
    if (m_pPanel)
        m_pPanel->RefreshDodgeBallInfo(m_lastDodgeBallRate, count);
}

void CHudTargetMgr::SetTarget(int value, int type)
{
    m_levelTargetValue = value;
    m_levelTargetType = type;
    // Raised on every call, even when value and type are unchanged.
    m_levelTargetChanged = true;
}
