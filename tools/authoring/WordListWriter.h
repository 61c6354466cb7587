#pragma once
// Writer of the word lists "strings/dirtyword.bin" and "strings/nameword.bin": a count, byte
// offsets into the text area, and the words as zero-terminated UTF-16LE.
#include <string>
#include <vector>

namespace authoring {

std::string BuildWordList(const std::vector<std::u16string>& words);
// Words given as UTF-8 (characters up to U+FFFF).
std::string BuildWordListUtf8(const std::vector<std::string>& words);

}  // namespace authoring
