#pragma once
// The directory a target writes its input into when the code under test reads files.
#include <string>

// Made at the first call, removed with its files when the run ends.
const std::string& FuzzScratchDir();
