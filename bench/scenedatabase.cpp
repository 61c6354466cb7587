// Loading a 20 MB writer-built scene database (relocation and record decoding) against a plain
// read of the same file's bytes.
//   cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DREEF_BENCH=ON
//   ninja -C build-bench bench_scenedatabase && build-bench/bench/bench_scenedatabase
#include "eng/collada/CResFileReader.h"
#include "eng/collada/SColladaReader.h"
#include "eng/io/IReadFile.h"
#include "eng/res/File.h"

#include "support/SceneDatabaseBuilder.h"
#include "support/TempDir.h"

#include "Ratio.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using namespace eng;
using namespace eng::collada;

// 2,000 meshes of 400 vertices with their nodes, bindings and strings: about 20 MB.
const std::string& DatabaseFile()
{
    // Static, like the path below, because callers get a reference to the path and open the file
    // long after this function has returned.
    static testkit::TempDir dir;
    // All meshes point at these same two arrays, so they must not be resized before bytes() has
    // run. Each mesh describes two sources of 1,200 floats and 600 two-byte indices: 9,600 + 1,200
    // = 10,800 bytes, or 21.6 MB over 2,000 meshes.
    static std::vector<float> positions(3 * 400, 1.0f);
    static std::vector<u16> indices(3 * 200, 1);
    // The lambda runs on the first call only; later calls return the same path without building
    // again.
    static const std::string path = [] {
        authoring::SceneDatabaseBuilder b;
        for (int i = 0; i < 2000; ++i) {
            const std::string id = "mesh" + std::to_string(i);
            SGeometry& g = b.image().Geometries.emplace_back();
            g.Id = id;
            g.Mesh = std::make_shared<SMesh>();
            g.Mesh->Sources.push_back(SSource{6, 3, u32(positions.size()), positions.data(), nullptr});
            g.Mesh->Sources.push_back(SSource{6, 3, u32(positions.size()), positions.data(), nullptr});
            SMeshBuffer part;
            part.IndexCount = u32(indices.size());
            part.Indices = indices.data();
            part.IndexDataSize = u32(indices.size() * 2);
            g.Mesh->Parts.push_back(part);
            SNode& n = b.addNode("node" + std::to_string(i));
            // Bound by name: "#mesh7" refers to the geometry whose Id is "mesh7", and "#mat" to
            // the single material added after the loop.
            SInstance& instance = b.addInstance(n, EIK_GEOMETRY, "#" + id);
            instance.Materials.push_back(SInstanceMaterial{"", "#mat", 0, nullptr});
            for (int c = 0; c < 4; ++c)
                b.addNode(id + "_child" + std::to_string(c), &n);
        }
        b.addMaterial("mat");
        std::string p = dir.file("big.bdae");
        const std::string bytes = b.bytes();
        std::printf("database: %.1f MB\n", double(bytes.size()) / 1e6);
        authoring::WriteFileBytes(p, bytes);
        return p;
    }();
    return path;
}

double RawRead(const std::string& path)
{
    // Kept outside the timed lambda, so only the first run pays for allocating and filling it, and
    // the best time leaves that out.
    std::vector<char> buffer;
    return bench::BestSeconds([&] {
        io::IReadFile* f = io::createReadFile(path.c_str());
        buffer.resize(size_t(f->getSize()));
        // A short read would make the peer look faster than it is, so it ends the bench.
        if (f->read(buffer.data(), u32(buffer.size())) != s32(buffer.size()))
            std::exit(1);
        f->drop();
    });
}

double Load(const std::string& path)
{
    return bench::BestSeconds([&] {
        io::IReadFile* f = io::createReadFile(path.c_str());
        CResFileReader reader(f);
        res::File file;
        // Init reports success as 0 but readDatabase as true, hence the opposite tests. The ||
        // also keeps readDatabase from running on a file that failed to initialise.
        if (file.Init(&reader) != 0 || !readDatabase(file)) {
            std::fprintf(stderr, "load failed\n");
            std::exit(1);
        }
        f->drop();
    });
}

} // namespace

int main()
{
    const std::string& path = DatabaseFile();
    // An untimed pass that warms the file cache for both sides. C++ leaves open which of Report's
    // arguments below is evaluated first, so neither measurement can count on the other having
    // done it.
    RawRead(path);
    bench::Report("20 MB database load", Load(path), "plain read of the file", RawRead(path));
    return 0;
}
