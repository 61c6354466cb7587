#pragma once
// Marriage data and marriage requests, read from packet bodies.
#include <cstdint>
#include <string>

class IStreamBuffer;

struct MarriageInfo {
    uint32_t id;
    char name1[12];
    char name2[12];
    int32_t groupA[4];
    int64_t values64[3];
    int32_t groupB[2];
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

    MarriageRequest();
    void Load(IStreamBuffer& in);
};
