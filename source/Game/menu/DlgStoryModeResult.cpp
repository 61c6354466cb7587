// The story level's result: the panel, the score lines, the stars, the rewards and the experience bar.
#include "Game/menu/DlgStoryModeResult.h"

#include "Game/Network/CGameSession.h"
#include "Game/Network/GameRoom.h"
#include "Game/game/Game.h"
#include "Game/game/GameLevelMgr.h"
#include "Game/game/MatchTuning.h"
#include "Game/game/entities/Actors/Hero.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/PlayGround.h"
#include "Game/game/entities/Actors/PlayerTuning.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/DlgChestShop.h"
#include "Game/menu/MenuDialogs.h"
#include "Game/menu/MenuLGM.h"
#include "Game/strings/MenuText.h"
#include "Game/menu/ModelOperation.h"
#include "Game/menu/SoundUIDefine.h"
#include "Game/menu/TrophyDisplay.h"
#include "Game/strings/StringManager.h"
#include "fplayer/src/fplayer/character.h"

#include <algorithm>
#include <cstdio>
#include <string>

// Rewritten by SetResultData at each showing: true unless the level manager exists and reports the
// last level as won.
bool b_story_mode_failed = false;

namespace {

constexpr int kTextLeave = 20, kTextRewards = 2010, kTextGameScore = 2069, kTextTimeBonus = 2070;
constexpr int kSoundOpen = 82, kSoundLine = 8, kSoundLevelUp = 74;
// Indexed by the star's position in RevealNextStar, so it needs one entry for each star.
constexpr int kStarSounds[DlgStoryModeResult::kStars] = {75, 76, 77};
// A star clip's lit and unlit frames.
constexpr int kStarLit = 0, kStarUnlit = 1;
// The hero's level, experience and experience to the next level (update values).
constexpr int kValueLevel = 3, kValueExp = 70, kValueExpNext = 72;
// The current user's record at the game over: experience, experience to next, level.
constexpr int kSavedExp = 0, kSavedExpNext = 1, kSavedLevel = 2;
// Below this level a player goes back to the main menu rather than straight to the mode choice.
constexpr int kModeChoiceLevel = 10;

void PlayStorySound(int index)
{
    SfxUI::Play2DSfx(SfxUI::UI_SOUND_INDEX(index), nullptr, 0);
}

GameLevelMgr* StoryResultLevels()
{
    Game* game = Game::getInstance();
    return game ? game->GetGameLevelMgr() : nullptr;
}

GameRoomUser* StoryUser()
{
    Game* game = Game::getInstance();
    return game ? game->GetCurUser() : nullptr;
}

// The frame of a bar of n frames that shows value out of whole (the last frame for a whole below 1).
int BarFrame(int frames, int value, int whole)
{
    // An empty clip gives frame 0, so the subtraction below can't return -1.
    if (frames < 1)
        return 0;
    if (whole < 1)
        return frames - 1;
    // Adding 0.5 rounds to the nearest frame, and min caps a value above the whole. With 11
    // frames, 37 out of 100 gives 10 * 37 / 100 + 0.5 = 4.2, so frame 4; 120 out of 100 stays on
    // frame 10.
    return std::min(frames - 1, int(double(frames - 1) * value / whole + 0.5));
}

// The player's row of the score board: the watched player's for an observer, else the hero's.
const ScoreBoardMember* StoryRow(const PlayGround& ground)
{
    CGameSession* session = CGameSession::s_instance.get();
    ObjectMgr* objects = ObjectMgr::s_instance.get();
    Hero* hero = ObjectMgr::FindHero();
    if (!session || !hero)
        return nullptr;
    // The condition groups as (observer and objects): an observer without an object manager falls
    // back to the hero's own guid.
    const uint64_t guid = IsGameObserver() && objects ? objects->GetFocusHeroGuid() : hero->GetGUID();
    for (const ScoreBoardMember& row : ground.m_scoreBoard) {
        // Board rows carry user ids while the player sought is known by guid, so each row is
        // matched through its room user. A row whose user the room can't find is skipped.
        const GameRoomUser* user = session->m_gameRoom.GetGameRoomUser(row.userId);
        if (user && user->m_guid == guid)
            return &row;
    }
    return nullptr;
}

// Gives 0 when the guid finds no unit or the unit isn't a Player; the cast of a null pointer is
// null too.
int FishRace(uint64_t guid)
{
    auto* player = dynamic_cast<Player*>(ObjectMgr::FindUnit(guid));
    return player ? int(player->m_race) : 0;
}

} // namespace

