/*
 * Holds the match's tuning values as globals with built-in defaults and overwrites them from a
 * configuration packet. ReadMatchTuning walks the packet through a level, an item and a rule
 * section; the helpers share the packet's read position, so the order of the reads is the packet's
 * layout. A field that does not fit in the remaining bytes keeps its current value. The defaults
 * are copied byte by byte at program start through a table of addresses and sizes, and
 * RestoreMatchTuning writes them back. Some values are also handed to the PlayGround.
 */
#include "Game/game/MatchTuning.h"

#include "base/network/NetPacket.h"
#include "base/thread/Logger.h"
#include "Game/game/entities/Actors/PlayGround.h"

#include <algorithm>
#include <cstring>
#include <vector>

// Entry i of these per-level tables comes from the packet's record i; entries past the sent count
// keep what they held.
float _fishScale[kTuningLevels] = {1.5f, 1.5f, 1.5f, 1.5f, 1.5f, 1.5f};
float _fishSpeed[kTuningLevels] = {10.0f, 10.0f, 10.0f, 10.0f, 10.0f, 10.0f};
int _fishEnergyMax[kTuningLevels] = {};
int _fishEnergyRecovery[kTuningLevels] = {};
int _fishEnergyRecoveryIdle[kTuningLevels] = {};
int _fishEnergyCost[kTuningLevels] = {};
int _level_up_exp[kTuningLevels] = {};
int _fever_time[kTuningLevels] = {15000, 15000, 15000, 15000, 15000, 15000};
int _npc_fever_time[kTuningLevels] = {15000, 15000, 15000, 15000, 15000, 15000};
// Has a count of its own in the packet, independent of the number of levels.
float _speedLevels[kTuningSpeedLevels] = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f};

float _ground_y = 0;
// ReadLevelSection passes width and height on to PlayGround::SetArena, so changing them here alone
// does not resize the arena.
float _playground_width = 144;
float _playground_height = 144;
float _default_fish_size = 2.5f;

int _fake_death_time = 0;
bool _b_can_reborn_with_money = false;
bool _b_reborn_use_coin = false;
int _reborn_cost_num = 0;
int _end_game_score_in_turn = 0;
bool _can_rescue_teammate = false;
int _i_rescue_teammate_time = 0;
int _i_rescue_teammate_range = 0;
int _i_rescue_teammate_time_inc_per_min = 0;
// This flag, _b_ot_can_reborn and _b_can_reborn are copied into PlayGround members when they are
// read; a later change here does not reach those copies.
bool _b_need_ot = false;
bool _b_ot_can_reborn = false;
int _i_ot_death_time_delta = 0;
bool _b_can_reborn = false;
bool _b_can_reborn_to_max_level = false;
bool _b_enable_limit_reborn_times = false;
int _i_normal_reborn_times = 0;
int _i_vip_reborn_times = 0;

float _scale_item = 1.0f;
float _speed_item = 1.0f;
bool _b_active_attribute = false;
bool _b_active_hp_attribute = false;
bool _b_ai_active_hp_attribute = false;
int g_all_bean_num = 0;
int _free_lotto_cost = 0;
int _emergency_sound_time = 0;
int _i_player_active_item_max = 0;
bool _b_add_slot_use_coin = false;
// The price the slot choice shows before the first configuration.
int _add_slot_cost_num = 1;
int _i_auto_add_item_level = 0;
bool _b_has_game_item = false;
bool _b_call_func_use_coin = false;
int _call_func_cost_num = 0;
int _call_func_use_item = 0;
bool _b_disable_speed_up = false;
// The number of entries kept, already capped to kTuningSpecialItems, so it can bound a loop over
// the list.
int _i_special_item_num = 0;
// ReadSpecialItems fills only column 0 of each row.
uint32_t _match_special_item_list[kTuningSpecialItems][64] = {};
int _special_item_cd[kTuningSpecialItemCoolDowns] = {};

bool _b_lock_move = false;
int _i_max_idle_time = 0;
int _i_client_camera_control_time = 0;

