/*
 * Turns the raw bytes of a tile object file into records and a table of name positions. Parse
 * checks counts, offsets and terminators before it stores anything, so the accessors can work
 * without reading the bytes again. A record's name index goes through NameSlot and then Name, and
 * PoolKey hashes a name.
 */
#include "Game/game/entities/TileObjectFile.h"

#include "base/thread/Logger.h"

#include <cstring>

namespace {
int32_t ItmI32(const uint8_t* p)
{
    return (int32_t)((uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24);
}

float ItmF32(const uint8_t* p)
{
    const uint32_t bits = (uint32_t)ItmI32(p);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

eng::core::vector3d<float> ItmVec(const uint8_t* p)
{
    return {ItmF32(p), ItmF32(p + 4), ItmF32(p + 8)};
}

TileObjectRecord ItmRecord(const uint8_t* p)
{
    TileObjectRecord r;
    r.kind = ItmI32(p);
    // The value is signed, so an index can be negative; NameSlot maps those to slot 0. Bytes 4 to
    // 11 of the record are not read.
    r.nameIndex = (int16_t)(uint16_t)(p[12] | p[13] << 8);
    r.flags = (uint16_t)(p[14] | p[15] << 8);
    r.position = ItmVec(p + 16);
    r.rotation = eng::core::quaternion(ItmF32(p + 28), ItmF32(p + 32), ItmF32(p + 36), ItmF32(p + 40));
    r.scale = ItmVec(p + 44);
    return r;
}
} // namespace

bool TileObjectFile::Parse(std::vector<uint8_t> bytes, const char* path)
{
    m_bytes.clear();
    m_records.clear();
    m_nameStarts.clear();
    const char* what = path ? path : "tile objects";
    const size_t size = bytes.size();
    if (size < kHeaderBytes) {
        LOG_E("%s: %zu bytes, too short for a tile object file", what, size);
        return false;
    }
    const int32_t n = ItmI32(bytes.data() + 16);
    const int32_t m = ItmI32(bytes.data() + 20);
    // Both counts are bounded by what the file can hold before anything is sized by them.
    const size_t room = size - kHeaderBytes;
    if (n < 0 || m < 0 || (size_t)n > room / TileObjectRecord::kBytes) {
        LOG_E("%s: record count %d or name count %d does not fit %zu bytes", what, n, m, size);
        return false;
    }
    // Four bytes between the records and the name offsets are skipped: two records give 24 + 112 +
    // 4 = 140. The test against size comes first because the unsigned subtraction after it would
    // wrap.
    const size_t offsetsAt = kHeaderBytes + (size_t)n * TileObjectRecord::kBytes + 4;
    if (offsetsAt > size || (size_t)m > (size - offsetsAt) / 4) {
        LOG_E("%s: %d name offsets do not fit %zu bytes", what, m, size);
        return false;
    }
    const size_t blockAt = offsetsAt + 4 * (size_t)m;
    const size_t blockRoom = size - blockAt;
    std::vector<size_t> starts;
    starts.reserve((size_t)m);
    size_t begin = 0;
    for (int32_t k = 0; k < m; ++k) {
        // Each offset is the end of one name and the start of the next, so ends of 5 and 9 give
        // names at 0 and 5. Ends must rise, and each name needs a zero byte inside its own range,
        // or Name would return text that runs on.
        const int32_t end = ItmI32(bytes.data() + offsetsAt + 4 * (size_t)k);
        if (end < 0 || (size_t)end <= begin || (size_t)end > blockRoom ||
            !std::memchr(bytes.data() + blockAt + begin, 0, (size_t)end - begin)) {
            LOG_E("%s: name %d ends at %d, outside its block of %zu bytes or unterminated", what, k, end, blockRoom);
            return false;
        }
        starts.push_back(blockAt + begin);
        begin = (size_t)end;
    }
    for (size_t i = blockAt; i < blockAt + begin; ++i)
        if (bytes[i] >= 'A' && bytes[i] <= 'Z')
            bytes[i] = (uint8_t)(bytes[i] - 'A' + 'a');
    m_records.reserve((size_t)n);
    for (int32_t i = 0; i < n; ++i)
        m_records.push_back(ItmRecord(bytes.data() + kHeaderBytes + (size_t)i * TileObjectRecord::kBytes));
    // The records are read from bytes, so the move into m_bytes has to come last.
    m_nameStarts = std::move(starts);
    m_bytes = std::move(bytes);
    return true;
}

int TileObjectFile::NameSlot(int nameIndex) const
{
    const int slot = nameIndex < 1 ? 0 : nameIndex;
    return slot < NameCount() ? slot : -1;
}

const char* TileObjectFile::Name(int slot) const
{
    if (slot < 0 || slot >= NameCount())
        return nullptr;
    return reinterpret_cast<const char*>(m_bytes.data() + m_nameStarts[(size_t)slot]);
}

uint32_t TileObjectFile::PoolKey(const char* name)
{
    uint32_t h = 0;
    if (!name)
        return h;
    for (const char* p = name; *p; ++p) {
        // The sign extension is explicit so that keys agree where plain char is unsigned: byte
        // 0xE9 enters as 0xFFFFFFE9.
        const uint32_t c = (uint32_t)(int32_t)(int8_t)*p;
        h ^= c + 0x9E3779B9u + (h << 6) + (h >> 2);
    }
    return h;
}