DlgStoryModeResult::DlgStoryModeResult(BaseMenu* menu, const char* clipName, DlgBase* parent)
    : DlgBase(menu, clipName, parent)
{
}

// Looks up the clips once and keeps the pointers. The lookups have to come before _InitText, which
// writes into them, and the dialog ends up hidden until Show(true) fills it.
bool DlgStoryModeResult::Init()
{
    DlgBase::Init();
    m_pWinGroup = FindUnder("bgwingroup");
    m_pLostGroup = FindUnder("bglostgroup");
    SetClipVisible(m_pWinGroup, false);
    SetClipVisible(m_pLostGroup, false);
    // Leaving goes through m_pNext alone, so these buttons are hidden in both panels and no step
    // brings them back.
    for (const char* path : {"btnreplay", "bglostgroup.btnmap", "bgwingroup.btnmap", "bgwingroup.btnreplay"})
        SetClipVisible(FindUnder(path), false);
    InitButtonChr(m_pNext, "btnnext", m_pDlgChr, false, ADJUST_NONE);
    m_pPlayerExpLine = FindUnder("bgplayer.bgexpline");
    m_pExpLine = FindUnder("bgexpline");
    SetClipFrame(m_pPlayerExpLine, 0);
    SetClipFrame(m_pExpLine, 0);
    m_pFish = FindUnder("displaycallback_fish");
    m_pPlayerExp = FindUnder("bgplayer.bgexp");
    SetClipVisible(m_pFish, false);
    SetClipVisible(m_pPlayerExp, false);
    SetClipVisible(FindUnder("bgplayer"), false);
    m_pHead = FindUnder("bgplayer02.displaycallback_head");
    m_pLevelText = FindUnder("bgplayer02.textlv");
    m_pExpText = FindUnder("bgfishexp.text");
    m_pFishExp = FindUnder("bgfishexp");
    m_pName = FindUnder("bgplayer02.txtname");
    m_pScore = FindUnder("bgwingroup.txtscore");
    m_pScore01 = FindUnder("bgwingroup.txtscore01");
    m_pGame01 = FindUnder("bgwingroup.txtgame01");
    m_pScore02 = FindUnder("bgwingroup.txtscore02");
    m_pGame02 = FindUnder("bgwingroup.txtgame02");
    m_pRewardTitle = FindUnder("txtrewardtitle");
    // Group g holds g + 1 reward slots, and its clip name counts from one: m_pGroups[2] is
    // bgcallbackgroup03 with three slots.
    for (int g = 0; g < kGroups; ++g) {
        m_pGroups[g] = FindUnder(NumberedName("bgcallbackgroup%02d", g + 1).c_str());
        SetClipVisible(m_pGroups[g], false);
    }
    m_rewardCount = 0;
    _InitText();
    Show(false);
    return true;
}

bool DlgStoryModeResult::IsShow()
{
    return m_pDlgChr && m_pDlgChr->m_visible;
}

// Each showing rebuilds the result and restarts the steps before the base class makes the dialog
// visible. Hiding leaves the data as it is.
void DlgStoryModeResult::Show(bool show)
{
    if (show)
        SetResultData();
    DlgBase::Show(show);
}

// Resets the step machine and picks its entry point, then fills the texts and rewards. RunStep
// does the rest over the following frames.
void DlgStoryModeResult::SetResultData()
{
    m_rewards.clear();
    m_stepTimer = 0;
    m_stepEntered = false;
    m_levelAnimDone = false;
    m_needModel = false;
    m_modelReady = false;
    m_modelWaitMs = 0;
    GameLevelMgr* levels = StoryResultLevels();
    const bool won = levels && levels->m_bLastLevelWon;
    b_story_mode_failed = !won;
    // A win plays all steps from 0; a loss starts at 5, the experience bar, and so passes over the
    // score lines and the stars.
    m_step = won ? 0 : 5;
    fplayer::character* panel = won ? m_pWinGroup : m_pLostGroup;
    if (!panel)
        return;
    _InitText();
    SetClipVisible(panel, true);
    // A loss never passes the step that hides the stars, and the fish shows in both cases.
    for (int i = 0; i < kStars; ++i)
        SetClipVisible(Star(i), false);
    SetClipVisible(m_pFish, true);
    GetGameLevelRewardData(levels ? levels->GetCurGameLevel() : nullptr, m_rewards, won);
    // Has to be set before ShowRewardSlots, which sizes the slots from it; displayCallback picks
    // the group to draw from it as well.
    m_rewardCount = int(m_rewards.size());
    ShowRewardSlots();
}

