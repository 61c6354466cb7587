#pragma once
// Creature rows: prototypes, appearance, display, models, animations.
// Columns are declared once in the row's Schema(); see base/data/ftable/Columns.h.
#include "base/data/ftable/Columns.h"

#include <cstdint>
#include <string>
#include <vector>

// Table "creature_proto".
struct NPCPrototype {
    uint32_t id{};  // column 0
    uint32_t c1_4[4]{};  // columns 1-4
    uint32_t c5{};  // column 5
    uint32_t c6_9[4]{};  // columns 6-9
    float c10{};  // column 10
    uint32_t c11{};  // column 11
    uint32_t c12{};  // column 12
    uint32_t c13_18[6]{};  // columns 13-18
    uint32_t c19{};  // column 19
    uint32_t c20{};  // column 20
    uint32_t c21_28[8]{};  // columns 21-28
    uint32_t c29{};  // column 29
    uint32_t c30{};  // column 30
    uint32_t c31{};  // column 31
    uint32_t c32{};  // column 32
    uint32_t c33{};  // column 33
    float c34_35[2]{};  // columns 34-35
    std::string c36{};  // column 36
    uint32_t c37_40[4]{};  // columns 37-40
    uint32_t c41{};  // column 41
    uint32_t c42{};  // column 42
    uint32_t c43{};  // column 43
    uint32_t flags{};  // column 44
    uint32_t c45_60[16]{};  // columns 45-60
    float c61{};  // column 61
    uint32_t c62_63[2]{};  // columns 62-63
    uint32_t nameId{};  // column 64
    uint32_t c65_66[2]{};  // columns 65-66
    uint32_t appearanceId{};  // column 67
    std::string c68_79[12]{};  // columns 68-79
    uint32_t c80{};  // column 80
    std::string c81_82[2]{};  // columns 81-82
    uint32_t c83_122[40]{};  // columns 83-122

    NPCPrototype();

    static const ftable::RowSchema<NPCPrototype>& Schema();
};

// Table "creature_appearance".
struct NPCAppearance {
    uint32_t id{};  // column 0
    uint32_t c1_2[2]{};  // columns 1-2
    uint32_t displayId{};  // column 3
    uint32_t c4{};  // column 4
    std::string c5{};  // column 5

    // A translucent creature is drawn at alpha 0.7.
    bool translucent() const { return c1_2[1] == 1; }

    static const ftable::RowSchema<NPCAppearance>& Schema();
};

// Table "creaturedisplayinfo".
struct CreatureDisplayInfo {
    uint32_t id{};  // column 0
    uint32_t c1_2[2]{};  // columns 1-2
    uint32_t scale{};  // column 3
    uint32_t c4{};  // column 4
    std::string c5{};  // column 5
    std::string icon{};  // column 6
    uint32_t c7{};  // column 7
    std::string c8{};  // column 8

    CreatureDisplayInfo();

    // What the avatar reads: the model row, the texture, the extra row and the expression.
    uint32_t modelId() const { return c1_2[0]; }
    const std::string& texture() const { return c5; }
    uint32_t extraId() const { return c7; }
    const std::string& expression() const { return c8; }

    static const ftable::RowSchema<CreatureDisplayInfo>& Schema();
};

// Table "creaturedisplayinfoextra".
struct CreatureDisplayInfoExtra {
    uint32_t id{};  // column 0
    int32_t c1{};  // column 1
    int32_t c2{};  // column 2
    int32_t c3{};  // column 3
    uint32_t c4_21[18]{};  // columns 4-21

    CreatureDisplayInfoExtra();

    // Column k (1 to 21) as a word; 0 outside.
    uint32_t column(int k) const
    {
        return k == 1 ? uint32_t(c1) : k == 2 ? uint32_t(c2) : k == 3 ? uint32_t(c3) : k >= 4 && k <= 21 ? c4_21[k - 4] : 0;
    }

    static const ftable::RowSchema<CreatureDisplayInfoExtra>& Schema();
};

// Table "creaturemodeldata".
struct CreatureModelData {
    uint32_t id{};  // column 0
    int32_t c1{};  // column 1
    std::string c2_15[14]{};  // columns 2-15
    uint32_t c16{};  // column 16

    // Bit 0 item-like creature, bit 1 assembled avatar, bit 16 kept out of the automatic technique.
    int32_t flags() const { return c1; }
    const std::string& modelFile() const { return c2_15[0]; }
    // Effect i (0 to 5): the node of the body it hangs on, and its file.
    const std::string& effectNode(int i) const { return c2_15[1 + i]; }
    const std::string& effectFile(int i) const { return c2_15[7 + i]; }

    static const ftable::RowSchema<CreatureModelData>& Schema();
};

// Table "c_animationdata".
struct CreatureAnimation {
    uint32_t id{};  // column 0
    std::string c1{};  // column 1
    uint32_t c2_4[3]{};  // columns 2-4

    // The name in the model's animation set, whether it loops, and the weapon state a unit
    // switches to while it plays (0 keeps the current one).
    const std::string& name() const { return c1; }
    bool loops() const { return c2_4[0] != 0; }
    uint32_t weaponState() const { return c2_4[1]; }

    static const ftable::RowSchema<CreatureAnimation>& Schema();
};

// Table "c_dummydata".
struct CreatureDummy {
    uint32_t id{};  // column 0
    std::string c1{};  // column 1

    static const ftable::RowSchema<CreatureDummy>& Schema();
};

// Table "c_effectdata".
struct CreatureEffect {
    uint32_t id{};  // column 0
    std::string c1{};  // column 1

    static const ftable::RowSchema<CreatureEffect>& Schema();
};
