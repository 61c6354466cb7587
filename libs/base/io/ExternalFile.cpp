/*
 * Stores named files either loose under a per-type base directory or as entries of an archive, a
 * pair of files ending in .pck (data) and .idx (records). Archive calls work through a FileItemMap
 * supplied by the caller, which is filled from the .idx on first use and then answers lookups from
 * memory. A write appends the data first and its record second, then updates the map, so the map
 * must stay paired with one type and archive. The directory table and the archive size limit are
 * shared by all calls.
 */
#include "base/io/ExternalFile.h"

#include "base/io/AtomicFile.h"

#include "base/thread/Logger.h"
#include "base/utils/StringUtils.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

std::string s_exFileDirectory[EX_FILE_TYPE_NUM] = {"../Documents/", "../Library/Caches/", "../tmp/"};

namespace {

// Paths were built in a buffer of this size; longer ones are refused.
constexpr size_t kPathBuffer = 512;
// An index record with its name must fit the same buffer.
constexpr uint32_t kMaxNameField = kPathBuffer - 12;
// The index of a 20 MB archive of tiny entries stays far below this.
constexpr long kMaxIndexFile = 64L * 1024 * 1024;

std::atomic<uint32_t> s_archiveLimit{EX_FILE_ARCHIVE_LIMIT};

// Guards indexing into s_exFileDirectory, which has EX_FILE_TYPE_NUM slots.
bool ValidType(EX_FILE_TYPE type) { return type >= 0 && type < EX_FILE_TYPE_NUM; }

// Paths are plain concatenation, which relies on the stored directory ending in a slash. A result
// of 511 bytes passes and 512 is refused; out has been overwritten by then, so use it only on
// true.
bool BuildPath(EX_FILE_TYPE type, const char* name, const char* suffix, std::string& out)
{
    if (!ValidType(type) || !name)
        return false;
    out = s_exFileDirectory[type];
    out += name;
    if (suffix)
        out += suffix;
    return out.size() < kPathBuffer;
}

// Rounds up to a multiple of 4 with at least one byte left for the terminator: length 3 gives 4,
// while length 4 gives 8.
uint32_t NameField(size_t len) { return uint32_t((len & ~size_t(3)) + 4); }

// Least significant byte first whatever the host's byte order, so 0x0102 is stored as 02 01 00 00.
// GetU32 reverses it.
void PutU32(std::string& s, uint32_t v)
{
    char b[4] = {char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char((v >> 24) & 0xFF)};
    s.append(b, 4);
}

// The top byte is widened first because shifting a promoted int by 24 could reach its sign bit.
uint32_t GetU32(const unsigned char* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }

// Reads into a local string and swaps at the end, so out keeps its old content on failure. A file
// larger than cap fails before any memory is reserved for it.
bool ReadWholeFile(const std::string& path, std::string& out, long cap)
{
    FILE* f = fopen(path.c_str(), "rb");
    if (!f)
        return false;
    bool ok = fseek(f, 0, SEEK_END) == 0;
    long size = ok ? ftell(f) : -1;
    ok = ok && size >= 0 && size <= cap && fseek(f, 0, SEEK_SET) == 0;
    std::string data;
    if (ok) {
        data.resize(size_t(size));
        ok = size == 0 || fread(data.data(), 1, data.size(), f) == data.size();
    }
    fclose(f);
    if (ok)
        out.swap(data);
    return ok;
}

bool WriteAll(FILE* f, const void* p, size_t n) { return n == 0 || fwrite(p, 1, n, f) == n; }

// Writes through a temporary file in the same directory and renames it over the target, so a
// failed write leaves the previous file (or none) in place.
bool WriteLooseFile(const std::string& path, const std::string& data)
{
    if (fileio::WriteFileAtomically(path, data, false, false))
        return true;
    LOG_E("write file error!");
    return false;
}

}  // namespace

void SetExFileDirectory(EX_FILE_TYPE type, const char* directory)
{
    if (!ValidType(type) || !directory)
        return;
    // The slash added here is what lets BuildPath append a name directly: "cache" becomes
    // "cache/".
    std::string d = directory;
    if (!d.empty() && d.back() != '/')
        d += '/';
    s_exFileDirectory[type] = d;
}

