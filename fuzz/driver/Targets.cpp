/*
 * Looks a target up by exact name; a miss prints the whole table, which callers use as help by
 * passing an empty name.
 */
#include "driver/Targets.h"

#include <cstdio>

const ReefFuzzTarget* FindFuzzTarget(std::string_view name)
{
    for (const ReefFuzzTarget& t : ReefFuzzTargets())
        if (name == t.name)
            return &t;
    // The length is passed along because a string_view need not end in a zero.
    std::fprintf(stderr, "no fuzz target \"%.*s\"; the targets are:\n", static_cast<int>(name.size()),
                 name.data());
    for (const ReefFuzzTarget& t : ReefFuzzTargets())
        std::fprintf(stderr, "  %s\n", t.name);
    return nullptr;
}
