#pragma once
// Sound rows: banks, entries and per-context solutions.
// Columns are declared once in the row's Schema(); see base/data/ftable/Columns.h.
#include "base/data/ftable/Columns.h"

#include <cstdint>
#include <string>
#include <vector>

// Table "c_sound_bank".
struct SoundBank {
    uint32_t id{};  // column 0
    std::string c1{};  // column 1
    uint32_t c2{};  // column 2

    static const ftable::RowSchema<SoundBank>& Schema();
};

// Table "c_sound".
struct SoundEntry {
    uint32_t id{};  // column 0
    uint32_t c1_2[2]{};  // columns 1-2
    std::string c3{};  // column 3
    float c4_6[3]{};  // columns 4-6
    uint32_t c7_17[11]{};  // columns 7-17

    static const ftable::RowSchema<SoundEntry>& Schema();
};

// Table "sound_solution".
struct SoundSolution {
    uint32_t id{};  // column 0
    uint32_t sounds[14]{};  // columns 1-14
    std::string text{};  // column 15

    SoundSolution() = default;
    SoundSolution(const SoundSolution&) = default;
    // Takes id and text; each sound of this row that is 0 takes the other row's sound, so a
    // specific solution assigned a general one keeps its own sounds and fills the gaps.
    SoundSolution& operator=(const SoundSolution& other);

    static const ftable::RowSchema<SoundSolution>& Schema();
};
