/*
 * Turns an engine file name into an open stream: resolve computes the path from the static working
 * directory and name map, and open passes it to fopen and wraps the stream in a counted handle. An
 * empty path serves as the "no name" result between the two.
 */
#include "eng/io/CFileOpener.h"

#include <cstring>

#include <sys/stat.h>

namespace eng {
namespace io {

char CFileOpener::WorkingDirectory[CFileOpener::WORKING_DIRECTORY_SIZE] = {};
std::map<std::string, std::string> CFileOpener::ObfuscationMap;

void CFileOpener::setWorkingDirectory(const char* dir)
{
    // Zeroing first and copying at most 1023 bytes keeps the text terminated; a longer path is
    // cut.
    std::memset(WorkingDirectory, 0, sizeof(WorkingDirectory));
    if (dir)
        std::strncpy(WorkingDirectory, dir, sizeof(WorkingDirectory) - 1);
}

std::string CFileOpener::resolve(const char* name, bool* headerScrambled)
{
    bool scrambled = false;
    std::string path = name ? name : "";
    const size_t wdLen = std::strlen(WorkingDirectory);

    if (!ObfuscationMap.empty() && !path.empty()) {
        const char* key = path.c_str();
        if (key[0] == '.' && (key[1] == '/' || key[1] == '\\'))
            key += 2;
        // Map keys are relative, so the working directory is stripped first. With "/game" set,
        // "/game/gfx\a.png" loses "/game", then the separator, and is looked up as "gfx/a.png".
        if (wdLen > 0 && std::strncmp(key, WorkingDirectory, wdLen) == 0) {
            key += wdLen;
            const char last = WorkingDirectory[wdLen - 1];
            if (last != '/' && last != '\\' && *key)
                ++key;
        }
        std::string lookup(key);
        for (char& c : lookup)
            if (c == '\\')
                c = '/';
        auto it = ObfuscationMap.find(lookup);
        if (it != ObfuscationMap.end()) {
            path = it->second;
            scrambled = true;
        }
    }

    // This also applies to a path taken from the map, so stored paths may be relative. Names with
    // a ':' or a leading '/' stay as they are.
    if (!path.empty() && path.find(':') == std::string::npos && path[0] != '/' && wdLen > 0) {
        std::string full(WorkingDirectory);
        const char last = WorkingDirectory[wdLen - 1];
        if (last != '/' && last != '\\')
            full += '/';
        full += path;
        path.swap(full);
    }
    if (headerScrambled)
        *headerScrambled = scrambled;
    return path;
}

CFilePtr CFileOpener::open(const char* name, const char* mode)
{
    bool scrambled = false;
    const std::string path = resolve(name, &scrambled);
    if (path.empty() || !mode)
        return CFilePtr();
    FILE* f = std::fopen(path.c_str(), mode);
    if (!f)
        return CFilePtr();
    // fopen opens directories for reading; their size is meaningless to every loader.
    struct stat st;
    if (fstat(fileno(f), &st) != 0 || S_ISDIR(st.st_mode)) {
        std::fclose(f);
        return CFilePtr();
    }
    // The CFile owns the stream from here; its count starts at 0 and the handle raises it to 1.
    return CFilePtr(new CFile(f, path, scrambled));
}

} // namespace io
} // namespace eng
