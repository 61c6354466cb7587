#pragma once
// Writer of scrambled name maps (the engine's obfuscated pack-name files).
#include <cstdint>
#include <string>

namespace authoring {

// The inverse of the name-map descrambling: each byte is chosen so that the descrambler
// yields the plain byte, and the descrambler's own state step is then applied to it.
std::string ScrambleNameMap(const std::string& plain, uint8_t key);

} // namespace authoring
