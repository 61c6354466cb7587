// Arbitrary bytes as a scene database met by the loaders that open one: the ".bdae" mesh
// loader of the scene manager, the built-in effect loader of the material renderers (reading
// the bytes as its effects file), and the on-demand reader of streamed animation data.
#include "eng/collada/BuiltInEffectLoader.h"
#include "eng/collada/COnDemandReader.h"
#include "eng/collada/CResFileManager.h"
#include "eng/io/CFileSystem.h"
#include "eng/io/IReadFile.h"
#include "eng/scene/CColladaBinaryFileLoader.h"
#include "eng/scene/CSceneManager.h"
#include "eng/video/CNullDriver.h"

#include "driver/Seeds.h"
#include "support/SceneDatabaseBuilder.h"
#include "support/StubDevice.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

using namespace eng;

namespace {

// The bytes as a file on disk, for the loader that opens its database by name.
std::string writeEffectsFile(const uint8_t* data, size_t size)
{
    const std::string path = "/tmp/reef_fuzz_effects_" + std::to_string(getpid()) + ".bdae";
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        if (size)
            std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    return path;
}

void readOnDemand(io::IReadFile* file, const uint8_t* data, size_t size)
{
    collada::COnDemandReader reader(file);
    u32 words[2] = {};
    std::memcpy(words, data, std::min(size, sizeof(words)));
    std::vector<uint8_t> buffer(words[0] % 4096);
    reader.read((u32)buffer.size(), words[1], buffer.data());
    reader.read((u32)buffer.size(), words[1] % (size + 1), buffer.data(), nullptr, nullptr);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static testkit::StubDevice device;
    static video::CNullDriver* driver = new video::CNullDriver(&device);
    static boost::intrusive_ptr<io::IFileSystem> files(io::createFileSystem(), false);
    // A fresh cache each run, so that no earlier input is found by its name.
    boost::intrusive_ptr<collada::CResFileManager> cache(new collada::CResFileManager(nullptr), false);
    {
        boost::intrusive_ptr<scene::CSceneManager> manager(
            new scene::CSceneManager(driver, files, nullptr, nullptr, nullptr), false);
        scene::CColladaBinaryFileLoader loader(manager.get(), files);
        boost::intrusive_ptr<io::IReadFile> file(io::createMemoryReadFile(data, (long)size, "fuzz.bdae", false),
                                                 false);
        loader.createMesh(file.get());
        readOnDemand(file.get(), data, size);
    }
    const std::string path = writeEffectsFile(data, size);
    if (video::CMaterialRendererManager* renderers = driver->getMaterialRendererManager())
        collada::loadBuiltInEffect(*renderers, path.c_str(), "Unlit Textured Blend");
    return 0;
}

// A database with a node, one with emitters of both kinds (one copying the geometry of the
// node it names), and one with the sample effect under a built-in name.
void ReefFuzzSeeds(std::vector<std::string>& seeds)
{
    authoring::SceneDatabaseBuilder scene;
    scene.addNode("node");
    seeds.push_back(scene.bytes());
    authoring::SceneDatabaseBuilder particles;
    collada::SEmitter billboards;
    billboards.Id = "e0";
    billboards.Shape = std::make_shared<collada::SEmitterShape>(collada::SEmitterShape{3});
    billboards.MaxParticles = 64;
    billboards.BirthRate = 100;
    billboards.Life = 1;
    billboards.TargetSize = 1;
    billboards.Speed = 2;
    billboards.DirectionType = 1;
    billboards.Direction[1] = 1;
    collada::SEmitter instanced = billboards;
    instanced.Id = "e2";
    instanced.Kind = 2;
    instanced.Instanced = std::make_shared<collada::SEmitterTarget>(collada::SEmitterTarget{"#holder"});
    particles.image().Emitters = {billboards, instanced};
    particles.image().Geometries.emplace_back().Id = "g";
    particles.addInstance(particles.addNode("holder"), collada::EIK_GEOMETRY, "#g");
    collada::SNode& node = particles.addNode("node");
    particles.addInstance(node, collada::EIK_EMITTER, "#e0");
    particles.addInstance(node, collada::EIK_EMITTER, "#e2");
    seeds.push_back(particles.bytes());
    authoring::SceneDatabaseBuilder effects;
    testkit::addSampleEffect(effects);
    effects.image().Effects.back().Id = "Unlit Textured Blend";
    seeds.push_back(effects.bytes());
}
