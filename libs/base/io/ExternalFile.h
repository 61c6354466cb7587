#pragma once
// Files the client creates at run time (downloaded pictures, screenshots), kept in the
// application's storage directories: loose, or appended to a small growing archive
// (name + ".pck" for the data, name + ".idx" for the index) that is emptied when full.
#include <cstdint>
#include <string>
#include <vector>

enum EX_FILE_TYPE {
    EX_FILE_DOCUMENTS = 0,
    EX_FILE_CACHES = 1,
    EX_FILE_TMP = 2,
    EX_FILE_TYPE_NUM = 3,
};

// One archive entry.
struct _FileItem {
    uint32_t pos = 0;         // data position in the ".pck" file
    uint32_t size = 0;        // data size in bytes
    uint32_t nameOffset = 0;  // offset of the name in the index's name buffer
    uint32_t hash = 0;        // hashStringSimple of the name as written
};

// The index of one archive, sorted by hash.
class FileItemMap {
public:
    FileItemMap();
    ~FileItemMap();
    FileItemMap(const FileItemMap&) = delete;
    FileItemMap& operator=(const FileItemMap&) = delete;

    // Adds an entry (position and size of `item`) under `name`.
    void AddFileItem(_FileItem item, const char* name);
    // The entry stored under `name`, or null.
    const _FileItem* Find(const char* name) const;
    const char* GetName(const _FileItem& item) const;

    bool Empty() const { return m_items.empty(); }
    size_t Count() const { return m_items.size(); }
    const std::vector<_FileItem>& Items() const { return m_items; }
    // Forgets every entry and name.
    void Clear();

    // Set when the index file on disk was refused as corrupt: it is not read again, and the next
    // write starts the archive afresh.
    bool m_refused = false;
    // Set once the index file was looked for and read, or found absent: an empty archive is not
    // looked for again on every lookup. Clear() forgets it.
    bool m_probed = false;

private:
    std::vector<_FileItem> m_items;
    char* m_names = nullptr;
    uint32_t m_namesUsed = 0;
    uint32_t m_namesCapacity = 0;
};

// Directory prefixes per type ("../Documents/", "../Library/Caches/", "../tmp/" until set).
extern std::string s_exFileDirectory[EX_FILE_TYPE_NUM];
// Points a directory type at a directory; a missing trailing '/' is added.
void SetExFileDirectory(EX_FILE_TYPE type, const char* directory);

// An archive's data file is emptied before it would reach this many bytes.
constexpr uint32_t EX_FILE_ARCHIVE_LIMIT = 20000000;
void SetExFileArchiveLimit(uint32_t bytes);
uint32_t GetExFileArchiveLimit();

bool IsExFileExist(const char* name, EX_FILE_TYPE type, const char* archive = nullptr, FileItemMap* index = nullptr);
bool LoadExFile(const char* name, std::string& data, EX_FILE_TYPE type, const char* archive = nullptr,
                FileItemMap* index = nullptr);
bool WriteExFile(const char* name, const std::string& data, EX_FILE_TYPE type, const char* archive = nullptr,
                 FileItemMap* index = nullptr);
void GetExFullFilePath(const char* name, std::string& path, EX_FILE_TYPE type);
// The first type whose prefix starts `path` (the rest goes to `name`), or -1.
int GetExFileType(const char* path, std::string* name);
// Creates the missing directories of `path` at each '/' from position `first` on.
bool MyCreateDirectory(const char* path, int first);
// Loads an archive's index file into an empty index; a corrupt file leaves it empty and refused.
bool readPackFileIndexMap(EX_FILE_TYPE type, const char* archive, FileItemMap* index);
