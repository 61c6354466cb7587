#include "Game/game/PatchFileManager.h"

#include "base/thread/Logger.h"
#include "base/utils/StringUtils.h"

bool PatchFileManager::AddPatchFile(const char* owner, const char* patch)
{
    if (!IsPlainFileName(owner) || !IsPlainFileName(patch)) {
        LOG_E("patch %s of %s refused: not a plain file name", patch ? patch : "", owner ? owner : "");
        return false;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    m_lists[owner].push_back(patch);
    return true;
}

int PatchFileManager::GetPatchFileListSizeByName(const char* name) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = name ? m_lists.find(name) : m_lists.end();
    return it == m_lists.end() ? 0 : int(it->second.size());
}

PatchFileManager::NameList PatchFileManager::getPatchFileListByName(const char* name) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = name ? m_lists.find(name) : m_lists.end();
    return it == m_lists.end() ? NameList() : it->second;
}

void PatchFileManager::Clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_lists.clear();
}
