#pragma once
// Process-wide flags of the room search and join road, shared with the lobby screens.
#include <cstdint>
#include <string>

extern bool g_bObserverMode;
extern bool g_bPlayWithFriend;
extern bool g_bJoinRoomFromHall;
extern bool g_bJoinGameFromHallRoomList;
extern bool g_bJoinFullUserRoomFailed;
extern bool g_bSearchNewSameModeRoom;
extern bool g_bBeInvitedByInRoomPlayer;
extern bool g_bInAquariumRoom;
extern bool g_bCanSendInviteGameMsg;
extern bool g_bShowHasChooseLoginMode;
extern int g_waitingroom_max_player_num;
extern int s_cur_chatChannelConfig;
extern int s_chatChannelDefaultOpenConfig;
extern int g_lastSpecialItemProtoId;
extern int g_gameroomDifficultGrade;
extern bool g_bSendSynAccountModeInfo;
extern int g_days_judge_guild_member;
extern bool _need_commit_change_name_quest;
extern bool _need_commit_bindSns;
// Set when the current user's money changed after the match ended: the result screens refresh.
extern bool g_bRefreshExpValue;

// The match as the server reports it, read by the match screens: a timed match, the first HUD
// update after the timer shows, the base shield hit in a tower round, the hero's score before
// the top level, and the round's hits on target and perfect hits.
extern bool g_bHasMatchTimeLimitMode;
extern bool bFirstUpdateDisWhenShowHud;
extern bool g_bTowerAttacked;
extern int g_hero_score_before_max_level;
extern int g_iHitTargetTimes;
extern int g_iHitPerfectTimes;

// The session's waits: the login (the interruption manager's login wait) and the room steps,
// whose wait ids are kSessionWaitBase + step.
enum SessionWaitStep { WAIT_LOGIN = 1, WAIT_SEARCH = 2, WAIT_SEARCH_BY_NAME = 3, WAIT_JOIN = 4 };
constexpr int kSessionWaitBase = 0x53455300;

// The aquarium's capacity rules, from the local account's record; the largest capacity from
// any account record.
extern int aquarium_init_capacity;
extern int first_add_capacity_moneyNum;
extern int add_capacity_moneyNum;
extern int add_capacity_addCap;
extern int g_aquarium_capacity_max_num;
// The shop's goods lists are asked for again (the VIP level changed).
extern bool g_bForceRefreshGoodList;

class Unit;
// A hit-kind text (kinds 0 to 2) floating `rise` pixels above the unit's screen point.
void DrawHitKindText(const Unit& unit, const std::string& text, float rise, int hitKind);
