// Reads arbitrary bytes as batch-mesh archives, then draws nothing but runs the box update.
#include "eng/io/CMemoryWriteFile.h"
#include "eng/io/IReadFile.h"
#include "eng/scene/CBatchMesh.h"
#include "support/IndexedMeshBuffer.h"
#include "support/VideoTestDriver.h"
#include "driver/Seeds.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The driver is declared first and so destroyed last, after the file and the mesh that are used
// with it. Bounds and segment centres are asked for only when load accepts the bytes; a refused
// archive goes straight to the return.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    testkit::VideoTestDriver driver;
    // The false given to intrusive_ptr takes over the reference the object was created with
    // instead of adding one, so leaving the function releases it.
    boost::intrusive_ptr<eng::io::IReadFile> file(
        eng::io::createMemoryReadFile(data, (long)size, "fuzz.bat", false), false);
    boost::intrusive_ptr<eng::scene::CBatchMesh> mesh(new eng::scene::CBatchMesh(), false);
    if (mesh->load(file.get(), &driver, nullptr, nullptr, nullptr)) {
        mesh->getBoundingBox();
        for (eng::u32 i = 0; i < mesh->getSegmentCount(); ++i)
            mesh->getSegmentCenter(i);
    }
    return 0;
}

// Two batches (one mixed static and dynamic) in both byte orders.
void ReefFuzzSeeds(std::vector<std::string>& seeds)
{
    typedef eng::core::vector3d<eng::f32> V;
    testkit::VideoTestDriver driver;
    // Declared before the mesh because record 1 is given its address: locals die in reverse order,
    // so this buffer outlives the mesh.
    eng::scene::CMeshBuffer source;
    boost::intrusive_ptr<eng::scene::CBatchMesh> mesh(new eng::scene::CBatchMesh(), false);
    mesh->addBatch();
    mesh->addSegment(3, 3, 0);
    mesh->addSegment(3, 6, 2);
    mesh->getRecord(1).Source = &source;
    // The buffer holds both segments end to end: 3 + 3 vertices make six positions and 3 + 6
    // indices make nine entries. The second segment's indices run from 3 to 5, so they count from
    // the start of the buffer, not of the segment.
    mesh->setBuffer(0,
                    testkit::makeIndexedMeshBuffer(&driver, {V(0, 0, 0), V(1, 0, 0), V(0, 1, 0), V(5, 5, 5),
                                                             V(6, 5, 5), V(5, 6, 5)},
                                                   {0, 1, 2, 3, 4, 5, 5, 4, 3}),
                    nullptr);
    mesh->addBatch();
    mesh->addSegment(3, 3, -1);
    mesh->setBuffer(1, testkit::makeIndexedMeshBuffer(&driver, {V(0, 0, 9), V(1, 0, 9), V(0, 1, 9)}, {0, 1, 2}),
                    nullptr);
    mesh->sort(&driver);
    mesh->updateBoundingBox();
    mesh->initStaticSegmentBoundingBoxes();
    for (eng::os::E_ENDIAN order : {eng::os::EE_LITTLE, eng::os::EE_BIG}) {
        // A new writer for each byte order, so that the second archive does not follow the first
        // in one buffer.
        boost::intrusive_ptr<eng::io::CMemoryWriteFile> out(new eng::io::CMemoryWriteFile(), false);
        mesh->save(out.get(), &driver, order, false, true);
        seeds.push_back(std::string((const char*)out->getBuffer(), out->getBufferSize()));
    }
}
