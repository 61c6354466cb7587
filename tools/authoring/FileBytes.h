#pragma once
#include <string>

namespace authoring {

// Writes bytes to a file, creating parent directories; returns false on failure.
bool WriteFileBytes(const std::string& path, const std::string& bytes);
// Reads a whole file; empty when it cannot be read.
std::string ReadFileBytes(const std::string& path);

} // namespace authoring
