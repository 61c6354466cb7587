#pragma once
// Writers of UI language packs (".bar") and of the name map "strings/string_mapping.dat".
#include <string>
#include <utility>
#include <vector>

namespace authoring {

// A pack file holding the given packs in order (pack i serves ids (i << 12) | index). Packs whose
// numbers are listed in `unloaded` are written with no bytes at all (a pack without text).
std::string BuildStringPacks(const std::vector<std::vector<std::string>>& packs,
                             const std::vector<int>& unloaded = {});
// A name map of (id, name) pairs in order.
std::string BuildStringMapping(const std::vector<std::pair<int, std::string>>& pairs);

}  // namespace authoring
