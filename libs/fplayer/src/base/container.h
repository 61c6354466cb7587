#pragma once
#include "fplayer/src/base/ut_string.h"
#include "fplayer/src/base/utility.h"

#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

namespace fplayer {

// Room for M elements inside an array; none at all for elements too big to keep inline.
template <class T, int M>
struct inline_room {
    T* get() { return reinterpret_cast<T*>(m_bytes); }
    const T* get() const { return reinterpret_cast<const T*>(m_bytes); }
    alignas(T) unsigned char m_bytes[sizeof(T) * M];
};

template <class T>
struct inline_room<T, 0> {
    T* get() { return nullptr; }
    const T* get() const { return nullptr; }
};

inline constexpr int DEFAULT_ROOM = -1;

// Growable vector with a small inline buffer of M elements, by default min(8, 64 / sizeof(T)).
// M = 0 suits members of objects made by the thousand that mostly stay empty.
template <class T, int M = DEFAULT_ROOM>
class array {
public:
    static constexpr int N = M >= 0 ? M : (64 / (int)sizeof(T)) < 8 ? (64 / (int)sizeof(T)) : 8;

    array() {}
    explicit array(int n) { resize(n); }
    array(const array& o) { *this = o; }
    template <int M2>
    array(const array<T, M2>& o) { *this = o; }
    ~array() { clear(); }

    array& operator=(const array& o) { return assign(o); }
    template <int M2>
    array& operator=(const array<T, M2>& o) { return assign(o); }

private:
    template <class Other>
    array& assign(const Other& o)
    {
        if ((const void*)this == (const void*)&o)
            return *this;
        // A copy takes the room it needs: resize's doubling is for arrays that go on growing.
        if (o.size() > m_capacity)
            reserve(o.size());
        resize(o.size());
        for (int i = 0; i < m_size; ++i)
            m_buffer[i] = o[i];
        return *this;
    }

public:
    int size() const { return m_size; }
    int capacity() const { return m_capacity; }
    bool is_inline() const { return N > 0 && m_buffer == inline_buffer(); }
    T& operator[](int i) { fplayer_assert(i >= 0 && i < m_size); return m_buffer[i]; }
    const T& operator[](int i) const { fplayer_assert(i >= 0 && i < m_size); return m_buffer[i]; }
    T* data() { return m_buffer; }
    const T* data() const { return m_buffer; }
    T& back() { return (*this)[m_size - 1]; }

    // Storage handed in from outside: never reallocated or freed.
    void set_fixed(bool fixed) { m_fixed = fixed; }

    void reserve(int n)
    {
        if (m_fixed || n == m_capacity || n < m_size)
            return;
        T* old = m_buffer;
        const bool oldHeap = old && old != inline_buffer();
        m_capacity = n;
        if (n == 0) {
            if (oldHeap)
                free_internal(old, 0);
            m_buffer = nullptr;
            return;
        }
        if (!old) {
            m_buffer = n <= N ? inline_buffer() : static_cast<T*>(malloc_internal(sizeof(T) * (size_t)n));
            return;
        }
        if (!oldHeap && n <= N)
            return;
        // A heap block shrunk to what fits inline moves back in.
        T* block = n <= N ? inline_buffer() : static_cast<T*>(malloc_internal(sizeof(T) * (size_t)n));
        for (int i = 0; i < m_size; ++i) {
            new (block + i) T(std::move(old[i]));
            old[i].~T();
        }
        m_buffer = block;
        if (oldHeap)
            free_internal(old, 0);
    }

    void push_back(const T& v)
    {
        if (m_size >= m_capacity) {
            if (m_fixed) {
                fplayer_assert(m_size < m_capacity);
            }
            const T copy(v); // v may live in this array
            const int new_size = m_size + 1;
            reserve(new_size + new_size / 2);
            new (m_buffer + m_size) T(copy);
        } else {
            new (m_buffer + m_size) T(v);
        }
        ++m_size;
    }

