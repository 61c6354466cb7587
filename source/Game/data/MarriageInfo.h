#pragma once
// Marriage data and marriage requests, read from packet bodies.
#include <cstdint>
#include <string>
#include <vector>

class IStreamBuffer;

struct MarriageInfo {
    uint32_t id;
    char name1[12];
    char name2[12];
    // Goodwill, the first and the second spouse's flirt records, and one value more.
    int32_t groupA[4];
    int64_t values64[3];
    // The proposal type (ring) each spouse gave: the first spouse's, then the second's.
    int32_t proposalType[2];
    int32_t firstOfA;  // copy of groupA[0]
    int32_t local[2];  // not in the body
    int32_t groupD[2];

    MarriageInfo();
    void Load(IStreamBuffer& in);
};

struct MarriageRequest {
    uint32_t id;
    char name1[12];
    char name2[12];
    int32_t value;
    std::string text;
    int64_t values64[2];
    int32_t fields[5];
    // The first of the six trailing values, whose field the fourth value takes over.
    int32_t firstTrailing;
    // No packet fills it.
    std::string text2;

    // A request is at least its fixed fields and three empty lengths.
    static constexpr uint32_t kMinBytes = 4 + 2 + 2 + 4 + 2 + 16 + 24;

    MarriageRequest();
    void Load(IStreamBuffer& in);
};

// A u32 count and that many requests. The count is held to what the body can carry (a cut count is
// logged); false when the body ends inside a request, whose partial record is dropped.
bool ReadMarriageRequests(IStreamBuffer& in, std::vector<MarriageRequest>& out);