int _base_proto_id = 0;
int _base_shield_proto_id = 0;
bool _b_base_looks_like_hero = false;
int _i_ai_max_waves = 0;
int _i_td_boss_proto = 0;
int _i_elite_wave_delta = 0;
int _i_elite_type_num = 0;
int _i_ai_max_num = 0;
float _i_ai_tolerance = 1.0f;
int _i_elite_num[kTuningWaveSlots] = {};
int _i_elite_list[kTuningWaveSlots] = {};
int _i_ai_tower_proto_id[kTuningWaveSlots] = {};
float _player_ai_scale_ratio = 1.0f;
bool _b_spawn_ai_on_ground = false;
int _i_kill_a = 0;
int _i_kill_b = 0;

int _invisible_alpha_value_far = 2;
int _invisible_alpha_value_near = 4;
int _invisible_alpha_value_tm = 4;
float _invisible_alpha_changed_dist = 100;
int _invisible_alpha_changed_dist_far = 1000;
int _i_protect_time_player_be_hit = 1000;
int _i_cast_spell_after_player_be_hit = 0;
int _i_kill_fish_times_to_finish_game = 0;
int _i_train_exp_per_game = 0;
int _immortal_time_player_spawn = 3000;
int _immortal_time_npc_spawn = 0;
int _i_remain_time_convert_score = 0;

int lastWeaponUpgradePoints = -1;
// Not a flat block of bytes, so it cannot be a tuning slot; RestoreMatchTuning clears it
// separately.
std::map<int, int> g_mapWeaponUpgradePoints;

