#pragma once
// The fuzz targets linked into one executable: each target's entry points under its own name.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct ReefFuzzTarget {
    const char* name;
    int (*one)(const uint8_t* data, size_t size);
    int (*init)(int* argc, char*** argv);             // null when the target has none
    void (*seeds)(std::vector<std::string>& seeds);   // null when the target has none
};

// Every target, in name order (made by the build).
const std::vector<ReefFuzzTarget>& ReefFuzzTargets();
// The target called `name`; null, with the known names printed to stderr, when there is none.
const ReefFuzzTarget* FindFuzzTarget(std::string_view name);
