// Reads arbitrary bytes as an "STSV" shadow volume file.
#include "driver/Seeds.h"
#include "eng/io/CMemoryWriteFile.h"
#include "eng/scene/CShadowVolumeSceneNode.h"
#include "eng/scene/CEmptySceneNode.h"
#include "eng/scene/CMesh.h"
#include "support/IndexedMeshBuffer.h"
#include "support/SceneTestSupport.h"
#include "support/ShadowVolumeFile.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Feeds the raw bytes to the test reader of shadow volume files and drops what it read, so an
// input counts only by how the reader copes with it. The seeds come from the engine's own writer:
// a mesh, a light and a caster are set up first, then the volume node saves itself.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    testkit::ShadowVolumeFile file;
    testkit::readShadowVolumeFile(data, size, file);
    return 0;
}

void ReefFuzzSeeds(std::vector<std::string>& seeds)
{
    using namespace eng;
    typedef core::vector3df V;
    // A depth-fail volume of one lit triangle, saved in both byte orders.
    testkit::SceneTestDriver driver;
    boost::intrusive_ptr<scene::CMesh> mesh(new scene::CMesh(), false);
    mesh->addMeshBuffer(testkit::makeIndexedMeshBuffer(&driver, {V(0, 0, 0), V(1, 0, 0), V(0, 1, 0)}, {0, 1, 2}),
                        nullptr, nullptr);
    boost::intrusive_ptr<video::CLight> light = video::CLight::allocate();
    light->Type = video::ELT_POINT;
    light->Radius = 100;
    light->CastShadows = true;
    // The triangle lies in the plane z = 0 and its vertex order gives the normal (1,0,0) x (0,1,0)
    // = (0,0,1). A light at z = 5 is therefore on its front side, within the radius of 100.
    light->getOwnTransformation()->setTranslation(V(0, 0, 5));
    driver.addDynamicLight(light);
    boost::intrusive_ptr<scene::CEmptySceneNode> caster(new scene::CEmptySceneNode(), false);
    boost::intrusive_ptr<scene::CShadowVolumeSceneNode> node(
        new scene::CShadowVolumeSceneNode(&driver, mesh, -1, scene::ESVT_ZFAIL, 10), false);
    caster->addChild(node.get());
    for (os::E_ENDIAN endian : {os::EE_LITTLE, os::EE_BIG}) {
        // A fresh file for each byte order keeps the two seeds apart.
        io::CMemoryWriteFile file;
        node->save(&file, true, core::CMatrix4<f32>(), endian);
        seeds.emplace_back((const char*)file.getBuffer(), file.getBufferSize());
    }
}