    void resize(int n)
    {
        if (n < 0)
            n = 0;
        for (int i = n; i < m_size; ++i)
            m_buffer[i].~T();
        if (n != 0 && m_capacity < n)
            reserve(2 * n);
        for (int i = m_size; i < n; ++i)
            new (m_buffer + i) T();
        m_size = n;
    }

    void insert(int position, const T& v)
    {
        fplayer_assert(position >= 0 && position <= m_size);
        const T copy(v);
        if (m_size >= m_capacity)
            reserve(2 * (m_size + 1));
        new (m_buffer + m_size) T();
        for (int i = m_size; i > position; --i)
            m_buffer[i] = std::move(m_buffer[i - 1]);
        m_buffer[position] = copy;
        ++m_size;
    }

    void remove(int index)
    {
        fplayer_assert(index >= 0 && index < m_size);
        for (int i = index; i + 1 < m_size; ++i)
            m_buffer[i] = std::move(m_buffer[i + 1]);
        m_buffer[m_size - 1].~T();
        --m_size;
    }

    void clear() { release_buffer(); }

    void release_buffer()
    {
        resize(0);
        if (!m_fixed && m_capacity != 0) {
            if (m_buffer && m_buffer != inline_buffer())
                free_internal(m_buffer, 0);
            m_capacity = 0;
            m_buffer = nullptr;
        }
    }

private:
    T* inline_buffer() { return m_inline.get(); }
    const T* inline_buffer() const { return m_inline.get(); }

    T* m_buffer = nullptr;
    int m_size = 0;
    int m_capacity = 0;
    bool m_fixed = false;
    // Styles and other big elements would otherwise carry an unused element's room in every array.
    [[no_unique_address]] inline_room<T, N> m_inline;
};

// Hash functors: return the table hash of a key (never -1).
// The table takes a hash's low bits as the home slot, so every input bit must reach them: sequential
// character ids and aligned pointers otherwise crowd into a few slots and chains grow long.
struct fixed_size_hash_base {
    static int mix(uint64_t v)
    {
        v ^= v >> 30;
        v *= 0xbf58476d1ce4e5b9ull;
        v ^= v >> 27;
        v *= 0x94d049bb133111ebull;
        v ^= v >> 31;
        int r = (int)(uint32_t)v;
        if (r == -1)
            r ^= 0x8000;
        return r;
    }
    static int hash_bytes(const unsigned char* p, int n)
    {
        uint64_t h = 0xcbf29ce484222325ull;
        for (int i = 0; i < n; ++i)
            h = (h ^ p[i]) * 0x100000001b3ull;
        return mix(h);
    }
};

template <class K>
struct fixed_size_hash : fixed_size_hash_base {
    int operator()(const K& key) const
    {
        static_assert(std::is_trivially_copyable<K>::value, "fixed-size keys only");
        if constexpr (sizeof(K) <= sizeof(uint64_t)) {
            uint64_t v = 0;
            std::memcpy(&v, &key, sizeof(K));
            return mix(v);
        } else {
            return hash_bytes(reinterpret_cast<const unsigned char*>(&key), (int)sizeof(K));
        }
    }
};

// A movie's character ids: small, mostly consecutive, and looked up in the order they were
// defined. Kept as they are, neighbouring ids share the table's cache lines where a mixed hash
// sends every lookup to a line of its own; ids are 16-bit, so chains stay short.
struct character_id_hash {
    int operator()(int id) const { return id == -1 ? id ^ 0x8000 : id; }
};

struct string_hash_functor {
    int operator()(const ut_string& s) const { return ut_string::compute_hash(s.c_str(), s.length()); }
};

struct stringi_hash_functor {
    int operator()(const ut_string& s) const { return s.get_hashi(); }
};

struct string_pointer_hash_functor {
    int operator()(const stringi_pointer& p) const { return p.m_string ? p.m_string->get_hashi() : 0; }
};

// A table's inline room of Bytes bytes; none at all for tables that mostly stay empty.
template <size_t Bytes, size_t Align>
struct table_room {
    void* get() { return m_bytes; }
    const void* get() const { return m_bytes; }
    alignas(Align) unsigned char m_bytes[Bytes];
};

template <size_t Align>
struct table_room<0, Align> {
    void* get() { return nullptr; }
    const void* get() const { return nullptr; }
};

// Open addressing with coalesced chains threaded through the table. The first R slots live inside
// the table (by default as many as fit 128 bytes, at most 8); R = 0 keeps none there.
template <class K, class V, class F = fixed_size_hash<K>, int R = DEFAULT_ROOM>
class hash {
    struct entry {
        int next_in_chain; // -2 empty, -1 end of chain
        int hash_value;    // -1 tombstone
        K first;
        V second;
        bool is_empty() const { return next_in_chain == -2; }
        bool is_tombstone() const { return hash_value == -1; }
        bool is_live() const { return !is_empty() && !is_tombstone(); }
    };
    struct table_header {
        int entry_count;
        int size_mask;
    };
    static constexpr size_t HEADER = (sizeof(table_header) + alignof(entry) - 1) / alignof(entry) * alignof(entry);

public:
    static constexpr int N_h = R >= 0 ? R : (128 / (int)sizeof(entry)) < 8 ? (128 / (int)sizeof(entry)) : 8;

