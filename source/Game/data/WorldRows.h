#pragma once
// World, level and player rows.
// Columns are declared once in the row's Schema(); see base/data/ftable/Columns.h.
#include "base/data/ftable/Columns.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Table "achievement".
struct Achievement {
    uint32_t id{};  // column 0
    int32_t c1_5[5]{};  // columns 1-5
    uint32_t c6{};  // column 6
    int32_t c7_49[43]{};  // columns 7-49
    uint32_t c50_59[10]{};  // columns 50-59
    std::string c60{};  // column 60
    int32_t c61{};  // column 61
    uint32_t c62{};  // column 62

    static const ftable::RowSchema<Achievement>& Schema();
};

// Table "character_race".
struct CharacterRace {
    uint32_t id{};  // column 0
    uint32_t values1_2[2]{};  // columns 1-2
    uint32_t displayId{};  // column 3: the race's creature display row
    uint32_t value4{};  // column 4
    uint32_t nameId{};  // column 5: a "String_Creature" row
    uint32_t value6{};  // column 6
    uint32_t gradeHalves{};  // column 7: the race's grade, counted in halves

    static const ftable::RowSchema<CharacterRace>& Schema();
};

// Table "chat_expression".
struct ChatExpression {
    uint32_t id{};  // column 0
    uint32_t nameId{};  // column 1: the name in "String_ChatExpression"
    // column 2: 0x80 free; 0x20 an effect for a whisper, 0x40 for a public channel; 0 never listed
    uint32_t flags{};
    std::string icon{};  // column 3
    uint32_t c4{100};  // column 4: 100 in a fresh row
    std::string c5{};  // column 5: the announced effect's file
    uint32_t c6{100};  // column 6: 100 in a fresh row
    uint32_t c7{};  // column 7: the announced effect's sound
    uint32_t price1{};  // column 8: price in the first currency (money type 3)
    uint32_t price2{};  // column 9: price in the second currency (money type 2), when column 8 is 0
    uint32_t c10{};  // column 10: the announcement's text

    static const ftable::RowSchema<ChatExpression>& Schema();
};

// Table "gamelevel".
struct GameLevel {
    uint32_t id{};  // column 0
    uint32_t c1_2[2]{};  // columns 1-2
    int32_t c3_15[13]{};  // columns 3-15
    uint32_t c16{};  // column 16
    int32_t c17_18[2]{};  // columns 17-18
    std::string c19{};  // column 19
    uint32_t c20_25[6]{};  // columns 20-25
    int32_t c26{};  // column 26
    std::string c27_40[14]{};  // columns 27-40
    int32_t c41_44[4]{};  // columns 41-44
    std::string c45_47[3]{};  // columns 45-47
    int32_t c48_52[5]{};  // columns 48-52
    std::string c53{};  // column 53
    int32_t c54_55[2]{};  // columns 54-55
    uint32_t c56{};  // column 56
    std::string c57{};  // column 57
    uint32_t c58{};  // column 58
    int32_t c59{};  // column 59
    uint32_t c60{};  // column 60

    static const ftable::RowSchema<GameLevel>& Schema();
};

// Table "gamelevel_type".
struct GameLevel_Type {
    uint32_t id{};  // column 0
    std::string c1_2[2]{};  // columns 1-2
    int32_t c3{};  // column 3
    uint32_t c4{};  // column 4
    std::string c5{};  // column 5

    static const ftable::RowSchema<GameLevel_Type>& Schema();
};

// Table "map_info".
struct MapInfo {
    uint32_t id{};  // column 0
    uint32_t c1_4[4]{};  // columns 1-4
    float c5_7[3]{};  // columns 5-7
    uint32_t c8{};  // column 8
    std::string c9_10[2]{};  // columns 9-10
    uint32_t c11_13[3]{};  // columns 11-13
    float c14{};  // column 14
    uint32_t c15_17[3]{};  // columns 15-17
    std::string c18_19[2]{};  // columns 18-19

    static const ftable::RowSchema<MapInfo>& Schema();
};

// Table "playercreateinfo".
struct PlayerCreateInfo {
    uint32_t id{};  // column 0
    uint32_t c1_5[5]{};  // columns 1-5
    float c6_9[4]{};  // columns 6-9
    uint32_t c10_20[11]{};  // columns 10-20

    // Beyond the columns, never filled by loading.
    std::string text0;
    std::string text1;
    std::string text2;
    std::vector<uint32_t> list;

    static const ftable::RowSchema<PlayerCreateInfo>& Schema();
};

// Table "prefixes".
struct Prefix {
    uint32_t id{};  // column 0
    uint32_t c1_20[20]{};  // columns 1-20

    static const ftable::RowSchema<Prefix>& Schema();
};

// Table "race_group".
struct RaceFamily {
    static constexpr size_t kMaxRaces = 32;

    uint32_t id{};  // column 0
    uint32_t nameId{};  // column 1: a "String_Creature" row
    uint32_t races[kMaxRaces]{};  // columns 2-33: member races, 0 in empty places

    static const ftable::RowSchema<RaceFamily>& Schema();
};

// Table "weather".
struct Weather {
    uint32_t id{};  // column 0
    std::string c1_4[4]{};  // columns 1-4

    static const ftable::RowSchema<Weather>& Schema();
};

// Table "zones".
struct Zone {
    int32_t id{};  // column 0
    int32_t c1_2[2]{};  // columns 1-2
    uint32_t c3{};  // column 3
    float c4_11[8]{};  // columns 4-11
    uint32_t c12_13[2]{};  // columns 12-13
    float c14_16[3]{};  // columns 14-16
    uint32_t c17_18[2]{};  // columns 17-18
    float c19{};  // column 19
    uint32_t c20_21[2]{};  // columns 20-21
    std::string c22_24[3]{};  // columns 22-24
    int32_t c25_27[3]{};  // columns 25-27
    float c28_30[3]{};  // columns 28-30

    // Beyond the columns, never filled by loading: the localized name the zone manager gives it.
    std::string name{};

    bool isTop() const { return c1_2[0] == 0; }
    // A detail zone's top zone.
    int32_t topZoneId() const { return c1_2[1]; }
    uint32_t mapId() const { return c3; }
    float minX() const { return c4_11[0]; }
    float minZ() const { return c4_11[2]; }
    float maxX() const { return c4_11[4]; }
    float maxZ() const { return c4_11[6]; }
    // Edges included; the height never counts.
    bool contains(float x, float z) const { return minX() <= x && x <= maxX() && minZ() <= z && z <= maxZ(); }
    uint32_t layer() const { return c12_13[0]; }
    // Colours are 0xRRGGBB; 0 (like a 0 fog value or sound) means the top zone's.
    uint32_t fogColor() const { return c12_13[1]; }
    float fogStart() const { return c14_16[0]; }
    float fogFar() const { return c14_16[1]; }
    float fogDivisor() const { return c14_16[2]; }
    uint32_t diffuseColor() const { return c17_18[0]; }
    uint32_t ambientColor() const { return c17_18[1]; }
    uint32_t backgroundSound() const { return c20_21[0]; }
    uint32_t ambientSound() const { return c20_21[1]; }
    const std::string& skybox() const { return c22_24[0]; }
    // "0" hides the hill box.
    const std::string& hillbox() const { return c22_24[1]; }
    int32_t combatMusic() const { return c25_27[0]; }
    int32_t weather() const { return c25_27[1]; }

    static const ftable::RowSchema<Zone>& Schema();
};
