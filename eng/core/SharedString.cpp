/*
 * Keeps one counted entry per distinct text, so that equal strings share storage. Lookups go
 * through a hash table of entry pointers under one mutex; a miss can create an entry, and the
 * release that drops the last reference removes it from the table and frees it. The empty text has
 * a permanent entry of its own outside the table. The table can be dropped by the exit step while
 * entries live on, and is made again on the next need.
 */
#include "eng/core/SharedString.h"

#include "eng/core/InitStep.h"
#include "eng/os/Printer.h"

#include <mutex>
#include <new>
#include <unordered_set>

namespace eng {
namespace core {
namespace detail {

namespace {

typedef SSharedStringHeapEntry::SData SData;

// The cast to signed char gives bytes above 127 the same hash whether plain char is signed or not.
// For the text "A" the result is 65 + 0x9E3779B9 = 0x9E3779FA.
u32 HashText(const char* text)
{
    u32 h = 0;
    for (const char* p = text; *p; ++p) {
        const s32 c = static_cast<signed char>(*p);
        h ^= (u32)c + 0x9E3779B9u + (h << 6) + (h >> 2);
    }
    return h;
}

// Hash and comparison follow the pointer to the text, so an entry's text must stay unchanged and
// readable while it is in the table.
struct SHash {
    std::size_t operator()(const SData* d) const { return HashText(d->getText()); }
};
struct SEqual {
    bool operator()(const SData* a, const SData* b) const { return std::strcmp(a->getText(), b->getText()) == 0; }
};
typedef std::unordered_set<SData*, SHash, SEqual> Table;

// The characters must follow the header directly, as they do in the entries made by NewEntry.
struct SEmpty {
    SData data;
    char text[4];
};

// Built once and not destroyed, so it can still be used by destructors that run at program exit.
SEmpty& Empty()
{
    static SEmpty* e = [] {
        SEmpty* p = new SEmpty;
        new (&p->data) SData;
        p->data.RefCount.store(1);
        p->text[0] = 0;
        return p;
    }();
    return *e;
}

std::mutex& TableMutex()
{
    static std::mutex* m = new std::mutex;
    return *m;
}

Table* g_table = nullptr;

Table& EnsureTable()
{
    if (!g_table) {
        g_table = new Table(11);
        g_table->max_load_factor(1.0f);
    }
    return *g_table;
}

SData* NewEntry(const char* text)
{
    const std::size_t len = std::strlen(text);
    // Room for the text, its terminator and a header of up to 4 bytes; a larger SData would need a
    // larger sum. "abcdef" takes 11 bytes, and short texts get at least 8.
    std::size_t bytes = len + 5;
    if (bytes < 8)
        bytes = 8;
    void* mem = ::operator new(bytes);
    SData* d = new (mem) SData;
    // A new entry belongs to nobody yet; grab() adds the first reference, while get() leaves the
    // count as it is.
    d->RefCount.store(0);
    std::memcpy(reinterpret_cast<char*>(d) + sizeof(SData), text, len + 1);
    return d;
}

void FreeEntry(SData* d)
{
    d->~SData();
    ::operator delete(static_cast<void*>(d));
}

// Under the table lock.
SData* Find(const char* text)
{
    if (!g_table)
        return nullptr;
    // A temporary entry with the text, for hashing and comparing.
    const std::size_t len = std::strlen(text);
    alignas(16) char local[256];
    char* buf = len + 1 + sizeof(SData) <= sizeof(local) ? local : static_cast<char*>(::operator new(len + 1 + sizeof(SData)));
    SData* key = new (buf) SData;
    std::memcpy(buf + sizeof(SData), text, len + 1);
    auto it = g_table->find(key);
    SData* found = it != g_table->end() ? *it : nullptr;
    key->~SData();
    if (buf != local)
        ::operator delete(buf);
    return found;
}

// The caller holds the lock across both search and insert; otherwise two threads could each add an
// entry for the same text. Null gives null, and without create an unknown text does too.
SData* GetLocked(const char* text, bool create)
{
    if (!text)
        return nullptr;
    if (!text[0])
        return &Empty().data;
    SData* d = Find(text);
    if (d || !create)
        return d;
    d = NewEntry(text);
    EnsureTable().insert(d);
    return d;
}

} // namespace

SData* SSharedStringHeapEntry::SData::get(const char* text, bool create)
{
    std::lock_guard<std::mutex> lock(TableMutex());
    return GetLocked(text, create);
}

SData* SSharedStringHeapEntry::SData::grab(const char* text)
{
    std::lock_guard<std::mutex> lock(TableMutex());
    // Lookup and count go up under one lock, so a release on another thread cannot free the entry
    // between them.
    SData* d = GetLocked(text, true);
    if (d)
        d->RefCount.fetch_add(1);
    return d;
}

// Takes no lock, so the caller must already hold a reference that keeps the entry alive.
void SSharedStringHeapEntry::SData::addRef(SData* entry)
{
    if (entry)
        entry->RefCount.fetch_add(1);
}

void SSharedStringHeapEntry::SData::release(SData* entry)
{
    if (!entry)
        return;
    if (entry == &Empty().data) {
        // Never freed; its count started at 1 so it cannot reach 0 from balanced use.
        if (entry->RefCount.load() > 1)
            entry->RefCount.fetch_sub(1);
        return;
    }
    std::lock_guard<std::mutex> lock(TableMutex());
    // A count of 2 drops to 1 and returns here; a count of 1 drops to 0 and goes on to be freed.
    // An entry still at 0, got but not grabbed, is freed as well.
    if (entry->RefCount.load() > 0 && entry->RefCount.fetch_sub(1) - 1 > 0)
        return;
    // The entry must leave the table before it is freed, because the search reads its text.
    if (g_table) {
        auto it = g_table->find(entry);
        // Only this very entry: after a heap restart an equal text may live in a newer one.
        if (it != g_table->end() && *it == entry)
            g_table->erase(it);
    }
    FreeEntry(entry);
}

SData* SSharedStringHeapEntry::SData::emptyEntry()
{
    return &Empty().data;
}

// The empty text is not counted, as its entry is not in the table.
std::size_t SSharedStringHeapEntry::SData::tableSize()
{
    std::lock_guard<std::mutex> lock(TableMutex());
    return g_table ? g_table->size() : 0;
}

bool SSharedStringHeapEntry::SData::tableExists()
{
    std::lock_guard<std::mutex> lock(TableMutex());
    return g_table != nullptr;
}

void sharedStringHeapStep(bool initialize)
{
    std::lock_guard<std::mutex> lock(TableMutex());
    if (initialize) {
        EnsureTable();
        return;
    }
    if (!g_table)
        return;
    if (!g_table->empty())
        os::Printer::log("Shared string objects not properly cleaned up", ELL_ERROR);
    // Entries still held stay with their handles, which free them on release.
    delete g_table;
    // A later lookup that creates an entry starts a new table, so a text held from before can then
    // exist twice, at different addresses.
    g_table = nullptr;
}

} // namespace detail
} // namespace core
} // namespace eng
