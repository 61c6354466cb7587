#pragma once
// Tutorial step rows.
// Columns are declared once in the row's Schema(); see base/data/ftable/Columns.h.
#include "base/data/ftable/Columns.h"

#include <cstdint>
#include <string>
#include <vector>

// Table "tuition".
struct Tuition {
    uint32_t id{};  // column 0
    uint32_t c1{};  // column 1
    int32_t c2{};  // column 2
    int32_t c3_7[5]{};  // columns 3-7
    int32_t c8_51[44]{};  // columns 8-51
    uint32_t c52_61[10]{};  // columns 52-61
    uint32_t c62{};  // column 62
    uint32_t c63_67[5]{};  // columns 63-67
    std::string c68_82[15]{};  // columns 68-82
    int32_t c83_104[22]{};  // columns 83-104
    std::string c105_109[5]{};  // columns 105-109
    int32_t c110_116[7]{};  // columns 110-116
    std::string c117{};  // column 117
    uint32_t c118_119[2]{};  // columns 118-119
    std::string c120{};  // column 120
    int32_t c121{};  // column 121
    std::string c122{};  // column 122
    uint32_t c123{};  // column 123
    int32_t c124_126[3]{};  // columns 124-126
    uint32_t c127{};  // column 127

    Tuition();

    // Run-time state beyond the columns; never filled by loading.
    int32_t completed = 0;
    int32_t triggered = 0;
    int32_t runA[5]{};
    int32_t runB[5]{};
    int32_t extra = 0;

    bool Triggered() const { return triggered == 1; }
    bool Completed() const { return completed == 1; }

    static const ftable::RowSchema<Tuition>& Schema();
};

// Table "tuition_type".
struct Tuition_Type {
    uint32_t id{};  // column 0
    std::string c1{};  // column 1
    uint32_t c2{};  // column 2

    static const ftable::RowSchema<Tuition_Type>& Schema();
};
