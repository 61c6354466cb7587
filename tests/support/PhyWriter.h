#pragma once
// Writes ".phy" collision shape files (authoring::PhyFile) with vectors, and the bodies of meshes
// and walls, written by the shapes' own SaveToFile.
#include "authoring/PhyFileWriter.h"
#include "eng/core/vector3d.h"

#include <cstdint>
#include <string>
#include <vector>

namespace testkit {

class PhyWriter {
public:
    typedef eng::core::vector3d<float> V;

    // A record's common fields in the file's Z-up frame; a type-7 record has no rotation field.
    PhyWriter& Shape(int type, int tag, float rotation, V position, V size);
    PhyWriter& Raw(const std::string& bytes);
    // The file; the count is the number of shapes unless given.
    std::string Bytes() const;
    std::string Bytes(int32_t count) const;

    // A mesh body of vertices (game frame) and triangles.
    static std::string MeshBody(const std::vector<V>& vertices, const std::vector<uint16_t>& triangles);
    // A wall body of (x, z) points (game frame).
    static std::string WallBody(const std::vector<float>& points, bool closed);

private:
    authoring::PhyFile m_file;
};

} // namespace testkit
