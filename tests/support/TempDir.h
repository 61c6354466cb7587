#pragma once
#include "authoring/FileBytes.h"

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

// The kit writes and reads its files through the authoring library's helpers.
using authoring::ReadFileBytes;
using authoring::WriteFileBytes;

} // namespace testkit
