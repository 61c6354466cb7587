#pragma once
// Localized name tables, one file per language (id, text).
// Columns are declared once in the row's Schema(); see base/data/ftable/Columns.h.
#include "base/data/ftable/Columns.h"

#include <cstdint>
#include <string>
#include <vector>

// Table "String_Achievement".
struct String_Achievement {
    uint32_t id{};  // column 0
    std::string text{};  // column 1

    static const ftable::RowSchema<String_Achievement>& Schema();
};

// Table "String_ChatExpression".
struct String_ChatExpression {
    uint32_t id{};  // column 0
    std::string text{};  // column 1

    static const ftable::RowSchema<String_ChatExpression>& Schema();
};

// Table "String_Creature".
struct String_Creature {
    uint32_t id{};  // column 0
    std::string text{};  // column 1

    static const ftable::RowSchema<String_Creature>& Schema();
};

// Table "String_GameLevel".
struct String_GameLevel {
    uint32_t id{};  // column 0
    std::string text{};  // column 1

    static const ftable::RowSchema<String_GameLevel>& Schema();
};

// Table "String_Item".
struct String_Item {
    uint32_t id{};  // column 0
    std::string text{};  // column 1

    static const ftable::RowSchema<String_Item>& Schema();
};

// Table "String_Mail".
struct String_Mail {
    uint32_t id{};  // column 0
    std::string text{};  // column 1

    static const ftable::RowSchema<String_Mail>& Schema();
};

// Table "String_SceneObject".
struct String_SceneObject {
    uint32_t id{};  // column 0
    std::string text{};  // column 1

    static const ftable::RowSchema<String_SceneObject>& Schema();
};

// Table "String_Script".
struct String_Script {
    uint32_t id{};  // column 0
    std::string text{};  // column 1

    static const ftable::RowSchema<String_Script>& Schema();
};

// Table "String_ShoutContent".
struct String_ShoutContent {
    uint32_t id{};  // column 0
    std::string text{};  // column 1

    static const ftable::RowSchema<String_ShoutContent>& Schema();
};

// Table "String_Spell".
struct String_Spell {
    uint32_t id{};  // column 0
    std::string text{};  // column 1

    static const ftable::RowSchema<String_Spell>& Schema();
};

// Table "String_Store".
struct String_Store {
    uint32_t id{};  // column 0
    std::string text{};  // column 1

    static const ftable::RowSchema<String_Store>& Schema();
};

// Table "String_Tuition".
struct String_Tuition {
    uint32_t id{};  // column 0
    std::string text{};  // column 1

    static const ftable::RowSchema<String_Tuition>& Schema();
};

// Table "String_Zones".
struct String_Zones {
    uint32_t id{};  // column 0
    std::string text{};  // column 1

    static const ftable::RowSchema<String_Zones>& Schema();
};
