#pragma once
// Little-endian fields of a ".phy" stream, and the frame change between the file's Z-up and
// the game's Y-up axes.
#include "Game/engine/physics/PhysicsGeom.h"

#include <cstdint>
#include <cstdio>

class PhyFieldReader {
public:
    explicit PhyFieldReader(CResFileStream* stream) : m_stream(stream) {}
    // A field the stream cannot deliver reads as 0.
    int32_t I32();
    int16_t I16();
    uint16_t U16();
    float F32();
    // Bytes left in the stream's file (0 without one).
    long Remaining() const;

private:
    uint32_t Bytes(int count);

    CResFileStream* m_stream;
};

namespace phyframe {
// File (x, y, z) to game (x, z, -y).
inline PhyVec FromFile(const PhyVec& v) { return PhyVec(v.X, v.Z, -v.Y); }
inline PhyVec ToFile(const PhyVec& v) { return PhyVec(v.X, -v.Z, v.Y); }
// Sizes only swap the two last axes.
inline PhyVec SizeFromFile(const PhyVec& v) { return PhyVec(v.X, v.Z, v.Y); }
} // namespace phyframe

// Little-endian writes of the bodies.
void PhyWriteI16(FILE* file, int16_t v);
void PhyWriteF32(FILE* file, float v);