void DlgStoryModeResult::ShowRewardSlots()
{
    m_slots.clear();
    // Only groups of one to four slots exist: a longer list shows its first four.
    const int shown = std::min(m_rewardCount, kGroups);
    // Shows just the group with as many slots as there are rewards: for three rewards
    // m_pGroups[2], for none no group at all.
    for (int g = 0; g < kGroups; ++g)
        SetClipVisible(m_pGroups[g], g + 1 == shown);
    fplayer::character* group = shown > 0 ? m_pGroups[shown - 1] : nullptr;
    for (int i = 0; i < shown; ++i) {
        RewardSlot slot;
        slot.slot = group ? FindUnder(NumberedName("bg%02d", i + 1).c_str(), group) : nullptr;
        slot.displaycallback = slot.slot ? FindUnder("displaycallback", slot.slot) : nullptr;
        slot.text = slot.slot ? FindUnder("text", slot.slot) : nullptr;
        // Pushed even when its clips weren't found, so that a slot and its reward keep the same
        // index; displayCallback uses one index for both lists.
        m_slots.push_back(slot);
        _st_game_level_reward_data& reward = m_rewards[size_t(i)];
        if (slot.text)
            SetText(slot.text, ("x " + GetNumTxtWest(reward.amount)).c_str());
        SetGameLevelRewardInfo(reward, reward.kind, false);
        // This kind is drawn from a model built out of a store row, so the flag makes WaitForModel
        // hold the steps until that model is ready.
        if (reward.kind == GL_LEVEL_REWARD_TYPE_6)
            m_needModel = true;
    }
}

// Puts every text and bar at its starting value. Init calls it when there may be no match yet:
// without a play ground or a hero the score, level and name stay blank.
void DlgStoryModeResult::_InitText()
{
    SetText(m_pScore, "");
    SetText(m_pLevelText, "");
    SetText(m_pName, "");
    SetClipVisible(m_pNext, false);
    SetText(m_pNext ? FindUnder("text", m_pNext) : nullptr, MenuText(kTextLeave));
    PlayGround* ground = MatchPlayGround();
    Hero* hero = ObjectMgr::FindHero();
    GameRoomUser* user = StoryUser();
    if (ground && hero) {
        const ScoreBoardMember* row = StoryRow(*ground);
        GameLevelMgr* levels = StoryResultLevels();
        const GameLevelRecord* level = levels ? levels->GetCurGameLevel() : nullptr;
        int score = row ? row->score : 0;
        // For such a level the score is the team's seat value instead of the player's own row. A
        // negative team counts as 0, and a team beyond the seats scores 0 instead of reading past
        // the array.
        if (level && level->c58 >= 2) {
            ObjectMgr* objects = ObjectMgr::s_instance.get();
            const int team = std::max(0, objects ? objects->GetFocusHeroTeamId() : 0);
            score = team < PlayGround::kSeats ? ground->m_seatValues[size_t(team)] : 0;
        }
        const int bonus = ground->m_gameOverValue;
        SetText(m_pScore, GetNumTxtWest(score).c_str());
        SetText(m_pGame01, MenuText(kTextGameScore));
        SetText(m_pGame02, MenuText(kTextTimeBonus));
        // The bonus is already part of the score, so it is taken out here and the two lines add up
        // to the total: a score of 1200 with a bonus of 200 shows 1000 and 200.
        SetText(m_pScore01, GetNumTxtWest(score - bonus).c_str());
        SetText(m_pScore02, GetNumTxtWest(bonus).c_str());
        // Shows the saved level, not the hero's present one, because UpdateLevelAnim counts the
        // text up from here.
        if (user)
            SetText(m_pLevelText, std::to_string(user->m_lastExp[kSavedLevel]).c_str());
        if (row)
            SetText(m_pName, row->name.c_str());
    }
    SetText(m_pRewardTitle, MenuText(kTextRewards));
    SetText(m_pExpText, user ? ("+" + std::to_string(user->m_exp)).c_str() : "");
    SetClipVisible(m_pFishExp, false);
    if (m_pExpLine) {
        const int frames = m_pExpLine->get_frame_count();
        // The bar starts where the saved record left it; UpdateLevelAnim later plays it on from
        // this frame to the hero's present experience.
        const int frame = hero && user ? BarFrame(frames, user->m_lastExp[kSavedExp], user->m_lastExp[kSavedExpNext])
                                       : 0;
        RoradeVO::GotoFrame(m_pExpLine, frame, false, -1);
    }
    SetClipFrame(m_pPlayerExpLine, 0);
}

