/*
 * Moves whole files between disk and byte strings in binary mode, so no newline translation
 * changes the bytes.
 */
#include "authoring/FileBytes.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace authoring {

bool WriteFileBytes(const std::string& path, const std::string& bytes)
{
    // With an error code `create_directories` does not throw; a directory that could not be made
    // shows up as the open below failing.
    std::error_code ec;
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    if (!parent.empty())
        std::filesystem::create_directories(parent, ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

std::string ReadFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

} // namespace authoring
