#pragma once
// Files for the loading thread read from one folder of the test's disk: set the folder, then
// hand `OpenFolderLoadingFile` to the loading thread as its opener.
#include "Common/thread/CLoadingThread.h"
#include "support/TempDir.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>

namespace testkit {

inline std::string& LoadingFolder()
{
    static std::string root;
    return root;
}

class FolderLoadingFile : public ILoadingFile {
public:
    explicit FolderLoadingFile(std::string bytes) : m_bytes(std::move(bytes)) {}
    long getSize() const override { return (long)m_bytes.size(); }
    int read(void* buffer, int size) override
    {
        const int n = std::min(size, (int)m_bytes.size());
        std::memcpy(buffer, m_bytes.data(), (size_t)n);
        return n;
    }
    void release() override { delete this; }

private:
    std::string m_bytes;
};

inline ILoadingFile* OpenFolderLoadingFile(const char* path, int)
{
    const std::string file = LoadingFolder() + "/" + path;
    if (!std::filesystem::exists(file))
        return nullptr;
    return new FolderLoadingFile(ReadFileBytes(file));
}

} // namespace testkit