namespace {

// The address and byte size of one global, which lets values of different types be saved and
// restored by the same loop.
struct TuningSlot {
    void* at;
    size_t size;
};

// Given an array, sizeof covers all its elements, so a whole table takes one slot. Only types that
// may be copied with memcpy can be listed.
#define REEF_TUNING_SLOT(v) TuningSlot{&(v), sizeof(v)}
// A tuning global added above must be listed here too, or RestoreMatchTuning will leave the last
// match's value in it. The order is free, since the defaults are built from this same table.
const TuningSlot kTuningSlots[] = {
    REEF_TUNING_SLOT(_fishScale), REEF_TUNING_SLOT(_fishSpeed), REEF_TUNING_SLOT(_fishEnergyMax),
    REEF_TUNING_SLOT(_fishEnergyRecovery), REEF_TUNING_SLOT(_fishEnergyRecoveryIdle),
    REEF_TUNING_SLOT(_fishEnergyCost), REEF_TUNING_SLOT(_level_up_exp), REEF_TUNING_SLOT(_fever_time),
    REEF_TUNING_SLOT(_npc_fever_time), REEF_TUNING_SLOT(_speedLevels), REEF_TUNING_SLOT(_ground_y),
    REEF_TUNING_SLOT(_playground_width), REEF_TUNING_SLOT(_playground_height), REEF_TUNING_SLOT(_default_fish_size),
    REEF_TUNING_SLOT(_fake_death_time), REEF_TUNING_SLOT(_b_can_reborn_with_money),
    REEF_TUNING_SLOT(_b_reborn_use_coin), REEF_TUNING_SLOT(_reborn_cost_num),
    REEF_TUNING_SLOT(_end_game_score_in_turn), REEF_TUNING_SLOT(_can_rescue_teammate),
    REEF_TUNING_SLOT(_i_rescue_teammate_time), REEF_TUNING_SLOT(_i_rescue_teammate_range),
    REEF_TUNING_SLOT(_i_rescue_teammate_time_inc_per_min), REEF_TUNING_SLOT(_b_need_ot),
    REEF_TUNING_SLOT(_b_ot_can_reborn), REEF_TUNING_SLOT(_i_ot_death_time_delta), REEF_TUNING_SLOT(_b_can_reborn),
    REEF_TUNING_SLOT(_b_can_reborn_to_max_level), REEF_TUNING_SLOT(_b_enable_limit_reborn_times),
    REEF_TUNING_SLOT(_i_normal_reborn_times), REEF_TUNING_SLOT(_i_vip_reborn_times), REEF_TUNING_SLOT(_scale_item),
    REEF_TUNING_SLOT(_speed_item), REEF_TUNING_SLOT(_b_active_attribute), REEF_TUNING_SLOT(_b_active_hp_attribute),
    REEF_TUNING_SLOT(_b_ai_active_hp_attribute), REEF_TUNING_SLOT(g_all_bean_num), REEF_TUNING_SLOT(_free_lotto_cost),
    REEF_TUNING_SLOT(_emergency_sound_time), REEF_TUNING_SLOT(_i_player_active_item_max),
    REEF_TUNING_SLOT(_b_add_slot_use_coin), REEF_TUNING_SLOT(_add_slot_cost_num),
    REEF_TUNING_SLOT(_i_auto_add_item_level), REEF_TUNING_SLOT(_b_has_game_item),
    REEF_TUNING_SLOT(_b_call_func_use_coin), REEF_TUNING_SLOT(_call_func_cost_num),
    REEF_TUNING_SLOT(_call_func_use_item), REEF_TUNING_SLOT(_b_disable_speed_up),
    REEF_TUNING_SLOT(_i_special_item_num), REEF_TUNING_SLOT(_match_special_item_list),
    REEF_TUNING_SLOT(_special_item_cd), REEF_TUNING_SLOT(_b_lock_move), REEF_TUNING_SLOT(_i_max_idle_time),
    REEF_TUNING_SLOT(_i_client_camera_control_time), REEF_TUNING_SLOT(_base_proto_id),
    REEF_TUNING_SLOT(_base_shield_proto_id), REEF_TUNING_SLOT(_b_base_looks_like_hero),
    REEF_TUNING_SLOT(_i_ai_max_waves), REEF_TUNING_SLOT(_i_td_boss_proto), REEF_TUNING_SLOT(_i_elite_wave_delta),
    REEF_TUNING_SLOT(_i_elite_type_num), REEF_TUNING_SLOT(_i_ai_max_num), REEF_TUNING_SLOT(_i_ai_tolerance),
    REEF_TUNING_SLOT(_i_elite_num), REEF_TUNING_SLOT(_i_elite_list), REEF_TUNING_SLOT(_i_ai_tower_proto_id),
    REEF_TUNING_SLOT(_player_ai_scale_ratio), REEF_TUNING_SLOT(_b_spawn_ai_on_ground), REEF_TUNING_SLOT(_i_kill_a),
    REEF_TUNING_SLOT(_i_kill_b), REEF_TUNING_SLOT(_invisible_alpha_value_far),
    REEF_TUNING_SLOT(_invisible_alpha_value_near), REEF_TUNING_SLOT(_invisible_alpha_value_tm),
    REEF_TUNING_SLOT(_invisible_alpha_changed_dist), REEF_TUNING_SLOT(_invisible_alpha_changed_dist_far),
    REEF_TUNING_SLOT(_i_protect_time_player_be_hit), REEF_TUNING_SLOT(_i_cast_spell_after_player_be_hit),
    REEF_TUNING_SLOT(_i_kill_fish_times_to_finish_game), REEF_TUNING_SLOT(_i_train_exp_per_game),
    REEF_TUNING_SLOT(_immortal_time_player_spawn), REEF_TUNING_SLOT(_immortal_time_npc_spawn),
    REEF_TUNING_SLOT(_i_remain_time_convert_score), REEF_TUNING_SLOT(lastWeaponUpgradePoints),
};
#undef REEF_TUNING_SLOT

// The values as the program started (all are constant-initialised, so this sees the defaults).
const std::vector<std::vector<uint8_t>>& TuningDefaults()
{
    // A function-local static is built on the first call, so the first caller fixes what counts as
    // the defaults. The initialiser of s_tuningDefaultsTaken makes that call during program start;
    // if it came after a packet, the server's values would be saved as defaults.
    static const std::vector<std::vector<uint8_t>> defaults = [] {
        std::vector<std::vector<uint8_t>> all;
        for (const TuningSlot& slot : kTuningSlots) {
            const auto* bytes = static_cast<const uint8_t*>(slot.at);
            // Copies the slot's bytes, so entry i of the result matches kTuningSlots[i] in both
            // position and size.
            all.emplace_back(bytes, bytes + slot.size);
        }
        return all;
    }();
    return defaults;
}
// Taken before anything can change a value.
const bool s_tuningDefaultsTaken = !TuningDefaults().empty();

// One field: read only when its bytes remain, else the value stays.
template <class T>
void TakeTuning(INetPacket& p, T& value)
{
    // The size is tested first, so a field that does not fit consumes nothing. The bytes go
    // straight into the variable, which makes sizeof(T) the field's width in the packet: changing
    // a global's type shifts each field read after it.
    if (p.Remaining() >= sizeof(T))
        p.Read(&value, sizeof(T));
}

// Chosen over the template for bool. Going through a byte turns a sent 2 into true instead of
// storing a bit pattern that bool does not allow.
void TakeTuning(INetPacket& p, bool& value)
{
    uint8_t byte = 0;
    if (p.Remaining() >= 1 && p.Read(&byte, 1))
        value = byte != 0;
}

// A server count capped at the table's capacity (a negative count is none).
int CapTuningCount(int32_t count, int capacity, const char* what)
{
    // With a capacity of 6, a count of 4 gives 4, -3 gives 0, and 9 gives 6 with a warning.
    // Callers keep the raw count as well, because SkipTuningRecords needs it.
    if (count <= capacity)
        return std::max(count, 0);
    LOG_W("match configuration: %d %s, only %d kept", count, what, capacity);
    return capacity;
}

// Passes over the records past the capacity, as far as the body holds them.
void SkipTuningRecords(INetPacket& p, int32_t count, int capacity, size_t recordBytes)
{
    if (count <= capacity)
        return;
    // Worked out in 64 bits because a huge count times the record size overflows 32. Eight records
    // of 28 bytes with a capacity of 6 skip 56 bytes; the minimum with Remaining stops at the end
    // of the body.
    const uint64_t surplus = uint64_t(int64_t(count) - capacity) * recordBytes;
    p.SetPosRead(p.PosRead() + uint32_t(std::min<uint64_t>(surplus, p.Remaining())));
}

void ReadLevelSection(INetPacket& p, PlayGround& ground)
{
    // Sampled before the count is read, since that read moves the position. Without a level count,
    // the speed count is not looked for either.
    const bool hasLevels = p.Remaining() >= 4;
    int32_t levels = 0;
    TakeTuning(p, levels);
    // Both loops over levels use the capped number, while both skips use the raw one, so the
    // position ends up behind all the records sent.
    const int kept = CapTuningCount(levels, kTuningLevels, "levels");
    for (int i = 0; i < kept; ++i) {
        TakeTuning(p, _fishScale[i]);
        TakeTuning(p, _fishSpeed[i]);
        TakeTuning(p, _fishEnergyMax[i]);
        TakeTuning(p, _fishEnergyRecovery[i]);
        TakeTuning(p, _fishEnergyRecoveryIdle[i]);
        TakeTuning(p, _fishEnergyCost[i]);
        TakeTuning(p, _level_up_exp[i]);
    }
    // 28 is the seven 4-byte fields of the loop above; a field added there must be added to this
    // size.
    SkipTuningRecords(p, levels, kTuningLevels, 28);
    if (hasLevels) {
        int32_t speeds = 0;
        TakeTuning(p, speeds);
        const int keptSpeeds = CapTuningCount(speeds, kTuningSpeedLevels, "speed levels");
        for (int j = 0; j < keptSpeeds; ++j)
            TakeTuning(p, _speedLevels[j]);
        SkipTuningRecords(p, speeds, kTuningSpeedLevels, 4);
    }
    TakeTuning(p, _ground_y);
    TakeTuning(p, _playground_width);
    TakeTuning(p, _playground_height);
    // Starts from the ground's present centre, so a coordinate absent from the packet stays as it
    // is.
    float center[3] = {ground.m_center.X, ground.m_center.Y, ground.m_center.Z};
    for (float& c : center)
        TakeTuning(p, c);
    TakeTuning(p, _default_fish_size);
    // The fever times form a second run of records under the same level count, 8 bytes each, and
    // come after the arena fields.
    for (int i = 0; i < kept; ++i) {
        TakeTuning(p, _fever_time[i]);
        TakeTuning(p, _npc_fever_time[i]);
    }
    SkipTuningRecords(p, levels, kTuningLevels, 8);
    TakeTuning(p, _fake_death_time);
    TakeTuning(p, _b_can_reborn_with_money);
    TakeTuning(p, _b_reborn_use_coin);
    TakeTuning(p, _reborn_cost_num);
    TakeTuning(p, _end_game_score_in_turn);
    // Called even when the packet was short, then with the values that were kept. It comes after
    // the reads so that centre and size are applied together.
    ground.SetArena({center[0], center[1], center[2]}, _playground_width, _playground_height);
}

void ReadWaveTables(INetPacket& p)
{
    // Each table is taken whole or not at all: unless all kTuningWaveSlots values remain, it is
    // left alone and nothing is consumed. The order of the list is the order in the packet.
    for (int* table : {_i_elite_num, _i_elite_list, _i_ai_tower_proto_id})
        if (p.Remaining() >= sizeof(int32_t) * kTuningWaveSlots)
            for (int i = 0; i < kTuningWaveSlots; ++i)
                TakeTuning(p, table[i]);
}

void ReadItemSection(INetPacket& p, PlayGround& ground)
{
    TakeTuning(p, _scale_item);
    TakeTuning(p, _speed_item);
    TakeTuning(p, _b_active_attribute);
    TakeTuning(p, g_all_bean_num);
    TakeTuning(p, _can_rescue_teammate);
    TakeTuning(p, _i_rescue_teammate_time);
    TakeTuning(p, _i_rescue_teammate_range);
    TakeTuning(p, _free_lotto_cost);
    TakeTuning(p, _emergency_sound_time);
    // Both flags must be present, one byte each; with fewer than two bytes left, neither the
    // globals nor the ground's copies are touched here.
    if (p.Remaining() > 1) {
        TakeTuning(p, _b_need_ot);
        TakeTuning(p, _b_ot_can_reborn);
        ground.m_bNeedOverTime = _b_need_ot;
        ground.m_bOverTimeCanReborn = _b_ot_can_reborn;
    }
    TakeTuning(p, _i_ot_death_time_delta);
    TakeTuning(p, _b_lock_move);
    TakeTuning(p, _base_proto_id);
    TakeTuning(p, _base_shield_proto_id);
    TakeTuning(p, _i_player_active_item_max);
    TakeTuning(p, _b_add_slot_use_coin);
    TakeTuning(p, _add_slot_cost_num);
    TakeTuning(p, _i_auto_add_item_level);
    TakeTuning(p, _b_base_looks_like_hero);
    // Entry 0 is written again by ReadSpecialItems, which runs later, if the packet lists at least
    // one special item.
    TakeTuning(p, _special_item_cd[0]);
    TakeTuning(p, _invisible_alpha_value_far);
    TakeTuning(p, _invisible_alpha_value_near);
    TakeTuning(p, _invisible_alpha_changed_dist);
    TakeTuning(p, _i_ai_max_waves);
    TakeTuning(p, _i_td_boss_proto);
    TakeTuning(p, _i_elite_wave_delta);
    TakeTuning(p, _i_elite_type_num);
    TakeTuning(p, _i_ai_max_num);
    TakeTuning(p, _i_ai_tolerance);
    TakeTuning(p, _i_kill_a);
    TakeTuning(p, _i_kill_b);
    // The wave tables sit between the kill values and the rescue increment, so this call cannot be
    // moved.
    ReadWaveTables(p);
    TakeTuning(p, _i_rescue_teammate_time_inc_per_min);
    TakeTuning(p, _invisible_alpha_changed_dist_far);
    // More than 4 means the flag's one byte and the cost's four are both there, so the two change
    // together.
    if (p.Remaining() > 4) {
        TakeTuning(p, _b_call_func_use_coin);
        TakeTuning(p, _call_func_cost_num);
    }
    TakeTuning(p, _call_func_use_item);
    TakeTuning(p, _b_disable_speed_up);
}

void ReadSpecialItems(INetPacket& p)
{
    // The count needs four bytes. Returning here keeps the previous number of special items rather
    // than setting it to zero.
    if (p.Remaining() <= 3)
        return;
    int32_t count = 0;
    TakeTuning(p, count);
    _i_special_item_num = CapTuningCount(count, kTuningSpecialItems, "special items");
    for (int k = 0; k < _i_special_item_num; ++k) {
        TakeTuning(p, _match_special_item_list[k][0]);
        TakeTuning(p, _special_item_cd[k]);
    }
    // 8 is the 4-byte list entry plus the 4-byte cooldown read above.
    SkipTuningRecords(p, count, kTuningSpecialItems, 8);
}

// Takes whatever follows the item section, or follows the level section directly when the item
// section was passed over.
void ReadRuleSection(INetPacket& p, PlayGround& ground)
{
    TakeTuning(p, _player_ai_scale_ratio);
    TakeTuning(p, _b_can_reborn_to_max_level);
    ReadSpecialItems(p);
    TakeTuning(p, _invisible_alpha_value_tm);
    TakeTuning(p, _b_active_hp_attribute);
    TakeTuning(p, _b_ai_active_hp_attribute);
    TakeTuning(p, _b_has_game_item);
    TakeTuning(p, _i_protect_time_player_be_hit);
    TakeTuning(p, _i_cast_spell_after_player_be_hit);
    TakeTuning(p, _i_kill_fish_times_to_finish_game);
    // Guarded so that the ground's copy changes only when the packet really carries the flag.
    if (p.Remaining() >= 1) {
        TakeTuning(p, _b_can_reborn);
        ground.m_bCanReborn = _b_can_reborn;
    }
    TakeTuning(p, _i_max_idle_time);
    TakeTuning(p, _b_spawn_ai_on_ground);
    TakeTuning(p, _i_train_exp_per_game);
    TakeTuning(p, _immortal_time_player_spawn);
    TakeTuning(p, _immortal_time_npc_spawn);
    TakeTuning(p, _b_enable_limit_reborn_times);
    TakeTuning(p, _i_normal_reborn_times);
    TakeTuning(p, _i_vip_reborn_times);
    TakeTuning(p, _i_client_camera_control_time);
    TakeTuning(p, _i_remain_time_convert_score);
}

} // namespace

void RestoreMatchTuning()
{
    (void)s_tuningDefaultsTaken;
    // Both tables are walked by the same index, which works because TuningDefaults was built from
    // kTuningSlots. The PlayGround is not touched: its arena and its copied flags stay as the last
    // packet set them.
    const std::vector<std::vector<uint8_t>>& defaults = TuningDefaults();
    for (size_t i = 0; i < defaults.size(); ++i)
        std::memcpy(kTuningSlots[i].at, defaults[i].data(), defaults[i].size());
    g_mapWeaponUpgradePoints.clear();
}

// Does not restore defaults first, so values missing from this packet carry over from the one
// before unless RestoreMatchTuning is called in between.
void ReadMatchTuning(INetPacket& packet, PlayGround& ground)
{
    ReadLevelSection(packet, ground);
    // The item section opens with two 4-byte values, so it is entered only if at least 8 bytes
    // remain. With 5 left, the rule section takes them instead: four for _player_ai_scale_ratio
    // and one for _b_can_reborn_to_max_level.
    if (packet.Remaining() > 7)
        ReadItemSection(packet, ground);
    ReadRuleSection(packet, ground);
}
