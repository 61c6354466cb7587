/*
 * Reads whole files through a replaceable loader, or from disk while none is set. LoadCounted
 * builds on Load and also checks the entry table, so its callers can index entries without further
 * size checks.
 */
#include "Game/strings/StringFiles.h"

#include "base/io/IReadResFile.h"
#include "base/thread/Logger.h"
#include "base/thread/Mutex.h"

namespace strfiles {
namespace {
Mutex s_lock;
Loader s_loader;
}  // namespace

bool LoadFromDisk(const char* name, std::vector<unsigned char>& out)
{
    IReadResFile* file = createReadFile(name);
    if (!file) return false;
    long size = file->getSize();
    bool ok = size >= 0 && size_t(size) <= kMaxFileSize;
    if (ok) {
        out.resize(size_t(size));
        long got = 0;
        // A read may deliver less than asked, so it repeats until the size is reached; a result of
        // 0 or less ends it and the load fails.
        while (got < size) {
            int r = file->read(out.data() + got, unsigned(size - got));
            if (r <= 0) break;
            got += r;
        }
        ok = got == size;
    } else {
        LOG_E("[%s] is too large (%ld bytes)", name, size);
    }
    file->drop();
    return ok;
}

void SetLoader(Loader loader)
{
    ScopedLock<Mutex> guard(s_lock);
    s_loader = std::move(loader);
}

bool Load(const char* name, std::vector<unsigned char>& out)
{
    out.clear();
    if (!name) return false;
    Loader loader;
    {
        // The loader is copied under the lock and called after its release, so a slow read does
        // not block SetLoader.
        ScopedLock<Mutex> guard(s_lock);
        loader = s_loader;
    }
    bool ok = loader ? loader(name, out) : LoadFromDisk(name, out);
    if (ok && out.size() > kMaxFileSize) {
        LOG_E("[%s] is too large (%zu bytes)", name, out.size());
        ok = false;
    }
    if (!ok) out.clear();
    return ok;
}

bool LoadCounted(const char* name, size_t entrySize, const char* what, std::vector<unsigned char>& out,
                 uint32_t& count)
{
    count = 0;
    if (!Load(name, out)) return false;
    if (out.size() < 4) {
        LOG_E("[%s] too short", name);
        return false;
    }
    // Kept in 64 bits: 0x40000000 entries of 4 bytes would wrap to 0 in 32 bits and pass the
    // check.
    const uint64_t n = Get32(out.data());
    if (4 + n * entrySize > out.size()) {
        LOG_E("[%s] %llu %s do not fit", name, (unsigned long long)n, what);
        return false;
    }
    count = uint32_t(n);
    return true;
}

}  // namespace strfiles
