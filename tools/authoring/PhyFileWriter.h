#pragma once
// Writes ".phy" collision shape files: the shape count, then each record's common fields (type,
// tag, rotation in radians about the up axis, position and size in the file's Z-up frame) followed
// by the body its type reads, if any.
#include <cstdint>
#include <string>

namespace authoring {

class PhyFile {
public:
    // A record's common fields in the file's frame; a type-7 (mesh) record has no rotation field.
    PhyFile& Shape(int type, int tag, float rotation, const float position[3], const float size[3]);
    // A box (type 3, no body) given in the game's frame (y up): its centre and half extents.
    PhyFile& Box(int tag, float x, float y, float z, float halfX, float halfY, float halfZ);
    // Bytes appended as they are (a body, or a damaged record).
    PhyFile& Raw(const std::string& bytes);
    // The file; the count is the number of shapes unless given.
    std::string Bytes() const;
    std::string Bytes(int32_t count) const;

private:
    int m_shapes = 0;
    std::string m_records;
};

} // namespace authoring
