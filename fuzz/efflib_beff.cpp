// libFuzzer target: effect files ("beff") read into an effect node of the effect library over a
// test driver, then played for a few frames and deleted. Broken files must be refused and leave
// the effect empty. Files are opened only from memory, so scene names reach no disk file.
#include "EffectEditor/Efflib/EffInstance.h"
#include "EffectEditor/Efflib/EffectImpl.h"
#include "driver/Seeds.h"
#include "eng/collada/CResFileManager.h"
#include "eng/io/CFileSystem.h"
#include "eng/io/IReadFile.h"
#include "eng/scene/CSceneManager.h"
#include "authoring/BeffWriter.h"
#include "support/EfflibEffects.h"
#include "support/SceneDatabaseBuilder.h"
#include "support/StubDevice.h"
#include "support/VideoTestDriver.h"

#include <boost/intrusive_ptr.hpp>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>

namespace {

// Serves only the files put into it.
class MemoryFileSystem : public eng::io::CFileSystem {
public:
    eng::io::IReadFile* createAndOpenFile(const char* fileName) override
    {
        // A null name is looked up as an empty string, since a std::string must not be built from
        // null.
        auto found = Files.find(fileName ? fileName : "");
        // An unknown name gives null; the last seed relies on this to name a scene that cannot be
        // opened.
        if (found == Files.end())
            return nullptr;
        return eng::io::createMemoryReadFile(found->second.data(), (long)found->second.size(), found->first.c_str(),
                                             false);
    }
    std::map<std::string, std::string> Files;
};

// A library context over a test driver whose scene databases come from memory only.
struct Library : testkit::StubDevice {
    // The members below are already built when this body runs. Both databases must be in Files
    // before the closing Init call, which names one of them and receives this object as its
    // device.
    Library()
    {
        FileSystem = Files;
        VideoDriver = &Driver;
        // This reference, like the one taken on the scene manager below, comes on top of the one
        // the object was created with and goes with the pointer just stored.
        Driver.grab();
        SceneManager = Scene.get();
        Scene->grab();
        authoring::SceneDatabaseBuilder scene;
        scene.addNode("part");
        // Two keys, at 0 and 1000, with three floats each: the node "part" moves from (0, 0, 0) to
        // (1, 1, 1).
        scene.addAnimation<float>("pos", 1, {0, 1000}, {0, 0, 0, 1, 1, 1}, "part");
        Files->Files["scene.bdae"] = scene.bytes();
        authoring::SceneDatabaseBuilder materials;
        // The effects carry nothing but the ids listed for the library.
        for (int i = 0; i < 4; ++i)
            materials.image().Effects.emplace_back().Id = authoring::EfflibEffectIds[i];
        Files->Files["EfflibEffects.bdae"] = materials.bytes();
        EffInstance::Init(this, "EfflibEffects.bdae", "texture/", &Factory);
    }

    boost::intrusive_ptr<MemoryFileSystem> Files{new MemoryFileSystem(), false};
    // Declared ahead of Scene, whose initialiser passes the driver's address to the scene manager.
    testkit::VideoTestDriver Driver;
    boost::intrusive_ptr<eng::scene::CSceneManager> Scene{
        new eng::scene::CSceneManager(&Driver, nullptr, nullptr, nullptr, nullptr), false};
    testkit::EfflibMaterialFactory Factory{false};
};

// Made once and never deleted, so the addresses given to Init stay valid for every input.
Library& library()
{
    static Library* lib = new Library(); // lives to the end of the process
    return *lib;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Called for its side effect: the first call sets up the effect library before an EffectImpl
    // is made.
    library();
    // Restarts rand for each input, so its sequence does not depend on the inputs run before.
    std::srand(1);
    EffectImpl* effect = new EffectImpl();
    eng::io::IReadFile* file = eng::io::createMemoryReadFile(data, (long)size, "fuzz.beff", false);
    if (effect->LoadEffect(file, true)) {
        effect->SetEmitterForceUpdate(true);
        // The scene is animated from its root at the rising times 33, 66, 99 and 132.
        for (int frame = 1; frame <= 4; ++frame)
            library().Scene->getRootSceneNode()->onAnimate((eng::u32)(frame * 33));
        (void)effect->IsFinished();
        // No frame follows, so this and the fade level are set on an effect that has already
        // played.
        effect->SetScale(eng::core::vector3d<float>(2, 2, 2));
        effect->SetFadeLevel(0.5f);
    }
    // Runs for refused files too: remove takes the node out of the scene, then drop gives up the
    // reference from new.
    effect->remove();
    effect->drop();
    // Emptied after the effect is gone, so that pooled particles do not carry over to the next
    // input.
    EffInstance::CleanParticlePool();
    return 0;
}

void ReefFuzzSeeds(std::vector<std::string>& seeds)
{
    using namespace authoring;
    using namespace testkit;
    // The smallest useful file: one emitter with the writer's defaults.
    BeffWriter plain;
    plain.Emitter(BeffEmitter());
    seeds.push_back(plain.Bytes());

    BeffWriter full;
    full.delayMin = 10;
    full.delayMax = 40;
    full.Collada(BeffColladaRoot{"scene.bdae", 1, BeffIntTrack{{{0, 0}, {5, 255}}}});
    BeffEmitter e;
    // Matches the node that Library puts into scene.bdae, so the attachment has something to find.
    e.attachName = "part";
    e.type = 2;
    e.faceCamera = 1;
    e.flags = 3;
    e.radiusX = BeffConstant(2.0f);
    e.particle.type = 4;
    e.particle.texture = "spark.tga";
    e.particle.colorA = BeffIntTrack{{{0, 255}, {5, 0}}};
    // One affector of each type from 0 to 3.
    for (int type = 0; type < 4; ++type) {
        BeffAffector a;
        a.type = type;
        e.affectors.push_back(a);
    }
    // A nested emitter, so that reading has to descend into children.
    BeffEmitter child;
    child.type = 1;
    child.particle.type = 5;
    e.children.push_back(child);
    full.Emitter(e);
    seeds.push_back(full.Bytes());

    // Uses the same scene as the full effect, but with 0 in place of 1 in the second field.
    BeffWriter once;
    once.Collada(BeffColladaRoot{"scene.bdae", 0}).Emitter(BeffEmitter());
    seeds.push_back(once.Bytes());

    // MemoryFileSystem holds no file of this name, so this seed covers an effect whose scene is
    // absent.
    BeffWriter missing;
    missing.Collada(BeffColladaRoot{"nowhere.bdae"}).Emitter(BeffEmitter());
    seeds.push_back(missing.Bytes());
}
