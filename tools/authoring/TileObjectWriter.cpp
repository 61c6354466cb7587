/*
 * Serialises placed objects and their name list into one tile object file: header and counts,
 * 56-byte records, name offsets, then the name text. Records refer to names by index, and the
 * index is written without a check against the list.
 */
#include "authoring/TileObjectWriter.h"

#include "authoring/LittleEndian.h"

#include <cstring>

namespace authoring {

namespace {
void PutFloat(std::string& out, float f)
{
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    Put32(out, bits);
}
} // namespace

std::string ItmFile::Bytes() const
{
    std::string out(16, '\0');
    Put32(out, (uint32_t)records.size());
    Put32(out, (uint32_t)names.size());
    for (const ItmRecord& r : records) {
        Put32(out, (uint32_t)r.kind);
        out.append(8, '\0');
        Put16(out, (uint16_t)r.nameIndex);
        Put16(out, r.flags);
        for (float v : r.position)
            PutFloat(out, v);
        for (float v : r.rotation)
            PutFloat(out, v);
        for (float v : r.scale)
            PutFloat(out, v);
    }
    // The leading 0 is the start of the first name, so name i lies between offsets i and i + 1.
    // Names "ab" and "c" give 0, 3, 5, counted from the start of the text block.
    Put32(out, 0);
    std::string block;
    for (const std::string& name : names) {
        block += name;
        block += '\0';
        Put32(out, (uint32_t)block.size());
    }
    return out + block;
}

} // namespace authoring
