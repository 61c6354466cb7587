#pragma once
// Which downloaded patch packs lie over which pack: owner pack name to the ordered list of
// its patch file names. Filled from the file list on the HTTP service thread, read by the
// pack opener on the game and loading threads.
#include "base/utils/kqvString.h"

#include <map>
#include <mutex>
#include <vector>

class PatchFileManager {
public:
    using NameList = std::vector<kqv::string_t<32>>;

    // Appends a patch to its owner's list; false (logged) when either is not a plain file name.
    bool AddPatchFile(const char* owner, const char* patch);
    // How many patches the owner has; 0 for an unknown owner.
    int GetPatchFileListSizeByName(const char* name) const;
    // A copy of the owner's list (empty for an unknown owner).
    NameList getPatchFileListByName(const char* name) const;
    void Clear();

private:
    mutable std::mutex m_mutex;
    std::map<kqv::string_t<32>, NameList> m_lists;
};