// Takes effect at the next archive write. Lowering it below an archive's present size makes that
// write start the archive over.
void SetExFileArchiveLimit(uint32_t bytes) { s_archiveLimit = bytes; }
uint32_t GetExFileArchiveLimit() { return s_archiveLimit; }

// ---- FileItemMap ----

FileItemMap::FileItemMap() = default;

FileItemMap::~FileItemMap() { free(m_names); }

// Keeps the name buffer for reuse and allows the index to be read from disk again. m_refused is
// left alone; WriteExFile resets it once a new record is stored.
void FileItemMap::Clear()
{
    m_items.clear();
    m_namesUsed = 0;
    m_probed = false;
}

// The caller supplies pos and size; nameOffset and hash are filled in here. Names are held as
// offsets because realloc may move the buffer.
void FileItemMap::AddFileItem(_FileItem item, const char* name)
{
    if (!name)
        name = "";
    size_t len = strlen(name);
    uint32_t field = NameField(len);
    uint64_t needed = uint64_t(m_namesUsed) + field;
    if (needed > m_namesCapacity) {
        // Growing to at least twice the need keeps reallocations rare: an empty buffer taking an
        // 8-byte field gets 16 bytes.
        uint64_t cap = std::max<uint64_t>(uint64_t(m_namesCapacity) * 2, needed * 2);
        char* grown = static_cast<char*>(realloc(m_names, size_t(cap)));
        if (!grown)
            return;
        m_names = grown;
        m_namesCapacity = uint32_t(cap);
    }
    memset(m_names + m_namesUsed, 0, field);
    memcpy(m_names + m_namesUsed, name, len);
    item.nameOffset = m_namesUsed;
    item.hash = hashStringSimple(name);
    m_namesUsed += field;
    // Keeps the items sorted by hash, as Find's binary search requires. An equal hash goes after
    // the existing ones, so the earliest of two identical names is the one found.
    auto at = std::upper_bound(m_items.begin(), m_items.end(), item.hash,
                               [](uint32_t h, const _FileItem& e) { return h < e.hash; });
    m_items.insert(at, item);
}

const char* FileItemMap::GetName(const _FileItem& item) const
{
    return item.nameOffset < m_namesUsed ? m_names + item.nameOffset : "";
}

// Different names can share a hash, so every item in the equal-hash run is compared by name,
// ignoring case. The returned pointer goes into the vector and is valid only until the map is next
// changed.
const _FileItem* FileItemMap::Find(const char* name) const
{
    if (!name)
        return nullptr;
    uint32_t h = hashStringSimple(name);
    auto it = std::lower_bound(m_items.begin(), m_items.end(), h,
                               [](const _FileItem& e, uint32_t v) { return e.hash < v; });
    for (; it != m_items.end() && it->hash == h; ++it)
        if (strcasecmp(GetName(*it), name) == 0)
            return &*it;
    return nullptr;
}

// ---- paths and directories ----

void GetExFullFilePath(const char* name, std::string& path, EX_FILE_TYPE type)
{
    // Unlike BuildPath, this sets no length limit, and an invalid type yields the name alone.
    path = ValidType(type) ? s_exFileDirectory[type] : std::string();
    if (name)
        path += name;
}

int GetExFileType(const char* path, std::string* name)
{
    if (!path)
        return -1;
    // The first matching directory in type order wins. With the default table, "../tmp/a/b.txt"
    // gives 2 and the name "a/b.txt"; without a match, name stays untouched.
    for (int t = 0; t < EX_FILE_TYPE_NUM; ++t) {
        const std::string& prefix = s_exFileDirectory[t];
        if (strncmp(path, prefix.c_str(), prefix.size()) == 0) {
            if (name)
                *name = path + prefix.size();
            return t;
        }
    }
    return -1;
}

// Creates the directories that end at a slash from index first onwards; a last part without a
// slash is taken as the file name. For "../tmp/a/b.txt" with first 7, only "../tmp/a" is checked
// and created.
bool MyCreateDirectory(const char* path, int first)
{
    if (!path)
        return false;
    size_t len = strlen(path);
    if (len > 1024)
        return false;
    std::string p(path, len);
    for (size_t i = first > 0 ? size_t(first) : 0; i < len; ++i) {
        if (p[i] != '/' || i == 0)
            continue;
        // Cuts the string temporarily so that access and mkdir see just the path up to this slash.
        p[i] = '\0';
        if (access(p.c_str(), F_OK) != 0) {
            if (errno != ENOENT && errno != ENOTDIR)
                return false;
            // EEXIST is accepted because another thread or process may create the directory after
            // the access check.
            if (mkdir(p.c_str(), 0775) != 0 && errno != EEXIST)
                return false;
        }
        p[i] = '/';
    }
    return true;
}

