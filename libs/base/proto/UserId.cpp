#include "base/proto/UserId.h"

#include "base/thread/Logger.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

void _UserId::Clear() { std::memset(m_id, 0, sizeof(m_id)); }

void _UserId::Assign(const char* text)
{
    Clear();
    if (text)
        std::strncpy(m_id, text, kMaxLen);
}

_UserId& _UserId::operator=(unsigned int value)
{
    Clear();
    std::snprintf(m_id, sizeof(m_id), "%d", static_cast<int>(value));
    return *this;
}

_UserId::operator unsigned int() const { return static_cast<unsigned int>(std::atoi(m_id)); }

bool _UserId::operator==(const _UserId& o) const { return std::strcmp(m_id, o.m_id) == 0; }
bool _UserId::operator==(const char* text) const { return std::strcmp(m_id, text ? text : "") == 0; }
bool _UserId::operator<(const _UserId& o) const { return std::strcmp(m_id, o.m_id) < 0; }

void _UserId::pack(IStreamBuffer& b) const
{
    size_t n = std::strlen(m_id) + 1;
    if (n > static_cast<size_t>(kMaxLen))
        n = kMaxLen;
    b << static_cast<uint16_t>(n);
    b.Append(m_id, n);
}

void _UserId::unpack(IStreamBuffer& b)
{
    uint16_t n = 0;
    b >> n;
    if (n > kMaxLen) {
        // No id is that long: the id stays as it was, and its bytes are passed over so that the
        // fields after it are read where they stand.
        LOG_E("a user id of %u bytes refused (at most %d)", unsigned(n), kMaxLen);
        b.Skip(n);
        b.MarkReadFailed();
        return;
    }
    if (n > b.Remaining()) {
        b.MarkReadFailed();
        return;
    }
    // The id is exactly the bytes sent: a shorter one must not keep the tail of the last.
    Clear();
    if (n)
        std::memcpy(m_id, b.ReadPtr(), n);
    b.Skip(n);
}

char* net::itoa(int value, char* out, int base)
{
    if (base < 2 || base > 36) {
        out[0] = 0;
        return out;
    }
    static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    char tmp[40];
    int n = 0;
    bool neg = value < 0;
    // Work in unsigned so that INT_MIN has a magnitude.
    unsigned int v = neg ? 0u - static_cast<unsigned int>(value) : static_cast<unsigned int>(value);
    do {
        tmp[n++] = digits[v % static_cast<unsigned int>(base)];
        v /= static_cast<unsigned int>(base);
    } while (v);
    int i = 0;
    if (neg)
        out[i++] = '-';
    while (n)
        out[i++] = tmp[--n];
    out[i] = 0;
    return out;
}