fplayer::character* DlgStoryModeResult::Star(int i)
{
    return FindUnder(NumberedName("bgstargroup.bgstar%02d", i + 1).c_str());
}

// ---- per frame ----

bool DlgStoryModeResult::WaitForModel(int ms)
{
    // True holds the steps back for this frame, false lets them run. Once the model is ready, or
    // was never needed, this is the only test made.
    if (!m_needModel || m_modelReady)
        return false;
    auto first = std::find_if(m_rewards.begin(), m_rewards.end(),
                              [](const _st_game_level_reward_data& r) { return r.kind == GL_LEVEL_REWARD_TYPE_6; });
    CGameSession* session = CGameSession::s_instance.get();
    Store* row = first != m_rewards.end() && session ? session->GetStoreInMap(first->storeId) : nullptr;
    if (row) {
        Hero* hero = ObjectMgr::FindHero();
        // In a match the hero tells the race; otherwise, or without a hero, the session's
        // character guid is used.
        const int race = session->IsCurUserInGame() && hero ? FishRace(hero->GetGUID()) : FishRace(session->m_characterGuid);
        // A failed build leaves the flag false, so it is tried again on the next frame until the
        // waiting time is used up.
        m_modelReady = first->model.m_render.InitModelByStore(row, race);
        if (m_modelReady) {
            first->model.m_render.InitRenderInfo(eng::core::vector3d<float>(0, -1.3089969f, 0), true, 1.5f,
                                                 eng::core::vector3d<float>(0, 2.4f, 4.0f),
                                                 eng::core::vector3d<float>(0, 0, 0), eng::video::SColor(0xFFFFFFFFu));
            return false;
        }
    }
    // A row that never comes (or a preview that cannot be built) must not hold the result until the
    // match is left: after a while the reward shows as it is and the steps run.
    m_modelWaitMs += ms;
    if (m_modelWaitMs >= kModelWaitMs) {
        // Dropping the need, not just returning, keeps later frames from starting the wait again.
        m_needModel = false;
        return false;
    }
    return true;
}

void DlgStoryModeResult::Update(int ms)
{
    DlgBase::Update(ms);
    // While the model is awaited neither the steps nor their timer advance, so the opening sound
    // and the first pause aren't spent during the wait.
    if (WaitForModel(ms))
        return;
    RunStep();
    // Added after the step has run, so a step that sets the timer to zero begins counting with
    // this same frame's time.
    m_stepTimer += ms;
}

// Clearing the flag makes the next RunStep do the step's entry work. The timer isn't touched:
// steps 1 to 3 zero it on entry, and for steps 4 and 6 whoever switches to them does so.
void DlgStoryModeResult::EnterStep(int step)
{
    m_step = step;
    m_stepEntered = false;
}

void DlgStoryModeResult::RunStep()
{
    const bool entering = !m_stepEntered;
    // Set before the switch, because EnterStep inside a case clears it again for the new step.
    // Setting it afterwards would lose that and skip the new step's entry work.
    m_stepEntered = true;
    switch (m_step) {
    case 0:
        if (entering) {
            for (fplayer::character* clip : {m_pGame01, m_pScore01, m_pGame02, m_pScore02, m_pScore})
                SetClipVisible(clip, false);
            for (int i = 0; i < kStars; ++i) {
                RoradeVO::GotoFrame(Star(i), kStarUnlit, false, -1);
                SetClipVisible(Star(i), false);
            }
            PlayStorySound(kSoundOpen);
        }
        if (m_stepTimer >= kLineMs)
            EnterStep(1);
        return;
    case 1:
    case 2:
    case 3:
        if (entering) {
            // The timer still holds the time that ended the previous step; without this reset the
            // line would be over as soon as it appeared.
            m_stepTimer = 0;
            if (m_step == 1) {
                SetClipVisible(m_pGame01, true);
                SetClipVisible(m_pScore01, true);
            } else if (m_step == 2) {
                SetClipVisible(m_pGame02, true);
                SetClipVisible(m_pScore02, true);
            } else {
                SetClipVisible(m_pScore, true);
            }
            PlayStorySound(kSoundLine);
        }
        if (m_stepTimer >= kLineMs) {
            // Without a time bonus step 1 goes straight to 3, so the bonus line stays hidden and
            // only the game score and the total appear.
            const bool noBonus = m_step == 1 && _i_remain_time_convert_score == 0;
            EnterStep(noBonus ? 3 : m_step + 1);
            // Step 4 doesn't reset the timer itself, so this gives the first star its full delay.
            if (m_step == 4)
                m_stepTimer = 0;
        }
        return;
    case 4:
        if (entering) {
            GameLevelMgr* levels = StoryResultLevels();
            const GameLevelRecord* level = levels ? levels->GetCurGameLevel() : nullptr;
            m_starCount = level ? std::min(int(level->starsObtained), kStars) : 0;
            // With no stars earned, or no current level, the step ends before the loop below, so
            // not even the unlit stars are shown.
            if (m_starCount == 0) {
                EnterStep(5);
                return;
            }
        }
        for (int i = 0; i < kStars; ++i)
            SetClipVisible(Star(i), true);
        // The stars stand unlit at first; each time the delay runs out one more of the earned ones
        // lights up.
        if (m_stepTimer > kStarMs)
            RevealNextStar();
        return;
    case 5:
        SetClipVisible(m_pFishExp, true);
        // Runs on each frame of this step; UpdateLevelAnim itself moves on to step 6 when the bar
        // has arrived.
        UpdateLevelAnim(0);
        return;
    case 6:
        if (m_stepTimer > kLineMs) {
            // Step 7 has no case of its own and rests in the default branch, so the button is
            // shown and made touchable once for each showing.
            EnterStep(7);
            SetClipVisible(m_pNext, true);
            AddACtl(m_pNext, m_pDlgChr);
        }
        return;
    default:
        return;
    }
}

