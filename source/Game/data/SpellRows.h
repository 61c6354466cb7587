#pragma once
// Spell rows: prototypes, creation, effects and visuals.
// Columns are declared once in the row's Schema(); see base/data/ftable/Columns.h.
#include "base/data/ftable/Columns.h"

#include <cstdint>
#include <string>
#include <vector>

// Table "spell_new".
struct SpellPrototype {
    uint32_t id{};  // column 0
    int32_t c1{};  // column 1
    uint32_t c2{};  // column 2
    std::string c3{};  // column 3
    uint32_t c4_9[6]{};  // columns 4-9
    std::string c10{};  // column 10
    uint32_t c11{};  // column 11
    int32_t c12_14[3]{};  // columns 12-14
    uint32_t c15_17[3]{};  // columns 15-17
    float c18_21[4]{};  // columns 18-21
    uint32_t c22_37[16]{};  // columns 22-37
    float c38{};  // column 38
    uint32_t c39_51[13]{};  // columns 39-51

    // Beyond the columns, never filled by loading.
    uint32_t extra[7]{};

    static const ftable::RowSchema<SpellPrototype>& Schema();
};

// Table "spell_creation".
struct SpellCreation {
    uint32_t id{};  // column 0
    uint32_t c1_62[62]{};  // columns 1-62

    static const ftable::RowSchema<SpellCreation>& Schema();
};

// Table "spell_effect".
struct Spell_Effect {
    uint32_t id{};  // column 0
    uint32_t c1_4[4]{};  // columns 1-4
    float c5{};  // column 5
    uint32_t c6_7[2]{};  // columns 6-7
    int32_t c8_10[3]{};  // columns 8-10
    uint32_t c11{};  // column 11
    int32_t c12_20[9]{};  // columns 12-20
    std::string c21_23[3]{};  // columns 21-23

    static const ftable::RowSchema<Spell_Effect>& Schema();
};

// Table "c_spellvisual".
struct SpellVisual {
    uint32_t id{};  // column 0
    uint32_t c1_9[9]{};  // columns 1-9
    std::string c10_11[2]{};  // columns 10-11

    // The state row of visual state 0-5 (0 none), the missile's effect row (0 none), the
    // weapon trail (state in the top byte, blade in the low byte; 0 none) and the impact delay.
    uint32_t stateRow(int state) const { return state >= 0 && state < 6 ? c1_9[state] : 0; }
    uint32_t missile() const { return c1_9[6]; }
    uint32_t trail() const { return c1_9[7]; }
    uint32_t impactDelay() const { return c1_9[8]; }

    static const ftable::RowSchema<SpellVisual>& Schema();
};

// Table "c_spellvisualeffect".
struct SpellVisualEffect {
    uint32_t id{};  // column 0
    std::string c1_2[2]{};  // columns 1-2
    int32_t c3_5[3]{};  // columns 3-5
    uint32_t c6_9[4]{};  // columns 6-9

    const std::string& file() const { return c1_2[1]; }
    // Percent; exactly 100 is natural size.
    uint32_t scalePercent() const { return c6_9[0]; }
    uint32_t attachMode() const { return c6_9[1]; }
    // A missile's flight: 0 straight, 1 and 2 drain-soul.
    uint32_t flightMode() const { return c6_9[2]; }

    static const ftable::RowSchema<SpellVisualEffect>& Schema();
};

// Table "c_spellvisualstate".
struct SpellVisualState {
    uint32_t id{};  // column 0
    uint32_t c1_10[10]{};  // columns 1-10
    std::string c11{};  // column 11

    uint32_t animation() const { return c1_10[0]; }
    // The effect row of slot 0-5 (0 empty).
    uint32_t effect(int slot) const { return slot >= 0 && slot < 6 ? c1_10[1 + slot] : 0; }
    uint32_t sound() const { return c1_10[7]; }
    uint32_t cameraShake() const { return c1_10[8]; }
    uint32_t animationArgument() const { return c1_10[9]; }

    static const ftable::RowSchema<SpellVisualState>& Schema();
};
