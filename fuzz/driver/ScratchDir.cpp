/*
 * One function-local static directory serves every call in the process.
 */
#include "driver/ScratchDir.h"

#include "support/TempDir.h"

const std::string& FuzzScratchDir()
{
    static const testkit::TempDir dir;
    return dir.path();
}
