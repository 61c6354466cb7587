/*
 * Makes a randomly named directory under the base folder and deletes it again on destruction.
 */
#include "support/TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <random>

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
        // create_directory returns false if the name already exists, so the loop draws another
        // number.
        if (fs::create_directory(p)) {
            m_path = p.string();
            break;
        }
    }
}

TempDir::~TempDir()
{
    // With an error code, remove_all reports a failed deletion there instead of throwing from the
    // destructor.
    std::error_code ec;
    fs::remove_all(m_path, ec);
}

std::string TempDir::file(const std::string& name) const { return m_path + "/" + name; }

} // namespace testkit