// ---- archives ----

bool readPackFileIndexMap(EX_FILE_TYPE type, const char* archive, FileItemMap* index)
{
    // Loading happens only into an empty map. m_probed saves a disk read on each lookup when the
    // archive is absent or empty, and m_refused keeps a bad index from being parsed again.
    if (!index || !archive || !index->Empty() || index->m_refused || index->m_probed)
        return false;
    std::string idxPath, pckPath;
    if (!BuildPath(type, archive, ".idx", idxPath) || !BuildPath(type, archive, ".pck", pckPath))
        return false;
    std::string raw;
    if (!ReadWholeFile(idxPath, raw, kMaxIndexFile)) {
        if (access(idxPath.c_str(), F_OK) == 0) {
            LOG_E("external archive index %s cannot be read", idxPath.c_str());
            // The index exists but is unusable, so the next WriteExFile that gets as far as
            // opening the data file restarts the archive.
            index->m_refused = true;
        } else {
            index->m_probed = true;
        }
        return false;
    }
    struct stat st {};
    // A missing data file counts as zero bytes, which refuses any record that points at data.
    uint64_t dataSize = stat(pckPath.c_str(), &st) == 0 ? uint64_t(st.st_size) : 0;

    // Every record is checked before any is taken: one bad record refuses the whole index.
    const auto* p = reinterpret_cast<const unsigned char*>(raw.data());
    size_t n = raw.size(), at = 0;
    bool ok = true;
    while (ok && at < n) {
        if (n - at < 16) {
            ok = false;
            break;
        }
        uint32_t pos = GetU32(p + at), size = GetU32(p + at + 4), field = GetU32(p + at + 8);
        // The 16-byte check above keeps n - at - 12 from wrapping. The zero byte required inside
        // the field stops AddFileItem's strlen from running past it, and the 64-bit sum keeps pos
        // + size from wrapping. A name of 5 bytes has field 8 and a record of 20 bytes.
        ok = field >= 4 && field % 4 == 0 && field <= kMaxNameField && field <= n - at - 12 &&
             memchr(p + at + 12, 0, field) != nullptr && uint64_t(pos) + size <= dataSize;
        at += 12 + size_t(field);
    }
    if (!ok) {
        LOG_E("external archive index %s is corrupt; the archive starts afresh", idxPath.c_str());
        index->m_refused = true;
        return false;
    }
    for (at = 0; at < n;) {
        _FileItem item;
        item.pos = GetU32(p + at);
        item.size = GetU32(p + at + 4);
        uint32_t field = GetU32(p + at + 8);
        index->AddFileItem(item, reinterpret_cast<const char*>(p + at + 12));
        at += 12 + size_t(field);
    }
    index->m_probed = true;
    return true;
}

bool IsExFileExist(const char* name, EX_FILE_TYPE type, const char* archive, FileItemMap* index)
{
    if (!name)
        return false;
    // With an archive, only the index decides; a loose file of the same name is not looked for.
    if (archive && index) {
        if (index->Empty())
            readPackFileIndexMap(type, archive, index);
        return index->Find(name) != nullptr;
    }
    std::string path;
    if (!BuildPath(type, name, nullptr, path))
        return false;
    FILE* f = fopen(path.c_str(), "rb");
    if (!f)
        return false;
    fclose(f);
    return true;
}

