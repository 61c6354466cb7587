/*
 * Builds collision shape files and the mesh and wall bodies that go into them. Shape and Raw
 * append to the wrapped file writer and return the object for chaining, and Bytes yields the
 * result. The static body builders fill a real physics shape and capture what its SaveToFile
 * prints, so their output follows the shape's own format and can be passed to Raw.
 */
#include "support/PhyWriter.h"

#include "Game/engine/physics/PhysicsShapes.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace testkit {

namespace {
std::string Saved(const CPhysicsGeom& shape)
{
    char* buffer = nullptr;
    size_t size = 0;
    // The stream allocates the buffer itself; pointer and size are dependable only after fclose,
    // and the caller must free the buffer.
    FILE* file = open_memstream(&buffer, &size);
    if (!file)
        return std::string();
    shape.SaveToFile(file);
    std::fclose(file);
    std::string out(buffer, size);
    std::free(buffer);
    return out;
}
} // namespace

PhyWriter& PhyWriter::Shape(int type, int tag, float rotation, V position, V size)
{
    const float p[3] = {position.X, position.Y, position.Z};
    const float s[3] = {size.X, size.Y, size.Z};
    m_file.Shape(type, tag, rotation, p, s);
    return *this;
}

PhyWriter& PhyWriter::Raw(const std::string& bytes)
{
    m_file.Raw(bytes);
    return *this;
}

std::string PhyWriter::Bytes() const
{
    return m_file.Bytes();
}

std::string PhyWriter::Bytes(int32_t count) const
{
    return m_file.Bytes(count);
}

std::string PhyWriter::MeshBody(const std::vector<V>& vertices, const std::vector<uint16_t>& triangles)
{
    auto data = std::make_shared<SPhysicsMeshData>();
    data->vertices = vertices;
    // Each triangle is stored as four indices, the last being 0. Leftover indices that make no
    // full triangle are dropped: 7 inputs give 2 triangles and 8 stored indices.
    for (size_t i = 0; i + 2 < triangles.size(); i += 3)
        data->indices.insert(data->indices.end(), {triangles[i], triangles[i + 1], triangles[i + 2], 0});
    CPhysicsMesh mesh(V(0, 0, 0), V(0, 0, 0));
    mesh.SetData(data);
    return Saved(mesh);
}

std::string PhyWriter::WallBody(const std::vector<float>& points, bool closed)
{
    auto data = std::make_shared<SPhysicsMultiPlaneData>();
    data->points = points;
    data->closed = closed;
    CPhysicsMultiPlane walls(V(0, 0, 0), V(0, 0, 0));
    walls.SetData(data);
    return Saved(walls);
}

} // namespace testkit
