/*
 * Sorts game mode numbers into sets by fixed lists and ranges, without any state. The sets
 * overlap, so one mode can pass several tests: 19 is a tower, a bomb rain and a PvE mode.
 */
#pragma once
// The game-mode sets the target panel tests the mode against.
#include <initializer_list>

namespace hudtarget {

inline bool In(int mode, std::initializer_list<int> set)
{
    for (int m : set)
        if (m == mode)
            return true;
    return false;
}

inline bool IsTowerMode(int mode) { return In(mode, {19, 20, 23, 25}); }
inline bool IsBombRainTipMode(int mode) { return In(mode, {19, 20, 21, 22, 23, 25, 38, 39, 40, 41}); }
inline bool IsBossMode(int mode) { return mode >= 38 && mode <= 41; }
// Takes in the boss modes 38 to 41; mode 31 passes IsExpMode but not this test.
inline bool IsPveMode(int mode)
{
    return IsBossMode(mode) ||
           In(mode, {8, 9, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 23, 25, 26, 27, 28, 29, 30, 32, 33});
}
inline bool IsExpMode(int mode) { return In(mode, {11, 12, 13, 14, 15, 16, 26, 29, 31, 32, 33}); }
inline bool IsEatFishMode(int mode) { return mode == 3 || mode == 35; }
constexpr int kEggMode = 7;
constexpr int kDodgeBallMode = 36;
constexpr int kThunderStrikeMode = 37;

} // namespace hudtarget