bool LoadExFile(const char* name, std::string& data, EX_FILE_TYPE type, const char* archive, FileItemMap* index)
{
    if (!name)
        return false;
    if (!(archive && index)) {
        std::string path;
        if (!BuildPath(type, name, nullptr, path))
            return false;
        return ReadWholeFile(path, data, 0x7FFFFFFFL);
    }
    if (index->Empty())
        readPackFileIndexMap(type, archive, index);
    const _FileItem* item = index->Find(name);
    std::string pckPath;
    if (!item || !BuildPath(type, archive, ".pck", pckPath))
        return false;
    FILE* f = fopen(pckPath.c_str(), "rb");
    if (!f)
        return false;
    struct stat st {};
    // The range is checked again against the open file, since the data file may have changed after
    // the index was loaded.
    bool ok = fstat(fileno(f), &st) == 0 && uint64_t(item->pos) + item->size <= uint64_t(st.st_size) &&
              fseek(f, long(item->pos), SEEK_SET) == 0;
    std::string bytes;
    if (ok) {
        bytes.resize(item->size);
        ok = item->size == 0 || fread(bytes.data(), 1, bytes.size(), f) == bytes.size();
    }
    fclose(f);
    if (!ok) {
        LOG_E("external archive %s: entry %s lies outside the data file", pckPath.c_str(), name);
        return false;
    }
    // Reached only after a full read, so a failed load leaves the caller's data as it was.
    data.swap(bytes);
    return true;
}

bool WriteExFile(const char* name, const std::string& data, EX_FILE_TYPE type, const char* archive, FileItemMap* index)
{
    if (!name)
        return false;
    if (!(archive && index)) {
        std::string path;
        if (!BuildPath(type, name, nullptr, path))
            return false;
        // The result can be ignored: if a directory is still missing, the write itself fails.
        MyCreateDirectory(path.c_str(), int(s_exFileDirectory[type].size()));
        return WriteLooseFile(path, data);
    }

    std::string pckPath, idxPath;
    size_t nameLen = strlen(name);
    if (!BuildPath(type, archive, ".pck", pckPath) || !BuildPath(type, archive, ".idx", idxPath) ||
        NameField(nameLen) > kMaxNameField)
        return false;
    if (index->Empty())
        readPackFileIndexMap(type, archive, index);
    // The new data is not compared or stored in this case, so true means only that the name is
    // present.
    if (index->Find(name))
        return true;  // an entry is never replaced

    const uint32_t limit = s_archiveLimit;
    // Data is padded to a multiple of 4 in the file, while the record keeps the true size: 5 bytes
    // occupy 8 and are read back as 5.
    const uint64_t padded = (uint64_t(data.size()) + 3) & ~uint64_t(3);
    // Refused before any file is opened, because an entry too big even for an empty archive would
    // otherwise cause a pointless restart.
    if (padded >= limit) {
        LOG_E("external archive %s: entry %s of %zu bytes does not fit", pckPath.c_str(), name, data.size());
        return false;
    }
    FILE* f = fopen(pckPath.c_str(), "ab+");
    if (!f)
        return false;
    long end = fseek(f, 0, SEEK_END) == 0 ? ftell(f) : -1;
    // Reaching the limit counts as full: with a limit of 100 and 92 bytes used, a 5-byte entry
    // pads to 8 and restarts the archive. All earlier entries are then discarded.
    bool restart = index->m_refused || end < 0 || uint64_t(end) + padded >= limit;
    if (restart) {
        fclose(f);
        f = fopen(pckPath.c_str(), "wb");
        if (!f)
            return false;
        index->Clear();
        end = 0;
    }
    static const char zeros[4] = {0, 0, 0, 0};
    bool ok = WriteAll(f, data.data(), data.size()) && WriteAll(f, zeros, size_t(padded - data.size()));
    if (fclose(f) != 0)
        ok = false;
    if (!ok) {
        LOG_E("external archive %s: write failed", pckPath.c_str());
        return false;
    }

    // Built only after the data file has closed without error, so a failed data write adds no
    // record.
    std::string record;
    PutU32(record, uint32_t(end));
    PutU32(record, uint32_t(data.size()));
    uint32_t field = NameField(nameLen);
    PutU32(record, field);
    record.append(name, nameLen);
    record.append(field - nameLen, '\0');
    // A restart must also truncate the index, since its old records describe data that is gone.
    FILE* fi = fopen(idxPath.c_str(), restart ? "wb" : "ab+");
    if (!fi)
        return false;
    ok = WriteAll(fi, record.data(), record.size());
    if (fclose(fi) != 0)
        ok = false;
    if (!ok) {
        LOG_E("external archive %s: index write failed", idxPath.c_str());
        return false;
    }
    // Cleared only once the record is written, so a refused archive whose index write failed is
    // restarted by the next write.
    index->m_refused = false;
    _FileItem item;
    item.pos = uint32_t(end);
    item.size = uint32_t(data.size());
    index->AddFileItem(item, name);
    return true;
}
