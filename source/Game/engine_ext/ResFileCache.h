#pragma once
// Cache that keeps scene-database resource files loaded by name, so that models switching
// animations do not reload them. Written over a traits class that binds it to the
// resource-file manager:
//   using File = ...;                          // reference-counted (grab/drop/getReferenceCount)
//   static File* Load(const char* name);       // the manager's load(name, false, null)
//   static int Unload(const char* name);       // the manager's unload(name, false)
//   static bool AutoUnload();                  // the manager's automatic-unload switch
// CResFileCache is TResFileCache over the engine's CResFileManager; used on the game thread only.
#include <map>
#include <string>

template <class Traits>
class TResFileCache {
public:
    using File = typename Traits::File;

    TResFileCache() = default;
    TResFileCache(const TResFileCache&) = delete;
    TResFileCache& operator=(const TResFileCache&) = delete;
    virtual ~TResFileCache() { CleanAllCache(); }

    // The cached file of that name, or a newly loaded one (null when it cannot be loaded).
    // The caller gets no reference: the file stays valid while the cache holds it.
    File* AddCacheFile(const char* name)
    {
        if (!name)
            return nullptr;
        auto it = m_files.find(name);
        if (it != m_files.end())
            return it->second;
        File* file = Traits::Load(name);
        if (!file)
            return nullptr;
        file->grab();
        m_files.emplace(name, file);
        if (m_files.size() >= m_threshold) {
            // The file just added is not cleaned: the caller is about to use it.
            if (Clean(file) <= 1)
                m_threshold += m_step;
        }
        return file;
    }

    // Drops every file that only the manager and the cache reference; returns how many.
    int CleanNoNeedCache() { return Clean(nullptr); }

    // Drops every cached file.
    void CleanAllCache()
    {
        for (auto& [name, file] : m_files) {
            if (!file->drop() && file->getReferenceCount() == 1 && Traits::AutoUnload())
                Traits::Unload(name.c_str());
        }
        m_files.clear();
    }

    size_t GetCount() const { return m_files.size(); }
    unsigned GetThreshold() const { return m_threshold; }

private:
    int Clean(const File* keep)
    {
        int removed = 0;
        for (auto it = m_files.begin(); it != m_files.end();) {
            File* file = it->second;
            if (file != keep && file->getReferenceCount() == 2) {
                const std::string name = it->first;
                it = m_files.erase(it);
                file->drop(); // the manager's reference remains
                if (Traits::AutoUnload())
                    Traits::Unload(name.c_str());
                ++removed;
            } else {
                ++it;
            }
        }
        return removed;
    }

    std::map<std::string, File*> m_files;
    unsigned m_threshold = 128;
    const unsigned m_step = 32;
};
