#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace authoring {

// Character cache files (".gsc"): a three-byte signature and a version byte, then per character an
// i16 id and the definition's own bytes, then the end marker -1.
class GscWriter {
public:
    typedef std::vector<uint8_t> Bytes;

    explicit GscWriter(uint8_t version = 6, const std::string& signature = "gsc")
    {
        m_bytes.assign(signature.begin(), signature.end());
        m_bytes.push_back(version);
    }
    GscWriter& entry(int16_t id, const Bytes& data = {})
    {
        i16(id);
        m_bytes.insert(m_bytes.end(), data.begin(), data.end());
        return *this;
    }
    GscWriter& end()
    {
        i16(-1);
        return *this;
    }
    const Bytes& bytes() const { return m_bytes; }

    // A shape's cached data without meshes: a 32-bit count of 0.
    static Bytes noMeshes() { return Bytes{0, 0, 0, 0}; }

private:
    void i16(int16_t v)
    {
        m_bytes.push_back((uint8_t)v);
        m_bytes.push_back((uint8_t)((uint16_t)v >> 8));
    }
    Bytes m_bytes;
};

} // namespace authoring
