// A unit's level change as the frame applies it: the texts and sounds of the local fish, the
// music pitch of the fever modes, the fever bonus of a fall from the top and the top-level look.
#include "Game/engine/3d/Model.h"
#include "Game/engine/FontMgr.h"
#include "Game/engine/sound/VurSoundManager.h"
#include "Game/game/Game.h"
#include "Game/game/MatchTuning.h"
#include "Game/game/Zones/ZoneMgr.h"
#include "Game/game/entities/Actors/GameUnit.h"
#include "Game/game/entities/Actors/Hero.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/PlayGround.h"
#include "Game/game/entities/Actors/Player.h"
#include "Game/game/entities/Actors/PlayerTuning.h"
#include "Common/screen/ScreenMetrics.h"
#include "Game/strings/StringManager.h"
#include "Game/strings/TextFiller.h"
#include "EffectEditor/Efflib/EffectManager.h"
#include "Game/ui/IHudScreens.h"
#include "Game/ui/Screens.h"
#include "eng/scene/ISceneNode.h"

#include <cmath>
#include <initializer_list>

// Applies a pending level to a unit and gives it its visible and audible consequences.
// UpdateLevelChange compares m_newLevel with m_level and decides whether the change may run now;
// ApplyLevelChange then announces it, commits the level, pays out the fever bonus and switches the
// top-level effect. The game mode picks the texts, pitch, effects and scoring along the way. The
// variable below is the score from which the bonus is measured: FeverBonus subtracts it from the
// current score and then clears it.
int _g_hero_score_before_max_level = 0;

namespace {
constexpr uint32_t kSysInfoColour = 0xFF00FFFF;

bool LevelModeIn(int mode, std::initializer_list<int> modes)
{
    for (int m : modes)
        if (m == mode)
            return true;
    return false;
}

// Without a Game instance the mode is 0, which is in none of the mode lists here, so the default
// texts and effects apply.
int LevelGameMode()
{
    return Game::IsHaveInstance() ? Game::getInstance()->GetGameModeID() : 0;
}

// These are the invincible modes plus 11, 16, 26 and 29, so AnnounceOwnLevel needs just one
// further test to choose between the two top pitches.
bool LevelFeverMusicMode(int mode)
{
    return LevelModeIn(mode, {11, 16, 26, 29, 27, 28, 30, 36});
}

bool LevelInvincibleMode(int mode)
{
    return LevelModeIn(mode, {27, 28, 30, 36});
}

void LevelSysInfo(const char* text, int delayMs)
{
    if (FontMgr* fonts = FontMgr::s_instance.get())
        fonts->StartSysInfoText(text, eng::video::SColor(kSysInfoColour), delayMs);
}

void LevelFlatSound(const char* file)
{
    if (VurSoundManager* sounds = VurSoundManager::s_instance.get())
        sounds->Play2D(file, 0, false, 0, 0, false);
}

// The text of a rise to a level: 273 to 276 for levels 2 to 5, the top's own text by mode.
int LevelUpText(int level, int mode)
{
    if (level < GameUnit::kTopLevel)
        return level >= 2 ? 271 + level : -1;
    if (mode >= 12 && mode <= 15)
        return 445;
    if (LevelInvincibleMode(mode))
        return 1160;
    if (LevelModeIn(mode, {11, 16, 26, 29}))
        return 447;
    return 276;
}
} // namespace

// The local fish: the hero, or while watching the focus hero.
bool GameUnit::IsOwnFishForLevels() const
{
    // An observer has no fish of its own, so the focus hero stands in for it; without an ObjectMgr
    // no unit qualifies.
    if (IsGameObserver()) {
        ObjectMgr* mgr = ObjectMgr::s_instance.get();
        return mgr && mgr->GetFocusHero() == this;
    }
    return IsLocalHero();
}

// A change held back stays in m_newLevel and is tried again on the next call. While the unit is
// busy, 2 to 3 waits but 3 to 1 goes through.
void GameUnit::UpdateLevelChange()
{
    // A player out of play drops to level 1 with nothing pending, so it comes back without a fall
    // being announced or a fever bonus paid.
    if (m_gone && IsKind(KIND_PLAYER)) {
        m_level = m_newLevel = 1;
        return;
    }
    // A rise waits for the one-shot animation or the requested one; a fall applies at once.
    const bool busy = m_primPlaying || !m_primAnm.empty();
    if (m_newLevel != m_level && !(busy && m_newLevel > m_level))
        ApplyLevelChange();
    UpdateFollowCamera();
}

void GameUnit::ApplyLevelChange()
{
    // Both levels are copied first because m_level is overwritten halfway, while the bonus test
    // still needs the old one.
    const int mode = LevelGameMode();
    const int from = m_level;
    const int to = m_newLevel;
    // The local hero reaching the top takes this branch, so the rival notice below is left to
    // other units that are not AI.
    if (to >= 0 && to <= kTopLevel && IsLocalHero())
        AnnounceOwnLevel(from, to, mode);
    else if (to == kTopLevel && !m_isAI)
        AnnounceRivalAtTop();
    m_level = to;
    if (to == kTopLevel)
        if (Hero* hero = dynamic_cast<Hero*>(this); hero && IsLocalHero())
            hero->SpeedUp();
    m_energyF = m_energy;
    // Only a drop straight from the top to level 1 counts as the end of a fever; a fall from the
    // top to level 2 brings no bonus.
    if (from == kTopLevel && to == 1)
        FeverBonus(mode);
    // This also runs for changes between lower levels, where releasing an effect that does not
    // exist does nothing.
    if (to < kTopLevel) {
        SetDangerHint(false);
        ReleaseTopEffect();
    } else {
        SetDangerHint(true);
        CreateLevelTopEffect();
        m_reachedTop = true;
    }
}

