#pragma once
#include "fplayer/src/base/utility.h"

namespace fplayer {

// Growable byte buffer; a read-only buffer wraps memory it does not own.
class membuf {
public:
    membuf() {}
    membuf(bool read_only, const void* data, int size);
    ~membuf();
    membuf(const membuf&) = delete;
    membuf& operator=(const membuf&) = delete;

    static int capacity(int n);

    void reserve(int n);
    // Grows or shrinks the size, reserving by the capacity policy.
    void resize(int n);

    int size() const { return m_size; }
    int get_capacity() const { return m_capacity; }
    bool is_read_only() const { return m_read_only; }
    unsigned char* data() { return m_data; }
    const unsigned char* data() const { return m_data; }

    int m_size = 0;
    int m_capacity = 0;
    unsigned char* m_data = nullptr;
    bool m_read_only = false;
};

} // namespace fplayer
