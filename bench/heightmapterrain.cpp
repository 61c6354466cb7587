// Heightmap terrain: per-frame level computation and index rewrite for 257² and 513² grids,
// against a plain copy of the same index bytes. Prints microseconds per frame (CPU, best of 5).
//   cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DREEF_BENCH=ON
//   ninja -C build-bench bench_heightmapterrain && build-bench/bench/bench_heightmapterrain
#include "eng/io/CFileSystem.h"
#include "eng/io/IReadFile.h"
#include "eng/scene/CCameraSceneNode.h"
#include "eng/scene/CSceneManager.h"
#include "eng/scene/CTerrainSceneNode.h"
#include "eng/video/CNullDriver.h"

#include "Ratio.h"
#include "support/ImageFixtures.h"
#include "support/StubDevice.h"

#include <cstdio>
#include <cstring>
#include <vector>

using namespace eng;

namespace {

// Calls per timed run; each run's CPU time is divided by this, so the results are per frame.
constexpr int Frames = 200;

// Builds a scene with one terrain and one camera, times the forced terrain registration, then
// times a memcpy of as many bytes as the drawn indices take.
void measure(u32 side)
{
    testkit::StubDevice device;
    video::CNullDriver* driver = new video::CNullDriver(&device);
    // The false makes the pointer take over the reference that already exists; adding another
    // would leave the count above zero at the end.
    boost::intrusive_ptr<io::IFileSystem> files(io::createFileSystem(), false);
    boost::intrusive_ptr<scene::CSceneManager> manager(new scene::CSceneManager(driver, files, nullptr, nullptr, nullptr),
                                                       false);
    boost::intrusive_ptr<scene::CTerrainSceneNode> terrain(
        new scene::CTerrainSceneNode(files, -1, 1u << video::EVA_TEXCOORD0, 4, scene::ETPS_17,
                                     core::vector3d<f32>(0, 0, 0), core::quaternion(), core::vector3d<f32>(1, 1, 1)),
        false);
    manager->getRootSceneNode()->addChild(terrain.get());
    testkit::ImageBytes rows(side * side);
    // Heights climb by 7 and wrap below 200, so sample 28 is 196 and sample 29 is 3.
    for (u32 i = 0; i < rows.size(); ++i)
        rows[i] = (u8)((i * 7) % 200);
    const testkit::ImageBytes png = testkit::encodePng(side, side, 0, 8, rows);
    io::IReadFile* file = io::createMemoryReadFile(png.data(), (long)png.size(), "bench.png", false);
    terrain->loadHeightMap(file);
    file->drop();
    boost::intrusive_ptr<scene::CCameraSceneNode> camera(
        new scene::CCameraSceneNode(-1, core::vector3d<f32>(10, 300, 10), core::vector3d<f32>(side, 0, side)), false);
    camera->setFarValue(100000);
    manager->getRootSceneNode()->addChild(camera.get());
    manager->setActiveCamera(camera.get());
    // Done once by hand, since the timed loop calls only the terrain and the camera stays put.
    camera->recalculateMatrices();

    const double ours = bench::BestOf(
        [&] {
            const double t0 = bench::ProcessCpu();
            for (int f = 0; f < Frames; ++f) {
                // Raised again before each call, because the unmoving camera gives no other cause
                // for new levels.
                terrain->ForceLodUpdate = true;
                terrain->onRegisterSceneNode();
            }
            return (bench::ProcessCpu() - t0) / Frames;
        },
        5);
    // Read after the timed frames, so it reflects their levels. 257 x 257 is 66049 vertices, past
    // the 16-bit limit, so both sizes use 4 bytes per index. It must not be zero, as the copy loop
    // takes a remainder by it.
    const u32 bytes = terrain->getDrawIndexCount() * (side * side < 65535 ? 2 : 4);
    std::vector<u8> from(bytes, 1), to(bytes);
    const double copy = bench::BestOf(
        [&] {
            const double t0 = bench::ProcessCpu();
            for (int f = 0; f < Frames; ++f) {
                // Alters the source before each copy: pass 5 writes 5 into byte 5.
                from[f % bytes] = (u8)f;
                std::memcpy(to.data(), from.data(), bytes);
            }
            return (bench::ProcessCpu() - t0) / Frames;
        },
        5);
    std::printf("%u x %u: %u indices drawn, levels + indices %.1f us/frame, copy of the same bytes %.1f us (%.1fx)\n",
                side, side, terrain->getDrawIndexCount(), ours * 1e6, copy * 1e6, ours / copy);
    // The scene objects are let go before the driver they were built on, which is a raw pointer
    // and needs its own drop.
    terrain = nullptr;
    camera = nullptr;
    manager = nullptr;
    driver->drop();
}

} // namespace

int main()
{
    measure(257);
    measure(513);
    return 0;
}