// Keeps no counter: the star clips' own frames tell how far it has got, and each call lights the
// first earned star that isn't lit. With two stars earned the first call lights star 0, the second
// lights star 1 and moves to step 5.
void DlgStoryModeResult::RevealNextStar()
{
    for (int i = 0; i < m_starCount; ++i) {
        fplayer::character* star = Star(i);
        if (!star || star->get_current_frame() == kStarLit)
            continue;
        RoradeVO::GotoFrame(star, kStarLit, false, -1);
        m_stepTimer = 0;
        PlayStorySound(kStarSounds[i]);
        if (i + 1 == m_starCount)
            EnterStep(5);
        return;
    }
    // Reached when every earned star is already lit or has no clip; without it step 4 would never
    // end.
    EnterStep(5);
}

// Called on each frame of step 5. It fills the bar once for every level gained, then up to the
// present experience, and then starts step 6.
void DlgStoryModeResult::UpdateLevelAnim(int)
{
    Hero* hero = ObjectMgr::FindHero();
    GameRoomUser* user = StoryUser();
    if (m_levelAnimDone)
        return;
    // With nothing to animate the step still has to finish, since the button for leaving only
    // appears after step 6.
    if (!hero || !user || !m_pExpLine) {
        m_levelAnimDone = true;
        EnterStep(6);
        m_stepTimer = 0;
        return;
    }
    const int level = hero->GetInt32Value(kValueLevel);
    const int exp = hero->GetInt32Value(kValueExp);
    const int expNext = hero->GetInt32Value(kValueExpNext);
    // A reference into the user's record, so counting up changes the saved level itself. From
    // saved level 4 to level 6 the bar fills twice, the text goes to 5 and then 6, and the last
    // stretch runs to the present experience.
    int& savedLevel = user->m_lastExp[kSavedLevel];
    const int frames = m_pExpLine->get_frame_count();
    const int frame = m_pExpLine->get_current_frame();
    const bool levelCounts = savedLevel >= 1 && level > 0;
    // Only a rise is played: a level below the saved one has no bar to fill towards it.
    if (levelCounts && level > savedLevel) {
        if (frame >= frames - 1) {
            RoradeVO::GotoFrame(m_pExpLine, 0, true, frames - 1);
            ++savedLevel;
            PlayStorySound(kSoundLevelUp);
            SetText(m_pLevelText, std::to_string(savedLevel).c_str());
        } else if (m_pExpLine->get_play_state() != fplayer::character::PLAY) {
            RoradeVO::GotoFrame(m_pExpLine, frame, true, frames - 1);
        }
        return;
    }
    const int target = BarFrame(frames, exp, expNext);
    // Also covers a bar that starts beyond its target: it isn't played backwards, it stops where
    // it is and the step ends.
    if (frame >= target) {
        RoradeVO::GotoFrame(m_pExpLine, frame, false, -1);
        m_levelAnimDone = true;
        EnterStep(6);
        m_stepTimer = 0;
    } else if (m_pExpLine->get_play_state() != fplayer::character::PLAY) {
        RoradeVO::GotoFrame(m_pExpLine, frame, true, target);
    }
}

