/*
 * Reads a pack's directory once at construction and afterwards turns entries into engine file
 * objects, either from memory or as a window onto the pack. All reading goes through packReader,
 * whose callback locks the reader's mutex around each seek and read. EngPackPatch merges the
 * directories of further packs into its own table, marks the merged entries by a negative offset
 * and passes the opening of those on to the patch that holds them.
 */
#include "Game/engine_ext/CPackReader.h"
#include "base/thread/Logger.h"

namespace eng {
namespace io {

namespace {

// Ties the lock to a scope, so that early returns release the mutex as well. Copying is barred
// because a second guard would unlock a mutex locked only once.
class MutexGuard {
public:
    explicit MutexGuard(pthread_mutex_t& m) : m_m(m) { pthread_mutex_lock(&m_m); }
    ~MutexGuard() { pthread_mutex_unlock(&m_m); }
    MutexGuard(const MutexGuard&) = delete;
    MutexGuard& operator=(const MutexGuard&) = delete;

private:
    pthread_mutex_t& m_m;
};

} // namespace

CPackReader::CPackReader(const char* path, bool, bool)
{
    // The mutex has to exist before scan runs, since scan reads through the callback that locks
    // it.
    pthread_mutex_init(&m_mutex, nullptr);
    m_file = createReadFile(path);
    scan();
}

CPackReader::CPackReader(IReadFile* file, bool, bool) : m_file(file)
{
    pthread_mutex_init(&m_mutex, nullptr);
    // The destructor drops m_file whichever constructor ran, so a file passed in needs a reference
    // of its own here.
    if (m_file)
        m_file->grab();
    scan();
}

CPackReader::~CPackReader()
{
    if (m_file)
        m_file->drop();
    pthread_mutex_destroy(&m_mutex);
}

packfmt::ReadAt CPackReader::packReader()
{
    // The callback captures this and must not outlive the reader. It returns the bytes actually
    // read: 0 when the seek fails, fewer than asked when the file ends early.
    return [this](long offset, void* buffer, size_t size) -> long {
        MutexGuard lock(m_mutex);
        if (!m_file->seek(offset, false))
            return 0;
        long done = 0;
        while (size > 0) {
            // The count passed to read is 32 bits and its result is signed, so large requests are
            // split: 2.5 GiB is read as 1, 1 and 0.5 GiB.
            const u32 chunk = size > (1u << 30) ? (1u << 30) : static_cast<u32>(size);
            const s32 n = m_file->read(static_cast<char*>(buffer) + done, chunk);
            if (n <= 0)
                break;
            done += n;
            size -= static_cast<size_t>(n);
        }
        return done;
    };
}

void CPackReader::scan()
{
    if (!m_file)
        return;
    packfmt::Directory dir;
    packfmt::scan(m_file->getSize(), packReader(), packfmt::Flavor::Engine, dir);
    m_count = dir.count;
    m_compressed = dir.compressed;
    m_entries = std::move(dir.entries);
    m_names = std::move(dir.names);
}

int CPackReader::findFile(const char* name) const
{
    return packfmt::find(m_entries, name);
}

const SPackFileEntry* CPackReader::getFileInfo(int index) const
{
    if (index < 0 || index >= getFileCount())
        return nullptr;
    return &m_entries[static_cast<size_t>(index)];
}

IReadFile* CPackReader::openFile(int index)
{
    const SPackFileEntry* e = getFileInfo(index);
    // A negative offset marks an entry whose data lies in a patch pack, so there is nothing to
    // read for it in this file.
    if (!e || !m_file || e->offset < 0)
        return nullptr;
    // This must run before the Window case takes the lock: openEntry is handed the callback that
    // locks the same mutex, and a default mutex must not be locked twice by one thread.
    const packfmt::EntryData d = packfmt::openEntry(packReader(), m_file->getSize(), *e, e->name);
    switch (d.kind) {
    case packfmt::EntryData::Memory:
        return createMemoryReadFile(d.data, d.size, e->name, true);
    case packfmt::EntryData::Window: {
        // The window reads through its own clone of the pack from the position it finds.
        MutexGuard lock(m_mutex);
        if (!m_file->seek(d.start, false))
            return nullptr;
        return createLimitReadFile(e->name, m_file, d.size);
    }
    default:
        return nullptr;
    }
}

IReadFile* CPackReader::openFile(const char* name)
{
    const int index = findFile(name);
    return index < 0 ? nullptr : openFile(index);
}

EngPackPatch::EngPackPatch(const char* path, bool ignoreCase, bool ignorePaths)
    : CPackReader(path, ignoreCase, ignorePaths)
{
}

EngPackPatch::~EngPackPatch()
{
    for (CPackReader* p : m_patches)
        p->drop();
}

bool EngPackPatch::addPackPatchFile(const char* path, bool ignoreCase, bool ignorePaths)
{
    IReadFile* file = createReadFile(path);
    if (!file)
        return false;
    auto* patch = new CPackReader(file, ignoreCase, ignorePaths);
    // The patch reader took its own reference, so giving this one up leaves it as the sole holder
    // from here.
    file->drop();
    // A merged entry has room for a 15-bit patch number and a 16-bit entry index, as openFile
    // unpacks them, so both counts are checked before anything is merged.
    if (m_patches.size() >= packfmt::kMaxPatches || static_cast<uint32_t>(patch->getFileCount()) > packfmt::kMaxEntries) {
        LOG_E("Patch %s cannot be merged (%d entries, %zu patches)", path, patch->getFileCount(), m_patches.size());
        patch->drop();
        return false;
    }
    // Taken before the push, so k is the position the patch gets in m_patches. Patches must keep
    // their positions, because merged entries refer to them by number.
    const uint32_t k = static_cast<uint32_t>(m_patches.size());
    m_patches.push_back(patch);
    std::vector<SPackFileEntry> table;
    table.reserve(static_cast<size_t>(patch->getFileCount()));
    for (int i = 0; i < patch->getFileCount(); ++i)
        table.push_back(*patch->getFileInfo(i));
    packfmt::mergePatch(m_entries, table, k);
    return true;
}

IReadFile* EngPackPatch::openFile(const char* name)
{
    const int index = findFile(name);
    if (index < 0)
        return nullptr;
    const SPackFileEntry& e = m_entries[static_cast<size_t>(index)];
    if (e.offset >= 0)
        return CPackReader::openFile(index);
    // The sign bit marks a patch entry, the next 15 bits give the patch and the low 16 bits the
    // entry in it: 0x80020005 means entry 5 of patch 2.
    const size_t k = (static_cast<uint32_t>(e.offset) >> 16) & 0x7FFF;
    const int i = static_cast<int>(static_cast<uint32_t>(e.offset) & 0xFFFF);
    if (k >= m_patches.size())
        return nullptr;
    return m_patches[k]->openFile(i);
}

} // namespace io
} // namespace eng
