#include "support/PhyWriter.h"

#include "Game/engine/physics/PhysicsShapes.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace testkit {

namespace {
void Put32(std::string& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back((char)(v >> (8 * i)));
}

void PutF(std::string& out, float f)
{
    uint32_t v;
    std::memcpy(&v, &f, 4);
    Put32(out, v);
}

std::string Saved(const CPhysicsGeom& shape)
{
    char* buffer = nullptr;
    size_t size = 0;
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
    ++m_shapes;
    Put32(m_records, (uint32_t)type);
    Put32(m_records, (uint32_t)tag);
    if (type != 7)
        PutF(m_records, rotation);
    for (float f : {position.X, position.Y, position.Z, size.X, size.Y, size.Z})
        PutF(m_records, f);
    return *this;
}

PhyWriter& PhyWriter::Raw(const std::string& bytes)
{
    m_records += bytes;
    return *this;
}

std::string PhyWriter::Bytes() const
{
    return Bytes(m_shapes);
}

std::string PhyWriter::Bytes(int32_t count) const
{
    std::string out;
    Put32(out, (uint32_t)count);
    return out + m_records;
}

std::string PhyWriter::MeshBody(const std::vector<V>& vertices, const std::vector<uint16_t>& triangles)
{
    auto data = std::make_shared<SPhysicsMeshData>();
    data->vertices = vertices;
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
