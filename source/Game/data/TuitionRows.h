#pragma once
// Tutorial step rows.
// Columns are declared once in the row's Schema(); see base/data/ftable/Columns.h.
#include "base/data/ftable/Columns.h"

#include <cstdint>
#include <string>
#include <vector>

// Table "tuition": one step of a tutorial script. Groups of five are indexed by condition slot
// or tip page.
struct Tuition {
    uint32_t m_id{};  // column 0
    uint32_t m_reserved1{};  // column 1
    int32_t m_nextId{};  // column 2: 0 ends the script
    int32_t m_reserved3[5]{};  // columns 3-7
    int32_t m_triggerNum{};  // column 8
    int32_t m_triggerType[5]{};  // columns 9-13
    int32_t m_triggerParam1[5]{};  // columns 14-18
    int32_t m_triggerParam2[5]{};  // columns 19-23
    int32_t m_triggerParam3[5]{};  // columns 24-28
    int32_t m_completeNum{};  // column 29
    int32_t m_completeType[5]{};  // columns 30-34
    int32_t m_completeParam1[5]{};  // columns 35-39
    int32_t m_completeParam2[5]{};  // columns 40-44
    int32_t m_completeParam3[5]{};  // columns 45-49
    int32_t m_tipPageNum{};  // column 50
    int32_t m_reserved51{};  // column 51
    uint32_t m_tipTextId[5]{};  // columns 52-56
    uint32_t m_tipBoxTextId[3]{};  // columns 57-59
    uint32_t m_reserved60[2]{};  // columns 60-61
    uint32_t m_tipType{};  // column 62: 0 bubble pages, 1 none, 2 tip box
    uint32_t m_tipPosType[5]{};  // columns 63-67
    std::string m_tipTarget[5]{};  // columns 68-72
    std::string m_triggerName[5]{};  // columns 73-77
    std::string m_completeName[5]{};  // columns 78-82
    int32_t m_tipParam[5]{};  // columns 83-87
    int32_t m_tipX[5]{};  // columns 88-92
    int32_t m_tipY[5]{};  // columns 93-97
    int32_t m_tuitionType{};  // column 98
    int32_t m_actionNum{};  // column 99
    int32_t m_actionType[5]{};  // columns 100-104
    std::string m_actionParam[5]{};  // columns 105-109
    int32_t m_tipDir[5]{};  // columns 110-114
    int32_t m_pauseOnTip{};  // column 115
    int32_t m_tipCatchBtn{};  // column 116
    std::string m_tipSound{};  // column 117
    uint32_t m_animTargetType{};  // column 118
    uint32_t m_animType{};  // column 119
    std::string m_animTarget{};  // column 120
    int32_t m_maskType{};  // column 121
    std::string m_reserved122{};  // column 122
    uint32_t m_animTipTextId{};  // column 123
    int32_t m_hudTargetType{};  // column 124
    int32_t m_hudTargetParam1{};  // column 125
    int32_t m_hudTargetParam2{};  // column 126
    uint32_t m_hudTargetTextId{};  // column 127

    Tuition();

    // Run-time state beyond the columns; never filled by loading.
    int32_t m_completed = 0;
    int32_t m_triggered = 0;
    int32_t m_triggerResult[5]{};
    int32_t m_completeResult[5]{};
    int32_t m_depth = 0;

    bool Triggered() const { return m_triggered == 1; }
    bool Completed() const { return m_completed == 1; }

    // The counts of columns 8, 29 and 99 held to the five slots (a row's counts come from data).
    int TriggerCount() const;
    int CompleteCount() const;
    int ActionCount() const;
    int TipPageCount() const;

    static const ftable::RowSchema<Tuition>& Schema();
};

// Table "tuition_type".
struct Tuition_Type {
    uint32_t id{};  // column 0
    std::string c1{};  // column 1
    uint32_t c2{};  // column 2

    static const ftable::RowSchema<Tuition_Type>& Schema();
};
