/*
 * Maps achievements, races, chat expressions, levels, maps, zones and related rows to their table
 * columns. Each Schema() lists the members in column order and keeps one static schema for its
 * type. Members that have no column, such as Zone::name, are left out of the list. Accessors in
 * the row types read fixed array positions, so changing how columns are grouped means changing
 * them too.
 */
#include "Game/data/WorldRows.h"

const ftable::RowSchema<Achievement>& Achievement::Schema()
{
    static const ftable::RowSchema<Achievement> s_schema("achievement", false, {
        FT_COL(Achievement, id, 'u'),
        FT_COL(Achievement, c1_5, 'i'),
        FT_COL(Achievement, c6, 'u'),
        FT_COL(Achievement, c7_49, 'i'),
        FT_COL(Achievement, c50_59, 'u'),
        FT_COL(Achievement, c60, 's'),
        FT_COL(Achievement, c61, 'i'),
        FT_COL(Achievement, c62, 'u')});
    return s_schema;
}

// nameId is a row id in String_Creature, so the displayed name comes from another table and not
// from this one.
const ftable::RowSchema<CharacterRace>& CharacterRace::Schema()
{
    static const ftable::RowSchema<CharacterRace> s_schema("character_race", false, {
        FT_COL(CharacterRace, id, 'u'),
        FT_COL(CharacterRace, values1_2, 'u'),
        FT_COL(CharacterRace, displayId, 'u'),
        FT_COL(CharacterRace, value4, 'u'),
        FT_COL(CharacterRace, nameId, 'u'),
        FT_COL(CharacterRace, value6, 'u'),
        FT_COL(CharacterRace, gradeHalves, 'u')});
    return s_schema;
}

// c4 and c6 start at 100 in a fresh row, unlike the other numbers, which start at 0. price2 counts
// only when price1 is 0, so the two prices are alternatives and not a sum.
const ftable::RowSchema<ChatExpression>& ChatExpression::Schema()
{
    static const ftable::RowSchema<ChatExpression> s_schema("chat_expression", false, {
        FT_COL(ChatExpression, id, 'u'),
        FT_COL(ChatExpression, nameId, 'u'),
        FT_COL(ChatExpression, flags, 'u'),
        FT_COL(ChatExpression, icon, 's'),
        FT_COL(ChatExpression, c4, 'u'),
        FT_COL(ChatExpression, c5, 's'),
        FT_COL(ChatExpression, c6, 'u'),
        FT_COL(ChatExpression, c7, 'u'),
        FT_COL(ChatExpression, price1, 'u'),
        FT_COL(ChatExpression, price2, 'u'),
        FT_COL(ChatExpression, c10, 'u')});
    return s_schema;
}

// The 19 entries span columns 0-60. Neighbouring columns of one type are grouped into an array, so
// column 30 is c27_40[3].
const ftable::RowSchema<GameLevel>& GameLevel::Schema()
{
    static const ftable::RowSchema<GameLevel> s_schema("gamelevel", false, {
        FT_COL(GameLevel, id, 'u'),
        FT_COL(GameLevel, c1_2, 'u'),
        FT_COL(GameLevel, c3_15, 'i'),
        FT_COL(GameLevel, c16, 'u'),
        FT_COL(GameLevel, c17_18, 'i'),
        FT_COL(GameLevel, c19, 's'),
        FT_COL(GameLevel, c20_25, 'u'),
        FT_COL(GameLevel, c26, 'i'),
        FT_COL(GameLevel, c27_40, 's'),
        FT_COL(GameLevel, c41_44, 'i'),
        FT_COL(GameLevel, c45_47, 's'),
        FT_COL(GameLevel, c48_52, 'i'),
        FT_COL(GameLevel, c53, 's'),
        FT_COL(GameLevel, c54_55, 'i'),
        FT_COL(GameLevel, c56, 'u'),
        FT_COL(GameLevel, c57, 's'),
        FT_COL(GameLevel, c58, 'u'),
        FT_COL(GameLevel, c59, 'i'),
        FT_COL(GameLevel, c60, 'u')});
    return s_schema;
}