    hash() {}
    hash(const hash& o) { *this = o; }
    ~hash() { clear(); }

    hash& operator=(const hash& o)
    {
        if (this == &o)
            return *this;
        clear();
        if (o.m_table && o.size() > 0) {
            set_raw_capacity(o.size() * 3 / 2);
            for (int i = 0; i <= o.m_table->size_mask; ++i) {
                const entry& e = o.slot(i);
                if (e.is_live())
                    add(e.first, e.second);
            }
        }
        return *this;
    }

    int size() const { return m_table ? m_table->entry_count : 0; }
    int slot_count() const { return m_table ? m_table->size_mask + 1 : 0; }
    bool uses_room() const { return m_table && (const void*)m_table == m_room.get(); }

    void add(const K& key, const V& value) { add_value(key, value); }
    void add(const K& key, V&& value) { add_value(key, std::move(value)); }

    void set(const K& key, const V& value) { set_value(key, value); }
    void set(const K& key, V&& value) { set_value(key, std::move(value)); }

    bool get(const K& key, V* value) const
    {
        const int i = find_index(key);
        if (i < 0)
            return false;
        if (value)
            *value = slot(i).second;
        return true;
    }

    V& operator[](const K& key)
    {
        int i = find_index(key);
        if (i < 0) {
            add(key, V());
            i = find_index(key);
        }
        return slot(i).second;
    }

    int find_index(const K& key) const
    {
        if (!m_table)
            return -1;
        const int h = hash_of(key);
        int index = h & m_table->size_mask;
        const entry* e = &slot(index);
        if (e->is_empty())
            return -1;
        if (e->is_live() && (e->hash_value & m_table->size_mask) != index)
            return -1;
        for (int guard = 0; guard <= m_table->size_mask; ++guard) {
            if (e->hash_value == h && e->first == key)
                return index;
            index = e->next_in_chain;
            if (index < 0)
                break;
            e = &slot(index);
        }
        return -1;
    }

    class iterator {
    public:
        iterator(hash* h, int i) : m_hash(h), m_index(i) { skip(); }
        bool operator==(const iterator& o) const { return m_hash == o.m_hash && m_index == o.m_index; }
        bool operator!=(const iterator& o) const { return !(*this == o); }
        iterator& operator++() { ++m_index; skip(); return *this; }
        entry& operator*() const { return m_hash->slot(m_index); }
        entry* operator->() const { return &m_hash->slot(m_index); }
        int index() const { return m_index; }

    private:
        void skip()
        {
            const int n = m_hash->slot_count();
            while (m_index < n && !m_hash->slot(m_index).is_live())
                ++m_index;
            if (m_index >= n)
                m_index = n;
        }
        hash* m_hash;
        int m_index;
        friend class hash;
    };

    iterator begin() { return iterator(this, 0); }
    iterator end() { return iterator(this, slot_count()); }
    iterator find(const K& key)
    {
        const int i = find_index(key);
        return i < 0 ? end() : iterator(this, i);
    }

