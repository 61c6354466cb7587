// Reads arbitrary bytes as a terrain heightmap, then computes levels and index lists for a
// camera above it and draws it on the null driver.
#include "eng/io/CFileSystem.h"
#include "eng/io/IReadFile.h"
#include "eng/scene/CCameraSceneNode.h"
#include "eng/scene/CSceneManager.h"
#include "eng/scene/CTerrainSceneNode.h"
#include "eng/video/CNullDriver.h"

#include "driver/Seeds.h"
#include "support/ImageFixtures.h"
#include "support/StubDevice.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using namespace eng;

// Builds a small scene around one terrain node, feeds the input to it as a height map and, if that
// loads, takes the node through registration, rendering and texture scaling. The device, driver
// and file system are made once and shared by all runs, while the scene manager, terrain and
// camera are new for each input. The input's size also picks the settings.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static testkit::StubDevice device;
    static video::CNullDriver* driver = new video::CNullDriver(&device);
    static boost::intrusive_ptr<io::IFileSystem> fileSystem(io::createFileSystem(), false);
    // The false argument makes the pointer adopt the reference that new returns instead of adding
    // another, which would leak the object.
    boost::intrusive_ptr<scene::CSceneManager> manager(
        new scene::CSceneManager(driver, fileSystem, nullptr, nullptr, nullptr), false);
    const u32 attributes = (1u << video::EVA_TEXCOORD0) | (1u << video::EVA_NORMAL) | (1u << video::EVA_COLOR0);
    // The size sets two options, here modulo 9 and in loadHeightMap modulo 3. As 3 divides 9, they
    // are linked: a size of 100 gives 1 and 1, a size of 104 gives 5 and 2.
    boost::intrusive_ptr<scene::CTerrainSceneNode> terrain(
        new scene::CTerrainSceneNode(fileSystem, -1, attributes, size % 9, scene::ETPS_9,
                                     core::vector3d<f32>(0, 0, 0), core::quaternion(), core::vector3d<f32>(1, 1, 1)),
        false);
    manager->getRootSceneNode()->addChild(terrain.get());
    io::IReadFile* file = io::createMemoryReadFile(data, (long)size, "fuzz.png", false);
    if (terrain->loadHeightMap(file, video::SColor(0xFFFFFFFFu), (s32)(size % 3))) {
        boost::intrusive_ptr<scene::CCameraSceneNode> camera(
            new scene::CCameraSceneNode(-1, core::vector3d<f32>(4, 300, 4), core::vector3d<f32>(40, 0, 40)), false);
        manager->getRootSceneNode()->addChild(camera.get());
        manager->setActiveCamera(camera.get());
        // No scene pass is run by the manager here, so the camera's matrices, the registration and
        // the render call are made by hand, in that order.
        camera->recalculateMatrices();
        terrain->onRegisterSceneNode();
        terrain->render((void*)1);
        terrain->scaleTexture(2, 0);
    }
    file->drop();
    return 0;
}

void ReefFuzzSeeds(std::vector<std::string>& seeds)
{
    // 9 and 17 are a power of two plus one; 20 is not.
    for (uint32_t side : {9u, 17u, 20u}) {
        testkit::ImageBytes rows;
        // The cast wraps at 256, so sample 6 is 222 and sample 7 is 3, which gives steep steps.
        for (uint32_t i = 0; i < side * side; ++i)
            rows.push_back((uint8_t)(i * 37));
        const testkit::ImageBytes png = testkit::encodePng(side, side, 0, 8, rows);
        seeds.emplace_back(png.begin(), png.end());
    }
}
