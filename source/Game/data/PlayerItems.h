#pragma once
// One item of the player's account, read from packet bodies (versions 1 and 2).
#include "base/utils/kqvString.h"

#include <cstdint>

class IStreamBuffer;

struct PlayerItems {
    static constexpr uint32_t kMinBody = 45;

    char name[12];
    int32_t values[9];  // values[1] is the item's guid
    kqv::string_t<32> text;
    int32_t extra[2];  // extra[1] only from bodies of version 2 or later
    // Not in the body.
    int32_t state[4];
    int32_t count;
    bool flag;

    PlayerItems();

    int32_t Guid() const { return values[1]; }
    // The body's version (negative: nothing more was read), or 0 when the body is too short or
    // of version 0.
    int Load(IStreamBuffer& in);
};
