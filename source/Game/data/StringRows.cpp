/*
 * Describes the localized text tables, which share one shape: an unsigned id in column 0 and a
 * string in column 1. Every schema here passes true as its second argument, where the sound,
 * spell, tutorial and world rows pass false; these are the tables kept as one file per language.
 * Each table has its own row type, since a Schema() is tied to one type and one table name.
 */
#include "Game/data/StringRows.h"

// The static is built on the first call, which C++ makes safe against concurrent first calls, and
// later calls return the same object.
const ftable::RowSchema<String_Achievement>& String_Achievement::Schema()
{
    static const ftable::RowSchema<String_Achievement> s_schema("String_Achievement", true, {
        FT_COL(String_Achievement, id, 'u'),
        FT_COL(String_Achievement, text, 's')});
    return s_schema;
}

// ChatExpression::nameId holds ids of this table.
const ftable::RowSchema<String_ChatExpression>& String_ChatExpression::Schema()
{
    static const ftable::RowSchema<String_ChatExpression> s_schema("String_ChatExpression", true, {
        FT_COL(String_ChatExpression, id, 'u'),
        FT_COL(String_ChatExpression, text, 's')});
    return s_schema;
}

// Serves two kinds of row: CharacterRace::nameId and RaceFamily::nameId both point into this
// table, so its ids are not only those of creatures.
const ftable::RowSchema<String_Creature>& String_Creature::Schema()
{
    static const ftable::RowSchema<String_Creature> s_schema("String_Creature", true, {
        FT_COL(String_Creature, id, 'u'),
        FT_COL(String_Creature, text, 's')});
    return s_schema;
}

const ftable::RowSchema<String_GameLevel>& String_GameLevel::Schema()
{
    static const ftable::RowSchema<String_GameLevel> s_schema("String_GameLevel", true, {
        FT_COL(String_GameLevel, id, 'u'),
        FT_COL(String_GameLevel, text, 's')});
    return s_schema;
}

const ftable::RowSchema<String_Item>& String_Item::Schema()
{
    static const ftable::RowSchema<String_Item> s_schema("String_Item", true, {
        FT_COL(String_Item, id, 'u'),
        FT_COL(String_Item, text, 's')});
    return s_schema;
}

const ftable::RowSchema<String_Mail>& String_Mail::Schema()
{
    static const ftable::RowSchema<String_Mail> s_schema("String_Mail", true, {
        FT_COL(String_Mail, id, 'u'),
        FT_COL(String_Mail, text, 's')});
    return s_schema;
}

// As in the other types here, the table name is spelled out as a string apart from the type name,
// so renaming the type does not change which table is named.
const ftable::RowSchema<String_SceneObject>& String_SceneObject::Schema()
{
    static const ftable::RowSchema<String_SceneObject> s_schema("String_SceneObject", true, {
        FT_COL(String_SceneObject, id, 'u'),
        FT_COL(String_SceneObject, text, 's')});
    return s_schema;
}

const ftable::RowSchema<String_Script>& String_Script::Schema()
{
    static const ftable::RowSchema<String_Script> s_schema("String_Script", true, {
        FT_COL(String_Script, id, 'u'),
        FT_COL(String_Script, text, 's')});
    return s_schema;
}

const ftable::RowSchema<String_ShoutContent>& String_ShoutContent::Schema()
{
    static const ftable::RowSchema<String_ShoutContent> s_schema("String_ShoutContent", true, {
        FT_COL(String_ShoutContent, id, 'u'),
        FT_COL(String_ShoutContent, text, 's')});
    return s_schema;
}

const ftable::RowSchema<String_Spell>& String_Spell::Schema()
{
    static const ftable::RowSchema<String_Spell> s_schema("String_Spell", true, {
        FT_COL(String_Spell, id, 'u'),
        FT_COL(String_Spell, text, 's')});
    return s_schema;
}

const ftable::RowSchema<String_Store>& String_Store::Schema()
{
    static const ftable::RowSchema<String_Store> s_schema("String_Store", true, {
        FT_COL(String_Store, id, 'u'),
        FT_COL(String_Store, text, 's')});
    return s_schema;
}

const ftable::RowSchema<String_Tuition>& String_Tuition::Schema()
{
    static const ftable::RowSchema<String_Tuition> s_schema("String_Tuition", true, {
        FT_COL(String_Tuition, id, 'u'),
        FT_COL(String_Tuition, text, 's')});
    return s_schema;
}

// Rows of this type hold only id and text; Zone::name is a separate member that the zone schema
// does not list.
const ftable::RowSchema<String_Zones>& String_Zones::Schema()
{
    static const ftable::RowSchema<String_Zones> s_schema("String_Zones", true, {
        FT_COL(String_Zones, id, 'u'),
        FT_COL(String_Zones, text, 's')});
    return s_schema;
}