    void erase(const iterator& it)
    {
        if (!m_table || it.m_index < 0 || it.m_index > m_table->size_mask)
            return;
        const int index = it.m_index;
        entry& e = slot(index);
        if (!e.is_live())
            return;
        const int natural = e.hash_value & m_table->size_mask;
        if (natural == index) {
            if (e.next_in_chain >= 0) {
                e.first.~K();
                e.second.~V();
                e.hash_value = -1;
            } else {
                destroy_slot(e);
            }
        } else {
            // Unlink from the chain that runs through the natural slot.
            int prev = natural;
            for (int guard = 0; guard <= m_table->size_mask && slot(prev).next_in_chain != index; ++guard)
                prev = slot(prev).next_in_chain;
            fplayer_assert(prev >= 0 && slot(prev).next_in_chain == index);
            slot(prev).next_in_chain = e.next_in_chain;
            destroy_slot(e);
        }
        --m_table->entry_count;
    }

    void erase(const K& key)
    {
        const int i = find_index(key);
        if (i >= 0)
            erase(iterator(this, i));
    }

    void clear()
    {
        if (!m_table)
            return;
        for (int i = 0; i <= m_table->size_mask; ++i) {
            entry& e = slot(i);
            if (e.is_live()) {
                e.first.~K();
                e.second.~V();
            }
        }
        if (!uses_room())
            free_internal(m_table, 0);
        m_table = nullptr;
    }

    void set_raw_capacity(int n)
    {
        if (n <= 0) {
            clear();
            return;
        }
        int count = 1;
        while (count < n)
            count <<= 1;
        int minimum = 4;
        while (minimum < N_h)
            minimum <<= 1;
        if (count < minimum)
            count = minimum;
        if (m_table && count == m_table->size_mask + 1)
            return;

        table_header* old = m_table;
        const bool oldRoom = uses_room();
        table_header* fresh;
        if (N_h > 0 && count == N_h && !oldRoom)
            fresh = static_cast<table_header*>(m_room.get());
        else
            fresh = static_cast<table_header*>(malloc_internal(HEADER + sizeof(entry) * (size_t)count));
        fresh->entry_count = 0;
        fresh->size_mask = count - 1;
        m_table = fresh;
        for (int i = 0; i < count; ++i) {
            slot(i).next_in_chain = -2;
            slot(i).hash_value = 0;
        }
        if (old) {
            for (int i = 0; i <= old->size_mask; ++i) {
                entry& e = slot_of(old, i);
                if (e.is_live()) {
                    add_raw(std::move(e.first), std::move(e.second), e.hash_value);
                    e.first.~K();
                    e.second.~V();
                }
            }
            if (!oldRoom)
                free_internal(old, 0);
        }
    }

private:
    static entry& slot_of(table_header* t, int i) { return reinterpret_cast<entry*>(reinterpret_cast<char*>(t) + HEADER)[i]; }
    entry& slot(int i) const { return slot_of(m_table, i); }
    static int hash_of(const K& key) { return F()(key); }

    static void destroy_slot(entry& e)
    {
        e.first.~K();
        e.second.~V();
        e.next_in_chain = -2;
        e.hash_value = 0;
    }

    template <class VV>
    void add_value(const K& key, VV&& value)
    {
        fplayer_assert(find_index(key) < 0);
        add_missing(key, std::forward<VV>(value));
    }

    // Adds a key known to be absent.
    template <class VV>
    void add_missing(const K& key, VV&& value)
    {
        if (!m_table)
            set_raw_capacity(8);
        else if (m_table->entry_count * 3 > (m_table->size_mask + 1) * 2)
            set_raw_capacity((m_table->size_mask + 1) * 2);
        add_raw(key, std::forward<VV>(value), hash_of(key));
    }

    template <class VV>
    void set_value(const K& key, VV&& value)
    {
        const int i = find_index(key);
        if (i >= 0)
            slot(i).second = std::forward<VV>(value);
        else
            add_missing(key, std::forward<VV>(value)); // just looked up: no second lookup
    }

