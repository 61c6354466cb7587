#pragma once
#include <string>

namespace platform {

// Where the client finds its resources and keeps the player's files. Every directory it
// hands out ends in '/'.
//   resources: "data/" beside the executable unless given (--data DIR)
//   user:      $XDG_DATA_HOME/reef, else $HOME/.local/share/reef, unless given (--user DIR)
//              with documents/, caches/ and tmp/ below it, each made when first asked for.
class PlatformPaths {
public:
    // Empty arguments take the defaults. Makes the user directory; false (logged) when there
    // is none to be had or it cannot be made. A missing resource directory is only logged.
    bool Init(const std::string& resourceDir = std::string(), const std::string& userDir = std::string());

    const std::string& ResourceDir() const { return m_resourceDir; }
    const std::string& UserDir() const { return m_userDir; }
    // Made on demand; an empty string (logged) when the directory cannot be made.
    std::string DocumentsDir() const { return SubDir("documents"); }
    std::string CachesDir() const { return SubDir("caches"); }
    std::string TmpDir() const { return SubDir("tmp"); }

    // The directory of the running executable, without a trailing '/'; empty if unknown.
    static std::string ExecutableDir();
    // The default user directory for the given environment values (either may be null);
    // empty when neither gives an absolute path.
    static std::string DefaultUserDir(const char* xdgDataHome, const char* home);
    // Makes dir and its parents; true when it exists as a directory afterwards.
    static bool MakeDirs(const std::string& dir);
    // dir with exactly one trailing '/' (a lone "/" stays as it is); empty stays empty.
    static std::string WithSlash(const std::string& dir);

private:
    std::string SubDir(const char* name) const;

    std::string m_resourceDir;
    std::string m_userDir;
};

} // namespace platform
