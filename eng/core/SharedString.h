#pragma once
#include "eng/core/engTypes.h"

#include <atomic>
#include <cstddef>
#include <cstring>

namespace eng {
namespace core {

namespace detail {

struct SSharedStringHeapEntry {
    // One allocation: a signed 32-bit reference count, then the text and its zero.
    struct SData {
        std::atomic<s32> RefCount;

        const char* getText() const { return reinterpret_cast<const char*>(this) + sizeof(SData); }

        // Null text gives null; "" gives the static empty entry (never freed).
        // A found entry is returned with its count unchanged; a new one (only
        // when create is set) starts at 0.
        static SData* get(const char* text, bool create);
        // Drops one reference when the entry holds any, and removes and frees
        // the entry once its count is 0. The empty entry is never freed.
        static void release(SData* entry);

        // Interns and adds one reference in one step (what handles use).
        static SData* grab(const char* text);
        static void addRef(SData* entry);

        static SData* emptyEntry();
        // Entries in the table (for checks).
        static std::size_t tableSize();
        static bool tableExists();
    };
};

// Registers the shared-string heap's init step once, however often it is called.
void registerSharedStringHeapInit();
void sharedStringHeapStep(bool initialize);

} // namespace detail

// A counted handle on an interned string: equal texts share one entry.
class SSharedString {
public:
    typedef detail::SSharedStringHeapEntry::SData SData;

    SSharedString() : m_entry(nullptr) {}
    SSharedString(const char* text) : m_entry(text ? SData::grab(text) : nullptr) {}
    SSharedString(const SSharedString& o) : m_entry(o.m_entry) { SData::addRef(m_entry); }
    SSharedString(SSharedString&& o) noexcept : m_entry(o.m_entry) { o.m_entry = nullptr; }
    ~SSharedString() { SData::release(m_entry); }

    SSharedString& operator=(const SSharedString& o)
    {
        SData::addRef(o.m_entry);
        SData::release(m_entry);
        m_entry = o.m_entry;
        return *this;
    }
    SSharedString& operator=(SSharedString&& o) noexcept
    {
        if (this != &o) {
            SData::release(m_entry);
            m_entry = o.m_entry;
            o.m_entry = nullptr;
        }
        return *this;
    }
    SSharedString& operator=(const char* text) { return *this = SSharedString(text); }

    // Null for a null handle.
    const char* get() const { return m_entry ? m_entry->getText() : nullptr; }
    const char* c_str() const { return m_entry ? m_entry->getText() : ""; }
    bool empty() const { return !m_entry || m_entry->getText()[0] == 0; }
    bool isNull() const { return m_entry == nullptr; }
    const SData* getEntry() const { return m_entry; }

    // Same entry, same text.
    bool operator==(const SSharedString& o) const { return m_entry == o.m_entry; }
    bool operator!=(const SSharedString& o) const { return m_entry != o.m_entry; }
    // Bytewise order of the texts; a null handle sorts before any text.
    bool operator<(const SSharedString& o) const
    {
        if (!m_entry || !o.m_entry)
            return !m_entry && o.m_entry;
        return std::strcmp(m_entry->getText(), o.m_entry->getText()) < 0;
    }

private:
    SData* m_entry;
};

} // namespace core
} // namespace eng
