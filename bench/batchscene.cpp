// Batched static scenery on the OpenGL ES 2.0 driver (llvmpipe on a headless Mesa):
// draw calls and frame CPU of 1,000 static cubes drawn as nodes and compiled into a batch node;
// the batch node's segment culling of 10,000 segments; a batch-mesh archive loaded against
// unzip of the same file.
//   cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DREEF_BENCH=ON
//   ninja -C build-bench bench_batchscene && build-bench/bench/bench_batchscene
#include "Game/platform/linux/GLContext.h"
#include "Ratio.h"
#include "eng/io/CMemoryWriteFile.h"
#include "eng/io/IFileSystem.h"
#include "eng/io/IReadFile.h"
#include "eng/os/Timer.h"
#include "eng/scene/CBatchSceneNode.h"
#include "eng/scene/CCameraSceneNode.h"
#include "eng/scene/CGeometryCreator.h"
#include "eng/scene/CMeshSceneNode.h"
#include "eng/scene/CSceneManager.h"
#include "eng/video/gl/COpenGLES2Driver.h"
#include "support/GLES2Materials.h"
#include "support/IndexedMeshBuffer.h"

#include <cstdio>
#include <fstream>
#include <unistd.h>

using namespace eng;
using namespace eng::scene;

namespace {

constexpr int W = 256, H = 256;
typedef core::vector3d<f32> V;

// CPU seconds per frame, from the best of three runs of 20 frames. The draw call count is read
// from the driver once, after the last run.
double frameSeconds(CSceneManager& manager, video::IVideoDriver* driver, platform::GLContext& ctx, u32& calls)
{
    const int frames = 20;
    const double best = bench::BestSeconds([&] {
        for (int f = 0; f < frames; ++f) {
            os::Timer::tick();
            driver->beginScene(true, true, video::SColor(0, 0, 0, 255));
            manager.drawAll();
            driver->endScene();
            // Waits for the queued GL work inside the timed frame; without it, rendering could
            // spill past the clock reading. The clock counts the whole process, so the software
            // rasteriser's threads are included.
            ctx.GLES2()->Finish();
        }
    }, 3);
    calls = driver->getDrawCallCount();
    return best / frames;
}

// Measures one scene twice through the same manager and camera: first with a node per cube, then
// with the cubes hidden and their compiled batch in their place.
void compiledAgainstNodes(video::IVideoDriver* driver, platform::GLContext& ctx)
{
    boost::intrusive_ptr<CSceneManager> manager(new CSceneManager(driver, nullptr, nullptr, nullptr, nullptr), false);
    boost::intrusive_ptr<video::CMaterial> white = testkit::makeMaterial(
        driver, "colour",
        testkit::makeGLSLShader(driver, "colour", testkit::ColorVertexShader, testkit::ColorFragmentShader),
        testkit::passState(false, false));
    boost::intrusive_ptr<CMesh> cube =
        createCubeMesh((1u << video::EVA_POSITION) | (1u << video::EVA_COLOR0), driver, 0.5f);
    // All cubes share this one mesh and its single material, so nothing in their state keeps them
    // apart when they are compiled.
    cube->setMaterial(0, white, nullptr);
    std::vector<ISceneNode*> cubes;
    for (int i = 0; i < 1000; ++i) {
        CMeshSceneNode* node = new CMeshSceneNode(cube);
        // A wall 32 cubes wide: cube 999 sits at x = 7 - 16 = -9, y = 31 - 16 = 15. With 1,000
        // cubes i / 1024 stays 0, so all lie at z = 20.
        node->setPosition(V((f32)(i % 32) - 16, (f32)((i / 32) % 32) - 16, 20.f + (f32)(i / 1024)));
        manager->getRootSceneNode()->addChild(node);
        node->updateAbsolutePosition();
        // Gives up the creator's reference. The root node keeps the cube alive, and the plain
        // pointers in cubes rely on that for the rest of the function.
        node->drop();
        cubes.push_back(node);
    }
    boost::intrusive_ptr<CCameraSceneNode> camera(new CCameraSceneNode(-1, V(0, 0, -10), V(0, 0, 20)), false);
    manager->getRootSceneNode()->addChild(camera.get());
    manager->setActiveCamera(camera.get());

    u32 nodeCalls = 0, batchCalls = 0;
    const double nodes = frameSeconds(*manager, driver, ctx, nodeCalls);
    // Compiled only after the first measurement, from the same node list, so the node figure
    // contains no batch work.
    boost::intrusive_ptr<CBatchSceneNode> batch(manager->compile(cubes, nullptr, false, nullptr, nullptr, V(0, 0, 0)),
                                                false);
    // The cubes stay in the graph but are hidden; left visible, they would be drawn along with the
    // batch and counted in its figure.
    for (ISceneNode* node : cubes)
        node->setVisible(false);
    manager->getRootSceneNode()->addChild(batch.get());
    const double compiled = frameSeconds(*manager, driver, ctx, batchCalls);
    std::printf("1,000 static cubes: %u draw calls, %.3f ms CPU per frame as nodes; "
                "%u draw calls, %.3f ms compiled (%u segments in %u batches)\n",
                nodeCalls, nodes * 1e3, batchCalls, compiled * 1e3, batch->getBatchMesh().getSegmentCount(),
                batch->getBatchMesh().getMeshBufferCount());
}

// One batch of 10,000 one-triangle segments spread over a plane, half of them in view.
boost::intrusive_ptr<CBatchSceneNode> segmentField(video::IVideoDriver* driver)
{
    boost::intrusive_ptr<CBatchSceneNode> node(new CBatchSceneNode(), false);
    CBatchMesh& mesh = node->getBatchMesh();
    std::vector<V> positions;
    std::vector<u16> indices;
    mesh.addBatch();
    for (int i = 0; i < 10000; ++i) {
        // A grid of 100 by 100 triangles, 2 apart, from -100 to 98 on both axes. The camera in
        // segmentCulling stands at the middle looking along +z, which leaves about half of them
        // behind it.
        const f32 x = (f32)(i % 100) * 2 - 100, z = (f32)(i / 100) * 2 - 100;
        // Indices are 16 bits wide. The 10,000 triangles use 30,000 vertices, which fits; at three
        // vertices each, more than 21,845 segments would wrap.
        const u16 first = (u16)positions.size();
        positions.insert(positions.end(), {V(x, 0, z), V(x + 1, 0, z), V(x, 1, z)});
        indices.insert(indices.end(), {first, (u16)(first + 1), (u16)(first + 2)});
        // Segments are added in the same order as their triangles, three vertices and three
        // indices each, all in batch 0.
        mesh.addSegment(3, 3, 0);
    }
    mesh.setBuffer(0, testkit::makeIndexedMeshBuffer(driver, positions, indices), nullptr);
    // Runs last, once the segments and the buffer with their vertices are in place.
    node->setup(false, driver);
    return node;
}

// Times the node's registration alone, with no drawing, so the modes differ only in how segments
// are picked.
void segmentCulling(video::IVideoDriver* driver)
{
    boost::intrusive_ptr<CSceneManager> manager(new CSceneManager(driver, nullptr, nullptr, nullptr, nullptr), false);
    boost::intrusive_ptr<CBatchSceneNode> node = segmentField(driver);
    manager->getRootSceneNode()->addChild(node.get());
    boost::intrusive_ptr<CCameraSceneNode> camera(new CCameraSceneNode(-1, V(0, 5, 0), V(0, 5, 100)), false);
    manager->getRootSceneNode()->addChild(camera.get());
    manager->setActiveCamera(camera.get());
    // No drawAll runs here, so the camera is registered by hand, ahead of the node whose segments
    // are tested against the view.
    camera->onRegisterSceneNode();
    // Turns off culling of the node as a whole, leaving the segment culling mode as the one thing
    // that varies.
    node->setAutomaticCulling(CULLING_OFF);
    // CULLING_OFF comes first as the baseline for the tests that follow.
    for (E_CULLING_TYPE mode : {CULLING_OFF, CULLING_BOX, CULLING_FRUSTUM_BOX, CULLING_FRUSTUM_BOX_3}) {
        node->setSegmentCulling(mode);
        const int frames = 100;
        const double best = bench::BestSeconds([&] {
            for (int f = 0; f < frames; ++f) {
                os::Timer::tick();
                node->onRegisterSceneNode();
            }
        }, 3);
        std::printf("10,000 segments, culling %-14s: %.3f ms per registration, %u listed\n",
                    cullingTypeName(mode), best / frames * 1e3, node->getVisibleCount(0));
    }
}

// Saves the segment field to memory, writes it to a temporary file, then compares loading that
// file with unpacking it by unzip. The process id in the name keeps runs at the same time apart.
void archiveLoad(video::IVideoDriver* driver)
{
    boost::intrusive_ptr<CBatchSceneNode> node = segmentField(driver);
    boost::intrusive_ptr<io::CMemoryWriteFile> out(new io::CMemoryWriteFile(), false);
    node->getBatchMesh().save(out.get(), driver, os::EE_LITTLE, false, true);
    const std::string path = "/tmp/bench_batchscene_" + std::to_string(getpid()) + ".zip";
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the first load opens the file.
    std::ofstream(path, std::ios::binary).write((const char*)out->getBuffer(), (std::streamsize)out->getBufferSize());
    // Each pass opens the file and builds a fresh mesh, so opening, loading and destroying are all
    // timed. The result is divided by the ten passes.
    const double ours = bench::BestSeconds([&] {
        for (int i = 0; i < 10; ++i) {
            boost::intrusive_ptr<io::IReadFile> file(io::createReadFile(path.c_str()), false);
            CBatchMesh mesh;
            mesh.load(file.get(), driver, nullptr, nullptr, nullptr);
        }
    }) / 10;
    // The ten unzips run in one shell, which spreads the shell's start over them; each still pays
    // for its own process start.
    const double unzip = bench::BestProcessSeconds("for i in 1 2 3 4 5 6 7 8 9 10; do unzip -p " + path +
                                                   " > /dev/null; done") / 10;
    bench::Report("batch archive of 10,000 segments, load", ours, "unzip -p", unzip);
    std::remove(path.c_str());
}

} // namespace

// The context comes first because the driver is built on its GL functions, and the driver is
// dropped before the context goes out of scope. Without a context the benchmark ends with status
// 1.
int main()
{
    platform::GLContext ctx;
    platform::GLContextParams p;
    p.width = W;
    p.height = H;
    p.api = platform::GLApi::ES2;
    if (!ctx.Create(p)) {
        std::fprintf(stderr, "no headless OpenGL ES 2.0 context\n");
        return 1;
    }
    video::IVideoDriver* driver = video::createOpenGLES2Driver(nullptr, ctx.GLES2(), core::dimension2d<int>(W, H));
    compiledAgainstNodes(driver, ctx);
    segmentCulling(driver);
    archiveLoad(driver);
    driver->drop();
    return 0;
}
