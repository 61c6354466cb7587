/*
 * Builds and splits multi-byte numbers one byte at a time, so the stored byte order does not
 * depend on the host's. Floats pass through memcpy as 32-bit patterns.
 */
#include "Game/engine/physics/PhyFields.h"

#include "base/io/ResFileStream.h"

#include <cstring>

uint32_t PhyFieldReader::Bytes(int count)
{
    // Zeroed first, so a two-byte read leaves the upper half 0 and a missing stream yields 0.
    unsigned char b[4] = {0, 0, 0, 0};
    if (m_stream)
        m_stream->read(b, count);
    return (uint32_t)b[0] | (uint32_t)b[1] << 8 | (uint32_t)b[2] << 16 | (uint32_t)b[3] << 24;
}

int32_t PhyFieldReader::I32()
{
    return (int32_t)Bytes(4);
}

int16_t PhyFieldReader::I16()
{
    return (int16_t)(uint16_t)Bytes(2);
}

uint16_t PhyFieldReader::U16()
{
    return (uint16_t)Bytes(2);
}

float PhyFieldReader::F32()
{
    const uint32_t bits = Bytes(4);
    float v;
    std::memcpy(&v, &bits, sizeof(v));
    return v;
}

long PhyFieldReader::Remaining() const
{
    const IReadResFile* file = m_stream ? m_stream->getFile() : nullptr;
    if (!file)
        return 0;
    const long left = file->getSize() - file->getPos();
    // A position beyond the end counts as nothing left, so size checks never see a negative
    // number.
    return left > 0 ? left : 0;
}

void PhyWriteI16(FILE* file, int16_t v)
{
    const uint16_t u = (uint16_t)v;
    const unsigned char b[2] = {(unsigned char)(u & 0xFF), (unsigned char)(u >> 8)};
    fwrite(b, 1, 2, file);
}

void PhyWriteF32(FILE* file, float v)
{
    uint32_t u;
    std::memcpy(&u, &v, sizeof(u));
    const unsigned char b[4] = {(unsigned char)u, (unsigned char)(u >> 8), (unsigned char)(u >> 16),
                                (unsigned char)(u >> 24)};
    fwrite(b, 1, 4, file);
}
