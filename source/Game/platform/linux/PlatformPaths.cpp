/*
 * Works out the resource and user directories and makes the player's directories on disk. Given
 * names win over the defaults, which come from the executable's place and the environment, with
 * the password database as a fallback for the home directory. Init must succeed before SubDir can
 * answer, because an empty user directory counts as not set.
 */
#include "Game/platform/linux/PlatformPaths.h"

#include "base/thread/Logger.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace platform {

namespace {
// Relative names are resolved now: the client changes its working directory later on.
std::string Absolute(const std::string& dir)
{
    std::error_code ec;
    fs::path p = fs::absolute(fs::path(dir), ec);
    if (ec)
        return dir;
    return p.lexically_normal().string();
}

std::string HomeFromPasswd()
{
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when it has no limit to report; that, or a size of 1 MiB and up, falls back
    // to 16384 bytes.
    std::vector<char> buffer(size > 0 && size < (1 << 20) ? static_cast<size_t>(size) : 16384);
    passwd entry;
    passwd* found = nullptr;
    // A user without an entry gives result 0 with found null, so both are tested. pw_dir points
    // into buffer and is copied into the returned string before buffer goes.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_dir)
        return std::string();
    return found->pw_dir;
}
} // namespace

std::string PlatformPaths::WithSlash(const std::string& dir)
{
    if (dir.empty())
        return dir;
    std::string out = dir;
    // "a//" becomes "a/", while "///" shrinks to "/" and stays so.
    while (out.size() > 1 && out.back() == '/')
        out.pop_back();
    if (out != "/")
        out += '/';
    return out;
}

std::string PlatformPaths::ExecutableDir()
{
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec || exe.empty())
        return std::string();
    return exe.parent_path().string();
}

std::string PlatformPaths::DefaultUserDir(const char* xdgDataHome, const char* home)
{
    // Both variables count only when they hold an absolute path.
    if (xdgDataHome && xdgDataHome[0] == '/')
        return WithSlash(xdgDataHome) + "reef/";
    if (home && home[0] == '/')
        return WithSlash(home) + ".local/share/reef/";
    return std::string();
}

bool PlatformPaths::MakeDirs(const std::string& dir)
{
    if (dir.empty())
        return false;
    std::error_code ec;
    fs::create_directories(fs::path(dir), ec);
    // The answer comes from this test because create_directories also returns false for a
    // directory that already exists.
    return fs::is_directory(fs::path(dir), ec);
}

bool PlatformPaths::Init(const std::string& resourceDir, const std::string& userDir)
{
    m_resourceDir.clear();
    m_userDir.clear();

    if (!resourceDir.empty()) {
        m_resourceDir = WithSlash(Absolute(resourceDir));
    } else {
        std::string exeDir = ExecutableDir();
        m_resourceDir = WithSlash((exeDir.empty() ? Absolute(".") : exeDir) + "/data");
    }
    std::error_code ec;
    if (!fs::is_directory(fs::path(m_resourceDir), ec))
        LOG_W("resource directory %s does not exist", m_resourceDir.c_str());

    std::string user;
    if (!userDir.empty()) {
        user = WithSlash(Absolute(userDir));
    } else {
        const char* home = std::getenv("HOME");
        // Declared outside the branch because home points into this string until DefaultUserDir
        // has read it.
        std::string passwdHome;
        if (!home || home[0] != '/') {
            passwdHome = HomeFromPasswd();
            home = passwdHome.c_str();
        }
        user = DefaultUserDir(std::getenv("XDG_DATA_HOME"), home);
        if (user.empty()) {
            LOG_E("no user directory: neither XDG_DATA_HOME nor HOME is an absolute path");
            return false;
        }
    }
    if (!MakeDirs(user)) {
        LOG_E("cannot make the user directory %s", user.c_str());
        return false;
    }
    // Set only once the directory exists, so a failed Init leaves it empty.
    m_userDir = user;
    LOG_I("resources in %s, user files in %s", m_resourceDir.c_str(), m_userDir.c_str());
    return true;
}

std::string PlatformPaths::SubDir(const char* name) const
{
    if (m_userDir.empty()) {
        LOG_E("user directory asked for before it was set");
        return std::string();
    }
    // m_userDir already ends in '/', so "/u/reef/" and "tmp" give "/u/reef/tmp/".
    std::string dir = m_userDir + name + "/";
    if (!MakeDirs(dir)) {
        LOG_E("cannot make %s", dir.c_str());
        return std::string();
    }
    return dir;
}

} // namespace platform
