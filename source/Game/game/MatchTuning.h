#pragma once
// The tuning of a match: process-wide values with their defaults, most replaced by the match
// configuration the server sends once a match is loaded. They stay until the next one.
#include <cstdint>
#include <map>

class INetPacket;

// Capacities of the per-level, speed-level, wave and special-item tables.
constexpr int kTuningLevels = 6;
constexpr int kTuningSpeedLevels = 9;
constexpr int kTuningWaveSlots = 32;
constexpr int kTuningSpecialItems = 42;
constexpr int kTuningSpecialItemCoolDowns = 64;

// ---- per level (0..5) ----
extern float _fishScale[kTuningLevels];
// Base speed per level.
extern float _fishSpeed[kTuningLevels];
extern int _fishEnergyMax[kTuningLevels];
extern int _fishEnergyRecovery[kTuningLevels];
extern int _fishEnergyRecoveryIdle[kTuningLevels];
extern int _fishEnergyCost[kTuningLevels];
extern int _level_up_exp[kTuningLevels];
// Fever time (ms) per level of players and of other units.
extern int _fever_time[kTuningLevels];
extern int _npc_fever_time[kTuningLevels];
// Factor per speed level 0..8.
extern float _speedLevels[kTuningSpeedLevels];

// ---- arena ----
// The arena's ground height.
extern float _ground_y;
extern float _playground_width;
extern float _playground_height;
extern float _default_fish_size;

// ---- rebirth, rescue, overtime ----
extern int _fake_death_time;
extern bool _b_can_reborn_with_money;
extern bool _b_reborn_use_coin;
extern int _reborn_cost_num;
extern int _end_game_score_in_turn;
extern bool _can_rescue_teammate;
extern int _i_rescue_teammate_time;
extern int _i_rescue_teammate_range;
extern int _i_rescue_teammate_time_inc_per_min;
extern bool _b_need_ot;
extern bool _b_ot_can_reborn;
extern int _i_ot_death_time_delta;
extern bool _b_can_reborn;
extern bool _b_can_reborn_to_max_level;
extern bool _b_enable_limit_reborn_times;
extern int _i_normal_reborn_times;
extern int _i_vip_reborn_times;

// ---- items and attributes ----
extern float _scale_item;
// Speed of a level-0 fish that is an item fish.
extern float _speed_item;
// Character attributes scale the hero's speed.
extern bool _b_active_attribute;
extern bool _b_active_hp_attribute;
extern bool _b_ai_active_hp_attribute;
extern int g_all_bean_num;
extern int _free_lotto_cost;
extern int _emergency_sound_time;
extern int _i_player_active_item_max;
extern bool _b_add_slot_use_coin;
extern int _add_slot_cost_num;
extern int _i_auto_add_item_level;
extern bool _b_has_game_item;
extern bool _b_call_func_use_coin;
extern int _call_func_cost_num;
extern int _call_func_use_item;
extern bool _b_disable_speed_up;
// Special items of the match: the count, each entry's first word its id, and the cool-downs (s).
extern int _i_special_item_num;
extern uint32_t _match_special_item_list[kTuningSpecialItems][64];
extern int _special_item_cd[kTuningSpecialItemCoolDowns];

// ---- movement and control ----
// Movement is locked (the hero takes no steering).
extern bool _b_lock_move;
// Milliseconds of idling before the hero is sent ahead in the dash modes (0 off).
extern int _i_max_idle_time;
// Milliseconds after game over during which the hero still moves.
extern int _i_client_camera_control_time;

// ---- bases, computer players and waves ----
extern int _base_proto_id;
extern int _base_shield_proto_id;
extern bool _b_base_looks_like_hero;
extern int _i_ai_max_waves;
extern int _i_td_boss_proto;
extern int _i_elite_wave_delta;
extern int _i_elite_type_num;
extern int _i_ai_max_num;
extern float _i_ai_tolerance;
extern int _i_elite_num[kTuningWaveSlots];
extern int _i_elite_list[kTuningWaveSlots];
extern int _i_ai_tower_proto_id[kTuningWaveSlots];
extern float _player_ai_scale_ratio;
extern bool _b_spawn_ai_on_ground;
extern int _i_kill_a;
extern int _i_kill_b;

// ---- invisibility, protection, ending ----
extern int _invisible_alpha_value_far;
extern int _invisible_alpha_value_near;
extern int _invisible_alpha_value_tm;
extern float _invisible_alpha_changed_dist;
extern int _invisible_alpha_changed_dist_far;
extern int _i_protect_time_player_be_hit;
extern int _i_cast_spell_after_player_be_hit;
extern int _i_kill_fish_times_to_finish_game;
extern int _i_train_exp_per_game;
extern int _immortal_time_player_spawn;
extern int _immortal_time_npc_spawn;
extern int _i_remain_time_convert_score;

// Weapon upgrades of the match; emptied by each configuration.
extern int lastWeaponUpgradePoints;
extern std::map<int, int> g_mapWeaponUpgradePoints;

// Puts every value above back to its default.
void RestoreMatchTuning();

class PlayGround;
// Reads a match configuration body into the values above and the play ground's arena; a field
// the body does not hold leaves its value as it was.
void ReadMatchTuning(INetPacket& packet, PlayGround& ground);
