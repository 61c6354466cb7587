#pragma once
#include "base/network/Buffer.h"

#include <cstdint>

// A platform user id as text: at most 11 characters, always zero-terminated.
struct _UserId {
    static constexpr int kMaxLen = 11;
    char m_id[12];

    _UserId() { Clear(); }
    _UserId(const char* text) { Assign(text); }
    _UserId& operator=(const char* text)
    {
        Assign(text);
        return *this;
    }
    _UserId& operator=(unsigned int value);

    void Clear();
    // Copies at most 11 characters; longer text is cut.
    void Assign(const char* text);

    const char* c_str() const { return m_id; }
    // True for an empty id or one that begins with '0'.
    bool empty() const { return m_id[0] == 0 || m_id[0] == '0'; }
    operator unsigned int() const;

    bool operator==(const _UserId& o) const;
    bool operator!=(const _UserId& o) const { return !(*this == o); }
    bool operator==(const char* text) const;
    bool operator!=(const char* text) const { return !(*this == text); }
    bool operator<(const _UserId& o) const;

    void pack(IStreamBuffer& b) const;
    // A count above 11 leaves the id unchanged and its bytes unread.
    void unpack(IStreamBuffer& b);
};

namespace net {
// Writes value in base 2..36 (lowercase digits, minus sign for negatives);
// any other base gives an empty text. Returns out.
char* itoa(int value, char* out, int base);
} // namespace net
