/*
 * Collects shape records in one byte string and puts the count in front only when Bytes() is
 * called. Box() converts to the file's axes and goes through Shape(), while Raw() adds bytes
 * without counting a shape.
 */
#include "authoring/PhyFileWriter.h"

#include <cstring>

namespace authoring {

namespace {
void PhyPut32(std::string& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(char(v >> (8 * i)));
}

void PhyPutF(std::string& out, float f)
{
    uint32_t v;
    std::memcpy(&v, &f, 4);
    PhyPut32(out, v);
}
} // namespace

PhyFile& PhyFile::Shape(int type, int tag, float rotation, const float position[3], const float size[3])
{
    ++m_shapes;
    PhyPut32(m_records, uint32_t(type));
    PhyPut32(m_records, uint32_t(tag));
    // A type-7 record's common fields therefore take 32 bytes instead of 36.
    if (type != 7)
        PhyPutF(m_records, rotation);
    for (int i = 0; i < 3; ++i)
        PhyPutF(m_records, position[i]);
    for (int i = 0; i < 3; ++i)
        PhyPutF(m_records, size[i]);
    return *this;
}

PhyFile& PhyFile::Box(int tag, float x, float y, float z, float halfX, float halfY, float halfZ)
{
    // The file's frame has z up and y pointing away from the game's z.
    const float position[3] = {x, -z, y};
    // Half extents swap y and z without a sign change. A centre of (1, 2, 3) becomes (1, -3, 2).
    const float size[3] = {halfX, halfZ, halfY};
    return Shape(3, tag, 0, position, size);
}

PhyFile& PhyFile::Raw(const std::string& bytes)
{
    m_records += bytes;
    return *this;
}

std::string PhyFile::Bytes() const
{
    return Bytes(m_shapes);
}

std::string PhyFile::Bytes(int32_t count) const
{
    std::string out;
    PhyPut32(out, uint32_t(count));
    return out + m_records;
}

} // namespace authoring