// ---- touches ----

// A touched clip of more than one frame shows that frame; false while the open or close effect runs.
bool DlgStoryModeResult::TouchFrame(const fplayer::character* ch, int frame)
{
    if (EffectRunning())
        return false;
    auto* clip = const_cast<fplayer::character*>(ch);
    if (clip && clip->get_frame_count() > 1)
        RoradeVO::GotoFrame(clip, frame, false, -1);
    return true;
}

bool DlgStoryModeResult::onPressed(char* path, const fplayer::character* ch, int controller,
                                   const RoradeVO::Cursor& cursor)
{
    // Frame 1 is the pressed look and onReleased returns to frame 0. While the effect runs the
    // base class doesn't see the touch either.
    return TouchFrame(ch, 1) && DlgBase::onPressed(path, ch, controller, cursor);
}

bool DlgStoryModeResult::onReleased(char* path, const fplayer::character* ch, int controller,
                                    const RoradeVO::Cursor& cursor)
{
    return TouchFrame(ch, 0) && DlgBase::onReleased(path, ch, controller, cursor);
}

bool DlgStoryModeResult::onClicked(char* path, const fplayer::character* ch, int controller,
                                   const RoradeVO::Cursor& cursor)
{
    if (EffectRunning())
        return false;
    if (!ch || ch != m_pNext)
        return DlgBase::onClicked(path, ch, controller, cursor);
    Show(false);
    GameRoomUser* user = StoryUser();
    // Set before ShowBackToMMDlg is called. A missing user record counts like a player of level 10
    // or more; at level 9 the flag is left as it was.
    if (!user || user->m_level >= kModeChoiceLevel)
        g_bToGameModeDirectly = true;
    if (Game* game = Game::getInstance())
        game->ShowBackToMMDlg(this, true);
    return true;
}

// ---- drawing ----

void DlgStoryModeResult::RegisterDisplayCallback(SwfDisplayCallback callback)
{
    if (!callback)
        return;
    AddDisplayCallback(callback, m_pHead, CB_HEAD);
    AddDisplayCallback(callback, m_pFish, CB_FISH);
    // Ids are handed out group after group and go up even where a group clip is missing, so that
    // they match the ranges displayCallback computes.
    int id = CB_FIRST_SLOT;
    for (int g = 0; g < kGroups; ++g)
        for (int i = 0; i <= g; ++i, ++id) {
            const std::string name = NumberedName("bg%02d.displaycallback", i + 1);
            AddDisplayCallback(callback, m_pGroups[g] ? FindUnder(name.c_str(), m_pGroups[g]) : nullptr, id);
        }
}

void DlgStoryModeResult::displayCallback(int x, int y, int w, int h, int id, eng::video::SColor* colour)
{
    GameRoomUser* user = StoryUser();
    if (id == CB_HEAD) {
        if (user) {
            ShowUserIcon(user->m_userId, x, y, w, h, nullptr, false, colour);
            ShowUserTrophyIcon(user->m_userId, x, y, w, h, nullptr, false);
        }
        return;
    }
    if (id == CB_FISH) {
        PlayGround* ground = MatchPlayGround();
        Model* model = ground && user ? ground->GetFishModel(user->m_userId) : nullptr;
        ModelOperation::RenderAtUnitScale(model, eng::core::rect<int>(x, y, x + w, y + h),
                                          eng::core::vector3d<float>(-6, 6, 6), eng::core::vector3d<float>(0, 0, 0));
        return;
    }
    // Group g's slots start at id 2 + g(g - 1)/2; only the group of the reward count draws.
    const int shown = std::min(m_rewardCount, kGroups);
    // For three rewards this is 2 + 3 * 2 / 2 = 5, so ids 5 to 7 become indexes 0 to 2. Id 4, from
    // the group of two, gives -1 and id 8, from the group of four, gives 3; both are turned away
    // below.
    const int first = CB_FIRST_SLOT + shown * (shown - 1) / 2;
    const int index = id - first;
    if (shown < 1 || index < 0 || index >= shown || size_t(index) >= m_slots.size())
        return;
    DlgChestShop::RenderModel(m_rewards[size_t(index)].model, x, y, w, h, colour, m_slots[size_t(index)].displaycallback,
                              0.7f, 1.0f, nullptr, false, 1.0f, true);
}
