// Arbitrary bytes as the user defaults file: what reads must write back and read the same.
#include "Game/storekit/UserDefaults.h"
#include "driver/Seeds.h"

#include <cstdint>
#include <string>
#include <vector>

// Checks that parsing and serializing agree: a map read from the input is written out, read again
// and compared, and a failed second read or any difference traps. Input that the first read
// refuses is no error.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    UserDefaults::Map first;
    if (!UserDefaults::Parse(std::string(reinterpret_cast<const char*>(data), size), first))
        return 0;
    UserDefaults::Map second;
    if (!UserDefaults::Parse(UserDefaults::Serialize(first), second) || second != first)
        __builtin_trap();
    return 0;
}

void ReefFuzzSeeds(std::vector<std::string>& seeds)
{
    seeds.push_back(UserDefaults::Serialize(
        {{"keyseedTDFC2", {"com.reef.gem60", "eyJ0cmFuc2FjdGlvbi1pZCI6IjEwMDAifQ==", "2", "10001", "1000",
                           "2026-12-14 14:30:00 +0000", "1"}},
         {"next", {"1001"}}}));
    // In a raw literal the escapes reach the parser undecoded; "c" is not a list and "d" mixes
    // types.
    seeds.push_back(R"({"a":[],"b":["\u00e9\n"],"c":1,"d":[1,"x"]})");
    seeds.push_back("{}");
}
