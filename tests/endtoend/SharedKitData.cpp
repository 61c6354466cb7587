#include "SharedKitData.h"

#include "content_kit/KitFiles.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <system_error>
#include <vector>

namespace testkit {

namespace {

namespace fs = std::filesystem;

bool MakeKitDataDir(const std::string& projectData, const std::string& dataDir)
{
    kit::DataFiles project;
    return kit::AddProjectData(projectData, project) && kit::WriteDataDir(kit::BuildDataFiles(project), dataDir);
}

// What the kit's output depends on: this executable (the kit is linked in) and the project's
// data files, by size and time of change.
std::string KitDataKey(const std::string& projectData)
{
    std::error_code ec;
    std::string key;
    auto add = [&key, &ec](const fs::path& p) {
        key += p.string() + ':' + std::to_string(fs::file_size(p, ec)) + ':' +
               std::to_string(fs::last_write_time(p, ec).time_since_epoch().count()) + '\n';
    };
    add(fs::read_symlink("/proc/self/exe", ec));
    for (fs::recursive_directory_iterator it(projectData, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->is_regular_file(ec))
            add(it->path());
    }
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016zx", std::hash<std::string>{}(key));
    return hex;
}

// The directories and marks earlier builds made: a new one replaces them (and a half-made one).
void RemoveOlderKitData(const std::string& tmp)
{
    std::error_code ec;
    std::vector<fs::path> old;
    for (fs::directory_iterator it(tmp, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.rfind("kit-data-", 0) == 0)
            old.push_back(it->path());
    }
    for (const fs::path& p : old)
        fs::remove_all(p, ec);
}

// An exclusive lock on a file, held while the object lives.
class FileLock {
public:
    explicit FileLock(const std::string& path) : m_fd(open(path.c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0644))
    {
        if (m_fd >= 0 && flock(m_fd, LOCK_EX) != 0) {
            close(m_fd);
            m_fd = -1;
        }
    }
    ~FileLock()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    bool Held() const { return m_fd >= 0; }

private:
    int m_fd;
};

} // namespace

bool WriteKitDataDir(const std::string& projectData, const std::string& dataDir)
{
    const char* tmp = std::getenv("REEF_TEST_TMP");
    std::error_code ec;
    if (!tmp || (!fs::create_directories(tmp, ec) && ec))
        return MakeKitDataDir(projectData, dataDir);
    const std::string shared = std::string(tmp) + "/kit-data-" + KitDataKey(projectData);
    const std::string done = shared + ".done";
    {
        FileLock lock(std::string(tmp) + "/kit-data.lock");
        if (!lock.Held())
            return MakeKitDataDir(projectData, dataDir);
        // The mark is written last: a run that died half-way leaves a directory without it.
        if (!fs::exists(done)) {
            RemoveOlderKitData(tmp);
            if (!MakeKitDataDir(projectData, shared) || !std::ofstream(done))
                return false;
        }
    }
    fs::copy(shared, dataDir, fs::copy_options::recursive, ec);
    return !ec;
}

} // namespace testkit
