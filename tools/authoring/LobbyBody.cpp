/*
 * Builds and parses packet bodies: writes append to one growing vector through Raw, and the reader
 * moves a cursor over a vector it only references, which must outlive it.
 */
#include "authoring/LobbyBody.h"

#include <cstring>

namespace authoring {

LobbyBody& LobbyBody::Raw(const void* p, size_t n)
{
    if (n == 0)
        return *this;
    const size_t at = m_bytes.size();
    m_bytes.resize(at + n);
    std::memcpy(m_bytes.data() + at, p, n);
    return *this;
}

LobbyBody& LobbyBody::Patch(size_t at, const void* p, size_t n)
{
    // Subtracting after the first test has held keeps the bounds check from wrapping, as `at + n`
    // could.
    if (at <= m_bytes.size() && n <= m_bytes.size() - at)
        std::memcpy(m_bytes.data() + at, p, n);
    return *this;
}

LobbyBody& LobbyBody::Str(const std::string& s)
{
    U16(static_cast<uint16_t>(s.size()));
    return Raw(s.data(), s.size());
}

LobbyBody& LobbyBody::UserId(const std::string& id)
{
    // The count includes the terminator: "abc" writes 4, then four bytes. From 11 characters on,
    // 11 bytes go out with no terminator.
    size_t n = id.size() + 1;
    if (n > 11)
        n = 11;
    U16(static_cast<uint16_t>(n));
    std::string bytes = id;
    bytes.resize(n, '\0');
    return Raw(bytes.data(), n);
}

bool LobbyBodyReader::Raw(void* out, size_t n)
{
    if (Remaining() < n)
        return false;
    if (n)
        std::memcpy(out, m_body.data() + m_pos, n);
    m_pos += n;
    return true;
}

bool LobbyBodyReader::Str(std::string& s)
{
    uint16_t n = 0;
    if (Remaining() < 2)
        return false;
    std::memcpy(&n, m_body.data() + m_pos, 2);
    if (Remaining() < 2u + n)
        return false;
    // The cursor moves only once count and text both fit.
    m_pos += 2;
    s.assign(reinterpret_cast<const char*>(m_body.data() + m_pos), n);
    m_pos += n;
    return true;
}

bool LobbyBodyReader::UserId(std::string& id)
{
    std::string raw;
    if (!Str(raw) || raw.size() > 11)
        return false;
    id = std::string(raw.c_str());
    return true;
}

} // namespace authoring