    // Keys and values are moved where they are handed over as rvalues: a rehash or a displaced
    // entry then costs no reference counting.
    template <class KK, class VV>
    void add_raw(KK&& key, VV&& value, int h)
    {
        ++m_table->entry_count;
        const int mask = m_table->size_mask;
        const int index = h & mask;
        entry& natural = slot(index);
        if (natural.is_empty()) {
            construct(natural, std::forward<KK>(key), std::forward<VV>(value), h, -1);
            return;
        }
        if (natural.is_tombstone()) {
            construct(natural, std::forward<KK>(key), std::forward<VV>(value), h, natural.next_in_chain);
            return;
        }
        int blank = index;
        do {
            blank = (blank + 1) & mask;
        } while (!slot(blank).is_empty() && blank != index);
        if (blank == index) {
            // Every other slot is live or an erased head nothing reused: a rebuild drops the heads.
            --m_table->entry_count;
            set_raw_capacity((mask + 1) * 2);
            add_raw(std::forward<KK>(key), std::forward<VV>(value), h);
            return;
        }
        entry& b = slot(blank);
        const int occupant_natural = natural.hash_value & mask;
        if (occupant_natural == index) {
            move_aside<KK, VV>(b, natural);
            natural.first = std::forward<KK>(key);
            natural.second = std::forward<VV>(value);
            natural.hash_value = h;
            natural.next_in_chain = blank;
        } else {
            int prev = occupant_natural;
            for (int guard = 0; guard <= mask && slot(prev).next_in_chain != index; ++guard)
                prev = slot(prev).next_in_chain;
            fplayer_assert(prev >= 0 && slot(prev).next_in_chain == index);
            move_aside<KK, VV>(b, natural);
            slot(prev).next_in_chain = blank;
            natural.first = std::forward<KK>(key);
            natural.second = std::forward<VV>(value);
            natural.hash_value = h;
            natural.next_in_chain = -1;
        }
    }

    // Moves the occupant of a slot into the blank b, or copies it while the incoming key or value is an
    // lvalue: that may be a reference to the occupant itself. A plain key reads the same after a move, so
    // an lvalue key of that kind still lets the occupant move (a copy would count its value's references).
    template <class KK, class VV>
    static void move_aside(entry& b, entry& occupant)
    {
        if constexpr ((std::is_lvalue_reference<KK>::value && !std::is_trivially_copyable<K>::value) ||
                      std::is_lvalue_reference<VV>::value)
            construct(b, occupant.first, occupant.second, occupant.hash_value, occupant.next_in_chain);
        else
            construct(b, std::move(occupant.first), std::move(occupant.second), occupant.hash_value,
                      occupant.next_in_chain);
    }

    template <class KK, class VV>
    static void construct(entry& e, KK&& key, VV&& value, int h, int next)
    {
        new (&e.first) K(std::forward<KK>(key));
        new (&e.second) V(std::forward<VV>(value));
        e.hash_value = h;
        e.next_in_chain = next;
    }

    table_header* m_table = nullptr;
    [[no_unique_address]] table_room<(N_h > 0 ? HEADER + sizeof(entry) * N_h : 0), alignof(entry)> m_room;
};

template <class V>
class string_hash : public hash<ut_string, V, string_hash_functor> {};
template <class V>
class stringi_hash : public hash<ut_stringi, V, stringi_hash_functor> {};

// Interned permanent copies of texts; never freed before clear().
class permanent_string_cache {
public:
    ~permanent_string_cache() { clear(); }
    ut_string* get(const char* text);
    void clear();
    int size() const { return m_table.size(); }

private:
    // The table keys on the interned copy itself: a key of its own would hold every text twice.
    struct key {
        const ut_string* m_string;
        bool operator==(const key& o) const { return *m_string == *o.m_string; }
    };
    struct key_hash {
        int operator()(const key& k) const { return string_hash_functor()(*k.m_string); }
    };
    hash<key, ut_string*, key_hash> m_table;
};

// The process-wide cache.
ut_string* get_static_string(const char* text);
permanent_string_cache& static_string_cache();

} // namespace fplayer
