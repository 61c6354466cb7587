// Stencil shadows: edge-list builds for 1k, 10k and 30k vertices (hashed weld and edge search
// keeping first-met order) against plain linear scans over the same triangles, and one shadow
// update per frame of a 10k-triangle caster lit by two point lights. CPU milliseconds, best of 3.
//   cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DREEF_BENCH=ON
//   ninja -C build-bench bench_shadows && build-bench/bench/bench_shadows
#include "eng/scene/CEmptySceneNode.h"
#include "eng/scene/CMesh.h"
#include "eng/scene/CMeshConnectivity.h"
#include "eng/scene/CShadowVolumeSceneNode.h"
#include "eng/video/CLight.h"

#include "Ratio.h"
#include "support/IndexedMeshBuffer.h"
#include "support/SceneTestSupport.h"

#include <cstdio>
#include <vector>

using namespace eng;
using namespace eng::scene;

namespace {

typedef core::vector3df V;

// A grid of side x side vertices, two triangles per cell; every cell has its own four vertices
// on the grid's seams, so welding has work to do.
void grid(u32 side, std::vector<V>& positions, std::vector<u16>& indices)
{
    for (u32 x = 0; x + 1 < side; ++x)
        for (u32 z = 0; z + 1 < side; ++z) {
            const u16 base = (u16)positions.size();
            if (positions.size() + 4 > 65535)
                return;
            positions.push_back(V((f32)x, (f32)((x * z) % 3), (f32)z));
            positions.push_back(V((f32)x + 1, (f32)(((x + 1) * z) % 3), (f32)z));
            positions.push_back(V((f32)x + 1, (f32)(((x + 1) * (z + 1)) % 3), (f32)z + 1));
            positions.push_back(V((f32)x, (f32)((x * (z + 1)) % 3), (f32)z + 1));
            for (u16 i : {0, 1, 2, 0, 2, 3})
                indices.push_back((u16)(base + i));
        }
}

// The plain way: weld by scanning every earlier vertex, find each edge by scanning the list.
size_t linearEdges(const std::vector<V>& positions, const std::vector<u16>& indices)
{
    std::vector<u16> weld(positions.size());
    for (size_t v = 0; v < positions.size(); ++v) {
        weld[v] = (u16)v;
        for (size_t w = 0; w < v; ++w)
            if (positions[w] == positions[v]) {
                weld[v] = (u16)w;
                break;
            }
    }
    struct Edge {
        u16 a, b;
        int faces;
    };
    std::vector<Edge> edges;
    for (size_t t = 0; t + 2 < indices.size(); t += 3)
        for (int e = 0; e < 3; ++e) {
            const u16 a = weld[indices[t + e]], b = weld[indices[t + (e + 1) % 3]];
            bool found = false;
            for (Edge& edge : edges)
                if ((edge.a == a && edge.b == b) || (edge.a == b && edge.b == a)) {
                    ++edge.faces;
                    found = true;
                    break;
                }
            if (!found)
                edges.push_back({a, b, 1});
        }
    return edges.size();
}

void edgeLists(video::IVideoDriver* driver)
{
    for (u32 target : {1000u, 10000u, 30000u}) {
        std::vector<V> positions;
        std::vector<u16> indices;
        u32 side = 2;
        while ((side - 1) * (side - 1) * 4 < target)
            ++side;
        grid(side, positions, indices);
        boost::intrusive_ptr<CMeshBuffer> buffer = testkit::makeIndexedMeshBuffer(driver, positions, indices);
        size_t ours = 0, plain = 0;
        const double tOurs = bench::BestOf(
            [&] {
                const double t0 = bench::ProcessCpu();
                CMeshConnectivity c(buffer);
                c.creatEdgeList(true);
                ours = c.Edges.size();
                return bench::ProcessCpu() - t0;
            },
            3);
        const double tPlain = bench::BestOf(
            [&] {
                const double t0 = bench::ProcessCpu();
                plain = linearEdges(positions, indices);
                return bench::ProcessCpu() - t0;
            },
            3);
        std::printf("edge list, %zu vertices, %zu triangles: %.2f ms (%zu edges); linear scans %.1f ms (%zu edges)\n",
                    positions.size(), indices.size() / 3, tOurs * 1e3, ours, tPlain * 1e3, plain);
    }
}

void shadowUpdate(video::IVideoDriver* driver)
{
    std::vector<V> positions;
    std::vector<u16> indices;
    grid(72, positions, indices); // 71 x 71 cells: 10,082 triangles
    boost::intrusive_ptr<CMesh> mesh(new CMesh(), false);
    mesh->addMeshBuffer(testkit::makeIndexedMeshBuffer(driver, positions, indices), nullptr, nullptr);
    for (const V& at : {V(10, 30, 10), V(60, 20, 50)}) {
        boost::intrusive_ptr<video::CLight> light = video::CLight::allocate();
        light->Type = video::ELT_POINT;
        light->Radius = 500;
        light->CastShadows = true;
        light->getOwnTransformation()->setTranslation(at);
        driver->addDynamicLight(light);
    }
    boost::intrusive_ptr<CEmptySceneNode> caster(new CEmptySceneNode(), false);
    for (int method : {16, 32}) {
        CShadowVolumeSceneNode* node =
            new CShadowVolumeSceneNode(driver, mesh, -1, (E_SHADOW_VOLUME_TYPE)method, 1000);
        caster->addChild(node);
        node->drop();
        node->updateShadowVolumes(); // edge lists built once
        const int frames = 50;
        const double t = bench::BestOf(
            [&] {
                const double t0 = bench::ProcessCpu();
                for (int f = 0; f < frames; ++f)
                    node->updateShadowVolumes();
                return (bench::ProcessCpu() - t0) / frames;
            },
            3);
        u32 volumeIndices = 0;
        for (u32 v = 0; v < node->getShadowVolumesUsed(); ++v)
            volumeIndices += node->getShadowVolume(v).IndexCount;
        std::printf("shadow update, %zu triangles, two point lights, %s: %.2f ms per frame for %u volume indices "
                    "in %u volumes (33 ms frame)\n",
                    indices.size() / 3, method == 16 ? "depth pass" : "depth fail with caps", t * 1e3, volumeIndices,
                    node->getShadowVolumesUsed());
        caster->removeAll();
    }
}

} // namespace

int main()
{
    // A null driver with eight dynamic lights.
    testkit::SceneTestDriver driver;
    edgeLists(&driver);
    shadowUpdate(&driver);
    return 0;
}
