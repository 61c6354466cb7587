/*
 * Writes and reads archive fields as packed bytes, reversing each value when the archive is
 * big-endian. The host is thus taken to be little-endian. Writer and reader store no types or
 * lengths, so fields must be read in the order and with the types they were written.
 */
#pragma once
// Fields of the batch-mesh archive in the archive's byte order.
#include "eng/core/engTypes.h"

#include <cstring>
#include <utility>
#include <vector>

namespace eng {
namespace scene {
namespace batch_archive {

template <class T>
T swapped(T value)
{
    // Works on a byte copy, so T must be trivially copyable; 0x11223344 becomes 0x44332211, and
    // one-byte values are unchanged.
    u8 bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    for (std::size_t i = 0; i < sizeof(T) / 2; ++i)
        std::swap(bytes[i], bytes[sizeof(T) - 1 - i]);
    std::memcpy(&value, bytes, sizeof(T));
    return value;
}

class SWriter {
public:
    explicit SWriter(bool bigEndian) : Swap(bigEndian) {}
    template <class T>
    void put(T value)
    {
        if (Swap)
            value = swapped(value);
        const u8* p = reinterpret_cast<const u8*>(&value);
        Bytes.insert(Bytes.end(), p, p + sizeof(T));
    }
    // Raw bytes are never swapped, whatever the archive's order.
    void putBytes(const void* data, std::size_t size)
    {
        if (size == 0)
            return;
        const u8* p = static_cast<const u8*>(data);
        Bytes.insert(Bytes.end(), p, p + size);
    }

    std::vector<u8> Bytes;

private:
    bool Swap;
};

// Reads within its bytes only; a read past the end yields zero and clears ok().
class SReader {
public:
    // Keeps a reference, so the vector must outlive the reader.
    SReader(const std::vector<u8>& bytes, bool bigEndian) : Bytes(bytes), Swap(bigEndian) {}
    template <class T>
    T get()
    {
        T value{};
        if (!has(sizeof(T))) {
            // The position stays put: with 3 bytes left a four-byte read fails, yet a one-byte
            // read still succeeds. ok() remains false from then on.
            Ok = false;
            return value;
        }
        std::memcpy(&value, Bytes.data() + Pos, sizeof(T));
        Pos += sizeof(T);
        return Swap ? swapped(value) : value;
    }
    bool getBytes(void* out, std::size_t size)
    {
        if (size == 0)
            return true;
        if (!has(size))
            return Ok = false;
        std::memcpy(out, Bytes.data() + Pos, size);
        Pos += size;
        return true;
    }
    // Pos never passes the end, so the subtraction cannot wrap, whereas Pos + size could for a
    // huge size.
    bool has(std::size_t size) const { return Bytes.size() - Pos >= size; }
    std::size_t remaining() const { return Bytes.size() - Pos; }
    bool ok() const { return Ok; }

private:
    const std::vector<u8>& Bytes;
    std::size_t Pos = 0;
    bool Swap;
    bool Ok = true;
};

} // namespace batch_archive
} // namespace scene
} // namespace eng
