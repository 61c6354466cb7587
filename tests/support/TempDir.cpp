#include "support/TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

namespace fs = std::filesystem;

namespace testkit {

TempDir::TempDir()
{
    const char* root = std::getenv("REEF_TEST_TMP");
    fs::path base = root ? fs::path(root) : fs::temp_directory_path() / "reef-tests";
    std::random_device rd;
    for (;;) {
        fs::path p = base / ("t" + std::to_string(rd()));
        fs::create_directories(base);
        if (fs::create_directory(p)) {
            m_path = p.string();
            break;
        }
    }
}

TempDir::~TempDir()
{
    std::error_code ec;
    fs::remove_all(m_path, ec);
}

std::string TempDir::file(const std::string& name) const { return m_path + "/" + name; }

bool WriteFileBytes(const std::string& path, const std::string& bytes)
{
    std::error_code ec;
    fs::path parent = fs::path(path).parent_path();
    if (!parent.empty())
        fs::create_directories(parent, ec);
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

} // namespace testkit
