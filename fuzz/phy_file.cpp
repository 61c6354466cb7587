// Reads arbitrary bytes as a ".phy" collision shape file, places the chain and runs the
// shape tests over it.
#include "driver/Seeds.h"
#include "Game/engine/physics/Physics.h"
#include "Game/engine/physics/PhysicsShapes.h"
#include "base/io/ReadResFile.h"
#include "base/io/ResFileStream.h"
#include "support/PhyWriter.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// Loads a chain of shapes from the input, moves it with a parent transform, clones it through a
// pool, then runs segment and point tests on each shape of the loaded chain. Input that yields no
// chain ends the run early. The clone is only placed and deleted, not tested.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The extra byte keeps the allocation non-empty for empty input. The buffer is handed over to
    // the file, so it is not deleted here.
    char* copy = new char[size + 1];
    std::memcpy(copy, data, size);
    IReadResFile* file = createMemoryReadFile(copy, (long)size, "fuzz.phy", true);
    CResFileStream stream(file);
    file->drop();
    CPhysicsGeom* first = CPhysics::LoadPhysics(&stream);
    if (!first)
        return 0;
    PhyMatrix parent;
    parent.setTranslation(PhyVec(64, 0, -64));
    first->SetSerilParentTransform(parent, nullptr);
    PhysicsGeomPool pool;
    pool.CachePhysicsGeom(first, "fuzz.phy");
    // Looked up in a different letter case from the cached name; the result may be null.
    CPhysicsGeom* clone = pool.ClonePhysicsGeom("FUZZ.phy");
    if (clone)
        clone->SetSerilParentTransform(parent, nullptr);
    // The parent moves the chain to (64, 0, -64), so these segments run through that area along y,
    // x and z.
    const PhyVec ends[][2] = {{PhyVec(64, 50, -64), PhyVec(64, -50, -64)},
                              {PhyVec(0, 1, -64), PhyVec(128, 1, -64)},
                              {PhyVec(64, 1, 0), PhyVec(64, 1, -128)}};
    for (CPhysicsGeom* g = first; g; g = g->m_next) {
        for (const auto& e : ends) {
            _Intersect_Segment s;
            s.start = e[0];
            s.end = e[1];
            // Prepares the segment from its two ends, so it must come after both are set.
            CPhysicsGeom::ComputeIntersectLine(s);
            float d = 0;
            _Intersect_Info info;
            g->IsIntersectSegment(s, d, &info);
            g->IsPointInThis(e[0]);
        }
    }
    CPhysics::DeleteGeom(clone);
    CPhysics::DeleteGeom(first);
    return 0;
}

void ReefFuzzSeeds(std::vector<std::string>& seeds)
{
    using testkit::PhyWriter;
    typedef PhyVec V;
    seeds.push_back(PhyWriter()
                        .Shape(4, 0, 0, V(0, 0, 0), V(2, 2, 3))
                        .Shape(3, 1, 0.7f, V(1, 2, 0), V(1, 1, 1))
                        .Shape(2, 4, 1.2f, V(0, -3, 0), V(2, 0, 2))
                        .Bytes());
    // Raw bodies follow directly after the shape they belong to. The mesh has four vertices and
    // two triangles, which share the edge between vertices 0 and 1.
    seeds.push_back(PhyWriter()
                        .Shape(7, 2, 0, V(0, 0, 0), V(1, 1, 1))
                        .Raw(PhyWriter::MeshBody({V(-5, 1, -5), V(5, 1, -5), V(0, 1, 5), V(0, 4, 0)},
                                                 {0, 1, 2, 0, 1, 3}))
                        .Shape(8, 0, 0, V(0, 0, 0), V(0, 0, 2))
                        .Raw(PhyWriter::WallBody({-3, -3, -3, 3, 3, 3, 3, -3}, true))
                        .Bytes());
}
