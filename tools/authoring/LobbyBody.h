#pragma once
// Lobby packet bodies as the platform client writes and reads them, written independently of
// the client's message classes: the fake peers and the local server use them.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace authoring {

// Little-endian body writer: numbers, texts (uint16 count + bytes) and user
// ids (uint16 count = length + 1 up to 11, the bytes with their terminator).
class LobbyBody {
public:
    LobbyBody& U8(uint8_t v) { return Raw(&v, 1); }
    LobbyBody& U16(uint16_t v) { return Raw(&v, 2); }
    LobbyBody& U32(uint32_t v) { return Raw(&v, 4); }
    LobbyBody& I32(int32_t v) { return Raw(&v, 4); }
    LobbyBody& I64(int64_t v) { return Raw(&v, 8); }
    LobbyBody& Str(const std::string& s);
    LobbyBody& UserId(const std::string& id);
    LobbyBody& Raw(const void* p, size_t n);
    // Overwrites n bytes written before, from offset at (a record's end offset, once known);
    // nothing when they were not all written.
    LobbyBody& Patch(size_t at, const void* p, size_t n);
    const std::vector<uint8_t>& bytes() const { return m_bytes; }

private:
    std::vector<uint8_t> m_bytes;
};

// Reads a client request; every read is false (and leaves the output alone)
// when the body is too short.
class LobbyBodyReader {
public:
    explicit LobbyBodyReader(const std::vector<uint8_t>& body) : m_body(body) {}
    bool U8(uint8_t& v) { return Raw(&v, 1); }
    bool U16(uint16_t& v) { return Raw(&v, 2); }
    bool U32(uint32_t& v) { return Raw(&v, 4); }
    bool I32(int32_t& v) { return Raw(&v, 4); }
    bool I64(int64_t& v) { return Raw(&v, 8); }
    bool Str(std::string& s);
    bool UserId(std::string& id);
    bool Raw(void* out, size_t n);
    size_t Remaining() const { return m_body.size() - m_pos; }

private:
    const std::vector<uint8_t>& m_body;
    size_t m_pos = 0;
};

} // namespace authoring
