// Terrain figures: bin trees built per new tile, the level-of-detail step with batching for a
// 3 x 3 window (forced every frame, the camera circling), and segment tests per second
// against the ground and a tile's shapes; then the step and whole frames drawn on Mesa's
// llvmpipe by both driver generations. Plain timed driver.
//   cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DREEF_BENCH=ON
//   ninja -C build-bench bench_terrain && REEF_SOURCE_DIR=$PWD build-bench/bench/bench_terrain
#include "Common/terrain/BinTree.h"
#include "Game/engine/3d/CCustomMaterialManager.h"
#include "Game/engine/3d/TerrainTiled.h"
#include "eng/scene/CCameraSceneNode.h"
#include "eng/scene/CSceneManager.h"
#include "support/MesaDataDevice.h"
#include "support/PhyWriter.h"
#include "support/TerrainWorld.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

typedef PhyVec V;

// Runs three batches of runs calls and returns the lowest batch average in milliseconds, so one
// disturbed batch does not spoil the figure. The index restarts at 0 for each batch, so every
// batch repeats the same inputs. With runs = 60, fn is called 180 times and anything it
// accumulates is counted three times over.
template <class Fn>
double bestMs(int runs, Fn&& fn)
{
    double best = 1e30;
    for (int run = 0; run < 3; ++run) {
        const auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < runs; ++i)
            fn(i);
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        best = std::min(best, ms / runs);
    }
    return best;
}

// A pure function of the grid position, so each run times the same ground. The sine and cosine
// product stays within -3 to 3, and for non-negative c and r the modulo term adds 0 to 0.2 of fine
// unevenness, which keeps the surface from being smooth.
float Rough(int c, int r)
{
    return 3.0f * std::sin(c * 0.31f) * std::cos(r * 0.17f) + 0.02f * ((c * 7 + r * 13) % 11);
}

// The camera circling the window's centre.
V EyeAt(int i)
{
    // One step is 0.1 radian, so a 60-call batch ends at 5.9, just short of a full turn (about
    // 6.28). The radius of 30 about (96, 96) keeps the eye between 66 and 126 on both axes, inside
    // the middle 64-unit tile.
    const float a = i * 0.1f;
    return V(96 + 30 * std::cos(a), 25, 96 + 30 * std::sin(a));
}

// The step and whole drawn frames of the same window over Mesa's llvmpipe, per driver
// generation. The terrain's materials come from the source tree's data/ (REEF_SOURCE_DIR).
void llvmpipeFigures()
{
    if (!std::getenv("REEF_SOURCE_DIR")) {
        std::printf("llvmpipe: set REEF_SOURCE_DIR to the source tree to time the drawn terrain\n");
        return;
    }
    for (platform::GLApi api : {platform::GLApi::ES2, platform::GLApi::ES1}) {
        const char* name = api == platform::GLApi::ES2 ? "ES 2.0" : "ES 1.1";
        testkit::MesaDataDevice device(api, 480, 320);
        eng::video::IVideoDriver* driver = device.getVideoDriver();
        // A generation without a context is skipped, so the other one can still be timed.
        if (!driver) {
            std::printf("llvmpipe %s: no headless context\n", name);
            continue;
        }
        CCustomMaterialManager::newInstance()->Init(*driver->getMaterialRendererManager());
        {
            // The false argument adopts the reference that new already holds; adding another would
            // leak the scene. The enclosing block makes the terrain, camera and scene go, in that
            // order, before the material manager is deleted and the device is destroyed.
            boost::intrusive_ptr<eng::scene::CSceneManager> scene(
                new eng::scene::CSceneManager(driver, nullptr, nullptr, nullptr, nullptr), false);
            boost::intrusive_ptr<eng::scene::CCameraSceneNode> camera(
                new eng::scene::CCameraSceneNode(-1, EyeAt(0), V(96, 0, 96)), false);
            scene->getRootSceneNode()->addChild(camera.get());
            scene->setActiveCamera(camera.get());
            TerrainTiled terrain(driver, scene.get());
            terrain.Initialize();
            terrain.UpdateTiles(V(96, 0, 96));
            terrain.UpdateTiles(V(96, 0, 96));
            // The LOD timing below does not draw the scene, so the camera's absolute position and
            // matrices are refreshed by hand, in that order after the move. The request is
            // repeated for each call because the step is meant to be forced every time.
            const auto place = [&](int i) {
                camera->setPosition(EyeAt(i));
                camera->updateAbsolutePosition();
                camera->recalculateMatrices();
                terrain.RequestLODUpdate();
            };
            const double lod = bestMs(60, [&](int i) {
                place(i);
                terrain.UpdateLod(camera.get());
            });
            const double frame = bestMs(30, [&](int i) {
                place(i);
                driver->beginScene(true, true, eng::video::SColor(0, 0, 255, 255));
                scene->drawAll();
                driver->endScene();
                // The pixels are fetched inside the timed call, so the cost of fetching them is
                // part of the whole-frame figure.
                device.pixels();
            });
            std::printf("llvmpipe %s, UpdateLod + UpdateBatch: %8.3f ms; whole frame 480x320: %8.3f ms\n", name, lod,
                        frame);
        }
        // The exchange clears the shared pointer and hands back the old manager in one step, so
        // s_instance does not point at a deleted object and the next generation starts with a new
        // one.
        delete CCustomMaterialManager::s_instance.exchange(nullptr);
        // This flag is static and outlives the terrain, so it is put back before the next pass or
        // the return to main.
        TerrainTiled::s_isGles1 = false;
    }
}

} // namespace

