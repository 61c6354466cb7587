#pragma once
#include <string>

namespace testkit {

// A fresh directory for one test, removed with everything in it when the object dies.
// Lives under $REEF_TEST_TMP (set by ctest) or the system temporary directory.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return m_path; }
    // path() + "/" + name
    std::string file(const std::string& name) const;

private:
    std::string m_path;
};

// Writes bytes to a file, creating parent directories; returns false on failure.
bool WriteFileBytes(const std::string& path, const std::string& bytes);
// Reads a whole file; empty when it cannot be read.
std::string ReadFileBytes(const std::string& path);

} // namespace testkit
