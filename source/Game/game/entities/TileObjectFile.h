#pragma once
// A tile object file (".itm"): the placed models, houses and effects of one terrain tile,
// checked whole before use.
#include "eng/core/quaternion.h"
#include "eng/core/vector3d.h"

#include <cstddef>
#include <cstdint>
#include <vector>

struct TileObjectRecord {
    static constexpr size_t kBytes = 56;
    int32_t kind = 0;
    int16_t nameIndex = 0;
    uint16_t flags = 0;
    eng::core::vector3d<float> position;
    eng::core::quaternion rotation;
    eng::core::vector3d<float> scale{1, 1, 1};

    bool StaysUnlit() const { return (flags & 1) != 0; }
};

class TileObjectFile {
public:
    static constexpr size_t kHeaderBytes = 24;

    // Takes the whole file. A file whose counts, name offsets or names do not fit it is
    // refused (logged, false) and leaves this one empty. Lowers the names' letters.
    bool Parse(std::vector<uint8_t> bytes, const char* path);

    int RecordCount() const { return (int)m_records.size(); }
    int NameCount() const { return (int)m_nameStarts.size(); }
    const TileObjectRecord& Record(int i) const { return m_records[(size_t)i]; }
    // The name a record index selects: below 1 the first; null at or past the name count.
    int NameSlot(int nameIndex) const;
    const char* Name(int slot) const;

    // The pool key of a name: its bytes, signed, mixed in.
    static uint32_t PoolKey(const char* name);

private:
    std::vector<uint8_t> m_bytes;
    std::vector<TileObjectRecord> m_records;
    // Offsets of each name's first byte in m_bytes.
    std::vector<size_t> m_nameStarts;
};
