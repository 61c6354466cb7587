#pragma once
// A fuzz target may define ReefFuzzSeeds: the inputs it starts from, made with the writers of
// the authoring library. The replayer feeds them (--seeds) or writes them out (--write-seeds DIR) for the
// fuzzer's corpus.
#include <string>
#include <vector>

void ReefFuzzSeeds(std::vector<std::string>& seeds);
