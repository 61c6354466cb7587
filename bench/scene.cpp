// Scene frame cost: update + drawAll of a tree of mesh nodes on the null driver,
// against the 33 ms frame. Plain timed driver: prints milliseconds per frame.
//   cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DREEF_BENCH=ON
//   ninja -C build-bench bench_scene && build-bench/bench/bench_scene
#include "eng/io/IFileSystem.h"
#include "eng/scene/CCameraSceneNode.h"
#include "eng/scene/CGeometryCreator.h"
#include "eng/scene/CMeshSceneNode.h"
#include "eng/scene/CSceneManager.h"
#include "eng/video/CNullDriver.h"
#include "support/StubDevice.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

using namespace eng;
using namespace eng::scene;

namespace {

// Milliseconds per frame, best of three runs of `frames` frames.
double frameMs(CSceneManager& manager, int frames)
{
    double best = 1e30;
    for (int run = 0; run < 3; ++run) {
        const auto t0 = std::chrono::steady_clock::now();
        for (int f = 0; f < frames; ++f) {
            manager.update(33);
            manager.drawAll();
        }
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        best = std::min(best, ms / frames);
    }
    return best;
}

// A grid of cube nodes in groups of eight (a parent and seven children), all animated;
// the groups behind the camera are culled with their children.
void buildScene(CSceneManager& manager, video::IVideoDriver* driver, int nodes)
{
    boost::intrusive_ptr<CMesh> cube = createCubeMesh(DefaultShapeAttributes, driver, 1);
    manager.getRootSceneNode()->setFlag(ISceneNode::NODE_ANIMATED, true);
    ISceneNode* group = nullptr;
    for (int i = 0; i < nodes; ++i) {
        const bool groupStart = i % 8 == 0;
        CMeshSceneNode* node = new CMeshSceneNode(cube);
        node->setFlag(ISceneNode::NODE_ANIMATED, true);
        if (groupStart) {
            // Rows of groups ahead of the camera; every third group lies behind it.
            const int g = i / 8;
            const f32 depth = 20.f + (f32)(g / 20) * 4;
            node->setPosition(core::vector3d<f32>((f32)(g % 20) * 4 - 40, 0, g % 3 == 0 ? -depth : depth));
            manager.getRootSceneNode()->addChild(node);
            group = node;
        } else {
            node->setPosition(core::vector3d<f32>((f32)(i % 8), 1, 0));
            group->addChild(node);
        }
        node->drop();
    }
    CCameraSceneNode* camera = new CCameraSceneNode(-1, core::vector3d<f32>(0, 5, 0), core::vector3d<f32>(0, 5, 100));
    manager.getRootSceneNode()->addChild(camera);
    manager.setActiveCamera(camera);
    camera->drop();
}

} // namespace

int main()
{
    testkit::StubDevice device;
    video::CNullDriver* driver = video::createNullDriver(&device);
    std::printf("nodes  ms/frame (update + drawAll, null driver; frame budget 33 ms)\n");
    for (int nodes : {1000, 5000, 20000}) {
        CSceneManager* manager = new CSceneManager(driver, nullptr, nullptr, nullptr, nullptr);
        buildScene(*manager, driver, nodes);
        const double ms = frameMs(*manager, nodes >= 20000 ? 20 : 100);
        io::CAttributes& p = manager->getParameters();
        std::printf("%6d  %8.3f   (%d culling tests, %d culled, %d nodes traversed per frame)\n", nodes, ms,
                    p.getInt("calls"), p.getInt("culled"), p.getInt("traversed_nodes"));
        manager->drop();
    }
    driver->drop();
    return 0;
}
