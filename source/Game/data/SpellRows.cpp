/*
 * Ties each spell row type to its table by listing its members in column order. The letter in an
 * entry follows the member's type: u for uint32_t, i for int32_t, f for float and s for
 * std::string. An array is one entry that spans as many columns as it has elements, so resizing
 * one shifts the columns after it.
 */
#include "Game/data/SpellRows.h"

// The 13 entries span columns 0-51. The member extra is left out because it has no column.
const ftable::RowSchema<SpellPrototype>& SpellPrototype::Schema()
{
    static const ftable::RowSchema<SpellPrototype> s_schema("spell_new", false, {
        FT_COL(SpellPrototype, id, 'u'),
        FT_COL(SpellPrototype, c1, 'i'),
        FT_COL(SpellPrototype, c2, 'u'),
        FT_COL(SpellPrototype, c3, 's'),
        FT_COL(SpellPrototype, c4_9, 'u'),
        FT_COL(SpellPrototype, c10, 's'),
        FT_COL(SpellPrototype, c11, 'u'),
        FT_COL(SpellPrototype, c12_14, 'i'),
        FT_COL(SpellPrototype, c15_17, 'u'),
        FT_COL(SpellPrototype, c18_21, 'f'),
        FT_COL(SpellPrototype, c22_37, 'u'),
        FT_COL(SpellPrototype, c38, 'f'),
        FT_COL(SpellPrototype, c39_51, 'u')});
    return s_schema;
}

const ftable::RowSchema<SpellCreation>& SpellCreation::Schema()
{
    static const ftable::RowSchema<SpellCreation> s_schema("spell_creation", false, {
        FT_COL(SpellCreation, id, 'u'),
        FT_COL(SpellCreation, c1_62, 'u')});
    return s_schema;
}

const ftable::RowSchema<Spell_Effect>& Spell_Effect::Schema()
{
    static const ftable::RowSchema<Spell_Effect> s_schema("spell_effect", false, {
        FT_COL(Spell_Effect, id, 'u'),
        FT_COL(Spell_Effect, c1_4, 'u'),
        FT_COL(Spell_Effect, c5, 'f'),
        FT_COL(Spell_Effect, c6_7, 'u'),
        FT_COL(Spell_Effect, c8_10, 'i'),
        FT_COL(Spell_Effect, c11, 'u'),
        FT_COL(Spell_Effect, c12_20, 'i'),
        FT_COL(Spell_Effect, c21_23, 's')});
    return s_schema;
}

// The accessors index into c1_9, so its order matters: columns 1-6 are the states, 7 the missile,
// 8 the trail and 9 the impact delay.
const ftable::RowSchema<SpellVisual>& SpellVisual::Schema()
{
    static const ftable::RowSchema<SpellVisual> s_schema("c_spellvisual", false, {
        FT_COL(SpellVisual, id, 'u'),
        FT_COL(SpellVisual, c1_9, 'u'),
        FT_COL(SpellVisual, c10_11, 's')});
    return s_schema;
}

const ftable::RowSchema<SpellVisualEffect>& SpellVisualEffect::Schema()
{
    static const ftable::RowSchema<SpellVisualEffect> s_schema("c_spellvisualeffect", false, {
        FT_COL(SpellVisualEffect, id, 'u'),
        FT_COL(SpellVisualEffect, c1_2, 's'),
        FT_COL(SpellVisualEffect, c3_5, 'i'),
        FT_COL(SpellVisualEffect, c6_9, 'u')});
    return s_schema;
}

// Within c1_10, column 1 is the animation, columns 2-7 are effect slots 0-5, and columns 8-10 are
// sound, camera shake and animation argument.
const ftable::RowSchema<SpellVisualState>& SpellVisualState::Schema()
{
    static const ftable::RowSchema<SpellVisualState> s_schema("c_spellvisualstate", false, {
        FT_COL(SpellVisualState, id, 'u'),
        FT_COL(SpellVisualState, c1_10, 'u'),
        FT_COL(SpellVisualState, c11, 's')});
    return s_schema;
}
