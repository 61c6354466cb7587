// libFuzzer's entry points for the one fuzzer executable: reef_fuzz <target> [libFuzzer options].
// The first argument names the target and is taken out before libFuzzer reads the rest.
#include "driver/Targets.h"

#include <cstdio>
#include <cstdlib>

namespace {
const ReefFuzzTarget* g_fuzzTarget = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    if (*argc < 2 || (*argv)[1][0] == '-') {
        std::fprintf(stderr, "usage: %s <target> [libFuzzer options] [corpus...]\n", (*argv)[0]);
        FindFuzzTarget("");
        std::exit(2);
    }
    g_fuzzTarget = FindFuzzTarget((*argv)[1]);
    if (!g_fuzzTarget)
        std::exit(2);
    for (int i = 1; i + 1 < *argc; ++i)
        (*argv)[i] = (*argv)[i + 1];
    --*argc;
    (*argv)[*argc] = nullptr;
    return g_fuzzTarget->init ? g_fuzzTarget->init(argc, argv) : 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return g_fuzzTarget->one(data, size);
}
