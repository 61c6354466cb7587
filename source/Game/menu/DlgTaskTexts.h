#pragma once
// What the task screen's two halves (its drawing and its touches and claims) share: the texts it
// shows by id, how a task reads (name, description, reward) and where its records are found.
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuLGM.h"

#include <cmath>
#include <string>

class Game;
struct Achievement;
struct AchievementRecord;
struct Store;

namespace taskscreen {

inline constexpr int kTutorialTabText = 864;
inline constexpr int kRandomTabText = 587;
inline constexpr int kChallengeTabText = 609;
inline constexpr int kStageTexts[4] = {613, 586, 1055, 1056};
inline constexpr int kOpenRoomText = 752;
inline constexpr int kPreviewButtonText = 1063;
inline constexpr int kAllStagesDoneText = 1064;
inline constexpr int kTutorialName = 342;
inline constexpr int kTutorialDesc = 1364;
inline constexpr int kGoText = 770;
inline constexpr int kClaimText = 591;
inline constexpr int kRewardedText = 593;
inline constexpr int kHiddenRandomText = 596;
inline constexpr int kRewardFormat = 600;
inline constexpr int kRewardTitleText = 1127;
inline constexpr int kRewardGotFormat = 608;
inline constexpr int kStageChangeFormat = 1057;
inline constexpr int kAllStagesClearedText = 1058;
inline constexpr int kSureText = 105;
inline constexpr int kRewardSound = 68;
inline constexpr int kTutorialMode = 7;
inline constexpr int kPreviewCallbackId = 5;
inline constexpr int kScrollBarMode = 2;
inline constexpr float kTurnPerMs = float(M_PI / 6.0 / 1000.0);
inline constexpr float kFullTurn = float(2 * M_PI);
inline constexpr float kPreviewScale = 3.5f;

Game* TheGame();
// A language-pack text ("" past the pack).
std::string Str(int id);
// The name (column 47, else the row's id) and the description (column 59) in the current
// language; a stage end's description takes the reward text.
std::string TaskName(const Achievement& task);
std::string TaskDescription(const Achievement& task, const std::string& reward);
// Names are cut to fit their fields, never inside a character.
std::string FitName(const std::string& name);
std::string RewardText(const Achievement& task);
// A reward that is not one of the currencies 2, 3 or 4: the avatar pop-up shows it.
bool IsItemReward(const Achievement& task);
// The shop row of the task's first reward slot, or null.
const Store* FirstRewardStore(const Achievement& task);
bool Claimable(const AchievementRecord& task);
// A task of a game list by id: the list of that type, and for newcomer tasks the newcomer groups
// too; null when none holds it.
const AchievementRecord* FindRecord(int listType, unsigned id);
bool EndTaskRewarded(unsigned id);
// The newcomer stage (0-3) of the task, -1 for none.
int StageOf(const AchievementRecord* task);

template <class D>
D* LobbyDlgAt(int slot)
{
    LGM* lgm = LGM::s_instance.get();
    return lgm ? dynamic_cast<D*>(lgm->GetDlg(slot)) : nullptr;
}

template <class D>
D* OverlayDlgAt(int slot)
{
    CGM* cgm = CGM::s_instance.get();
    return cgm ? dynamic_cast<D*>(cgm->GetDlg(slot)) : nullptr;
}

} // namespace taskscreen
