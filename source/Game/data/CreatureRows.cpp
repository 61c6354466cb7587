/*
 * Describes how the creature tables map onto row structs and gives some columns their starting
 * values. Each Schema() pairs a table name with a list of fields and type letters, built on the
 * first call and returned by reference from then on. The rows link up by id: a prototype's
 * appearanceId selects an appearance row, whose displayId selects a display row.
 */
#include "Game/data/CreatureRows.h"

// Start values for a row that has not been filled from the table. A column given a new default
// belongs here, not in the schema, which carries only fields and type letters.
NPCPrototype::NPCPrototype()
{
    c5 = 1;
    c10 = 1.0f;
    c12 = 2000;
    c19 = 180;
    c20 = 180;
    c29 = 5;
    c30 = 5;
    c32 = 5;
    c41 = 1200;
    c42 = 2000;
    flags = 0x10002;
}

// The fields stand in the order of their column numbers, from id at 0 to 122. A name such as
// c13_18 spans columns 13 to 18, so the named fields fit the gaps: flags is column 44, nameId 64
// and appearanceId 67.
const ftable::RowSchema<NPCPrototype>& NPCPrototype::Schema()
{
    // A function-local static is constructed once, and since C++11 threads that arrive during the
    // first call wait for it. The returned reference stays valid until the program's static
    // objects are destroyed.
    static const ftable::RowSchema<NPCPrototype> s_schema("creature_proto", false, {
        FT_COL(NPCPrototype, id, 'u'),
        FT_COL(NPCPrototype, c1_4, 'u'),
        FT_COL(NPCPrototype, c5, 'u'),
        FT_COL(NPCPrototype, c6_9, 'u'),
        FT_COL(NPCPrototype, c10, 'f'),
        FT_COL(NPCPrototype, c11, 'u'),
        FT_COL(NPCPrototype, c12, 'u'),
        FT_COL(NPCPrototype, c13_18, 'u'),
        FT_COL(NPCPrototype, c19, 'u'),
        FT_COL(NPCPrototype, c20, 'u'),
        FT_COL(NPCPrototype, c21_28, 'u'),
        FT_COL(NPCPrototype, c29, 'u'),
        FT_COL(NPCPrototype, c30, 'u'),
        FT_COL(NPCPrototype, c31, 'u'),
        FT_COL(NPCPrototype, c32, 'u'),
        FT_COL(NPCPrototype, c33, 'u'),
        FT_COL(NPCPrototype, c34_35, 'f'),
        FT_COL(NPCPrototype, c36, 's'),
        FT_COL(NPCPrototype, c37_40, 'u'),
        FT_COL(NPCPrototype, c41, 'u'),
        FT_COL(NPCPrototype, c42, 'u'),
        FT_COL(NPCPrototype, c43, 'u'),
        FT_COL(NPCPrototype, flags, 'u'),
        FT_COL(NPCPrototype, c45_60, 'u'),
        FT_COL(NPCPrototype, c61, 'f'),
        FT_COL(NPCPrototype, c62_63, 'u'),
        FT_COL(NPCPrototype, nameId, 'u'),
        FT_COL(NPCPrototype, c65_66, 'u'),
        FT_COL(NPCPrototype, appearanceId, 'u'),
        FT_COL(NPCPrototype, c68_79, 's'),
        FT_COL(NPCPrototype, c80, 'u'),
        FT_COL(NPCPrototype, c81_82, 's'),
        FT_COL(NPCPrototype, c83_122, 'u')});
    return s_schema;
}

// With c1_2 covering two columns, displayId is column 3; FindCreatureLook follows it to the
// display row.
const ftable::RowSchema<NPCAppearance>& NPCAppearance::Schema()
{
    static const ftable::RowSchema<NPCAppearance> s_schema("creature_appearance", false, {
        FT_COL(NPCAppearance, id, 'u'),
        FT_COL(NPCAppearance, c1_2, 'u'),
        FT_COL(NPCAppearance, displayId, 'u'),
        FT_COL(NPCAppearance, c4, 'u'),
        FT_COL(NPCAppearance, c5, 's')});
    return s_schema;
}