void GameUnit::AnnounceOwnLevel(int from, int to, int mode)
{
    if (LevelFeverMusicMode(mode)) {
        // Reaching the top gives 0.5 in mode 27 and 1.2 in mode 11; any lower level returns the
        // music to 1.0. The pitch is set only if it differs by more than 0.01.
        const float pitch = to == kTopLevel ? (LevelInvincibleMode(mode) ? 0.5f : 1.2f) : 1.0f;
        if (ZoneMgr* zones = ZoneMgr::s_instance.get())
            if (std::fabs(zones->m_bgSound.GetBGPlayPitch(1.0f) - pitch) > 0.01f)
                zones->m_bgSound.SetBGPlayPitch(pitch);
    }
    int text = -1;
    if (to < from) {
        text = 277;
    } else {
        // A rise to the top plays no sound here, and neither does a fall.
        if (to < kTopLevel)
            LevelFlatSound("sound/sfxgamelevelup.wav");
        text = LevelUpText(to, mode);
    }
    // Mode 4 suppresses just the text; the pitch and the sound have already been handled.
    if (mode != 4)
        LevelSysInfo(text >= 0 ? CStringManager::GetString(text) : "", _play_transform_delay);
}

void GameUnit::AnnounceRivalAtTop()
{
    // The notice needs a local hero who is visible, not in the fake death show and on another team
    // than the riser.
    Hero* hero = ObjectMgr::FindHero();
    if (!hero || hero->IsInFakeDeathCinematic() || !hero->IsVisible() || hero->GetTeamId() == GetTeamId())
        return;
    LevelSysInfo(FillText(CStringManager::GetString(278), {m_name.c_str()}, 256).c_str(), 0);
}

void GameUnit::FeverBonus(int mode)
{
    // The transformation is shown for whichever unit fell; the score part below is for the local
    // fish in scoring modes.
    CreateTransformationEffect();
    const bool scoring = LevelModeIn(mode, {11, 16, 26, 29, 12, 13, 14, 15, 27, 28, 30, 36, 31, 32, 33});
    if (!scoring || !IsOwnFishForLevels())
        return;
    // If the fish is not on the board, these defaults stand and the HUD gets rank 1 with score 0.
    int index = 0;
    int score = 0;
    size_t members = 0;
    if (const auto* fish = dynamic_cast<const Player*>(this); fish && m_pPlayGround) {
        const auto& board = m_pPlayGround->m_scoreBoard;
        members = board.size();
        for (size_t i = 0; i < board.size(); ++i)
            if (board[i].userId == fish->m_userId) {
                index = int(i);
                score = board[i].score;
                break;
            }
    }
    // With 900 stored and 1200 on the board, 300 is drawn. An unchanged or lower score draws
    // nothing.
    if (score > _g_hero_score_before_max_level)
        DrawFeverBonus(score - _g_hero_score_before_max_level, mode);
    if (!LevelModeIn(mode, {11, 12, 13, 20, 25, 28, 33}))
        ui::Hud().RankScoreChanged(index + 1, int(members), score);
    // Cleared after use, so a later fall does not measure from this old mark.
    _g_hero_score_before_max_level = 0;
    LevelFlatSound("sound/sfxgamefeverbonus.wav");
}

void GameUnit::DrawFeverBonus(int bonus, int mode)
{
    FontMgr* fonts = FontMgr::s_instance.get();
    if (!fonts)
        return;
    const std::string text = FillText(CStringManager::GetString(LevelInvincibleMode(mode) ? 1164 : 448), {bonus}, 256);
    // The height is a share of the screen: at 1000 pixels the text sits at 600 in the four listed
    // modes and at 200 in the others.
    const float y = float(SCREEN_HEIGHT) * (LevelModeIn(mode, {11, 16, 26, 29}) ? 0.6f : 0.2f);
    const eng::core::vector3d<float> at(float(SCREEN_WIDTH) * 0.5f, y, 0);
    if (mode >= 12 && mode <= 15)
        fonts->autoDraw2dText(text.c_str(), at, eng::video::SColor(kSysInfoColour), 24, 1.0f, 3, FontMgr::FONT(1),
                              FONT_STYLE(1), eng::video::SColor(0xFF000000), true, 0);
    else
        fonts->autoDraw2dText(text.c_str(), at, eng::video::SColor(0xFFFFFFFF), 24, 1.5f, 12, FontMgr::FONT(1),
                              FONT_STYLE(1), eng::video::SColor(0xFF0000FF), true, 0);
}

void GameUnit::CreateTransformationEffect()
{
    // A culled unit skips the effect altogether; it is not made up for when the unit comes into
    // view.
    if (!NeedTransformEffect() || !m_pModel || m_culled)
        return;
    const bool fish = IsKind(KIND_PLAYER) || (IsKind(KIND_NPC) && m_isAI);
    CreateEffectOnUnit(fish ? "Effects/didiver/player/transformation_01.beff" : "Effects/didiver/item/appear.beff",
                       nullptr);
}

void GameUnit::CreateLevelTopEffect()
{
    // The old effect goes first, since overwriting its handle would leave it running with nothing
    // to release it.
    ReleaseTopEffect();
    m_topEffect = AttachCentreEffect(LevelInvincibleMode(LevelGameMode()) ? "Effects/didiver/player/invincible.beff"
                                                                          : "Effects/didiver/player/leveltop.beff");
}

void GameUnit::ReleaseTopEffect()
{
    ReleaseKeptEffect(m_topEffect);
}