int main()
{
    testkit::TerrainWorld world(3, 3);
    for (int x = 0; x < 3; ++x)
        for (int y = 0; y < 3; ++y) {
            authoring::TrnTileData tile(x, y);
            // The 64-unit offset makes neighbouring tiles sample one continuous surface: column 64
            // of tile 0 and column 0 of tile 1 both mean Rough(64, r), so no step appears at the
            // seam.
            tile.SetAllHeights([x, y](int c, int r) { return Rough(c + 64 * x, r + 64 * y); });
            world.Files().Add(authoring::TilePath("reef", "terrain", x, y, ".trn"), tile.Bytes());
        }
    // Forty shapes are spread over the middle tile: the first coordinate runs from 4 to 62.5, and
    // the second repeats every eight shapes between -4 and -53, since (i * 7) % 56 is 0, 7, up to
    // 49 and then 0 again.
    testkit::PhyWriter shapes;
    for (int i = 0; i < 40; ++i)
        shapes.Shape(3, 0, 0.1f * i, V(4.0f + i * 1.5f, -(4.0f + (i * 7) % 56), 2), V(0.6f, 0.6f, 1));
    world.Files().Add(authoring::TilePath("reef", "phy", 1, 1, ".phy"), shapes.Bytes());
    TerrainTiled& terrain = world.Make();
    terrain.UpdateTiles(V(96, 0, 96));
    terrain.UpdateTiles(V(96, 0, 96));

    // A bare vertex buffer of 65 x 65 records, 44 bytes each, zeroed except for the height, a
    // float at byte 4 of its record. Vertex c = 1, r = 0 therefore has its height at byte 48.
    std::vector<char> vertices((size_t)65 * 65 * 44);
    for (int r = 0; r < 65; ++r)
        for (int c = 0; c < 65; ++c) {
            const float y = Rough(c, r);
            std::memcpy(&vertices[(size_t)(c + 65 * r) * 44 + 4], &y, 4);
        }
    // Allocated once and reused by each build, so the timing leaves out the allocation.
    std::vector<CBinTreeNode> block(CBinTreeNode::kBlockNodes);
    const double build = bestMs(50, [&](int i) {
        CBinTreeNode *r0, *r1;
        CBinTreeMgr::GenerateTileBinTrees(6, i % 2 == 0, &STerrainTile::GetVertexIndex, vertices.data(), r0, r1,
                                          block.data());
    });

    // Uses the overload that takes the eye and frustum directly, so no camera node is needed here.
    // The request comes first, to force the step even though the tiles have not changed.
    auto lodStep = [&](int i) {
        const V eye = EyeAt(i);
        terrain.RequestLODUpdate();
        terrain.UpdateLod(eye, V(96, 0, 96), 1.0f, testkit::FrustumLookingAt(eye, V(96, 0, 96), 300));
    };
    // Reads the batches left by the latest step. After bestMs(60, ...) that is the view for i =
    // 59, so the printed count belongs to one view and is not an average.
    auto indicesDrawn = [&] {
        int n = 0;
        for (int i = 0; i < terrain.PassCount(1); ++i)
            n += (int)terrain.Batch(1, i).count;
        return n;
    };
    const double lod = bestMs(60, lodStep);
    const int indices = indicesDrawn();
    // Every chunk seen and refined finely: the most the step does.
    TerrainTiled::s_enableFrustumCut = false;
    // A much smaller threshold than the 4.0 set again below, so the bin trees split further.
    CBinTreeNode::s_testMinSplitError = 0.25f;
    const double fine = bestMs(60, lodStep);
    const int fineIndices = indicesDrawn();

    int hits = 0;
    const int segments = 20000;
    const double seg = bestMs(1, [&](int) {
        for (int i = 0; i < segments; ++i) {
            _Intersect_Segment s;
            // Starts are spread over 65 to 126 on both axes, in the middle tile; i = 1 gives x =
            // 102, z = 118. Each segment falls from 20 to -10, through the whole height range of
            // Rough.
            const float x = 65 + (i * 37) % 62, z = 65 + (i * 53) % 62;
            s.start.set(x, 20, z);
            s.end.set(x + 3, -10, z + 2);
            CPhysicsGeom::ComputeIntersectLine(s);
            float d = 0;
            _Intersect_Info info;
            hits += terrain.IsIntersectSegment(s, d, nullptr, &info, true, false, false, 0) ? 1 : 0;
        }
    });

    // seg is the milliseconds for all 20000 segments, so 50 ms would print 400000 per second.
    // bestMs ran the loop three times over the same segments, hence hits / 3.
    std::printf("bin trees of one tile:            %8.3f ms\n", build);
    std::printf("UpdateLod + UpdateBatch, 9 tiles:  %8.3f ms (forced, %d indices)\n", lod, indices);
    std::printf("  every chunk, fine split:        %8.3f ms (forced, %d indices)\n", fine, fineIndices);
    std::printf("segment tests:                    %8.0f per second (%d hits)\n", segments / (seg / 1000.0),
                hits / 3);
    // Both settings are static and apply to each terrain, so they must be put back before the
    // drawn figures, which would otherwise be timed without frustum culling and with the fine
    // split.
    TerrainTiled::s_enableFrustumCut = true;
    CBinTreeNode::s_testMinSplitError = 4.0f;
    llvmpipeFigures();
    return 0;
}