CreatureDisplayInfo::CreatureDisplayInfo()
{
    scale = 100;
    c4 = 255;
}

// By the same numbering, scale is column 3 and icon column 6.
const ftable::RowSchema<CreatureDisplayInfo>& CreatureDisplayInfo::Schema()
{
    static const ftable::RowSchema<CreatureDisplayInfo> s_schema("creaturedisplayinfo", false, {
        FT_COL(CreatureDisplayInfo, id, 'u'),
        FT_COL(CreatureDisplayInfo, c1_2, 'u'),
        FT_COL(CreatureDisplayInfo, scale, 'u'),
        FT_COL(CreatureDisplayInfo, c4, 'u'),
        FT_COL(CreatureDisplayInfo, c5, 's'),
        FT_COL(CreatureDisplayInfo, icon, 's'),
        FT_COL(CreatureDisplayInfo, c7, 'u'),
        FT_COL(CreatureDisplayInfo, c8, 's')});
    return s_schema;
}

// Presets the three columns the schema marks 'i'; the block c4_21 gets no value here.
CreatureDisplayInfoExtra::CreatureDisplayInfoExtra()
{
    c1 = 257;
    c2 = 1;
    c3 = 1;
}

// The last entry spans 18 columns, which makes 22 with id and the three single ones.
const ftable::RowSchema<CreatureDisplayInfoExtra>& CreatureDisplayInfoExtra::Schema()
{
    static const ftable::RowSchema<CreatureDisplayInfoExtra> s_schema("creaturedisplayinfoextra", false, {
        FT_COL(CreatureDisplayInfoExtra, id, 'u'),
        FT_COL(CreatureDisplayInfoExtra, c1, 'i'),
        FT_COL(CreatureDisplayInfoExtra, c2, 'i'),
        FT_COL(CreatureDisplayInfoExtra, c3, 'i'),
        FT_COL(CreatureDisplayInfoExtra, c4_21, 'u')});
    return s_schema;
}

// Here c2_15 stands for fourteen 's' columns, so the closing c16 is the seventeenth column.
// FindCreatureLook needs a row of this table to report success.
const ftable::RowSchema<CreatureModelData>& CreatureModelData::Schema()
{
    static const ftable::RowSchema<CreatureModelData> s_schema("creaturemodeldata", false, {
        FT_COL(CreatureModelData, id, 'u'),
        FT_COL(CreatureModelData, c1, 'i'),
        FT_COL(CreatureModelData, c2_15, 's'),
        FT_COL(CreatureModelData, c16, 'u')});
    return s_schema;
}

// Three entries cover five columns, as c2_4 takes the last three.
const ftable::RowSchema<CreatureAnimation>& CreatureAnimation::Schema()
{
    static const ftable::RowSchema<CreatureAnimation> s_schema("c_animationdata", false, {
        FT_COL(CreatureAnimation, id, 'u'),
        FT_COL(CreatureAnimation, c1, 's'),
        FT_COL(CreatureAnimation, c2_4, 'u')});
    return s_schema;
}

// Has the same two-column shape as CreatureEffect, but each type keeps its own schema because the
// table names differ.
const ftable::RowSchema<CreatureDummy>& CreatureDummy::Schema()
{
    static const ftable::RowSchema<CreatureDummy> s_schema("c_dummydata", false, {
        FT_COL(CreatureDummy, id, 'u'),
        FT_COL(CreatureDummy, c1, 's')});
    return s_schema;
}

const ftable::RowSchema<CreatureEffect>& CreatureEffect::Schema()
{
    static const ftable::RowSchema<CreatureEffect> s_schema("c_effectdata", false, {
        FT_COL(CreatureEffect, id, 'u'),
        FT_COL(CreatureEffect, c1, 's')});
    return s_schema;
}
