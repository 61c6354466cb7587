#pragma once
// A fish's enhancement record: what its attributes reached and what the next step costs. The
// game keeps one per character; the enhancement replies fill them.
#include <cstdint>
#include <utility>
#include <vector>

struct st_strengthen_cost {
    uint32_t first = 0;
    uint32_t second = 0;
};

struct st_attri_max {
    uint32_t first = 0;
    uint32_t second = 0;
};

struct st_strengthen_attri {
    uint8_t flagA = 0;
    uint8_t hasDetail = 0;
    uint8_t flagB = 0;
    uint32_t attrId = 0;
    uint32_t detail1 = 0;
    uint32_t detail2 = UINT32_MAX;
    uint32_t detail3 = 0;
    uint32_t detail4 = 0;
    uint32_t detail5 = 0;
    uint32_t detail6 = 0;
    uint32_t detail7 = 0;
    std::vector<st_strengthen_cost> costs;
    std::vector<st_attri_max> maxima;
};

struct st_strengthen_info {
    typedef ::st_strengthen_attri st_strengthen_attri;
    uint32_t characterId = 0;
    uint32_t word1 = 0;
    uint32_t word2 = 0;
    uint32_t detailedCount = 0;
    std::vector<uint32_t> values;
    std::vector<st_strengthen_attri> attributes;
    uint8_t limitBroken = 0;
    uint32_t firstFlaggedIndex = 100;
};