const ftable::RowSchema<GameLevel_Type>& GameLevel_Type::Schema()
{
    static const ftable::RowSchema<GameLevel_Type> s_schema("gamelevel_type", false, {
        FT_COL(GameLevel_Type, id, 'u'),
        FT_COL(GameLevel_Type, c1_2, 's'),
        FT_COL(GameLevel_Type, c3, 'i'),
        FT_COL(GameLevel_Type, c4, 'u'),
        FT_COL(GameLevel_Type, c5, 's')});
    return s_schema;
}

const ftable::RowSchema<MapInfo>& MapInfo::Schema()
{
    static const ftable::RowSchema<MapInfo> s_schema("map_info", false, {
        FT_COL(MapInfo, id, 'u'),
        FT_COL(MapInfo, c1_4, 'u'),
        FT_COL(MapInfo, c5_7, 'f'),
        FT_COL(MapInfo, c8, 'u'),
        FT_COL(MapInfo, c9_10, 's'),
        FT_COL(MapInfo, c11_13, 'u'),
        FT_COL(MapInfo, c14, 'f'),
        FT_COL(MapInfo, c15_17, 'u'),
        FT_COL(MapInfo, c18_19, 's')});
    return s_schema;
}

// Covers columns 0-20. The three text members and the list have no column and stay out of the
// schema.
const ftable::RowSchema<PlayerCreateInfo>& PlayerCreateInfo::Schema()
{
    static const ftable::RowSchema<PlayerCreateInfo> s_schema("playercreateinfo", false, {
        FT_COL(PlayerCreateInfo, id, 'u'),
        FT_COL(PlayerCreateInfo, c1_5, 'u'),
        FT_COL(PlayerCreateInfo, c6_9, 'f'),
        FT_COL(PlayerCreateInfo, c10_20, 'u')});
    return s_schema;
}

const ftable::RowSchema<Prefix>& Prefix::Schema()
{
    static const ftable::RowSchema<Prefix> s_schema("prefixes", false, {
        FT_COL(Prefix, id, 'u'),
        FT_COL(Prefix, c1_20, 'u')});
    return s_schema;
}

// The table is named race_group although the type is RaceFamily. The races entry spans kMaxRaces
// columns, 2-33, so changing that constant changes the table layout this schema describes. Empty
// places hold 0, which code walking the array has to skip.
const ftable::RowSchema<RaceFamily>& RaceFamily::Schema()
{
    static const ftable::RowSchema<RaceFamily> s_schema("race_group", false, {
        FT_COL(RaceFamily, id, 'u'),
        FT_COL(RaceFamily, nameId, 'u'),
        FT_COL(RaceFamily, races, 'u')});
    return s_schema;
}

const ftable::RowSchema<Weather>& Weather::Schema()
{
    static const ftable::RowSchema<Weather> s_schema("weather", false, {
        FT_COL(Weather, id, 'u'),
        FT_COL(Weather, c1_4, 's')});
    return s_schema;
}

// The id is signed here, while the other row types use an unsigned one. The bounds lie in c4_11 at
// every second place: columns 4 and 6 are the minimum x and z, columns 8 and 10 the maximum. With
// minimum (0, 0) and maximum (100, 50), contains(100, 50) is true and contains(101, 50) is false.
// Column 1 is 0 for a top zone; a detail zone names its top zone in column 2, which supplies the
// colours, fog values and sounds it leaves at 0.
const ftable::RowSchema<Zone>& Zone::Schema()
{
    static const ftable::RowSchema<Zone> s_schema("zones", false, {
        FT_COL(Zone, id, 'i'),
        FT_COL(Zone, c1_2, 'i'),
        FT_COL(Zone, c3, 'u'),
        FT_COL(Zone, c4_11, 'f'),
        FT_COL(Zone, c12_13, 'u'),
        FT_COL(Zone, c14_16, 'f'),
        FT_COL(Zone, c17_18, 'u'),
        FT_COL(Zone, c19, 'f'),
        FT_COL(Zone, c20_21, 'u'),
        FT_COL(Zone, c22_24, 's'),
        FT_COL(Zone, c25_27, 'i'),
        FT_COL(Zone, c28_30, 'f')});
    return s_schema;
}
